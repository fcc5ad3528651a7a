// A throw-away installation folder with an empty contract service, market
// type 0, a fixed clock and a business web server that answers nothing.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/quotelist.h"
#include "testing/suite_test.h"
#include "platform/process.h"
#include "testing/suitesrv.h"

class MdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CFuturesInstrumentInfo::Reset();
    File_Init(&File_TerminalDataFiles());
    File_SetLogFilePath("system/error/formula.txt");
    File_SetSystemType(0);
    File_SetBusinessServer("127.0.0.1", std::to_string(deadServer.port()));
    CFuturesInstrumentInfo::WebApiPaths_Init();
    SetToday(2024, 6, 3);
  }
  void TearDown() override {
    Md_SetClock({});
    CFuturesInstrumentInfo::Reset();
    File_SetSystemType(0);
    File_SetLogFilePath("");
  }
  static void SetToday(int y, int m, int d) {
    const std::time_t t = Time_MakeLocal(y, m, d, 10, 0, 0);
    Md_SetClock([t] { return t; });
  }
  std::string Log() const { return install.read("system/error/formula.txt"); }
  static int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
    return n;
  }

  suitetest::TempInstallDir install;
  suitetest::RefusingLoopbackPort deadServer;  // the business web server
};

// Run the sample-data generator (into a server's data folder with "--server",
// into an installation with "--install").
inline void RunMdgen(const std::vector<std::string>& args) {
  const auto gen = plat::StartProcess(suitetest::BuiltProgram("mdgen"), args);
  ASSERT_TRUE(gen.ok());
  ASSERT_EQ(plat::WaitProcess(gen.pid), 0);
}
