// The optimiser's runners made side by side over the sample MaCross: every
// runner has ids of its own from one block of the id counter, and a grid run
// on them gives each combination the trades of the same strategy in plain C++;
// a strategy that cannot be made fails the start with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../../../bench/common/history_road.h"
#include "../../../../bench/common/plain_macross.h"
#include "paramtuner/engine.h"
#include "paramtuner/runnerpool.h"
#include "platform/fileio.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/suite_test.h"

namespace {

// A throw-away installation with the sample MaCross built and the bars as
// history files, served to every history request (counted).
struct MaCrossRoad {
  suitetest::TempInstallDir install;
  std::vector<TickValue> bars = benchroad::WanderingBars(12000);
  std::vector<std::string> files;
  std::string error;
  int requests = 0;

  MaCrossRoad() {
    const std::string module = benchroad::BuildSampleMaCross(install, error);
    if (module.empty()) return;
    std::filesystem::copy_file(module, install / (std::string(kDemoIndicatorName) + ".so"));
    files = benchroad::WriteHistoryFiles(install, bars, 4000);
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_GetPolicyIdTable().nLastId = 0;
    std::filesystem::create_directories(install / "copies");
    Pm_SetModuleCopyFolder(install / "copies");
    Pm_Init("Optimize", nullptr);
    Pm_SetHistorySource([this](const PolicyHistoryRequest&, std::vector<std::string>& out) {
      ++requests;
      out = files;
    });
  }
  ~MaCrossRoad() {
    Pm_SetHistorySource(nullptr);
    Pm_Release();
  }
};

TEST(RunnerMaking, SideBySideRunnersHaveTheirOwnIdsAndTrades) {
  MaCrossRoad road;
  ASSERT_TRUE(road.error.empty()) << road.error;
  const std::string counter = road.install / "config/policyid.dat";
  {
    Paramtuner::LocalRunnerPool pool;
    std::string why;
    ASSERT_EQ(pool.CreateRunners(benchroad::MaCrossRunSettings(), 12, why), 12) << why;
    EXPECT_EQ(why, "");
    // Two ids a runner (its strategy and the strategy's K-line), all from one
    // block written once: 1..24, the counter at 24 before any was handed out.
    std::set<int> ids;
    for (int i = 0; i < pool.Count(); ++i) ids.insert(pool.PolicyId(i));
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_GE(*ids.begin(), 1);
    EXPECT_LE(*ids.rbegin(), 24);
    EXPECT_EQ(plat::ReadWholeFile(counter).value_or("missing"), "24");
    EXPECT_EQ(Pm_GetPolicyIdTable().NextId(), 25);  // past the block: written again
    EXPECT_EQ(plat::ReadWholeFile(counter).value_or("missing"), "25");
  }

  // The engine on runners made side by side: 4 x 3 combinations on 6
  // runners, each with the plain strategy's trades for its values.
  Paramtuner::LocalRunnerPool pool;
  Paramtuner::ParamtunerClass engine(pool);
  engine.SetProcessorCount(6);
  ASSERT_EQ(engine.SetCombination({5, 20, 1}, {{0, {2, 8, 2}}, {1, {20, 40, 10}}}, true, false), 12u);
  ASSERT_TRUE(engine.StartOptimize(benchroad::MaCrossRunSettings(), "20150101", "20161231", 1000000, true))
      << engine.LastError();
  std::map<std::string, std::vector<TradeType>> results;
  Paramtuner::OptimizeResult result;
  while (engine.WaitTradeDataLocal(result)) {
    EXPECT_FALSE(result.partial) << result.paramText << " " << result.note;
    results[result.paramText] = result.trades;
  }
  ASSERT_EQ(results.size(), 12u);
  for (int fast = 2; fast <= 8; fast += 2)
    for (int slow = 20; slow <= 40; slow += 10) {
      const std::string text = std::to_string(fast) + "," + std::to_string(slow) + ",1";
      SCOPED_TRACE(text);
      ASSERT_EQ(results.count(text), 1u);
      benchroad::PlainMaCross plain(static_cast<std::size_t>(fast), static_cast<std::size_t>(slow));
      for (const TickValue& bar : road.bars) plain.Bar(bar.tradeTime, bar.close);
      const auto& expected = plain.Trades();
      const std::vector<TradeType>& trades = results[text];
      ASSERT_GT(expected.size(), 20u);
      ASSERT_EQ(trades.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(trades[i].tradeTime, expected[i].time) << i;
        EXPECT_EQ(static_cast<int>(trades[i].direction), expected[i].direction) << i;
        EXPECT_EQ(trades[i].price, expected[i].price) << i;
      }
    }
  // The period's files were asked for once, for every runner of both pools' runs.
  EXPECT_EQ(road.requests, 1);
}

TEST(RunnerMaking, AStrategyThatCannotBeMadeFailsTheStartWithItsReason) {
  MaCrossRoad road;
  ASSERT_TRUE(road.error.empty()) << road.error;
  Paramtuner::LocalRunnerPool pool;
  std::string why;
  EXPECT_EQ(pool.CreateRunners(benchroad::MaCrossRunSettings("没有这个策略"), 4, why), 0);
  EXPECT_EQ(why, "策略 没有这个策略 的模块无法加载");
  EXPECT_EQ(pool.Count(), 0);

  Paramtuner::ParamtunerClass engine(pool);
  engine.SetProcessorCount(4);
  ASSERT_EQ(engine.SetCombination({5, 20, 1}, {{0, {2, 9, 1}}}, true, false), 8u);
  EXPECT_FALSE(engine.StartOptimize(benchroad::MaCrossRunSettings("没有这个策略"), "20150101", "20161231", 1000000, true));
  EXPECT_EQ(engine.LastError(), "策略 没有这个策略 的模块无法加载");
  EXPECT_TRUE(engine.IsFinished());
  Paramtuner::OptimizeResult result;
  EXPECT_FALSE(engine.WaitTradeDataLocal(result));
  // The same engine then runs the real strategy.
  ASSERT_TRUE(engine.StartOptimize(benchroad::MaCrossRunSettings(), "20150101", "20161231", 1000000, true))
      << engine.LastError();
  int complete = 0;
  while (engine.WaitTradeDataLocal(result)) complete += result.partial ? 0 : 1;
  EXPECT_EQ(complete, 8);
}

}  // namespace
