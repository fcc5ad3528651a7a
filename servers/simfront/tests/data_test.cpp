// simfront's data folder and scenarios: what it accepts and how it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "data.h"
#include "testing/suite_test.h"

namespace {

using simfront::ApplyScenarioSpec;
using simfront::Data;
using simfront::LoadDataFolder;
using simfront::Scenario;

TEST(SimFrontScenario, NamesAndKeyValues) {
  struct Case {
    std::string spec;
    bool ok;
    std::function<bool(const Scenario&)> holds;
  } cases[] = {
      {"login-ok", true, [](const Scenario& s) { return s.loginError == 0; }},
      {"login-error", true, [](const Scenario& s) { return s.loginError == 3; }},
      {"settlement-refused", true, [](const Scenario& s) { return s.settlementError != 0; }},
      {"disconnect", true,
       [](const Scenario& s) { return s.disconnectAfter == "settlement" && s.disconnectReason == 4097; }},
      {"trade-before-order", true, [](const Scenario& s) { return s.tradeBeforeOrder; }},
      {"two-trades", true, [](const Scenario& s) { return s.tradesPerState == 2; }},
      {"reject-insert", true, [](const Scenario& s) { return s.rejectInsert != 0; }},
      {"reject-status", true, [](const Scenario& s) { return !s.rejectStatus.empty(); }},
      {"sessionId=-2000000000", true, [](const Scenario& s) { return s.sessionId == -2000000000; }},
      {"loginNotice=请修改密码", true, [](const Scenario& s) { return s.loginNotice == "请修改密码"; }},
      {"autoMatch=false", true, [](const Scenario& s) { return !s.autoMatch; }},
      {"tradingDay=\"20250516\"", true, [](const Scenario& s) { return s.tradingDay == "20250516"; }},
      {"maxOrderRef=9223372036854775807", true,
       [](const Scenario& s) { return s.maxOrderRef == 9223372036854775807LL; }},
      {"repeatTrades=renumbered", true, [](const Scenario& s) { return s.repeatTrades == "renumbered"; }},
      {"replayOnLogin=true", true, [](const Scenario& s) { return s.replayOnLogin; }},
      {"repeatTrades=twice", false, {}},
      {"maxOrderRef=9223372036854775808", false, {}},
      {"no-such-scenario", false, {}},
      {"noSuchKey=1", false, {}},
      {"frontId=one", false, {}},
      {"tradesPerState=0", false, {}},
      {"disconnectAfter=lunch", false, {}},
  };
  for (const auto& c : cases) {
    Scenario s;
    std::string error;
    EXPECT_EQ(ApplyScenarioSpec(s, c.spec, error), c.ok) << c.spec << ": " << error;
    if (c.ok) EXPECT_TRUE(c.holds(s)) << c.spec;
    else EXPECT_FALSE(error.empty()) << c.spec;
  }
}

TEST(SimFrontData, BrokenFilesAreNamedWithTheirProblem) {
  struct Case {
    std::string file, content, mentions;
  } cases[] = {
      {"accounts.json", "{\"accounts\":[{\"broker\":\"9999\"}]", "accounts.json"},
      {"accounts.json", R"({"accounts":[{"broker":"9999","user":"u1"}]})", "\"password\" is missing"},
      {"accounts.json",
       R"({"accounts":[{"broker":"9999","user":"u1","password":"x","positions":[{"code":"zz1","volume":1}]}]})",
       "zz1"},
      {"instruments.json", R"({"instruments":[{"code":"rb2505","exchange":"SHFE","multiple":0}]})",
       "\"multiple\" must be above 0"},
      {"quotes.json", R"({"quotes":[{"code":"rb2505","last":"high"}]})", "\"last\" is not a number"},
      {"scenario.json", R"({"loginErorr":3})", "loginErorr"},
  };
  for (const auto& c : cases) {
    suitetest::TempDir dir;
    std::ofstream(dir.path() + "/" + c.file) << c.content;
    Data data;
    std::string error;
    EXPECT_FALSE(LoadDataFolder(dir.path(), data, error)) << c.file << ": " << c.content;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  suitetest::TempDir empty;
  Data data;
  std::string error;
  EXPECT_TRUE(LoadDataFolder(empty.path(), data, error)) << "every file may be missing";
}

TEST(SimFrontData, ShippedFolderReads) {
  Data data;
  std::string error;
  ASSERT_TRUE(LoadDataFolder(suitetest::BuiltSuiteDir() + "/simfrontdata", data, error)) << error;
  EXPECT_FALSE(data.accounts.empty());
  EXPECT_FALSE(data.instruments.empty());
}

}  // namespace
