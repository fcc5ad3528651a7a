// Token display forms and node construction; see tokens.h.
#include "tokens.h"

namespace scriptcc {

// Symbols and operands are shown on a line of their own, between a tab and a line feed, while
// keywords and type words come back as the bare script text. The numbers are those of enum Token,
// so a code changed there must be changed here too.
std::string TokenText(int code, const std::string& text) {
  auto symbol = [](const char* s) { return std::string("\t") + s + "\n"; };
  switch (code) {
    case 1: return "EOF\n";
    case 2: return "ERROR: " + text + "\n";
    case 4: case 19: case 20: case 21: return "\t" + text + "\n";
    case 40: return symbol("+");
    case 41: return symbol("-");
    case 42: return symbol("*");
    case 43: return symbol("/");
    case 44: return symbol("%");
    case 45: return symbol("^");
    case 46: return symbol("=");
    case 48: return symbol("&&");
    case 50: return symbol("||");
    case 52: return symbol("!");
    case 53: return symbol(">");
    case 54: return symbol(">=");
    case 55: return symbol("<");
    case 56: return symbol("<=");
    case 57: return symbol("==");
    case 58: return symbol("!=");
    case 59: return symbol("(");
    case 60: return symbol(")");
    case 61: return symbol("{");
    case 62: return symbol("}");
    case 63: return symbol("[");
    case 64: return symbol("]");
    case 65: return symbol(";");
    case 66: return symbol(",");
    case 67: return symbol(".");
    default: break;
  }
  // 47, 49 and 51 are T_AND, T_OR and T_NOT, shown as the script spelled them, unlike the fixed
  // symbols of 48 and 52.
  if ((code >= 3 && code <= 30) || code == 47 || code == 49 || code == 51) return text;
  return "Unknown token: " + std::to_string(code) + "\n";
}

// The caller gets sole ownership; fields not set here keep the defaults of SyntaxNode, so there
// are no children and no text yet.
NodePtr NewStatementNode(int kind, int line) {
  auto n = std::make_unique<SyntaxNode>();
  n->nClass = 0;
  n->nKind = kind;
  n->nLine = line;
  return n;
}

// Differs from NewStatementNode only in the class. Kinds should be read together with nClass,
// since both functions store whatever kind number they are given.
NodePtr NewExpressionNode(int kind, int line) {
  auto n = std::make_unique<SyntaxNode>();
  n->nClass = 1;
  n->nKind = kind;
  n->nLine = line;
  return n;
}

}  // namespace scriptcc
