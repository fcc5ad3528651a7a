// The account strip and the money curve window tried as a trader would:
// the strip shows the account, a double click opens the money curve window
// (twice: the same window), the curve choice and the curve button are used.
// Screenshots in build/screenshots/strategy_windows/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include "controls/curve_ctrl.h"
#include "foundation/timeutil.h"
#include "controls/grid_bases.h"
#include "marketdata/contracts.h"
#include "panels/account_windows.h"
#include "panels/report_window.h"
#include "testing/gui_test.h"
#include "trading/trade_env.h"

namespace {

template <class T>
T* Find(QWidget& root, const char* name) {
  for (QWidget* w : root.findChildren<QWidget*>())
    if (auto* t = dynamic_cast<T*>(w); t && w->objectName() == name) return t;
  return nullptr;
}

struct Fixture {
  AccountShowInfo account;
  TradeMoneyClass money;
  Fixture() {
    account.strAvailable = "985400.50RMB";
    account.strDynamicEquity = "1002210.00RMB";
    account.strStaticEquity = "1000000.00RMB";
    account.strTotalProfit = "-12.50RMB";
    account.strCloseProfit = "2222.50RMB";
    account.strPositionProfit = "0.00RMB";
    account.strMargin = "16800.00RMB";
    account.strPreBalance = "1000000.00RMB";
    account.strCommission = "12.50RMB";
    account.strAccountName = "Quarrix量化模拟";
    money.SetMoneyCurve({{0, 1717344000}, {1250.5, 1717390061}, {-380.25, 1717400000}, {2210, 1717410000}});
  }
  AccountWindowSources Sources() {
    AccountWindowSources s;
    s.account = [this] { return account; };
    s.realLogin = [] { return false; };
    s.money = [this]() -> TradeMoneyClass& { return money; };
    s.userKey = [] { return std::string("acct1"); };
    s.scale = [] { return 1.0; };
    return s;
  }
};

// rb2505's facts and a report run of one trade an hour from 2025-03-03 09:00,
// one lot each, of the sides and prices given.
struct ReportFixture {
  ContractFactsTable facts;
  ReportWindowModel::Run run;
  explicit ReportFixture(const std::vector<std::pair<SIGNAL_KIND, double>>& steps) {
    facts.Add("rb2505", {10, 0, 1, 0.1}, {1.5, 0, 1.5, 0});
    run.dataText = "600|2025-03-03 09:00:00|2025-03-05 15:00:00";
    run.strategyName = "均线交叉";
    const double nine = 1740963600;  // 2025-03-03 09:00
    for (std::size_t i = 0; i < steps.size(); ++i) {
      TradeType t;
      t.strCode = "rb2505";
      t.direction = steps[i].first;
      t.price = steps[i].second;
      t.vol = 1;
      t.tradeTime = nine + 3600.0 * static_cast<double>(i);
      run.trades.push_back(t);
    }
  }
};

}  // namespace

// Windows given no sources reach nothing: the strip shows its labels with no
// figures, the money curve window no curve.
TEST(CurveWindowsGui, WindowsGivenNoSourcesShowAnEmptyAccount) {
  tradeEnv = ENV_HIS_SIM;
  QWidget main;
  main.resize(1200, 60);
  auto* strip = new CBottomAccInfoDlg(&main, {});
  strip->setGeometry(0, 20, 1200, 26);
  main.show();
  strip->RefreshAccountInfo();
  const std::vector<std::string> texts = strip->CellTexts();
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[0], "可用资金：");
  EXPECT_EQ(texts[3], "总盈亏：");
  CMoneyCurveDlg window({}, &main);
  window.RefreshAccount();
  window.SelectChoice(MoneyCurveModel::kPerTrade);
  window.RefreshCurve();
  EXPECT_TRUE(window.Model().Curve().empty());
}

