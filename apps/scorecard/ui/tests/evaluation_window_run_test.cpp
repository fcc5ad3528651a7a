// The evaluation window runs the sample week as a user would, off screen,
// against suitesrv (free ports, the sample week 2025-03-03 to 03-07): MaCross
// and MaCross with Fast 8 on rb2505 one-minute bars, added through 智能加载
// (the set-up dialog's answer given), K线评测 and Tick评测 pressed. Each run
// ends with the result grid equal, text for text, to the 35 rows `backtest`
// prints for the same inputs, the trade list equal to its trades.csv, the
// curve's points to equity.csv's net column, and 组合结果 to its combined
// column. A new user's mistakes (nothing listed, a weekend, capital 0, an end
// after today, a strategy built by another engine) each get their one text.
// 停止 during a tick run leaves "未完成" in the status line; 停止 during a
// K-line run of a strategy caught in a long loop ends it within 2 s.
// Screenshots in build/screenshots/scorecard/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>

#include "../../../../framework/strategyhost/tests/sample_week_host.h"
#include "compose.h"
#include "setup/auto_trade_dlg.h"
#include "setup/position_param_dlgs.h"
#include "config_dialogs.h"
#include "modal_steps.h"
#include "policy_group_dlg.h"
#include "scorecard/evaluationstore.h"
#include "trading/trade_db.h"
#include "controls/busy_cue.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/grid_ctrl.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "reports/report_stats.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

using Column = std::vector<std::string>;

// The table `backtest` prints: label, then a column per strategy and the
// combination, parted by two blanks or more (no text holds two).
std::vector<Column> TableColumns(const std::string& table) {
  std::vector<Column> columns;
  int row = 0;
  for (const std::string& line : Lines(table)) {
    if (row >= 35) break;
    std::vector<std::string> cells;
    const std::regex parts("\\s{2,}");
    for (std::sregex_token_iterator it(line.begin(), line.end(), parts, -1), end; it != end; ++it) cells.push_back(*it);
    if (cells.empty() || cells[0] != ReportRowLabel(row)) continue;
    if (columns.size() < cells.size() - 1) columns.resize(cells.size() - 1, Column(35));
    for (std::size_t c = 1; c < cells.size(); ++c) columns[c - 1][static_cast<std::size_t>(row)] = cells[c];
    ++row;
  }
  return columns;
}

class EvaluationWindowRun : public SampleWeekHostTest {
 protected:
  void SetUp() override {
    SampleWeekHostTest::SetUp();
    if (HasFatalFailure()) return;
    Pm_RegisterRunModule("OldBuild", OTHER_ENGINE_MODULE);
    // The chart's pictures (the trade arrows) as the build installs them.
    std::error_code ec;
    std::filesystem::create_directory_symlink(suitetest::BuiltSuiteDir() + "/resource", install / "resource", ec);
  }
  void TearDown() override {
    window.reset();
    SampleWeekHostTest::TearDown();
  }

  static AutoTradeParam MaCross(const std::string& vars) {
    AutoTradeParam p;
    p.strCode = "rb2505";
    p.strCodeName = "螺纹钢2505";
    p.strPolicyModel = "MaCross";
    p.strPolicyVar = vars;
    p.nCycle = 1;
    p.emCycleType = 60;
    p.emTradeMode = 1;
    p.nBuyNum = 1;
    return p;
  }

