// The evaluation window's commands as a user meets them, off screen, over
// runners, a configuration store and a record store the test holds: 保存配置
// and 加载配置 through their dialogs, 保存评测记录 after runs, 组合优化's
// refusals and its window, 选择历史合约, 打开评测记录 without the dialog
// library; and the combination window itself over five strategies' results.
// Screenshots config_list.png and combination_window.png in
// build/screenshots/scorecard/.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QMouseEvent>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/scorecard_fixture.h"
#include "config_dialogs.h"
#include "controls/busy_cue.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/small_controls.h"
#include "modal_steps.h"
#include "foundation/text.h"
#include "policy_group_dlg.h"
#include "scorecard_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/browser.h"
#include "ui/prompt.h"

namespace {

using namespace scorecardtest;

// A one-lot strategy on one-minute bars. The mode defaults to 1, and the tests pass 7 for a
// strategy that is switched off.
AutoTradeParam Strategy(const char* name, int mode = 1) {
  AutoTradeParam p;
  p.strCode = "rb2505";
  p.strCodeName = "螺纹钢2505";
  p.strPolicyModel = name;
  p.nBuyNum = 1;
  p.nCycle = 1;
  p.emCycleType = 60;
  p.emTradeMode = mode;
  return p;
}

// Strategy r's trades: one long lot from 3500 closed 10 r points higher at 10:0r.
std::vector<TradeType> OneTrade(int r) {
  // A different minute for each r keeps the closes apart in time, so a combination of three
  // strategies has three curve points. The string is a local because Fill is given its c_str().
  const std::string close = Str_Format("2025-03-03 10:%02d:00", r);
  return {Fill(LONG_BUY, 3500, 1, "2025-03-03 09:30:00"), Fill(LONG_SELL, 3500 + 10 * r, 1, close.c_str())};
}

// The evaluation window over services that work on this struct's own vectors. The lambdas capture
// `this`, so a Window must stay where it was built. `dlg` is declared last and therefore destroyed
// first, while everything its services refer to still exists.
struct Window {
  std::vector<AutoTradeParam> runners;
  // Looked up by runner index, so entry i belongs to runners[i]. Releasing the runners does not
  // empty it.
  std::vector<std::vector<TradeType>> trades;  // what each runner collected
  std::vector<ConfigEntry> configs;
  std::map<int, std::vector<AutoTradeParam>> configParams;
  std::vector<std::string> refusedModules;  // runners refused at creation
  std::vector<std::string> storedRecords;
  int releases = 0, deleteAlls = 0;
  // What the contract chooser returns: the first and last time of the contract, or nothing for
  // Cancel. It is read at the click, so a test can set it after the window is built.
  std::optional<std::pair<std::int64_t, std::int64_t>> contract;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  // Initialised from `answers`, so it has to be declared after it. It is also in place before the
  // window exists.
  ScopedPromptAnswerer scoped{answers};
  std::unique_ptr<CScorecardDlg> dlg;

