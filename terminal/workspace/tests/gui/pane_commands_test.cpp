// The chart pane's menus, commands and mouse through a recording owner (the
// page window's place) and a recording main window: what the pane posts and
// sends, in which order, and what it does to the chart; the menus as the
// toolkit shows them (pane_menu.png, cycle_menu.png).
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <any>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/chart_control.h"
#include "chartdialogs/tool_box_dlg.h"
#include "controls/menu_ex_popup.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "platform/installdir.h"
#include "shell/recent_indicators.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "trading/trade_env.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"
#include "testing/suitesrv.h"
#include "workspace/custom_graph.h"
#include "workspace/graph_pane_factory.h"
#include "workspace/page_window.h"
#include "workspace/page_words.h"
#include "workspace/pane_commands.h"
#include "workspace/tool_data.h"
#include "../chart_setup.h"

namespace fs = std::filesystem;

namespace {

// One message a recording window got: its number, code, word and payload.
struct Got {
  int message = 0;
  std::intptr_t code = 0;
  std::string word;
  // Read back with the pointer form of any_cast, which gives null unless the stored type matches
  // exactly; the tests check for that null before they read the value.
  std::any payload;
  // The form the page window reads it in (page_words.h).
  std::optional<PageWordForm> Form() const { return PageWord_FormOf(WindowMessage(message, code, word, payload)); }
};

// A window on the bus that keeps what it gets; `fail` makes a word throw.
class RecordingWindow : public QWidget {
 public:
  // The handler throws before it records, so a word named in `fail` never appears in `got`. Other
  // words are kept in order of arrival and answered with 1.
  explicit RecordingWindow(QWidget* parent = nullptr) : QWidget(parent) {
    WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
      if (!fail.empty() && m.word == fail) throw std::runtime_error("the window failed on " + fail);
      got.push_back({m.message, m.code, m.word, m.payload});
      return 1;
    });
  }
  // The handler captures this object, so it must leave the bus before the members it writes to are
  // destroyed.
  ~RecordingWindow() override { WindowBus::Instance().Detach(this); }

  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const Got& g : got) words.push_back(g.word);
    return words;
  }
  int Count(const std::string& word) const {
    int n = 0;
    for (const Got& g : got) n += g.word == word ? 1 : 0;
    return n;
  }
  // Searches from the newest message back and gives null if the word never came. The pointer leads
  // into `got`, so it must not be used after another message arrives or the vector is cleared.
  const Got* Last(const std::string& word) const {
    for (auto it = got.rbegin(); it != got.rend(); ++it) {
      if (it->word == word) return &*it;
    }
    return nullptr;
  }
  // Everything posted so far has arrived: a marker posted now comes back.
  void Drain() {
    // This works because posted messages arrive in the order they were posted: once the marker is
    // here, so is everything posted before it. The tests need it most before they check that a
    // word did not come, since an undelivered word would look the same.
    WindowBus::Instance().Post(this, WindowMessage(0, 0, "DRAINED"));
    ASSERT_TRUE(suitetest::WaitForGui([&] { return Count("DRAINED") > 0; }));
    // The marker is taken out again so that comparisons with Words() see just the pane's messages,
    // still in order.
    got.erase(std::remove_if(got.begin(), got.end(), [](const Got& g) { return g.word == "DRAINED"; }), got.end());
  }

  std::vector<Got> got;
  std::string fail;
};

// The windows the commands open, recorded.
class RecordingWindows : public PaneWindows {
 public:
  // Kept apart from RecordingWindows because the installed object belongs to the pane code. The
  // fixture owns this record, so a test can set answers in it and read it at any time.
  struct Calls {
    std::vector<std::string> opened;  // "<window> <code>"
    std::vector<int> indicatorCommands;
    std::vector<DrawOrderLine> edited;
    double minMove = 0;
    int decimals = 0;
    std::vector<std::string> group{"rb2505", "rb2510", "hc2505"};
    std::string picked;
    bool editAccepts = false;
    DrawOrderLine editTo;
    bool realToolBox = false;
  };
  explicit RecordingWindows(Calls& calls) : m(calls) {}
  void ShowCodeInfo(QWidget*, const std::string& code) override { m.opened.push_back("CCodeInfo " + code); }
  void ShowTradeInfoQuery(QWidget*, const std::string& code) override {
    m.opened.push_back("CDlgQueryTradeInfo " + code);
  }
  // An empty `picked` stands for a cancelled dialog. The code is overwritten even then, so a pane
  // that used it without looking at the result would end up with an empty contract.
  bool PickContract(QWidget*, std::string& code) override {
    m.opened.push_back("CSelectContractDlg");
    code = m.picked;
    return !m.picked.empty();
  }
  void ShowPriceAlert(QWidget*, const std::string& code) override { m.opened.push_back("CAddWarnCodeDlg " + code); }
  void ShowAlertManager(QWidget*) override { m.opened.push_back("CWarnManageDlg"); }
  void ShowMarketRadar(QWidget*) override { m.opened.push_back("CMarketRadarSetDlg"); }
  void ShowToolBox(QWidget* main) override {
    m.opened.push_back("CQRXToolBoxDlg");
    if (m.realToolBox) CQRXToolBoxDlg::Open(main);
  }
  void ShowDrawOrderPanel(QWidget*) override { m.opened.push_back("CDrawOrderDlg"); }
  void ShowOrderPanel(QWidget*, const std::string& code) override { m.opened.push_back("CPlaceAnOrderDlg " + code); }
  // The line is recorded before it is changed, so `edited` shows what the pane passed in. A
  // refusal leaves the line untouched; acceptance writes the three values from `editTo` and spoils
  // `kind` on purpose.
  bool EditLineOrder(QWidget*, DrawOrderLine& line, double minMove, int decimals) override {
    m.edited.push_back(line);
    m.minMove = minMove;
    m.decimals = decimals;
    if (!m.editAccepts) return false;
    line.price = m.editTo.price;
    line.volume = m.editTo.volume;
    line.chaseTicks = m.editTo.chaseTicks;
    line.kind = 99;  // the pane takes only price, volume and chase ticks
    return true;
  }
  // The same list is returned for every group name; the name asked for is checked through
  // `opened`.
  std::vector<std::string> GroupContracts(const std::string& group) override {
    m.opened.push_back("group " + group);
    return m.group;
  }
  void IndicatorCommand(CQRXCustomGraph&, int id) override { m.indicatorCommands.push_back(id); }

 private:
  Calls& m;
};

// Counts the host lock by caller.
class CountingLock : public ChartResultsLock {
 public:
  // Locks and unlocks are counted separately so that a test can see they balance. Reading a caller
  // that never came creates an entry of 0, so the counts can be compared directly.
  void Lock(const std::string& caller) override { ++locks[caller]; }
  void Unlock(const std::string& caller) override { ++unlocks[caller]; }
  std::map<std::string, int> locks, unlocks;
};

