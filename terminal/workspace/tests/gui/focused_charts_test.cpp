// The page window's operations on its focused rb2505 chart panes: the first
// chart focused when none is, the messages without a chart, F5, the playback
// page's one "ADDTIME", the draw-line order sides, the tool modes beside a
// quote list (tool_mode.png), the words that switch charts and 17003.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>

#include <filesystem>

#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "strategyhost/host.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"
#include "workspace/custom_graph.h"
#include "workspace/focused_charts.h"
#include "workspace/graph_pane_factory.h"
#include "workspace/page_window.h"
#include "workspace/page_words.h"
#include "workspace/tool_data.h"
#include "../chart_setup.h"

namespace {

using Names = std::vector<std::string>;

// A quote list stand-in a trader can recognise: a few rows of a table.
class ListPane : public PaneWindow {
 public:
  explicit ListPane(const PaneWindowPlace& place) : m_id(place.id), m_table(new QTableWidget(4, 3, qobject_cast<QWidget*>(place.parent))) {
    m_table->setHorizontalHeaderLabels({"合约", "最新价", "涨跌"});
    const char* rows[4][3] = {{"rb2505", "3521", "+12"}, {"rb2510", "3498", "+9"}, {"hc2505", "3610", "-4"}, {"i2505", "812.5", "+3.5"}};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) m_table->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
    m_table->horizontalHeader()->setStretchLastSection(true);
  }
  ~ListPane() override { delete m_table.data(); }
  int Kind() const override { return PANE_LIST; }
  int ControlId() const override { return m_id; }
  Json::Value PaneObject() override { return Json::Value(); }
  QWidget* Widget() override { return m_table.data(); }

 private:
  int m_id;
  QPointer<QTableWidget> m_table;
};

class ChartsAndLists : public GraphPaneFactory {
 public:
  ChartsAndLists() : GraphPaneFactory(charttest::Catalogue) {}
  std::unique_ptr<PaneWindow> MakeList(const Json::Value&, const PaneWindowPlace& place) override {
    return std::make_unique<ListPane>(place);
  }
};

class FocusedCharts : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::OpenChartInstall(install, copies);
    charttest::UseChartServers(servers);
    window = std::make_unique<CQRXWnd>(&frame, std::make_shared<ChartsAndLists>());
    window->resize(1200, 700);
    PageWordServices services;
    services.pickSide = [this](int mode) {
      modes.push_back(mode);
      return sideAnswer;
    };
    window->SetWordServices(std::move(services));
    WindowBus::Instance().Attach(&frame, [this](const WindowMessage& m) {
      if (m.message != WND_PAGE_TO_MAIN) toFrame.push_back(std::to_string(m.message) + " " + m.word);
      return std::intptr_t{0};
    });
  }
  void TearDown() override {
    window.reset();
    charttest::CloseChartInstall();
  }
  PageLayoutRecord* Page() { return window->WorkSpace().CurrentPage(); }
  // Page of `type`; pane i gets a chart when charts[i] (at minutes 1).
  void MakePage(int type, const std::vector<bool>& charts) {
    window->NewPage(type);
    window->ComputePaneRects();
    const std::vector<gdi::RECT> rects = window->Geometry().PaneRects();
    for (std::size_t i = 0; i < rects.size() && i < charts.size(); ++i) {
      if (!charts[i]) continue;
      window->SetClickPoint({rects[i].left + 10, rects[i].top + 10});
      ASSERT_TRUE(window->ReplacePaneWithGraphJson(2, "rb2505", charttest::ChartObject("rb2505", 1, false)));
    }
    for (PaneRect& pane : Page()->panes) pane.bFocus = false;
  }
  CQRXCustomGraph* Chart(int pane) { return Page()->panes.at(static_cast<std::size_t>(pane)).pWnd->Graph(); }
  bool Focused(int pane) { return Page()->panes.at(static_cast<std::size_t>(pane)).bFocus; }
  Names Prompts() const {
    Names texts;
    for (const MessageBoxRequest& r : answers->messageBoxes) texts.push_back(r.text);
    return texts;
  }

  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  suitetest::SuiteServer servers{suitetest::SuiteServer::Options::LatestOnHistoryPort()};
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope{answers};
  QWidget frame;  // the page window's parent (the main window's place)
  std::unique_ptr<CQRXWnd> window;
  Names toFrame;
  std::vector<int> modes;
  int sideAnswer = 0;
};

