// The real dialogkit.so (DialogkitExports): its eight exports, the pickers
// called in this process with the library released between calls, the
// binding's messages, and dialoghost in a throw-away installation, driven
// as a new user works it (search and confirm a contract, pick a strategy,
// browse, open and delete an evaluation record, the run-information panel),
// and the trade record window's tab strip above its list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include <sys/stat.h>

#include "../evaluation_fixture.h"
#include "host_fixture.h"
#include "controls/grid_bases.h"
#include "controls/small_controls.h"
#include "dialogkit/dialogkit.h"
#include "dialogkit/evaluation_dlgs.h"
#include "dialogkit/order_dialogs.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/library.h"
#include "platform/process.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/browser.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

using dialogkittest::Install;
using dialogkittest::kShots;

// Runs `act` on the modal dialog once it is shown (the export's own loop
// runs meanwhile).
void WhenModal(std::function<void(QDialog&)> act) {
  // The call must come before the export's, which blocks in its own event loop until the dialog
  // closes. Polling every 20 ms finds the dialog without knowing when it appears.
  auto* timer = new QTimer(qApp);
  // The action is captured by value because WhenModal returns before it runs. What the action
  // itself captures by reference must live until the export returns, which holds for locals of the
  // calling test.
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!modal || !modal->isVisible()) return;
    // Stopping first keeps a later tick from running the action again if it lets events through.
    // The timer is deleted by deleteLater because this code runs inside its own signal.
    timer->stop();
    timer->deleteLater();
    act(*modal);
  });
  timer->start(20);
}

std::map<std::string, ContractRecord> Contracts() {
  return {{"rb2505", {"上海商品", "SHFE", "螺纹钢", "螺纹钢2505", "rb"}},
          {"rb2510", {"上海商品", "SHFE", "螺纹钢", "螺纹钢2510", "rb"}},
          {"ag2506", {"上海商品", "SHFE", "白银", "白银2506", "ag"}}};
}
std::vector<ExchangeProducts> Exchanges() { return {{"SHFE", "上海商品", {{"rb", "螺纹钢"}, {"ag", "白银"}}}}; }
// These products have no "ZL" list, and the names and codes agree with Contracts, so a picked pair
// can be looked up there.
std::map<std::string, StrListMap> Products() {
  return {{"螺纹钢", {{"valid_instrument", {"螺纹钢2505    rb2505", "螺纹钢2510    rb2510"}}}},
          {"白银", {{"valid_instrument", {"白银2506    ag2506"}}}}};
}

// The tree's texts: every root with its children, "已选合约" left out when empty.
std::vector<std::string> TreeTexts(QTreeWidget& tree) {
  std::vector<std::string> out;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = tree.topLevelItem(i);
    // An empty root for the chosen contracts is skipped, so a picker without data compares equal
    // to an empty list.
    if (root->text(0) == "已选合约" && root->childCount() == 0) continue;
    out.push_back(root->text(0).toStdString());
    for (int c = 0; c < root->childCount(); ++c) out.push_back("  " + root->child(c)->text(0).toStdString());
  }
  return out;
}

// The library is opened from the throw-away installation and not from the test's own folder. It is
// declared after the installation and is therefore released before that folder is removed.
class DialogkitExports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library.Open(install / "dialogkit.so", true)) << library.Error(); }
  Install install;
  plat::SharedLibrary library;
};

TEST_F(DialogkitExports, TheLibraryExportsExactlyTheEightFunctions) {
  std::string out;
  // nm lists the dynamic symbols the library itself defines, one line each with address, type and
  // name. Only the name is kept.
  ASSERT_EQ(plat::RunProgram("/usr/bin/nm", {"-D", "--defined-only", install / "dialogkit.so"}, out), 0);
  std::set<std::string> names;
  std::istringstream lines(out);
  for (std::string address, type, name; lines >> address >> type >> name;) names.insert(name);
  const std::set<std::string> expected(std::begin(kDialogkitExports), std::end(kDialogkitExports));
  // Comparing whole sets fails for a missing export as well as for an extra symbol that leaked
  // out.
  EXPECT_EQ(names, expected);
  for (const char* name : kDialogkitExports) EXPECT_NE(library.Symbol(name), nullptr) << name;
  // A null message is accepted and answered with 0.
  EXPECT_EQ(reinterpret_cast<DllPreTranslateMessageFunction>(library.Symbol("DllPreTranslateMessage"))(nullptr), 0);
}

