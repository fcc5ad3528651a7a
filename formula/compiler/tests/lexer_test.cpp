/*
 * Runs short script texts through the lexer and compares tokens, line numbers, errors and report
 * mode with exact values. Lex() does the whole run and gathers the results, and Codes() keeps just
 * its token codes for tests where spelling doesn't matter. The look-ahead test drives a Lexer
 * directly, because it has to mix peeking with consuming. The display test needs no lexer and
 * calls TokenText() with codes and spellings of its own.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "lexer.h"
#include "tokens.h"

using namespace scriptcc;

namespace {

struct Lexed {
  std::vector<std::pair<int, std::string>> tokens;
  std::vector<int> lines;
  std::vector<SyntaxErrorInfo> errors;
  int mode = kReportNormal;
};

// TokenString() and CurrentLine() describe the token just consumed, so both are read before the
// next GetToken(0). T_EOF ends the run and is not stored, so an empty token list means the text
// held no tokens.
Lexed Lex(const std::string& text) {
  Diagnostics diag;
  Lexer lexer(diag);
  lexer.Reset(text);
  Lexed out;
  // The bound of 100 makes a lexer that never reaches T_EOF fail a comparison instead of hanging;
  // longer inputs would be cut off here.
  for (int i = 0; i < 100; ++i) {
    int t = lexer.GetToken(0);
    if (t == T_EOF) break;
    out.tokens.emplace_back(t, lexer.TokenString());
    out.lines.push_back(lexer.CurrentLine());
  }
  out.errors = diag.list.Errors();
  out.mode = diag.mode;
  return out;
}

std::vector<int> Codes(const std::string& text) {
  std::vector<int> codes;
  for (const auto& t : Lex(text).tokens) codes.push_back(t.first);
  return codes;
}

}  // namespace

TEST(Lexer, KeywordsIgnoreLetterCase) {
  for (const char* w : {"IF", "if", "If", "iF"}) EXPECT_EQ(Codes(w), std::vector<int>{T_IF}) << w;
  EXPECT_EQ(Codes("numericseries 数值序列类型 编写开始 End"),
            (std::vector<int>{T_NUMERICSERIES, T_NUMERICSERIES, T_BEGIN, T_END}));
}

TEST(Lexer, OperatorsAndPunctuation) {
  struct Case {
    const char* text;
    std::vector<int> codes;
  } cases[] = {
      {"x>=1", {T_IDENT, T_GE, T_NUMBER}},
      {"a<>b", {T_IDENT, T_NE, T_IDENT}},
      {"a!b", {T_IDENT, T_BANG, T_IDENT}},
      {"a != b == c", {T_IDENT, T_NE, T_IDENT, T_EQ, T_IDENT}},
      {"a && b || c", {T_IDENT, T_ANDAND, T_IDENT, T_OR, T_IDENT}},
      {"a & b", {T_IDENT, T_ERROR, T_IDENT}},
      {"a | b", {T_IDENT, T_ERROR, T_IDENT}},
      {"a / b", {T_IDENT, T_SLASH, T_IDENT}},
      {"a //b c", {T_IDENT}},
      {"(a[1]){};,.:%", {T_LPAREN, T_IDENT, T_LBRACKET, T_NUMBER, T_RBRACKET, T_RPAREN, T_LBRACE, T_RBRACE, T_SEMI,
                         T_COMMA, T_DOT, T_COLON, T_PERCENT}},
      {".5", {T_DOT, T_NUMBER}},
      {"_x $y", {T_IDENT, T_IDENT}},
  };
  // A lone & or | gives T_ERROR and lexing goes on with the next name. ".5" comes out as T_DOT and
  // T_NUMBER, so a number token has to start with a digit.
  for (const auto& c : cases) EXPECT_EQ(Codes(c.text), c.codes) << c.text;
}

// In "1.;" the number keeps its bare point, and the error names the character that follows it.
// That character is still delivered as the second token.
TEST(Lexer, NumbersAndTheLoneDecimalPoint) {
  auto l = Lex("1.5");
  ASSERT_EQ(l.tokens.size(), 1u);
  EXPECT_EQ(l.tokens[0], std::make_pair(int(T_NUMBER), std::string("1.5")));
  EXPECT_TRUE(l.errors.empty());

  l = Lex("1.;");
  ASSERT_EQ(l.tokens.size(), 2u);
  EXPECT_EQ(l.tokens[0].second, "1.");
  ASSERT_EQ(l.errors.size(), 1u);
  EXPECT_EQ(l.errors[0].nCode, 10);
  EXPECT_EQ(l.errors[0].strMsg, "意外标识符\";\"");
  EXPECT_EQ(Lex("1.2.3").tokens.size(), 1u);
}

TEST(Lexer, NamesWithChineseCharacters) {
  auto l = Lex("ab_1中文x ");
  ASSERT_EQ(l.tokens.size(), 1u);
  EXPECT_EQ(l.tokens[0], std::make_pair(int(T_IDENT), std::string("ab_1中文x")));
  // There is no joined := token: the colon ends the name and T_ASSIGN stands for the = alone.
  EXPECT_EQ(Codes("均线:=5"), (std::vector<int>{T_IDENT, T_COLON, T_ASSIGN, T_NUMBER}));
  EXPECT_EQ(Lex("均线:=5").tokens[0].second, "均线");
}

// The token text keeps its quotes. A line break inside an open literal yields a single T_ERROR for
// the part before it, and cd on the next line is an ordinary name again.
TEST(Lexer, Strings) {
  auto l = Lex("\"abc\"");
  ASSERT_EQ(l.tokens.size(), 1u);
  EXPECT_EQ(l.tokens[0], std::make_pair(int(T_STRING), std::string("\"abc\"")));
  EXPECT_EQ(Codes("\"ab\ncd"), (std::vector<int>{T_ERROR, T_IDENT}));
}

TEST(Lexer, CommentsKeepLineNumbers) {
  auto l = Lex("// comment\nx");
  ASSERT_EQ(l.tokens.size(), 1u);
  EXPECT_EQ(l.tokens[0].second, "x");
  EXPECT_EQ(l.lines[0], 2);
  l = Lex("/* one\n two */ x");
  ASSERT_EQ(l.tokens.size(), 1u);
  EXPECT_EQ(l.lines[0], 2);
  l = Lex("/** a **/ y");
  ASSERT_EQ(l.tokens.size(), 1u);
  EXPECT_EQ(l.tokens[0].second, "y");
}

