// The ticker lists' file, their two-way difference, the subscriptions, the
// bar's start check and the picker's confirmation.
#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "platform/json.h"
#include "testing/suite_test.h"
#include "ticker/ticker_lists.h"

namespace {

using Strings = std::vector<std::string>;
constexpr const char* kFile = "user/u1/SaveTopCode.json";

class TickerLists : public ::testing::Test {
 protected:
  TickerLists() { CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, ""); }
  ~TickerLists() override { CFuturesInstrumentInfo::SetUserId("", "", "", 0, ""); }

  // The two texts of the file as written.
  std::pair<std::string, std::string> FileTexts() const {
    Json::Value root;
    EXPECT_TRUE(plat::ParseJsonObject(dir.read(kFile), root));
    return {root["ContractCode"].asString(), root["ContractCodeZn"].asString()};
  }
  void WriteFile(const std::string& codes, const std::string& names) const {
    dir.write(kFile, "{\"ContractCode\":\"" + codes + "\",\"ContractCodeZn\":\"" + names + "\"}\n");
  }

  suitetest::TempInstallDir dir;
  // Every (un)subscription in order: "+rb2501", "-IF2503".
  Strings calls;
  TopCodeSubscriber recorder = [this](const std::string& code, bool subscribe) {
    calls.push_back((subscribe ? "+" : "-") + code);
  };
};

TEST_F(TickerLists, SavedListsAreJoinedByBarsAndLoadBackInOrder) {
  ASSERT_TRUE(TopCode_SaveLists({"螺纹钢2501", "沪深2503"}, {"rb2501", "IF2503"}));
  EXPECT_EQ(FileTexts(), std::make_pair(std::string("rb2501|IF2503"), std::string("螺纹钢2501|沪深2503")));
  // The file is UTF-8 text, not escapes.
  EXPECT_NE(dir.read(kFile).find("螺纹钢2501"), std::string::npos);
  Strings names{"kept"}, codes{"kept"};
  TopCode_LoadLists(names, codes);
  EXPECT_EQ(codes, (Strings{"kept", "rb2501", "IF2503"}));
  EXPECT_EQ(names, (Strings{"kept", "螺纹钢2501", "沪深2503"}));
}

TEST_F(TickerLists, FilesThatLoadNothing) {
  ASSERT_TRUE(TopCode_SaveLists({}, {}));
  EXPECT_EQ(FileTexts(), std::make_pair(std::string(), std::string()));
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"two empty lists", dir.read(kFile)},
      {"codes with an empty name text", "{\"ContractCode\":\"rb2501\",\"ContractCodeZn\":\"\"}"},
      {"names without codes", "{\"ContractCodeZn\":\"螺纹钢2501\"}"},
      {"not JSON", "rb2501|IF2503"},
      {"a number for the codes", "{\"ContractCode\":5,\"ContractCodeZn\":\"x\"}"},
  };
  for (const Case& c : cases) {
    dir.write(kFile, c.text);
    Strings names, codes;
    TopCode_LoadLists(names, codes);
    EXPECT_TRUE(names.empty() && codes.empty()) << c.what;
  }
  std::filesystem::remove(dir / kFile);
  Strings names, codes;
  TopCode_LoadLists(names, codes);
  EXPECT_TRUE(names.empty() && codes.empty()) << "no file";
}

TEST_F(TickerLists, EmptyPiecesStayInWhenLoading) {
  WriteFile("rb2501||IF2503", "a||c");
  Strings names, codes;
  TopCode_LoadLists(names, codes);
  EXPECT_EQ(codes, (Strings{"rb2501", "", "IF2503"}));
  EXPECT_EQ(names, (Strings{"a", "", "c"}));
}

