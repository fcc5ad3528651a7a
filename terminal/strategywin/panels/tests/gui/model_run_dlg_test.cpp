// The strategy run panel as a trader works it: a model with six fills, the
// grid, 盈亏曲线 and K线图, the pane edge, Esc and Enter, 策略参数, 策略日志 and
// 策略运行信息 through recording services; a stand-in chart pane takes the
// keys. Screenshot build/screenshots/strategy_panels/run_panel.png (and
// strategy_windows/run_panel.png beside the other curve windows).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <string>
#include <vector>

#include "controls/adjust_edge_ctrl.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "panels/model_run_dlg.h"
#include "testing/gui_test.h"
#include "ui/window_bus.h"

namespace {

constexpr double k0900 = 1740963600;  // 2025-03-03 09:00:00 in Shanghai

TradeFillRecord Fill(int direction, const char* text, double price, int lots, int minute) {
  TradeFillRecord r;
  r.strCode = "rb2505";
  r.strCodeCh = "螺纹钢2505";
  r.nDirection = direction;
  r.strDirect = text;
  r.dTradePrice = price;
  r.price = std::to_string(static_cast<int>(price));
  r.nTradedVol = lots;
  r.realTradedVol = std::to_string(lots);
  r.dCommision = "3.52";
  r.dTradeTime = k0900 + 60 * minute;
  r.strTime = "2025-03-03 09:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":00";
  r.strReportNo = "R" + std::to_string(minute);
  r.strTradeNo = "T" + std::to_string(minute);
  return r;
}

// Newest first, as the record store hands them out: +12, +6 and +10 points.
std::vector<TradeFillRecord> SixFills() {
  return {Fill(3, "开多", 3508, 1, 30), Fill(2, "平空", 3510, 1, 25), Fill(1, "开空", 3520, 1, 20),
          Fill(4, "平多", 3506, 1, 15), Fill(4, "平多", 3512, 1, 10), Fill(3, "开多", 3500, 2, 1)};
}

// The chart pane's stand-in: it counts the keys it gets.
class KeyCountingPane : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
  void paintEvent(QPaintEvent*) override {}
};

struct Panel {
  std::vector<std::string> calls;
  std::vector<TradeFillRecord> fills = SixFills();
  KeyCountingPane* chart = nullptr;

  ModelRunSources Sources() {
    ModelRunSources s;
    s.actions.modifySetUp = [this](const AutoTradeParam& p, int index, const std::vector<RunPanelParam>& params) {
      calls.push_back("setup " + p.strCode + " model " + std::to_string(index) + " params " +
                      std::to_string(params.size()));
      return std::optional<AutoTradeParam>();
    };
    s.actions.policyId = [](const std::string&) { return 41; };
    s.actions.openLog = [this](const std::string& name) { calls.push_back("log " + name); };
    s.actions.showRunInfo = [this](int id, const std::string& name) {
      calls.push_back("runinfo " + std::to_string(id) + " " + name);
    };
    s.indicatorInfo = [](int) {
      static IndicatorInfo info;
      PolicyIndicatorInfo p;
      p.indicatorInfo = &info;
      p.strCode = "rb2505";
      return p;
    };
    s.fills = [this](std::vector<TradeFillRecord>& out, const std::string& name) {
      if (name == "ma_rb2505_5分钟") out = fills;
    };
    s.valueByUnit = [](const std::string&, double points) { return points * 10; };
    s.decimalsOf = [](const std::string&) { return 0; };
    s.makeChart = [this](QWidget* parent, const AutoTradeParam&, const PolicyIndicatorInfo&) {
      chart = new KeyCountingPane(parent);
      chart->setObjectName("StockGraph");
      chart->setAutoFillBackground(true);
      QPalette palette = chart->palette();
      palette.setColor(QPalette::Window, Qt::black);
      chart->setPalette(palette);
      return chart;
    };
    return s;
  }
};

AutoTradeParam Model() {
  AutoTradeParam p;
  p.strCode = "rb2505";
  p.strCodeName = "螺纹钢2505";
  p.strPolicyModel = "ma";
  p.nCycle = 5;
  p.emCycleType = 60;
  return p;
}

QPushButton* Button(CModelRunDlg& panel, int id) {
  return panel.findChild<QPushButton*>(QString("runButton%1").arg(id));
}

// Opens `panel` for the model at `size` with `caption`, as the note list's factory does.
void Open(CModelRunDlg& panel, int modelIndex, QSize size, const std::string& caption) {
  panel.SetModel(modelIndex, Model(), "ma_rb2505_5分钟");
  panel.resize(size);
  panel.Create(caption);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
}

