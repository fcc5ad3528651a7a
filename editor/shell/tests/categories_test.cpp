// The category editor's run over the user's "PolicyTypeList.json": what it
// shows, adds and deletes, and what its OK leaves in the file (and in the
// catalogue, for the strategies of a deleted category).
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>
#include <vector>

#include "editor/shell/category_edit.h"
#include "foundation/jsonconfig.h"
#include "testing/suite_test.h"

namespace {

constexpr const char* kFile = "system/user/u1/PolicyTypeList.json";

class Categories : public ::testing::Test {
 protected:
  CategoryEdit::Services Services() {
    return {[this](const std::string& text) { messages.push_back(text); },
            [this](const std::string& text, const std::string& caption) {
              questions.push_back(text + "|" + caption);
              const bool yes = answers.empty() ? false : answers.front();
              if (!answers.empty()) answers.erase(answers.begin());
              return yes;
            },
            [this](const std::string& name) {
              deleted.push_back(name);
              return true;
            }};
  }
  // The dialog's opening.
  void Open() {
    PolicyTypeMap map;
    ASSERT_EQ(File_ReadPolicyTypeList(map, "u1"), 0);
    edit.Load(map);
  }
  // The dialog's OK: the file read again, merged and saved.
  void Ok() {
    PolicyTypeMap map;
    File_ReadPolicyTypeList(map, "u1");
    ASSERT_TRUE(edit.Commit(map, [](const PolicyTypeMap& m) { return File_SavePolicyTypeList(m, "u1") == 0; }));
  }
  // Makes `name` current as a click on its row does.
  void Click(const std::string& name) {
    for (int row = 1; row < edit.RowCount(); ++row)
      if (edit.CellText(row, 1) == name) edit.Click(row);
    ASSERT_EQ(edit.Current(), name);
  }
  Json::Value File() {
    Json::Value root;
    EXPECT_TRUE(Json_ReadFile(dir / kFile, root));
    return root;
  }