IndicatorFileInfo Indicator(const char* display) {
  IndicatorFileInfo i;
  i.name = i.displayName = display;
  return i;
}

// Six categories as the user's list holds them.
IndicatorCategoryList Catalogue() {
  IndicatorCategoryList list;
  // The position doubles as the category number. All six are given to the pane although its menus
  // offer fewer: the right-click menu keeps four, and the replace menu offers just 1, 2 and 3.
  for (int k = 0; k < 6; ++k) list.push_back({k, kIndicatorCategoryNames[k], {}});
  list[0].list = {Indicator("K线"), Indicator("MA 移动平均线"), Indicator("Close_C 变色分时线")};
  list[1].list = {Indicator("BOLL 布林线"), Indicator("SAR 止损点")};
  list[2].list = {Indicator("KDJ 随机指标"), Indicator("RSI 相对强弱"), Indicator("MACD 平滑异同移动平均线")};
  list[3].list = {Indicator("VOL 成交量"), Indicator("OPI 持仓量指标")};
  list[4].list = {Indicator("下载策略A")};
  list[5].list = {Indicator("自编策略B")};
  return list;
}

// The captions of a menu's records ("|" a separator, "caption>" a sub-menu,
// "*" after a command with the check-mark icon).
std::vector<std::string> Captions(const CMenuEx& menu) {
  // The list covers one level, so a sub-menu needs a call of its own. Separators take a place in
  // it, and the fixed positions in the tests count them too.
  std::vector<std::string> out;
  for (const auto& item : menu.Items()) {
    if (item->nKind == MENUEX_SEPARATOR) {
      out.push_back("|");
    } else if (item->nKind == MENUEX_POPUP) {
      out.push_back(item->strText + ">");
    } else {
      out.push_back(item->strText + (item->hIcon.has_value() ? "*" : ""));
    }
  }
  return out;
}

// Searches the top level alone and gives null if no caption matches. The record still belongs to
// the menu, so the pointer is good only while the menu is.
const MenuExItem* ItemOf(const CMenuEx& menu, const std::string& text) {
  for (const auto& item : menu.Items()) {
    if (item->strText == text) return item.get();
  }
  return nullptr;
}

// Puts a real chart pane between two recording windows: `owner` takes the words for the page,
// `main` those for the main window. The dialogs, the menu and the host lock are replaced by
// recorders too. Much of what SetUp touches is process-wide, so TearDown has to put it back for
// the next test.
class PaneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CFuturesInstrumentInfo::Reset();
    File_Init(&File_TerminalDataFiles());
    File_SetSystemType(0);
    File_SetLogFilePath("system/error/formula.txt");
    // Written before the goods are read below. It lists two contracts of one product, rb2505 and
    // rb2510, which the stepping tests rely on, and the ready flag is set only once they have been
    // read and calculated.
    install.write("update/Instrument.json", R"json({"SHFE": {"name": "上期所", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505", "rb2510"], "minchange": "1",
               "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}})json");
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    CFuturesInstrumentInfo::SetGoodsReady(true);
    CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, "");
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_Init("main", nullptr);
    // The check-mark icon of the menus.
    fs::create_directories(install / "res/icon");
    // This form of copy_file throws on failure, so a missing icon stops the setup here.
    fs::copy_file(suitetest::BuiltSuiteDir() + "/res/icon/309.png", install / "res/icon/309.png");
    PaneWindows_Install(std::make_unique<RecordingWindows>(calls));
    CPublicDefine::GetInstance().SetQuickOrderSync(
        [this] { synced.push_back(CPublicDefine::GetInstance().GetSelectedContract()); });
    // The selected contract lives in a singleton and may be left over from an earlier test.
    // Setting it can call the hook installed just above, so the record is emptied afterwards and
    // not before.
    CPublicDefine::GetInstance().SetSelectedContract("");
    synced.clear();
    owner.resize(900, 600);
    pane = new CQRXCustomGraph(&owner, Catalogue, &lock);
    // The pane's corner at (40, 30) is the offset that InOwner adds; the two must change together.
    pane->setGeometry(40, 30, 800, 500);
    pane->SetMainWindow(&main);
    pane->m_graph.m_instr.contractCode = "rb2510";
    // Takes the place of the toolkit's menu: what it returns is the command chosen, and 0 means
    // none. The captions, the place and the words received so far are stored before `onMenu` runs,
    // so a test can still correct the last entry from inside its own handler.
    pane->SetMenuTracker([this](CMenuEx& menu, QPoint screen) {
      menus.push_back(Captions(menu));
      menuScreens.push_back(screen);
      wordsWhenMenuOpened.push_back(owner.Words());
      if (onMenu) return onMenu(menu);
      return choice;
    });
  }
  void TearDown() override {
    // Deleted ahead of the recorders and the contract data it works with. Qt takes a deleted child
    // off its parent, so `owner` will not delete it again.
    delete pane;
    PaneWindows_Install(nullptr);
    // The hook captures the fixture, while the singleton outlives it.
    CPublicDefine::GetInstance().SetQuickOrderSync({});
    tradeEnv = ENV_NONE;
    Graph_CrossLink().linked = false;
    Pm_Release();
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("");
    File_Release();
    plat::SetProgramDirOverride("");
  }

  // Where a pane point lies in the owner window, worked out from the pane's place.
  static gdi::POINT InOwner(gdi::POINT p) { return gdi::POINT{p.x + 40, p.y + 30}; }

  suitetest::TempInstallDir install;
  RecordingWindows::Calls calls;
  RecordingWindow owner;
  RecordingWindow main;
  CountingLock lock;
  CQRXCustomGraph* pane = nullptr;
  std::vector<std::vector<std::string>> menus;
  std::vector<QPoint> menuScreens;
  std::vector<std::vector<std::string>> wordsWhenMenuOpened;
  std::function<int(CMenuEx&)> onMenu;
  int choice = 0;
  std::vector<std::string> synced;
};

// The two empty classes share one fixture and merely sort the tests into two suites.
class PaneCommands : public PaneFixture {};
class PaneMouse : public PaneFixture {};

}  // namespace

// ---- the right-click menu and its commands ----------------------------------------------

TEST_F(PaneCommands, RangeZoomOpensNoMenuButClearsTheReplaceTarget) {
  IndicatorInfo target{};
  pane->m_pSelIndicator = &target;
  pane->m_nToolType = kToolZoomRect;
  pane->OnContextMenu(pane->mapToGlobal(QPoint(200, 100)));
  // Without the drain a count of 0 would prove nothing, as a posted "SWND_POINT" might still be on
  // its way.
  owner.Drain();
  EXPECT_EQ(pane->m_pSelIndicator, nullptr);
  EXPECT_TRUE(menus.empty());
  EXPECT_EQ(owner.Count("SWND_POINT"), 0);

  // Menus switched off: the same.
  pane->m_nToolType = kToolNone;
  // The tool is back to none, so the flag alone has to keep the menu shut this time.
  pane->m_bShowMenu = false;
  pane->m_pSelIndicator = &target;
  pane->OnContextMenu(pane->mapToGlobal(QPoint(200, 100)));
  owner.Drain();
  EXPECT_EQ(pane->m_pSelIndicator, nullptr);
  EXPECT_TRUE(menus.empty());
  EXPECT_EQ(owner.Count("SWND_POINT"), 0);
}