TEST(CurveWindowsGui, TheStripShowsTheAccountAndItsDoubleClickOpensOneMoneyCurveWindow) {
  tradeEnv = ENV_HIS_SIM;
  Fixture fixture;
  QWidget main;
  main.resize(1200, 60);
  const std::int64_t made = Time_GetNow();
  auto* strip = new CBottomAccInfoDlg(&main, fixture.Sources());
  // The clock shows the exchange time from its first paint, before its timer ran.
  EXPECT_TRUE(strip->ClockText().toStdString() == AccountStripTexts::ClockText(made) ||
              strip->ClockText().toStdString() == AccountStripTexts::ClockText(made + 1))
      << strip->ClockText().toStdString();
  {
    // The exchange time is the server's where the terminal follows it (the
    // servers' clock set into a session): a strip made then shows it.
    constexpr std::int64_t kBehind = -600 * 86400;
    Md_FollowServerTime(kBehind);
    const std::int64_t at = Time_GetNow() + kBehind;
    CBottomAccInfoDlg following(&main, fixture.Sources());
    const std::string shown = following.ClockText().toStdString();
    Md_SetClock({});
    EXPECT_TRUE(shown == AccountStripTexts::ClockText(at) || shown == AccountStripTexts::ClockText(at + 1)) << shown;
  }
  strip->setGeometry(0, 20, 1200, 26);
  main.show();
  strip->RefreshAccountInfo();
  const std::vector<std::string> texts = strip->CellTexts();
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[0], "可用资金：985400.50");
  EXPECT_EQ(texts[3], "总盈亏：-12.50");
  suitetest::SaveScreenshotIn("strategy_windows", "account_strip", main);

  auto* grid = Find<CNoteListEx>(*strip, "9081");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->geometry().right() + 1, 1200 - 150) << "the clock takes the right 150 pixels";
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
  CMoneyCurveDlg* first = CMoneyCurveDlg::Shared();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  first->hide();
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
  EXPECT_EQ(CMoneyCurveDlg::Shared(), first) << "one window a process";
  EXPECT_TRUE(first->isVisible());

  CMoneyCurveDlg& window = *first;
  EXPECT_EQ(window.Model().Curve().size(), 4u);
  auto* manage = Find<QPushButton>(window, "1231");
  ASSERT_NE(manage, nullptr);
  EXPECT_FALSE(manage->isVisible());
  suitetest::SaveScreenshotIn("strategy_windows", "money_curve", window);

  window.SelectChoice(MoneyCurveModel::kNone);
  EXPECT_TRUE(window.Model().Curve().empty());
  window.SelectChoice(MoneyCurveModel::kPerTrade);
  EXPECT_EQ(window.Model().Curve().size(), 4u);

  const int width = window.width();
  window.ToggleCurve();
  EXPECT_EQ(window.width(), 246);
  suitetest::SaveScreenshotIn("strategy_windows", "money_curve_hidden", window);
  window.ToggleCurve();
  EXPECT_EQ(window.width(), width);

  // Esc does not close it.
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  delete first;
}

TEST(CurveWindowsGui, TheCurveOnlyFormDrawsTheHostsPoints) {
  CMoneyCurveOnlyDlg window;
  EXPECT_EQ(window.windowTitle(), "Curve");
  window.SetPoints({{0, 1717344000}, {500, 1717390061}});
  window.show();
  auto* curve = Find<CQXCurveCtrlEx>(window, "13020");
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->geometry(), QRect(10, 10, window.width() - 20, window.height() - 20));
  EXPECT_EQ(window.Points().size(), 2u);
}

