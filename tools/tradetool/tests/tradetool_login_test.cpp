// tradetool login against a simfront of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/process.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

// Runs the built tradetool as a separate program against a simfront that each test starts for
// itself, and judges it by its exit status and printed text. RunTool passes the arguments on and
// captures both output streams. Tests that work with rb2505 first write its contract row into a
// temporary installation. Status 0 goes with a finished login or fill, 1 with a refusal or failure
// at the front, and 2 with wrong options.
plat::ProgramRun RunTool(const std::vector<std::string>& args) {
  return plat::RunProgramCaptured(suitetest::BuiltProgram("tradetool"), args);
}

TEST(TradeTool, LoginPrintsAccountAndPositions) {
  suitetest::TempInstallDir install;
  install.write("config/InstrumentConfigSim.json",
                "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n");
  suitetest::SimFront front;
  const auto r = RunTool({"--dir", install.path(), "login", "--front", front.front(), "--broker", "9999", "--user", "u1",
                      "--password", "x", "--timeout", "60"});
  ASSERT_EQ(r.status, 0) << r.err;
  // rfind with start 0 can match only at position 0, so the output must begin with the account
  // line.
  EXPECT_EQ(r.out.rfind("account u1 balance ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("position rb2505 long 2 closable 2 today 0 earlier 2\n"), std::string::npos) << r.out;
  // m2509 has no row in the contract file written above, so this also shows that its position is
  // printed without one.
  EXPECT_NE(r.out.find("position m2509 long 1 closable 1"), std::string::npos) << r.out;
}

// The shipped simfront data: u1 has 1,000,000 before the day, rb2505 long 2 and m2509 long 1 from yesterday; rb2505
// (10 a point, tick 1, pre-settlement 3500, limits 3255-3745, margin 0.1, fee 0.0001 of the turnover) quotes 3500
// (ask 3500), m2509 (10 a point, pre-settlement 2900, margin 0.08) 2905.
TEST(TradeTool, AnOrderFilledPrintsTheAccountAfterItsFill) {
  suitetest::TempInstallDir install;
  install.write("config/InstrumentConfigSim.json",
                "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n");
  suitetest::SimFront front;
  const auto r = RunTool({"--dir", install.path(), "login", "--front", front.front(), "--broker", "9999", "--user",
                          "u1", "--password", "x", "--timeout", "60", "--order", "rb2505,1,3500"});
  ASSERT_EQ(r.status, 0) << r.err;
  // 3500 x 10 x 0.0001 = 3.50 for the one lot bought.
  const double commission = 3500 * 10 * 0.0001;
  // The m2509 lot gains 5 points x 10 = 50, while rb2505 quotes its pre-settlement price and adds
  // nothing: 1,000,000 + 50 - 3.50 = 1,000,046.50.
  const double balance = 1000000 + (2905 - 2900) * 10 - commission;
  // Three rb2505 lots take 10,500 and one m2509 lot 2,320, together 12,820, which leaves
  // 987,226.50 available.
  const double margin = 3 * 3500 * 10 * 0.1 + 2900 * 10 * 0.08;
  char account[160];
  std::snprintf(account, sizeof account, "account u1 balance %.2f available %.2f margin %.2f commission %.2f\n",
                balance, balance - margin, margin, commission);
  EXPECT_NE(r.out.find(account), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("position rb2505 long 3 closable 3 today 1 earlier 2\n"), std::string::npos) << r.out;
}

TEST(TradeTool, AnOrderRefusedNamesTheRefusal) {
  suitetest::TempInstallDir install;
  install.write("config/InstrumentConfigSim.json",
                "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n");
  suitetest::SimFront front;
  // Each order breaks one rule: 3500.5 is off the tick of 1, 3800 is on the tick but above the
  // limit of 3745, zz9999 is unknown, and 1000 lots would need 1000 x 3500 x 10 x 0.1 = 3,500,000
  // of margin.
  const struct {
    std::string order, reason;
  } cases[] = {
      {"rb2505,1,3500.5", "交易所拒绝: 价格不是最小变动价位的整数倍"},
      {"rb2505,1,3800", "交易所拒绝: 价格超出涨跌停板"},
      {"zz9999,1,100", "CTP:找不到合约"},
      {"rb2505,1000,3500", "CTP:资金不足"},
  };
  for (const auto& c : cases) {
    // The timeout is far beyond the time a refusal takes to come back.
    const auto r = RunTool({"--dir", install.path(), "login", "--front", front.front(), "--broker", "9999", "--user",
                            "u1", "--password", "x", "--timeout", "600", "--order", c.order});
    EXPECT_EQ(r.status, 1) << c.order;
    EXPECT_NE(r.err.find(" was refused: " + c.reason + "\n"), std::string::npos) << c.order << ": " << r.err;
    EXPECT_EQ(r.out.find("filled"), std::string::npos) << r.out;
  }
  // Each spoils one field. 2x and 35o0 begin with a valid number, so they catch a parser that
  // stops at the first wrong character.
  for (const char* misuse : {"rb2505,1.5,3500", "rb2505,2x,3500", "rb2505,0,3500", "rb2505,1,0", "rb2505,1,35o0"}) {
    const auto r = RunTool({"login", "--front", front.front(), "--broker", "9999", "--user", "u1", "--password", "x",
                            "--order", misuse});
    EXPECT_EQ(r.status, 2) << misuse;
    EXPECT_NE(r.err.find("--order: not CODE,VOL,PRICE"), std::string::npos) << r.err;
  }
}

TEST(TradeTool, AFrontThatGoesDownBeforeTheFillIsNamed) {
  suitetest::TempInstallDir install;
  install.write("config/InstrumentConfigSim.json",
                "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n");
  suitetest::SimFront front;
  // A buy below the ask waits; the front stops once it has the order.
  std::thread stopper([&front] {
    // The deadline keeps the join below from hanging if no order ever arrives; the front is then
    // stopped all the same.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (front.Requests("ReqOrderInsert").empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    front.Stop();
  });
  // 3400 lies within the limits but below the ask of 3500, so the order is accepted and waits. The
  // 600 seconds keep the tool's own timeout from ending the run first.
  const auto r = RunTool({"--dir", install.path(), "login", "--front", front.front(), "--broker", "9999", "--user",
                          "u1", "--password", "x", "--timeout", "600", "--order", "rb2505,1,3400"});
  // The thread uses front, so it must finish before front goes, and destroying a std::thread that
  // is still joinable would end the program.
  stopper.join();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tradetool: the connection to the front was lost before order "), std::string::npos) << r.err;
}

TEST(TradeTool, RefusedLoginNamesTheReason) {
  suitetest::TempInstallDir install;
  suitetest::SimFront front;
  const auto r = RunTool({"--dir", install.path(), "login", "--front", front.front(), "--broker", "9999", "--user", "u1",
                      "--password", "wrong", "--timeout", "20"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("tradetool: login failed: ", 0), 0u) << r.err;
  EXPECT_EQ(RunTool({"login", "--front", front.front()}).status, 2);  // options missing
}

}  // namespace
