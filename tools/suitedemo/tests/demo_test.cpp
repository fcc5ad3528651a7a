#include <gtest/gtest.h>

#include <regex>

#include "platform/process.h"
#include "testing/suite_test.h"

// The demo's main job runs end to end on the laid-out installation: the
// sample script compiles, builds into a module with g++ and trades; the sample
// ticks reach the quote adapter through suitesrv's quote service and a real
// MQTT broker, and become one-minute bars.
TEST(Demo, RunsEveryRoadEndToEnd) {
  std::string out;
  EXPECT_EQ(plat::RunProgram(suitetest::BuiltSuiteDir() + "/suitedemo", {}, out), 0) << out;
  EXPECT_NE(out.find("built "), std::string::npos) << out;
  EXPECT_NE(out.find("483 bars, 4 trades"), std::string::npos) << out;
  for (const std::string code : {"rb2505", "cu2505"}) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(code + R"(\s+(\d+) of (\d+) quotes)"))) << out;
    EXPECT_EQ(m[1], m[2]) << code;
    EXPECT_GT(std::stoi(m[1]), 1000) << code;
    EXPECT_TRUE(std::regex_search(out, std::regex(code + R"(\s+\d+ one-minute bars)"))) << out;
  }
}