TEST_F(PaneCommands, PointIsPostedBeforeTheMenuOpens) {
  // The menu processes events while it is open: the page window has the point by then.
  onMenu = [this](CMenuEx&) {
    suitetest::WaitForGui([&] { return owner.Count("SWND_POINT") > 0; }, 2000);
    // The tracker took its copy of the words before this wait, so the entry is replaced by what
    // has arrived while the menu is open.
    wordsWhenMenuOpened.back() = owner.Words();
    return static_cast<int>(kPaneAddGraph);
  };
  const QPoint screen = pane->mapToGlobal(QPoint(210, 120));
  pane->OnContextMenu(screen);
  owner.Drain();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menuScreens[0], screen) << "the menu opens at the click";
  EXPECT_EQ(wordsWhenMenuOpened[0], (std::vector<std::string>{"SWND_POINT"}));
  EXPECT_EQ(owner.Words(), (std::vector<std::string>{"SWND_POINT", "AddGraph"}));
  // The point comes first, in the owner's pixels, while m_ptContextMenu keeps the same click in
  // the pane's own.
  const auto* point = std::any_cast<gdi::POINT>(&owner.got[0].payload);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->x, InOwner({210, 120}).x);
  EXPECT_EQ(point->y, InOwner({210, 120}).y);
  EXPECT_EQ(owner.got[0].Form(), PageWordForm::Keyword);
  EXPECT_EQ(owner.got[1].Form(), PageWordForm::Command);
  EXPECT_EQ(pane->m_ptContextMenu.x, 210);
  EXPECT_EQ(pane->m_ptContextMenu.y, 120);
}

TEST_F(PaneCommands, TheMenusAreTheOwnerDrawnRecordsOfThePaneState) {
  // The full menu, its flags as check marks, its sub-menus from the four categories.
  pane->m_graph.m_bShowQuotation = true;
  Graph_CrossLink().linked = true;
  const CMenuEx* analysis = nullptr;
  std::vector<std::string> categories;
  onMenu = [&](CMenuEx& menu) {
    analysis = ItemOf(menu, "技术分析指标") ? ItemOf(menu, "技术分析指标")->pSubMenu : nullptr;
    // The captions are copied out while the menu is open; its records need not exist any longer
    // once OnContextMenu has returned.
    if (analysis) categories = Captions(*analysis);
    return 0;
  };
  pane->OnContextMenu(pane->mapToGlobal(QPoint(200, 100)));
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].front(), "交易此合约");
  // Positions count the separators, so an item added higher up in the menu moves both of these
  // numbers.
  EXPECT_EQ(menus[0][32], "显示盘口*");
  EXPECT_EQ(menus[0][33], "坐标反转");
  EXPECT_EQ(menus[0].back(), "光标联动*");
  EXPECT_EQ(categories, (std::vector<std::string>{"常用指标>", "K线指标（主图）>", "趋势指标（主图）>", "摆动指标>",
                                                   "量仓指标>"}));
  // The list the indicator commands read is the one the menu showed.
  ASSERT_NE(IndicatorCategories(), nullptr);
  // Four of the six categories handed in by Catalogue are left. The sub-menu shows one entry more,
  // because 常用指标 is put in front of them.
  EXPECT_EQ(IndicatorCategories()->size(), 4u);

  // The history-playback page: only the background's items.
  pane->m_nPlaybackMode = 1;
  // With no handler set the tracker returns `choice`, here 0, so no command follows.
  onMenu = nullptr;
  pane->OnContextMenu(pane->mapToGlobal(QPoint(200, 100)));
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[1], (std::vector<std::string>{"画线下单", "显示盘口*", "坐标反转", "|", "经典黑", "时尚白"}));

  // Playback mode 2: the point is posted, no menu opens.
  pane->m_nPlaybackMode = 2;
  pane->OnContextMenu(pane->mapToGlobal(QPoint(200, 100)));
  EXPECT_EQ(menus.size(), 2u);

  // A minute chart: its two flags drawn with the check-mark icon while set.
  pane->m_nPlaybackMode = 0;
  pane->m_graphType = 1;
  pane->OnContextMenu(pane->mapToGlobal(QPoint(200, 100)));
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(menus[2].end() - 2, menus[2].end()),
            (std::vector<std::string>{"显示盘口*", "坐标反转"}));
  // No asterisk: m_bLinkWnd is still unset in this test.
  EXPECT_EQ(menus[2][10], "联动窗口");
}

TEST_F(PaneCommands, CommandWords) {
  struct Row {
    int id;
    const char* word;
  };
  const Row rows[] = {{10101, "New"},          {10102, "Template"},      {10103, "MutilContract"},
                      {10104, "MutilCycle"},   {10106, "CloseWorkSpace"}, {10108, "MagagePage"},
                      {10109, "SavePage"},     {10201, "Top"},           {10202, "Bottom"},
                      {10203, "Left"},         {10204, "Right"},         {10301, "AddList"},
                      {10302, "AddGraph"},     {10401, "CloseSplitter"}, {12101, "Save"},
                      {12201, "Black"},        {12301, "White"}};
  for (const Row& r : rows) {
    // Emptied for each row, so a size of exactly 1 also shows that the command posts no second
    // word.
    owner.got.clear();
    pane->OnCommand(r.id);
    owner.Drain();
    ASSERT_EQ(owner.got.size(), 1u) << r.id;
    EXPECT_EQ(owner.got[0].word, r.word) << r.id;
    EXPECT_EQ(owner.got[0].message, WND_CHART_WORDS) << r.id;
    const auto* marker = std::any_cast<std::string>(&owner.got[0].payload);
    ASSERT_NE(marker, nullptr) << r.id;
    EXPECT_EQ(*marker, "SWND") << r.id;
    EXPECT_EQ(owner.got[0].Form(), PageWordForm::Command) << r.id;
  }
  // Commands the pane carries out itself post no word.
  owner.got.clear();
  // The ids stand as plain numbers. The drain that follows gives a posted word time to arrive
  // before `got` is expected to be empty.
  for (int id : {10402, 11801, 11901, 12001, 12401, 12401}) pane->OnCommand(id);
  owner.Drain();
  EXPECT_TRUE(owner.got.empty());
  EXPECT_TRUE(main.got.empty());
}