// A mouse message at a screen point, with the cursor there, as the window
// system hands it to `w`: the left button pressed, held while moving, let go.
void Mouse(QWidget& w, QEvent::Type type, QPoint global) {
  QCursor::setPos(global);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return QCursor::pos() == global; }));
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, QPointF(w.mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &event);
}

std::string Cell(QTableView* grid, int row, int column) {
  return grid->model()->index(row, column).data().toString().toStdString();
}

QColor TextColour(QTableView* grid, int row, int column) {
  return grid->model()->index(row, column).data(Qt::ForegroundRole).value<QColor>();
}

}  // namespace

TEST(ModelRunDlgGui, TheGridTheCurveAndTheButtonsOfAModelWithSixFills) {
  Panel fixture;
  CModelRunDlg panel(fixture.Sources());
  ASSERT_NO_FATAL_FAILURE(Open(panel, 2, {1000, 620}, "ma  rb2505  5 分钟"));
  EXPECT_EQ(panel.windowTitle().toStdString(), "ma  rb2505  5 分钟");

  // The grid: newest on top with serial 1, the running points and money.
  QTableView* grid = panel.Grid();
  ASSERT_EQ(grid->model()->rowCount(), 6);
  const std::vector<std::array<std::string, 4>> rows = {
      {"1", "开多", "28", "280"}, {"2", "平空", "28", "280"}, {"3", "开空", "18", "180"},
      {"4", "平多", "18", "180"}, {"5", "平多", "12", "120"}, {"6", "开多", "0", "0"}};
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(Cell(grid, r, 0), rows[r][0]) << r;
    EXPECT_EQ(Cell(grid, r, 3), rows[r][1]) << r;
    EXPECT_EQ(Cell(grid, r, 7), rows[r][2]) << r;
    EXPECT_EQ(Cell(grid, r, 8), rows[r][3]) << r;
  }
  EXPECT_EQ(TextColour(grid, 3, 3), QColor(255, 0, 0)) << "平多 in red";
  EXPECT_EQ(TextColour(grid, 2, 3), QColor(0, 0, 255)) << "开空 in blue";
  EXPECT_EQ(TextColour(grid, 2, 4), QColor(0, 0, 0));
  EXPECT_EQ(grid->model()->headerData(11, Qt::Horizontal).toString().toStdString(), "成交号");
  EXPECT_GT(grid->columnWidth(2), grid->fontMetrics().horizontalAdvance(QStringLiteral("螺纹钢2505")))
      << "the whole contract name";

  // 盈亏曲线: the curve in place of the chart, one point per close.
  ASSERT_TRUE(panel.ChartPane()->isVisible());
  QTest::mouseClick(Button(panel, 2), Qt::LeftButton);
  EXPECT_EQ(panel.DisplayMode(), 2);
  EXPECT_TRUE(panel.Curve()->isVisible());
  EXPECT_FALSE(panel.ChartPane()->isVisible());
  ASSERT_EQ(panel.Curve()->Model().Curves().size(), 1u);
  const auto& points = panel.Curve()->Model().Curves()[0].m_points;
  ASSERT_EQ(points.size(), 3u);
  EXPECT_DOUBLE_EQ(points.back().value, 280);
  suitetest::SaveScreenshotIn("strategy_panels", "run_panel", panel);
  suitetest::SaveScreenshotIn("strategy_windows", "run_panel", panel);
  // The curve's hover (15001/3) sets its tip: the value without decimals and the time.
  const MoneyPoint hovered{180.4, k0900 + 15 * 60};
  WindowBus::Instance().Send(&panel, WindowMessage(WND_NOTIFY, 3, {}, hovered));
  EXPECT_EQ(panel.Curve()->toolTip().toStdString(), "数值 : 180\n时间 : 2025-03-03 09:15:00");

  // A new fill shows at the next refresh; the same count rebuilds nothing.
  fixture.fills.insert(fixture.fills.begin(), Fill(4, "平多", 3510, 1, 40));
  panel.RefreshTradeList("成交记录");
  EXPECT_EQ(grid->model()->rowCount(), 7);
  EXPECT_EQ(Cell(grid, 0, 8), "300");
  const int rebuilds = panel.Model().Rebuilds();
  panel.RefreshTradeList("成交记录");
  EXPECT_EQ(panel.Model().Rebuilds(), rebuilds);

  // K线图 brings the chart back.
  QTest::mouseClick(Button(panel, 1), Qt::LeftButton);
  EXPECT_TRUE(panel.ChartPane()->isVisible());
  EXPECT_FALSE(panel.Curve()->isVisible());

  // 策略参数, 策略日志, 策略运行信息.
  for (int id : {3, 4, 5}) QTest::mouseClick(Button(panel, id), Qt::LeftButton);
  EXPECT_EQ(fixture.calls, (std::vector<std::string>{"setup rb2505 model 2 params 50", "log ma_rb2505_5分钟",
                                                     "runinfo 41 ma_rb2505_5分钟"}));

  // Esc and Enter leave the panel open; other keys go to the chart.
  grid->setFocus();
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(grid, key);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_TRUE(fixture.chart->keys.empty());
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(fixture.chart->keys, (std::vector<int>{Qt::Key_Up}));
}