  Window() {
    CScorecardDlg::Services s;
    s.runners.allParams = [this] { return runners; };
    // Returns the index of the new runner, or -1 for a refused strategy. The first one accepted
    // gets 0.
    s.runners.createModal = [this](const AutoTradeParam& p) {
      for (const std::string& m : refusedModules)
        if (m == p.strPolicyModel) return -1;
      runners.push_back(p);
      return static_cast<int>(runners.size()) - 1;
    };
    // Starting does nothing and the runners report themselves stopped with 1 of 1 done, so a run
    // ends without any worker. Its trades come from modalTrades.
    s.runners.startAll = [](const std::string&, const std::string&, int, bool) {};
    s.runners.isAllStopped = [] { return true; };
    s.runners.progress = [](int& done, int& total, std::string& text) {
      done = total = 1;
      text.clear();
    };
    // A fixed time after the evaluated week of 2025-03-03 to 03-07, so results do not depend on
    // the day the test runs.
    s.runners.now = [] { return static_cast<std::int64_t>(At("2025-03-10 08:00:00")); };
    s.releaseAll = [this] {
      ++releases;
      runners.clear();
    };
    // A runner without an entry in `trades` has traded nothing; the bounds check keeps a missing
    // entry from being read.
    s.modalTrades = [this](int index) {
      return index < static_cast<int>(trades.size()) ? trades[static_cast<std::size_t>(index)]
                                                     : std::vector<TradeType>{};
    };
    s.contractFacts = [](const std::vector<std::string>&) -> std::unique_ptr<ContractFacts> {
      return std::make_unique<ContractFactsTable>(Facts());
    };
    // -1 means the name is taken. Otherwise the id is the count plus one, and the runners are
    // copied, so later changes to the list do not alter the saved configuration.
    s.saveConfig = [this](const std::string& name) {
      for (const ConfigEntry& c : configs)
        if (c.name == name) return -1;
      const int id = static_cast<int>(configs.size()) + 1;
      configs.push_back({id, name, "2025-03-10 08:00:00"});
      configParams[id] = runners;
      return id;
    };
    s.configNames = [this] { return configs; };
    // With `all` set the id plays no part: the list is already empty when erase_if looks for it.
    s.deleteConfig = [this](int id, bool all) {
      if (all) {
        ++deleteAlls;
        configs.clear();
      }
      std::erase_if(configs, [id](const ConfigEntry& c) { return c.optionId == id; });
      return true;
    };
    s.readConfig = [this](int id) { return configParams[id]; };
    s.settingsFile = [](const std::string&) { return std::string(); };
    // Follows the same convention as saveConfig: -1 for a name already stored, otherwise a
    // positive number. The strategy name alone decides what counts as a duplicate.
    s.records.addRecord = [this](const PolicyReportRecord& r) {
      for (const std::string& n : storedRecords)
        if (n == r.strFormulaName) return -1;
      storedRecords.push_back(r.strFormulaName);
      return static_cast<int>(storedRecords.size());
    };
    s.openRecords = [](QWidget* parent, const std::string& user) { return DialogKit_ShowEvaluationDlg(parent, user); };
    s.chooseContract = [this](QWidget*) { return contract; };
    dlg = std::make_unique<CScorecardDlg>("u1", std::move(s));
    dlg->resize(1200, 800);
    dlg->show();
    // The simulated clicks need a window that is on screen. This is an EXPECT because gtest's
    // ASSERT macros return from the function and cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  }
  void Press(int listButton) { QTest::mouseClick(dlg->ListButton(listButton), Qt::LeftButton); }
  void Click(int id) { QTest::mouseClick(static_cast<QPushButton*>(dlg->Control(id)), Qt::LeftButton); }
  // Puts the strategy straight into the list, past createModal and its refusals. Index and trades
  // match only while both vectors have the same length.
  void Add(const AutoTradeParam& p, std::vector<TradeType> collected) {
    runners.push_back(p);
    trades.push_back(std::move(collected));
    dlg->RefreshPolicyList();
  }
  QDate Date(int id) const { return static_cast<QDateEdit*>(dlg->Control(id))->date(); }
  // K线评测 over 2025-03-03..07, to its end.
  void Run() {
    static_cast<QDateEdit*>(dlg->Control(IDC_SC_DATE_START))->setDate(QDate(2025, 3, 3));
    static_cast<QDateEdit*>(dlg->Control(IDC_SC_DATE_END))->setDate(QDate(2025, 3, 7));
    static_cast<QLineEdit*>(dlg->Control(IDC_SC_CAPITAL))->setText("100000");
    Click(IDC_SC_KLINE_RUN);
    // ASSERT leaves only this method, not the calling test, which goes on to its own checks after
    // a timeout.
    ASSERT_TRUE(suitetest::WaitForGui([this] { return !dlg->Run().Evaluating(); }, 5000));
  }
  // The boxes pile up in the order they appeared until a test clears them, so an expected list
  // also proves that no other box came up.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& b : answers->messageBoxes) texts.push_back(b.text);
    return texts;
  }
};

TEST(EvalConfigDialogs, SavingNamesTheListAndRefusesSymbolsAndTakenNames) {
  Window w;
  w.Press(6);  // nothing listed: the box, no dialog
  EXPECT_EQ(w.Boxes(), std::vector<std::string>{"请先添加策略"});
  EXPECT_EQ(w.answers->messageBoxes[0].caption, "温馨提示");

  w.Add(Strategy("MaCross"), {});
  w.Add(Strategy("Breakout", 7), {});
  bool stayedOpen = false;
  // Registered before the press because the dialog is handled while Press is still running;
  // `stayedOpen` is checked as soon as Press returns.
  WhenShown<CInputConfigNameDlg>([&](CInputConfigNameDlg& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "保存配置");
    auto* edit = static_cast<QLineEdit*>(d.Control(8351));
    // One kind of symbol each: a blank, an underscore and a full-width bracket. Three names must
    // give three boxes.
    for (const char* bad : {"a b", "my_set", "双（均线"}) {
      edit->setText(QString::fromUtf8(bad));
      QTest::mouseClick(static_cast<QPushButton*>(d.Control(8360)), Qt::LeftButton);
    }
    stayedOpen = d.isVisible();
    edit->setText(QString::fromUtf8("双均线"));
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(8360)), Qt::LeftButton);
  });
  w.Press(6);
  EXPECT_TRUE(stayedOpen);
  // The box from the empty list is still in the record, so the count is 1 + 3 refusals + 1 success
  // = 5.
  EXPECT_EQ(w.Boxes(), (std::vector<std::string>{"请先添加策略", "页面名称不能包含符号", "页面名称不能包含符号",
                                                 "页面名称不能包含符号", "保存配置成功"}));
  ASSERT_EQ(w.configs.size(), 1u);
  EXPECT_EQ(w.configs[0].name, "双均线");

  // The same name again: refused, the dialog stays until cancelled.
  w.answers->messageBoxes.clear();
  WhenShown<CInputConfigNameDlg>([&](CInputConfigNameDlg& d) {
    static_cast<QLineEdit*>(d.Control(8351))->setText(QString::fromUtf8("双均线"));
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(8360)), Qt::LeftButton);
    // A refused name leaves the dialog open, so it has to be cancelled for Press to come back.
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(2)), Qt::LeftButton);
  });
  w.Press(6);
  EXPECT_EQ(w.Boxes(), std::vector<std::string>{"已有同名的配置存在，请输入其他名称"});
  EXPECT_EQ(w.configs.size(), 1u);
}