  suitetest::TempInstallDir dir;
  CategoryEdit edit{Services()};
  std::vector<std::string> messages, questions, deleted;
  std::vector<bool> answers;  // Yes or No, in turn; No when none is left
};

std::vector<std::string> Texts(const Json::Value& array) {
  std::vector<std::string> texts;
  for (const Json::Value& v : array) texts.push_back(v.asString());
  return texts;
}

TEST_F(Categories, AMissingFileIsCreatedWithTheDefaultCategory) {
  Open();
  EXPECT_EQ(dir.read(kFile), "{\n   \"默认分类\" : [ \"\" ]\n}\n");
  EXPECT_EQ(edit.Names(), std::vector<std::string>{"默认分类"});
  // The grid: the titles, then a number and a name a row.
  EXPECT_EQ(edit.RowCount(), 2);
  EXPECT_EQ(edit.CellText(0, 0), "序号");
  EXPECT_EQ(edit.CellText(0, 1), "分类名");
  EXPECT_EQ(edit.CellText(1, 0), "1");
  EXPECT_EQ(edit.CellText(1, 1), "默认分类");
  EXPECT_EQ(edit.CellText(2, 1), "");
  EXPECT_EQ(kPolicyTypeListColumnWidths[0], 50);
  EXPECT_EQ(kPolicyTypeListColumnWidths[1], 350);
}

TEST_F(Categories, NamesAreShownInTheOrderOfTheirGbkBytes) {
  // GBK: 空 BFD5, 默 C4AC, 趋 C7F7, 突 CDBB; "z" before all of them.
  dir.write(kFile, R"({"突破":[""],"趋势":["a"],"默认分类":[""],"空类":[""],"z":[""]})");
  Open();
  EXPECT_EQ(edit.Names(), (std::vector<std::string>{"z", "空类", "默认分类", "趋势", "突破"}));
  EXPECT_EQ(edit.CellText(5, 0), "5");
}

TEST_F(Categories, AddingRefusesEmptyAndShownNames) {
  dir.write(kFile, R"({"默认分类":[""],"趋势":["s1"]})");
  Open();
  EXPECT_FALSE(edit.Add(""));
  EXPECT_FALSE(edit.Add("趋势"));
  EXPECT_TRUE(edit.Add("Trend"));
  EXPECT_FALSE(edit.Add("Trend"));
  EXPECT_TRUE(edit.Add("trend"));  // letter case counts
  EXPECT_EQ(messages, (std::vector<std::string>{kCategoryNameEmpty, kCategoryNameTaken, kCategoryNameTaken}));
  EXPECT_EQ(std::string(kCategoryNameEmpty), "分类名为空，请重新编辑！");
  EXPECT_EQ(std::string(kCategoryNameTaken), "分类重复，请重新编辑！");
  EXPECT_EQ(edit.Added(), (std::vector<std::string>{"Trend", "trend"}));
  EXPECT_EQ(edit.Names().back(), "trend");
  EXPECT_EQ(edit.RowCount(), 5);
  Ok();
  const Json::Value file = File();
  EXPECT_EQ(Texts(file["Trend"]), std::vector<std::string>{""}) << "an empty category is written as [\"\"]";
  EXPECT_EQ(Texts(file["趋势"]), std::vector<std::string>{"s1"});
  // ... and read back as an empty category.
  PolicyTypeMap back;
  File_ReadPolicyTypeList(back, "u1");
  EXPECT_EQ(back["Trend"], std::vector<std::string>{""});
}

TEST_F(Categories, AddingThenDeletingANewCategoryLeavesTheFileWithoutIt) {
  Open();
  ASSERT_TRUE(edit.Add("新类"));
  Click("新类");
  ASSERT_TRUE(edit.DeleteCurrent());
  EXPECT_EQ(edit.Names(), std::vector<std::string>{"默认分类"});
  Ok();
  EXPECT_EQ(dir.read(kFile), "{\n   \"默认分类\" : [ \"\" ]\n}\n");
}

TEST_F(Categories, DeletingAndKeepingMovesTheStrategiesAfterTheDefaultsMembers) {
  dir.write(kFile, R"({"默认分类":["","老"],"趋势":["甲","老","乙"],"突破":["丙"]})");
  Open();
  Click("趋势");
  ASSERT_TRUE(edit.DeleteCurrent());  // No: keep them
  EXPECT_EQ(questions, std::vector<std::string>{"是否也删除分类下的所有策略？|提示"});
  Ok();
  const Json::Value file = File();
  EXPECT_FALSE(file.isMember("趋势"));
  EXPECT_EQ(Texts(file["默认分类"]), (std::vector<std::string>{"", "老", "甲", "乙"}));
  EXPECT_EQ(Texts(file["突破"]), std::vector<std::string>{"丙"});
  EXPECT_TRUE(deleted.empty());
}

TEST_F(Categories, EachDeletedCategoryKeepsItsOwnAnswer) {
  // 甲 is filed in two categories, 乙 in the one whose strategies go, 丙 in
  // the kept one, 丁 in the one that goes and in one that stays.
  dir.write(kFile, R"({"默认分类":[""],"趋势":["甲","乙","丁"],"突破":["甲","丙"],"震荡":["丁"]})");
  Open();
  answers = {true, false};
  Click("趋势");
  ASSERT_TRUE(edit.DeleteCurrent());  // Yes: its strategies go
  Click("突破");
  ASSERT_TRUE(edit.DeleteCurrent());  // No: they stay
  ASSERT_EQ(edit.DeletedCategories().size(), 2u);
  EXPECT_TRUE(edit.DeletedCategories()[0].withStrategies);
  EXPECT_FALSE(edit.DeletedCategories()[1].withStrategies);
  Ok();
  EXPECT_EQ(deleted, std::vector<std::string>{"乙"}) << "甲 is kept in 默认分类, 丁 in 震荡";
  const Json::Value file = File();
  EXPECT_EQ(Texts(file["默认分类"]), (std::vector<std::string>{"", "甲", "丙"}));
  EXPECT_EQ(Texts(file["震荡"]), std::vector<std::string>{"丁"});
  EXPECT_FALSE(file.isMember("趋势"));
  EXPECT_FALSE(file.isMember("突破"));
}

TEST_F(Categories, TheDefaultCategoryCannotBeDeleted) {
  Open();
  EXPECT_FALSE(edit.DeleteCurrent()) << "nothing clicked yet: nothing happens";
  EXPECT_TRUE(messages.empty());
  Click("默认分类");
  EXPECT_FALSE(edit.DeleteCurrent());
  EXPECT_EQ(messages, std::vector<std::string>{"不能删除默认分类"});
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(edit.Names(), std::vector<std::string>{"默认分类"});
  EXPECT_TRUE(edit.DeletedCategories().empty());
}

TEST_F(Categories, AMemberThatIsNoArrayIsNotShownAndTheNextSaveDropsIt) {
  dir.write(kFile, R"({"默认分类":[""],"文本":"s1","趋势":["a"]})");
  Open();
  EXPECT_EQ(edit.Names(), (std::vector<std::string>{"默认分类", "趋势"}));
  Ok();
  const Json::Value file = File();
  EXPECT_FALSE(file.isMember("文本"));
  EXPECT_EQ(Texts(file["趋势"]), std::vector<std::string>{"a"});
}

TEST_F(Categories, OkMergesIntoTheFileAsItIsThen) {
  dir.write(kFile, R"({"默认分类":[""],"趋势":["a"]})");
  Open();
  ASSERT_TRUE(edit.Add("新类"));
  // Meanwhile the terminal filed a strategy and added a category of that name.
  dir.write(kFile, R"({"默认分类":["","b"],"趋势":["a"],"新类":["c"]})");
  Ok();
  const Json::Value file = File();
  EXPECT_EQ(Texts(file["默认分类"]), (std::vector<std::string>{"", "b"}));
  EXPECT_EQ(Texts(file["新类"]), std::vector<std::string>{"c"}) << "an existing category keeps its strategies";
}

TEST_F(Categories, ACategoryDeletedAndAddedAgainIsNewAndEmpty) {
  dir.write(kFile, R"({"默认分类":[""],"趋势":["a"]})");
  Open();
  Click("趋势");
  ASSERT_TRUE(edit.DeleteCurrent());
  ASSERT_TRUE(edit.Add("趋势"));
  Ok();
  const Json::Value file = File();
  EXPECT_EQ(Texts(file["趋势"]), std::vector<std::string>{""});
  EXPECT_EQ(Texts(file["默认分类"]), (std::vector<std::string>{"", "a"}));
}

TEST_F(Categories, AFailedSaveDeletesNoStrategy) {
  dir.write(kFile, R"({"默认分类":[""],"趋势":["a"]})");
  Open();
  answers = {true};
  Click("趋势");
  ASSERT_TRUE(edit.DeleteCurrent());
  PolicyTypeMap map;
  File_ReadPolicyTypeList(map, "u1");
  EXPECT_FALSE(edit.Commit(map, [](const PolicyTypeMap&) { return false; }));
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(Texts(File()["趋势"]), std::vector<std::string>{"a"});
}

}  // namespace