TEST_F(PaneCommands, TradeThisContractSelectsItFirstThenPostsACopyOfTheCode) {
  // The word is posted, so the chart has time to change before it is delivered. A pointer to the
  // chart's own code would then read "rb2505"; only a copy made at posting still says "rb2510".
  // The selection happens inside the command itself.
  pane->OnCommand(kPaneTradeContract);
  // Before the word arrives the chart shows another contract: the word keeps the one traded.
  pane->m_graph.m_instr.contractCode = "rb2505";
  owner.Drain();
  EXPECT_EQ(CPublicDefine::GetInstance().GetSelectedContract(), "rb2510");
  EXPECT_EQ(synced, (std::vector<std::string>{"rb2510"})) << "the quick-order box followed once";
  ASSERT_EQ(owner.Words(), (std::vector<std::string>{"TRADER_MSG"}));
  const auto* code = std::any_cast<std::string>(&owner.got[0].payload);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(*code, "rb2510");
  EXPECT_EQ(owner.got[0].Form(), PageWordForm::Keyword);

  // 加入自选 likewise carries a copy.
  pane->OnCommand(kPaneAddUserSel);
  pane->m_graph.m_instr.contractCode = "rb2510";
  owner.Drain();
  ASSERT_NE(owner.Last("ADDUSERMSG_MSG"), nullptr);
  EXPECT_EQ(*std::any_cast<std::string>(&owner.Last("ADDUSERMSG_MSG")->payload), "rb2505");
}

TEST_F(PaneCommands, WindowsOfTheCommands) {
  pane->OnCommand(kPaneCodeInfo);
  pane->OnCommand(kPaneTradeInfoQuery);
  pane->OnCommand(kPanePriceAlert);
  pane->OnCommand(kPaneManageAlerts);
  pane->OnCommand(kPaneMarketRadar);
  pane->OnCommand(kPaneDrawOrder);
  pane->OnCommand(kPaneOrderPanel);
  EXPECT_EQ(calls.opened, (std::vector<std::string>{"CCodeInfo rb2510", "CDlgQueryTradeInfo rb2510",
                                                     "CAddWarnCodeDlg rb2510", "CWarnManageDlg", "CMarketRadarSetDlg",
                                                     "CDrawOrderDlg", "CPlaceAnOrderDlg rb2510"}));
  // The indicator commands go to their window.
  for (int id : {10801, 11401, 11501, 40101, 40201, 40301, 40401, 40501, 40601, 60404, 20000, 23001, 29999, 30000,
                 30100}) {
    pane->OnCommand(id);
  }
  EXPECT_EQ(calls.indicatorCommands, (std::vector<int>{10801, 11401, 11501, 40101, 40201, 40301, 40401, 40501, 40601,
                                                       60404, 20000, 23001, 29999, 30000, 30100}));

  // 已触发预警列表: 15001 with 24 and the price-alert list (1) to the main window.
  pane->OnCommand(kPaneTriggeredAlerts);
  // Checked without a drain, since this notice is sent and not posted. Its payload has to be an
  // int exactly; any_cast gives null for another integer type.
  ASSERT_EQ(main.got.size(), 1u);
  EXPECT_EQ(main.got[0].message, WND_NOTIFY);
  EXPECT_EQ(main.got[0].code, 24);
  ASSERT_NE(std::any_cast<int>(&main.got[0].payload), nullptr);
  EXPECT_EQ(*std::any_cast<int>(&main.got[0].payload), 1);
}

TEST_F(PaneCommands, PickedContractIsShownAndSelected) {
  // The recorder also empties the string it is given here, so the unchanged contract shows that
  // the pane uses the result only after acceptance.
  calls.picked = "";
  pane->OnCommand(kPanePickContract);
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "rb2510") << "cancelled: nothing changes";
  EXPECT_TRUE(synced.empty());
  calls.picked = "rb2505";
  pane->OnCommand(kPanePickContract);
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "rb2505");
  EXPECT_EQ(synced, (std::vector<std::string>{"rb2505"}));
}

TEST_F(PaneCommands, ToolBoxIsMadeOnceAndShownEachTime) {
  // The real tool box is opened here, so the program folder points at the built suite for the time
  // of the test and goes back to the temporary install at the end.
  plat::SetProgramDirOverride(suitetest::BuiltSuiteDir());
  calls.realToolBox = true;
  main.resize(800, 600);
  main.show();
  pane->OnCommand(kPaneToolBox);
  CQRXToolBoxDlg* box = CQRXToolBoxDlg::Instance();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->parentWidget(), &main) << "the main window is its parent";
  // Hidden first, because otherwise the second command could do nothing and the box would still be
  // visible.
  box->hide();
  pane->OnCommand(kPaneToolBox);
  EXPECT_EQ(CQRXToolBoxDlg::Instance(), box);
  EXPECT_TRUE(box->isVisible());
  const QList<QWidget*> children = main.findChildren<QWidget*>();  // no meta-object: asked by dynamic_cast
  EXPECT_EQ(std::count_if(children.begin(), children.end(), [](QWidget* w) { return dynamic_cast<CQRXToolBoxDlg*>(w); }), 1);
  EXPECT_EQ(calls.opened, (std::vector<std::string>{"CQRXToolBoxDlg", "CQRXToolBoxDlg"}));
  plat::SetProgramDirOverride(install.path());
}