TEST(EvalConfigDialogs, TheListLoadsDeletesAndAsksBeforeDeletingAll) {
  Window w;
  w.Add(Strategy("MaCross"), {});
  w.Add(Strategy("Breakout", 7), {});
  w.Add(Strategy("Gone"), {});
  // The ids 3 and 5 differ from the row numbers on purpose: the second row must show "2", not its
  // id, and loading the first row must read configuration 3.
  w.configs = {{3, "双均线", "2025-03-10 08:00:00"}, {5, "趋势", "2025-03-11 09:30:00"}};
  w.configParams[3] = w.runners;
  w.refusedModules = {"Gone"};  // no longer built

  WhenShown<CLoadModelConfigDlg>([&](CLoadModelConfigDlg& d) {
    CNoteListEx* list = d.List();
    EXPECT_EQ(d.windowTitle().toStdString(), "加载配置");
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->horizontalHeaderItem(1)->text().toStdString(), "配置名称");
    EXPECT_EQ(list->columnWidth(0), 50);
    // The width left after a fixed 75 is halved: a dialog 475 wide would give (475 - 75) / 2 =
    // 200.
    EXPECT_EQ(list->columnWidth(1), (d.width() - 75) / 2);
    EXPECT_EQ(list->horizontalHeader()->height(), 27);
    EXPECT_EQ(list->item(1, 0)->text().toStdString(), "2");
    EXPECT_EQ(list->item(1, 1)->text().toStdString(), "趋势");
    EXPECT_EQ(static_cast<CMFCTabCtrlEx*>(d.Control(124))->tabText(0).toStdString(), "配置列表");
    // 删除 with no row, 确定 with no row: their boxes, the dialog stays.
    list->setCurrentCell(-1, -1);
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(8363)), Qt::LeftButton);
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(8362)), Qt::LeftButton);
    // A double-click on the header loads nothing.
    QTest::mouseDClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                       QPoint(list->columnViewportPosition(1) + 20, 10));
    EXPECT_TRUE(d.isVisible());
    suitetest::SaveScreenshotIn("scorecard", "config_list", d);
    // A double-click on row 1 loads 双均线.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 1)).center());
  });
  w.Press(7);
  // The three old strategies go before the stored ones are created. Without that the list would
  // hold 3 + 2 = 5 instead of 2.
  EXPECT_EQ(w.releases, 1);  // emptied first
  ASSERT_EQ(w.runners.size(), 2u);
  EXPECT_EQ(w.runners[0].strPolicyModel, "MaCross");
  EXPECT_EQ(w.runners[1].strPolicyModel, "Breakout");
  EXPECT_EQ(w.runners[1].emTradeMode, 7);  // switched off stays switched off
  EXPECT_EQ(w.dlg->PolicyList()->rowCount(), 2);
  // A freshly loaded list counts as not evaluated, so no results of an earlier list can be taken
  // for its own.
  EXPECT_FALSE(w.dlg->Run().Evaluated());
  const auto boxes = w.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "请先选择一列配置");
  EXPECT_EQ(boxes[1], "请先选择一列配置，或双击一列完成加载");
  EXPECT_NE(boxes[2].find("Gone"), std::string::npos);  // the one left out is named

  // 全部删除: asked once; No keeps everything, Yes deletes all.
  w.answers->messageBoxes.clear();
  // The answer is switched inside the handler, between two clicks on the same button, so one
  // opening of the dialog covers both No and Yes.
  w.answers->messageBoxAnswer = IDNO;
  WhenShown<CLoadModelConfigDlg>([&](CLoadModelConfigDlg& d) {
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(8364)), Qt::LeftButton);
    EXPECT_EQ(d.List()->rowCount(), 2);
    w.answers->messageBoxAnswer = IDYES;
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(8364)), Qt::LeftButton);
    EXPECT_EQ(d.List()->rowCount(), 0);
    // 删除 on an empty list: nothing; 确定 closes.
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(8363)), Qt::LeftButton);
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(8362)), Qt::LeftButton);
  });
  w.Press(7);
  // Two questions and nothing else: on the emptied list neither 删除 nor 确定 brings up the box they
  // show when rows exist but none is chosen.
  EXPECT_EQ(w.Boxes(), (std::vector<std::string>{"删除全部配置？", "删除全部配置？"}));
  EXPECT_EQ(w.deleteAlls, 1);
  EXPECT_EQ(w.runners.size(), 2u);  // nothing loaded
}