// A program started on another installation (--dir) loads that installation's
// library (this process's folder is the test's, the installation a throw-away
// one): the browser lists that installation's records of the user.
TEST_F(DialogkitExports, TheDialogsReadTheInstallationTheLibraryWasLoadedFrom) {
  fs::create_directories(install / "system/user/loaded-from");
  {
    // The inner block closes this connection before the dialog opens the same file.
    dialogkittest::Db db(install / "system/user/loaded-from/evaluationdb.db");
    db.Exec(dialogkittest::TemplateSql());
    db.AddRecord(1, "双均线", "rb2505", "1分钟", "Tick", "2025-03-01 09:00:00");
    db.AddRecord(2, "海龟交易", "ag2506", "5分钟", "K线", "2025-03-02 09:00:00");
  }
  // If the test program lay in the installation itself, both ways of finding the folder would
  // agree and the test would prove nothing.
  ASSERT_NE(fs::path(plat::ExecutablePath()).parent_path(), fs::path(install / ""));
  auto show = library.Function<ShowEvaluationDlgFunction>("ShowEvaluationDlg");
  int rows = -1;
  // The row count is stored and checked after the export returns. The dialog must be closed in the
  // action, or the export's loop would not end.
  WhenModal([&](QDialog& dialog) {
    rows = dialog.findChild<QTableWidget*>("EvaRecordList")->rowCount();
    dialog.reject();
  });
  show("loaded-from");
  // The table widget counts records only, without the header row that EvaluationBrowser::RowCount
  // includes.
  EXPECT_EQ(rows, 2);
  EXPECT_FALSE(fs::exists(fs::path(plat::ExecutablePath()).parent_path() / "system/user/loaded-from"))
      << "nothing made beside the program";
}

TEST_F(DialogkitExports, EmptyContainersGiveAnEmptyPickerAndCancelLeavesThePair) {
  auto showDlg = library.Function<ShowDlgFunction>("ShowDlg");
  std::vector<std::string> tree;
  int listed = -1;
  WhenModal([&](QDialog& dialog) {
    tree = TreeTexts(*dialog.findChild<QTreeWidget*>());
    listed = dialog.findChild<QListWidget*>("list")->count();
    dialog.findChild<QPushButton*>("cancel")->click();
  });
  // The pair starts filled, so a picker that clears or overwrites it on cancel would be noticed.
  ContractNameCode pair{"白银2506", "ag2506"};
  const int result = showDlg(pair, {}, {}, {}, "");
  EXPECT_NE(result, 1);
  EXPECT_EQ(pair, (ContractNameCode{"白银2506", "ag2506"}));
  // gtest evaluates the streamed text only when the check fails, so front is not called on the
  // empty list.
  EXPECT_TRUE(tree.empty()) << tree.front();
  EXPECT_EQ(listed, 0);
}