TEST_F(TickerLists, AFailedWriteIsReported) {
  // A folder where the file belongs: nothing can be renamed onto it.
  std::filesystem::create_directories(dir / kFile);
  EXPECT_FALSE(TopCode_SaveLists({"沪深2503"}, {"IF2503"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir / kFile));
  // An unsafe user id names no file at all.
  CFuturesInstrumentInfo::SetUserId("../u1", "", "1.0", 0, "");
  EXPECT_EQ(TopCode_FilePath("../u1"), "");
  EXPECT_FALSE(TopCode_SaveLists({"沪深2503"}, {"IF2503"}));
}

TEST(TickerListDifference, TwoWayDifferenceTable) {
  struct Case {
    Strings first, second, a, b;
  } cases[] = {
      {{"a", "b", "c"}, {"b", "d"}, {"a", "c"}, {"d"}},
      {{"a", "a", "b"}, {"b"}, {"a", "a"}, {}},
      {{"b"}, {"x", "b", "x"}, {}, {"x", "x"}},
      {{}, {"d"}, {}, {"d"}},
      {{"rb2501", "IF2503"}, {"rb2501", "IF2503"}, {}, {}},
      {{"rb2501"}, {"RB2501"}, {"rb2501"}, {"RB2501"}},  // exact text comparison
  };
  for (const Case& c : cases) {
    Strings a{"old"}, b{"old"};
    const Strings first = c.first, second = c.second;
    TopCode_UpdateLists(first, second, a, b);
    Strings wantA{"old"}, wantB{"old"};
    wantA.insert(wantA.end(), c.a.begin(), c.a.end());
    wantB.insert(wantB.end(), c.b.begin(), c.b.end());
    EXPECT_EQ(a, wantA);
    EXPECT_EQ(b, wantB);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

TEST_F(TickerLists, SubscribingSkipsAnEmptyCode) {
  TopCode_SubscribeAll({"rb2501", "", "IF2503"}, true, recorder);
  TopCode_SubscribeAll({"", "cu2502"}, false, recorder);
  EXPECT_EQ(calls, (Strings{"+rb2501", "+IF2503", "-cu2502"}));
}

TEST_F(TickerLists, AtTheStartAnUnknownCodeIsDroppedAndTheFileRewritten) {
  WriteFile("rb2501|xx9999|IF2503", "螺纹钢2501|旧合约|沪深2503");
  const std::set<std::string> table{"rb2501", "IF2503"};
  const auto kept = TopCode_ValidateAtStart([&](const std::string& code) { return table.count(code) > 0; }, recorder);
  EXPECT_EQ(kept, (std::vector<ContractNameCode>{{"螺纹钢2501", "rb2501"}, {"沪深2503", "IF2503"}}));
  EXPECT_EQ(FileTexts(), std::make_pair(std::string("rb2501|IF2503"), std::string("螺纹钢2501|沪深2503")));
  EXPECT_EQ(calls, (Strings{"+rb2501", "+IF2503"}));
  EXPECT_TRUE(File_IsConfigModified("u1"));
}

TEST_F(TickerLists, AtTheStartKnownCodesLeaveTheConfigurationUnmarked) {
  WriteFile("rb2501", "螺纹钢2501");
  const auto kept = TopCode_ValidateAtStart([](const std::string&) { return true; }, recorder);
  EXPECT_EQ(kept.size(), 1u);
  EXPECT_FALSE(File_IsConfigModified("u1"));
}

TEST_F(TickerLists, ConfirmingSubscribesTheNewAndUnsubscribesTheDropped) {
  WriteFile("rb2501|IF2503", "螺纹钢2501|沪深2503");
  ASSERT_TRUE(TopCode_ApplySelection({{"沪铜2502", "cu2502"}, {"螺纹钢2501", "rb2501"}}, recorder));
  EXPECT_EQ(calls, (Strings{"+cu2502", "-IF2503"}));
  EXPECT_EQ(FileTexts(), std::make_pair(std::string("cu2502|rb2501"), std::string("沪铜2502|螺纹钢2501")));
  EXPECT_TRUE(File_IsConfigModified("u1"));
}

TEST_F(TickerLists, ConfirmingTheSameTickersChangesNoSubscriptionButStillSaves) {
  WriteFile("rb2501|IF2503", "螺纹钢2501|沪深2503");
  ASSERT_TRUE(TopCode_ApplySelection({{"螺纹钢2501", "rb2501"}, {"沪深2503", "IF2503"}}, recorder));
  EXPECT_TRUE(calls.empty());
  // Rewritten by the save: the styled writer's layout, not the compact text written above.
  EXPECT_NE(dir.read(kFile).find("\n   \"ContractCode\""), std::string::npos);
  EXPECT_TRUE(File_IsConfigModified("u1"));
}

TEST_F(TickerLists, APickerConfirmationWithoutTheMenuBarChangesNothing) {
  WriteFile("rb2501", "螺纹钢2501");
  const std::string before = dir.read(kFile);
  EXPECT_FALSE(TopCode_OnPickerOk({{"沪深2503", "IF2503"}}, false, recorder));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(dir.read(kFile), before);
  EXPECT_FALSE(File_IsConfigModified("u1"));
  EXPECT_TRUE(TopCode_OnPickerOk({{"沪深2503", "IF2503"}}, true, recorder));
  EXPECT_EQ(calls, (Strings{"+IF2503", "-rb2501"}));
}

}  // namespace
