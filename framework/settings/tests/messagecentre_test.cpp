// The message centre's popup setting: user/<id>/messagecentre.json, one member.
#include <gtest/gtest.h>

#include <json/value.h>

#include <optional>
#include <string>

#include "foundation/jsonconfig.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "settings/messagecentre.h"
#include "testing/suite_test.h"
#include "testing/write_faults.h"

namespace {

// The user id picks the folder under user/, so it is set before each test and cleared afterwards.
struct MsgCentrePopup : ::testing::Test {
  suitetest::TempInstallDir dir;
  void SetUp() override { CFuturesInstrumentInfo::SetUserId("u1001", "", "", 0, ""); }
  void TearDown() override {
    // Takes back any write fault still set, so that a test that ended early cannot break the
    // writes of the next one.
    plat::InjectWriteFailureAfter(-1);
    CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
  }
};

}  // namespace

// A file that cannot be read as JSON leaves the popup on, while a readable object goes by its
// member: a missing one or a text is off, the number 1 is on.
TEST_F(MsgCentrePopup, TheFlagReadsFromTheFileAndIsOnWhenTheFileDoesNotRead) {
  EXPECT_EQ(MsgCentre_GetSettingPath(), dir.path() + "/user/u1001/messagecentre.json");
  // nullopt stands for no file at all, as against "", a file of no bytes.
  struct Case { std::optional<std::string> file; bool on; };
  const Case cases[] = {
      {std::nullopt, true},                     // no file: the box starts ticked
      {"{}", false},                            // an object without the member
      {"{ broken", true},                       // not JSON
      {"", true},
      {R"({"key_msg_popup": false})", false},
      {R"({"key_msg_popup": true})", true},
      {R"({"key_msg_popup": "yes"})", false},   // not a bool
      {R"({"key_msg_popup": 1})", true},
  };
  for (const Case& c : cases) {
    // The result is ignored, since in the first round there is nothing to remove.
    std::remove((dir / "user/u1001/messagecentre.json").c_str());
    if (c.file) dir.write("user/u1001/messagecentre.json", *c.file);
    EXPECT_EQ(MsgCentre_IsPopupOn(), c.on) << (c.file ? *c.file : "no file");
  }
}

TEST_F(MsgCentrePopup, SettingTheFlagReplacesTheFileAndReadsBack) {
  // This also makes the user folder, without which MsgCentre_SetPopup returns false. The member
  // "other" is there to show that a save does not merge with the old file.
  dir.write("user/u1001/messagecentre.json", R"({"key_msg_popup": true, "other": 5})");
  ASSERT_TRUE(MsgCentre_SetPopup(false));
  Json::Value root;
  ASSERT_TRUE(Json_ReadFile(dir / "user/u1001/messagecentre.json", root));
  EXPECT_EQ(root.getMemberNames(), std::vector<std::string>{"key_msg_popup"});
  EXPECT_FALSE(root["key_msg_popup"].asBool());
  EXPECT_FALSE(MsgCentre_IsPopupOn());

  // A write cut off anywhere keeps the old file, and the flag it had.
  suitetest::RunWriteFaults({[] { return MsgCentre_SetPopup(true); },
                             {dir / "user/u1001/messagecentre.json"},
                             [](long long) { EXPECT_FALSE(MsgCentre_IsPopupOn()); }});
  // The fault run ends with a write that goes through, so the flag has now changed from off to on.
  EXPECT_TRUE(MsgCentre_IsPopupOn());
}

TEST_F(MsgCentrePopup, AnIdThatIsNotAFolderNameNamesNoFile) {
  for (const char* id : {"", "..", "a/b", "../u1001"}) {
    CFuturesInstrumentInfo::SetUserId(id, "", "", 0, "");
    // An empty path is the sign of a refused id; reading then falls back to on and setting reports
    // false.
    EXPECT_EQ(MsgCentre_GetSettingPath(), "") << id;
    EXPECT_TRUE(MsgCentre_IsPopupOn()) << id;
    EXPECT_FALSE(MsgCentre_SetPopup(false)) << id;
  }
  // No user folder yet: nothing written, the flag reads on.
  CFuturesInstrumentInfo::SetUserId("u2", "", "", 0, "");
  EXPECT_FALSE(MsgCentre_SetPopup(false));
  EXPECT_TRUE(MsgCentre_IsPopupOn());
}
