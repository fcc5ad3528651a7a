/*
 * Plays keystrokes into an in-memory code buffer and checks how the typing assistant reacts:
 * indentation, brace alignment, line formatting, call tips and the completion list. A key first
 * changes the buffer, then the index of document words is brought up to date, and only then is the
 * assistant told of the character, since completion reads both. Word search, the index and the
 * completion templates are also tested on their own. Positions and lengths in the buffer are
 * bytes, while prefix matching counts characters.
 */
#include "documents/typing_assist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "documents/memory_code_buffer.h"
#include "foundation/install.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"

namespace {

// A buffer and its assistant with a few words and one system function.
struct Typing {
  MemoryCodeBuffer buffer;
  CodeViewShared shared;
  // Declared last because it is built from the two members above: members are initialised in the
  // order of their declaration and destroyed in reverse.
  TypingAssist assist{buffer, shared};

  explicit Typing(const std::string& text = {}) : buffer(text) {
    auto lists = std::make_shared<KeywordLists>();
    // The list holds traps for the completion test: mixed letter case, an empty entry, a word
    // given twice, and "bAv", which contains "av" but does not begin with it.
    lists->m_autoCompWords = {"AvgPrice", "MA", "Average", "AVEDEV", "", "bAv", "av", "Average", "avb"};
    // One row pairs a Chinese name with its English keyword; the hover test looks it up from both
    // sides.
    lists->m_keyWordRows = {{"参数声明", "Params", 1, "Params", ""}};
    auto functions = std::make_shared<SysFuncList>(SysFuncList{
        {"指标函数", "Numeric", "Average", "(Numeric Price, Numeric Length)", "求平均"},
        {"指标函数", "Numeric", "Summation", "(Numeric Price, Numeric Length)", "求和"}});
    assist.SetWords(lists, functions);
    buffer.GotoPos(buffer.Length());
  }
  // Types each character of `keys` at the caret as the component does and
  // tells the assistant (Enter is "\n").
  void Type(const std::string& keys) {
    for (std::size_t i = 0; i < keys.size();) {
      std::size_t len = 1;
      const unsigned char lead = static_cast<unsigned char>(keys[i]);
      // The lead byte tells the length of a UTF-8 character: 0xE5 gives 3 bytes, 0xF0 and above 4,
      // and a lead below 0xC0 is a single byte.
      if (lead >= 0xC0) len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      const std::string key = keys.substr(i, len);
      buffer.Type(key == "\n" ? buffer.Eol() : key);
      // The buffer is changed directly here, with no edit notifications to the index, so the index
      // is rebuilt before the assistant looks for words.
      assist.Words().Rebuild(buffer);
      char32_t ch = lead;
      if (len > 1) ch = 0x4E00;  // a character beyond ASCII; its value does not matter here
      // A line end of two characters is reported as two characters, and the assistant must indent
      // only once for the pair.
      if (key == "\n" && buffer.Eol() == "\r\n") {
        assist.OnCharAdded('\r');
        ch = '\n';
      }
      assist.OnCharAdded(ch);
      i += len;
    }
  }
  std::string Line(int line) const {
    return buffer.TextRange(buffer.PositionFromLine(line), buffer.LineEndPosition(line));
  }
  int CaretColumn() const { return buffer.Column(buffer.CurrentPos()); }
};

TEST(TypingRules, EnterIndentsByTheLineBeforeIt) {
  struct Case {
    const char* name;
    std::string text;    // before the Enter, the caret at its end
    std::string line1;   // the new line
  };
  // "{" adds 4 columns to those of its own line, so 4 becomes 8. Begin, End, Params and Vars give
  // 4 wherever they stand, as Begin at column 8 shows. After ";", ")", an ASCII word or blanks the
  // indentation is copied, while a Chinese character at the end gives none.
  const Case cases[] = {
      {"after {", "    if (a) {", std::string(8, ' ')},
      {"after Begin at 8", "        Begin", "    "},
      {"after End at 0", "End", "    "},
      {"after Params", "Params", "    "},
      {"after Vars  with blanks", "  Vars  ", "    "},
      {"after ;", "      x = 1;", "      "},
      {"after )", "   if (a)", "   "},
      {"after a word", "  abc", "  "},
      {"after a Chinese character", "    // 注释", ""},
      {"after a blank line", "     ", "     "},
  };
  for (const Case& c : cases) {
    Typing t(c.text);
    t.Type("\n");
    ASSERT_EQ(t.buffer.LineCount(), 2) << c.name;
    EXPECT_EQ(t.Line(1), c.line1) << c.name;
    EXPECT_EQ(t.buffer.CurrentPos(), t.buffer.Length()) << c.name;
    // The line before the caret is only read; the trailing blanks after Vars have to survive as
    // well.
    EXPECT_EQ(t.Line(0), c.text) << c.name;
  }
  // Line 0 itself gets nothing.
  Typing first("");
  first.Type("\n");
  EXPECT_EQ(first.buffer.Text(), "\n");
}

TEST(TypingRules, EnterBetweenBracesOpensAMiddleLineInBothLineEnds) {
  for (const std::string eol : {"\n", "\r\n"}) {
    Typing t("    if (a) {}");
    t.buffer.SetEol(eol);
    // One byte before the end is the place between the two braces.
    t.buffer.GotoPos(t.buffer.Length() - 1);
    t.Type("\n");
    // One Enter yields two line breaks: the middle line is indented 4 + 4 = 8 columns and takes
    // the caret, and the "}" moves down to the 4 columns of the line that opened it.
    EXPECT_EQ(t.buffer.Text(), "    if (a) {" + eol + std::string(8, ' ') + eol + "    }");
    EXPECT_EQ(t.buffer.LineFromPosition(t.buffer.CurrentPos()), 1);
    EXPECT_EQ(t.CaretColumn(), 8);
    EXPECT_FALSE(t.buffer.listShown()) << "consumed: no completion list";
  }
}

TEST(TypingRules, ClosingBraceAlignsWithItsOpenBrace) {
  Typing t("Begin\n    if (a) {\n        if (b) {\n            x;\n        }\n            ");
  t.Type("}");
  EXPECT_EQ(t.Line(5), "    }");
  // With no "{" before it: the indentation of line 0.
  Typing none("  a\n        ");
  none.Type("}");
  EXPECT_EQ(none.Line(1), "  }");
  EXPECT_EQ(FindOpenBrace(none.buffer, 0), -1);
  MemoryCodeBuffer brace("{");
  EXPECT_EQ(FindOpenBrace(brace, 0), -1) << "position 0 is never searched";
  MemoryCodeBuffer nested("{ { } x");
  // From 6 the search goes backwards, skips the pair at 4 and 2 and ends at 0. From 3 it has not
  // met the "}" and finds 2.
  EXPECT_EQ(FindOpenBrace(nested, 6), 0);
  EXPECT_EQ(FindOpenBrace(nested, 3), 2);
}

TEST(TypingRules, SemicolonFormatsTheLineKeepingItsIndentation) {
  // The last line of a text without a final line break: one ";", no line break added.
  Typing last("Begin\n    x=a+1");
  last.Type(";");
  // Formatting rewrites the whole line, including the ";" just typed, so a second one would appear
  // if the typed one were not taken into account.
  EXPECT_EQ(last.buffer.Text(), "Begin\n    x = a + 1;");
  EXPECT_EQ(last.buffer.CurrentPos(), last.buffer.Length());
  // A line in the middle keeps its line end and the lines after it.
  Typing middle("  a\n      y=b\nz");
  middle.buffer.GotoPos(middle.buffer.LineEndPosition(1));
  middle.Type(";");
  EXPECT_EQ(middle.buffer.Text(), "  a\n      y = b;\nz");
  // The caret has to follow the line's new end, as the formatting has moved it by two blanks.
  EXPECT_EQ(middle.buffer.CurrentPos(), middle.buffer.LineEndPosition(1));
}

TEST(TypingRules, CallTipOfASystemFunctionFollowsTheParameters) {
  Typing t("x = ");
  t.Type("Average(");
  ASSERT_TRUE(t.buffer.tipShown());
  EXPECT_EQ(t.buffer.tipText(), "Numeric Average(Numeric Price, Numeric Length);");
  EXPECT_EQ(t.buffer.tipHighlight(), "Numeric Price");
  EXPECT_EQ(t.buffer.tipPos(), t.buffer.CurrentPos());
  t.Type("Close,");
  // The parameters are split at the "," alone, so the second one keeps its leading blank in the
  // highlight.
  EXPECT_EQ(t.buffer.tipHighlight(), " Numeric Length");
  t.Type("10");
  EXPECT_TRUE(t.buffer.tipShown());
  t.Type(",");
  EXPECT_FALSE(t.buffer.tipShown()) << "a ',' after the last parameter closes it";

  Typing closed("x = ");
  // A ")" ends the tip even though the second parameter was never reached.
  closed.Type("Summation(Close");
  EXPECT_TRUE(closed.buffer.tipShown());
  closed.Type(")");
  EXPECT_FALSE(closed.buffer.tipShown());

  Typing unknown("x = ");
  unknown.Type("Nothing(");
  EXPECT_FALSE(unknown.buffer.tipShown());

  Typing off("x = ");
  // The switch lies in the shared settings, so it is set from outside the assistant and takes
  // effect on the next character.
  off.shared.syntaxHint = false;
  off.Type("Average(");
  EXPECT_FALSE(off.buffer.tipShown()) << "hints off";
}

TEST(TypingRules, CompletionListOffersWordsThenDocumentWords) {
  // "Avq" differs in letter case, which counts for document words, and "9av" and "2" do not begin
  // with "av". Digits sort before letters, so "av1x" comes ahead of "ava2".
  Typing t("ava2 avb Avq avx avb 9av 2 av1x\n");
  t.Type("av");
  ASSERT_TRUE(t.buffer.listShown());
  // List entries in any letter case and list order; then the document's
  // words beginning exactly with "av", ascending, the typed word not; each
  // word once ("Average" twice in the list, "avb" in the list and the text).
  EXPECT_EQ(t.buffer.listWords(), "AvgPrice\nAverage\nAVEDEV\nav\navb\nav1x\nava2\navx");
  EXPECT_EQ(t.buffer.listEntered(), 2);
  EXPECT_EQ(t.assist.CurrentWord(), "av");
  // A blank closes it.
  t.Type(" ");
  EXPECT_FALSE(t.buffer.listShown());

  Typing digits("123 12a 12\n");
  // "123" and "12" also begin with the typed digits, but a list opening on plain numbers would get
  // in the way of typing them.
  digits.Type("12");
  EXPECT_EQ(digits.buffer.listWords(), "12a") << "words of digits only are never offered";

  Typing chinese("均线 均价 均\n");
  chinese.Type("均");
  EXPECT_EQ(chinese.buffer.listWords(), "均价\n均线");
  EXPECT_EQ(chinese.buffer.listEntered(), 3) << "the typed word's bytes";

  Typing after(")x\n");
  after.Type("(");
  EXPECT_FALSE(after.buffer.listShown()) << "no word before the caret";
}

TEST(TypingRules, WordHelpers) {
  // The last argument is the number of characters to compare, and zero or less never matches, even
  // for equal words.
  EXPECT_FALSE(MatchWordPrefix("abc", "abc", 0));
  EXPECT_FALSE(MatchWordPrefix("abc", "abc", -1));
  EXPECT_TRUE(MatchWordPrefix("AVerage", "av", 2));
  EXPECT_FALSE(MatchWordPrefix("a", "av", 2)) << "both need n characters";
  EXPECT_TRUE(MatchWordPrefix("均线", "均", 1));
  EXPECT_FALSE(MatchWordPrefix("均线", "价", 1));
  EXPECT_TRUE(MatchWordPrefix("𝑥a", "𝑥A", 2)) << "a four-byte character is one";
  EXPECT_FALSE(MatchWordPrefix("Ä", "ä", 1)) << "only ASCII letters ignore case";

  // Whole characters of any length: two, three and four bytes.
  MemoryCodeBuffer b("x=é均𝑥_1 y");
  const int end = static_cast<int>(std::string("x=é均𝑥_1").size()) - 1;
  EXPECT_EQ(GetWordBefore(b, end), "é均𝑥_1");
  // Position 3 is the second byte of "é", so a position inside a character must still lead to the
  // whole word.
  EXPECT_EQ(GetWordAt(b, 3), "é均𝑥_1");
  EXPECT_EQ(GetWordBefore(b, 1), "") << "'=' is no identifier";
  MemoryCodeBuffer blanks("a  Begin  ");
  // Blanks are skipped wherever they are met, not only behind the word, so "a" and "Begin" come
  // back joined.
  EXPECT_EQ(GetWordBeforeSkipBlanks(blanks, 9), "aBegin");
  // No fixed buffer: a word of 5,000 bytes is read whole.
  const std::string longWord(5000, 'w');
  MemoryCodeBuffer longText(" " + longWord);
  // The blank in front takes position 0, which makes 5000 the position of the last "w".
  EXPECT_EQ(GetWordBefore(longText, 5000), longWord);
}

TEST(TypingRules, HoverTipsAndTheirSwitch) {
  Typing t;
  EXPECT_EQ(t.assist.HoverTip("Average"), "Numeric Average(Numeric Price, Numeric Length);");
  // For a keyword the tip gives its counterpart in the other language first and then the word
  // itself.
  EXPECT_EQ(t.assist.HoverTip("参数声明"), "Params\n参数声明");
  EXPECT_EQ(t.assist.HoverTip("Params"), "参数声明\nParams");
  EXPECT_EQ(t.assist.HoverTip("Nothing"), "");
}

TEST(TypingRules, DeletionConsumesTheLastCharacter) {
  Typing t("x");
  t.Type("a");
  EXPECT_EQ(t.assist.LastCharacter(), static_cast<char32_t>('a'));
  t.assist.OnUserDeletion();
  // The assistant keeps the last character between calls; after a deletion that character may be
  // gone, so it is reset to 0.
  EXPECT_EQ(t.assist.LastCharacter(), 0u);
}

// The index of document words kept from the edits' notifications.
TEST(TypingRules, DocumentWordsFollowEveryEdit) {
  MemoryCodeBuffer b("alpha beta\ngamma alpha\n");
  DocumentWords words;
  words.Rebuild(b);
  const auto insert = [&](int pos, const std::string& text) {
    // The index is told on both sides of an edit: the first call still sees the old words around
    // the place, the second sees the new ones.
    words.BeforeInsert(b, pos);
    b.InsertText(pos, text);
    words.AfterInsert(b, pos, static_cast<int>(text.size()));
  };
  const auto erase = [&](int pos, int length) {
    // The length is needed beforehand, because after the deletion the words it covered can no
    // longer be read.
    words.BeforeDelete(b, pos, length);
    b.DeleteRange(pos, length);
    words.AfterDelete(b, pos);
  };
  using Words = std::vector<std::string>;
  // An empty prefix matches every word. The second argument names a word to leave out, such as the
  // one being typed.
  EXPECT_EQ(words.WithPrefix("", ""), (Words{"alpha", "beta", "gamma"}));
  insert(5, "x");  // alphax beta
  // "alpha" stood on both lines and only the first became "alphax", so one occurrence is left and
  // the word must remain. It disappears with the next deletion.
  EXPECT_EQ(words.WithPrefix("alpha", ""), (Words{"alpha", "alphax"}));
  erase(17, 6);  // " alpha" of line 1
  EXPECT_EQ(b.Text(), "alphax beta\ngamma\n");
  EXPECT_EQ(words.WithPrefix("", ""), (Words{"alphax", "beta", "gamma"}));
  // Removing a line break changes words on two lines at once: "beta" and "gamma" have to go and
  // "betagamma" takes their place.
  erase(11, 1);  // the line break: "betagamma"
  EXPECT_EQ(words.WithPrefix("", ""), (Words{"alphax", "betagamma"}));
  insert(0, "one\ntwo three\n");
  EXPECT_EQ(words.WithPrefix("t", ""), (Words{"three", "two"}));
  EXPECT_EQ(words.WithPrefix("t", "two"), (Words{"three"}));
  erase(0, b.Length());
  EXPECT_EQ(words.Size(), 0u);
}

TEST(CompletionModel, MissingInvalidAndExpanded) {
  suitetest::TempInstallDir dir;
  const std::string path = dir / "system/formula/template/autoccompletemodel.json";
  // Loading a missing file gives an empty model and also creates the file with an empty object.
  EXPECT_TRUE(CompletionModel_Load(path).empty());
  EXPECT_EQ(plat::ReadWholeFile(path).value_or("missing"), "{}\n");

  {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load reads it.
    std::ofstream(path) << "{ not json";
  }
  EXPECT_TRUE(CompletionModel_Load(path).empty());
  {
    std::ofstream(path) << "[\"If\"]";
  }
  EXPECT_TRUE(CompletionModel_Load(path).empty()) << "a root that is no object";
  {
    std::ofstream(path) << R"({"If": "If (<r>{<r>}", "N": 3})";
  }
  const auto model = CompletionModel_Load(path);
  EXPECT_EQ(model, (std::map<std::string, std::string>{{"If", "If (<r>{<r>}"}})) << "a value that is no text is left out";
  // "<r>" stands for a line break plus the given indentation, here 8 blanks. The line end is "\n"
  // unless a third argument names another.
  EXPECT_EQ(CompletionModel_Expand("If (<r>{<r>}", 8), "If (\n        {\n        }");
  EXPECT_EQ(CompletionModel_Expand("a<r>b", 0, "\r\n"), "a\r\nb");
  EXPECT_EQ(CompletionModel_GetPath(), File_GetInstallDir() + "system/formula/template/autoccompletemodel.json");
}

// A model file that is no JSON: no model words, and the list still offers
// the keywords and the document's words.
TEST(CompletionModel, AModelThatIsNoJsonLeavesTheOtherWords) {
  suitetest::TempInstallDir dir;
  const std::string path = dir / "autoccompletemodel.json";
  {
    std::ofstream(path) << "If = If (c)";
  }
  auto lists = std::make_shared<KeywordLists>();
  lists->m_dbWords = {"Close", "CloseD", "If"};
  // The broken file yields an empty map, which must leave the database words usable.
  lists->InitScintllaWords(CompletionModel_Load(path), {});
  EXPECT_TRUE(lists->m_modelWords.empty());
  EXPECT_TRUE(lists->m_autoCompModel.empty());
  MemoryCodeBuffer buffer("Clx = 1;\n");
  CodeViewShared shared;
  TypingAssist assist(buffer, shared);
  assist.SetWords(lists, std::make_shared<SysFuncList>());
  assist.Words().Rebuild(buffer);
  buffer.GotoPos(buffer.Length());
  // Typed after the index was built, so the index knows "Clx". It still is not offered: list words
  // ignore letter case, but document words must begin exactly with "cl".
  buffer.Type("cl");
  assist.OnCharAdded('l');
  EXPECT_EQ(buffer.listWords(), "Close\nCloseD");
  buffer.SetText("Clx = 1;\nCl");
  // SetText replaces everything without telling the index. Now "Cl" matches "Clx" exactly, and it
  // follows the list words.
  assist.Words().Rebuild(buffer);
  buffer.GotoPos(buffer.Length());
  assist.OnCharAdded('l');
  EXPECT_EQ(buffer.listWords(), "Close\nCloseD\nClx");
}

// The shipped model: templates for the language's frame and its loops.
TEST(CompletionModel, TheShippedFileHoldsTheTemplates) {
  const auto model = CompletionModel_Load(std::string(EDITOR_TEMPLATE_DIR) + "/autoccompletemodel.json");
  for (const char* word : {"If", "For", "While", "Params"}) EXPECT_EQ(model.count(word), 1u) << word;
  const std::string frame = CompletionModel_Expand(model.at("Params"), 0);
  for (const char* part : {"Params", "Vars", "Begin", "End"}) EXPECT_NE(frame.find(part), std::string::npos) << part;
  // The indentation also applies inside the template: with 4 columns the "{" stands right below
  // its If.
  EXPECT_NE(CompletionModel_Expand(model.at("If"), 4).find("\n    {"), std::string::npos);
}

}  // namespace
