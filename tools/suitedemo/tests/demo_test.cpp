#include <gtest/gtest.h>

#include "testing/suite_test.h"

// The demo's main job runs end to end on the laid-out installation: the
// sample script compiles, builds into a module with g++ and trades; sample
// ticks reach the quote adapter through a real MQTT broker.
TEST(Demo, RunsEveryRoadEndToEnd) {
  std::string out;
  EXPECT_EQ(suitetest::RunProgram(suitetest::BuiltSuiteDir() + "/suitedemo", {}, out), 0) << out;
  EXPECT_NE(out.find("built "), std::string::npos) << out;
  EXPECT_NE(out.find("483 bars, 4 trades"), std::string::npos) << out;
  EXPECT_NE(out.find("published 4000 quotes"), std::string::npos) << out;
  EXPECT_NE(out.find("rb2505    2000 quotes"), std::string::npos) << out;
  EXPECT_NE(out.find("rb2505   100 one-minute bars"), std::string::npos) << out;
}
