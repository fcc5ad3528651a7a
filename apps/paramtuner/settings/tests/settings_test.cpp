/*
 * Checks how the optimiser's settings are written, read back and turned into the values the window
 * shows. Most tests run in a temporary installation folder with a user id set through
 * CFuturesInstrumentInfo, because the settings path follows from both. Saved bytes are compared
 * with a golden file, and loads begin from a fully filled record, so that a half-applied load
 * shows up. The last test needs no folder, as it works on records in memory.
 */
#include "paramtuner/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"
#include "testing/write_faults.h"

namespace fs = std::filesystem;
using Paramtuner::OptimiserInputs;
using Paramtuner::OptimiserSettings;

namespace {

// A missing golden file gives a readable placeholder instead of an exception, so a byte comparison
// fails and prints the cause.
std::string Golden() {
  const auto text = plat::ReadWholeFile(std::string(PARAMTUNER_SETTINGS_GOLDEN) + "/ParamtunerSetting.json");
  return text.value_or("<golden file missing>");
}

// Compares the seven fields one by one. A field added to the record has to be added here too, or
// the load tests won't notice it.
bool Same(const OptimiserSettings& a, const OptimiserSettings& b) {
  return a.ContractDef == b.ContractDef && a.Contract == b.Contract && a.CycType == b.CycType &&
         a.CycVal == b.CycVal && a.Capital == b.Capital && a.TimeStart == b.TimeStart && a.TimeEnd == b.TimeEnd;
}

// The record of the golden file: capital typed as "-5".
const OptimiserSettings kGoldenRecord{"rbZL", "IF2509", 60, 15, -5, "20250102", "20250630"};
// What a window holds before loading; a failed load must leave it so.
const OptimiserSettings kBefore{"HSIZL", "keep", 3600, 7, 123, "20240101", "20241231"};

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override { UseUser("u1001"); }
  // The user id and the write fault live outside the fixture, so a value left behind would reach
  // the next test.
  void TearDown() override {
    plat::InjectWriteFailureAfter(-1);
    CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
  }
  // Creates the folder as well as setting the id, since SaveSettings doesn't make a missing user
  // folder.
  void UseUser(const std::string& user) {
    CFuturesInstrumentInfo::SetUserId(user, "", "", 0, "");
    fs::create_directories(m_dir / ("system/user/" + user));
  }
  // Spells the path out by hand, so that OptimiserSettings_GetPath is checked against something
  // other than itself.
  std::string FileOf(const std::string& user) const {
    return m_dir / ("system/user/" + user + "/ParamtunerSetting.json");
  }
  // Googletest builds a new fixture for each test, so every test of this suite starts with its own
  // folder.
  suitetest::TempInstallDir m_dir;
};

TEST_F(SettingsFile, WritesTheStyledLayoutByteForByteAndTheSameBytesTwice) {
  EXPECT_EQ(Paramtuner::OptimiserSettings_GetPath(), FileOf("u1001"));
  ASSERT_TRUE(Paramtuner::SaveSettings(kGoldenRecord));
  const std::string golden = Golden();
  EXPECT_EQ(m_dir.read("system/user/u1001/ParamtunerSetting.json"), golden);
  // The second save replaces an existing file and must give the same bytes, with nothing appended.
  ASSERT_TRUE(Paramtuner::SaveSettings(kGoldenRecord));
  EXPECT_EQ(m_dir.read("system/user/u1001/ParamtunerSetting.json"), golden);
  // The new text goes through a temporary file, which must be gone once the save has succeeded.
  EXPECT_FALSE(fs::exists(plat::TemporaryPathOf(FileOf("u1001"))));
}