TEST_F(FocusedCharts, WithoutFocusTheFirstChartIsFocusedAndChanged) {
  MakePage(0, {false, true});  // an empty pane, then a chart
  const std::size_t history = Page()->panes[1].vecHistory.size();
  EXPECT_EQ(window->ChangeFocusedGraphCycle(5, 60), 1);
  EXPECT_EQ(Chart(1)->m_graph.m_nCycleValue, 5);
  EXPECT_EQ(Chart(1)->m_graph.m_nCycleUnit, 60);
  EXPECT_TRUE(Focused(1));
  EXPECT_FALSE(Focused(0));
  EXPECT_EQ(Page()->panes[1].vecHistory.size(), history + 1) << "Back brings the 1-minute chart";
  EXPECT_TRUE(Prompts().empty());
  EXPECT_TRUE(toFrame.empty()) << "not the playback page";
}

TEST_F(FocusedCharts, WithoutAChartTheOperationsSayWhatIsNeeded) {
  MakePage(-1, {false});
  window->SetFocusedGraphType(1);
  EXPECT_EQ(Prompts(), (Names{CQRXWnd::kNeedChartText}));
  answers->messageBoxes.clear();
  window->ToggleFocusedGraphSignals();
  EXPECT_EQ(Prompts(), (Names{CQRXWnd::kNeedChartText, CQRXWnd::kNeedChartSignalText}));
  answers->messageBoxes.clear();
  window->ToggleFocusedGraphInverted();
  EXPECT_EQ(window->GetFocusedGraphType(), 0);
  EXPECT_TRUE(Prompts().empty()) << "these two tell nothing";
  // 17001 tells the statistics click.
  WindowBus::Instance().Send(window.get(), WindowMessage(WND_CHART_NOTICE, kNoticeStatistics));
  EXPECT_EQ(Prompts(), (Names{"点击统计"}));
  // 全删 without any pane (the page closed): no pane to focus.
  answers->messageBoxes.clear();
  WindowBus::Instance().Send(window.get(), WindowMessage(WND_PAGE_STORE_WORDS, 0, "DEL_NOSHOW", Page()->name));
  ASSERT_EQ(Page(), nullptr);
  window->DeleteFocusedDrawings();
  EXPECT_EQ(Prompts(), (Names{CQRXWnd::kNoFocusText}));
}

TEST_F(FocusedCharts, F5SwitchesBetweenMinuteAndKLineCharts) {
  MakePage(-1, {true});
  const auto f5 = [&] { window->SetFocusedGraphType(FocusedCharts_F5Type(window->GetFocusedGraphType())); };
  const struct {
    int from;
    int to;
  } cases[] = {{0, 1}, {1, 0}, {2, 1}};
  for (const auto& c : cases) {
    window->SetFocusedGraphType(c.from);
    ASSERT_EQ(Chart(0)->m_graphType, c.from);
    f5();
    EXPECT_EQ(Chart(0)->m_graphType, c.to) << "from " << c.from;
  }
}

TEST_F(FocusedCharts, ACycleChangeOnThePlaybackPageSendsOneAddTime) {
  MakePage(0, {true, true});
  Page()->name = kPagePlayback;
  Page()->panes[0].bFocus = Page()->panes[1].bFocus = true;
  window->ChangeFocusedGraphCycle(15, 60);
  EXPECT_EQ(Chart(0)->m_graph.m_nCycleValue, 15);
  EXPECT_EQ(Chart(1)->m_graph.m_nCycleValue, 15);
  EXPECT_EQ(toFrame, (Names{"2025 ADDTIME"}));
}