  // The window with the program's services; the set-up dialog answers with
  // the settings queued in `toAdd`.
  // `realSetup`: 智能加载 opens the program's own set-up dialog.
  void Open(bool realSetup = false) {
    CScorecardDlg::Services s = Scorecard_WindowServices("demo");
    s.configFile = work.path() + "/EvaluationConfig.json";
    if (!realSetup) s.setupDialog = [this](QWidget*) -> std::optional<AutoTradeParam> {
      if (toAdd.empty()) return std::nullopt;
      AutoTradeParam p = toAdd.front();
      toAdd.erase(toAdd.begin());
      return p;
    };
    window = std::make_unique<CScorecardDlg>("demo", std::move(s));
    window->resize(1400, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void Add(const AutoTradeParam& p) {
    toAdd.push_back(p);
    QTest::mouseClick(window->ListButton(5), Qt::LeftButton);
  }
  void SetRun(const QDate& from, const QDate& to, const QString& capital) {
    static_cast<QDateEdit*>(window->Control(IDC_SC_DATE_START))->setDate(from);
    static_cast<QDateEdit*>(window->Control(IDC_SC_DATE_END))->setDate(to);
    static_cast<QLineEdit*>(window->Control(IDC_SC_CAPITAL))->setText(capital);
  }
  void Press(int id) { QTest::mouseClick(static_cast<QPushButton*>(window->Control(id)), Qt::LeftButton); }
  bool WaitEnded(std::chrono::milliseconds most) {
    return suitetest::WaitUntil(
        [this] {
          QApplication::processEvents();
          return !window->Run().Evaluating();
        },
        most);
  }
  std::string Status() const {
    return static_cast<QLabel*>(window->Control(IDC_SC_PROGRESS_TEXT))->text().toStdString();
  }
  Column Grid() const {
    Column texts;
    for (int r = 0; r < 35; ++r) texts.push_back(window->ResultGrid()->item(r, 1)->text().toStdString());
    return texts;
  }
  std::vector<std::string> TradeRows() const {
    std::vector<std::string> rows;
    QAbstractItemModel* model = window->TradeList()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      std::string line;
      for (int c = 0; c < model->columnCount(); ++c)
        line += (c ? "," : "") + model->index(r, c).data().toString().toStdString();
      rows.push_back(line);
    }
    return rows;
  }
  std::vector<std::string> CurveNet() const {
    std::vector<std::string> values;
    const auto& curves = window->Curve()->Model().Curves();
    if (curves.empty()) return values;
    EXPECT_EQ(curves[0].m_strName, "Curve");
    EXPECT_EQ(curves[0].m_clr, gdi::RGB(255, 255, 0));
    for (const CurvePoint& p : curves[0].m_points) values.push_back(Str_Format("%.2f", p.value));
    return values;
  }

  // backtest over the same inputs: its table's columns, trades.csv's rows and
  // equity.csv's net column, by strategy name.
  struct Backtest {
    std::vector<Column> columns;
    std::map<std::string, std::vector<std::string>> trades, net;
  };
  Backtest RunBacktest(bool ticks) {
    const std::string out = work.path() + (ticks ? "/ticks" : "/bars");
    std::vector<std::string> args = {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress,
                                     "--strategy", BuiltModule(), "--code", "rb2505", "--cycle", "1f",
                                     "--strategy", BuiltModule(), "--param", "Fast=8", "--code", "rb2505", "--cycle",
                                     "1f", "--from", "20250303", "--to", "20250307", "--out", out};
    if (ticks) args.push_back("--ticks");
    const auto run = plat::RunProgramCaptured(suitetest::BuiltProgram("backtest"), args);
    EXPECT_EQ(run.status, 0) << run.err;
    Backtest b;
    b.columns = TableColumns(run.out);
    const auto csv = [&](const char* file, std::map<std::string, std::vector<std::string>>& into, bool netOnly) {
      const std::vector<std::string> lines = Lines(plat::ReadWholeFile(out + "/" + file).value_or(""));
      for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Split(lines[i]);
        if (f.size() < 3) continue;
        std::string rest;
        for (std::size_t k = 1; k < f.size(); ++k) rest += (k > 1 ? "," : "") + f[k];
        into[f[0]].push_back(netOnly ? f[2] : rest);
      }
    };
    csv("trades.csv", b.trades, false);
    csv("equity.csv", b.net, true);
    return b;
  }