TEST_F(DialogkitExports, TwoCallsWithTheLibraryReleasedBetweenAreIndependent) {
  const auto contracts = Contracts();
  ContractNameCode pair;
  {
    // The inner block ends the life of this function pointer before the library is closed, since
    // its address is not valid after that.
    auto showDlg = library.Function<ShowDlgFunction>("ShowDlg");
    std::vector<std::string> tree;
    WhenModal([&](QDialog& dialog) {
      tree = TreeTexts(*dialog.findChild<QTreeWidget*>());
      // The text "rb" fits both rb2505 and rb2510. The test leaves open which one is chosen and
      // checks only that it is a known contract of product rb with its matching name.
      dialog.findChild<QLineEdit*>("code")->setText("rb");
      dialog.findChild<QPushButton*>("ok")->click();
    });
    EXPECT_EQ(showDlg(pair, contracts, Exchanges(), Products(), ""), 1);
    EXPECT_EQ(tree, (std::vector<std::string>{"上海商品", "  螺纹钢", "  白银"}));
    // This has to be an ASSERT, because the at calls below throw for an unknown code.
    ASSERT_EQ(contracts.count(pair.code), 1u) << pair.code;
    EXPECT_EQ(contracts.at(pair.code).productCode, "rb");
    EXPECT_EQ(pair.name, contracts.at(pair.code).displayName);
  }
  library.Close();
  // The library is loaded afresh, and the second call gets empty containers. A tree or list that
  // is not empty would have to come from data kept from the first call.
  ASSERT_TRUE(library.Open(install / "dialogkit.so", true));
  auto showDlg = library.Function<ShowDlgFunction>("ShowDlg");
  std::vector<std::string> tree;
  int listed = -1;
  WhenModal([&](QDialog& dialog) {
    tree = TreeTexts(*dialog.findChild<QTreeWidget*>());
    listed = dialog.findChild<QListWidget*>("list")->count();
    dialog.reject();
  });
  // The pair still holds the first result, and the cancelled second call must hand it back
  // unchanged.
  const ContractNameCode first = pair;
  EXPECT_NE(showDlg(pair, {}, {}, {}, ""), 1);
  EXPECT_TRUE(tree.empty()) << "nothing of the first call survives";
  EXPECT_EQ(listed, 0);
  EXPECT_EQ(pair, first);
}

TEST_F(DialogkitExports, TheStrategyPickerShowsKinds4And5AndConfirmsOnlyALeaf) {
  auto showIndex = library.Function<ShowSelectIndexDlgFunction>("ShowSelectIndexDlg");
  // The group of kind 0 is there to be left out: its "MA" must not appear, while kinds 4 and 5
  // each become a root with their strategies below it.
  std::vector<IndicatorEntry> groups(3);
  groups[0].kind = 0;
  groups[0].list.resize(1);
  groups[0].list[0].displayName = "MA";
  groups[1].kind = 4;
  groups[1].list.resize(1);
  groups[1].list[0].displayName = "双均线突破";
  groups[2].kind = 5;
  groups[2].list.resize(1);
  groups[2].list[0].displayName = "海龟交易";
  std::vector<std::string> tree;
  bool openAfterRootOk = false;
  WhenModal([&](QDialog& dialog) {
    auto* view = dialog.findChild<QTreeWidget*>("SelectIndexTree");
    tree = TreeTexts(*view);
    // A root is confirmed first, and the dialog must stay open for the leaf that follows. The
    // state is only recorded here: an ASSERT would leave this function early, with the dialog
    // still open and the export waiting.
    view->setCurrentItem(view->topLevelItem(0));
    dialog.findChild<QPushButton*>("SelectIndexOk")->click();
    openAfterRootOk = dialog.isVisible();
    view->setCurrentItem(view->topLevelItem(1)->child(0));
    dialog.findChild<QPushButton*>("SelectIndexOk")->click();
  });
  std::string name = "旧";
  EXPECT_EQ(showIndex(name, groups), 1);
  EXPECT_EQ(tree, (std::vector<std::string>{"下载的策略", "  双均线突破", "自编的策略", "  海龟交易"}));
  EXPECT_TRUE(openAfterRootOk) << "确定 on a root does nothing";
  EXPECT_EQ(name, "海龟交易");

  // Both lists give an empty tree, the first because it has no groups and the second because it
  // holds only kind 0.
  for (const std::vector<IndicatorEntry>& other : {std::vector<IndicatorEntry>{}, {groups[0]}}) {
    bool openAfterOk = false;
    // The "?" is a marker: the tree can be empty afterwards only if the action really ran and read
    // it.
    tree = {"?"};
    WhenModal([&](QDialog& dialog) {
      tree = TreeTexts(*dialog.findChild<QTreeWidget*>("SelectIndexTree"));
      dialog.findChild<QPushButton*>("SelectIndexOk")->click();
      openAfterOk = dialog.isVisible();
      dialog.findChild<QPushButton*>("SelectIndexCancel")->click();
    });
    name = "旧";
    EXPECT_NE(showIndex(name, other), 1);
    EXPECT_TRUE(tree.empty());
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(name, "旧");
  }
}

