// The risk settings of a user from the business web server's stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/install.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/risk_control.h"

TEST(RiskControlServer, SettingsOfTheUserOrNull) {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  std::filesystem::create_directories(server.dataDir() + "/md/user/u7");
  std::ofstream(server.dataDir() + "/md/user/u7/ControlLine.json")
      << R"({"风控用户":1,"风控状态":"禁止开仓","强平线":90000,"强平时间1":"9:00:00-9:05:00"})";
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));

  TradeAccountInfo account;
  account.Balance = 95000;
  account.Available = 50000;

  FutureControlClass control;
  control.SetUser("u7");
  EXPECT_TRUE(control.CanTrade());
  EXPECT_TRUE(control.RefreshFromServer());
  EXPECT_FALSE(control.CanTrade());
  EXPECT_EQ(control.RiskCheckAt(account, "09:02:00"), 4);
  account.Balance = 89000;
  EXPECT_EQ(control.RiskCheckAt(account, "10:00:00"), 3);

  // A user without settings: the server says "null", nothing changes.
  FutureControlClass none;
  none.SetUser("u8");
  EXPECT_TRUE(none.RefreshFromServer());
  EXPECT_TRUE(none.CanTrade());
  EXPECT_EQ(none.RiskCheckAt(account, "10:00:00"), 0);
}
