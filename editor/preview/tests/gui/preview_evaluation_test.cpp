// The quick evaluation in the preview window off screen: suitesrv serves
// mdgen's sample week of rb2505 (2025-03-03 to 03-07, "today" 03-07), the
// sample MaCross script is built by scriptc, and the trader presses the run
// buttons, stops, chooses the result tabs and clicks a trade row.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QMenu>
#include <QProgressBar>
#include <QStyle>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolTip>

#include <filesystem>
#include <tuple>

#include "../../../../framework/strategyhost/tests/integration/host_server_fixture.h"
#include "chart/chart_control.h"
#include "controls/busy_cue.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/grid_ctrl.h"
#include "foundation/curvetip.h"
#include "platform/process.h"
#include "platform/timezone.h"
#include "foundation/install.h"
#include "preview/dlg_browser.h"
#include "preview/dlg_preview_kline.h"
#include "preview/result_list.h"
#include "marketdata/contracts.h"
#include "reports/contract_facts.h"
#include "reports/evaluation_report.h"
#include "reports/preview_summary.h"
#include "reports/probability.h"
#include "strategyhost/evaluation.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

namespace {

const std::string kUserFile = "user/u1/PreviewKlineCfg.json";

class PreviewEvaluation : public HostServerTest {
 protected:
  PreviewEvaluation() : HostServerTest(Time_MakeLocal(2025, 3, 7, 16, 0, 0)) {}
  static void SetUpTestSuite() {
    build.Build(SCRIPTC_PATH, MACROSS_SCRIPT, "MaCross");
  }
  static void TearDownTestSuite() {
    build.Release();
  }
  void SetUp() override {
    ASSERT_TRUE(build.error.empty()) << build.error;
    HostServerTest::SetUp();
    if (HasFatalFailure()) return;
    Pm_RegisterRunModule("MaCross", build.Path() + "/MaCross.so");
  }
  void TearDown() override {
    dlg.reset();
    Evaluation_Release();
    Pm_RegisterRunModule("MaCross", "");
    HostServerTest::TearDown();
  }
  PreviewServices Services() {
    PreviewServices s;
    s.codeName = [](const std::string& code) { return code == "rb2505" ? std::string("螺纹钢2505") : std::string(); };
    s.pickContract = [](QWidget*, std::string& code, std::string& name) {
      code = "rb2505";
      name = "螺纹钢2505";
      return true;
    };
    s.now = [] { return static_cast<std::int64_t>(Time_MakeLocal(2025, 3, 7, 16, 0, 0)); };
    s.userFile = kUserFile;
    s.strategyFile = "system/user/u1/MaCross.json";
    s.defaultChartCode = "rb2505";
    s.moneyCurve = [this](QWidget*, const std::vector<MoneyCurvePoint>& points, bool show) {
      curveWindow.emplace_back(points.size(), show);
    };
    s.openReportView = [this](QWidget* parent) {
      OpenReportView(parent, [this](CDlgBrowserGraph& view) {
        if (onReportView) onReportView(view);
        view.close();
      });
    };
    return s;
  }
  // The window on the sample week with the capital given.
  void Open(const std::string& capital = "1000000") {
    dlg = std::make_unique<CDlgPreViewKline>(Services());
    dlg->SetStrategy("MaCross");
    dlg->resize(1200, 800);
    dlg->show();
    ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg->UpDownEdge() != nullptr; }));
    dlg->OnSelectContract();
    SetDates(QDate(2025, 3, 3), QDate(2025, 3, 7));
    C<QLineEdit>(CDlgPreViewKline::IDC_CAPITAL)->setText(QString::fromStdString(capital));
  }
  void SetDates(QDate start, QDate end) {
    const QSignalBlocker quiet(C<QDateEdit>(CDlgPreViewKline::IDC_END));
    C<QDateEdit>(CDlgPreViewKline::IDC_START)->setDate(start);
    C<QDateEdit>(CDlgPreViewKline::IDC_END)->setDate(end);
  }
  template <class W>
  W* C(int id) {
    return static_cast<W*>(dlg->Control(id));
  }
  bool WaitEnd(int ms = 60000) {
    const bool ended = suitetest::WaitForGui([&] { return !dlg->Run().Running(); }, ms);
    dlg->WaitForReport();  // the test reads the process's report itself
    return ended;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : answers->messageBoxes) out.push_back(m.text);
    return out;
  }
  void Shot(const char* name) {
    QDir().mkpath(SCREENSHOT_DIR);
    QApplication::processEvents();
    ASSERT_TRUE(dlg->grab().save(QString(SCREENSHOT_DIR) + "/" + name));
  }
  bool ButtonsEnabled() {
    bool all = true;
    for (int id : {CDlgPreViewKline::IDC_KLINE_TEST, CDlgPreViewKline::IDC_TICK_TEST, CDlgPreViewKline::IDC_SAVE,
                   CDlgPreViewKline::IDC_DELETE})
      all = all && dlg->Control(id)->isEnabled();
    return all;
  }
  std::string SummaryCell(int row, int column) {
    const QTableWidgetItem* item = dlg->SummaryGrid()->item(row, column);
    return item ? item->text().toStdString() : std::string();
  }
  // The runner's trades as the report's summary reads them, computed here.
  EvaluationResult Expected(long long capital) {
    PolicyIndicatorInfo info;
    EXPECT_TRUE(Evaluation_GetIndicatorInfo(info));
    std::vector<TradeType> trades = *info.tradeList;
    EvaluationRunInfo run;
    run.capital = capital;
    run.testStart = Time_MakeLocal(2025, 3, 3, 0, 0, 0);
    run.testEnd = Time_MakeLocal(2025, 3, 7, 0, 0, 0);
    run.strategyName = "MaCross";
    run.contractCode = "rb2505";
    run.cycleCount = 1;
    run.cycleUnit = 60;
    const SnapshotContractFacts facts({"rb2505"});
    return CalEvaluationResult(trades, run, facts);
  }
  void ChooseTab(const char* label) {
    QTabWidget* tabs = dlg->ResultTabWidget();
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == label) tabs->setCurrentIndex(i);
    QApplication::processEvents();
  }

  static inline BuiltScript build;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  std::unique_ptr<CDlgPreViewKline> dlg;
  std::function<void(CDlgBrowserGraph&)> onReportView;
  std::vector<std::pair<std::size_t, bool>> curveWindow;  // the money-curve window's calls: points, shown
};

