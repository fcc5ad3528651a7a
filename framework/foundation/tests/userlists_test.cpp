// The strategy category list and the login account history.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/accounthis.h"
#include "foundation/policytypes.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"
#include "testing/write_faults.h"

namespace fs = std::filesystem;

namespace {

// Relative to the installation folder of each test. The middle folder is the user id, so "u1" in
// the calls below leads here.
constexpr const char* kListFile = "system/user/u1/PolicyTypeList.json";

TEST(PolicyTypeList, FirstUseCreatesTheDefaultCategoryOnce) {
  suitetest::TempInstallDir dir;
  EXPECT_EQ(File_GetPolicyTypeListPath("u1"), dir / kListFile);
  PolicyTypeMap map;
  // The read itself creates the missing file and then returns its content, so the map gets the
  // default category with its one empty name.
  ASSERT_EQ(File_ReadPolicyTypeList(map, "u1"), 0);
  EXPECT_EQ(dir.read(kListFile), "{\n   \"默认分类\" : [ \"\" ]\n}\n");
  EXPECT_EQ(map, (PolicyTypeMap{{"默认分类", {""}}}));

  // An existing file is read, never recreated.
  dir.write(kListFile, R"({"趋势":["s1"]})");
  // Reading merges into the map, so without this the default category of the first read would
  // still be there and the comparison would fail.
  map.clear();
  ASSERT_EQ(File_ReadPolicyTypeList(map, "u1"), 0);
  EXPECT_EQ(map, (PolicyTypeMap{{"趋势", {"s1"}}}));
  EXPECT_EQ(dir.read(kListFile), R"({"趋势":["s1"]})");
}

TEST(PolicyTypeList, ReadingMergesIntoTheMapAndSkipsWrongMembers) {
  suitetest::TempInstallDir dir;
  // One member of each kind: "text" and "obj" are no lists and are skipped, null counts as an
  // empty category, and inside "mixed" the nested array is dropped while the number 7 becomes the
  // text "7".
  dir.write(kListFile, R"({"b":["s2","","s1"],"text":"x","obj":{"a":1},"none":null,"mixed":["m",[1],7]})");
  // "kept" is not in the file and has to survive; "b" is in both, and its list is replaced whole,
  // so "old" disappears.
  PolicyTypeMap map{{"kept", {"k"}}, {"b", {"old"}}};
  ASSERT_EQ(File_ReadPolicyTypeList(map, "u1"), 0);
  EXPECT_EQ(map, (PolicyTypeMap{{"b", {"s2", "", "s1"}}, {"kept", {"k"}}, {"mixed", {"m", "7"}}, {"none", {}}}));

  // A file that does not parse reads as no categories and stays as it is.
  dir.write(kListFile, "{broken");
  ASSERT_EQ(File_ReadPolicyTypeList(map, "u1"), 0);
  // The four categories of the first read (b, kept, mixed, none) are still there: a failed parse
  // returns 0 and leaves the map alone.
  EXPECT_EQ(map.size(), 4u);
  EXPECT_EQ(dir.read(kListFile), "{broken");
}

TEST(PolicyTypeList, SavingKeepsOneEmptyNameAndFillsEmptyCategories) {
  suitetest::TempInstallDir dir;
  // Only the first empty name of a category is written, wherever it stands: s1, "", "", s2 becomes
  // s1, "", s2. A category without names gets one empty name.
  ASSERT_EQ(File_SavePolicyTypeList({{"甲", {"s1", "", "", "s2"}}, {"乙", {}}, {"丙", {"", "s3", ""}}}, "u1"), 0);
  // Members are written in the byte order of their UTF-8 names: 丙 E4B899, 乙 E4B999, 甲 E794B2.
  EXPECT_EQ(dir.read(kListFile),
            "{\n   \"丙\" : [ \"\", \"s3\" ],\n   \"乙\" : [ \"\" ],\n   \"甲\" : [ \"s1\", \"\", \"s2\" ]\n}\n");
  PolicyTypeMap back;
  ASSERT_EQ(File_ReadPolicyTypeList(back, "u1"), 0);
  EXPECT_EQ(back, (PolicyTypeMap{{"甲", {"s1", "", "s2"}}, {"乙", {""}}, {"丙", {"", "s3"}}}));
}

TEST(PolicyTypeList, WithoutAUserNothingIsReadOrWritten) {
  suitetest::TempInstallDir dir;
  // None of these can name a folder of its own: nothing at all, the parent folder, and a path of
  // two parts.
  for (const std::string id : {"", "..", "a/b"}) {
    PolicyTypeMap map{{"kept", {"k"}}};
    EXPECT_EQ(File_GetPolicyTypeListPath(id), "") << id;
    EXPECT_EQ(File_ReadPolicyTypeList(map, id), -1) << id;
    EXPECT_EQ(File_SavePolicyTypeList(map, id), -1) << id;
    EXPECT_EQ(File_CreatePolicyTypeList(id), -1) << id;
    EXPECT_EQ(map.size(), 1u);
  }
  // Refused calls must not leave even the folder of the users behind.
  EXPECT_FALSE(fs::exists(dir / "system/user"));
}

TEST(PolicyTypeList, AFailedWriteKeepsThePreviousFile) {
  suitetest::TempInstallDir dir;
  ASSERT_EQ(File_SavePolicyTypeList({{"甲", {"s1"}}}, "u1"), 0);
  // The lambda turns the 0 of a successful save into true. It saves another category than the one
  // on disk, so the old content can be told from the new.
  suitetest::RunWriteFaults(
      {[] { return File_SavePolicyTypeList({{"乙", {"s2"}}}, "u1") == 0; }, {dir / kListFile}});
}

TEST(PolicyTypeList, RemovingAMemberTakesItsFirstOccurrenceAndWritesTheFile) {
  suitetest::TempInstallDir dir;
  ASSERT_EQ(File_SavePolicyTypeList({{"默认分类", {""}}, {"趋势", {"a", "b", "a"}}}, "u1"), 0);
  // Each step works on the file the step before it left, so their order matters: a, b, a becomes
  // b, a, then b, then one empty name.
  const struct {
    const char* category;
    const char* strategy;
    std::vector<std::string> trend;  // 趋势 afterwards
  } steps[] = {
      {"趋势", "a", {"b", "a"}},
      {"趋势", "x", {"b", "a"}},   // not listed: the file is written unchanged
      {"其他", "b", {"b", "a"}},   // no such category
      {"趋势", "a", {"b"}},
      {"趋势", "b", {""}},         // the last one: an empty category stays
  };
  for (const auto& step : steps) {
    // The result is 1 even when the category or the strategy is not found; only an unusable user
    // gives -1.
    EXPECT_EQ(File_RemovePolicyTypeMember(step.category, step.strategy, "u1"), 1) << step.strategy;
    PolicyTypeMap map;
    File_ReadPolicyTypeList(map, "u1");
    EXPECT_EQ(map["趋势"], step.trend) << step.category << " " << step.strategy;
    // Asking for an unknown category must not add it to the file.
    EXPECT_EQ(map.count("其他"), 0u);
  }
  EXPECT_EQ(File_RemovePolicyTypeMember("趋势", "b", ""), -1);
}

TEST(PolicyTypeList, DeletingACategoryKeepsItsStrategiesAtTheEndOfTheDefault) {
  // The default already holds the empty name and 老, so of the four names in 趋势 only 甲 and 乙 are
  // appended, in their old order.
  PolicyTypeMap map{{"默认分类", {"", "老"}}, {"趋势", {"甲", "", "老", "乙"}}, {"突破", {"丙"}}};
  EXPECT_TRUE(File_RemovePolicyType(map, "趋势"));
  EXPECT_EQ(map, (PolicyTypeMap{{"默认分类", {"", "老", "甲", "乙"}}, {"突破", {"丙"}}}));
  // The default category cannot be deleted, and an unknown one is reported the same way; both
  // leave the map as it is.
  EXPECT_FALSE(File_RemovePolicyType(map, "默认分类"));
  EXPECT_FALSE(File_RemovePolicyType(map, "没有"));
  EXPECT_EQ(map.size(), 2u);
  // Without a default category one is made for them.
  PolicyTypeMap bare{{"突破", {"丙"}}};
  EXPECT_TRUE(File_RemovePolicyType(bare, "突破"));
  EXPECT_EQ(bare, (PolicyTypeMap{{"默认分类", {"丙"}}}));
}

TEST(PolicyTypeList, CategoriesAreOrderedByTheirGbkBytes) {
  // GBK: 空 BFD5, 默 C4AC, 趋 C7F7; UTF-8 puts 默 (E9BB98) after 空 (E7A9BA) and 趋 (E8B68B).
  const PolicyTypeMap map{{"趋势", {}}, {"默认分类", {}}, {"空类", {}}, {"A", {}}};
  // The map's own UTF-8 order would be A, 空类, 趋势, 默认分类, so the last two show which order is used.
  EXPECT_EQ(File_OrderedPolicyTypes(map), (std::vector<std::string>{"A", "空类", "默认分类", "趋势"}));
}

TEST(PolicyTypeList, AWriteWaitsWhileAnotherProgramHoldsTheLock) {
  suitetest::TempInstallDir dir;
  // This save also creates the user's folder, which is opened and locked next.
  ASSERT_EQ(File_SavePolicyTypeList({{"甲", {"s1"}}}, "u1"), 0);
  const int held = ::open((dir / "system/user/u1").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // An flock belongs to the open file description, so it also holds off a writer in this process
  // that opens the folder anew. Closing the descriptor releases it.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::atomic<bool> written{false};
  std::thread writer([&] {
    File_SavePolicyTypeList({{"乙", {"s2"}}}, "u1");
    written = true;
  });
  // Gives the writer time to start and run into the lock; an unlocked write would be finished by
  // then.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(written.load()) << "the write went on under another holder's lock";
  EXPECT_NE(dir.read(kListFile).find("甲"), std::string::npos);
  ::close(held);
  writer.join();
  EXPECT_TRUE(written.load());
  EXPECT_NE(dir.read(kListFile).find("乙"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "system/user/u1"), fs::directory_iterator()), 1)
      << "no lock file joins the user's files";
}

TEST(AccountHistory, AddingAccounts) {
  suitetest::TempInstallDir dir;
  // Constructing the object already creates the file, with an empty history.
  AccountHisFile history;
  ASSERT_TRUE(dir.exists("config/AccountHis.json"));
  std::string text;
  history.ReadAccountHis(text);
  EXPECT_EQ(text, "");

  struct Step {
    const char* account;
    const char* history;
  } steps[] = {
      {"10011", "10011"},
      {"2002", "10011|2002"},
      {"1001", "10011|2002|1001"},  // compared whole, not as part of 10011
      {"2002", "10011|2002|1001"},  // known: only the recent account changes
      {"a.b", "10011|2002|1001|a.b"},
  };
  // The steps build on each other: a new account goes to the end of the history, while a known one
  // keeps its place and only becomes the recent account.
  for (const Step& s : steps) {
    ASSERT_TRUE(history.AddAccount(s.account));
    history.ReadAccountHis(text);
    EXPECT_EQ(text, s.history) << s.account;
    history.ReadRecent(text);
    EXPECT_EQ(text, s.account);
  }
  std::vector<std::string> accounts;
  // A fresh object gives the same list, so the history comes from the file and not from the
  // object's memory.
  AccountHisFile().GetAccountList(accounts);
  EXPECT_EQ(accounts, (std::vector<std::string>{"10011", "2002", "1001", "a.b"}));
}

TEST(AccountHistory, MissingMembersBrokenFilesAndReset) {
  suitetest::TempInstallDir dir;
  dir.write("config/AccountHis.json", R"({"Other":"kept"})");
  AccountHisFile history;
  // The stale entry shows that the list is emptied first, even when the file has no history
  // member.
  std::vector<std::string> accounts{"stale"};
  history.GetAccountList(accounts);
  EXPECT_TRUE(accounts.empty());
  // Adds the two missing members and keeps the one it does not know.
  ASSERT_TRUE(history.AddAccount("7"));
  EXPECT_EQ(dir.read("config/AccountHis.json"),
            "{\n   \"AccountHis\" : \"7\",\n   \"Other\" : \"kept\",\n   \"Recent\" : \"7\"\n}\n");

  // Overwritten behind the live object, which has to notice it on its next read.
  dir.write("config/AccountHis.json", "not json");
  std::string text = "x";
  history.ReadRecent(text);
  EXPECT_EQ(text, "");
  // A broken file does not block adding: the history starts again with this account alone.
  ASSERT_TRUE(history.AddAccount("8"));
  history.GetAccountList(accounts);
  EXPECT_EQ(accounts, std::vector<std::string>{"8"});

  history.Reset();
  EXPECT_EQ(dir.read("config/AccountHis.json"), "{\n   \"AccountHis\" : \"\",\n   \"Recent\" : \"\"\n}\n");
  history.GetAccountList(accounts);
  EXPECT_TRUE(accounts.empty());
}

}  // namespace
