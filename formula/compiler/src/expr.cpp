// Expression translation. Precedence, lowest first, every level left-associative:
//   logical        := comparison { (And | && | Or | ||) comparison }
//   comparison     := additive { (> | >= | < | <= | == | != | <>) additive }
//   additive       := multiplicative { (+ | -) multiplicative }
//   multiplicative := primary { (* | / | % | CrossOver | CrossUnder) primary }
//   primary        := number | string | True | False | "(" logical ")" | "!" logical
//                   | name | name "(" args ")" | name "[" expr "]"
//                   | Data<n> "." member | indicator "." output ["[" offset "]"]
// A node's code text is its C++ text; when a part of it had to be hoisted
// into statements (calls of function objects), the code text holds those
// statements and the value text the expression.
#include "compiler.h"
#include "text.h"

namespace scriptcc {

namespace {

bool IsCrossOperator(int tok, const std::string& text) {
  return tok == T_IDENT && (NameEquals(text, "CrossOver", true) || NameEquals(text, "CrossUnder", true));
}

bool IsCompareToken(int t) { return t == T_GT || t == T_GE || t == T_LT || t == T_LE || t == T_EQ; }

std::string CompareCodeName(const std::string& op) {
  if (op == "<") return "COMPARE_LESS";
  if (op == "<=") return "COMPARE_LESS_EQUAL";
  if (op == ">") return "COMPARE_GREATER";
  if (op == ">=") return "COMPARE_GREATER_EQUAL";
  if (op == "==") return "COMPARE_EQUAL";
  if (op == "!=") return "COMPARE_NOT_EQUAL";
  return op;
}

}  // namespace

NodePtr Compiler::ParseLogical() {
  NodePtr left = ParseComparison();
  while (tok_ == T_AND || tok_ == T_ANDAND || tok_ == T_OR) {
    const int op = tok_;
    const std::string text = tokText_;
    Next();
    left = CombineBinary(op, text, std::move(left), ParseComparison());
    if (HasErrors()) break;
  }
  return left;
}

NodePtr Compiler::ParseComparison() {
  NodePtr left = ParseAdditive();
  while (IsCompareToken(tok_) || tok_ == T_NE) {
    const int op = tok_;
    const std::string text = tokText_;
    Next();
    left = CombineBinary(op, text, std::move(left), ParseAdditive());
    if (HasErrors()) break;
  }
  return left;
}

NodePtr Compiler::ParseAdditive() {
  NodePtr left = ParseMultiplicative();
  while (tok_ == T_PLUS || tok_ == T_MINUS) {
    const int op = tok_;
    const std::string text = tokText_;
    Next();
    left = CombineBinary(op, text, std::move(left), ParseMultiplicative());
    if (HasErrors()) break;
  }
  return left;
}

NodePtr Compiler::ParseMultiplicative() {
  NodePtr left = ParsePrimary();
  while (tok_ == T_STAR || tok_ == T_SLASH || tok_ == T_PERCENT || IsCrossOperator(tok_, tokText_)) {
    const int op = tok_;
    const std::string text = tokText_;
    Next();
    left = CombineBinary(op, text, std::move(left), ParsePrimary());
    if (HasErrors()) break;
  }
  return left;
}

NodePtr Compiler::CombineBinary(int opTok, const std::string& opText, NodePtr left, NodePtr right) {
  NodePtr node = NewExpressionNode(5, Line());
  node->nOperator = opTok;
  if (!left || !right) {
    ReportError(20, Line(), "");
    return node;
  }
  const std::string op = TranslateLogicOperator(opText);
  const std::string& L = left->Operand();
  const std::string& R = right->Operand();
  std::string pre;
  if (!left->pText2.empty()) pre += left->pText;
  if (!right->pText2.empty()) pre += right->pText;
  const std::string combined = IsCompareToken(opTok) ? MakeCompareText(L, opText, R) : MakeOperatorText(L, op, R);
  if (!pre.empty()) {
    node->pText = pre;
    node->pText2 = combined;
  } else {
    node->pText = combined;
  }
  node->nValueType = left->nValueType;
  node->pChild[0] = std::move(left);
  node->pChild[1] = std::move(right);
  return node;
}

std::string Compiler::MakeCompareText(const std::string& l, const std::string& op, const std::string& r) const {
  return "Double_Compare(" + ReplaceAllText(l, "NsRight", "Ns") + "," + ReplaceAllText(r, "NsRight", "Ns") + "," +
         CompareCodeName(op) + ")";
}

std::string Compiler::MemberObjectName(const std::string& cls) const { return AsciiLower(cls) + maker_.NewFunTag(); }

std::string Compiler::MakeOperatorText(const std::string& l, const std::string& op, const std::string& r) {
  if (NameEquals(op, "CrossOver", true) || NameEquals(op, "CrossUnder", true)) {
    const std::string cls = NameEquals(op, "CrossOver", true) ? "CrossOver" : "CrossUnder";
    const std::string name = MemberObjectName(cls);
    maker_.AddFunMember(cls, name);
    return name + ".Calculate(" + l + "," + r + ")";
  }
  return l + " " + op + " " + r;
}

std::string Compiler::MakeSeriesAccess(int type, const std::string& name, const std::string& offset,
                                       bool writing) const {
  const std::string family = type == kBoolSeries ? "Bs" : "Ns";
  const std::string form = writing ? "Left(" : (loop_ == LoopContext::ReturnExpr ? "(" : "Right(");
  return family + form + name + "," + offset + ")";
}

std::string Compiler::MakeDataSource(const std::string& name, bool& isData) {
  isData = false;
  if (name.rfind("Data", 0) != 0) return name;
  const std::string rest = name.substr(4);
  if (rest.size() >= 6) {
    diag_.ReportMessage(16, "非法数据源", Line());
    return name;
  }
  for (char c : rest)
    if (c < '0' || c > '9') return name;
  isData = true;
  return "Data(" + rest + ")";
}

std::string Compiler::ResolveWordText(const std::string& d) {
  std::string text;
  if (LookupBuiltinWord(d, ignoreCase_, text)) return text;
  if (IsDeclaredName(d)) return LookupDeclaredName(d);
  if (!d.empty()) {
    const FormulaDb db(LibraryDir() + "/formula.db");
    std::string value;
    switch (db.QueryNameKind(d, 0, value)) {
      case 1: case -1: return d;
      case 2: return value;
      default: break;
    }
  }
  ReportError(12, Line(), d);
  return d;
}

NodePtr Compiler::ParsePrimary() {
  NodePtr node;
  switch (tok_) {
    case T_TRUE: case T_FALSE:
      node = NewExpressionNode(1, Line());
      node->nValueType = kBool;
      node->pText = tokText_;
      Next();
      return node;
    case T_NUMBER:
      node = NewExpressionNode(1, Line());
      node->nValueType = kNumeric;
      node->dValue = std::atof(tokText_.c_str());
      node->pText = tokText_;
      Next();
      return node;
    case T_STRING: {
      node = NewExpressionNode(4, Line());
      node->nValueType = kString;
      node->pText = tokText_;
      // The language has no escapes; a backslash before the closing quote
      // would swallow it in C++.
      size_t slashes = 0;
      for (size_t i = tokText_.size() - 1; i > 0 && tokText_[i - 1] == '\\'; --i) ++slashes;
      if (slashes % 2 == 1) ReportError(15, Line(), tokText_);
      Next();
      return node;
    }
    case T_LPAREN: {
      Next();
      NodePtr e = ParseLogical();
      if (e) {
        if (!e->pText2.empty())
          e->pText2 = "(" + e->pText2 + ")";
        else
          e->pText = "(" + e->pText + ")";
      }
      Expect(T_RPAREN);
      return e;
    }
    case T_RPAREN:
      return nullptr;
    case T_PLUS: case T_MINUS:
      return NewExpressionNode(3, Line());
    case T_BANG: {
      Next();
      NodePtr e = ParseLogical();
      node = NewExpressionNode(5, Line());
      if (e) {
        if (!e->pText2.empty())
          node->pText = e->pText, node->pText2 = "!" + e->pText2;
        else
          node->pText = "!" + e->pText;
        node->nValueType = kBool;
      }
      return node;
    }
    case T_IDENT:
      return ParseIdentifier();
    default:
      node = NewExpressionNode(3, Line());
      ReportUnexpected();
      Next();
      return node;
  }
}

NodePtr Compiler::ParseIdentifier() {
  NodePtr node = NewExpressionNode(2, Line());
  const std::string n = tokText_;
  node->szText = n;
  bool isData = false;
  const std::string d = MakeDataSource(n, isData);
  const std::string c = LookupDeclaredName(n);
  const int t = DeclaredTypeOf(c);
  const FuncCatalogueEntry* entry = catalogue_.Find(c);
  const int manage = entry ? FunctionManageFromText(entry->funcManageType) : 0;
  Next();
  node->nValueType = kNumeric;
  if (tok_ == T_LPAREN) {
    node->nKind = 6;
    Next();
    TranslateCall(*node, d);
    Expect(T_RPAREN);
  } else if (manage == 4) {
    node->nKind = 6;
    MakeBareCall(*node, d);
  } else if (tok_ == T_LBRACKET) {
    node->nKind = 7;
    Next();
    TranslateSubscript(*node, d);
    Expect(T_RBRACKET);
  } else if (tok_ != T_DOT) {
    if (IsSeriesType(t)) {
      node->pText = MakeSeriesAccess(t, c, "0", false);
      node->nValueType = t;
    } else if (IsTrueRangeFunction(c)) {
      MakeBareFunctionObject(*node, c);
    } else if (IsRefType(t)) {
      node->pText = c;
    } else {
      node->pText = ResolveWordText(d);
    }
  } else if (isData) {
    Next();
    const std::string member = BarSeriesCall(tokText_);
    node->pText = d + "." + (member.empty() ? tokText_ : member);
    Next();
  } else {
    if (!IsDeclaredName(n)) {
      ReportError(12, PrevLine(), n);
      return node;
    }
    TranslateIndicatorRef(*node, n, d);
  }
  return node;
}

// indicator "." target ["[" offset "]"]; the current token is the ".".
void Compiler::TranslateIndicatorRef(SyntaxNode& node, const std::string& source, const std::string& d) {
  std::string u = "GetIndicatorValue(\"" + EscapeCppString(d) + "@";
  Next();
  const std::string g = tokText_;
  if (!IsValidIndicatorTarget(source, g)) {
    ReportError(12, PrevLine(), g);
    return;
  }
  u += EscapeCppString(g);
  Next();
  if (tok_ == T_LBRACKET) {
    Next();
    NodePtr o = ParseLogical();
    if (o && !o->pText2.empty()) {
      node.pText = o->pText;
      node.pText2 = u + "\"," + TabsToBlanks(o->pText2) + ",m_PolicyId)";
    } else {
      node.pText = u + "\"," + (o ? o->pText : std::string("0")) + ",m_PolicyId)";
    }
    Expect(T_RBRACKET);
  } else {
    node.pText = u + "\",0,m_PolicyId)";
  }
}

bool Compiler::IsValidIndicatorTarget(const std::string& source, const std::string& target) const {
  const auto& map = maker_.GetIndicatorMap();
  auto it = map.find(source);
  if (it == map.end() || it->second != "K线") return true;
  std::string ignored;
  return LookupBuiltinWord(target, false, ignored);
}

void Compiler::TranslateSubscript(SyntaxNode& node, const std::string& d) {
  const std::string c = LookupDeclaredName(d);
  NodePtr idx = ParseLogical();
  std::string i = idx ? idx->pText : std::string();
  std::string pre;
  if (idx && !idx->pText2.empty()) pre = idx->pText, i = TabsToBlanks(idx->pText2);
  const int t = DeclaredTypeOf(c);
  std::string text;
  if (IsSeriesType(t)) {
    text = MakeSeriesAccess(t, c, i, false);
    node.nValueType = t;
  } else if (IsDataMember(c)) {
    FunctionInfo info;
    LookupFunctionInfo(c, info);
    text = info.prefix + c + "(" + i + ")";
  } else {
    text = c + "[" + i + "]";
  }
  if (pre.empty()) {
    node.pText = text;
  } else {
    node.pText = pre;
    node.pText2 = text;
  }
}

std::pair<std::string, int> Compiler::AssignTargetText(const std::string& name) {
  const std::string c = LookupDeclaredName(name);
  const int t = DeclaredTypeOf(c);
  if (IsSeriesType(t)) return {MakeSeriesAccess(t, c, "0", true), t};
  if (IsRefType(t)) return {c, t};
  return {ResolveWordText(name), t};
}

}  // namespace scriptcc