TEST_F(PreviewEvaluation, KLineRunFillsTheResultTabsAndTheCharts) {
  Open();
  // Before any run "成交记录" shows its header alone.
  ChooseTab("成交记录");
  EXPECT_EQ(dlg->ListGrid()->model()->rowCount(), 0);
  EXPECT_EQ(dlg->ListGrid()->model()->columnCount(), 11);
  // The run ends while "交易记录" is shown: the new report's rows appear at once.
  ChooseTab("交易记录");
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_KLINE_TEST), Qt::LeftButton);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  ASSERT_TRUE(dlg->Run().Running());
  EXPECT_FALSE(dlg->Control(CDlgPreViewKline::IDC_KLINE_TEST)->isEnabled());
  EXPECT_FALSE(dlg->Control(CDlgPreViewKline::IDC_TICK_TEST)->isEnabled());
  EXPECT_FALSE(dlg->Control(CDlgPreViewKline::IDC_SAVE)->isEnabled());
  EXPECT_FALSE(dlg->Control(CDlgPreViewKline::IDC_DELETE)->isEnabled());
  ASSERT_NE(dlg->BusyPrompt(), nullptr);
  EXPECT_TRUE(dlg->BusyPrompt()->isVisible());
  EXPECT_EQ(dlg->BusyPrompt()->CueText(), "正在评测，请稍后查询评测结果");
  // Polled once a second: the progress bar's range is the run's length.
  EXPECT_TRUE(dlg->TimerActive());
  auto* bar = C<QProgressBar>(CDlgPreViewKline::IDC_PROGRESS);
  EXPECT_EQ(bar->maximum(), 5 + 10) << "five trading days";
  EXPECT_EQ(dlg->TimerInterval(), 1000);
  std::vector<int> seen;
  QObject::connect(bar, &QProgressBar::valueChanged, bar, [&seen](int v) { seen.push_back(v); });
  ASSERT_TRUE(WaitEnd());
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2], 15) << "the last tick: done";
  EXPECT_EQ(seen.back(), 0) << "then back to 0";
  EXPECT_TRUE(ButtonsEnabled());
  EXPECT_FALSE(dlg->BusyPrompt()->isVisible());
  EXPECT_FALSE(dlg->TimerActive());
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(dlg->EndNote().empty()) << dlg->EndNote();
  EXPECT_EQ(dlg->ListGrid()->model()->rowCount(), static_cast<int>(EvaluationReport::Instance().Record().closedTrades.size()));
  EXPECT_GT(dlg->ListGrid()->model()->rowCount(), 0);
  ChooseTab("评测概览");

  // The summary is the report library's for the same trades.
  const EvaluationResult expected = Expected(1000000);
  ASSERT_FALSE(expected.summary.empty());
  ASSERT_GE(dlg->KeptTrades().size(), 4u);
  for (int r = 0; r < kSummaryRows; ++r)
    for (int c = 0; c < kSummaryColumns; ++c) {
      const std::size_t at = static_cast<std::size_t>(c * kSummaryRows + r);
      if (at < expected.summary.size()) {
        EXPECT_EQ(SummaryCell(r, 2 * c + 1), expected.summary[at]) << r << "," << c;
      }
    }
  // Every value shows whole, the drawdown's times too: its column holds its text and the
  // margins the item view leaves on both sides of it (else the text ends in "...").
  QTableWidget* summary = dlg->SummaryGrid();
  const int margins = 2 * (summary->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, summary) + 1);
  for (int r = 0; r < kSummaryRows; ++r)
    for (int c = 1; c < 2 * kSummaryColumns; c += 2) {
      const QString text = QString::fromStdString(SummaryCell(r, c));
      EXPECT_GE(summary->columnWidth(c), summary->fontMetrics().horizontalAdvance(text) + margins) << text.toStdString();
    }
  // The money curve: a point a close.
  ASSERT_EQ(dlg->Curve()->Model().Curves().size(), 1u);
  EXPECT_EQ(dlg->Curve()->Model().Curves()[0].m_points.size(), expected.moneyCurve.size());
  ASSERT_GE(expected.moneyCurve.size(), 2u);
  // The money-curve window, when made, gets each run's points; a
  // double-click on the curve makes and shows it.
  const std::size_t points = expected.moneyCurve.size();
  EXPECT_EQ(curveWindow, (std::vector<std::pair<std::size_t, bool>>{{points, false}}));
  ChooseTab("盈亏曲线");
  dlg->Curve()->grab();  // laid out: the points have their pixels
  const std::vector<CurvePoint>& drawn = dlg->Curve()->Model().Curves()[0].m_points;
  const QPoint first(drawn[0].x, drawn[0].y), second(drawn[1].x, drawn[1].y);
  // Its hover tip names the point, and stays for the rest of that second.
  QToolTip::hideText();
  QTest::mouseMove(dlg->Curve(), first);
  QApplication::processEvents();
  EXPECT_EQ(QToolTip::text().toStdString(), Curve_TipText(drawn[0].value, drawn[0].time));
  QTest::mouseMove(dlg->Curve(), second);
  QApplication::processEvents();
  EXPECT_EQ(QToolTip::text().toStdString(), Curve_TipText(drawn[0].value, drawn[0].time)) << "the same second";
  QTest::mouseDClick(dlg->Curve(), Qt::LeftButton, {}, second);
  EXPECT_EQ(curveWindow.back(), std::make_pair(points, true));
  QToolTip::hideText();
  ChooseTab("评测概览");
  // The charts show the run's bars, strategy and signals.
  PolicyIndicatorInfo info;
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  CQRXStockGraphCtrl* chart = dlg->Charts().front();
  EXPECT_EQ(chart->m_graph.m_instr.contractCode, "rb2505");
  const auto& shown = chart->m_graph.m_instr.arryIndicator;
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], info.klineIndicatorInfo);
  EXPECT_EQ(shown[1], info.indicatorInfo);
  Shot("preview_results.png");
  // The time axis's labels whole: below them, the chart's two lowest rows are its background alone.
  EXPECT_TRUE(suitetest::BottomRowsPlain(*chart, 2)) << "the time axis's labels cut at the chart's foot";
  ASSERT_NE(chart->m_graph.m_pKbarData, nullptr) << "painted over the run's bars";
  EXPECT_EQ(chart->m_graph.m_pKbarData->size(), 5u * 345u);

  // "成交记录": a row a trade, its times and sides.
  ChooseTab("成交记录");
  const auto& trades = dlg->KeptTrades();
  ASSERT_EQ(dlg->ListGrid()->model()->rowCount(), static_cast<int>(trades.size()));
  const auto cell = [&](int row, int column) {
    return dlg->ListGrid()->model()->index(row, column).data().toString().toStdString();
  };
  EXPECT_EQ(cell(0, 2), "买");
  EXPECT_EQ(cell(0, 10), Time_TimeToString(static_cast<std::int64_t>(trades[0].tradeTime), 0));
  const int lastRow = static_cast<int>(trades.size()) - 1;
  EXPECT_EQ(cell(lastRow, 0), std::to_string(trades.size()));
  EXPECT_EQ(cell(lastRow, 10), Time_TimeToString(static_cast<std::int64_t>(trades.back().tradeTime), 0));
  // "交易记录" and "平仓分析": the report's tables of the same trades.
  const ReportRecord& record = EvaluationReport::Instance().Record();
  ChooseTab("交易记录");
  EXPECT_EQ(dlg->ListGrid()->model()->columnCount(), 21);
  EXPECT_EQ(dlg->ListGrid()->model()->rowCount(), static_cast<int>(record.closedTrades.size()));
  EXPECT_EQ(record.header.period, "2025-03-03至2025-03-07");
  EXPECT_EQ(record.header.name, "MaCross");
  // The record was booked beside the run as its fills came; it is the one a
  // booking of the run's own trades after it, over the chart's bars, gives:
  // every trade and every page (the header's end time the run's end).
  EXPECT_TRUE(dlg->ReportBookedBeside());
  EXPECT_EQ(record.header.endTime, Time_TimeToString(Time_MakeLocal(2025, 3, 7, 16, 0, 0), 0));
  {
    PolicyIndicatorInfo run;
    ASSERT_TRUE(Evaluation_GetIndicatorInfo(run));
    std::vector<TradeType> fills = *run.tradeList;
    const SnapshotContractFacts facts({"rb2505"});
    for (TradeType& f : fills) f.fee = ReportTradeFee(f, facts);
    const std::vector<TickValue>* bars = Evaluation_GetResultList();
    ASSERT_NE(bars, nullptr);
    EvaluationReport after;
    after.Run(record.header, *bars, fills, ReportContractMap("rb2505", facts));
    const ReportRecord& own = after.Record();
    ASSERT_EQ(own.closedTrades.size(), record.closedTrades.size());
    for (std::size_t i = 0; i < own.closedTrades.size(); ++i) {
      const ClosedTrade &a = own.closedTrades[i], &b = record.closedTrades[i];
      EXPECT_EQ(std::tie(a.openTime, a.closeTime, a.openPrice, a.closePrice, a.lots, a.held),
                std::tie(b.openTime, b.closeTime, b.openPrice, b.closePrice, b.lots, b.held)) << i;
      EXPECT_EQ(std::tie(a.openFee, a.closeFee, a.netResult, a.runningNetResult, a.netValueAfterClose),
                std::tie(b.openFee, b.closeFee, b.netResult, b.runningNetResult, b.netValueAfterClose)) << i;
    }
    EXPECT_EQ(own.floatingCurve.size(), record.floatingCurve.size());
    EXPECT_EQ(own.equityCurve.size(), record.equityCurve.size());
    EXPECT_EQ(std::tie(own.netValue, own.fees, own.floating), std::tie(record.netValue, record.fees, record.floating));
    for (const char* page : {"交易汇总", "交易分析", "阶段总结", "平仓分析", "资产变化"}) {
      Json::Value mine, theirs;
      int pages = 0;
      ASSERT_TRUE(EvaluationReport::GetPage(own, mine, page, pages, 0, 0));
      ASSERT_TRUE(EvaluationReport::GetPage(record, theirs, page, pages, 0, 0));
      EXPECT_EQ(mine, theirs) << page;
    }
    // The probability analysis, which read the bars' times and closes, is
    // the one of the chart's bars.
    InstrumentDetailInfo detail;
    ASSERT_TRUE(CFuturesInstrumentInfo::GetCodeInfo("rb2505", detail));
    ProbabilityAnalysis analysis;
    analysis.Run(*bars, fills, detail);
    std::vector<std::string> headers, shownHeaders;
    std::vector<std::vector<std::string>> rows, shownRows;
    analysis.GetTable(headers, rows);
    ProbabilityAnalysis::Instance().GetTable(shownHeaders, shownRows);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(shownRows, rows);
  }
  if (trades.back().direction == LONG_BUY) {
    EXPECT_NE(dlg->Results().Shown().back()[2].find("持仓"), std::string::npos) << "the lot held at the end";
  }
  Shot("preview_trades.png");
  ChooseTab("平仓分析");
  EXPECT_EQ(dlg->ListGrid()->model()->columnCount(), 12);
  EXPECT_EQ(dlg->ListGrid()->model()->rowCount(), static_cast<int>(record.closedTrades.size()));
  ChooseTab("概率分析");
  EXPECT_EQ(dlg->ListGrid()->model()->columnCount(), 5);
  EXPECT_GT(dlg->ListGrid()->model()->rowCount(), 0);

  // A click on trade row 3 brings its bar into the chart's view.
  ChooseTab("成交记录");
  chart->m_graph.m_nLastIndex = 0;  // scrolled to the far left first
  chart->m_graph.m_bFollowLast = false;
  const QRect row3 = dlg->ListGrid()->visualRect(dlg->ListGrid()->model()->index(2, 1));
  QTest::mouseClick(dlg->ListGrid()->viewport(), Qt::LeftButton, {}, row3.center());
  const int at = FindBarAtTime(*chart->m_graph.m_pKbarData, trades[2].tradeTime);
  const int last = chart->m_graph.m_nLastIndex;
  EXPECT_GE(last, at);
  EXPECT_LT(last - at, 400) << "the bar of trade 3 is in view";
}

