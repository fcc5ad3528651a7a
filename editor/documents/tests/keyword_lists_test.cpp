#include "documents/keyword_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/suite_test.h"

namespace {

// A system catalogue with a few rows of each table the word lists read.
struct Catalogue {
  suitetest::TempInstallDir dir;
  ScriptDB db;
  Catalogue() {
    std::filesystem::create_directories(dir / "system/formula/lib");
    EXPECT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
    EXPECT_EQ(db.Open("system/formula/lib/formula.db"), 1);
    const char* rows[] = {
        "insert into constant values('C1en','C1cn',1)",
        "insert into constant values('C2en','',2)",
        "insert into constant values('Zero','零',0)",
        "insert into constant values('Tail\n','',0)",
        "insert into Keyword values('参数声明','Params',1,'Params','Params')",
        "insert into Keyword values('数值类型','Numeric',2,'NumericKw','')",
        "insert into Function(funcname, type, displayname) values('MA',3,'均线')",
        "insert into Function(funcname, type, displayname) values('Close',1,'Close')",
        "insert into Function(funcname, type, displayname) values('Zero',1,'')",
    };
    for (const char* sql : rows) EXPECT_EQ(db.ExecuteDML(sql), 1) << sql;
  }
};

TEST(WordLists, CatalogueWordsAndKeywordTexts) {
  Catalogue c;
  KeywordLists lists;
  lists.KeywordList_BuildFromDb(c.db);
  // Constants of type 1 and 2 and Keyword rows of kind 1 colour as text 0.
  EXPECT_EQ(lists.m_dbKeywords[0], " C1en C1cn C2en 参数声明 Params");
  // Type 0, the other Keyword rows and every Function name and display name:
  // "Zero" already stands between blanks, the last "Close" has no blank after it.
  EXPECT_EQ(lists.m_dbKeywords[1], " Zero 零 Tail\n 数值类型 NumericKw MA 均线 Close Close");
  // A line feed at a word's end is cut; codes, not Chinese names, of Keyword rows.
  EXPECT_EQ(lists.m_dbWords, (std::vector<std::string>{"C1en", "C1cn", "C2en", "Zero", "零", "Tail", "Params",
                                                       "Numeric", "MA", "均线", "Close"}));
  EXPECT_TRUE(lists.DbWords_Contains("MA", ""));
  EXPECT_FALSE(lists.DbWords_Contains("均", ""));
  EXPECT_TRUE(lists.DbWords_Contains("线", "均"));
  EXPECT_TRUE(lists.DbWords_Contains("C1", "en"));
  EXPECT_FALSE(lists.DbWords_Contains("1", ""));
  EXPECT_TRUE(KeywordText_Contains("Nume", lists.m_dbKeywords[1], ""));
  EXPECT_FALSE(KeywordText_Contains("Nume", lists.m_dbKeywords[1], " "));
  EXPECT_TRUE(KeywordText_Contains("MA", lists.m_dbKeywords[1], " "));

  // A second build adds nothing.
  const auto words = lists.m_dbWords;
  const auto texts = lists.m_dbKeywords;
  lists.KeywordList_BuildFromDb(c.db);
  EXPECT_EQ(lists.m_dbWords, words);
  EXPECT_EQ(lists.m_dbKeywords, texts);

  EXPECT_TRUE(lists.KeywordList_LoadKeywordRows(c.db));
  ASSERT_EQ(lists.m_keyWordRows.size(), 2u);
  EXPECT_EQ(lists.m_keyWordRows[1].name, "数值类型");
  EXPECT_EQ(lists.m_keyWordRows[1].type, 2);
}

TEST(WordLists, CompletionListAndTheSystemFunctions) {
  Catalogue c;
  KeywordLists lists;
  lists.KeywordList_BuildFromDb(c.db);
  const SysFuncList functions = {{"数学函数", "Numeric", "Numer", "()", "part of NumericKw"},
                                 {"数学函数", "Numeric", "Sin", "(Numeric x)", "正弦"},
                                 {"数学函数", "Numeric", "Sin", "(Numeric x)", "again"},
                                 {"K线数据", "Numeric", "Cos", "(Numeric x)", ""}};
  lists.InitScintllaWords({{"zz", "a<r>b"}, {"ab", "x"}}, functions);
  EXPECT_EQ(lists.m_modelWords, (std::vector<std::string>{"ab", "zz"}));
  EXPECT_EQ(lists.m_autoCompModel.at("zz"), "a<r>b");
  std::vector<std::string> expected = lists.m_dbWords;
  for (const char* w : {"ab", "zz", "Sin", "正弦", "Cos", ""}) expected.push_back(w);
  EXPECT_EQ(lists.m_autoCompWords, expected);
  EXPECT_EQ(lists.m_sciKeywords[0], lists.m_dbKeywords[0]);
  EXPECT_EQ(lists.m_sciKeywords[1], lists.m_dbKeywords[1] + " Sin 正弦 Cos ");

  // The model is taken once; the functions are tried again and are there already.
  lists.InitScintllaWords({{"new", ""}}, functions);
  EXPECT_EQ(lists.m_modelWords, (std::vector<std::string>{"ab", "zz"}));
  EXPECT_EQ(lists.m_autoCompWords, expected);
}

TEST(WordLists, PublishedWholeAndEmptyWithoutACatalogue) {
  suitetest::TempInstallDir dir;
  dir.write(kSystemFunctionFile, "[{\"func_name\":\"Sin\",\"comment\":\"正弦\"}]");
  SysFunc_ClearFuncList();
  KeywordLists_Publish(nullptr);
  EXPECT_EQ(KeywordLists_Get(), nullptr);
  ScriptDB closed;
  const auto lists = KeywordLists_BuildAndPublish(&closed, {});
  EXPECT_EQ(KeywordLists_Get(), lists);
  EXPECT_TRUE(lists->m_dbWords.empty());
  EXPECT_EQ(lists->m_dbKeywords[0], "");
  // The system functions still reach the completion list and lexer text 1.
  EXPECT_EQ(lists->m_sciKeywords[1], " Sin 正弦");
  EXPECT_EQ(lists->m_autoCompWords, (std::vector<std::string>{"Sin", "正弦"}));
  ASSERT_EQ(SysFunc_GetFuncList()->size(), 1u);
  SysFunc_ClearFuncList();
  KeywordLists_Publish(nullptr);
}

}  // namespace
