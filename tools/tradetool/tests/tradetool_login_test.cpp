// tradetool login against a simfront of its own.
#include <gtest/gtest.h>

#include "platform/process.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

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
  EXPECT_EQ(r.out.rfind("account u1 balance ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("position rb2505 long 2 closable 2 today 0 earlier 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("position m2509 long 1 closable 1"), std::string::npos) << r.out;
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