  // The window's results of both strategies and the combination against backtest's.
  void CompareWithBacktest(const Backtest& b, const std::string& screenshot) {
    ASSERT_EQ(b.columns.size(), 3u) << "two strategies and the combination";
    const char* const names[] = {"MaCross", "MaCross(Fast=8)"};
    for (int row = 1; row <= 2; ++row) {
      // The strategy row double-clicked, as a user looks at its results.
      QTest::qWait(QApplication::doubleClickInterval() + 50);
      QTest::mouseDClick(window->PolicyList()->viewport(), Qt::LeftButton, {},
                         window->PolicyList()->visualRect(window->PolicyList()->model()->index(row - 1, 3)).center());
      QApplication::processEvents();
      const Column grid = Grid();
      Column expected = b.columns[static_cast<std::size_t>(row - 1)];
      // The window names a strategy by its list name, the command adds its parameters.
      EXPECT_EQ(grid[0], "MaCross");
      expected[0] = grid[0];
      EXPECT_EQ(grid, expected) << names[row - 1];
      const auto trades = b.trades.find(names[row - 1]);
      ASSERT_NE(trades, b.trades.end()) << names[row - 1];
      EXPECT_EQ(TradeRows(), trades->second) << names[row - 1];
      EXPECT_EQ(CurveNet(), b.net.at(names[row - 1])) << names[row - 1];
      if (row == 1) {
        suitetest::SaveScreenshotIn("scorecard", screenshot, *window);
        // A double-click on a trade brings the chart back ("信号浏览").
        auto* tabs = static_cast<QTabBar*>(window->Control(IDC_SC_VIEW_TABS));
        tabs->setCurrentIndex(1);
        QTableView* list = window->TradeList();
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QPoint cell = list->visualRect(list->model()->index(0, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
        EXPECT_EQ(tabs->currentIndex(), 0);
        QTest::qWait(50);
        suitetest::SaveScreenshotIn("scorecard", screenshot + "_trade", *window);
      }
    }
    Press(IDC_SC_GROUP_RESULT);
    QApplication::processEvents();
    EXPECT_EQ(Grid(), b.columns[2]);
    EXPECT_EQ(CurveNet(), b.net.at("组合结果"));
    // The tool-tip of a point under the mouse: its value without decimals and its time.
    window->Curve()->repaint();
    const auto& points = window->Curve()->Model().Curves().at(0).m_points;
    ASSERT_GT(points.size(), 5u);
    const CurvePoint& p = points[5];
    QTest::qWait(1100);  // a new second: the tip is refreshed
    QTest::mouseMove(window->Curve(), QPoint(p.x, p.y));
    QApplication::processEvents();
    EXPECT_EQ(QToolTip::text().toStdString(),
              Str_Format("数值 : %.0f", p.value) + "\n时间 : " + Time_TimeToString(static_cast<std::int64_t>(p.time), 0));
    EXPECT_EQ(TradeRows().size(), 0u);
    EXPECT_TRUE(window->Curve()->isVisible());
  }

  suitetest::TempDir work;
  std::unique_ptr<CScorecardDlg> window;
  std::vector<AutoTradeParam> toAdd;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
};

TEST_F(EvaluationWindowRun, KLineAndTickRunsShowWhatBacktestPrints) {
  Open();
  if (HasFatalFailure()) return;
  // A new user presses K线评测 before adding anything.
  Press(IDC_SC_KLINE_RUN);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "请先加载策略！");
  // A strategy built by another compile engine is named and not listed.
  AutoTradeParam old = MaCross("");
  old.strPolicyModel = "OldBuild";
  Add(old);
  EXPECT_EQ(answers->messageBoxes.back().text, "策略指标的版本不一致,请重新编译指标!");
  EXPECT_TRUE(window->PolicyRows().empty());
  Add(MaCross("5/20/1"));
  Add(MaCross("8/20/1"));
  ASSERT_EQ(window->PolicyRows().size(), 2u);
  Press(IDC_SC_GROUP_RESULT);
  EXPECT_EQ(answers->messageBoxes.back().text, "请先评测，再查看组合结果");

  // A weekend, capital 0, an end after today: refused, nothing started.
  const struct {
    QDate from, to;
    const char* capital;
    const char* box;
  } refusals[] = {{QDate(2025, 3, 8), QDate(2025, 3, 9), "1000000", "您选择的时间段无交易，请重新输入时间！"},
                  {QDate(2025, 3, 3), QDate(2025, 3, 7), "0", "初始资金需大于0！"},
                  {QDate(2025, 3, 3), QDate::currentDate().addDays(1), "1000000",
                   "评测：结束时间必须大于等于开始时间，且结束时间不能大于今天"}};
  for (const auto& r : refusals) {
    SetRun(r.from, r.to, r.capital);
    Press(IDC_SC_KLINE_RUN);
    EXPECT_EQ(answers->messageBoxes.back().text, r.box);
    EXPECT_FALSE(window->Run().Evaluating()) << r.box;
  }
  const std::size_t boxes = answers->messageBoxes.size();

  SetRun(QDate(2025, 3, 3), QDate(2025, 3, 7), "1000000");
  Press(IDC_SC_KLINE_RUN);
  ASSERT_TRUE(window->Run().Evaluating());
  EXPECT_FALSE(window->Control(IDC_SC_KLINE_RUN)->isEnabled());
  EXPECT_TRUE(window->Control(IDC_SC_STOP)->isEnabled());
  EXPECT_EQ(window->PolicyRows()[0][7], "2025-03-03 至 2025-03-07");
  EXPECT_GE(window->PolicyList()->columnWidth(7), window->MeasureText("2025-03-03 至 2025-03-07") + 30);
  EXPECT_EQ(window->TradeList()->columnWidth(0), window->MeasureText("序号") + 30);
  EXPECT_EQ(window->TradeList()->columnWidth(9), window->MeasureText("成交时间") + 90);
  EXPECT_EQ(window->PolicyRows()[1][8], "K线");
  EXPECT_TRUE(window->Cue()->isVisible());
  suitetest::SaveScreenshotIn("scorecard", "evaluation_running", *window);
  ASSERT_TRUE(WaitEnded(std::chrono::minutes(2)));
  EXPECT_FALSE(window->Cue()->isVisible());
  EXPECT_TRUE(window->Control(IDC_SC_KLINE_RUN)->isEnabled());
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(answers->messageBoxes.size(), boxes) << answers->messageBoxes.back().text;
  // The run's settings kept for the next start.
  const std::string config = plat::ReadWholeFile(work.path() + "/EvaluationConfig.json").value_or("");
  EXPECT_NE(config.find("20250303"), std::string::npos) << config;
  EXPECT_NE(config.find("20250307"), std::string::npos) << config;
  CompareWithBacktest(RunBacktest(false), "evaluation_results");
  suitetest::SaveScreenshotIn("scorecard", "combined_result", *window);

  Press(IDC_SC_TICK_RUN);
  ASSERT_TRUE(window->Run().Evaluating());
  EXPECT_EQ(window->PolicyRows()[0][8], "Tick");
  ASSERT_TRUE(WaitEnded(std::chrono::minutes(3)));
  EXPECT_EQ(Status(), "");
  CompareWithBacktest(RunBacktest(true), "evaluation_tick_results");
}

TEST_F(EvaluationWindowRun, StopEndsTickAndKLineRunsUnfinished) {
  Open();
  if (HasFatalFailure()) return;
  Add(MaCross("5/20/1"));
  SetRun(QDate(2025, 3, 3), QDate(2025, 3, 7), "1000000");
  // A tick run stopped once it works a day's file.
  Press(IDC_SC_TICK_RUN);
  ASSERT_TRUE(window->Run().Evaluating());
  EXPECT_TRUE(suitetest::WaitUntil(
      [this] {
        QApplication::processEvents();
        return std::regex_search(Status(), std::regex("^正在评测 2025030[3-7] 的数据$")) || !window->Run().Evaluating();
      },
      std::chrono::minutes(1)))
      << Status();
  ASSERT_TRUE(window->Run().Evaluating()) << "the week's ticks take longer than a look at the status";
  Press(IDC_SC_STOP);
  EXPECT_TRUE(window->Control(IDC_SC_TICK_RUN)->isEnabled()) << "enabled at once";
  ASSERT_TRUE(WaitEnded(std::chrono::seconds(3)));
  EXPECT_EQ(Status().rfind("未完成", 0), 0u) << Status();

  // A strategy that loops for a very long time inside one bar.
  QTest::mouseClick(window->ListButton(2), Qt::LeftButton);  // 全删除
  Add(MaCross("2000000000/20/1"));
  Press(IDC_SC_KLINE_RUN);
  ASSERT_TRUE(window->Run().Evaluating());
  QTest::qWait(1500);
  ASSERT_TRUE(window->Run().Evaluating()) << "the loop holds the run";
  const auto stopped = std::chrono::steady_clock::now();
  Press(IDC_SC_STOP);
  ASSERT_TRUE(WaitEnded(std::chrono::seconds(3)));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
  EXPECT_EQ(Status().rfind("未完成", 0), 0u) << Status();
}

}  // namespace

