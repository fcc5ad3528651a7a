// The tick chart: a page whose chart the user switched to ticks (what the
// main window's 3009 asks of the page window), saved on the way to another
// page and opened again from its tab, then fed quotes as the data thread and
// the chart queue hand them: the close line of the ticks and the lots each
// tick traded in the volume window (tick_chart.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <thread>

#include "marketdata/tickregistry.h"
#include "strategyhost/host.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "workspace/custom_graph.h"
#include "workspace/graph_pane_factory.h"
#include "workspace/page_window.h"
#include "../chart_setup.h"

namespace fs = std::filesystem;

namespace {

// The chart catalogue with the shipped volume module.
IndicatorCategoryList TickCatalogue() {
  IndicatorCategoryList list = charttest::Catalogue();
  list[3].list.push_back(charttest::ShippedEntry(3, "VOL", "Vol 成交量", false));
  return list;
}

class TickChart : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::OpenChartInstall(install, copies);
    fs::copy_file(suitetest::BuiltSuiteDir() + "/system/formula/standard/VOL.so",
                  install / "system/formula/standard/VOL.so");
    charttest::UseChartServers(servers);
    window = std::make_unique<CQRXWnd>(nullptr, std::make_shared<GraphPaneFactory>(TickCatalogue));
  }
  void TearDown() override {
    window.reset();
    charttest::CloseChartInstall();
  }
  PageLayoutRecord* Page() { return window->WorkSpace().CurrentPage(); }
  CQRXCustomGraph* Chart() {
    PageLayoutRecord* page = Page();
    return page && !page->panes.empty() && page->panes[0].pWnd ? page->panes[0].pWnd->Graph() : nullptr;
  }

  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  suitetest::SuiteServer servers{suitetest::SuiteServer::Options::LatestOnHistoryPort()};
  std::unique_ptr<CQRXWnd> window;
};

TEST_F(TickChart, ATickChartPageShowsItsTicksAndTheLotsEachTraded) {
  window->resize(1000, 600);
  window->show();
  window->NewPage(-1);
  const std::string tickPage = Page()->name;
  ASSERT_TRUE(window->ReplacePaneWithGraphJson(2, "rb2505", charttest::ChartObject("rb2505", 1, false)));
  Page()->panes[0].bFocus = true;
  window->SetFocusedGraphType(2);
  ASSERT_EQ(Chart()->m_graphType, 2);
  window->NewPage(-1);  // the tick page is written on the way
  ASSERT_NE(Page()->name, tickPage);

  // The user clicks the tick page's tab: the page comes back from its file.
  CPageTabBar tabs(*window, nullptr);
  tabs.resize(400, 30);
  tabs.show();
  ASSERT_EQ(tabs.tabText(0).toStdString(), tickPage);
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center());
  ASSERT_EQ(Page()->name, tickPage);
  CQRXCustomGraph* chart = Chart();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->m_graphType, 2);
  const auto& shown = chart->m_graph.m_instr.arryIndicator;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_STREQ(shown[0]->chName, "K线");
  EXPECT_EQ(shown[0]->numShowRect, 0u);
  EXPECT_STREQ(shown[1]->chName, "Vol 成交量");
  EXPECT_EQ(shown[1]->numShowRect, 1u);  // the volume module draws below the prices
  ASSERT_GT(shown[1]->nArryTargetSize, 0);
  EXPECT_EQ(static_cast<int>(shown[1]->arryTarget[0].lstyle), 2);
  EXPECT_EQ(shown[1]->arryTarget[0].lcolor, 0x00FFFF);
  for (const IndicatorInfo* i : shown) {
    const PolicyInstanceInfo* instance = Pm_GetPolicyInfo(chart->OwnerKey(), i->indicatorID);
    ASSERT_NE(instance, nullptr) << i->chName;
    EXPECT_EQ(instance->hrType, REAL_DATA) << i->chName;
  }

  // Quotes of a quiet morning: a price that wanders, a few lots a tick.
  constexpr int kTicks = 150;
  std::vector<QuoteRecord> quotes;
  std::vector<double> lots;
  double total = 52000;
  for (int n = 0; n < kTicks; ++n) {
    QuoteRecord q{};
    std::strncpy(q.instrumentCode, "rb2505", sizeof q.instrumentCode - 1);
    std::strncpy(q.exchangeCode, "SHFE", sizeof q.exchangeCode - 1);
    q.tradeTime = 1741053420 + 2.0 * n;  // 2025-03-04 from 09:57, a tick every two seconds
    q.close = 3500 + (n * 7) % 23 - 11 + n / 10;
    lots.push_back(1 + (n * 5) % 9);
    total += lots.back();
    q.volume = total;
    q.open = q.high = q.low = q.close;
    q.bidPrice[0] = q.close - 1;
    q.askPrice[0] = q.close + 1;
    q.preSettlement = 3490;
    quotes.push_back(q);
  }
  // The data thread updates the chart's instances; the chart queue hands each quote to the page.
  std::thread feed([&] {
    for (const QuoteRecord& q : quotes) {
      TickValue tick;
      Data_QuoteToTick(q, tick);
      Pm_UpdatePolicy(chart->OwnerKey(), tick);
      window->DispatchTick(q);
    }
  });
  feed.join();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return chart->QuotesReceived() == kTicks; }));

  // One record a tick in the K-line instance, at the tick's price.
  Pm_Lock();
  const std::vector<TickValue>* ticks = shown[0]->arryTarget[0].KBarTypeVecPtr;
  const std::vector<CurveType>* volume = shown[1]->arryTarget[0].CurveTypeVecPtr;
  ASSERT_NE(ticks, nullptr);
  ASSERT_NE(volume, nullptr);
  const std::vector<TickValue> series = *ticks;
  const std::vector<CurveType> column = *volume;
  Pm_Unlock();
  ASSERT_EQ(series.size(), static_cast<size_t>(kTicks));
  for (int n : {0, 1, 77, kTicks - 1}) {
    EXPECT_DOUBLE_EQ(series[static_cast<size_t>(n)].close, quotes[static_cast<size_t>(n)].close) << n;
    EXPECT_DOUBLE_EQ(series[static_cast<size_t>(n)].tradeTime, quotes[static_cast<size_t>(n)].tradeTime) << n;
  }
  // The volume column: the lots traded since the tick before; the first
  // tick's are not known, it has no column.
  ASSERT_EQ(column.size(), static_cast<size_t>(kTicks));
  EXPECT_FALSE(column[0].m_value > 0) << column[0].m_value;
  for (int n : {1, 2, 50, kTicks - 1}) EXPECT_DOUBLE_EQ(column[static_cast<size_t>(n)].m_value, lots[static_cast<size_t>(n)]) << n;

  chart->update();
  const int before = chart->FramesPainted();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return chart->FramesPainted() > before && chart->m_graph.m_nBarCount == kTicks; }));
  suitetest::SaveScreenshotIn("workspace", "tick_chart", *window);
}

}  // namespace