TEST_F(PaneCommands, LineOrderPropertiesPauseThenResume) {
  OrderMarkEntry marks;
  DrawOrderLine line;
  line.kind = kLineBuy;
  line.price = 3512;
  line.volume = 2;
  line.active = true;
  line.id = 77;
  line.code = "rb2510";
  line.chaseTicks = 3;
  DrawOrderLine other = line;
  other.id = 78;
  // The selected line sits at index 1 behind a near copy with another id, so a pane that simply
  // took the first entry would be found out.
  marks.arryDraworderdata = {other, line};
  pane->m_graph.m_pOrderData = &marks;
  pane->m_graph.m_instr.unitChange = 1;
  pane->m_graph.m_instr.nDot = 0;

  // No line order selected: nothing.
  pane->m_graph.m_nHitType = 5;
  pane->m_graph.m_nHitItem = 1;
  pane->OnCommand(kPaneLineOrderProps);
  pane->OnCommand(kPaneDeleteLineOrder);
  EXPECT_TRUE(main.got.empty());
  EXPECT_TRUE(calls.edited.empty());

  // Cancelled: paused, then resumed with the record as it was (its active flag cleared).
  pane->m_graph.m_nHitType = 7;
  pane->OnCommand(kPaneLineOrderProps);
  // The flag is cleared before the pause is sent, so the pause, the dialog and the resume all
  // carry the inactive record.
  DrawOrderLine paused = line;
  paused.active = false;
  ASSERT_EQ(main.Words(), (std::vector<std::string>{"LINE_ORDER_PASE", "LINE_ORDER_PLAY"}));
  EXPECT_EQ(main.got[0].message, WND_MAIN_WORDS);
  EXPECT_EQ(*std::any_cast<DrawOrderLine>(&main.got[0].payload), paused);
  EXPECT_EQ(*std::any_cast<DrawOrderLine>(&main.got[1].payload), paused);
  ASSERT_EQ(calls.edited.size(), 1u);
  EXPECT_EQ(calls.edited[0], paused);
  EXPECT_EQ(calls.minMove, 1);
  EXPECT_EQ(calls.decimals, 0);
  EXPECT_FALSE(marks.arryDraworderdata[1].active);
  EXPECT_TRUE(marks.arryDraworderdata[0].active) << "only the selected line";

  // Accepted: price, volume and chase ticks taken, then resumed with them.
  main.got.clear();
  calls.editAccepts = true;
  calls.editTo.price = 3520;
  calls.editTo.volume = 5;
  calls.editTo.chaseTicks = 1;
  pane->OnCommand(kPaneLineOrderProps);
  // Built from `paused`, so it still has the buy kind and the cleared flag: the 99 that the dialog
  // wrote must not come through. A changed order is resumed by a different word than an untouched
  // one.
  DrawOrderLine modified = paused;
  modified.price = 3520;
  modified.volume = 5;
  modified.chaseTicks = 1;
  ASSERT_EQ(main.Words(), (std::vector<std::string>{"LINE_ORDER_PASE", "LINE_ORDER_MODIFY_PLAY"}));
  EXPECT_EQ(*std::any_cast<DrawOrderLine>(&main.got[1].payload), modified);

  // 删除画线 of a line order, 全部删除.
  main.got.clear();
  pane->OnCommand(kPaneDeleteLineOrder);
  pane->OnCommand(kPaneDeleteAllLines);
  ASSERT_EQ(main.Words(), (std::vector<std::string>{"LINE_ORDER_DELETE", "LINE_ORDER_DELETEALL"}));
  EXPECT_EQ(std::any_cast<DrawOrderLine>(&main.got[0].payload)->id, 77);
  // "LINE_ORDER_DELETEALL" carries a record as well; here it is 78, the one at the head of the
  // list, and not the selected 77.
  EXPECT_EQ(std::any_cast<DrawOrderLine>(&main.got[1].payload)->id, 78);
  // `marks` is a local and the pane is deleted only in TearDown, so the borrowed pointer has to be
  // dropped here.
  pane->m_graph.m_pOrderData = nullptr;
}

TEST_F(PaneCommands, DeleteDrawingRemovesTheItemAndSavesTheDrawings) {
  // Loads the drawings for a 60 second cycle of rb2510. The cycle and the contract are part of the
  // file path, and the same pair is used below to find the stored file.
  pane->LoadToolData(60, "rb2510");
  ToolDataSet* tools = pane->m_graph.m_pToolData;
  ASSERT_NE(tools, nullptr);
  ToolTwoPointItem first, second;
  first.kind = 1;
  first.points[0] = {1741050000, 3500};
  second.kind = 2;
  second.points[0] = {1741053600, 3550};
  tools->arryLine = {first, second};
  // Type 5 with item 0 selects the first drawing, so the one of kind 2 must survive.
  pane->m_graph.m_nHitType = 5;
  pane->m_graph.m_nHitItem = 0;
  pane->OnCommand(kPaneDeleteDrawing);
  ASSERT_EQ(tools->arryLine.size(), 1u);
  // Read into a fresh set from disk: the shorter list in memory would not show that the change was
  // saved.
  ToolDataSet stored;
  ASSERT_EQ(ToolData_ReadFile(install / ToolData_RelativePath("u1", "rb2510", 60), stored), ToolDataFileState::kRead);
  ASSERT_EQ(stored.arryLine.size(), 1u);
  EXPECT_EQ(stored.arryLine[0].kind, 2);
  EXPECT_DOUBLE_EQ(stored.arryLine[0].points[0].price, 3550);
}

TEST_F(PaneCommands, FlagsAndToolsOfThePane) {
  pane->OnCommand(kPaneShowQuotation);
  pane->OnCommand(kPaneInvertAxis);
  pane->OnCommand(kPaneLinkWindow);
  pane->OnCommand(kPaneCursorLink);
  EXPECT_TRUE(pane->m_graph.m_bShowQuotation);
  EXPECT_TRUE(pane->m_graph.m_bInvertY);
  EXPECT_TRUE(pane->m_graph.m_bLinkWnd);
  EXPECT_TRUE(Graph_CrossLink().linked);
  // The second round proves that these commands toggle. The cursor link is one flag for the whole
  // process and not a member of the pane, which is why TearDown clears it as well.
  pane->OnCommand(kPaneCursorLink);
  pane->OnCommand(kPaneLinkWindow);
  EXPECT_FALSE(Graph_CrossLink().linked);
  EXPECT_FALSE(pane->m_graph.m_bLinkWnd);
  pane->OnCommand(kPaneRangeStats);
  EXPECT_EQ(pane->m_nToolType, kToolStatRect);
  pane->OnCommand(kPaneRangeZoom);
  EXPECT_EQ(pane->m_nToolType, kToolZoomRect);
}

