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
//
// Every node knows the kind of its value (number, text, array, indicator, or
// none for a call of a function without result), and every operator checks
// its operands: numbers and Bool values mix, text goes with text only. The
// language's numbers are doubles: number literals are written as decimal
// double literals, "/" of two integer values is made real and "%" is fmod.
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

// A number token as a C++ double literal: decimal (leading zeros dropped, so
// 010 is ten) with a fraction part; empty when the token is no number (1.2.3).
std::string NumberLiteral(const std::string& token) {
  const size_t dot = token.find('.');
  if (dot != std::string::npos && token.find('.', dot + 1) != std::string::npos) return {};
  std::string whole = token.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "0" : token.substr(dot + 1);
  const size_t first = whole.find_first_not_of('0');
  whole = first == std::string::npos ? "0" : whole.substr(first);
  return whole + "." + (fraction.empty() ? "0" : fraction);
}

}  // namespace

// ---- operand checks ------------------------------------------------------------

ValueKind Compiler::ValueOf(const SyntaxNode& n) const {
  if (n.bNoValue) return ValueKind::None;
  return ValueKindOf(n.nValueType);
}

// Records why a node cannot stand where a value is needed; true when it can.
bool Compiler::RequireValue(const SyntaxNode& n) {
  switch (ValueOf(n)) {
    case ValueKind::None:
      ReportError(8, Line(), n.szText);
      return false;
    case ValueKind::Array:
    case ValueKind::Indicator:
      ReportError(14, Line(), n.szText);
      return false;
    default:
      return true;
  }
}

bool Compiler::RequireNumber(const SyntaxNode& n, const std::string& subject) {
  if (!RequireValue(n)) return false;
  if (ValueOf(n) == ValueKind::Number) return true;
  ReportError(11, Line(), subject);
  return false;
}

// ---- levels ---------------------------------------------------------------------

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
  const bool logic = opTok == T_AND || opTok == T_ANDAND || opTok == T_OR;
  const bool compare = IsCompareToken(opTok) || opTok == T_NE;
  if (!RequireValue(*left) || !RequireValue(*right)) return node;
  const ValueKind l = ValueOf(*left), r = ValueOf(*right);
  const bool text = l == ValueKind::Text || r == ValueKind::Text;
  // Text compares with text and joins with "+"; everything else takes numbers.
  if (text && (l != r || !(compare || opTok == T_PLUS))) {
    ReportError(11, Line(), opText);
    return node;
  }

  const std::string op = TranslateLogicOperator(opText);
  // The operands' texts are moved, not copied: a long chain (a + b + c ...)
  // costs time in proportion to its length.
  std::string pre;
  std::string L, R;
  if (!left->pText2.empty()) pre = std::move(left->pText), L = std::move(left->pText2);
  else L = std::move(left->pText);
  if (!right->pText2.empty()) pre += right->pText, R = std::move(right->pText2);
  else R = std::move(right->pText);
  // Two text literals make no std::string of their own.
  if (text && (opTok == T_PLUS || opTok == T_NE)) {
    if (left->nKind == 4) L = "String(" + L + ")";
    if (right->nKind == 4) R = "String(" + R + ")";
  }
  const bool integers = IsIntegerType(left->nValueType) && IsIntegerType(right->nValueType);
  if (opTok == T_SLASH && integers) L = "(double)(" + L + ")";
  std::string combined;
  if (IsCompareToken(opTok)) {
    combined = MakeCompareText(L, opText, R);
  } else if (opTok == T_PERCENT) {
    combined = "fmod(" + L + "," + R + ")";
  } else if (IsCrossOperator(T_IDENT, opText)) {
    combined = MakeOperatorText(L, op, R);
  } else {
    combined = std::move(L);
    combined += " ";
    combined += op;
    combined += " ";
    combined += R;
  }
  if (!pre.empty()) {
    node->pText = std::move(pre);
    node->pText2 = std::move(combined);
  } else {
    node->pText = std::move(combined);
  }
  if (logic || compare)
    node->nValueType = kBool;
  else if (text)
    node->nValueType = kString;
  else if (integers && (opTok == T_PLUS || opTok == T_MINUS || opTok == T_STAR))
    node->nValueType = kInt;
  else
    node->nValueType = kNumeric;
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
    BindSeriesInputs(name, {"Price1", "Price2"}, {l, r});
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
    std::string value;
    switch (db_.QueryNameKind(d, 0, value)) {
      case 1:
        // A function written without its argument list is no value.
        diag_.ReportMessage(9, "缺少符号->(", Line());
        diag_.list.SetFailed(1);
        return d;
      case -1: return d;
      case 2: return value;
      default: break;
    }
  }
  ReportError(12, Line(), d);
  return d;
}