TEST_F(PreviewEvaluation, RefusalsTouchNothingAndStopEndsMarked) {
  Open("0");
  struct Case {
    const char* capital;
    QDate start, end;
    std::string message;
  } cases[] = {
      {"0", QDate(2025, 3, 3), QDate(2025, 3, 7), "初始资金需大于0！"},
      {"", QDate(2025, 3, 3), QDate(2025, 3, 7), "初始资金需大于0！"},
      {"2000000000000", QDate(2025, 3, 3), QDate(2025, 3, 7), "初始资金过大"},
      {"1000000", QDate(2020, 1, 4), QDate(2020, 1, 5), "您选择的时间段无交易，请重新输入时间！"},
      {"1000000", QDate(2025, 3, 3), QDate(2025, 3, 8), "评测：结束时间必须大于等于开始时间，且结束时间不能大于今天"},
  };
  for (const Case& c : cases) {
    answers->messageBoxes.clear();
    C<QLineEdit>(CDlgPreViewKline::IDC_CAPITAL)->setText(c.capital);
    SetDates(c.start, c.end);
    QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_KLINE_TEST), Qt::LeftButton);
    ASSERT_EQ(Messages().size(), 1u) << c.capital;
    EXPECT_EQ(Messages()[0], c.message);
    EXPECT_FALSE(dlg->Run().Running());
    EXPECT_FALSE(dlg->TimerActive());
    std::string why;
    EXPECT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::None) << "the runner untouched";
    EXPECT_FALSE(install.exists(kUserFile)) << "no settings written";
    EXPECT_TRUE(ButtonsEnabled());
  }
  // A cycle of 12 seconds, typed past the spin's steps of 5: its message, nothing started.
  answers->messageBoxes.clear();
  C<QLineEdit>(CDlgPreViewKline::IDC_CAPITAL)->setText("1000000");
  SetDates(QDate(2025, 3, 3), QDate(2025, 3, 7));
  C<QComboBox>(CDlgPreViewKline::IDC_UNIT)->setCurrentIndex(0);
  C<QSpinBox>(CDlgPreViewKline::IDC_CYCLE)->setValue(12);
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_KLINE_TEST), Qt::LeftButton);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"K线周期以秒为单位，请输入5到1000间且为5的倍数的整数值！"}));
  EXPECT_FALSE(dlg->Run().Running());
  EXPECT_FALSE(install.exists(kUserFile)) << "no settings written";
  C<QComboBox>(CDlgPreViewKline::IDC_UNIT)->setCurrentIndex(1);
  C<QSpinBox>(CDlgPreViewKline::IDC_CYCLE)->setValue(1);
  // "停止" with no run: nothing.
  answers->messageBoxes.clear();
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_STOP), Qt::LeftButton);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(dlg->Run().StopAsked());

  // A tick run stopped at once: the trades found so far, marked stopped.
  C<QLineEdit>(CDlgPreViewKline::IDC_CAPITAL)->setText("1000000");
  SetDates(QDate(2025, 3, 3), QDate(2025, 3, 7));
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_TICK_TEST), Qt::LeftButton);
  ASSERT_TRUE(dlg->Run().Running()) << (Messages().empty() ? "" : Messages().front());
  EXPECT_TRUE(install.exists(kUserFile)) << "the settings used are kept";
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_STOP), Qt::LeftButton);
  EXPECT_TRUE(ButtonsEnabled()) << "the buttons come back at once";
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_STOP), Qt::LeftButton);  // twice: nothing more
  ASSERT_TRUE(WaitEnd());
  std::string why;
  const EvaluationRunState state = Evaluation_GetRunState(0, why);
  ASSERT_EQ(state, EvaluationRunState::Stopped) << why;
  EXPECT_EQ(dlg->EndNote(), "评测已停止，结果不完整");
  EXPECT_EQ(C<QLabel>(CDlgPreViewKline::IDC_PROGRESS_TEXT)->text().toStdString(), "评测已停止，结果不完整");
  EXPECT_EQ(SummaryCell(kSummaryRows - 1, 2 * kSummaryColumns - 2), "评测已停止，结果不完整");
  PolicyIndicatorInfo info;
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  EXPECT_EQ(dlg->KeptTrades().size(), info.tradeList->size()) << "the trades found so far";
}

