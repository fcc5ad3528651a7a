// The minute chart dialog over a recording host and a stand-in pane.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <filesystem>
#include <set>

#include "../recording_minute_host.h"
#include "chartdialogs/minute_dlg.h"
#include "gui_fixture.h"
#include "testing/gui_test.h"

namespace {

constexpr std::int64_t k0900 = 1767229200;  // 2026-01-01 09:00:00 exchange time

class MinuteDialog : public ::testing::Test, public ChartDialogFixture {
 protected:
  RecordingMinuteHost* host = nullptr;
  CGraphMinuteDlg* Dialog() {
    return CGraphMinuteDlg::Open(main.get(), [this](QWidget* dialog) {
      auto* pane = new QLabel("分时图", dialog);
      pane->setAlignment(Qt::AlignCenter);
      pane->setStyleSheet("background: black; color: white;");
      auto recorder = std::make_unique<RecordingMinuteHost>();
      host = recorder.get();
      return CGraphMinuteDlg::Pane{pane, std::move(recorder)};
    });
  }
  bool Called(const std::string& call) const {
    return std::find(host->calls.begin(), host->calls.end(), call) != host->calls.end();
  }
};

TEST_F(MinuteDialog, SecondRequestTrimsTheIndicatorList) {
  CGraphMinuteDlg* d = Dialog();
  EXPECT_EQ(d->windowTitle().toStdString(), "分时图");
  EXPECT_EQ(host->minuteList, (std::vector<std::string>{"K线", "SP 日内均价线"}));  // no strClose
  host->minuteList.push_back("MACD 平滑异同移动平均线");
  EXPECT_TRUE(d->ShowMinuteGraph({k0900, k0900 + 300, "ag2606"}));
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(host->minuteList.size(), 3u);
  EXPECT_TRUE(Called("rebind 1767142800 ag2606"));  // 09:00 of the day before
  EXPECT_TRUE(Called("recompute 1767330000 1000"));  // 13:00 of the next day
  EXPECT_EQ(CGraphMinuteDlg::Open(main.get()), d);
  d->ShowMinuteGraph({k0900, k0900 + 300, "ag2606"});
  EXPECT_EQ(host->minuteList, (std::vector<std::string>{"K线", "SP 日内均价线"}));
  EXPECT_EQ(d->ShowCount(), 2);
}

TEST_F(MinuteDialog, CloseLineOfSysCfgJoinsTheSet) {
  install.write("config/SysCfg.json", R"({"strClose": "变色分时"})");
  Dialog();
  EXPECT_EQ(host->minuteList, (std::vector<std::string>{"K线", "SP 日内均价线", "变色分时"}));
}

TEST_F(MinuteDialog, PaneCoversTheClientAreaAfterResizing) {
  CGraphMinuteDlg* d = Dialog();
  d->ShowMinuteGraph({k0900, k0900 + 300, "rb2605"});
  d->resize(900, 640);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return d->PaneWidget()->geometry() == d->rect(); }));
  EXPECT_EQ(d->PaneWidget()->size(), QSize(900, 640));
  QTest::keyClick(d, Qt::Key_Escape);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(CGraphMinuteDlg::Instance(), d);  // hidden, kept for the next request
  d->ShowMinuteGraph({k0900, k0900 + 300, "rb2605"});
  EXPECT_EQ(d->PaneWidget()->geometry(), d->rect());
}

}  // namespace

#include "../../../workspace/tests/chart_setup.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "platform/process.h"
#include "testing/suitesrv.h"
#include "workspace/custom_graph.h"