TEST_F(PaneCommands, Screenshot) {
  // The full menu with 技术分析指标 and its 常用指标 open, as the toolkit draws them.
  install.write("user/u1/recentIndicator.cfg", "MA 移动平均线|KDJ 随机指标|Close_C 变色分时线|MACD 平滑异同移动平均线");
  // The recent list is loaded while the program folder is still the temporary install; the next
  // line turns that folder to the built suite.
  RecentIndicatorList_Instance().Load();
  plat::SetProgramDirOverride(suitetest::BuiltSuiteDir());
  pane->m_graph.m_bShowQuotation = true;
  pane->m_graph.m_bLinkWnd = true;
  QImage shot;
  onMenu = [&](CMenuEx& records) {
    CMenuExPopup popup(records);
    QMenu& menu = popup.menu();
    menu.popup(QPoint(10, 10));
    // Every early return leaves `shot` null, and the check after the menu call reports that as the
    // failure.
    if (!suitetest::WaitForGui([&] { return menu.isVisible(); })) return 0;
    QAction* analysis = nullptr;
    for (QAction* a : menu.actions()) {
      if (a->menu() && a->text().toStdString() == "技术分析指标") analysis = a;
    }
    if (!analysis) return 0;
    menu.setActiveAction(analysis);
    QMenu* sub = analysis->menu();
    // Opened by hand at the right edge of the main menu and level with its item, since no mouse
    // moves here.
    sub->popup(QPoint(10 + menu.width(), 10 + menu.actionGeometry(analysis).top()));
    suitetest::WaitForGui([&] { return sub->isVisible(); });
    // value(0) gives null for an empty menu where at(0) would stop the program, so the picture can
    // also be made without the third menu.
    QAction* recent = sub->actions().value(0);
    QMenu* recentMenu = recent ? recent->menu() : nullptr;
    if (recentMenu) {
      sub->setActiveAction(recent);
      recentMenu->popup(QPoint(10 + menu.width() + sub->width(), 10 + menu.actionGeometry(analysis).top()));
      suitetest::WaitForGui([&] { return recentMenu->isVisible(); });
    }
    const int top = menu.actionGeometry(analysis).top();
    // The three menus stand side by side with a margin of 10 on each side, hence the 20. The
    // height follows the main menu, so a sub-menu that reaches lower is cut off.
    shot = QImage(menu.width() + sub->width() + (recentMenu ? recentMenu->width() : 0) + 20, menu.height() + 20,
                  QImage::Format_RGB32);
    shot.fill(QColor(30, 30, 30));
    QPainter p(&shot);
    p.drawImage(10, 10, menu.grab().toImage());
    p.drawImage(10 + menu.width(), 10 + top, sub->grab().toImage());
    if (recentMenu) p.drawImage(10 + menu.width() + sub->width(), 10 + top, recentMenu->grab().toImage());
    // The painter has to finish before the image is used, and the menus are then closed from the
    // innermost outwards.
    p.end();
    if (recentMenu) recentMenu->hide();
    sub->hide();
    menu.hide();
    return 0;
  };
  pane->OnContextMenu(pane->mapToGlobal(QPoint(200, 100)));
  plat::SetProgramDirOverride(install.path());
  ASSERT_FALSE(shot.isNull());
  EXPECT_FALSE(suitetest::SaveScreenshotIn("pane_menu", "pane_menu", shot).empty());
}

// ---- the mouse: title bar, indicator titles, double click, notices, timer -----------------

TEST_F(PaneMouse, CycleLabelOpensTheCycleMenuAndTheChartSeesNothing) {
  // The rectangle holds the click at (120, 9). Command ids follow the menu without its separators:
  // 5秒 is 7097, 日线 is 7111, so 7112 is 周线, one unit of 432000 seconds.
  pane->m_graph.m_rcCycleSel = gdi::RECT{100, 2, 160, 16};
  choice = 7112;
  pane->OnLButtonDown({120, 9});
  owner.Drain();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0], (std::vector<std::string>{"|", "5秒", "10秒", "15秒", "30秒", "|", "1分钟", "3分钟", "5分钟",
                                                 "10分钟", "15分钟", "30分钟", "|", "1小时", "2小时", "3小时", "4小时",
                                                 "|", "日线", "周线", "月线"}));
  EXPECT_EQ(menuScreens[0], pane->mapToGlobal(QPoint(120, 9)));
  EXPECT_EQ(pane->m_graph.m_nCycleValue, 1);
  EXPECT_EQ(pane->m_graph.m_nCycleUnit, 432000);
  EXPECT_EQ(owner.Count("BUTTON_DOWN"), 0);
  EXPECT_TRUE(synced.empty()) << "no 17004: the contract is not selected";
  EXPECT_EQ(CPublicDefine::GetInstance().GetSelectedContract(), "");

  // A click outside the labels reaches the chart: "BUTTON_DOWN", then 17004 selects the contract.
  pane->OnLButtonDown({300, 200});
  // The contract is selected through a notice that arrives later, so the test waits for the hook
  // and does not look at once.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !synced.empty(); }));
  EXPECT_EQ(owner.Count("BUTTON_DOWN"), 1);
  EXPECT_EQ(synced, (std::vector<std::string>{"rb2510"}));
  EXPECT_EQ(CPublicDefine::GetInstance().GetSelectedContract(), "rb2510");
}

TEST_F(PaneMouse, CycleCommands) {
  struct Row {
    int id, value, unit;
  };
  const Row rows[] = {{7097, 5, 1},   {7100, 30, 1},     {7101, 1, 60},      {7106, 30, 60}, {7110, 4, 3600},
                      {7111, 1, 86400}, {7112, 1, 432000}, {7113, 1, 2592000}, {7115, 1, 60}};
  for (const Row& r : rows) {
    // 7 and 7 match no row, so a command that changed nothing could not pass. As an example, 7110
    // gives 4 x 3600, four hours; 7115 leads to the same single minute as 7101.
    pane->m_graph.m_nCycleValue = 7;
    pane->m_graph.m_nCycleUnit = 7;
    pane->OnCommand(r.id);
    EXPECT_EQ(pane->m_graph.m_nCycleValue, r.value) << r.id;
    EXPECT_EQ(pane->m_graph.m_nCycleUnit, r.unit) << r.id;
  }
}

TEST_F(PaneMouse, IndicatorTitleOpensTheReplaceMenuWithoutCategoryZero) {
  IndicatorInfo kline{}, ma{};
  pane->m_graph.m_instr.arryIndicator = {&kline, &ma};
  // The map's key is the position in arryIndicator, so a click inside this rectangle means `ma`.
  pane->m_graph.m_mapTitleRect[1] = gdi::RECT{10, 20, 120, 45};
  choice = 22001;
  pane->OnLButtonDown({50, 30});
  owner.Drain();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0], (std::vector<std::string>{"趋势指标（主图）>", "摆动指标>", "量仓指标>"}))
      << "six categories: 1, 2 and 3 only";
  // The target stays set after the menu has closed, so whatever carries out command 22001 can
  // still see which indicator is to be replaced.
  EXPECT_EQ(pane->m_pSelIndicator, &ma);
  EXPECT_EQ(calls.indicatorCommands, (std::vector<int>{22001}));
  EXPECT_EQ(owner.Count("BUTTON_DOWN"), 0);

  // A right-click clears the replace target.
  choice = 0;
  pane->OnContextMenu(pane->mapToGlobal(QPoint(300, 300)));
  EXPECT_EQ(pane->m_pSelIndicator, nullptr);
  // The list points at locals of this test, so it is emptied before they go out of scope.
  pane->m_graph.m_instr.arryIndicator.clear();
}

TEST_F(PaneMouse, MinuteChartTitleSelectsFromTheMinuteList) {
  IndicatorInfo kline{}, macd{};
  pane->m_graphType = 1;
  // On a minute chart the same title positions index this list instead: 1 is `macd`, while 5 lies
  // beyond its two entries.
  pane->m_graph.m_instr.arryIndicatorMinute = {&kline, &macd};
  pane->m_graph.m_mapTitleRect[1] = gdi::RECT{10, 20, 120, 45};
  pane->m_graph.m_mapTitleRect[5] = gdi::RECT{200, 20, 300, 45};
  pane->OnLButtonDown({50, 30});
  EXPECT_EQ(pane->m_pSelIndicator, &macd);
  EXPECT_EQ(menus.size(), 1u);
  // A position outside the minute list opens nothing: the chart gets the click.
  pane->m_pSelIndicator = nullptr;
  // The click does hit a title rectangle, but there is no indicator behind it, so no target is set
  // and the pane treats it as a click on the chart.
  pane->OnLButtonDown({250, 30});
  EXPECT_EQ(pane->m_pSelIndicator, nullptr);
  EXPECT_EQ(menus.size(), 1u);
  EXPECT_EQ(owner.Count("BUTTON_DOWN"), 1);
  pane->m_graph.m_instr.arryIndicatorMinute.clear();
}

