// The order-control defaults: the table's values, the installation's
// "config/PolicyControlDefault.json" read over them, and the user's file of
// the trading core laid over both.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "marketdata/contracts.h"
#include "testing/suite_test.h"
#include "trading/policy_trade.h"

namespace {

// The expected settings as a plain aggregate. The tables fill it by position, so a new or moved
// field means changing every initializer.
struct Values {
  bool bSound;
  int nSoundCount;
  std::string strRecentUser;
  std::string strEmailList;
  bool bSplitVol;
  int nCancelTime;
  bool bAfterCancelReSend;
  int nReSendNum;
};

// Uses EXPECT throughout, so one run shows all differing fields of a case, each labelled with
// `what`.
void ExpectValues(const PolicyControlConfig& c, const Values& v, const std::string& what) {
  EXPECT_EQ(c.bSound, v.bSound) << what;
  EXPECT_EQ(c.nSoundCount, v.nSoundCount) << what;
  EXPECT_EQ(c.strRecentUser, v.strRecentUser) << what;
  EXPECT_EQ(c.strEmailList, v.strEmailList) << what;
  EXPECT_EQ(c.bSplitVol, v.bSplitVol) << what;
  EXPECT_EQ(c.nCancelTime, v.nCancelTime) << what;
  EXPECT_EQ(c.bAfterCancelReSend, v.bAfterCancelReSend) << what;
  EXPECT_EQ(c.nReSendNum, v.nReSendNum) << what;
}

// What a PolicyControlConfig holds when there is no usable defaults file; text that does not parse
// and JSON that is not an object count as none.
const Values kTable{true, 3, "", "", true, 6, true, 4};

}  // namespace

// A JSON object replaces the table as a whole instead of being merged with it. With only
// nCancelTime 10 in the file, nReSendNum becomes 0 and not the table's 4, and bSound becomes
// false.
TEST(PolicyControlDefaults, FileContentsOverTheTable) {
  struct Case {
    const char* what;
    const char* file;  // nullptr: no file
    Values expected;
  };
  const Case cases[] = {
      {"no file", nullptr, kTable},
      {"not JSON", "{nCancelTime:", kTable},
      {"a JSON array", "[1, 2]", kTable},
      {"only nCancelTime", R"({"nCancelTime":10})", {false, 0, "", "", false, 10, false, 0}},
      {"every key",
       R"({"bSound":false,"nSoundCount":2,"strRecentUser":"张三","strEmailList":"a@b.cn","bSplitVol":false,)"
       R"("nCancelTime":0,"bAfterCancelReSend":false,"nReSendNum":1})",
       {false, 2, "张三", "a@b.cn", false, 0, false, 1}},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps the file of one row from reaching the next. It must exist,
    // with its file, before the config below is constructed, since construction is what reads it.
    suitetest::TempInstallDir install;
    if (c.file) install.write("config/PolicyControlDefault.json", c.file);
    const PolicyControlConfig config;
    ExpectValues(config, c.expected, c.what);
  }
}

// Both objects are built while the working folder holds a file with 30. The first finds no
// installation file and takes the table's 6; the second finds 12 there, so 30 never shows up.
TEST(PolicyControlDefaults, ReadFromTheInstallationFolderNotTheWorkingFolder) {
  suitetest::TempInstallDir install;
  suitetest::TempDir working;
  // A file in the working folder's config/ is not the installation's.
  const std::string elsewhere = working.path() + "/config";
  ASSERT_EQ(std::system(("mkdir -p '" + elsewhere + "'").c_str()), 0);
  {
    FILE* f = std::fopen((elsewhere + "/PolicyControlDefault.json").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(R"({"nCancelTime":30})", f);
    std::fclose(f);
  }
  // The current folder belongs to the whole process. It is put back before the checks and before
  // the temporary folder goes out of scope.
  const std::string before = std::filesystem::current_path();
  std::filesystem::current_path(working.path());
  const PolicyControlConfig fromTable;
  install.write("config/PolicyControlDefault.json", R"({"nCancelTime":12,"nReSendNum":2})");
  const PolicyControlConfig fromInstallation;
  std::filesystem::current_path(before);
  EXPECT_EQ(fromTable.nCancelTime, 6);
  EXPECT_EQ(fromInstallation.nCancelTime, 12);
  EXPECT_EQ(fromInstallation.nReSendNum, 2);
  EXPECT_EQ(fromInstallation.FullPath(), install / "config/PolicyControlDefault.json");
}

// The trading core's start-up read: the defaults file, then the user's file
// over it; a user without a file gets the installation's defaults.
TEST(PolicyControlDefaults, TheTradingCoreLaysTheUsersFileOverTheDefaults) {
  suitetest::TempInstallDir install;
  install.write("config/PolicyControlDefault.json", R"({"nCancelTime":9,"bAfterCancelReSend":true,"nReSendNum":3})");
  CPolicyTradeClass trade;
  // The user must be set before loading, because the id is part of the path of the user's file,
  // user/u1/ here.
  CFuturesInstrumentInfo::SetUserId("u1", "", "", 0, "");
  trade.LoadPolicyControlSetting();
  PolicyControlConfig got;
  trade.GetPolicyControl(got);
  EXPECT_EQ(got.nCancelTime, 9);
  EXPECT_EQ(got.nReSendNum, 3);
  EXPECT_FALSE(got.bSound) << "the defaults file lacks bSound";

  install.write("user/u1/policyControlSetting.json", R"({"nCancelTime":20,"bAfterCancelReSend":false,"nReSendNum":0})");
  trade.LoadPolicyControlSetting();
  trade.GetPolicyControl(got);
  EXPECT_EQ(got.nCancelTime, 20);
  EXPECT_FALSE(got.bAfterCancelReSend);

  // Loading for u2 has to give 9, the defaults file's value, and not the 20 that the same object
  // still holds from u1.
  CFuturesInstrumentInfo::SetUserId("u2", "", "", 0, "");
  trade.LoadPolicyControlSetting();
  trade.GetPolicyControl(got);
  EXPECT_EQ(got.nCancelTime, 9) << "another user without a file starts from the defaults, not the last user's";
  // The user id is static state and would otherwise carry over into later tests.
  CFuturesInstrumentInfo::Reset();
}