TEST_F(SettingsFile, StoredNumbersAreUnsigned32BitAndTextsEscaped) {
  // A negative capital is stored modulo 2^32: -5 becomes 4294967296 - 5 = 4294967291. The least
  // 32-bit value is spelled -2147483647 - 1 because the literal 2147483648 doesn't fit an int
  // before the minus is applied.
  const struct {
    std::int32_t capital;
    const char* written;
  } numbers[] = {{-5, "4294967291"}, {-1, "4294967295"}, {0, "0"}, {2147483647, "2147483647"},
                 {-2147483647 - 1, "2147483648"}};
  for (const auto& row : numbers) {
    OptimiserSettings s;
    s.Capital = row.capital;
    const std::string text = Paramtuner::OptimiserSettings_ToText(s);
    // The searched text includes the three-space indent, the comma and the CRLF, so the layout is
    // pinned along with the number.
    EXPECT_NE(text.find(std::string("   \"Capital\" : ") + row.written + ",\r\n"), std::string::npos)
        << row.capital << "\n" << text;
  }
  OptimiserSettings s;
  // A quote, a backslash and a tab each become a two-character escape, and reading the text back
  // must restore them.
  s.Contract = "a\"b\\c\td";
  EXPECT_NE(Paramtuner::OptimiserSettings_ToText(s).find(R"("Contract" : "a\"b\\c\td",)"), std::string::npos);
  OptimiserSettings back;
  ASSERT_TRUE(Paramtuner::OptimiserSettings_FromText(Paramtuner::OptimiserSettings_ToText(s), back));
  EXPECT_EQ(back.Contract, s.Contract);
}

TEST_F(SettingsFile, LoadsWhatItSavedWhenTheNumbersAreNotNegative) {
  // Every field differs from kBefore, so a field the loader forgot would keep its old value and
  // fail the comparison. The capital isn't negative because a negative one is stored above
  // 2147483647, which loading refuses.
  const OptimiserSettings saved{"rbZL", "ag2512", 86400, 3, 500000, "20240301", "20240830"};
  ASSERT_TRUE(Paramtuner::SaveSettings(saved));
  OptimiserSettings loaded = kBefore;
  ASSERT_TRUE(Paramtuner::LoadSettings(loaded));
  EXPECT_TRUE(Same(loaded, saved));
}

TEST_F(SettingsFile, FileTextsLoadOrLeaveTheRecordAsItWas) {
  // A successful load replaces the whole record: members missing from the file, or null in it,
  // become empty or 0 and don't keep what kBefore held.
  const OptimiserSettings onlyContract{"", "ag2512", 0, 0, 0, "", ""};
  const struct {
    const char* name;
    std::string text;
    bool loads;
    OptimiserSettings expected;  // when it loads
  } cases[] = {
      {"only Contract clears the default", R"({"Contract":"ag2512"})", true, onlyContract},
      {"nulls read as missing", R"({"Contract":"ag2512","ContractDef":null,"Capital":null})", true, onlyContract},
      {"full record", R"({"ContractDef":"IFZL","Contract":"","CycType":1,"CycVal":30,"Capital":-2147483648,
                          "TimeStart":"20250102","TimeEnd":"20250110","Other":[1]})",
       true, {"IFZL", "", 1, 30, -2147483647 - 1, "20250102", "20250110"}},
      {"largest capital", R"({"Capital":2147483647})", true, {"", "", 0, 0, 2147483647, "", ""}},
      {"the golden file: a saved -5 is out of range", Golden(), false, {}},
      {"one above the signed range", R"({"Capital":2147483648})", false, {}},
      {"not JSON", R"({"Contract":"ag2512",)", false, {}},
      {"empty file", "", false, {}},
      {"an array", R"([{"Contract":"ag2512"}])", false, {}},
      {"a string", R"("ag2512")", false, {}},
      {"a text where a number belongs", R"({"Contract":"ag2512","CycType":"60"})", false, {}},
      {"a fraction", R"({"CycVal":1.5})", false, {}},
      {"a boolean number", R"({"CycVal":true})", false, {}},
      {"an object number", R"({"Capital":{}})", false, {}},
      {"a number where a text belongs", R"({"Contract":2509})", false, {}},
      {"an array text", R"({"TimeEnd":["20250630"]})", false, {}},
      {"nested far too deep", std::string(100000, '[') + std::string(100000, ']'), false, {}},
  };
  for (const auto& c : cases) {
    m_dir.write("system/user/u1001/ParamtunerSetting.json", c.text);
    OptimiserSettings record = kBefore;
    bool loaded = false;
    // Bad text must come back as false and not as an exception, even for 100000 nested brackets.
    EXPECT_NO_THROW(loaded = Paramtuner::LoadSettings(record)) << c.name;
    EXPECT_EQ(loaded, c.loads) << c.name;
    // For refused texts the expected column is ignored and the record must still equal kBefore,
    // even where an earlier member of the text was valid.
    EXPECT_TRUE(Same(record, c.loads ? c.expected : kBefore)) << c.name;
  }
}

TEST_F(SettingsFile, NoFileOrAFolderInItsPlaceLoadsNothing) {
  OptimiserSettings record = kBefore;
  EXPECT_FALSE(Paramtuner::LoadSettings(record));
  // Puts a directory where the file should be, so the path exists but can't be read as a file.
  fs::create_directories(FileOf("u1001"));
  EXPECT_FALSE(Paramtuner::LoadSettings(record));
  EXPECT_TRUE(Same(record, kBefore));
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFileWhole) {
  ASSERT_TRUE(Paramtuner::SaveSettings(kGoldenRecord));
  OptimiserSettings next = kGoldenRecord;
  next.Contract = "ni2601";
  suitetest::RunWriteFaults({[&] { return Paramtuner::SaveSettings(next); },
                             {m_dir / "system/user/u1001/ParamtunerSetting.json"}});
  // The new record differs from the golden one in its contract, so different bytes show that a
  // save got through in the end.
  EXPECT_NE(m_dir.read("system/user/u1001/ParamtunerSetting.json"), Golden());

  // No user folder: nothing is written and the folder is not made.
  CFuturesInstrumentInfo::SetUserId("u2002", "", "", 0, "");
  // The id was set without UseUser, which would have created the folder; removing it makes sure
  // that it's absent.
  fs::remove_all(m_dir / "system/user/u2002");
  EXPECT_FALSE(Paramtuner::SaveSettings(next));
  EXPECT_FALSE(fs::exists(m_dir / "system/user/u2002"));
}