// The type of a word that stands for a value of the data object.
static int BuiltinWordType(const std::string& word) {
  if (NameEquals(word, "CurrentBar", true) || NameEquals(word, "BarCount", true)) return kInt;
  if (NameEquals(word, "D", true)) return kInteger;
  if (NameEquals(word, "MarketPosition", true)) return kInteger;
  return kNumeric;
}

NodePtr Compiler::ParsePrimary() {
  NodePtr node;
  switch (tok_) {
    case T_TRUE: case T_FALSE:
      node = NewExpressionNode(1, Line());
      node->nValueType = kBool;
      node->szText = tokText_;
      node->pText = tok_ == T_TRUE ? "True" : "False";  // in any letter case
      Next();
      return node;
    case T_NUMBER: {
      node = NewExpressionNode(1, Line());
      node->nValueType = kNumeric;
      node->szText = tokText_;
      node->pText = NumberLiteral(tokText_);
      if (node->pText.empty()) ReportError(10, Line(), tokText_);
      node->dValue = std::atof(node->pText.c_str());
      Next();
      return node;
    }
    case T_STRING: {
      // The language has no escapes: every character stands for itself.
      node = NewExpressionNode(4, Line());
      node->nValueType = kString;
      node->szText = tokText_;
      node->pText = "\"" + EscapeCppString(tokText_.substr(1, tokText_.size() - 2)) + "\"";
      Next();
      return node;
    }
    case T_LPAREN: {
      DepthGuard depth(*this);
      if (!depth.ok()) return nullptr;
      Next();
      NodePtr e = ParseLogical();
      if (HasErrors()) return e;
      if (e) {
        if (!e->pText2.empty())
          e->pText2 = "(" + e->pText2 + ")";
        else
          e->pText = "(" + e->pText + ")";
        e->bGrouped = true;
      }
      Expect(T_RPAREN);
      return e;
    }
    case T_RPAREN:
      return nullptr;
    case T_PLUS: case T_MINUS: {
      // A sign binds to the operand that follows: " - x", also after "*",
      // "%" or CrossOver.
      DepthGuard depth(*this);
      if (!depth.ok()) return nullptr;
      const std::string sign = tokText_;
      Next();
      NodePtr e = ParsePrimary();
      node = NewExpressionNode(5, Line());
      if (HasErrors()) return node;
      if (!e) {
        ReportError(20, Line(), "");
        return node;
      }
      if (!RequireNumber(*e, sign)) return node;
      node->nValueType = e->nValueType;
      if (!e->pText2.empty())
        node->pText = std::move(e->pText), node->pText2 = " " + sign + " " + e->pText2;
      else
        node->pText = " " + sign + " " + e->pText;
      return node;
    }
    case T_BANG: {
      DepthGuard depth(*this);
      if (!depth.ok()) return nullptr;
      Next();
      NodePtr e = ParseLogical();
      node = NewExpressionNode(5, Line());
      node->nValueType = kBool;
      if (e && !HasErrors() && RequireNumber(*e, "!")) {
        // "!" takes the whole logical expression after it: "!a == b And c" is
        // !(a == b && c), so an operator's text is put in parentheses.
        const bool whole = e->bGrouped || e->nKind != 5;
        std::string& text = e->pText2.empty() ? e->pText : e->pText2;
        text = whole ? "!" + text : "!(" + text + ")";
        node->pText = std::move(e->pText);
        node->pText2 = std::move(e->pText2);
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
      node->bVariable = true;
    } else if (IsTrueRangeFunction(c)) {
      MakeBareFunctionObject(*node, c);
    } else if (IsRefType(t)) {
      node->pText = c;
      node->nValueType = t;
      node->bVariable = true;
    } else if (t != 0) {
      node->pText = c;
      node->nValueType = t;
      node->bVariable = true;
    } else {
      node->pText = ResolveWordText(d);
      node->nValueType = BuiltinWordType(d);
    }
  } else if (isData) {
    Next();
    const std::string member = BarSeriesCall(tokText_);
    if (member.empty()) {
      ReportError(12, Line(), tokText_);
      return node;
    }
    node->pText = d + "." + member;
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
  if (kind_ == 1) {
    // Only a formula reads other indicators (through its host); a function cannot.
    ReportError(16, Line(), source);
    return;
  }
  std::string u = "GetIndicatorValue(\"" + EscapeCppString(d) + "@";
  Next();
  const std::string g = tokText_;
  if (tok_ != T_IDENT || !IsValidIndicatorTarget(source, g)) {
    ReportError(12, PrevLine(), g);
    return;
  }
  u += EscapeCppString(g);
  Next();
  node.nValueType = kNumeric;
  if (tok_ == T_LBRACKET) {
    Next();
    NodePtr o = ParseLogical();
    if (o && !HasErrors() && !RequireNumber(*o, "[")) return;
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

// name "[" index "]": a bar of a series or a price, or an element of an array.
void Compiler::TranslateSubscript(SyntaxNode& node, const std::string& d) {
  const std::string c = LookupDeclaredName(d);
  NodePtr idx = ParseLogical();
  if (HasErrors()) return;
  if (!idx) {
    ReportError(19, Line(), "");
    return;
  }
  if (!RequireNumber(*idx, "[")) return;
  std::string i = idx->pText;
  std::string pre;
  if (!idx->pText2.empty()) pre = idx->pText, i = TabsToBlanks(idx->pText2);
  const int t = DeclaredTypeOf(c);
  std::string text;
  if (IsSeriesType(t)) {
    text = MakeSeriesAccess(t, c, i, false);
    node.nValueType = ElementTypeOf(t);
  } else if (IsArrayType(t) || t == kBoolArrayRef || t == kNumericArrayRef || t == kStringArrayRef) {
    text = std::string(kArrayCell) + "(" + c + "," + i + ")";
    maker_.UseArrayCells();
    node.nValueType = ElementTypeOf(t);
    node.bVariable = true;
  } else if (t == 0 && IsDataMember(c)) {
    FunctionInfo info;
    LookupFunctionInfo(c, info);
    text = info.prefix + c + "(" + i + ")";
    node.nValueType = kNumeric;
  } else {
    // Only series, prices and arrays have bars or elements.
    ReportError(14, Line(), d);
    return;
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
  if (IsSeriesType(t)) {
    ++seriesWrites_[c];
    return {MakeSeriesAccess(t, c, "0", true), t};
  }
  if (t != 0 && t != kIndicator && ValueKindOf(t) != ValueKind::Array) {
    ++varWrites_[c];
    return {c, t};
  }
  // Prices, words of the data object, functions and arrays are no variables;
  // a name nothing knows is an unknown one.
  std::string ignored;
  const bool known = t != 0 || LookupBuiltinWord(name, true, ignored) || catalogue_.Find(c) != nullptr ||
                     db_.QueryNameKind(name, 0, ignored) != 0;
  ReportError(known ? kBadTargetCode : 12, Line(), name);
  return {c, t};
}

}  // namespace scriptcc