TEST_F(PreviewEvaluation, ARunWithoutTradesKeepsTheReportTabs) {
  Open();
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_KLINE_TEST), Qt::LeftButton);
  ASSERT_TRUE(WaitEnd());
  ASSERT_FALSE(dlg->KeptTrades().empty());
  ChooseTab("交易记录");
  const auto reportRows = dlg->Results().Shown();
  ASSERT_FALSE(reportRows.empty());
  // A refused run leaves the results as they are.
  const std::size_t kept = dlg->KeptTrades().size();
  const EvaluationSummary summary = dlg->Summary();
  C<QLineEdit>(CDlgPreViewKline::IDC_CAPITAL)->setText("0");
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_KLINE_TEST), Qt::LeftButton);
  ASSERT_EQ(Messages(), (std::vector<std::string>{"初始资金需大于0！"}));
  EXPECT_EQ(dlg->KeptTrades().size(), kept);
  EXPECT_EQ(dlg->Summary(), summary);
  EXPECT_EQ(SummaryCell(0, 1), "MaCross");
  C<QLineEdit>(CDlgPreViewKline::IDC_CAPITAL)->setText("1000000");
  // A fast line as long as the slow one never crosses it: no trades.
  dlg->ParamGrid()->item(0, 1)->setText("20");
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_KLINE_TEST), Qt::LeftButton);
  ASSERT_TRUE(WaitEnd());
  ASSERT_TRUE(dlg->KeptTrades().empty());
  EXPECT_TRUE(dlg->Summary().empty());
  EXPECT_EQ(SummaryCell(0, 1), "");
  EXPECT_TRUE(dlg->Curve()->Model().Curves().empty() || dlg->Curve()->Model().Curves()[0].m_points.empty());
  EXPECT_EQ(dlg->Results().Shown(), reportRows) << "交易记录 keeps the last run with trades";
  ChooseTab("成交记录");
  EXPECT_EQ(dlg->ListGrid()->model()->rowCount(), 0);
  ChooseTab("平仓分析");
  EXPECT_EQ(dlg->ListGrid()->model()->rowCount(), static_cast<int>(reportRows.size()));
  ChooseTab("概率分析");
  EXPECT_GT(dlg->ListGrid()->model()->rowCount(), 0);
}