// Walks through the command's states in order: no strategy, no run, a run without trades, a run
// with some records new, and a repeat with none new.
TEST(EvalCommands, SavingRecordsAfterRuns) {
  Window w;
  w.Click(IDC_SC_SAVE_RECORD);
  EXPECT_EQ(w.Boxes(), std::vector<std::string>{"请先添加策略，评测后再保存纪录"});
  w.Add(Strategy("Idle"), {});
  w.answers->messageBoxes.clear();
  w.Click(IDC_SC_SAVE_RECORD);
  EXPECT_EQ(w.Boxes(), std::vector<std::string>{"请先评测，再保存纪录"});
  // A run without trades: nothing stored, no box.
  w.Run();
  w.answers->messageBoxes.clear();
  w.Click(IDC_SC_SAVE_RECORD);
  EXPECT_TRUE(w.Boxes().empty());
  EXPECT_TRUE(w.storedRecords.empty());

  // Three strategies that traded; the last one stored already.
  w.runners.clear();
  w.trades.clear();
  w.Add(Strategy("S1"), OneTrade(1));
  w.Add(Strategy("S2"), OneTrade(2));
  w.Add(Strategy("S3"), OneTrade(3));
  w.storedRecords = {"S3"};
  w.Run();
  w.Click(IDC_SC_SAVE_RECORD);
  // S3 stands first because it was put there beforehand; S1 and S2 were appended by the command,
  // which carries on past a refusal.
  EXPECT_EQ(w.storedRecords, (std::vector<std::string>{"S3", "S1", "S2"}));
  EXPECT_EQ(w.Boxes(), std::vector<std::string>{"已保存2条评测记录，1条评测记录已存在：S3"});
  // Twice: every one refused.
  w.answers->messageBoxes.clear();
  w.Click(IDC_SC_SAVE_RECORD);
  // With nothing saved the message is a plain one, without the counts and names of the mixed case.
  EXPECT_EQ(w.Boxes(), std::vector<std::string>{"评测记录已存在"});
  EXPECT_EQ(w.answers->messageBoxes[0].caption, "温馨提示");
}

