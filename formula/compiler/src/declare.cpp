// Declarations: the Params and Vars sections, declarations among the body's
// statements, the declared-name check and the symbol lookups.
//
//   section-decl := Type [":"] Name [ "(" default ")" ] [ "[" size "]" ] ";"
//   local-decl   := Type [":"] Name [ "(" initial ")" ] ( ";" | "=" expr ";" )
//
// The declarations pass (ScanDeclarations) registers every name; the
// translation pass reads the sections again without registering.
#include "compiler.h"
#include "text.h"

namespace scriptcc {

namespace {

// The element count of an array as C++ text; empty when it is no whole number
// from 1 to a million (a larger array would not fit the host's memory).
std::string ElementCount(double n) {
  if (!(n >= 1 && n <= 1000000) || n != static_cast<double>(static_cast<long>(n))) return {};
  return std::to_string(static_cast<long>(n));
}

}  // namespace

// declarations-pass := { ("Params" | "Vars") [":"] section }
int Compiler::ScanDeclarations() {
  Next();
  while (tok_ == T_PARAMS || tok_ == T_VARS) {
    const bool isParams = tok_ == T_PARAMS;
    Next();
    OptionalColon();
    passKind_ = isParams ? 1 : 2;
    TranslateSection(isParams ? 0 : 1);
    if (HasErrors()) break;
  }
  passKind_ = 3;
  return HasErrors() ? 1 : 0;
}

// section := section-decl { [";"] section-decl }
void Compiler::TranslateSection(int section) {
  TranslateSectionDecl(section);
  if (HasErrors()) return;
  while (tok_ != T_BEGIN && tok_ != T_VARS) {
    if (tok_ == T_SEMI) Next();
    if (tok_ == T_VARS || tok_ == T_BEGIN) {
      if (passKind_ == 2 && tok_ == T_VARS) ReportError(10, Line(), tokText_);
      return;
    }
    if (!IsDeclTypeToken(tok_)) {
      ReportError(12, Line(), tokText_);
      return;
    }
    TranslateSectionDecl(section);
    if (HasErrors()) return;
  }
}

NodePtr Compiler::TranslateSectionDecl(int section) {
  if (tok_ == T_BEGIN || (section == 0 && tok_ == T_VARS)) return nullptr;
  NodePtr node = NewStatementNode(section, Line());
  node->szType = tokText_;
  // References only make sense as parameters of a function; a formula's
  // parameters are the plain values the host sets (no arrays), and neither
  // takes an indicator or a global variable.
  const bool reference = tok_ == T_BOOLREF || tok_ == T_NUMERICREF || tok_ == T_STRINGREF ||
                         tok_ == T_BOOLARRAYREF || tok_ == T_NUMERICARRAYREF || tok_ == T_STRINGARRAYREF;
  const bool array = tok_ == T_BOOLARRAY || tok_ == T_NUMERICARRAY || tok_ == T_STRINGARRAY;
  const bool variableOnly = tok_ == T_INDICATOR || tok_ == T_GLOBALNUMERIC || tok_ == T_GLOBALSTRING ||
                            tok_ == T_GLOBALBOOL || tok_ == T_GLOBALNUMERICARRAY;
  if ((passKind_ == 2 && reference) || (passKind_ == 1 && (variableOnly || (kind_ != 1 && (reference || array))))) {
    ReportError(14, Line(), tokText_);
    return node;
  }
  if (IsDeclTypeToken(tok_))
    Next();
  else
    ReportUnexpected();
  OptionalColon();
  node->szText = tokText_;
  if (passKind_ == 1 || passKind_ == 2) {
    if (!CheckDeclaredName(node->szText)) return node;
  }
  Expect(T_IDENT);
  if (tok_ == T_LPAREN) {
    Next();
    node->pSub = ParsePrimary();
    Expect(T_RPAREN);
  } else if (tok_ == T_LBRACKET) {
    Next();
    node->pSub = ParsePrimary();
    Expect(T_RBRACKET);
  }
  if (tok_ != T_SEMI) ReportError(9, PrevLine(), ";");
  if ((passKind_ == 1 || passKind_ == 2) && !HasErrors())
    DeclareFromNode(section, *node, TypeCodeFromName(MapTypeWord(node->szType)));
  return node;
}

// local-decl; `statement` receives the initialisation text when there is one.
NodePtr Compiler::TranslateLocalDecl(std::string& statement) {
  NodePtr node = NewStatementNode(1, Line());
  node->szType = tokText_;
  if (IsDeclTypeToken(tok_))
    Next();
  else
    ReportUnexpected();
  OptionalColon();
  node->szText = tokText_;
  if (!CheckDeclaredName(node->szText)) return node;
  Expect(T_IDENT);
  if (tok_ == T_LPAREN) {
    Next();
    node->pSub = ParsePrimary();
    Expect(T_RPAREN);
  }
  if (HasErrors()) return node;
  DeclareFromNode(1, *node, TypeCodeFromName(MapTypeWord(node->szType)));
  if (HasErrors()) return node;
  if (tok_ == T_SEMI) return node;
  if (tok_ == T_ASSIGN) {
    // Same as an assignment statement to the declared name.
    const int line = Line();
    Next();
    statement += AssignmentText(node->szText, line);
    if (tok_ != T_SEMI) ReportError(9, PrevLine(), ";");
    return node;
  }
  ReportError(9, PrevLine(), ";");
  return node;
}

// A run of body declarations; yields one statement when any carries an initialisation.
NodePtr Compiler::TranslateLocalDecls() {
  NodePtr stmt = NewStatementNode(1, Line());
  std::string text;
  bool any = false;
  auto one = [&] {
    std::string s;
    TranslateLocalDecl(s);
    if (!s.empty()) text += s, any = true;
  };
  one();
  while (!HasErrors() && tok_ != T_BEGIN && tok_ != T_VARS) {
    if (tok_ != T_SEMI) break;
    Next();
    if (!IsDeclTypeToken(tok_) || tok_ == T_INDICATOR) break;
    one();
  }
  if (!any) return nullptr;
  stmt->code = text;
  return stmt;
}

// The script's own checks (a function's name, a keyword, a reserved word), then
// those that keep the generated class building: a name C++ can take, that
// nothing of the class or its headers already uses, and no Function block's.
bool Compiler::CheckDeclaredName(const std::string& n) {
  const int code = NameClash(n);
  if (code < 0) return true;
  ReportError(code, Line(), n);
  diag_.list.SetFailed(1);
  return false;
}

int Compiler::NameClash(const std::string& n) const {
  if (db_.HasFunctionName(n)) return 2;
  if (IsLexerKeyword(n, ignoreCase_) || IsChineseKeyword(n, ignoreCase_) ||
      (IsReservedWord(n, ignoreCase_) && !IsReservedException(n, ignoreCase_)))
    return 3;
  if (!IsCppIdentifier(n)) return kBadNameCode;
  if (IsTakenByGeneratedCode(n)) return 3;
  // The generated class bears the formula's name; C++ takes no member of it.
  if (n == className_) return kFormulaNameCode;
  for (const auto& f : blockNames_)
    if (NameEquals(f, n, true)) return 2;
  return -1;
}

void Compiler::DeclareFromNode(int kind, const SyntaxNode& node, int typeCode) {
  std::string value;
  bool check = true;
  switch (typeCode) {
    case kBool: case kBoolSeries: value = "false"; break;
    case kNumeric: case kNumericSeries: case kNumericArray: case kGlobalNumericArray: value = "0.0"; break;
    case kGlobalNumeric: value = "0.0", check = false; break;
    case kBoolArray: value = "100"; break;
    case kInt: case kGlobalBool: value = "0", check = false; break;
    case kString: case kStringSeries: value = "\"\""; break;
    case kGlobalString: value = "\"\"", check = false; break;
    case kNumericRef: case kStringArray: check = false; break;
    default: value.clear(), check = false; break;
  }
  const bool keepsValue = !(typeCode == kBoolRef || typeCode == kStringRef || typeCode == kInteger ||
                            typeCode == kIndicator || typeCode == kBoolArrayRef || typeCode == kNumericArrayRef ||
                            typeCode == kStringArrayRef || typeCode == kVoid);
  std::string code = value;  // the value as the generated class writes it
  if (node.pSub && keepsValue) {
    const SyntaxNode& sub = *node.pSub;
    // Only literals can be defaults: anything else would never reach the class.
    const std::string& written = sub.szText;
    if ((sub.nKind != 1 && sub.nKind != 4) || (check && !IsValidValueText(written, typeCode))) {
      ReportError(15, Line(), written.empty() ? node.szText : written);
      return;
    }
    value = written;
    code = sub.pText;
    if (IsArrayType(typeCode)) {
      // An element count: a whole number the class can hold.
      code = sub.nValueType == kNumeric ? ElementCount(sub.dValue) : std::string();
      if (code.empty()) {
        ReportError(15, Line(), written);
        return;
      }
    } else if ((sub.nValueType == kString) != (ValueKindOf(typeCode) == ValueKind::Text)) {
      ReportError(15, Line(), written);
      return;
    }
  }
  for (const auto* table : {&params_, &vars_})
    for (const auto& d : *table)
      if (NameEquals(d.strKey, node.szText, true)) {
        ReportError(kind == 0 ? 4 : 5, node.nLine, node.szText);
        return;
      }
  SyntaxDeclInfo info;
  info.strKey = info.strName = node.szText;
  info.strTypeText = node.szType;
  info.strType = MapTypeWord(node.szType);
  info.strValue = value;
  (kind == 0 ? params_ : vars_).push_back(info);
  if (typeCode == kIndicator) return;
  const int type = TypeCodeFromName(info.strType);
  if (kind == 0) {
    maker_.AddParam({type, info.strName, code});
    maker_.AddParamName(info.strName);
  } else {
    maker_.AddVar({type, info.strName, code, true});
  }
}

const SyntaxDeclInfo* Compiler::FindDeclByKey(const std::string& key) const {
  for (const auto* table : {&params_, &vars_})
    for (const auto& d : *table)
      if (NameEquals(d.strKey, key, ignoreCase_)) return &d;
  return nullptr;
}

std::string Compiler::LookupDeclaredName(const std::string& name) const {
  const SyntaxDeclInfo* d = FindDeclByKey(name);
  return d ? d->strName : name;
}

bool Compiler::IsDeclaredName(const std::string& name) const { return FindDeclByKey(name) != nullptr; }

int Compiler::DeclaredTypeOf(const std::string& cppName) const {
  for (const auto* table : {&params_, &vars_})
    for (const auto& d : *table)
      if (NameEquals(d.strName, cppName, ignoreCase_)) return TypeCodeFromName(d.strType);
  return 0;
}

std::string Compiler::DisplayNameOf(const std::string& text) const {
  for (const auto* table : {&params_, &vars_})
    for (const auto& d : *table)
      if (d.strName == text) return d.strKey;
  for (const auto& [english, word] : substitutions_)
    if (english == text) return word;
  return text;
}

}  // namespace scriptcc