TEST_F(PreviewEvaluation, TickRunMissingFilesAndClosingDuringARun) {
  Open();
  // The tick day files of the week.
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_TICK_TEST), Qt::LeftButton);
  ASSERT_TRUE(dlg->Run().Running());
  ASSERT_TRUE(WaitEnd());
  std::string why;
  EXPECT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::Complete) << why;
  EXPECT_FALSE(dlg->KeptTrades().empty());
  EXPECT_TRUE(dlg->EndNote().empty());
  // A week the server holds no tick files of: failed, the files named.
  SetDates(QDate(2025, 2, 24), QDate(2025, 2, 28));
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_TICK_TEST), Qt::LeftButton);
  ASSERT_TRUE(dlg->Run().Running()) << (Messages().empty() ? "" : Messages().front());
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::Failed) << why;
  EXPECT_NE(dlg->EndNote().find("结果不完整"), std::string::npos) << dlg->EndNote();
  EXPECT_NE(dlg->EndNote().find("rb2505-t-20250224"), std::string::npos) << dlg->EndNote();
  // Closing during a run releases the runner.
  SetDates(QDate(2025, 3, 3), QDate(2025, 3, 7));
  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_TICK_TEST), Qt::LeftButton);
  ASSERT_TRUE(dlg->Run().Running());
  dlg->close();
  EXPECT_EQ(Evaluation_RunnerCount(), 0);
}