TEST(CurveWindowsGui, TheReportShowsAStrategyAndThenOneWithoutTrades) {
  ReportFixture fixture({{LONG_BUY, 3500}, {LONG_SELL, 3530}, {SHORT_BUY, 3528},
                          {SHORT_SELL, 3540}, {LONG_BUY, 3536}, {LONG_SELL, 3570}});
  const ContractFactsTable& facts = fixture.facts;
  ReportWindowModel::Run& run = fixture.run;
  run.cycleValue = 5;
  run.cycleUnit = 60;
  CPolicyReportDlg& report = CPolicyReportDlg::ShowShared(nullptr, run, facts);
  EXPECT_EQ(CPolicyReportDlg::Shared(), &report);
  auto* view = Find<QTableView>(report, "tradeList");
  ASSERT_NE(view, nullptr);
  const QAbstractItemModel* list = view->model();
  const auto cell = [list](int row, int column, int role = Qt::DisplayRole) {
    return list->data(list->index(row, column), role);
  };
  EXPECT_EQ(list->rowCount(), 7) << "the header and six trades";
  EXPECT_EQ(cell(0, 9).toString(), QString::fromUtf8("成交时间"));
  EXPECT_EQ(cell(0, 0, Qt::BackgroundRole).value<QBrush>().color(), QColor(233, 236, 217));
  EXPECT_EQ(cell(1, 0).toString(), "1");
  EXPECT_EQ(cell(1, 0, Qt::BackgroundRole).value<QBrush>().color(), QColor(236, 233, 217));
  EXPECT_EQ(cell(1, 1, Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 255));
  // 盈亏金额 of the newest close, a gain, in red; the first trade (a buy) last.
  EXPECT_EQ(cell(1, 8).toString().toStdString(), report.Model().TradeRows()[0][8]);
  EXPECT_EQ(cell(1, 8, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
  EXPECT_EQ(cell(6, 2).toString(), QString::fromUtf8("买"));
  EXPECT_EQ(cell(6, 2, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
  EXPECT_EQ(cell(6, 0, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignCenter));
  EXPECT_EQ(report.Model().Curve().size(), 3u);
  auto* summary = Find<CNoteListEx>(report, "11317");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->item(0, 1)->text(), "均线交叉");
  // The score row tells which drawdown ratio it divides by, on its caption and its value.
  for (int column = 0; column < 2; ++column)
    EXPECT_EQ(summary->item(ReportWindowModel::kScoreRow, column)->toolTip().toStdString(), report.Model().ScoreTip());
  EXPECT_NE(report.Model().ScoreTip().find("本报告除以 "), std::string::npos);
  EXPECT_GE(report.LowerPaneHeight(), 120);
  EXPECT_LE(report.LowerPaneHeight(), report.height() - 200);
  suitetest::SaveScreenshotIn("strategy_windows", "report", report);
  // The tip as the trader reads it over the score's value.
  {
    const QRect cell = summary->visualItemRect(summary->item(ReportWindowModel::kScoreRow, 1));
    const QPoint at = summary->viewport()->mapToGlobal(cell.center());
    QToolTip::showText(at, summary->item(ReportWindowModel::kScoreRow, 1)->toolTip(), summary->viewport());
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
    ASSERT_NE(tip, nullptr);
    QImage shot = report.grab().toImage();
    QPainter painter(&shot);
    const QPoint inside = report.mapFromGlobal(tip->mapToGlobal(QPoint(0, 0)));
    painter.drawImage(inside, tip->grab().toImage());
    painter.end();
    suitetest::SaveScreenshotIn("strategy_windows", "report_score_tip", shot);
    QToolTip::hideText();
  }

  ReportWindowModel::Run none = run;
  none.trades.clear();
  CPolicyReportDlg::ShowShared(nullptr, none, facts);
  EXPECT_EQ(list->rowCount(), 1) << "the header only";
  EXPECT_EQ(cell(0, 0).toString(), QString::fromUtf8("序号"));
  EXPECT_EQ(summary->item(0, 1)->text(), "");
  EXPECT_EQ(summary->item(ReportWindowModel::kScoreRow, 1)->toolTip().toStdString(), ReportWindowModel::ScoreRule());
  EXPECT_TRUE(report.Model().Curve().empty());
  delete &report;
}

// A key-down that reaches the report window goes to its curve too: the arrows
// walk the curve's marked point while the window keeps the focus; Esc still
// closes (hides) the window.
TEST(CurveWindowsGui, TheReportWindowHandsItsKeyDownsToTheCurve) {
  std::vector<std::pair<SIGNAL_KIND, double>> steps;
  for (int i = 0; i < 10; ++i)
    steps.emplace_back(i % 2 == 0 ? LONG_BUY : LONG_SELL, 3500 + 7 * i + (i % 2 == 0 ? 0 : 3 * i));
  const ReportFixture fixture(steps);
  CPolicyReportDlg& report = CPolicyReportDlg::ShowShared(nullptr, fixture.run, fixture.facts);
  const std::vector<MoneyCurvePoint>& points = report.Model().Curve();
  ASSERT_EQ(points.size(), 5u);
  auto* curve = Find<CQXCurveCtrl>(report, "Curve");
  ASSERT_NE(curve, nullptr);
  ASSERT_FALSE(curve->hasFocus());
  (void)report.grab();  // painted once: the points have their places
  QTest::keyClick(&report, Qt::Key_Right);  // the first point marked
  QTest::keyClick(&report, Qt::Key_Right);
  QTest::keyClick(&report, Qt::Key_Right);
  EXPECT_EQ(curve->Model().Selected().value, points[2].value);
  EXPECT_EQ(curve->Model().Selected().time, static_cast<double>(points[2].time));
  QTest::keyClick(&report, Qt::Key_Left);
  EXPECT_EQ(curve->Model().Selected().value, points[1].value);
  QTest::keyClick(&report, Qt::Key_Escape);
  EXPECT_TRUE(report.isHidden());
  delete &report;
}
