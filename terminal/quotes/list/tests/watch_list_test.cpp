// The watch list and userSel.json: the empty file, elements without a code,
// parse failures, exact codes, duplicates and 删除合约, failed writes.
#include <gtest/gtest.h>

#include <json/json.h>

#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "platform/json.h"
#include "quote_list_fixture.h"
#include "list/market_groups.h"
#include "list/user_sel.h"
#include "testing/suite_test.h"

using Codes = std::vector<std::string>;

namespace {

// The path is relative to the temporary folder, and its "u7" must match the user id given in
// SetUp.
constexpr const char* kFile = "user/u7/userSel.json";

// Watch list, user id and log path belong to the process, not to the fixture, so SetUp sets them
// for each test and TearDown empties the list again.
struct WatchList : ::testing::Test {
  suitetest::TempInstallDir dir;
  void SetUp() override {
    CFuturesInstrumentInfo::SetUserId("u7", "", "", 0, "");
    File_SetLogFilePath("system/error/formula.txt");
    UserSel_Set({});
  }
  void TearDown() override { UserSel_Set({}); }
  // A parse failure is recorded without stopping the test, and the root is returned as it stands.
  Json::Value File() const {
    Json::Value root;
    EXPECT_TRUE(plat::ParseJsonObject(dir.read(kFile), root));
    return root;
  }
};

}  // namespace

TEST_F(WatchList, TheFileLivesInTheUsersFolder) {
  EXPECT_EQ(UserSel_FilePath(), dir / kFile);
}

// No "userSel" member is written for an empty list, so loading must treat its absence as empty.
// The code "x" is put in memory first to show that the load replaces the list.
TEST_F(WatchList, AnEmptyListWritesOnlyTheVersion) {
  ASSERT_TRUE(UserSel_Save());
  const Json::Value root = File();
  EXPECT_EQ(root.getMemberNames(), Codes{"version_number"});
  EXPECT_EQ(root["version_number"], 1);
  UserSel_Set({"x"});
  EXPECT_TRUE(UserSel_Load());
  EXPECT_EQ(UserSel_Codes(), Codes{});
}

// Codes differing only in case are separate entries. The removal changes memory alone: the file
// was saved before it, so loading brings "RB2505" back.
TEST_F(WatchList, CodesRoundTripInOrderWithTheirCase) {
  UserSel_Add("rb2505");
  UserSel_Add("RB2505");
  UserSel_Add("cu2502");
  ASSERT_TRUE(UserSel_Save());
  EXPECT_EQ(File()["userSel"][1]["EnCode"], "RB2505");
  UserSel_Remove("RB2505");
  EXPECT_EQ(UserSel_Codes(), (Codes{"rb2505", "cu2502"}));
  ASSERT_TRUE(UserSel_Load());
  EXPECT_EQ(UserSel_Codes(), (Codes{"rb2505", "RB2505", "cu2502"}));
}

// Both an element without the key and one with null load as "", so the watch list keeps three
// entries. The filtering happens later, when the list shows the group.
TEST_F(WatchList, AnElementWithoutCodeIsAnEmptyCodeTheListSkips) {
  dir.write(kFile, R"({"userSel": [{"EnCode": "rb2505"}, {}, {"EnCode": null}], "version_number": 1})");
  ASSERT_TRUE(UserSel_Load());
  EXPECT_EQ(UserSel_Codes(), (Codes{"rb2505", "", ""}));
  const quotetest::FixtureSource source = quotetest::Source();
  QuoteListModel list(source);
  list.ShowGroup("自选", MarketGroups(source.markets), nullptr);
  EXPECT_EQ(list.Codes(), Codes{"rb2505"});
}

TEST_F(WatchList, AFileThatDoesNotParseKeepsTheLoadedList) {
  dir.write(kFile, R"({"userSel": [{"EnCode": "rb2505"}], "version_number": 1})");
  ASSERT_TRUE(UserSel_Load());
  // The array is never closed, so parsing fails. The file has to be parsed completely before the
  // loaded list is touched, or "rb2505" would be lost.
  dir.write(kFile, R"({"userSel": [{"EnCode": "cu2502"})");
  EXPECT_FALSE(UserSel_Load());
  EXPECT_EQ(UserSel_Codes(), Codes{"rb2505"});
  EXPECT_FALSE(UserSel_Load(dir / "user/u7/none.json"));
  EXPECT_EQ(UserSel_Codes(), Codes{"rb2505"});
}

// Adding does not look for an existing entry and appends at the end, giving rb2505, cu2502,
// rb2505. Deleting the row removes one entry by code, the first match, so the appended copy
// survives. The shown list then holds one code and the watch list two.
TEST_F(WatchList, ADuplicateIsStoredTwiceAndRemovingTakesTheFirst) {
  const quotetest::FixtureSource source = quotetest::Source();
  const MarketGroups groups(source.markets);
  UserSel_Set({"rb2505", "cu2502"});
  QuoteListModel list(source);
  list.ShowGroup("自选", groups, nullptr);
  list.AddRangeToWatchList(0, 0);  // 加入自选 on rb2505
  EXPECT_EQ(UserSel_Codes(), (Codes{"rb2505", "cu2502", "rb2505"}));
  list.RemoveRange(0, 0);  // 删除合约 on rb2505
  EXPECT_EQ(list.Codes(), Codes{"cu2502"});
  EXPECT_EQ(UserSel_Codes(), (Codes{"cu2502", "rb2505"}));
  // Nothing here calls UserSel_Save, so the file was written by the list's own edits.
  const Json::Value saved = File()["userSel"];
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0]["EnCode"], "cu2502");
  EXPECT_EQ(saved[1]["EnCode"], "rb2505");
}

TEST_F(WatchList, AFailedWriteReturnsFalseAndKeepsListAndFile) {
  UserSel_Set({"rb2505"});
  ASSERT_TRUE(UserSel_Save());
  // An ordinary file occupies the name of the needed folder, so the write below fails without
  // relying on access rights.
  dir.write("user/blocked", "a file where a folder should be");
  UserSel_Add("cu2502");
  EXPECT_FALSE(UserSel_Save(dir / "user/blocked/userSel.json"));
  EXPECT_NE(dir.read("system/error/formula.txt").find("the watch list could not be written"), std::string::npos);
  // A failed write does not undo the addition: memory holds two codes while the file saved earlier
  // still has one.
  EXPECT_EQ(UserSel_Codes(), (Codes{"rb2505", "cu2502"}));
  EXPECT_EQ(File()["userSel"].size(), 1u);
  CFuturesInstrumentInfo::SetUserId("../x", "", "", 0, "");  // names no folder
  EXPECT_FALSE(UserSel_Save());
}
