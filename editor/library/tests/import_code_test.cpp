// The multi-period import's code without windows: the record texts, the
// block in the saved source and out of the opened one, the assignment line,
// the tab's parameter texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import_code.h"

namespace {

// The two records cover both special texts. "无参数" and "合约和指标一致" are written as empty fields, while
// real values keep their text without the parentheses.
const std::vector<ImportRecord> kExample{{"MA", 300, "Ref_1", "(5,10)", "合约和指标一致"},
                                         {"KDJ", 3600, "Ref_2", "无参数", "rb2405"}};
// Fields are joined by | and records by @. KDJ has no parameters, hence the two bars in a row
// after Ref_2.
constexpr const char* kExampleTexts = "MA|300|Ref_1|5,10|@KDJ|3600|Ref_2||rb2405";
// The block as it stands in a saved source: one Indicator line per record, then all record texts
// in one string between < and >. Line ends are CR LF, and the comparisons are exact down to the
// two blanks after String.
const std::string kBlock = std::string("//******导入指标 import by qz\r\n") +
                           "Indicator Ref_1;\r\nIndicator Ref_2;\r\n"
                           "String  strImportIndicator9527(\"<" + kExampleTexts + ">\");\r\n"
                           "//******导入指标结束 import by qz\r\n";

// Each test gets its own registry, which holds the import lists by strategy name and the text
// generated last.
struct ImportBlock : ::testing::Test {
  ImportIndicatorRegistry imports;
  // `list` saved for 均线 over `text`; then `saved` opened again for 均线.
  std::string Saved(const std::vector<ImportRecord>& list, std::string text) {
    imports.m_policyImports["均线"] = list;
    // Works on the by-value copy of the caller's text. The result is ignored on purpose: a source
    // without Begin comes back unchanged and is compared like the others.
    ImportInfo_InsertBlock(imports, "均线", text);
    return text;
  }
};

TEST_F(ImportBlock, TheWorkedExample) {
  EXPECT_EQ(ImportInfo_RecordTexts(kExample), kExampleTexts);
  ASSERT_TRUE(ImportInfo_Generate(imports, kExample));
  EXPECT_EQ(imports.m_importText, kBlock);
  // Takes no records of its own: it returns what the last successful Generate left in the
  // registry.
  EXPECT_EQ(ImportInfo_GetAssignment(imports), std::string("m_strImportIndicator =\"") + kExampleTexts + "\";");
  // One record without parameters on the strategy's own contract: two empty last fields.
  const std::vector<ImportRecord> one{{"KDJ", 60, "Ref_1", "无参数", "合约和指标一致"}};
  EXPECT_EQ(ImportInfo_RecordTexts(one), "KDJ|60|Ref_1||");
  std::vector<ImportRecord> back;
  ImportInfo_ParseRecords("KDJ|60|Ref_1||", back);
  // The way back is not symmetrical: an empty parameter field becomes "无参数" again, but an empty
  // contract stays empty.
  EXPECT_EQ(back, (std::vector<ImportRecord>{{"KDJ", 60, "Ref_1", "无参数", ""}}));
  // A quote or backslash stays inside the C++ literal.
  ASSERT_TRUE(ImportInfo_Generate(imports, {{"MA", 60, "R\"x", "(1)", "a\\b"}}));
  // Traced: R"x turns into R\"x and a\b into a\\b, so the generated line remains one valid string
  // literal.
  EXPECT_EQ(ImportInfo_GetAssignment(imports), "m_strImportIndicator =\"MA|60|R\\\"x|1|a\\\\b\";");
}

TEST_F(ImportBlock, SaveThenOpenGivesTheListBackAndTheTextAsTheViewHadIt) {
  const std::string view = "Vars\r\n  Numeric a;\r\nBegin\r\n  a = 1;\r\nEnd\r\n";
  const std::string saved = Saved(kExample, view);
  EXPECT_EQ(saved, "Vars\r\n  Numeric a;\r\n" + kBlock + "Begin\r\n  a = 1;\r\nEnd\r\n");
  // Emptied so that the list checked below can come from the saved text alone.
  imports.m_policyImports.clear();
  std::string opened = saved;
  EXPECT_TRUE(ImportInfo_ExtractBlock(imports, "均线", opened));
  // Saving and opening must be exact inverses, or a source would change a little with every save.
  EXPECT_EQ(opened, view);
  EXPECT_EQ(imports.m_policyImports["均线"],
            (std::vector<ImportRecord>{{"MA", 300, "Ref_1", "(5,10)", ""}, {"KDJ", 3600, "Ref_2", "无参数", "rb2405"}}));
}

TEST_F(ImportBlock, TheBlockGoesBeforeTheFirstWholeBeginOfTheCode) {
  const std::vector<ImportRecord> one{{"MA", 300, "Ref_1", "(5)", "合约和指标一致"}};
  ASSERT_TRUE(ImportInfo_Generate(imports, one));
  // Copied out of the registry, because the saves in the loop below work on the same registry.
  const std::string block = imports.m_importText;
  struct Case {
    std::string text;
    std::string expected;
  };
  // Inserted text has CR LF ends whatever the source uses. A source without a variable section
  // gets "\r\nVars\r\n" in front of the block, so "N(5);\n" is followed by a blank line; "VARS"
  // with trailing blanks still counts as a section.
  const Case cases[] = {
      // several Begin words: one block, before the first
      {"Vars\nBegin\n If(1) Begin a; End\nEnd\n", "Vars\n" + block + "Begin\n If(1) Begin a; End\nEnd\n"},
      // a word that starts with begin, a comment and a string do not count
      {"Vars\r\nNumeric beginTime;\r\n// Begin here\r\n/* begin */ String s(\"begin\");\r\nbegin\r\nEnd",
       "Vars\r\nNumeric beginTime;\r\n// Begin here\r\n/* begin */ String s(\"begin\");\r\n" + block + "begin\r\nEnd"},
      // no variable section, any case, LF or CR LF: "Vars" on a line of its own
      {"Params\n  Numeric N(5);\nBEGIN\nEnd\n", "Params\n  Numeric N(5);\n\r\nVars\r\n" + block + "BEGIN\nEnd\n"},
      {"VARS  \nBegin\nEnd\n", "VARS  \n" + block + "Begin\nEnd\n"},
      {"vars\r\nBegin\r\nEnd\r\n", "vars\r\n" + block + "Begin\r\nEnd\r\n"},
      {"// Vars\nBegin\nEnd\n", "// Vars\n\r\nVars\r\n" + block + "Begin\nEnd\n"},
      // no Begin at all: saved as it is
      {"Vars\nEnd\n", "Vars\nEnd\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Saved(one, c.text), c.expected) << c.text;
}

TEST_F(ImportBlock, NoImportsLeaveTheTextAndGiveNoAssignment) {
  const std::string view = "Begin\nEnd\n";
  std::string text = view;
  // Leaves a generated text behind, so the empty assignment below shows that a save without
  // imports clears it. Otherwise one strategy would get the imports of another.
  ASSERT_TRUE(ImportInfo_Generate(imports, kExample));  // another strategy's, saved before
  EXPECT_FALSE(ImportInfo_InsertBlock(imports, "均线", text)) << "no list";
  EXPECT_EQ(ImportInfo_GetAssignment(imports), "");
  imports.m_policyImports["均线"] = {};
  EXPECT_FALSE(ImportInfo_InsertBlock(imports, "均线", text)) << "an empty list";
  EXPECT_EQ(text, view);
  EXPECT_EQ(ImportInfo_GetAssignment(imports), "");
  EXPECT_FALSE(ImportInfo_HasImports(imports));
  // HasImports takes no name and answers for the active strategy, so both the name and its list
  // have to be set.
  imports.ImportInfo_SetActivePolicyName("均线");
  imports.m_policyImports["均线"] = kExample;
  EXPECT_TRUE(ImportInfo_HasImports(imports));
  // A block over the limit is not generated.
  std::vector<ImportRecord> huge(1, {"MA", 60, "Ref_1", "(" + std::string(kImportBlockLimit, '1') + ")", ""});
  // The parameter alone has as many digits as the limit allows; with the markers and the other
  // fields around it the block must exceed it, whatever the limit's value.
  EXPECT_FALSE(ImportInfo_Generate(imports, huge));
  EXPECT_EQ(ImportInfo_GetAssignment(imports), "");
}

TEST_F(ImportBlock, BrokenBlocksLoseNoCodeAndKeepTheList) {
  imports.m_policyImports["均线"] = kExample;
  // Without "<" or ">": removed, the list kept.
  const std::string noBrackets = std::string(kImportStartMarker) + "\r\nIndicator Ref_1;\r\n" + kImportEndMarker + "\r\n";
  std::string text = "Vars\r\n" + noBrackets + "Begin\r\nEnd\r\n";
  ImportInfo_ExtractBlock(imports, "均线", text);
  // The block is cut out by its markers, but without brackets there are no records to read, so the
  // earlier list is the better one to keep.
  EXPECT_EQ(text, "Vars\r\nBegin\r\nEnd\r\n");
  EXPECT_EQ(imports.m_policyImports["均线"], kExample);
  // A start marker without an end marker: nothing removed.
  const std::string cut = "Vars\r\n" + std::string(kImportStartMarker) + "\r\nIndicator Ref_1;\r\nBegin\r\nEnd\r\n";
  text = cut;
  ImportInfo_ExtractBlock(imports, "均线", text);
  // With no end marker nothing tells where the block stops; cutting to the end of the text would
  // take Begin and End with it.
  EXPECT_EQ(text, cut);
  EXPECT_EQ(imports.m_policyImports["均线"], kExample);
  // Every copy of the block goes; pieces of fewer than three fields are skipped.
  text = kBlock + "Begin\r\n" + kBlock + "End\r\n";
  ImportInfo_ExtractBlock(imports, "均线", text);
  EXPECT_EQ(text, "Begin\r\nEnd\r\n");
  // Starts with a record in it, so the empty result also proves that parsing clears the list
  // first.
  std::vector<ImportRecord> parsed{{"x", 1, "y", "", ""}};
  // The pieces are "MA|60", "junk" and "|", with two, one and two fields.
  ImportInfo_ParseRecords("MA|60@junk@|", parsed);
  EXPECT_TRUE(parsed.empty());
  // Four fields, the last one empty: that means no parameters. The three-field piece below has no
  // such field, so its parameters stay empty, and its period "x" is read as 0.
  ImportInfo_ParseRecords("MA|60|R|", parsed);
  EXPECT_EQ(parsed, (std::vector<ImportRecord>{{"MA", 60, "R", "无参数", ""}}));
  ImportInfo_ParseRecords("MA|x|R", parsed);
  EXPECT_EQ(parsed, (std::vector<ImportRecord>{{"MA", 0, "R", "", ""}}));
}

// Replaces the source of indicator descriptions by a small fixed table. MA has two parameters and
// two outputs, NOOUT lacks outputs, BARE lacks parameters, and any other name is refused as
// unknown.
struct ImportParams : ::testing::Test {
  void SetUp() override {
    imports.m_metaSource = [this](const std::string& name, ImportIndicatorMeta& meta) {
      // Counts the lookups, which lets a test see whether a second description came from the
      // cache.
      ++asked;
      if (name == "MA") meta = {{{"N", 5}, {"M", 10.7}}, {"MA1", "MA2"}};
      else if (name == "NOOUT") meta = {{{"N", 5}}, {}};
      else if (name == "BARE") meta = {{}, {"V"}};
      else return false;
      return true;
    };
    // DescribeIndicator gets no strategy name; the stored values it shows are those in the active
    // strategy's list.
    imports.ImportInfo_SetActivePolicyName("均线");
  }
  ImportIndicatorRegistry imports;
  int asked = 0;
};

TEST_F(ImportParams, TheParameterTextFromDefaultsOrStoredValuesAndBack) {
  std::string params, usage;
  ImportInfo_DescribeIndicator(imports, "MA", "Ref_1", params, usage);
  // The default 10.7 of M appears as 10.
  EXPECT_EQ(params, "N=5\r\nM=10\r\n") << "the defaults, truncated";
  ImportInfo_DescribeIndicator(imports, "MA", "Ref_1", params, usage);
  EXPECT_EQ(asked, 1) << "cached";
  imports.m_policyImports["均线"] = {{"MA", 300, "Ref_1", "(8,12)", ""}};
  ImportInfo_DescribeIndicator(imports, "MA", "Ref_1", params, usage);
  EXPECT_EQ(params, "N=8\r\nM=12\r\n") << "the stored values";
  imports.m_policyImports["均线"] = {{"MA", 300, "Ref_1", "(8)", ""}};
  ImportInfo_DescribeIndicator(imports, "MA", "Ref_1", params, usage);
  // One stored value for two parameters cannot be assigned, so both defaults are shown instead of
  // a mixture.
  EXPECT_EQ(params, "N=5\r\nM=10\r\n") << "a count that does not fit";

  struct Case {
    const char* text;
    const char* stored;
  };
  // Lines may be "name=value" or bare values, with blanks, LF or CR LF. Names must come in the
  // indicator's order, and count and numbers must fit; anything else gives "错误". Accepted values
  // keep their spelling, so 1e3 does not become 1000.
  const Case cases[] = {
      {"N = 8\r\nM=12", "(8,12)"}, {"N=8\nM=12\n\n", "(8,12)"}, {"8\r\n12\r\n", "(8,12)"},
      {"M=10\r\nN=5", "错误"},     {"N=5x\r\nM=10", "错误"},    {"N=5", "错误"},
      {"N=5\r\nM=10\r\nK=1", "错误"}, {"N=\r\nM=1", "错误"},  {"N=-2.5\r\nM=1e3", "(-2.5,1e3)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ImportInfo_NormaliseParams(imports, "MA", c.text), c.stored) << c.text;
  // No parameters.
  ImportInfo_DescribeIndicator(imports, "BARE", "Ref_1", params, usage);
  EXPECT_EQ(params, "指标无输入的参数");
  // The text shown for an indicator without parameters is fed back as if the user had left it
  // alone, and must be accepted.
  EXPECT_EQ(ImportInfo_NormaliseParams(imports, "BARE", params), "无参数");
  EXPECT_FALSE(ImportInfo_IsNumber("5x"));
  EXPECT_FALSE(ImportInfo_IsNumber(""));
  // The C library's number parsing would accept "inf"; here it is refused, as is a number followed
  // by other characters.
  EXPECT_FALSE(ImportInfo_IsNumber("inf"));
  EXPECT_TRUE(ImportInfo_IsNumber("5"));
}

TEST_F(ImportParams, TheUsageHelp) {
  std::string params, usage;
  ImportInfo_DescribeIndicator(imports, "NOOUT", "Ref_1", params, usage);
  EXPECT_EQ(usage, "指标无输出值,无法使用.");
  ImportInfo_DescribeIndicator(imports, "MA", "Ref_3", params, usage);
  // Both outputs are listed under each of the two methods, but the closing example uses the first
  // one, MA1. The reference name Ref_3 is the one passed in, not one from a stored list.
  EXPECT_EQ(usage,
            "MA指标用法:\r\n\r\n引用名.输出参数[索引值]\r\n\r\n如取当前值方法:\r\nRef_3.MA1\r\nRef_3.MA2\r\n\r\n"
            "如取前面值方法:\r\nRef_3.MA1[1]\r\nRef_3.MA2[1]\r\n\r\n引用例子:\r\nNumeric testNum;\r\n"
            "testNum=Ref_3.MA1;\r\n\r\n注意:指标引用是大小写敏感的,请不要修改以上代码,直接使用即可.");
  // An unknown indicator: no parameters and no outputs.
  ImportInfo_DescribeIndicator(imports, "NONE", "Ref_1", params, usage);
  EXPECT_EQ(params, "指标无输入的参数");
  EXPECT_EQ(usage, "指标无输出值,无法使用.");
}

TEST(ImportNames, ReferenceNamesAndContractsThatMayReachTheSource) {
  for (const char* good : {"Ref_1", "_a", "ma5"}) EXPECT_TRUE(ImportInfo_IsValidRefName(good)) << good;
  // The name becomes an identifier in the generated "Indicator Ref_1;" line and a field of the
  // record text. A quote, | or @ would break the string or split the record.
  for (const char* bad : {"", "1a", "a\"b", "a b", "a|b", "a@b", "引用"}) EXPECT_FALSE(ImportInfo_IsValidRefName(bad)) << bad;
  // The Chinese text for "same contract as the strategy" is accepted as a whole, although other
  // characters outside letters and digits are refused.
  for (const char* good : {"rb2405", "IF2406", "合约和指标一致"}) EXPECT_TRUE(ImportInfo_IsValidContract(good)) << good;
  for (const char* bad : {"", "rb 2405", "rb\"1", "a|b", "a@b", "rb.2405"}) EXPECT_FALSE(ImportInfo_IsValidContract(bad)) << bad;
}

}  // namespace