TEST(EvalCommands, CombinationHistoryContractAndRecordBrowser) {
  // Declared before the window, so the folder is removed after the window is gone.
  suitetest::TempInstallDir install;  // a program folder without dialogkit.so
  Window w;
  // One strategy, even after a run: the two-strategy message.
  w.Add(Strategy("S1"), OneTrade(1));
  w.Run();
  w.Click(IDC_SC_GROUP_OPTIMISE);
  // The run is done, so the text can only be about the number of strategies.
  EXPECT_EQ(w.Boxes(), std::vector<std::string>{"请先添加两条或以上策略，评测后再组合优化"});
  w.Add(Strategy("S2"), OneTrade(2));
  w.answers->messageBoxes.clear();
  w.dlg->RefreshPolicyList();
  // Two strategies and the run: the window shows 组合1 at once.
  w.Run();
  std::string shown;
  bool startDisabled = false;
  WhenShown<CPolicyGroupDlg>([&](CPolicyGroupDlg& d) {
    shown = d.StatsGrid()->item(0, 1)->text().toStdString();
    // Two strategies allow just one combination, so there is nothing to start. The values are
    // copied out because the window is closed before they are checked.
    startDisabled = !d.Control(8404)->isEnabled();
    d.close();
  });
  w.Click(IDC_SC_GROUP_OPTIMISE);
  EXPECT_EQ(shown, "组合1");
  EXPECT_TRUE(startDisabled);

  // 选择历史合约: Cancel changes nothing; a contract sets both pickers.
  const QDate start = w.Date(IDC_SC_DATE_START), end = w.Date(IDC_SC_DATE_END);
  // `contract` is still empty here, which stands for Cancel.
  w.Click(IDC_SC_HIS_CONTRACT);
  EXPECT_EQ(w.Date(IDC_SC_DATE_START), start);
  EXPECT_EQ(w.Date(IDC_SC_DATE_END), end);
  w.contract = std::make_pair(static_cast<std::int64_t>(At("2024-05-16 00:00:00")),
                              static_cast<std::int64_t>(At("2025-05-15 00:00:00")));
  w.Click(IDC_SC_HIS_CONTRACT);
  EXPECT_EQ(w.Date(IDC_SC_DATE_START), QDate(2024, 5, 16));
  EXPECT_EQ(w.Date(IDC_SC_DATE_END), QDate(2025, 5, 15));

  // No dialog library: its box, the window as it was.
  w.answers->messageBoxes.clear();
  w.Click(IDC_SC_OPEN_RECORD);
  EXPECT_EQ(w.Boxes(), std::vector<std::string>{"dialogkit.so 加载失败"});
  EXPECT_EQ(w.dlg->PolicyList()->rowCount(), 2);
  EXPECT_TRUE(w.dlg->isVisible());
}

TEST(EvalCommands, TheSystemMenusAboutBox) {
  Window w;
  // The action is found by its object name and triggered directly, without opening the menu.
  QAction* about = w.dlg->findChild<QAction*>("about");
  ASSERT_NE(about, nullptr);
  about->trigger();
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].caption, "关于 scorecard");
  EXPECT_NE(w.answers->messageBoxes[0].text.find("Veltra评测系统"), std::string::npos);
}

TEST(EvalCommands, TheRecordBrowserIsOpenedForTheUserEachTime) {
  suitetest::TempInstallDir install;
  // The stub library takes the place of the real one under the name the opener loads, and has to
  // be there before the first click.
  std::filesystem::copy_file(DIALOGKIT_STUB, install / "dialogkit.so");
  Window w;
  for (int i = 0; i < 2; ++i) {
    // Cleared before each click, so the second pass proves a second call and not a value left by
    // the first.
    unsetenv("DIALOGKIT_EVALUATION_USER");
    w.Click(IDC_SC_OPEN_RECORD);
    // ASSERT, because the next line would otherwise compare a null pointer.
    ASSERT_NE(std::getenv("DIALOGKIT_EVALUATION_USER"), nullptr) << i;
    EXPECT_STREQ(std::getenv("DIALOGKIT_EVALUATION_USER"), "u1");
  }
  EXPECT_TRUE(w.Boxes().empty());
  unsetenv("DIALOGKIT_EVALUATION_USER");
}

// Rows as the evaluation window lists them, numbered from 1. Column 3 holds the strategy name,
// which the detail grid shows again in the same column.
std::vector<std::vector<std::string>> PolicyRows(int n) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= n; ++r)
    rows.push_back({std::to_string(r), "rb2505", "螺纹钢2505", "S" + std::to_string(r), "1", "1 分钟", "全自动",
                    "2025-03-03 至 2025-03-07", "K线", "2025-03-10 08:00:00"});
  return rows;
}