TEST(ModelRunDlgGui, TheEdgeMovesTheBottomPaneAndATooSmallPaneBecomesHalf) {
  Panel fixture;
  CModelRunDlg panel(fixture.Sources());
  ASSERT_NO_FATAL_FAILURE(Open(panel, 0, {900, 600}, ""));
  auto* tabs = panel.findChild<QTabWidget*>("11316");
  ASSERT_NE(tabs, nullptr);
  // The initial bottom pane: 225 high, the lower pane from b - 225 to b - 10.
  EXPECT_EQ(tabs->geometry(), QRect(10, 600 - 225, 900 - 20, 225 - 10));
  EXPECT_EQ(panel.ChartPane()->geometry(), QRect(10, 10, 880, 600 - 225 - 5 - 10));
  // While the edge is dragged a 2-pixel guide line spans the panel at the cursor.
  QWidget* guide = panel.findChild<QWidget*>("edgeGuide");
  ASSERT_NE(guide, nullptr);
  EXPECT_FALSE(guide->isVisible());
  QCursor::setPos(panel.mapToGlobal(QPoint(300, 333)));
  panel.AdjustEdge(true);
  EXPECT_TRUE(guide->isVisible());
  EXPECT_EQ(guide->height(), 2);
  EXPECT_EQ(guide->width(), panel.width());
  panel.AdjustEdge(false);
  EXPECT_FALSE(guide->isVisible());
  // The user drags the edge 100 pixels up: the bottom pane grows by 100.
  CAdjustEdgeCtrl* edge = nullptr;
  for (QWidget* w : panel.findChildren<QWidget*>())
    if (auto* e = dynamic_cast<CAdjustEdgeCtrl*>(w)) edge = e;
  ASSERT_NE(edge, nullptr);
  const QPoint start = edge->mapToGlobal(QPoint(300, 2));
  Mouse(*edge, QEvent::MouseButtonPress, start);
  Mouse(*edge, QEvent::MouseMove, start + QPoint(0, -100));
  Mouse(*edge, QEvent::MouseButtonRelease, start + QPoint(0, -100));
  EXPECT_EQ(panel.GetPaneHeight(), 325);
  EXPECT_TRUE(suitetest::WaitForGui([&] { return tabs->geometry().top() == 600 - 325; }))
      << "the panes are laid out again after the release";
  // Below 50 pixels it becomes half the client height.
  panel.SetPaneHeight(49);
  panel.LayoutPanes();
  EXPECT_EQ(panel.GetPaneHeight(), 300);
  EXPECT_EQ(tabs->geometry().top(), 300);
}

TEST(ModelRunDlgGui, TheFactoryOpensAPanelAndItsHandleClosesIt) {
  Panel fixture;
  QWidget owner;
  ModelRunWindows windows([&owner] { return &owner; }, [&fixture] { return fixture.Sources(); });
  std::unique_ptr<StrategyRunPanel> handle = windows.CreateRunPanel(1, Model(), "ma_rb2505_5分钟", "ma  rb2505");
  ASSERT_NE(handle, nullptr);
  QPointer<CModelRunDlg> panel;
  for (QWidget* w : owner.findChildren<QWidget*>())
    if (auto* p = dynamic_cast<CModelRunDlg*>(w)) panel = p;
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->GetRunParam().strCode, "rb2505");
  EXPECT_EQ(panel->Grid()->model()->rowCount(), 6);
  panel->close();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(panel->ChartTimerStretched());
  handle->ShowAgain();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(panel->ChartTimerStretched());
  // Minimised the chart's refresh is stretched; restored it is back.
  panel->setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(panel->ChartTimerStretched());
  panel->setWindowState(Qt::WindowNoState);
  EXPECT_FALSE(panel->ChartTimerStretched());
  // While it shows, its 2-second refresh takes a new fill.
  fixture.fills.insert(fixture.fills.begin(), Fill(4, "平多", 3510, 1, 40));
  EXPECT_TRUE(suitetest::WaitForGui([&] { return panel->Grid()->model()->rowCount() == 7; }));
  handle.reset();
  EXPECT_TRUE(panel.isNull());
}
