// The opened-file list in a throw-away installation.
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>
#include <vector>

#include "editor/shell/opened_files.h"
#include "foundation/jsonconfig.h"
#include "testing/suite_test.h"

namespace {

constexpr const char* kFile = "system/user/u1/OpenedFile.json";

// GoogleTest builds a new fixture object for each test, so each starts with its own installation
// directory and no list from another test.
class OpenedFiles : public ::testing::Test {
 protected:
  // The list as the file holds it.
  std::string Stored() const {
    Json::Value root;
    // The marker differs from "", so a broken file cannot pass for an empty list.
    if (!Json_ParseString(install.read(kFile), root) || !root.isObject()) return "<not an object>";
    return root["OpenedFileList"].asString();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // A new object on each call, so the names come from the file and not from what an earlier
    // object held.
    COpenedFileJson("u1").GetOpenedFiles(names);
    return names;
  }
  suitetest::TempInstallDir install;
};

TEST_F(OpenedFiles, ANewFileHoldsAnEmptyList) {
  const COpenedFileJson list("u1");
  EXPECT_EQ(list.GetFilePath(), install / kFile);
  Json::Value root;
  ASSERT_TRUE(Json_ParseString(install.read(kFile), root));
  EXPECT_EQ(root.getMemberNames(), (std::vector<std::string>{"OpenedFileList"}));
  // The whole list is one string with | between the names, so an empty list is "" and not an empty
  // array.
  EXPECT_EQ(root["OpenedFileList"], Json::Value(""));
  EXPECT_TRUE(Names().empty());
}

TEST_F(OpenedFiles, ANameAddedTwiceIsStoredOnceAtItsFirstPlace) {
  // The second 双均线 also returns 1: a name already listed counts as success, though nothing is
  // added.
  for (const char* name : {"双均线", "b", "双均线", "c"}) EXPECT_EQ(COpenedFileJson("u1").AddOpenedFile(name), 1);
  EXPECT_EQ(Stored(), "双均线|b|c");
  EXPECT_EQ(Names(), (std::vector<std::string>{"双均线", "b", "c"}));
}

TEST_F(OpenedFiles, RemovingKeepsTheOthersInTheirOrder) {
  const struct {
    const char* removed;
    // Middle, first and last name in turn, so that a separator left over at either end or doubled
    // in the middle would show.
    const char* left;
  } cases[] = {{"b", "a|c"}, {"a", "b|c"}, {"c", "a|b"}};
  for (const auto& c : cases) {
    install.write(kFile, R"({"OpenedFileList": "a|b|c"})");
    EXPECT_EQ(COpenedFileJson("u1").RemoveOpenedFile(c.removed), 1);
    EXPECT_EQ(Stored(), c.left) << c.removed;
  }
  install.write(kFile, R"({"OpenedFileList": "a"})");
  COpenedFileJson("u1").RemoveOpenedFile("a");
  EXPECT_EQ(Stored(), "");
}

TEST_F(OpenedFiles, RemovingAnAbsentNameRewritesTheFileUnchanged) {
  // Written by hand on one line: the rewrite is the editor's indented form.
  install.write(kFile, R"({"OpenedFileList":"a|b","kept":1})");
  EXPECT_EQ(COpenedFileJson("u1").RemoveOpenedFile("x"), 1);
  // The text differs while the list and the other member stay the same, which proves that the file
  // was written again.
  EXPECT_NE(install.read(kFile), R"({"OpenedFileList":"a|b","kept":1})");
  EXPECT_EQ(Stored(), "a|b");
  Json::Value root;
  ASSERT_TRUE(Json_ParseString(install.read(kFile), root));
  EXPECT_EQ(root["kept"].asInt(), 1);
}

TEST_F(OpenedFiles, AFileThatIsNotTheListReadsEmptyAndTheNextOpenRewritesIt) {
  // The number 7 must not be read as a name "7"; it counts as no list, like the array and the
  // empty file.
  for (const char* text : {"not json {", "[1, 2]", R"({"OpenedFileList": 7})", ""}) {
    install.write(kFile, text);
    EXPECT_TRUE(Names().empty()) << text;
    EXPECT_EQ(COpenedFileJson("u1").AddOpenedFile("MaCross"), 1) << text;
    EXPECT_EQ(Stored(), "MaCross") << text;
  }
}

TEST_F(OpenedFiles, ANameHoldingTheSeparatorIsNotWritten) {
  COpenedFileJson("u1").AddOpenedFile("a");
  // Stored as it is, this name would read back as two, 云端 and 标题. Adding it returns 0, but
  // removing it below returns 1 like the removal of an absent name.
  EXPECT_EQ(COpenedFileJson("u1").AddOpenedFile("云端|标题"), 0);
  EXPECT_EQ(COpenedFileJson("u1").AddOpenedFile(""), 0);
  EXPECT_EQ(Stored(), "a");
  EXPECT_EQ(COpenedFileJson("u1").RemoveOpenedFile("云端|标题"), 1);
  EXPECT_EQ(Stored(), "a");
}

TEST_F(OpenedFiles, HandEditedEmptyPiecesAreKept) {
  // Reading splits at each | and drops nothing, so the gap gives an empty name, although
  // AddOpenedFile refuses one.
  install.write(kFile, R"({"OpenedFileList": "a||b"})");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "", "b"}));
}

TEST_F(OpenedFiles, AUserIdThatCannotNameAFolderWritesNothing) {
  // A user id that would climb out of the user folder leaves the path empty, and adding then
  // reports 0.
  COpenedFileJson list("../u1");
  EXPECT_EQ(list.GetFilePath(), "");
  EXPECT_EQ(list.AddOpenedFile("a"), 0);
  EXPECT_FALSE(install.exists("system/OpenedFile.json"));
  EXPECT_FALSE(install.exists("system/user/OpenedFile.json"));
}

}  // namespace