// Result r belongs to row r of PolicyRows: the same name S<r>, with a trade that gains 10 r
// points. The two must be built with the same n.
std::vector<StrategyResult> Results(int n) {
  std::vector<StrategyResult> out;
  for (int r = 1; r <= n; ++r)
    out.push_back(CalStrategyResult({"S" + std::to_string(r), "rb2505", 1, 60, OneTrade(r)}, Settings(), Facts()));
  return out;
}

// The combination window on its own, filled with n evaluated strategies. The answerer is declared
// before `dlg`, so it is in place for as long as the window lives.
struct GroupWindow {
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  CPolicyGroupDlg dlg;
  explicit GroupWindow(int n) {
    dlg.SetEvaluationData(PolicyRows(n), Results(n), Settings());
    dlg.resize(1300, 760);
    dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  }
  // Types a combination size as text, so that out-of-range and empty input can be tried too, and
  // presses the start button.
  void Start(const char* size) {
    static_cast<QLineEdit*>(dlg.Control(8401))->setText(QString::fromUtf8(size));
    QTest::mouseClick(static_cast<QPushButton*>(dlg.Control(8404)), Qt::LeftButton);
  }
  std::string Cell(CNoteListEx* grid, int row, int column) const {
    // A cell without an item reads as empty text, so a wrong grid fails a comparison instead of
    // crashing the test.
    QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
  }
};

TEST(CombinationWindow, ARunOfFiveRecordsRankedSortedAndShown) {
  GroupWindow w(5);
  EXPECT_EQ(w.dlg.windowTitle().toStdString(), "组合优化");
  EXPECT_EQ(static_cast<QLabel*>(w.dlg.Control(8402))->text().toStdString(), "一共有5条策略评测纪录，请在里面选择");
  EXPECT_EQ(static_cast<QLabel*>(w.dlg.Control(8403))->text().toStdString(), "(2~5)条纪录进行优化");
  // One above the five records, one below the minimum of two, zero and no text: each gets the same
  // box and no run.
  for (const char* size : {"6", "1", "0", ""}) w.Start(size);
  ASSERT_EQ(w.answers->messageBoxes.size(), 4u);
  for (const auto& b : w.answers->messageBoxes) EXPECT_EQ(b.text, "请选择(2~5)条纪录进行优化");
  EXPECT_EQ(w.dlg.ListGrid()->rowCount(), 0);

  w.Start("3");
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !w.dlg.Model()->Running() && w.dlg.ListGrid()->rowCount() > 0; }));
  CNoteListEx* list = w.dlg.ListGrid();
  // Three out of five: C(5, 3) = 10 combinations.
  ASSERT_EQ(list->rowCount(), 10);
  EXPECT_EQ(list->columnCount(), 13);
  EXPECT_EQ(list->horizontalHeaderItem(12)->text().toStdString(), "回撤时间");
  for (int r = 1; r < 10; ++r)
    EXPECT_GE(std::atof(w.Cell(list, r - 1, 10).c_str()), std::atof(w.Cell(list, r, 10).c_str())) << r;
  EXPECT_TRUE(w.dlg.Control(8404)->isEnabled());
  // The same size again does nothing.
  w.Start("3");
  EXPECT_FALSE(w.dlg.Model()->Running());

  // A double-click on the row named 组合7: its statistics, curve and members.
  int row7 = -1;
  // The list is ranked by column 10, so a combination's number says nothing about its row and it
  // must be looked up by name.
  for (int r = 0; r < 10; ++r)
    if (w.Cell(list, r, 1) == "组合7") row7 = r;
  ASSERT_GE(row7, 0);
  // A mouse event reaches the row only if it lies inside the viewport.
  list->scrollToItem(list->item(row7, 1));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row7, 1)).center());
  EXPECT_EQ(w.dlg.StatsGrid()->item(0, 1)->text().toStdString(), "组合7");
  CNoteListEx* detail = w.dlg.DetailGrid();
  ASSERT_EQ(detail->rowCount(), 3);
  // Combinations are numbered in lexicographic order: 123, 124, 125, 134, 135, 145, 234. The
  // seventh is S2, S3 and S4.
  EXPECT_EQ(w.Cell(detail, 0, 3), "S2");
  EXPECT_EQ(w.Cell(detail, 2, 3), "S4");
  w.dlg.DetailTab()->setCurrentIndex(1);
  ASSERT_EQ(detail->rowCount(), 3);
  // The total after the third and last close. S2, S3 and S4 gain 20 + 30 + 40 = 90 points between
  // them, and the hint over the curve's last point must show the same 885.
  EXPECT_EQ(w.Cell(detail, 2, 3), "885.00");
  EXPECT_EQ(w.dlg.Curve()->Model().Curves().size(), 1u);
  suitetest::SaveScreenshotIn("scorecard", "combination_window", w.dlg);
  // The point hint over the curve.
  w.dlg.Curve()->repaint();
  const auto& points = w.dlg.Curve()->Model().Curves().at(0).m_points;
  // One point per close: 10:02, 10:03 and 10:04. The size is asserted because points[2] is read
  // next.
  ASSERT_EQ(points.size(), 3u);
  QTest::mouseMove(w.dlg.Curve(), QPoint(points[2].x, points[2].y));
  QApplication::processEvents();
  EXPECT_EQ(QToolTip::text().toStdString(), "数值 : 885\n时间 : 2025-03-03 10:04:00");

  // A sort empties the grid, the curve and the detail.
  QTest::mouseClick(w.dlg.SortButton(3), Qt::LeftButton);
  EXPECT_EQ(w.dlg.StatsGrid()->item(0, 1)->text().toStdString(), "");
  EXPECT_EQ(detail->rowCount(), 0);
  // The first column numbers the rows as they stand, so it starts at 1 again after any sort.
  EXPECT_EQ(w.Cell(list, 0, 0), "1");
  // 保存组合 only tells.
  w.answers->messageBoxes.clear();
  QTest::mouseClick(static_cast<QPushButton*>(w.dlg.Control(8405)), Qt::LeftButton);
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].text, "功能待实现");
  // Enter and Escape do not close it.
  QTest::keyClick(&w.dlg, Qt::Key_Escape);
  QTest::keyClick(&w.dlg, Qt::Key_Return);
  EXPECT_TRUE(w.dlg.isVisible());
  // Another size replaces the list.
  w.Start("4");
  // C(5, 4) = 5 rows. Waiting for that count keeps the old ten rows from passing as the new
  // result.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !w.dlg.Model()->Running() && list->rowCount() == 5; }));
}

