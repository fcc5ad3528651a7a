// The write side of the descriptor list "newformula.json" (FuncInfoCatalog).
#include <unistd.h>
#include <tuple>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "testing/suite_test.h"

namespace {

// Checks that FuncInfoCatalog keeps its rows in memory and its JSON file in step. SetFilePath
// names the file, after which Put, AddFuncInfo and Remove change a row and write the file without
// a separate Save. ParseFuncRows loads a file, and the tests compare the result either as raw text
// records or as typed ScriptFuncInfo rows. The file text is also read directly, because key order,
// grouping and encoding would not show in a round trip.
FuncInfoRecord Record(const std::string& name, const std::string& compiled = "0") {
  FuncInfoRecord r;
  r.funcname = name;
  r.type = "3";
  r.filename = name + ".qrx";
  r.compiled = compiled;
  r.returnType = "4";
  r.displayname = "显示" + name;
  r.sub_type = "5";
  r.isMain = "1";
  return r;
}

// Compares all fourteen fields through tuples of references. A field added to the record must be
// added on both sides here, or a loss in saving it would go unnoticed.
bool SameRecord(const FuncInfoRecord& a, const FuncInfoRecord& b) {
  return std::tie(a.funcname, a.type, a.filename, a.compiled, a.para_type, a.para_name, a.returnType,
                  a.displayname, a.ret_str, a.pre_param, a.post_param, a.sub_type, a.isMain,
                  a.detailInfo) == std::tie(b.funcname, b.type, b.filename, b.compiled, b.para_type,
                                            b.para_name, b.returnType, b.displayname, b.ret_str,
                                            b.pre_param, b.post_param, b.sub_type, b.isMain, b.detailInfo);
}

TEST(DescriptorStore, WritesOneGroupInNameOrderWithTheKeysInTheFileOrder) {
  suitetest::TempInstallDir dir;
  FuncInfoCatalog store;
  store.SetFilePath(dir / "newformula.json");
  FuncInfoRecord b = Record("b");
  b.detailInfo = "作者|||电话|||说明";
  // Putting "b" before "a" makes insertion order differ from name order, so the order checked
  // below cannot come about by chance.
  ASSERT_TRUE(store.Put(b, "b"));
  ASSERT_TRUE(store.Put(Record("a"), "a"));
  const std::string text = dir.read("newformula.json");
  // The first and last positions agree only if the group name is not repeated: two entries must
  // share one group, not open one each.
  EXPECT_EQ(text.find("\"GridTrade\""), text.rfind("\"GridTrade\""));
  EXPECT_LT(text.find("\"funcname\" : \"a\""), text.find("\"funcname\" : \"b\""));
  EXPECT_NE(text.find("作者|||电话|||说明"), std::string::npos) << "written as UTF-8, not escapes";
  // The fourteen keys of one entry in their order.
  size_t at = text.find("\"funcname\" : \"b\"");
  // Each search starts at the key found before it, so a key that is missing or written too early
  // is not found and the test stops there.
  for (const char* key : {"type", "filename", "compiled", "para_type", "para_name", "return", "displayname",
                          "ret_str", "pre_param", "post_param", "sub_type", "isMain", "detailInfo"}) {
    const size_t next = text.find(std::string("\"") + key + "\" :", at);
    ASSERT_NE(next, std::string::npos) << key;
    EXPECT_GT(next, at) << key;
    at = next;
  }
  // No further funcname follows, so "b" is the last entry and the keys found above all belong to
  // it.
  EXPECT_EQ(text.find("\"funcname\"", text.find("\"funcname\" : \"b\"") + 1), std::string::npos);

  // Loading what was written gives the same rows.
  FuncInfoCatalog again;
  again.ParseFuncRows(dir / "newformula.json");
  const auto rows = again.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(SameRecord(rows.at("b"), b));
  EXPECT_TRUE(SameRecord(rows.at("a"), Record("a")));
}

TEST(DescriptorStore, ReadsGroupsOlderGbkFilesAndParameterTexts) {
  suitetest::TempInstallDir dir;
  // The name "f" is in both groups and the first one read wins. Names and types pair by position,
  // so "x,y" with "2,1" gives x type 2 and y type 1.
  dir.write("two.json", R"({"A": [{"funcname": "f", "displayname": "first", "para_name": "x,y", "para_type": "2,1"}],
                            "B": [{"funcname": "f", "displayname": "second"}, {"funcname": "g"}]})");
  FuncInfoCatalog store;
  store.ParseFuncRows(dir / "two.json");
  ScriptFuncInfo row;
  ASSERT_TRUE(store.GetFuncInfo(row, "f"));
  EXPECT_EQ(row.displayname, "first");
  EXPECT_EQ(row.params, (std::vector<ScriptParamItem>{{2, "x"}, {1, "y"}}));
  // Both parameter texts empty (here missing): one parameter of type 0, no name.
  ASSERT_TRUE(store.GetFuncInfo(row, "g"));
  EXPECT_EQ(row.params, (std::vector<ScriptParamItem>{{0, ""}}));
  EXPECT_FALSE(store.GetFuncInfo(row, "h"));

