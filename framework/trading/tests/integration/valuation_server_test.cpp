// Position valuation with the latest ticks of the latest-tick server's stand-in.
#include <filesystem>
#include <fstream>

#include "../trading_fixture.h"
#include "marketdata/dataserver.h"

namespace {
class ValuationServerTest : public TradingTest {};
}  // namespace

TEST_F(ValuationServerTest, BookValuedWithTheServersLatestTick) {
  suitetest::SuiteServer server;
  std::filesystem::create_directories(server.dataDir() + "/md/ticks");
  std::ofstream(server.dataDir() + "/md/ticks/rb2505.csv") << "code,exchange,time,last,bid,ask\n"
                                                              "rb2505,SHFE,1717380000,3510,3509,3511\n";
  Data_SetLatestTickServer("127.0.0.1", server.port("latest"));
  CThostFtdcInvestorPositionField r = Record("rb2505", true, 2, 0, 3490 * 2 * 10);
  r.OpenCost = 3500 * 2 * 10;
  r.UseMargin = 7000;
  ASSERT_TRUE(trade.PositionDataToPositionStatistics({r}));

  EXPECT_TRUE(trade.RefreshFloatingPL(true));
  EXPECT_EQ(server.countRequests("/market/get_lastest_tick_data1"), 1);
  PositionData line;
  trade.GetPosition("rb2505", 3, line);
  EXPECT_NEAR(line.dFloatProfit, 200, 1e-6);
  EXPECT_NEAR(line.dPositionProfit, 400, 1e-6);
  Data_SetLatestTickServer("", 9010);
}
