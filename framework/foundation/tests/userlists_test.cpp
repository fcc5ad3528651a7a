// The strategy category list and the login account history.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/accounthis.h"
#include "foundation/policytypes.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"
#include "testing/write_faults.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kListFile = "system/user/u1/PolicyTypeList.json";

TEST(PolicyTypeList, FirstUseCreatesTheDefaultCategoryOnce) {
  suitetest::TempInstallDir dir;
  EXPECT_EQ(File_GetPolicyTypeListPath("u1"), dir / kListFile);
  PolicyTypeMap map;
  ASSERT_EQ(File_ReadPolicyTypeList(map, "u1"), 0);
  EXPECT_EQ(dir.read(kListFile), "{\n   \"默认分类\" : [ \"\" ]\n}\n");
  EXPECT_EQ(map, (PolicyTypeMap{{"默认分类", {""}}}));

  // An existing file is read, never recreated.
  dir.write(kListFile, R"({"趋势":["s1"]})");
  map.clear();
  ASSERT_EQ(File_ReadPolicyTypeList(map, "u1"), 0);
  EXPECT_EQ(map, (PolicyTypeMap{{"趋势", {"s1"}}}));
  EXPECT_EQ(dir.read(kListFile), R"({"趋势":["s1"]})");
}

TEST(PolicyTypeList, ReadingMergesIntoTheMapAndSkipsWrongMembers) {
  suitetest::TempInstallDir dir;
  dir.write(kListFile, R"({"b":["s2","","s1"],"text":"x","obj":{"a":1},"none":null,"mixed":["m",[1],7]})");
  PolicyTypeMap map{{"kept", {"k"}}, {"b", {"old"}}};
  ASSERT_EQ(File_ReadPolicyTypeList(map, "u1"), 0);
  EXPECT_EQ(map, (PolicyTypeMap{{"b", {"s2", "", "s1"}}, {"kept", {"k"}}, {"mixed", {"m", "7"}}, {"none", {}}}));

  // A file that does not parse reads as no categories and stays as it is.
  dir.write(kListFile, "{broken");
  ASSERT_EQ(File_ReadPolicyTypeList(map, "u1"), 0);
  EXPECT_EQ(map.size(), 4u);
  EXPECT_EQ(dir.read(kListFile), "{broken");
}

TEST(PolicyTypeList, SavingKeepsOneEmptyNameAndFillsEmptyCategories) {
  suitetest::TempInstallDir dir;
  ASSERT_EQ(File_SavePolicyTypeList({{"甲", {"s1", "", "", "s2"}}, {"乙", {}}, {"丙", {"", "s3", ""}}}, "u1"), 0);
  EXPECT_EQ(dir.read(kListFile),
            "{\n   \"丙\" : [ \"\", \"s3\" ],\n   \"乙\" : [ \"\" ],\n   \"甲\" : [ \"s1\", \"\", \"s2\" ]\n}\n");
  PolicyTypeMap back;
  ASSERT_EQ(File_ReadPolicyTypeList(back, "u1"), 0);
  EXPECT_EQ(back, (PolicyTypeMap{{"甲", {"s1", "", "s2"}}, {"乙", {""}}, {"丙", {"", "s3"}}}));
}

TEST(PolicyTypeList, WithoutAUserNothingIsReadOrWritten) {
  suitetest::TempInstallDir dir;
  for (const std::string id : {"", "..", "a/b"}) {
    PolicyTypeMap map{{"kept", {"k"}}};
    EXPECT_EQ(File_GetPolicyTypeListPath(id), "") << id;
    EXPECT_EQ(File_ReadPolicyTypeList(map, id), -1) << id;
    EXPECT_EQ(File_SavePolicyTypeList(map, id), -1) << id;
    EXPECT_EQ(File_CreatePolicyTypeList(id), -1) << id;
    EXPECT_EQ(map.size(), 1u);
  }
  EXPECT_FALSE(fs::exists(dir / "system/user"));
}

TEST(PolicyTypeList, AFailedWriteKeepsThePreviousFile) {
  suitetest::TempInstallDir dir;
  ASSERT_EQ(File_SavePolicyTypeList({{"甲", {"s1"}}}, "u1"), 0);
  suitetest::RunWriteFaults(
      {[] { return File_SavePolicyTypeList({{"乙", {"s2"}}}, "u1") == 0; }, {dir / kListFile}});
}

TEST(AccountHistory, AddingAccounts) {
  suitetest::TempInstallDir dir;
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
  for (const Step& s : steps) {
    ASSERT_TRUE(history.AddAccount(s.account));
    history.ReadAccountHis(text);
    EXPECT_EQ(text, s.history) << s.account;
    history.ReadRecent(text);
    EXPECT_EQ(text, s.account);
  }
  std::vector<std::string> accounts;
  AccountHisFile().GetAccountList(accounts);
  EXPECT_EQ(accounts, (std::vector<std::string>{"10011", "2002", "1001", "a.b"}));
}

TEST(AccountHistory, MissingMembersBrokenFilesAndReset) {
  suitetest::TempInstallDir dir;
  dir.write("config/AccountHis.json", R"({"Other":"kept"})");
  AccountHisFile history;
  std::vector<std::string> accounts{"stale"};
  history.GetAccountList(accounts);
  EXPECT_TRUE(accounts.empty());
  ASSERT_TRUE(history.AddAccount("7"));
  EXPECT_EQ(dir.read("config/AccountHis.json"),
            "{\n   \"AccountHis\" : \"7\",\n   \"Other\" : \"kept\",\n   \"Recent\" : \"7\"\n}\n");

  dir.write("config/AccountHis.json", "not json");
  std::string text = "x";
  history.ReadRecent(text);
  EXPECT_EQ(text, "");
  ASSERT_TRUE(history.AddAccount("8"));
  history.GetAccountList(accounts);
  EXPECT_EQ(accounts, std::vector<std::string>{"8"});

  history.Reset();
  EXPECT_EQ(dir.read("config/AccountHis.json"), "{\n   \"AccountHis\" : \"\",\n   \"Recent\" : \"\"\n}\n");
  history.GetAccountList(accounts);
  EXPECT_TRUE(accounts.empty());
}

}  // namespace