TEST_F(PaneMouse, GroupPaneStepsRoundItsGroup) {
  pane->m_bGroupGraph = true;
  pane->m_strGroupName = "螺纹钢";
  pane->m_graph.m_rcPrevContract = gdi::RECT{200, 2, 260, 16};
  pane->m_graph.m_rcNextContract = gdi::RECT{280, 2, 340, 16};
  // The recorder's group is rb2505, rb2510, hc2505. The next step from index 2 wraps to 0, and the
  // previous step from 0 wraps back to 2.
  pane->m_graph.m_instr.contractCode = "hc2505";  // the group's last
  pane->OnLButtonDown({300, 9});
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "rb2505") << "the last steps to the first";
  EXPECT_EQ(owner.Count("BUTTON_DOWN"), 1) << "then the chart's own handling";
  pane->OnLButtonDown({220, 9});
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "hc2505") << "the first steps back to the last";
  // The group is asked for anew at each step, so the pane does not work from an old list of its
  // members.
  EXPECT_EQ(calls.opened, (std::vector<std::string>{"group 螺纹钢", "group 螺纹钢"}));

  // A contract not in its group stays (no step to an empty code).
  pane->m_graph.m_instr.contractCode = "ag2506";
  EXPECT_FALSE(pane->ShowNextContract());
  EXPECT_FALSE(pane->ShowPrevContract());
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "ag2506");
}

TEST_F(PaneMouse, OtherPanesStepWithinTheProduct) {
  // The contract service lists rb2505 and rb2510 under 螺纹钢.
  pane->m_graph.m_rcPrevContract = gdi::RECT{200, 2, 260, 16};
  pane->m_graph.m_rcNextContract = gdi::RECT{280, 2, 340, 16};
  // Unlike a group, the product's list has no wrap: rb2510 is its last contract, so the step
  // changes nothing, yet the chart still gets the click.
  pane->OnLButtonDown({300, 9});
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "rb2510") << "the product's last stays";
  EXPECT_EQ(owner.Count("BUTTON_DOWN"), 1);
  pane->OnLButtonDown({220, 9});
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "rb2505");
  EXPECT_FALSE(pane->ShowPrevContract()) << "the first has no previous one";
  EXPECT_TRUE(pane->ShowNextContract());
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "rb2510");
  // A code the contract data does not know has no neighbours, so the step reports false and the
  // chart keeps it.
  pane->m_graph.m_instr.contractCode = "zz9999";
  EXPECT_FALSE(pane->ShowNextContract());
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "zz9999");
}

TEST_F(PaneMouse, DoubleClickPostsThePointBeforeTheWord) {
  owner.show();
  QTest::mouseDClick(pane, Qt::LeftButton, {}, QPoint(333, 222));
  owner.Drain();
  std::vector<std::string> words;
  // A simulated double click includes ordinary presses and releases, which post words of their
  // own; only the two whose order matters are kept.
  for (const Got& g : owner.got) {
    if (g.word == "SWND_POINT" || g.word == "DBCLK") words.push_back(g.word);
  }
  EXPECT_EQ(words, (std::vector<std::string>{"SWND_POINT", "DBCLK"}));
  ASSERT_NE(owner.Last("DBCLK"), nullptr);
  EXPECT_EQ(owner.Last("DBCLK")->Form(), PageWordForm::Command);
  const Got* point = owner.Last("SWND_POINT");
  ASSERT_NE(point, nullptr);
  ASSERT_NE(std::any_cast<gdi::POINT>(&point->payload), nullptr);
  // Pane point (333, 222) is (373, 252) in the owner.
  EXPECT_EQ(std::any_cast<gdi::POINT>(&point->payload)->x, InOwner({333, 222}).x);
  EXPECT_EQ(std::any_cast<gdi::POINT>(&point->payload)->y, InOwner({333, 222}).y);
}

TEST_F(PaneMouse, NoticeOfALeftPressSelectsThePaneContract) {
  // Both notices are answered with 1, so the reply does not tell them apart; only 17004 selects
  // the contract and calls the hook.
  EXPECT_EQ(WindowBus::Instance().Send(pane, WindowMessage(WND_CHART_NOTICE, 17001)), 1);
  EXPECT_TRUE(synced.empty());
  EXPECT_EQ(WindowBus::Instance().Send(pane, WindowMessage(WND_CHART_NOTICE, 17004)), 1);
  EXPECT_EQ(synced, (std::vector<std::string>{"rb2510"}));
  EXPECT_EQ(CPublicDefine::GetInstance().GetSelectedContract(), "rb2510");
}

TEST_F(PaneMouse, TimerTakesTheHostLockOnlyInHistoryPlayback) {
  // The counts are kept by this name, so it has to match the text that the pane passes to the
  // lock.
  const char* caller = "CQRXCustomGraph::OnTimer";
  struct Row {
    int env;
    int locks;
  };
  const Row rows[] = {{ENV_HIS_SIM, 1}, {ENV_REAL_SIM, 0}, {ENV_REAL, 0}, {ENV_NONE, 0}};
  for (const Row& r : rows) {
    lock.locks.clear();
    lock.unlocks.clear();
    tradeEnv = r.env;
    pane->OnTimer(2);
    // The lock is taken once per tick or not at all, and the unlock count must equal it, so a tick
    // cannot leave the lock held.
    EXPECT_EQ(lock.locks[caller], r.locks) << r.env;
    EXPECT_EQ(lock.unlocks[caller], r.locks) << r.env;
  }
  // Another timer id does nothing; timer 2 itself runs OnTimer until stopped.
  tradeEnv = ENV_HIS_SIM;
  lock.locks.clear();
  pane->OnTimer(3);
  EXPECT_EQ(lock.locks[caller], 0);
  pane->StartRepaintTimer(5);
  EXPECT_TRUE(pane->PaneTimerActive());
  // Two ticks are asked for, because one alone would not show that the timer repeats.
  EXPECT_TRUE(suitetest::WaitForGui([&] { return lock.locks[caller] >= 2; }));
  pane->StopRepaintTimer();
  EXPECT_FALSE(pane->PaneTimerActive());
}