// The limit is in bytes: 1023 pass, while 1024 turn the token into T_ERROR and switch the shared
// Diagnostics to kReportTooLong.
TEST(Lexer, TokenLengthLimit) {
  auto ok = Lex(std::string(1023, 'a') + " ");
  ASSERT_EQ(ok.tokens.size(), 1u);
  EXPECT_EQ(ok.tokens[0].first, T_IDENT);
  EXPECT_EQ(ok.mode, kReportNormal);
  auto tooLong = Lex(std::string(1024, 'a') + " ");
  ASSERT_FALSE(tooLong.tokens.empty());
  EXPECT_EQ(tooLong.tokens[0].first, T_ERROR);
  EXPECT_EQ(tooLong.mode, kReportTooLong);
}

// GetToken(1) returns the following code without moving, so TokenString() is still "x" and the
// next GetToken(0) delivers the same T_ASSIGN. At the end of the text, T_EOF can be asked for
// repeatedly.
TEST(Lexer, LookAheadLeavesTheTokenInPlace) {
  Diagnostics diag;
  Lexer lexer(diag);
  lexer.Reset("x = 1");
  EXPECT_EQ(lexer.GetToken(0), T_IDENT);
  EXPECT_EQ(lexer.GetToken(1), T_ASSIGN);
  EXPECT_EQ(lexer.TokenString(), "x");
  EXPECT_EQ(lexer.GetToken(0), T_ASSIGN);
  EXPECT_EQ(lexer.TokenString(), "=");
  EXPECT_EQ(lexer.GetToken(0), T_NUMBER);
  EXPECT_EQ(lexer.GetToken(0), T_EOF);
  EXPECT_EQ(lexer.GetToken(0), T_EOF);
}

// T_NE is shown as != even when written <>, whereas T_OR and T_IF keep the script's spelling. The
// numbers 31 and 68 are literal here, so a change to them in TokenText's output must be repeated
// in this test.
TEST(Tokens, DisplayForms) {
  EXPECT_EQ(TokenText(T_NE, "<>"), "\t!=\n");
  EXPECT_EQ(TokenText(T_OR, "||"), "||");
  EXPECT_EQ(TokenText(T_OR, "Or"), "Or");
  EXPECT_EQ(TokenText(T_INDICATOR, "Indicator"), "Unknown token: 31\n");
  EXPECT_EQ(TokenText(T_COLON, ":"), "Unknown token: 68\n");
  EXPECT_EQ(TokenText(T_EOF, ""), "EOF\n");
  EXPECT_EQ(TokenText(T_ERROR, "&"), "ERROR: &\n");
  EXPECT_EQ(TokenText(T_IDENT, "abc"), "\tabc\n");
  EXPECT_EQ(TokenText(T_IF, "iF"), "iF");
}
