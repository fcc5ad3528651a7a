// The history playback's chart pane, made from the focused chart's layout:
// its K-line and indicators are made in the history mode the playback steps
// compute (an ordinary page's chart keeps the real-time mode), so the replay
// reaches its bars and strategies instead of the live quotes; the minute and
// tick charts' saved lists are the playback's too. What the user draws during
// a playback stays the playback's and never reaches the live chart's file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <functional>

#include "foundation/jsonconfig.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "platform/fileio.h"
#include "strategyhost/host.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/window_bus.h"
#include "workspace/custom_graph.h"
#include "workspace/graph_pane_factory.h"
#include "workspace/page_window.h"
#include "workspace/tool_data.h"
#include "workspace/workspace_manager.h"
#include "../chart_setup.h"

namespace {

// A chart pane made in the history data mode (the playback page's, by the
// page store's two ways of making it) computes its instances in the history
// mode and never asks the chart for earlier bars; a real-time pane and a page
// file's chart keep the real-time mode and the chart's loading of history.
TEST(PlaybackChartPane, AHistoryModePaneComputesInTheHistoryModeAndNeverAsksForEarlierBars) {
  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  charttest::OpenChartInstall(install, copies);
  {
    GraphPaneFactory factory(charttest::Catalogue);
    QWidget parent;
    const Json::Value layout = charttest::ChartObject("rb2505", 1);
    const auto request = [](int dataMode) { return GraphPaneRequest{dataMode, 1, 60, false, "中金所", "rb2505"}; };
    using Make = std::function<std::unique_ptr<PaneWindow>(const PaneWindowPlace&)>;
    const struct {
      const char* what;
      Make make;
      int hrType;
      bool asks;
      std::size_t indicators;
    } kPanes[] = {
        {"the playback page's chart (CreateGraphPaneFromJson, mode 1)",
         [&](const PaneWindowPlace& p) { return factory.MakeGraphFromPlayback(1, layout, "rb2505", p); }, HIS_DATA,
         false, 3},  // K线, MA and MAOBV
        {"CreateGraphPane in mode 1", [&](const PaneWindowPlace& p) { return factory.MakeGraph(request(1), p); },
         HIS_DATA, false, 1},
        {"CreateGraphPane in mode 2", [&](const PaneWindowPlace& p) { return factory.MakeGraph(request(2), p); },
         REAL_DATA, true, 1},
        {"an ordinary page's chart", [&](const PaneWindowPlace& p) { return factory.MakeGraphFromPage(layout, p); },
         REAL_DATA, true, 3},
    };
    for (const auto& row : kPanes) {
      std::unique_ptr<PaneWindow> pane = row.make(PaneWindowPlace{&parent, 100});
      ASSERT_NE(pane, nullptr) << row.what;
      CQRXCustomGraph* graph = pane->Graph();
      ASSERT_NE(graph, nullptr) << row.what;
      EXPECT_EQ(graph->m_bAutoLoadHistory, row.asks) << row.what;
      const auto& indicators = graph->m_graph.m_instr.arryIndicator;
      ASSERT_EQ(indicators.size(), row.indicators) << row.what;
      for (const IndicatorInfo* indicator : indicators) {
        const PolicyInstanceInfo* instance = Pm_GetPolicyInfo(graph->OwnerKey(), indicator->indicatorID);
        ASSERT_NE(instance, nullptr) << row.what << " " << indicator->chName;
        EXPECT_EQ(instance->hrType, row.hrType) << row.what << " " << indicator->chName;
      }
    }
  }
  charttest::CloseChartInstall();
}

// A minute or tick chart's object with MA saved in the list of its type.
Json::Value TypedObject(int graphType, bool withList) {
  Json::Value page = charttest::ChartObject("rb2505", 1, false);
  page["graphType"] = graphType;
  if (withList) {
    Json::Value ma;
    ma["chName"] = "MA 移动平均线";
    ma["numShowRect"] = 0;
    Json::Value line;
    line["lcolor"] = 255;
    line["lstyle"] = 1;
    line["lwidth"] = 2;
    line["targetStyle"] = 2;
    ma["arryTarget"].append(line);
    page["chief"][graphType == 1 ? "idctrArryMinute" : "idctrArryTick"].append(ma);
  }
  return page;
}

TEST(PlaybackChartPane, TheMinuteAndTickChartsOfThePlaybackTakeTheirSavedListsInTheHistoryMode) {
  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  charttest::OpenChartInstall(install, copies);
  {
    GraphPaneFactory factory(charttest::Catalogue);
    QWidget parent;
    const struct {
      const char* what;
      int graphType;
      bool withList;
      bool playback;
      std::vector<std::string> names;
      int hrType;
      int cycle;  // the bar length the instances are bound to
    } kPanes[] = {
        {"playback minute chart, saved list", 1, true, true, {"MA 移动平均线"}, HIS_DATA, 60},
        {"playback minute chart, no list", 1, false, true, {"K线"}, HIS_DATA, 60},
        {"live minute chart, saved list", 1, true, false, {"K线"}, REAL_DATA, 60},
        {"playback tick chart, saved list", 2, true, true, {"MA 移动平均线"}, HIS_DATA, 0},
        {"playback tick chart, no list", 2, false, true, {"K线"}, HIS_DATA, 0},
        {"live tick chart, saved list", 2, true, false, {"K线"}, REAL_DATA, 0},
    };
    for (const auto& row : kPanes) {
      const PaneWindowPlace place{&parent, 100};
      const Json::Value object = TypedObject(row.graphType, row.withList);
      std::unique_ptr<PaneWindow> pane =
          row.playback ? factory.MakeGraphFromPlayback(CQRXCustomGraph::kHisData, object, "rb2505", place)
                       : factory.MakeGraphFromPage(object, place);
      CQRXCustomGraph* graph = pane->Graph();
      ASSERT_NE(graph, nullptr) << row.what;
      EXPECT_EQ(graph->m_graphType, row.graphType) << row.what;
      const auto& list =
          row.graphType == 1 ? graph->m_graph.m_instr.arryIndicatorMinute : graph->m_graph.m_instr.arryIndicator;
      std::vector<std::string> names;
      for (const IndicatorInfo* indicator : list) names.push_back(indicator->chName);
      EXPECT_EQ(names, row.names) << row.what;
      for (const IndicatorInfo* indicator : list) {
        const PolicyInstanceInfo* instance = Pm_GetPolicyInfo(graph->OwnerKey(), indicator->indicatorID);
        ASSERT_NE(instance, nullptr) << row.what;
        EXPECT_EQ(instance->hrType, row.hrType) << row.what;
        ASSERT_FALSE(instance->formulaDataVec.empty()) << row.what;
        EXPECT_EQ(instance->formulaDataVec.front()->m_dlt, row.cycle) << row.what;
        EXPECT_EQ(instance->formulaDataVec.front()->m_Exchange_Code, "rb2505") << row.what;
      }
      if (row.playback && row.withList) {
        // The saved line's look, its drawing style too.
        const IndicatorProperty& line = list.front()->arryTarget[0];
        EXPECT_EQ(line.lcolor, 255) << row.what;
        EXPECT_EQ(static_cast<int>(line.lstyle), 1) << row.what;
        EXPECT_EQ(line.lwidth, 2u) << row.what;
        EXPECT_EQ(static_cast<int>(line.targetStyle), 2) << row.what;
      }
    }
  }
  charttest::CloseChartInstall();
}

TEST(PlaybackChartPane, ALineDrawnDuringAPlaybackIsThePlaybacksAndNeverReachesTheLiveChartsFile) {
  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  charttest::OpenChartInstall(install, copies);
  {
    CQRXWnd window(nullptr, std::make_shared<GraphPaneFactory>(charttest::Catalogue));
    window.resize(1000, 600);
    window.show();
    window.NewPage(-1);
    ASSERT_TRUE(window.ReplacePaneWithGraphJson(2, "rb2505", charttest::ChartObject("rb2505", 5, false)));
    CQRXCustomGraph* live = window.WorkSpace().CurrentPage()->panes[0].pWnd->Graph();
    // The user's earlier line on the live 5-minute chart, in its file.
    ToolTwoPointItem earlier;
    earlier.points = {ToolPoint{1741050000, 3500}, ToolPoint{1741053600, 3520}};
    ASSERT_NE(live->m_graph.m_pToolData, nullptr);
    live->m_graph.m_pToolData->arryLine.push_back(earlier);
    ASSERT_TRUE(live->SaveToolData());
    const ToolDataSet* liveEntry = live->m_graph.m_pToolData;
    const std::size_t liveLines = liveEntry->arryLine.size();
    const std::string file = install / ToolData_RelativePath("u1", "rb2505", 300);
    const std::string before = *plat::ReadWholeFile(file);

    // The playback page, as the playback command builds it from the focused chart.
    Json::Value layout;
    live->GetPageJson(layout);
    ASSERT_EQ(window.WorkSpace().addNewWorkSpace(kPagePlayback, -1, 0, 0, window.width(), window.height()), 1);
    window.WorkSpace().CreateGraphPaneFromJson(0, CQRXCustomGraph::kHisData, layout, "rb2505");
    window.RebuildPanes();
    PaneRect& pane = window.WorkSpace().CurrentPage()->panes.at(0);
    CQRXCustomGraph* playback = pane.pWnd->Graph();
    ASSERT_NE(playback, nullptr);
    ASSERT_NE(playback->m_graph.m_pToolData, nullptr);
    EXPECT_NE(playback->m_graph.m_pToolData, liveEntry);
    EXPECT_TRUE(playback->m_graph.m_pToolData->arryLine.empty()) << "the playback loads no drawings";

    // The replayed bars, so the clicks land on bars (a press where no bar is places nothing).
    const std::vector<TickValue> bars = charttest::SampleBars("rb2505", "rb2505", 5);
    ASSERT_TRUE(Kline_AddHisKbar(playback->SeriesKey(), false, bars.data(), static_cast<int>(bars.size())));
    Pm_ReCalAllHisFormula(playback->OwnerKey(), CQRXCustomGraph::kHisData);
    playback->update();
    ASSERT_TRUE(suitetest::WaitForGui([&] { return playback->FramesPainted() > 0 && playback->m_graph.m_nBarCount >= 30; }));

    // The user draws a line on the playback chart: the line tool, two clicks.
    pane.bFocus = true;
    window.SetDrawTool(0);
    ASSERT_EQ(playback->m_nToolType, 1);
    QTest::mouseClick(playback, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseClick(playback, Qt::LeftButton, {}, QPoint(420, 260));
    QApplication::processEvents();
    // The chart tells its items changed, then the cycle is switched away and back.
    WindowBus::Instance().Send(&window, WindowMessage(WND_CHART_NOTICE, kNoticeToolItems));
    window.ChangeFocusedGraphCycle(15, 60);
    window.ChangeFocusedGraphCycle(5, 60);

    // Present in the playback's own state ...
    ASSERT_NE(playback->m_graph.m_pToolData, nullptr);
    EXPECT_NE(playback->m_graph.m_pToolData, ToolData_Store().FindToolData("rb2505", 300));
    ASSERT_EQ(playback->m_graph.m_pToolData->arryLine.size(), 1u);
    EXPECT_EQ(playback->m_graph.m_pToolData->arryLine[0].kind, 0);
    // ... absent from the live chart's entry and file.
    EXPECT_EQ(liveEntry->arryLine.size(), liveLines);
    EXPECT_EQ(*plat::ReadWholeFile(file), before);
    Json::Value root;
    ASSERT_TRUE(Json_ReadFile(file, root));
    ASSERT_EQ(root["arryLine"].size(), 1u);
    EXPECT_EQ(root["arryLine"][0]["price2"].asDouble(), 3520);
    EXPECT_FALSE(std::filesystem::exists(install / ToolData_RelativePath("u1", "rb2505", 900)));

    // A switch to the minute chart and back leaves the pane the playback's.
    window.SetFocusedGraphType(1);
    window.SetFocusedGraphType(0);
    EXPECT_EQ(playback->m_nPlaybackMode, 1);
    ASSERT_NE(playback->m_graph.m_pToolData, nullptr);
    EXPECT_EQ(playback->m_graph.m_pToolData->arryLine.size(), 1u);
    ASSERT_FALSE(playback->m_graph.m_instr.arryIndicator.empty());
    for (const IndicatorInfo* indicator : playback->m_graph.m_instr.arryIndicator) {
      const PolicyInstanceInfo* instance = Pm_GetPolicyInfo(playback->OwnerKey(), indicator->indicatorID);
      ASSERT_NE(instance, nullptr);
      EXPECT_EQ(instance->hrType, HIS_DATA) << indicator->chName;
    }
    EXPECT_EQ(*plat::ReadWholeFile(file), before);
  }
  charttest::CloseChartInstall();
}

}  // namespace