TEST_F(PaneMouse, FailureInTheReleaseHandlerIsLoggedNotRaised) {
  OrderMarkEntry marks;
  DrawOrderLine line;
  line.kind = kLineBuy;
  line.price = 3512;
  line.volume = 1;
  marks.arryDraworderdata = {line};
  pane->m_graph.m_pOrderData = &marks;
  // The release sends "LINE_ORDER_PLAY" for the line at index 0, and `main` throws on that word.
  // The exception therefore starts inside the pane's handler, which has to catch it and write the
  // log line checked below.
  pane->m_graph.m_nDragMode = 15;  // an order line dragged: its release resumes the line
  pane->m_graph.m_nHitIndex = 0;
  main.fail = "LINE_ORDER_PLAY";
  EXPECT_NO_THROW(pane->OnLButtonUp({100, 100}));
  // The fixture named this log file in SetUp; the recorder's own error text is not what is looked
  // for, but the handler's name and message.
  const std::string log = install.read("system/error/formula.txt");
  EXPECT_NE(log.find("<CQRXCustomGraph::OnLButtonUp>:图形控件鼠标左键处理异常"), std::string::npos) << log;
  pane->m_graph.m_pOrderData = nullptr;
}

TEST_F(PaneMouse, Screenshot) {
  // The cycle menu as the toolkit draws it.
  plat::SetProgramDirOverride(suitetest::BuiltSuiteDir());
  pane->m_graph.m_rcCycleSel = gdi::RECT{100, 2, 160, 16};
  QImage shot;
  int height = 0;
  onMenu = [&](CMenuEx& records) {
    CMenuExPopup popup(records);
    QMenu& menu = popup.menu();
    menu.popup(QPoint(10, 10));
    if (!suitetest::WaitForGui([&] { return menu.isVisible(); })) return 0;
    // Action 0 is the leading separator, 1 to 4 are the seconds and 5 is the next separator, which
    // puts 1分钟 at 6.
    menu.setActiveAction(menu.actions().value(6));  // 1分钟 under the mouse
    height = menu.height();
    shot = QImage(menu.width() + 20, menu.height() + 20, QImage::Format_RGB32);
    shot.fill(QColor(30, 30, 30));
    QPainter p(&shot);
    p.drawImage(10, 10, menu.grab().toImage());
    p.end();
    menu.hide();
    return 0;
  };
  pane->OnLButtonDown({120, 9});
  plat::SetProgramDirOverride(install.path());
  ASSERT_FALSE(shot.isNull());
  // Rows are 20 high and separators 7: 340 + 28 = 368. The seventeen cycles are 4 of seconds, 6 of
  // minutes, 4 of hours and the three longer ones.
  EXPECT_EQ(height, 17 * 20 + 4 * 7) << "seventeen cycles and four separators, the leading one shown";
  EXPECT_FALSE(suitetest::SaveScreenshotIn("pane_menu", "cycle_menu", shot).empty());
}

// ---- in a page window: the words do what the page window does with them ------------------

namespace {

// Here the panes are real charts from GraphPaneFactory inside a real page window, fed by the
// suite's server, so a word goes its whole way from the chart to the change of the page.
class PaneInPage : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::OpenChartInstall(install, copies);
    charttest::UseChartServers(servers);
    window = std::make_unique<CQRXWnd>(nullptr, std::make_shared<GraphPaneFactory>(charttest::Catalogue));
    window->resize(1000, 600);
    window->show();
    window->NewPage(0);  // two side by side
    window->ComputePaneRects();
    const std::vector<gdi::RECT> rects = window->Geometry().PaneRects();
    for (const gdi::RECT& r : rects) {
      // The click point chooses the pane that gets replaced, so it is moved into each rectangle in
      // turn, 10 pixels in from the corner. The loop runs over a copy of the rectangles.
      window->SetClickPoint({r.left + 10, r.top + 10});
      ASSERT_TRUE(window->ReplacePaneWithGraphJson(2, "rb2505", charttest::ChartObject("rb2505", 1, false)));
    }
    // (0, 0) lies in the left pane. If a chart's click point failed to arrive, the command would
    // act on the left side and the tests on the right chart would notice.
    window->SetClickPoint({0, 0});
  }
  void TearDown() override {
    // The charts go with the window, so this comes before the install they work on is closed.
    window.reset();
    charttest::CloseChartInstall();
  }
  CQRXCustomGraph* Chart(std::size_t i) {
    // at() throws for an index the page does not have, while a pane without a window gives null.
    PaneRect& pane = window->WorkSpace().CurrentPage()->panes.at(i);
    return pane.pWnd ? pane.pWnd->Graph() : nullptr;
  }

  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  suitetest::SuiteServer servers{suitetest::SuiteServer::Options::LatestOnHistoryPort()};
  std::unique_ptr<CQRXWnd> window;
};

}  // namespace

TEST_F(PaneInPage, AMenuCommandActsOnThePaneRightClicked) {
  CQRXCustomGraph* right = Chart(1);
  ASSERT_NE(right, nullptr);
  right->SetMenuTracker([](CMenuEx&, QPoint) { return static_cast<int>(kPaneInsertTop); });
  // The point in the page window's pixels, from where the chart sits before the split.
  const gdi::POINT clicked{right->geometry().x() + 100, right->geometry().y() + 100};
  right->OnContextMenu(right->mapToGlobal(QPoint(100, 100)));
  ASSERT_TRUE(suitetest::WaitForGui([&] { return window->WorkSpace().CurrentPage()->panes.size() == 3u; }));
  // The right half was split: the new pane lies above the chart, the left chart is untouched.
  window->ComputePaneRects();
  const std::vector<gdi::RECT> rects = window->Geometry().PaneRects();
  EXPECT_EQ(window->ClickPoint().x, clicked.x);
  EXPECT_EQ(window->ClickPoint().y, clicked.y);
  // The full height of 600 shows that the left pane was not split. The chart keeps index 1 and the
  // new pane is added at index 2, so the two share a left edge and the new one has the smaller
  // top.
  EXPECT_EQ(rects[0].Height(), 600);
  EXPECT_EQ(rects[2].left, rects[1].left);
  EXPECT_LT(rects[2].top, rects[1].top) << "在上方: the new pane is above";
}

TEST_F(PaneInPage, ADoubleClickShowsThePaneAloneAndAgainAllPanes) {
  CQRXCustomGraph* left = Chart(0);
  CQRXCustomGraph* right = Chart(1);
  ASSERT_TRUE(left && right);
  // The word is posted, so the effect is waited for. The second double click goes to the same
  // chart, now alone on the page, and has to bring the left one back.
  QTest::mouseDClick(right, Qt::LeftButton, {}, QPoint(50, 200));
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !left->isVisible(); }));
  EXPECT_TRUE(right->isVisible());
  QTest::mouseDClick(right, Qt::LeftButton, {}, QPoint(50, 200));
  EXPECT_TRUE(suitetest::WaitForGui([&] { return left->isVisible(); }));
}