  // The loader gets just a path, so it has to recognise the GBK bytes itself and still return
  // UTF-8 text.
  dir.write("old.json", Str_Utf8ToGbk(R"({"GridTrade": [{"funcname": "o", "displayname": "旧指标"}]})"));
  store.ParseFuncRows(dir / "old.json");
  ASSERT_TRUE(store.GetFuncInfo(row, "o"));
  EXPECT_EQ(row.displayname, "旧指标");
}

TEST(DescriptorStore, BuiltFilterAddKeepsTextsAndRemoveOfUnknownWritesNothing) {
  suitetest::TempInstallDir dir;
  FuncInfoCatalog store;
  store.SetFilePath(dir / "newformula.json");
  FuncInfoRecord built = Record("built", "1");
  built.ret_str = "ret";
  built.pre_param = "pre";
  built.post_param = "post";
  store.Put(built, "built");
  store.Put(Record("draft", "0"), "draft");
  std::vector<ScriptFuncInfo> list;
  // The filter 1 selects rows whose compiled text is "1", which leaves out the draft.
  store.GetFuncInfoList(list, 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].funcname, "built");

  ScriptFuncInfo row;
  ASSERT_TRUE(store.GetFuncInfo(row, "built"));
  row.compiled = 0;
  row.isMain = 0;
  row.params = {{4, "N"}, {10, "M"}};
  row.detailInfo = "新说明";
  // Adding under an existing name updates that row. The typed parameters turn into the lists
  // "4,10" and "N,M", while the three texts stored earlier stay as they were.
  ASSERT_TRUE(store.AddFuncInfo(row));
  FuncInfoRecord stored;
  ASSERT_TRUE(store.Find("built", stored));
  EXPECT_EQ(stored.ret_str + "|" + stored.pre_param + "|" + stored.post_param, "ret|pre|post");
  EXPECT_EQ(stored.compiled, "0");
  EXPECT_EQ(stored.isMain, "0");
  EXPECT_EQ(stored.para_type, "4,10");
  EXPECT_EQ(stored.para_name, "N,M");
  EXPECT_EQ(stored.detailInfo, "新说明");
  // A new row starts with empty texts; a row without parameters has empty lists.
  row = {};
  row.funcname = "fresh";
  ASSERT_TRUE(store.AddFuncInfo(row));
  ASSERT_TRUE(store.Find("fresh", stored));
  EXPECT_EQ(stored.ret_str + stored.para_type + stored.para_name, "");

  // Holds the text while the draft is still in it; the last check uses it to prove that the draft
  // really was on disk before its removal.
  const std::string before = dir.read("newformula.json");
  ASSERT_TRUE(store.Save(dir / "copy.json"));  // Save to another path leaves the store's file
  ::unlink((dir / "newformula.json").c_str());
  // With the file deleted just before, any write would bring it back, so its absence shows that a
  // failed removal leaves the disk alone.
  EXPECT_FALSE(store.Remove("unknown"));
  EXPECT_FALSE(dir.exists("newformula.json")) << "nothing written for an unknown name";
  // A removal that succeeds writes the file anew from the rows in memory, even though the old file
  // is gone.
  EXPECT_TRUE(store.Remove("draft"));
  EXPECT_FALSE(store.Contains("draft"));
  EXPECT_EQ(dir.read("newformula.json").find("draft"), std::string::npos);
  EXPECT_NE(before.find("draft"), std::string::npos);
}

}  // namespace