namespace {

// The daily bar of Tuesday 2025-03-04 in mdgen's sample week, as a double
// click on it asks for the day's minute chart: its trading day runs from
// 21:00 on Monday 03-03 to 15:00 on 03-04, every minute of it in the sample.
constexpr std::int64_t kDailyBar0304 = 1741017600;  // 2025-03-04 00:00:00 exchange time

suitetest::SuiteServer::Options SampleWeekServer() {
  suitetest::SuiteServer::Options options;
  options.ownLatestPort = false;
  options.extraArgs = {"--today", "20250307"};
  return options;
}

// The terminal's own pane over the strategy host, with suitesrv serving
// mdgen's sample week: the steps reach a real chart that shows the day's bars.
class MinuteDialogChart : public ::testing::Test, public ChartDialogFixture {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const plat::SpawnResult gen = plat::StartProcess(suitetest::BuiltSuiteDir() + "/mdgen", {"--server", server.dataDir()});
    ASSERT_TRUE(gen.ok());
    ASSERT_EQ(plat::WaitProcess(gen.pid), 0);
    charttest::OpenChartInstall(install, copies);
    // The contracts' trading days and the day-average module.
    fs::copy(fs::path(suitetest::BuiltSuiteDir()) / "update/code", install / "update/code", fs::copy_options::recursive);
    fs::copy_file(suitetest::BuiltSuiteDir() + "/system/formula/standard/SP_C.so", install / "system/formula/standard/SP_C.so");
    // Friday of the sample week, at ten.
    const std::time_t now = Time_MakeLocal(2025, 3, 7, 10, 0, 0);
    Md_SetClock([now] { return now; });
    File_SetTickServer("127.0.0.1", std::to_string(server.port("tick")));
    File_SetMqttAndHisServer("127.0.0.1", "1883", "127.0.0.1", std::to_string(server.port("history")));
  }
  void TearDown() override {
    main.reset();
    Md_SetClock({});
    charttest::CloseChartInstall();
  }
  // The chart catalogue with the shipped day-average line.
  static IndicatorCategoryList Catalogue() {
    IndicatorCategoryList list = charttest::Catalogue();
    list[0].list.push_back(charttest::ShippedEntry(0, "SP_C", "SP 日内均价线", true));
    return list;
  }
  suitetest::SuiteServer server{SampleWeekServer()};
  suitetest::TempDir copies;
};

TEST_F(MinuteDialogChart, ARequestShowsTheBarsTradingDayWithABarInEveryMinute) {
  CGraphMinuteDlg* d = CGraphMinuteDlg::Open(main.get(), [](QWidget* dialog) {
    return CGraphMinuteDlg::MakeChartPane(dialog, Catalogue);
  });
  auto* pane = dynamic_cast<CQRXCustomGraph*>(d->PaneWidget());
  ASSERT_NE(pane, nullptr);
  EXPECT_FALSE(pane->m_bShowMenu);
  d->resize(1000, 620);
  d->ShowMinuteGraph({kDailyBar0304, kDailyBar0304 + 86400, "rb2505"});
  d->ShowMinuteGraph({kDailyBar0304, kDailyBar0304 + 86400, "rb2505"});
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "rb2505");
  EXPECT_FALSE(pane->m_graph.m_instr.marketName.empty());  // the description was taken
  ASSERT_FALSE(pane->m_graph.m_instr.arryIndicatorMinute.empty());
  const IndicatorInfo* kline = pane->m_graph.m_instr.arryIndicatorMinute[0];
  EXPECT_STREQ(kline->chName, "K线");
  EXPECT_EQ(pane->geometry(), d->rect());

  // The shown day, the last of the chart's trading days, is the bar's: its
  // night from 21:00 to 23:00 and its day sessions, a bar in every minute.
  const auto& ranges = pane->m_graph.m_arryMinuteSeg;
  const int days = pane->m_graph.m_nMinuteDayCount;
  ASSERT_GT(days, 0);
  ASSERT_EQ(ranges.size() % static_cast<std::size_t>(days), 0u);
  const std::size_t perDay = ranges.size() / static_cast<std::size_t>(days);
  ASSERT_EQ(perDay, 4u);
  const std::vector<MinuteSegment> shownDay(ranges.end() - static_cast<std::ptrdiff_t>(perDay), ranges.end());
  EXPECT_EQ(shownDay.front().start, Time_MakeLocal(2025, 3, 3, 21, 0, 0));
  EXPECT_EQ(shownDay.back().end, Time_MakeLocal(2025, 3, 4, 15, 0, 0));
  std::int64_t minutes = 0;
  for (const MinuteSegment& r : shownDay) minutes += (r.end - r.start) / 60;
  EXPECT_EQ(minutes, 120 + 75 + 60 + 90) << "rb: 21:00-23:00, 09:00-10:15, 10:30-11:30, 13:30-15:00";
  ASSERT_NE(kline->arryTarget[0].KBarTypeVecPtr, nullptr);
  std::set<std::int64_t> barStarts;
  for (const TickValue& bar : *kline->arryTarget[0].KBarTypeVecPtr) barStarts.insert(static_cast<std::int64_t>(bar.tradeTime));
  int empty = 0;
  for (const MinuteSegment& r : shownDay) {
    for (std::int64_t t = r.start; t < r.end; t += 60) empty += barStarts.count(t) == 0 ? 1 : 0;
  }
  EXPECT_EQ(empty, 0) << "minutes of the shown day without a bar";
  d->show();
  pane->update();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return pane->FramesPainted() > 0; }));
  suitetest::SaveScreenshot("minute_dialog", *d);
}

}  // namespace
