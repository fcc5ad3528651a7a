#include "documents/code_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Format(const std::string& in) {
  std::string out;
  EXPECT_EQ(FormatScriptCode(in, out), 0);
  return out;
}

TEST(Formatter, SectionsAndBracesIndentByFourBlanksALevel) {
  EXPECT_EQ(Format("Begin\nif(a==b){x=1;}\nEnd\n"),
            "Begin    \n"
            "    if(a == b) \n"
            "    {\n"
            "        x = 1; \n"
            "    }\n"
            "End\n");
  // A last line without a line feed is formatted; the result is appended.
  std::string out = "kept|";
  FormatScriptCode("Vars\nNumeric x;", out);
  EXPECT_EQ(out, "kept|Vars    \n    Numeric x;\n");
  // A brace on a line of its own opens a level for the lines below.
  EXPECT_EQ(Format("Begin\nIf(x)\n{\ny=1;\n}\nEnd"), "Begin    \n    If(x)\n    {\n        y = 1;\n    }\nEnd\n");
}

TEST(Formatter, BlanksAroundOperatorsAndAfterSeparators) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"x  =   y", "x = y\n"},
      {"i++;", "i++;\n"},
      {"i--;", "i--;\n"},
      {"a<>b", "a <> b\n"},
      {"a<=b", "a <= b\n"},
      {"a>=b", "a >= b\n"},
      {"a/=b", "a /= b\n"},
      {"a&&b||c", "a && b || c\n"},
      {"a!=b", "a != b\n"},
      {"a<b", "a < b\n"},
      {"a+b-c", "a + b-c\n"},
      {"f(a,b)", "f(a, b)\n"},
      {"f(a, b);", "f(a, b);\n"},
      {"f(g(a));", "f(g(a));\n"},
      {"x = ! y", "x = !y\n"},
      {"a [1]", "a[1]\n"},
      {"x\t\ty", "x\ty\n"},
      {"   \t  \n\n\nx=1;\n  \n", "x = 1;\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.in), c.out) << c.in;
}

TEST(Formatter, CommentsLiteralsAndHashLinesAreCopied) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"x=1; // a==b,c", "x = 1; // a==b,c\n"},
      {"/* a==b\nc,d */ e=f\ng=h", "/* a==b\nc,d */ e=f\ng = h\n"},
      {"/* a */ x=1", "/* a */ x=1\n"},
      {"s=\"a=b,c\";", "s=\"a=b,c\";\n"},  // "=" next to a quote stays bare
      {"s=\"open", "s=\"open\n"},
      {"c='=';", "c='=';\n"},
      {"x=a;c='=';", "x = a; c='=';\n"},
      {"#include<a.h>", "#include <a.h>\n"},
      {"#x \"a\"", "#x \"a \"\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.in), c.out) << c.in;
}

TEST(Formatter, MultiByteCharactersNeverCountAsBraces) {
  // "变量{" and "}文": the brace is counted, the UTF-8 bytes around it are copied.
  EXPECT_EQ(Format("Begin\n变量{\nx=1;\n}文\nEnd"), "Begin    \n    变量\n    {        \n        x = 1;\n    }文\nEnd\n");
  // Characters whose GBK trail byte is a brace ("倇" is 0x82 0x7B, "倉" 0x82 0x7D in GBK)
  // are three bytes in UTF-8 and leave the level alone.
  EXPECT_EQ(Format("Begin\nx=倇+1;\n倉;\nEnd"), "Begin    \n    x = 倇 + 1;\n    倉;\nEnd\n");
  // NUL ends the input.
  EXPECT_EQ(Format(std::string("x=1;\0y=2;", 9)), "x = 1;\n");
}

TEST(Formatter, UnbalancedBracesWriteNoNegativeIndentation) {
  EXPECT_EQ(Format("}\n}\nx=1;\n{\ny=2;"), "}\n}\nx = 1;\n{\ny = 2;\n");
  EXPECT_EQ(Format("a}}\nb"), "a}\n}\nb\n");
}

}  // namespace