TEST_F(DialogkitExports, AMissingLibraryOrExportGetsTheBindingsMessages) {
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope(answers);
  plat::SharedLibrary bound;
  // The first lookup loads the library into bound and shows no message, so the two messages
  // counted below belong to the two later failures.
  EXPECT_NE(DialogKit_FindExport(nullptr, bound, "ShowDlg"), nullptr);
  // The library loads but has no function of this name, which gives the message about the export
  // and not the one about loading.
  EXPECT_EQ(DialogKit_FindExport(nullptr, bound, "ShowDlgEx"), nullptr);
  {
    // While this empty installation exists there is no library to load, so a name found before now
    // gives null. The result must not come from the library bound earlier.
    suitetest::TempInstallDir empty;
    EXPECT_EQ(DialogKit_FindExport(nullptr, bound, "ShowDlg"), nullptr);
  }
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes[0].text, "获取 dialogkit.so 导出函数失败");
  EXPECT_EQ(answers->messageBoxes[1].text, "dialogkit.so 加载失败");
}

// The host side of the order dialogs' callbacks: which table answered.
int g_quotesA = 0, g_quotesB = 0;
QuoteRecord QuoteA(const std::string&) {
  ++g_quotesA;
  QuoteRecord q;
  // The fields are all zeroed first, so the dialog sees a defined record in which only the closing
  // price is set.
  std::memset(&q, 0, sizeof(q));
  q.close = 3500;
  return q;
}
QuoteRecord QuoteB(const std::string& code) {
  ++g_quotesB;
  QuoteRecord q = QuoteA(code);
  // QuoteB borrows the record from QuoteA and takes back its count. Otherwise g_quotesA would rise
  // during the second dialog and look like a call to the old callback.
  --g_quotesA;
  return q;
}
int Accept(ConditionOrderRequest*, int) { return 1; }
// This callback answers whether the dialog should close: false leaves it open for the user, true
// ends it.
bool KeepOpen(int) { return false; }
bool CloseNow(int) { return true; }

