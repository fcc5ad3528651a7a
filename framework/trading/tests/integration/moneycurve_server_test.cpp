// The money curve against the business web server's stand-in: the stored
// curve of the user loads, and a queued point reaches "trade/RecOrderMA.ashx".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/install.h"
#include "foundation/log.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/money_curve.h"
#include "trading/trade_env.h"

namespace {

void Write(const std::string& path, const std::string& text) {
  // An ofstream creates no directories, so the parent path has to exist before the file is opened.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // server is asked for it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

TEST(MoneyCurveServer, TheStoredCurveLoadsAndAQueuedPointReachesTheServer) {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  File_SetLogFilePath("system/error/formula.txt");
  Write(server.dataDir() + "/md/user/acct1/RankDetail.json",
        R"({"data":[{"time":"2024-06-02","amount":1000000},{"time":"2024-06-03","amount":1000250.5}]})");
  Write(server.dataDir() + "/md/user/report.txt", "1");
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
  tradeEnv = ENV_REAL_SIM;

  TradeMoneyClass money;
  money.GetRankDetail("acct1");
  // Stops the test here on a wrong count, since the next check indexes the second point.
  ASSERT_EQ(money.Points().size(), 2u);
  EXPECT_EQ(money.Points()[1].time, 1717344000);  // 2024-06-03 00:00 +08:00
  // The base is the later point's amount, not the first one's 1000000; the uploaded figures build
  // on it.
  EXPECT_EQ(money.BaseMoney(), 1000250.5);

  TradeAccountInfo account;
  account.AccountID = "acct1";
  account.CloseProfit = 400;
  account.Commission = 12.5;
  account.Balance = 1000700;
  account.nUpdateTime = 1717390000;
  money.MarkChanged();
  money.AddMoneyPoint(account, true);
  money.SendProfitLossToServer();
  // Read without waiting: the request must have reached the server by the time the send returns.
  std::ifstream captured(server.dataDir() + "/captured/RecOrderMA.txt");
  std::string line;
  ASSERT_TRUE(std::getline(captured, line));
  // 1000638 is the base plus close profit less commission: 1000250.5 + 400 - 12.5; 1000700 is the
  // account's balance.
  EXPECT_EQ(line, "acct1|4|2|1717390000.00|1000638.000|1000700.000|1000700.000|1000638.000");
  EXPECT_NE(install.read("system/error/formula.txt").find(line + " 数据上传云成功"), std::string::npos);
  tradeEnv = ENV_HIS_SIM;
  File_SetLogFilePath("");
}