namespace {

// The evaluation road on the program's own services and the user's
// evaluation database: two strategies listed through the program's own
// 智能加载 set-up dialog (its pickers' choices given), the list saved as "双均线",
// emptied and loaded again, a K-line run over the sample week, its records
// stored (counted in evaluationdb.db), the combination window on the two
// records. Screenshot records_combination.png.
TEST_F(EvaluationWindowRun, SaveLoadRunStoreAndCombine) {
  // A new user: the window makes the evaluation database when a command needs it.
  EXPECT_FALSE(UserEvaluationDbExists("demo"));
  struct CloseDb {
    ~CloseDb() { Trade_GetTradeDb().Close(); }
  } closeDb;
  Open(true);
  if (HasFatalFailure()) return;
  // 智能加载 through the set-up dialog itself: the strategy and the contract as
  // their pickers choose them, one minute, 设 置.
  std::string setupTitle;
  WhenShown<CAutoTradeDlg>([&setupTitle](CAutoTradeDlg& d) {
    setupTitle = d.windowTitle().toStdString();
    d.ChooseStrategy("MaCross");
    d.ChooseContract("rb2505", "螺纹钢2505");
    if (auto* cycle = d.findChild<QSpinBox*>("edit8222")) cycle->setValue(1);
    if (auto* ok = d.findChild<QPushButton*>("button8220")) QTest::mouseClick(ok, Qt::LeftButton);
  });
  QTest::mouseClick(window->ListButton(5), Qt::LeftButton);
  EXPECT_EQ(setupTitle, "智能全自动—设置");
  ASSERT_EQ(window->PolicyRows().size(), 1u) << (answers->messageBoxes.empty() ? "" : answers->messageBoxes.back().text);
  EXPECT_EQ(window->PolicyRows()[0][3], "MaCross");
  EXPECT_EQ(window->PolicyRows()[0][1], "rb2505");
  EXPECT_EQ(window->PolicyRows()[0][5], "1 分钟");
  AutoTradeParam slow = MaCross("8/20/1");
  slow.nCycle = 5;
  WhenShown<CAutoTradeDlg>([](CAutoTradeDlg& d) {
    d.ChooseStrategy("MaCross");
    d.ChooseContract("rb2505", "螺纹钢2505");
    if (auto* cycle = d.findChild<QSpinBox*>("edit8222")) cycle->setValue(5);
    if (auto* ok = d.findChild<QPushButton*>("button8220")) QTest::mouseClick(ok, Qt::LeftButton);
  });
  QTest::mouseClick(window->ListButton(5), Qt::LeftButton);
  ASSERT_EQ(window->PolicyRows().size(), 2u);

  WhenShown<CInputConfigNameDlg>([](CInputConfigNameDlg& d) {
    static_cast<QLineEdit*>(d.Control(8351))->setText(QString::fromUtf8("双均线"));
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(8360)), Qt::LeftButton);
  });
  QTest::mouseClick(window->ListButton(6), Qt::LeftButton);
  EXPECT_EQ(answers->messageBoxes.back().text, "保存配置成功");
  QTest::mouseClick(window->ListButton(2), Qt::LeftButton);
  ASSERT_TRUE(window->PolicyRows().empty());
  int listed = 0;
  WhenShown<CLoadModelConfigDlg>([&listed](CLoadModelConfigDlg& d) {
    listed = d.List()->rowCount();
    d.List()->setCurrentCell(0, 1);
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(8362)), Qt::LeftButton);
  });
  QTest::mouseClick(window->ListButton(7), Qt::LeftButton);
  EXPECT_EQ(listed, 1);
  ASSERT_EQ(window->PolicyRows().size(), 2u);
  EXPECT_EQ(window->PolicyRows()[1][5], "5 分钟");  // in stored order

  SetRun(QDate(2025, 3, 3), QDate(2025, 3, 7), "1000000");
  Press(IDC_SC_KLINE_RUN);
  ASSERT_TRUE(WaitEnded(std::chrono::seconds(60)));
  answers->messageBoxes.clear();
  Press(IDC_SC_SAVE_RECORD);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "保存评测记录成功");
  std::vector<HisDataRecord> stored;
  Trade_GetTradeDb().ReadHisDataList(stored, "全部策略", "全部合约", "全部周期", "");
  EXPECT_EQ(stored.size(), 2u);
  Press(IDC_SC_SAVE_RECORD);
  EXPECT_EQ(answers->messageBoxes.back().text, "评测记录已存在");

  std::string shown;
  WhenShown<CPolicyGroupDlg>([&shown](CPolicyGroupDlg& d) {
    shown = d.StatsGrid()->item(0, 1)->text().toStdString();
    d.resize(1300, 760);
    QApplication::processEvents();
    suitetest::SaveScreenshotIn("scorecard", "records_combination", d);
    d.close();
  });
  Press(IDC_SC_GROUP_OPTIMISE);
  EXPECT_EQ(shown, "组合1");
}

}  // namespace