// The path is worked out from the current user id at each call, so switching users redirects both
// saving and loading.
TEST_F(SettingsFile, EachUserKeepsAFileOfTheirOwn) {
  OptimiserSettings first = kGoldenRecord;
  first.Capital = 100;
  ASSERT_TRUE(Paramtuner::SaveSettings(first));
  UseUser("u2002");
  OptimiserSettings second = first;
  second.Contract = "m2601";
  ASSERT_TRUE(Paramtuner::SaveSettings(second));
  EXPECT_EQ(Paramtuner::OptimiserSettings_GetPath(), FileOf("u2002"));

  OptimiserSettings loaded;
  ASSERT_TRUE(Paramtuner::LoadSettings(loaded));
  EXPECT_EQ(loaded.Contract, "m2601");
  // Going back to the first user must find the first contract, untouched by the second user's
  // save.
  UseUser("u1001");
  ASSERT_TRUE(Paramtuner::LoadSettings(loaded));
  EXPECT_EQ(loaded.Contract, "IF2509");
}

TEST_F(SettingsFile, AUserIdThatIsNotAFolderNameHasNoFile) {
  for (const char* user : {"", "..", "../u1001", "a/b"}) {
    CFuturesInstrumentInfo::SetUserId(user, "", "", 0, "");
    // An empty path is the sign for "no file", and both saving and loading then return false.
    EXPECT_EQ(Paramtuner::OptimiserSettings_GetPath(), "") << user;
    EXPECT_FALSE(Paramtuner::SaveSettings(kGoldenRecord)) << user;
    OptimiserSettings record = kBefore;
    EXPECT_FALSE(Paramtuner::LoadSettings(record)) << user;
  }
  // SetUp made this user's folder, so a save that fell back on the earlier user would leave a file
  // here.
  EXPECT_FALSE(fs::exists(FileOf("u1001")));
}

TEST(OptimiserSettingsShown, TheWindowShowsLoadedValuesOrItsDefaults) {
  EXPECT_EQ(Paramtuner::OptimiserSettings_DefaultContract(true), "HSIZL");
  EXPECT_EQ(Paramtuner::OptimiserSettings_DefaultContract(false), "rbZL");
  // With loaded false the stored contract, period, capital and dates are passed over. With loaded
  // true the period count still isn't taken from the record: a stored 30 in seconds is shown as 5,
  // a stored 4 in hours as 1. A unit that isn't offered, such as 300, falls back to 60.
  const struct {
    const char* name;
    OptimiserSettings settings;
    bool loaded;
    OptimiserInputs shown;
  } cases[] = {
      {"no file", {"rbZL", "ag2512", 1, 30, 5, "20250102", "20250110"}, false, {"rbZL", 60, 1, 1000000, "", ""}},
      {"only a contract", {"", "ag2512", 0, 0, 0, "", ""}, true, {"ag2512", 60, 1, 0, "", ""}},
      {"empty contract shows the default", {"IFZL", "", 60, 15, 200000, "20250102", "20250110"}, true,
       {"IFZL", 60, 1, 200000, "20250102", "20250110"}},
      {"seconds start at 5", {"rbZL", "rb2601", 1, 30, 1, "", ""}, true, {"rb2601", 1, 5, 1, "", ""}},
      {"hours", {"rbZL", "rb2601", 3600, 4, 1, "", ""}, true, {"rb2601", 3600, 1, 1, "", ""}},
      {"days", {"rbZL", "rb2601", 86400, 4, 1, "", ""}, true, {"rb2601", 86400, 1, 1, "", ""}},
      {"a unit not offered", {"rbZL", "rb2601", 300, 4, 1, "", ""}, true, {"rb2601", 60, 1, 1, "", ""}},
  };
  for (const auto& c : cases) {
    const OptimiserInputs shown = Paramtuner::OptimiserSettings_ShownInputs(c.settings, c.loaded);
    EXPECT_EQ(shown.contract, c.shown.contract) << c.name;
    EXPECT_EQ(shown.cycType, c.shown.cycType) << c.name;
    EXPECT_EQ(shown.cycVal, c.shown.cycVal) << c.name;
    EXPECT_EQ(shown.capital, c.shown.capital) << c.name;
    EXPECT_EQ(shown.timeStart, c.shown.timeStart) << c.name;
    EXPECT_EQ(shown.timeEnd, c.shown.timeEnd) << c.name;
  }
}

}  // namespace
