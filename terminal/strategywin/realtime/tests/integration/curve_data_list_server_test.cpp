// The data list's points in the real account against the business web
// server's stand-in: two openings within 120 s make one request.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/install.h"
#include "realtime/curve_rows.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/trade_env.h"

TEST(CurveDataList, TwoOpeningsWithin120SecondsInTheRealAccountAskTheServerOnce) {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  const std::string file = server.dataDir() + "/md/user/acct1/RankDetail.json";
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file) << R"({"data":[{"time":"2024-06-02","amount":1000000},{"time":"2024-06-03","amount":1000250.5}]})";
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
  tradeEnv = ENV_REAL;
  std::int64_t nowMs = 1000000;
  RankDetailRefresh& refresh = RankDetailRefresh::Instance();
  refresh.Reset();
  refresh.SetClock([&nowMs] { return nowMs; });

  TradeMoneyClass money;
  refresh.PointsInBackground(money, "acct1");  // the window's road: the request on a worker
  refresh.Wait();
  const auto rows = CurveDataRows::Build(money.Points());
  nowMs += 119000;
  const auto again = CurveDataRows::Build(refresh.PointsNow(money, "acct1"));
  EXPECT_EQ(server.countRequests("/LT/RankDetail.ashx"), 1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (CurveDataRow{"2", "1000250.50", "2024-06-03 00:00:00"}));
  EXPECT_EQ(again, rows);

  refresh.SetClock({});
  refresh.Reset();
  tradeEnv = ENV_HIS_SIM;
}