// 评测详情 over a run of MaCross: the report as the program's page.
class ReportView : public PreviewEvaluation {
 protected:
  // The shipped template in the test's installation.
  void InstallTemplate() {
    const std::string to = File_GetInstallDir() + kReportTemplateFile;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(REPORT_TEMPLATE, to, std::filesystem::copy_options::overwrite_existing);
  }
  // Opens the view with 评测详情 and runs `check` on it while it is up.
  void View(const std::function<void(CDlgBrowserGraph&, QTextBrowser&)>& check) {
    bool shown = false;
    onReportView = [&](CDlgBrowserGraph& view) {
      shown = true;
      ASSERT_NE(view.Page(), nullptr);
      check(view, *view.Page());
    };
    auto* detail = dlg->findChild<QPushButton*>("ctrl_1");
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->isVisible());
    QTest::mouseClick(detail, Qt::LeftButton);
    EXPECT_TRUE(shown);
    onReportView = nullptr;
  }
  static std::string Text(QTextBrowser& page) { return page.toPlainText().toStdString(); }
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(ReportView, EveryPageUnderItsNameTheAssetPagePagedAndTextsEscaped) {
  InstallTemplate();
  EvaluationReport::Instance().TakeRecord();  // no run with trades yet
  Open();
  View([&](CDlgBrowserGraph& view, QTextBrowser& page) {
    EXPECT_EQ(view.windowTitle().toStdString(), "评测详情");
    EXPECT_EQ(view.size(), QSize(1200, 760));
    EXPECT_TRUE(view.isModal());
    EXPECT_LE((view.frameGeometry().center() - dlg->frameGeometry().center()).manhattanLength(), 2)
        << "centred on the preview";
    EXPECT_EQ(page.geometry(), view.rect());
    EXPECT_EQ(Count(Text(page), "暂无评测数据"), 6) << Text(page);
  });

  QTest::mouseClick(C<QPushButton>(CDlgPreViewKline::IDC_KLINE_TEST), Qt::LeftButton);
  ASSERT_TRUE(WaitEnd());
  const ReportRecord& record = EvaluationReport::Instance().Record();
  ASSERT_FALSE(record.closedTrades.empty());
  // The asset page's rows, worked out from the report's trades: an opening
  // and a close a trade (a held lot has its opening alone).
  std::vector<std::int64_t> rowTimes;
  for (const ClosedTrade& t : record.closedTrades) {
    rowTimes.push_back(t.openTime);
    if (t.closePrice != 0) rowTimes.push_back(t.closeTime);
  }
  const int pages = static_cast<int>((rowTimes.size() + 19) / 20);
  ASSERT_GE(pages, 2) << "the sample week gives more than 20 rows";
  const auto rowTime = [&](std::size_t i) { return std::string(plat::LocalTimeText().Format(rowTimes[i])); };

  View([&](CDlgBrowserGraph& view, QTextBrowser& page) {
    const std::string text = Text(page);
    std::size_t at = 0;
    for (const char* name : {"交易汇总", "交易记录", "交易分析", "平仓分析", "阶段总结", "资产变化"}) {
      const std::size_t next = text.find(std::string(name) + "\n", at);
      ASSERT_NE(next, std::string::npos) << name;
      at = next;
    }
    for (const char* heading : {"净利润", "资产概要", "资产变化明细", "平仓总结", "年度总结", "连续盈亏分析", "开仓时间"})
      EXPECT_NE(text.find(heading), std::string::npos) << heading;
    EXPECT_EQ(Count(text, "暂无评测数据"), 0);
    EXPECT_NE(text.find("策略：MaCross"), std::string::npos);
    EXPECT_NE(text.find(rowTime(19)), std::string::npos);
    EXPECT_EQ(view.AssetPage(), 1);
    suitetest::SaveScreenshotIn("editor", "report_view_top", view);
    // 下一页: rows 21-40.
    ASSERT_TRUE(suitetest::ClickLink(page, "下一页"));
    EXPECT_EQ(view.AssetPage(), 2);
    const std::string second = Text(page);
    EXPECT_NE(second.find(rowTime(20)), std::string::npos);
    EXPECT_NE(second.find("第 2 / " + std::to_string(pages) + " 页"), std::string::npos);
    page.scrollToAnchor("page5");
    suitetest::SaveScreenshotIn("editor", "report_view", view);
    // 上一页 goes back.
    ASSERT_TRUE(suitetest::ClickLink(page, "上一页"));
    EXPECT_EQ(view.AssetPage(), 1);
    EXPECT_NE(Text(page).find("第 1 / "), std::string::npos);
    EXPECT_FALSE(suitetest::ClickLink(page, "上一页")) << "no link before the first page";
    // On the last page 下一页 is no link any more.
    for (int p = 1; p < pages; ++p) ASSERT_TRUE(suitetest::ClickLink(page, "下一页"));
    EXPECT_EQ(view.AssetPage(), pages);
    EXPECT_FALSE(suitetest::ClickLink(page, "下一页"));
    EXPECT_NE(Text(page).find(rowTime(rowTimes.size() - 1)), std::string::npos);
  });
  for (QWidget* w : QApplication::allWidgets())
    EXPECT_NE(w->objectName(), "CDlgBrowserGraph") << "the view lives for one showing";

  // The same trades booked for a strategy whose name holds markup.
  const std::vector<TradeType> fills = dlg->KeptTrades();
  const SnapshotContractFacts facts({"rb2505"});
  ReportHeader header = record.header;
  header.name = "<b>&";
  EvaluationReport::Instance().Run(header, {}, fills, ReportContractMap("rb2505", facts));
  View([&](CDlgBrowserGraph&, QTextBrowser& page) {
    EXPECT_NE(Text(page).find("策略：<b>&"), std::string::npos) << "shown as text";
    EXPECT_EQ(page.toHtml().toStdString().find("<b>&"), std::string::npos);
  });
}

}  // namespace