TEST(CombinationWindow, TwoRecordsAndAClosedRun) {
  {
    GroupWindow w(2);
    // With two records the size can only be 2, so the field is fixed and the single combination is
    // there without a press of the start button.
    EXPECT_FALSE(w.dlg.Control(8401)->isEnabled());
    EXPECT_FALSE(w.dlg.Control(8404)->isEnabled());
    EXPECT_TRUE(w.dlg.Control(8405)->isEnabled());
    EXPECT_EQ(static_cast<QLineEdit*>(w.dlg.Control(8401))->text().toStdString(), "2");
    ASSERT_EQ(w.dlg.ListGrid()->rowCount(), 1);
    EXPECT_EQ(w.Cell(w.dlg.ListGrid(), 0, 1), "组合1");
    EXPECT_EQ(w.dlg.StatsGrid()->item(0, 1)->text().toStdString(), "组合1");
    // Sorting clears the selection even with one row; the double-click below brings the statistics
    // back.
    QTest::mouseClick(w.dlg.SortButton(1), Qt::LeftButton);
    EXPECT_EQ(w.dlg.StatsGrid()->item(0, 1)->text().toStdString(), "");
    CNoteListEx* list = w.dlg.ListGrid();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 1)).center());
    EXPECT_EQ(w.dlg.StatsGrid()->item(0, 1)->text().toStdString(), "组合1");
  }
  {
    // Closing during C(20, 10): the run is dropped, the workers joined.
    GroupWindow w(20);
    // C(20, 10) = 184756 combinations, enough work for the run to be still under way when the
    // window closes.
    w.Start("10");
    ASSERT_TRUE(w.dlg.Model()->Running());
    EXPECT_TRUE(w.dlg.Cue()->isVisible());
    w.dlg.close();
    // Checked without waiting, so the run must have ended by the time close() returns. Done below
    // Total then shows it was cut short and had not simply finished.
    EXPECT_FALSE(w.dlg.Model()->Running());
    EXPECT_LT(w.dlg.Model()->Done(), w.dlg.Model()->Total());
  }
}

}  // namespace