TEST_F(FocusedCharts, GenericCloseAndReverseTakeTheSideOfThePosition) {
  MakePage(0, {true, true});
  Page()->panes[0].bFocus = true;
  OrderMarkEntry summary;
  Chart(0)->m_graph.m_pOrderData = &summary;
  const struct {
    int kind, longVolume, shortVolume, answer, expected, askedMode;
  } cases[] = {
      {10, 0, 3, 0, 12, 0}, {10, 3, 0, 0, 11, 0}, {10, 3, 3, 1, 11, 1}, {10, 3, 3, 2, 12, 1}, {10, 3, 3, 0, 10, 1},
      {13, 0, 3, 0, 15, 0}, {13, 3, 0, 0, 14, 0}, {13, 3, 3, 1, 14, 2}, {13, 3, 3, 2, 15, 2}, {13, 3, 3, 0, 13, 2},
      {10, 0, 0, 1, 10, 0}, {13, 0, 0, 1, 13, 0}, {2, 3, 0, 1, 2, 0},
  };
  for (const auto& c : cases) {
    summary.longLine.volume = c.longVolume;
    summary.shortLine.volume = c.shortVolume;
    sideAnswer = c.answer;
    modes.clear();
    DrawOrderLine order;
    order.kind = c.kind;
    window->ResolveLineOrderKind(&order);
    EXPECT_EQ(order.kind, c.expected) << c.kind << " long " << c.longVolume << " short " << c.shortVolume;
    EXPECT_EQ(modes, c.askedMode ? std::vector<int>{c.askedMode} : std::vector<int>{}) << c.kind;
  }
  // A focused chart without a position summary is skipped.
  Chart(0)->m_graph.m_pOrderData = nullptr;
  DrawOrderLine order;
  order.kind = 10;
  window->ResolveLineOrderKind(&order);
  EXPECT_EQ(order.kind, 10);
}

TEST_F(FocusedCharts, AToolModeDisablesTheListsAndSetsTheFlagOnlyWithACharts) {
  // A page of quote lists only: disabled, but no tool mode.
  window->NewPage(-1);
  window->SetClickPoint({20, 20});
  window->InsertListPane();
  QWidget* onlyList = Page()->panes[0].pWnd->Widget();
  window->SetDrawTool(3);
  EXPECT_FALSE(onlyList->isEnabled());
  EXPECT_FALSE(window->ToolMode());
  window->LeaveToolMode();
  EXPECT_TRUE(onlyList->isEnabled());

  // A chart beside a list: the chart waits with tool 4, the list is disabled.
  frame.resize(1200, 700);
  frame.show();
  MakePage(0, {true, false});
  window->SetClickPoint({900, 300});
  window->InsertListPane();
  QWidget* list = Page()->panes[1].pWnd->Widget();
  const std::vector<TickValue> bars = charttest::SampleBars("rb2505", "rb2505", 1);
  ASSERT_TRUE(Kline_AddHisKbar(Chart(0)->SeriesKey(), false, bars.data(), static_cast<int>(bars.size())));
  Pm_ReCalAllHisFormula(Chart(0)->OwnerKey(), CQRXCustomGraph::kRealData);
  window->SetDrawTool(3);
  EXPECT_EQ(Chart(0)->m_nToolType, 4);
  EXPECT_FALSE(list->isEnabled());
  EXPECT_TRUE(window->ToolMode());
  Chart(0)->update();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return Chart(0)->FramesPainted() > 0; }));
  suitetest::SaveScreenshotIn("words", "tool_mode", window->grab().toImage());
  // The placed item ends the mode.
  WindowBus::Instance().Send(window.get(), PageWord_Event(WND_CHART_WORDS, "TOOL_DOWN", static_cast<CQRXStockGraphCtrl*>(Chart(0))));
  EXPECT_EQ(Chart(0)->m_nToolType, 0);
  EXPECT_TRUE(list->isEnabled());
  EXPECT_FALSE(window->ToolMode());
  // A signal mode: tool 23 with the pending signal.
  window->EnterSignalMode(101);
  EXPECT_EQ(Chart(0)->m_nToolType, kToolSignal);
  EXPECT_EQ(Graph_ControlShared().signalKind, 101);
  WindowBus::Instance().Send(window.get(), PageWord_Event(WND_CHART_WORDS, "SIGNAL_DOWN", static_cast<CQRXStockGraphCtrl*>(Chart(0))));
  EXPECT_FALSE(window->ToolMode());
}

