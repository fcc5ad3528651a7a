// The history playback's chart pane, made from the focused chart's layout:
// its K-line and indicators are made in the history mode the playback steps
// compute (an ordinary page's chart keeps the real-time mode), so the replay
// reaches its bars and strategies instead of the live quotes.
#include <gtest/gtest.h>

#include <QWidget>

#include "strategyhost/host.h"
#include "testing/suite_test.h"
#include "workspace/custom_graph.h"
#include "workspace/graph_pane_factory.h"
#include "../chart_setup.h"

namespace {

TEST(PlaybackChartPane, ThePlaybackLayoutsInstancesComputeInTheHistoryMode) {
  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  charttest::OpenChartInstall(install, copies);
  {
    GraphPaneFactory factory(charttest::Catalogue);
    QWidget parent;
    const Json::Value layout = charttest::ChartObject("rb2505", 1);
    const struct {
      const char* what;
      bool playback;
      int hrType;
    } kPanes[] = {
        {"the playback page's chart", true, HIS_DATA},
        {"an ordinary page's chart", false, REAL_DATA},
    };
    for (const auto& row : kPanes) {
      const PaneWindowPlace place{&parent, 100};
      std::unique_ptr<PaneWindow> pane =
          row.playback ? factory.MakeGraphFromPlayback(CQRXCustomGraph::kHisData, layout, "rb2505", place)
                       : factory.MakeGraphFromPage(layout, place);
      ASSERT_NE(pane, nullptr) << row.what;
      CQRXCustomGraph* graph = pane->Graph();
      ASSERT_NE(graph, nullptr) << row.what;
      const auto& indicators = graph->m_graph.m_instr.arryIndicator;
      ASSERT_EQ(indicators.size(), 3u) << row.what;  // K线, MA and MAOBV
      for (const IndicatorInfo* indicator : indicators) {
        const PolicyInstanceInfo* instance = Pm_GetPolicyInfo(graph->OwnerKey(), indicator->indicatorID);
        ASSERT_NE(instance, nullptr) << row.what << " " << indicator->chName;
        EXPECT_EQ(instance->hrType, row.hrType) << row.what << " " << indicator->chName;
      }
    }
  }
  charttest::CloseChartInstall();
}

}  // namespace
