// Token codes of the language, their display form in messages, and the syntax
// node of the parser.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "code_text.h"

namespace scriptcc {

enum Token {
  T_EOF = 1, T_ERROR = 2, T_RETURN = 3, T_PARAMS = 5, T_VARS = 6, T_IF = 7, T_ELSE = 8,
  T_BEGIN = 9, T_END = 10, T_FOR = 11, T_TO = 12, T_DOWNTO = 13, T_WHILE = 14, T_BREAK = 15,
  T_CONTINUE = 16, T_TRUE = 17, T_FALSE = 18, T_IDENT = 19, T_NUMBER = 20, T_STRING = 21,
  T_BOOL = 22, T_BOOLREF = 23, T_BOOLSERIES = 24, T_NUMERIC = 25, T_NUMERICREF = 26,
  T_NUMERICSERIES = 27, T_STRINGTYPE = 28, T_STRINGREF = 29, T_STRINGSERIES = 30,
  T_INDICATOR = 31, T_GLOBALNUMERIC = 32, T_INT = 33, T_BOOLARRAY = 34, T_BOOLARRAYREF = 35,
  T_NUMERICARRAY = 36, T_NUMERICARRAYREF = 37, T_STRINGARRAY = 38, T_STRINGARRAYREF = 39,
  T_PLUS = 40, T_MINUS = 41, T_STAR = 42, T_SLASH = 43, T_PERCENT = 44, T_ASSIGN = 46,
  T_AND = 47, T_ANDAND = 48, T_OR = 49, T_NOT = 51, T_BANG = 52, T_GT = 53, T_GE = 54,
  T_LT = 55, T_LE = 56, T_EQ = 57, T_NE = 58, T_LPAREN = 59, T_RPAREN = 60, T_LBRACE = 61,
  T_RBRACE = 62, T_LBRACKET = 63, T_RBRACKET = 64, T_SEMI = 65, T_COMMA = 66, T_DOT = 67,
  T_COLON = 68, T_FUNCTION = 69, T_GLOBALSTRING = 70, T_GLOBALBOOL = 71,
  T_GLOBALNUMERICARRAY = 72
};

// Type words: codes 22-39 and 70-72.
inline bool IsDeclTypeToken(int t) { return (t >= 22 && t <= 39) || (t >= 70 && t <= 72); }

// How a token is shown in a syntax-error message.
std::string TokenText(int code, const std::string& text);

// One node of the syntax tree. Statement and declaration nodes have class 0,
// expression nodes class 1. Nodes own their children, so a tree is released
// as a whole when its root goes.
struct SyntaxNode {
  static constexpr int kMaxChildren = 30;
  std::array<std::unique_ptr<SyntaxNode>, kMaxChildren> pChild{};
  std::unique_ptr<SyntaxNode> pNext;
  int nLine = 0;
  int nClass = 0;
  int nKind = 0;
  int nOperator = 0;
  double dValue = 0;
  std::string szText;
  std::string szType;
  std::unique_ptr<SyntaxNode> pSub;
  int nValueType = 0;
  std::string pText;   // code text (of an expression)
  std::string pText2;  // value text
  CodeText code;       // the C++ text of a statement
  int nIndent = 0;
  int nNesting = 0;
  bool bNoValue = false;   // a call of a function that gives no value
  bool bVariable = false;  // a declared variable (or an array element): it can be assigned
  bool bHoisted = false;   // a call whose statement (code text) stores its value in a member
  bool bGrouped = false;   // an expression in parentheses

  // The operand text: the value text when there is one, else the code text.
  const std::string& Operand() const { return pText2.empty() ? pText : pText2; }
};
using NodePtr = std::unique_ptr<SyntaxNode>;

NodePtr NewStatementNode(int kind, int line);
NodePtr NewExpressionNode(int kind, int line);

}  // namespace scriptcc