TEST_F(FocusedCharts, WordsSwitchTheChartsTheyAreFor) {
  MakePage(0, {true, true});
  window->ComputePaneRects();
  const std::vector<gdi::RECT> rects = window->Geometry().PaneRects();
  // A contract dragged from a list and let go over pane 1's chart.
  QWidget list(window.get());
  list.setGeometry(rects[0].left + 10, rects[0].top + 10, 100, 100);
  const QPoint inList = list.mapFrom(window.get(), QPoint(rects[1].left + 50, rects[1].top + 50));
  WindowBus::Instance().Send(window.get(), PageWord_Keyword(WND_QUOTE_LIST_WORDS, "MODIFYGRAPH",
                                                            DraggedContractRecord{&list, inList.x(), inList.y(), "rb2510"}));
  EXPECT_EQ(Chart(1)->m_graph.m_instr.contractCode, "rb2510");
  EXPECT_EQ(Chart(0)->m_graph.m_instr.contractCode, "rb2505");
  // A list's current row: the linked chart follows; without one, the first chart.
  const auto modifyCode = [&](const std::string& code) {
    CPublicDefine::GetInstance().SetSelectedContract(code);
    WindowBus::Instance().Send(window.get(), PageWord_Keyword(WND_QUOTE_LIST_WORDS, "Modify_Code", static_cast<QObject*>(&list)));
  };
  Chart(1)->m_graph.m_bLinkWnd = true;
  modifyCode("rb2505");
  EXPECT_EQ(Chart(1)->m_graph.m_instr.contractCode, "rb2505");
  Chart(1)->m_graph.m_bLinkWnd = false;
  modifyCode("rb2510");
  EXPECT_EQ(Chart(0)->m_graph.m_instr.contractCode, "rb2510");
  EXPECT_EQ(Chart(1)->m_graph.m_instr.contractCode, "rb2505");
  // A click on a chart focuses its pane alone, whichever of its types the sender names.
  WindowBus::Instance().Send(window.get(), PageWord_Event(WND_CHART_WORDS, "BUTTON_DOWN", static_cast<CQRXStockGraphCtrl*>(Chart(1))));
  EXPECT_TRUE(Focused(1));
  EXPECT_FALSE(Focused(0));
  WindowBus::Instance().Send(window.get(), PageWord_Event(WND_CHART_WORDS, "BUTTON_DOWN", Chart(0)));
  EXPECT_TRUE(Focused(0));
  EXPECT_FALSE(Focused(1));
}

TEST_F(FocusedCharts, NoticeToolItemsSavesTheFocusedChartsDrawings) {
  MakePage(0, {true, true});
  Page()->panes[1].bFocus = true;
  for (int pane : {0, 1}) {
    ASSERT_NE(Chart(pane)->m_graph.m_pToolData, nullptr);
    ToolTwoPointItem line;
    line.points = {ToolPoint{1000, 3500.0}, ToolPoint{2000, 3510.0}};
    Chart(pane)->m_graph.m_pToolData->arryLine.push_back(line);
  }
  const std::string file =
      File_GetInstallDir() + ToolData_RelativePath(CFuturesInstrumentInfo::GetUserId(), "rb2505", 60);
  std::filesystem::remove(file);
  EXPECT_EQ(WindowBus::Instance().Send(window.get(), WindowMessage(WND_CHART_NOTICE, kNoticeToolItems)), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
}

}  // namespace
