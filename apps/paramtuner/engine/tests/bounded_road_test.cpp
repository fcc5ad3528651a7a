// The optimiser's runners over the sample MaCross as scriptc --bound-series
// builds it (its two series kept as rings in an evaluation run): every combination's trades
// are those of the same strategy in plain C++ over bars with flat stretches
// longer than the rings, where the crossings walk back past them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../../../bench/common/history_road.h"
#include "../../../../bench/common/plain_macross.h"
#include "paramtuner/runnerpool.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/suite_test.h"

namespace {

// Wandering one-minute bars with a stretch of 120 bars at one price every
// 2,000 bars: both means settle on that price and stay equal for some 70
// bars, and the crossing after a stretch is decided by a bar before it.
std::vector<TickValue> BarsWithFlatStretches(std::size_t count) {
  std::vector<TickValue> bars = benchroad::WanderingBars(count);
  for (std::size_t at = 1500; at + 120 < count; at += 2000) {
    const double price = bars[at - 1].close;
    for (std::size_t i = at; i < at + 120; ++i) bars[i].open = bars[i].high = bars[i].low = bars[i].close = price;
  }
  return bars;
}

TEST(BoundedRoad, EveryCombinationTradesAsThePlainStrategy) {
  suitetest::TempInstallDir install;
  std::string error;
  const std::string module = benchroad::BuildSampleMaCross(install, error, /*boundSeries=*/true);
  ASSERT_FALSE(module.empty()) << error;
  std::filesystem::copy_file(module, install / (std::string(kDemoIndicatorName) + ".so"));
  const std::vector<TickValue> bars = BarsWithFlatStretches(20000);
  const std::vector<std::string> files = benchroad::WriteHistoryFiles(install, bars, 5000);
  Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
  std::filesystem::create_directories(install / "copies");
  Pm_SetModuleCopyFolder(install / "copies");
  Pm_Init("Optimize", nullptr);
  Pm_SetHistorySource([&files](const PolicyHistoryRequest&, std::vector<std::string>& out) { out = files; });
  {
    Paramtuner::LocalRunnerPool pool;
    std::string why;
    ASSERT_TRUE(pool.Create(benchroad::MaCrossRunSettings(), why)) << why;
    struct Case {
      int fast, slow;
    };
    for (const Case c : {Case{5, 20}, Case{3, 48}, Case{12, 30}}) {
      SCOPED_TRACE(testing::Message() << "Fast " << c.fast << " Slow " << c.slow);
      pool.SetVar(0, {c.fast, c.slow, 1});
      ASSERT_TRUE(pool.Run(0, "20150101", "20161231", 1000000, true));
      const Paramtuner::RunnerOutcome outcome = pool.Outcome(0);
      ASSERT_TRUE(outcome.complete) << outcome.why;
      benchroad::PlainMaCross plain(static_cast<std::size_t>(c.fast), static_cast<std::size_t>(c.slow));
      for (const TickValue& bar : bars) plain.Bar(bar.tradeTime, bar.close);
      const auto& expected = plain.Trades();
      ASSERT_EQ(outcome.trades.size(), expected.size());
      ASSERT_GT(expected.size(), 20u);
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(outcome.trades[i].tradeTime, expected[i].time) << i;
        EXPECT_EQ(static_cast<int>(outcome.trades[i].direction), expected[i].direction) << i;
        EXPECT_EQ(outcome.trades[i].price, expected[i].price) << i;
      }
    }
  }
  Pm_SetHistorySource(nullptr);
  Pm_Release();
}

}  // namespace