TEST_F(DialogkitExports, ASecondOrderDialogCallReplacesTheCallbacks) {
  auto condition = library.Function<CreateConditionOrderDlgFunction>("CreateConditionOrderDlg");
  auto profitLoss = library.Function<CreateProfitLossOrderDlgFunction>("CreateProfitLossOrderDlg");
  ConditionOrderParam param;
  param.strCode = "rb2505";
  InstrumentDetailInfo info;
  info.dMinChange = 1;
  WhenModal([](QDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(condition(param, info, QuoteA, Accept, KeepOpen), 2) << "cancelled";
  EXPECT_GT(g_quotesA, 0);
  // The count is taken after the first dialog has ended, so any later rise could come only from
  // the second dialog using the first callback.
  const int before = g_quotesA;
  // The second call's host asks the dialog to close: it closes by itself as confirmed.
  ProfitLossOrderParam position;
  position.strCode = "rb2505";
  position.strPositionSide = "开多";
  position.dRefPrice = 3500;
  // No WhenModal is set up here. The dialog ends only because CloseNow returns true, and it then
  // returns 1 like a confirmed one; still asking KeepOpen would leave the call waiting.
  EXPECT_EQ(profitLoss(position, info, QuoteB, Accept, CloseNow), 1);
  EXPECT_GT(g_quotesB, 0);
  EXPECT_EQ(g_quotesA, before) << "the first call's quote callback is no longer asked";
}

TEST_F(DialogkitExports, CancellingTheArbitragePickerLeavesTheHostsList) {
  auto show = library.Function<ShowArbitrageDlgFunction>("ShowArbitrageDlg");
  std::string tab;
  WhenModal([&](QDialog& dialog) {
    auto* tabs = dialog.findChild<QTabBar*>("ArbTabs");
    // The tab is read while the dialog is open, since the widgets belong to it and are not to be
    // used after the call.
    tab = tabs->tabText(tabs->currentIndex()).toStdString();
    dialog.findChild<QPushButton*>("ArbCancel")->click();
  });
  std::vector<std::string> spreads = {"国内跨品种"};
  EXPECT_EQ(show(spreads, Contracts(), Exchanges(), Products(), ""), 2);
  EXPECT_EQ(tab, "国内跨品种") << "the host's first text names the tab";
  // The list serves both as input for the first tab and as the place for the result, so a cancel
  // has to leave the text as it was.
  EXPECT_EQ(spreads, (std::vector<std::string>{"国内跨品种"}));
}

// ---- dialoghost, as a user works it ------------------------------------------------

using dialogkittest::DialogHost;

TEST_F(DialogHost, SearchingRbAndConfirmingPrintsThePairAndRemembersIt) {
  const std::string userFile = install / "system/user/fixture/SelectedContract.json";
  const std::string elsewhere = install / "elsewhere/picked.json";
  fs::create_directories(install / "elsewhere");
  // The script is carried out by dialoghost in its own process, one command per line: type into
  // the field "code", take a picture, press "ok".
  const std::string drive = "type code rb\nscreenshot " + kShots + "/ShowDlg.png\npress ok\n";
  struct Case {
    std::vector<std::string> args;
    std::string remembered;  // "" none
  };
  const Case cases[] = {
      {{"ShowDlg"}, userFile},                                  // relative to the installation
      {{"ShowDlg", "--path", elsewhere}, elsewhere},            // a full path
      {{"ShowDlg", "--path", ""}, ""},                          // no list kept
  };
  for (const Case& c : cases) {
    // Both files are removed before each run, so a list left by the case before cannot pass for a
    // new one.
    fs::remove(userFile);
    fs::remove(elsewhere);
    const plat::ProgramRun run = Run(c.args, drive);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Line(run.out, "result"), "1") << run.err;
    const std::string code = Line(run.out, "code");
    // Typing "rb" may select either dated contract or the main contract entry, so each of the
    // three codes is accepted.
    EXPECT_TRUE(code == "rb2505" || code == "rb2510" || code == "rbZL") << code;
    // The name is derived from the code to show that the two belong together: for rb2505,
    // substr(2) is "2505" and the name must be 螺纹钢2505.
    EXPECT_EQ(Line(run.out, "name"), code == "rbZL" ? "螺纹钢主力" : "螺纹钢" + code.substr(2));
    if (c.remembered.empty()) {
      EXPECT_FALSE(fs::exists(userFile));
      EXPECT_FALSE(fs::exists(elsewhere));
    } else {
      // A file that cannot be read counts as empty text, so the search fails and the check reports
      // the path.
      EXPECT_NE(plat::ReadWholeFile(c.remembered).value_or("").find(code), std::string::npos) << c.remembered;
    }
  }
}

TEST_F(DialogHost, PickingAStrategyLeafPrintsItsName) {
  // The item is chosen by its text in the tree and then confirmed. The picture is taken in
  // between, with the selection visible.
  const plat::ProgramRun run = Run({"ShowSelectIndexDlg"}, "item SelectIndexTree 海龟交易\nscreenshot " + kShots +
                                                               "/ShowSelectIndexDlg.png\npress SelectIndexOk\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Line(run.out, "result"), "1");
  EXPECT_EQ(Line(run.out, "strategy"), "海龟交易");
}

TEST_F(DialogHost, BrowsingOpeningAndDeletingAnEvaluationRecord) {
  // The database is made in a separate folder that is handed over by --fixture. The result is
  // checked under system/user/fixture, where dialoghost works on it.
  const std::string fixture = install / "fixture";
  fs::create_directories(fixture);
  {
    dialogkittest::Db db(fixture + "/evaluationdb.db");
    db.Exec(dialogkittest::TemplateSql());
    db.AddRecord(1, "双均线", "rb2505", "1分钟", "Tick", "2025-03-01 09:00:00");
    db.AddRecord(2, "海龟交易", "ag2506", "5分钟", "K线", "2025-03-02 09:00:00");
  }
  // Table row 0 is the newest record, id 2. The double-click opens it and also leaves it selected,
  // which EvaDelete needs, because with two records and no selection nothing would be deleted.
  const std::string drive = "wait-window Veltra评测记录\n"
                            "screenshot " + kShots + "/ShowEvaluationDlg.png Veltra评测记录\n"
                            "double-click EvaRecordList 0\n"
                            "wait-window 成交记录\n"
                            "screenshot " + kShots + "/evaluation_trade_records.png 成交记录\n"
                            "tab EvaTradeRecordTabs 按笔曲线\n"
                            "screenshot " + kShots + "/evaluation_trade_curve.png 成交记录\n"
                            "close 成交记录\n"
                            "press EvaDelete\n"
                            "close Veltra评测记录\n";
  const plat::ProgramRun run = Run({"ShowEvaluationDlg", "--fixture", fixture}, drive);
  ASSERT_EQ(run.status, 0) << run.err;
  // The file is opened only after dialoghost has ended, so the checks see what it left on disk.
  dialogkittest::Db db(install / "system/user/fixture/evaluationdb.db");
  EXPECT_EQ(db.Count("select count(*) from HisDataList"), 1);
  EXPECT_EQ(db.Count("select count(*) from HisDataList where id=1"), 1) << "the newest (row 1) was deleted";
  EXPECT_EQ(db.Count("select count(*) from HisTradeList where hisDataId=2"), 0);
}

TEST(EvaluationTradeRecordWindow, TheTabCaptionsFitTheStripAboveTheTradeList) {
  // The window works on this view, so the view is declared first and outlives it. It holds no
  // trades, which is enough for checking the layout.
  EvaTradeRecordView view;
  CEvaTradeRecordDlg window(view, nullptr);
  window.show();
  // Positions are compared only once the window is visible, because the layout may not be settled
  // before that.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return window.isVisible(); }));
  const QTabBar* bar = window.Tabs()->tabBar();
  EXPECT_EQ(window.Tabs()->geometry(), QRect(10, 10, 243, 23)) << "the strip keeps its place";
  const int listTop = window.TradeList()->geometry().top();
  const int textHeight = QFontMetrics(bar->font()).height();
  for (int t = 0; t < bar->count(); ++t) {
    // tabRect is given in the tab bar's own coordinates. It is moved into the window's, so that it
    // can be compared with the list and the strip.
    const QRect tab(bar->mapTo(&window, bar->tabRect(t).topLeft()), bar->tabRect(t).size());
    EXPECT_LT(tab.bottom(), listTop) << bar->tabText(t).toStdString() << " ends above the list";
    // QRect::bottom is top + height - 1, so the strip at 10 with height 23 ends at 32, and no tab
    // may reach below that.
    EXPECT_LE(tab.bottom(), window.Tabs()->geometry().bottom()) << "inside the strip: nothing cut off";
    EXPECT_GE(tab.height(), textHeight) << "the caption's full height";
  }
}

TEST_F(DialogHost, EveryExportWithAWindowShowsIt) {
  // dialoghost closes each window after its picture; the pickers then report a cancel.
  for (const char* name : {"ShowDlg", "ShowSelectIndexDlg", "ShowArbitrageDlg", "ShowEvaluationDlg",
                           "CreateConditionOrderDlg", "CreateProfitLossOrderDlg"}) {
    const std::string shot = kShots + "/" + name + ".png";
    // An old picture is removed first, so the file found afterwards must come from this run.
    fs::remove(shot);
    const plat::ProgramRun run = Run({name, "--screenshot", shot});
    ASSERT_EQ(run.status, 0) << name << run.err;
    // A result of 1 would mean a confirmed dialog and -1 a missing export. Neither may appear when
    // the window was only shown and closed.
    EXPECT_NE(Line(run.out, "result"), "1") << name;
    EXPECT_NE(Line(run.out, "result"), "-1") << name << ": the export is there";
    EXPECT_TRUE(fs::exists(shot)) << name;
  }
}

TEST_F(DialogHost, TheRunInformationPanelOpensWithTheHostsRows) {
  const plat::ProgramRun run = Run({"CreateLoadCfgDlg", "--screenshot", kShots + "/CreateLoadCfgDlg.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  // This panel reports 1 even though it is just shown for the picture, so it has its own test
  // apart from the loop above.
  EXPECT_EQ(Line(run.out, "result"), "1");
  EXPECT_TRUE(fs::exists(kShots + "/CreateLoadCfgDlg.png"));
}

}  // namespace
