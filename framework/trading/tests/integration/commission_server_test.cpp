// The commission of a fill without broker rates in history playback: the
// local fee table, whose schedules come from the business web server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"

TEST(CommissionServer, LocalFeeTableInHistoryPlaybackOnly) {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  std::filesystem::create_directories(server.dataDir() + "/md/fee");
  // Money per lot: 3 to open, 1 to close today, 2 to close earlier lots.
  std::ofstream(server.dataDir() + "/md/fee/rb.json")
      << R"({"ALLData":{"prefix":"rb","name":"螺纹钢","tax":0,"unit":"元","fee_k":3,"fee_pa":1,"fee_pb":2}})";
  CFuturesInstrumentInfo::Reset();
  File_Init(&File_TerminalDataFiles());
  File_SetLogFilePath("system/error/formula.txt");
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
  CFuturesInstrumentInfo::WebApiPaths_Init();
  CFuturesInstrumentInfo::SetUserId("u1001", "", "1.0", 0, "");

  CPolicyTradeClass trade;
  TradeRspMsg fill;
  fill.strCode = "rb2505";
  fill.direction = 3;
  fill.tradePrice = 3500;
  fill.realTradeVolume = 2;
  tradeEnv = ENV_REAL_SIM;
  EXPECT_EQ(trade.CalCommision(fill), "0.00");
  tradeEnv = ENV_HIS_SIM;
  EXPECT_EQ(trade.CalCommision(fill), "6.00");  // 2 lots x 3
  fill.direction = 4;
  EXPECT_EQ(trade.CalCommision(fill), "2.00");  // the close is charged per lot at fee_pa

  tradeEnv = ENV_NONE;
  CFuturesInstrumentInfo::Reset();
  File_SetLogFilePath("");
}
