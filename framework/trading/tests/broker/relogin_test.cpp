// The twice-daily relogin and the daily backup of the strategy message file,
// on clocks the test gives.
#include <gtest/gtest.h>

#include <set>

#include "trading/trade_init.h"
#include "trading/trade_env.h"
#include "trading_fixture.h"

namespace {

class Relogin : public TradingTest {};

TEST_F(Relogin, RunsOnceWhenTheClockPassesTheTime) {
  TradeLoginSchedule schedule({84523, 204512});
  int runs = 0;
  auto relogin = [&runs] { ++runs; };
  struct Pass {
    int now;
    int runsAfter;
  } passes[] = {{84500, 0}, {84519, 0}, {84520, 0}, {84522, 0}, {84523, 1}, {84524, 1}, {90000, 1}, {150000, 1}};
  for (const Pass& p : passes) {
    schedule.Pass(p.now, ENV_REAL, relogin);
    EXPECT_EQ(runs, p.runsAfter) << p.now;
  }
  const std::string log = Log();
  EXPECT_NE(log.find("还有3秒开始重连Ctp处理时间=84523 现在时间=84520上次时间=84519"), std::string::npos);
  EXPECT_NE(log.find("还有4秒"), std::string::npos);
  EXPECT_EQ(log.find("还有23秒"), std::string::npos);  // 84500: not yet
}

TEST_F(Relogin, WarningsCoverTheTenSecondsBefore) {
  TradeTimeOptClass opt;
  for (int now : {84512, 84513, 84514, 84522, 84523}) opt.HandleTimeOpt({84523}, "x", nullptr, now);
  const std::string log = Log();
  EXPECT_EQ(log.find("还有11秒"), std::string::npos);
  EXPECT_EQ(log.find("还有10秒"), std::string::npos);
  EXPECT_NE(log.find("还有9秒"), std::string::npos);
  EXPECT_NE(log.find("还有1秒"), std::string::npos);
  EXPECT_NE(log.find("还有0秒"), std::string::npos);
}

TEST_F(Relogin, StartAfterTheMorningTimeWaitsForTheEvening) {
  TradeLoginSchedule schedule({84523, 204512});
  int runs = 0;
  for (int now : {85000, 100000, 204511}) schedule.Pass(now, ENV_REAL, [&runs] { ++runs; });
  EXPECT_EQ(runs, 0);
  schedule.Pass(204512, ENV_REAL, [&runs] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_NE(Log().find("开始重连Ctp处理时间=204512 现在时间=204512上次时间=204511"), std::string::npos);
}

TEST_F(Relogin, NeverOutsideTheBrokerAccount) {
  TradeLoginSchedule schedule({84523, 204512});
  int runs = 0;
  for (int env : {ENV_REAL_SIM, ENV_HIS_SIM, ENV_NONE})
    for (int now : {84500, 84523, 84600, 204600}) schedule.Pass(now, env, [&runs] { ++runs; });
  EXPECT_EQ(runs, 0);
}

TEST_F(Relogin, TwoTimesPassedInOnePassRunOnce) {
  TradeTimeOptClass opt;
  int runs = 0;
  opt.HandleTimeOpt({84523, 204512}, "x", [&runs] { ++runs; }, 80000);
  EXPECT_TRUE(opt.HandleTimeOpt({84523, 204512}, "x", [&runs] { ++runs; }, 210000));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Count(Log(), "开始x,  现在时间=210000上次时间=80000"), 1);
  // Names are apart.
  EXPECT_FALSE(opt.HandleTimeOpt({84523}, "y", [&runs] { ++runs; }, 90000));
}

TEST_F(Relogin, DrawnTimesLieInTheirWindows) {
  std::set<int> seen;
  for (std::int64_t seed = 1700000000; seed < 1700000400; ++seed) {
    const TradeReloginTimes t = Trade_DrawReloginTimes(seed);
    for (const auto& [time, hour] : {std::pair{t.todayTime, 8}, std::pair{t.nightTime, 20}}) {
      EXPECT_EQ(time / 10000, hour);
      EXPECT_GE(time % 10000 / 100, 41);
      EXPECT_LE(time % 10000 / 100, 49);
      EXPECT_GE(time % 100, 1);
      EXPECT_LE(time % 100, 29);
    }
    seen.insert(t.todayTime);
    // The same seed gives the same times.
    EXPECT_EQ(Trade_DrawReloginTimes(seed).nightTime, t.nightTime);
  }
  EXPECT_GT(seen.size(), 50u);  // spread over the window
}

TEST_F(Relogin, StrategyMessagesBackedUpOncePerDateFromTheEveningOn) {
  File_SetLogFilePath("");  // the file is the test's own here
  install.write("system/error/formula.txt", "day one\n");
  EXPECT_FALSE(Trade_RotateFormulaLog(93000, "20250303"));  // "093000" is before "200000"
  EXPECT_FALSE(Trade_RotateFormulaLog(195959, "20250303"));
  EXPECT_TRUE(Trade_RotateFormulaLog(200000, "20250303"));
  EXPECT_EQ(install.read("system/error/formula.txt20250303.bak"), "day one\n");
  EXPECT_EQ(install.read("system/error/formula.txt"), "");
  install.write("system/error/formula.txt", "later\n");
  EXPECT_FALSE(Trade_RotateFormulaLog(204512, "20250303"));  // the backup exists
  EXPECT_EQ(install.read("system/error/formula.txt20250303.bak"), "day one\n");
  EXPECT_EQ(install.read("system/error/formula.txt"), "later\n");
  EXPECT_TRUE(Trade_RotateFormulaLog(204512, "20250304"));
  EXPECT_EQ(install.read("system/error/formula.txt20250304.bak"), "later\n");
}

}  // namespace
