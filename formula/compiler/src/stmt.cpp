// Statement translation: the body between Begin and End becomes the C++ text
// of the class's Calculate method.
//
//   body      := [Params section] { Vars section | Begin stmt-list } End ["."]
//   stmt      := If | For | While | Break | Continue | Return | ";"
//              | name "=" expr ";" | name "[" expr "]" "=" expr ";"
//              | name "(" args ")" ";" | name "." target ["[" expr "]"] ";"
//              | local declarations
// Every statement node carries its code text; a statement list stops at the
// first recorded error, so no text of a faulty script reaches the class.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "compiler.h"
#include "text.h"

namespace scriptcc {

namespace {

// Indentation of nested statements, at most 16 tabs (deeper nesting would make
// the text grow with the square of its depth).
std::string Tabs(int n) { return std::string(static_cast<size_t>(n > 16 ? 16 : n > 0 ? n : 0), '\t'); }

// The texts of a statement list, in order (each statement's text is moved).
CodeText Join(std::vector<NodePtr>& list) {
  CodeText out;
  for (auto& n : list) out += std::move(n->code);
  return out;
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The names a C++ expression text reads, when it is made of nothing but
// names, number literals, + - * /, parentheses and blanks; false otherwise.
bool PlainArithmeticNames(const std::string& text, std::vector<std::string>& names) {
  auto nameByte = [](unsigned char c) { return c == '_' || std::isalnum(c) || c >= 0x80; };
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c) || c == '.') {
      while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
      if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
      }
      if (i < text.size() && nameByte(static_cast<unsigned char>(text[i]))) return false;  // 1.0f, 0x10
    } else if (nameByte(c)) {
      const size_t start = i;
      while (i < text.size() && nameByte(static_cast<unsigned char>(text[i]))) ++i;
      names.push_back(text.substr(start, i - start));
    } else if (c != 0 && std::strchr("+-*/() \t", static_cast<char>(c)) != nullptr) {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

std::string DefaultReturnValue(int type) {
  switch (type) {
    case kNumeric: case kNumericSeries: return "0.0";
    case kString: case kStringSeries: return "\"\"";
    case kBool: case kBoolSeries: return "false";
    case kInt: return "0";
    default: return {};
  }
}

}  // namespace

void Compiler::Next() {
  prevTokenLine_ = Line();
  tok_ = lexer_.GetToken(0);
  tokText_ = lexer_.TokenString();
  ++tokenCount_;
  if (tok_ == T_IDENT) ++identifierUses_[LowerAscii(tokText_)];
}

void Compiler::Expect(int token) {
  if (tok_ == token) {
    Next();
    return;
  }
  if (token == T_RPAREN || token == T_RBRACE || token == T_RBRACKET || token == T_SEMI)
    diag_.ReportMessage(9, "缺少符号->" + TokenText(token, ""), Line()), diag_.list.SetFailed(1);
  else
    ReportUnexpected();
}

void Compiler::OptionalColon() {
  const int saved = diag_.mode;
  diag_.mode = kReportSilent;
  if (tok_ == T_COLON) Next();
  diag_.mode = saved == kReportTooLong ? saved : kReportNormal;
}

std::string Compiler::LineTrace(int line) const {
  return "g_callBackInfo.m_lineNo=" + std::to_string(line) +
         ";printfInlineVar();if(m_DebugFunPtr!=NULL){m_DebugFunPtr(&g_callBackInfo);}clearCallBackInfo(g_"
         "callBackInfo);\n";
}

std::string Compiler::AssignmentTrace(const std::string& scriptName, const std::string& cppName, int type) const {
  const std::string shown = ReplaceAllText(EscapeCppString(scriptName), "%", "%%");
  const std::string head = "snprintf(g_callBackInfo.m_strVarArray,sizeof(g_callBackInfo.m_strVarArray),\"";
  switch (type) {
    case kNumericSeries:
      return head + shown + "[%d]=%.2f\",(int)" + cppName + ".size(),(double)" + cppName + ".back());\n";
    case kBoolSeries:
      return head + shown + "[%d]=%d\",(int)" + cppName + ".size(),(int)" + cppName + ".back());\n";
    case kString: case kGlobalString:
      return head + shown + "=%s\",(" + cppName + ").c_str());\n";
    case kBool: case kInt: case kGlobalBool:
      return head + shown + "=%d\",(int)(" + cppName + "));\n";
    case kNumeric: case kGlobalNumeric: case kNumericRef: case 0:
      return head + shown + "=%.2f\",(double)(" + cppName + "));\n";
    default:
      return {};
  }
}

void Compiler::TranslateBody() {
  loop_ = LoopContext::None;
  Next();
  indent_ = 0;
  if (tok_ == T_PARAMS || tok_ == T_VARS) {
    const bool isParams = tok_ == T_PARAMS;
    Next();
    OptionalColon();
    if (tok_ != T_BEGIN) TranslateSection(isParams ? 0 : 1);
    if (HasErrors()) return;
  }
  std::string allBody;
  while (tok_ == T_VARS || tok_ == T_BEGIN) {
    if (tok_ == T_VARS) {
      Next();
      OptionalColon();
      TranslateSection(1);
      if (HasErrors()) return;
    } else {
      Next();
      OptionalColon();
      braceDepth_ = 0;
      indent_ = 1;
      std::vector<NodePtr> list = TranslateStatementList();
      if (HasErrors()) return;
      // A statement that writes nothing (Create_Indicator) leaves the next ones in place.
      const CodeText body = Join(list);
      if (!body.empty()) allBody += body.str();
      indent_ = 0;
    }
  }
  ResolveInPlaceCrossings(allBody);
  // Data source 0 is looked up once a call: only the host binds and unbinds
  // data sources, never while Calculate runs.
  const bool firstData = ReplaceInCode(allBody, "Data(0).", kFirstDataLocal + std::string("."));
  if (ReplaceInCode(allBody, "Data().", kFirstDataLocal + std::string(".")) || firstData) cpp_.ReadFirstDataOnce();
  if (!allBody.empty()) cpp_.AppendBody(allBody);
  if (tok_ != T_END && !HasErrors()) diag_.ReportMessage(0, "函数体不完整\n", Line());
  Next();
  diag_.mode = kReportSilent;
  if (tok_ == T_DOT) Next();
  diag_.mode = kReportNormal;
  if (braceDepth_ != 0) ReportError(13, Line(), "}");
}

// stmt-list := stmt { [";"] stmt }   up to "}", End, Else or the end of the text
// A brace-less If or Else part is exactly one statement (with its ";"), also
// when it holds a brace-less statement of its own.
std::vector<NodePtr> Compiler::TranslateStatementList(bool single) {
  std::vector<NodePtr> list;
  if (NodePtr first = TranslateStatement()) list.push_back(std::move(first));
  if (single) {
    if (!HasErrors() && tok_ == T_SEMI) Next();
    return list;
  }
  for (;;) {
    if (tok_ == T_EOF || tok_ == T_END || tok_ == T_ELSE || HasErrors()) break;
    if (tok_ == T_SEMI) Next();
    if (tok_ == T_RBRACE) {
      if (braceDepth_ > 0) --braceDepth_;
      Next();
      break;
    }
    if (tok_ == T_ELSE || tok_ == T_END || tok_ == T_EOF) break;
    const long before = tokenCount_;
    NodePtr s = TranslateStatement();
    const bool gotStatement = s != nullptr;
    if (gotStatement) list.push_back(std::move(s));
    if (!gotStatement && tokenCount_ == before && !HasErrors()) {
      // Nothing could be read here: reject the token so translation ends.
      ReportUnexpected();
      diag_.list.SetFailed(1);
      Next();
    }
  }
  return list;
}

NodePtr Compiler::TranslateStatement() {
  switch (tok_) {
    case T_RETURN: return TranslateReturn();
    case T_IF: return TranslateIf();
    case T_FOR: return TranslateFor();
    case T_WHILE: return TranslateWhile();
    case T_BREAK: return TranslateBreak();
    case T_CONTINUE: return TranslateContinue();
    case T_IDENT: {
      const int next = Peek();
      if (next == T_ASSIGN) return TranslateAssignment();
      if (next == T_LBRACKET) return TranslateElementAssignment();
      return TranslateCallStatement();
    }
    case T_BOOL: case T_BOOLSERIES: case T_NUMERIC: case T_NUMERICSERIES: case T_STRINGTYPE:
    case T_STRINGSERIES: case T_GLOBALNUMERIC: case T_INT: case T_GLOBALSTRING: case T_GLOBALBOOL: {
      NodePtr s = TranslateLocalDecls();
      if (s || HasErrors()) return s;
      return TranslateStatement();
    }
    case T_SEMI: {
      NodePtr n = NewStatementNode(10, Line());
      n->code = ";\n";
      return n;
    }
    case T_END: case T_RBRACE: case T_EOF: case T_ELSE:
      return nullptr;
    default:
      ReportUnexpected();
      diag_.list.SetFailed(1);
      Next();
      return nullptr;
  }
}

// If "(" cond ")" part { Else [If "(" cond ")"] part }
NodePtr Compiler::TranslateIf() {
  NodePtr node = NewStatementNode(2, Line());
  DepthGuard depth(*this);
  if (!depth.ok()) return node;
  node->nIndent = indent_;
  node->nNesting = braceDepth_;
  const std::string I = Tabs(indent_);
  const int braceAtIf = braceDepth_;
  Next();
  Expect(T_LPAREN);
  NodePtr cond = ParseLogical();
  if (HasErrors()) return node;
  std::string pre, header;
  if (!cond) {
    ReportError(19, Line(), "");
    return node;
  }
  if (tok_ == T_ASSIGN) {
    ReportError(10, Line(), "=");
    return node;
  }
  if (!RequireNumber(*cond, "If")) return node;
  if (!cond->pText2.empty()) {
    pre += cond->pText;
    header = "if(" + TabsToBlanks(cond->pText2) + ")\n";
  } else {
    header = "if(" + cond->pText + ")\n";
  }
  Expect(T_RPAREN);
  if (HasErrors()) return node;

  CodeText thenPart;
  if (tok_ == T_LBRACE) {
    thenPart = I + "{\n";
    Next();
    ++braceDepth_;
    if (tok_ == T_RBRACE) {
      Next();
      --braceDepth_;
    } else {
      ++indent_;
      ++statementNesting_;
      auto list = TranslateStatementList();
      --statementNesting_;
      --indent_;
      thenPart += I;
      thenPart += Join(list);
    }
    thenPart += I + "}\n";
    if (braceDepth_ != braceAtIf && !HasErrors()) ReportError(9, PrevLine(), "}");
  } else if (tok_ == T_IDENT || tok_ == T_RETURN || tok_ == T_BREAK || tok_ == T_CONTINUE || tok_ == T_SEMI) {
    ++indent_;
    ++statementNesting_;
    auto list = TranslateStatementList(true);
    --statementNesting_;
    --indent_;
    thenPart = Join(list);
  }
  if (HasErrors()) return node;

  CodeText elseParts;
  while (tok_ == T_ELSE && !HasErrors()) {
    Next();
    std::string part;
    if (tok_ == T_IF) {
      Next();
      Expect(T_LPAREN);
      NodePtr c = ParseLogical();
      if (HasErrors()) return node;
      if (!c) {
        ReportError(19, Line(), "");
        return node;
      }
      if (!RequireNumber(*c, "If")) return node;
      if (!c->pText2.empty()) {
        pre += c->pText;
        part = "else if(" + TabsToBlanks(c->pText2) + ")";
      } else {
        part = "else if(" + c->pText + ")";
      }
      Expect(T_RPAREN);
    } else {
      part = "else";
    }
    const bool braces = tok_ == T_LBRACE;
    if (braces) {
      Next();
      ++braceDepth_;
    }
    ++indent_;
    ++statementNesting_;
    auto list = TranslateStatementList(!braces);
    --statementNesting_;
    --indent_;
    elseParts += part + "\n{\n";
    elseParts += Join(list);
    elseParts += "}\n";
    // After a last Else, a further Else belongs to an If around this one.
    if (part == "else") break;
  }
  if (HasErrors()) return node;
  if (braceDepth_ != braceAtIf) ReportError(9, PrevLine(), "}");
  if (thenPart.empty() && elseParts.empty()) ReportError(18, Line(), "");
  node->code = pre + header;
  node->code += std::move(thenPart);
  node->code += std::move(elseParts);
  return node;
}

// While "(" cond ")" ( "{" stmt-list "}" | stmt-list )
NodePtr Compiler::TranslateWhile() {
  NodePtr node = NewStatementNode(5, Line());
  DepthGuard depth(*this);
  if (!depth.ok()) return node;
  const LoopContext saved = loop_;
  loop_ = LoopContext::While;
  Next();
  Expect(T_LPAREN);
  NodePtr cond = ParseLogical();
  if (!cond && !HasErrors()) ReportError(19, Line(), "");
  if (cond && !HasErrors() && !RequireNumber(*cond, "While")) {
    loop_ = saved;
    return node;
  }
  Expect(T_RPAREN);
  if (tok_ == T_LBRACE) {
    Next();
    ++braceDepth_;
  }
  ++statementNesting_;
  auto list = TranslateStatementList();
  --statementNesting_;
  loop_ = saved;
  if (!cond) return node;
  // Every turn first counts itself (LoopTurn), so a run asked to stop ends
  // inside a long loop too.
  if (cond->pText2.empty()) {
    node->code = "while(" + cond->pText + ")\n{\nLoopTurn();\n";
  } else {
    // The condition needs statements of its own: run them before every test.
    node->code = "while(true)\n{\nLoopTurn();\n" + cond->pText + "if(!(" + TabsToBlanks(cond->pText2) + "))break;\n";
  }
  node->code += Join(list);
  node->code += "}\n";
  return node;
}

// For var "=" start (To | DownTo) end ( "{" stmt-list "}" | stmt-list )
NodePtr Compiler::TranslateFor() {
  NodePtr node = NewStatementNode(4, Line());
  DepthGuard depth(*this);
  if (!depth.ok()) return node;
  node->nIndent = indent_;
  node->nNesting = braceDepth_;
  const std::string I = Tabs(indent_);
  const int braceAtFor = braceDepth_;
  const LoopContext saved = loop_;
  loop_ = LoopContext::For;
  Next();
  NodePtr var = ParseLogical();
  if (!var && !HasErrors()) ReportError(20, Line(), "");
  // The loop counts in a variable of its own: a plain number variable.
  if (var && !HasErrors() &&
      (var->nKind != 2 || !var->bVariable || IsSeriesType(var->nValueType) || ValueOf(*var) != ValueKind::Number)) {
    ReportError(kBadTargetCode, Line(), var->szText.empty() ? var->Operand() : var->szText);
    loop_ = saved;
    return node;
  }
  // The loop's own counting writes its variable (a loop around this one over
  // the same variable sees the write); any further write is the start's, the
  // bound's or the body's.
  const long varWrites = var ? ++varWrites_[var->Operand()] : 0;
  Expect(T_ASSIGN);
  NodePtr start = ParseLogical();
  if (!start && !HasErrors()) ReportError(20, Line(), "");
  if (start && !HasErrors() && !RequireNumber(*start, "For")) {
    loop_ = saved;
    return node;
  }
  bool up = true;
  if (tok_ == T_TO) {
    Next();
  } else if (tok_ == T_DOWNTO) {
    Next();
    up = false;
  } else {
    ReportUnexpected();
  }
  NodePtr end = ParseLogical();
  if (!end && !HasErrors()) ReportError(20, Line(), "");
  if (end && !HasErrors() && !RequireNumber(*end, "For")) {
    loop_ = saved;
    return node;
  }
  // A bound that reads only plain numbers the body never names (the loop's
  // own variable is stepped, so it never counts) is the same before every
  // test: it is worked out once, before the first.
  std::vector<std::pair<std::string, long>> boundUses;
  bool boundFixed = end && var && end->pText2.empty() && ForBoundUses(end->pText, var->Operand(), boundUses);
  if (tok_ == T_LBRACE) {
    Next();
    ++braceDepth_;
  }
  ++indent_;
  ++statementNesting_;
  auto list = TranslateStatementList();
  --statementNesting_;
  --indent_;
  loop_ = saved;
  if (HasErrors()) return node;
  if (braceDepth_ != braceAtFor) {
    ReportError(9, PrevLine(), "for语句缺少;");
    return node;
  }
  if (!var || !start || !end) return node;
  CodeText body;
  for (auto& s : list) {
    body += I;
    body += std::move(s->code);
  }

  const std::string v = var->Operand();
  std::string pre, s = start->pText;
  if (!start->pText2.empty()) pre = start->pText, s = TabsToBlanks(start->pText2);
  const std::string step = v + "=DoubleToInt(" + v + ")" + (up ? "+1" : "-1");
  const std::string cmp = up ? "<=DoubleToInt(" : ">=DoubleToInt(";
  std::string header;
  for (const auto& [name, count] : boundUses) boundFixed = boundFixed && identifierUses_[name] == count;
  if (end->pText2.empty()) {
    // The loop tests a whole-number count kept beside its variable: what
    // DoubleToInt gives for the variable.
    const std::string count = "for_syntaxtag";
    const std::string last = count + "_end";
    const std::string test = count + (up ? "<=" : ">=") + (boundFixed ? last : "DoubleToInt(" + end->pText + ")");
    const std::string next = (up ? "++" : "--") + count;
    // A body that leaves the variable alone (no assignment, no reference
    // argument, no loop over it; a reference parameter may be written under
    // another name) keeps it equal to the count from the first step on, and
    // from the first pass when the start is a whole number in the int range
    // written as a literal: then the variable is set from the count before
    // every test, and what the body reads of it is the count (an int offset
    // once the compiler sees it).
    const bool untouched = varWrites_[v] == varWrites && !IsRefType(var->nValueType);
    const bool wholeStart = untouched && start->nKind == 1 && start->nValueType == kNumeric &&
                            start->dValue >= 0 && start->dValue <= 2147483647.0 &&
                            start->dValue == static_cast<double>(static_cast<long>(start->dValue));
    std::string init = "int " + count + "=";
    init += wholeStart ? std::to_string(static_cast<long>(start->dValue)) : "DoubleToInt(" + v + "=" + s + ")";
    if (boundFixed) init += "," + last + "=DoubleToInt(" + end->pText + ")";
    if (wholeStart)
      header = "for(" + init + ";" + v + "=" + count + "," + test + ";" + next + ")";
    else if (untouched)
      header = "for(" + init + ";" + test + ";" + v + "=" + next + ")";
    else
      // The step sets the variable to its rounded value plus or minus one and
      // rounds it again only when the body changed it.
      header = "for(" + init + ";" + test + ";" + count + "=" + (up ? "ForStepUp(" : "ForStepDown(") + v + "," +
               count + "))";
  } else {
    // The end bound needs statements of its own: evaluate it before every test.
    header = "for(" + v + "=" + s + ";;" + step + ")";
    CodeText test = I + end->pText + I + "if(!(DoubleToInt(" + v + ")" + cmp + TabsToBlanks(end->pText2) +
                    ")))break;\n";
    test += std::move(body);
    body = std::move(test);
  }
  // Every turn first counts itself (LoopTurn), so a run asked to stop ends
  // inside a long loop too.
  node->code = pre + header + "\n" + I + "{\n" + I + "LoopTurn();\n";
  node->code += std::move(body);
  node->code += I + "}\n";
  return node;
}

bool Compiler::ForBoundUses(const std::string& boundText, const std::string& loopVar,
                            std::vector<std::pair<std::string, long>>& uses) const {
  std::vector<std::string> names;
  if (!PlainArithmeticNames(boundText, names)) return false;
  for (const std::string& name : names) {
    if (name == loopVar) return false;
    const SyntaxDeclInfo* decl = nullptr;
    for (const auto* table : {&params_, &vars_})
      for (const auto& d : *table)
        if (decl == nullptr && d.strName == name) decl = &d;
    if (decl == nullptr) return false;
    const int type = TypeCodeFromName(decl->strType);
    if (type != kNumeric && type != kInt) return false;
    const std::string key = LowerAscii(decl->strKey);
    const auto it = identifierUses_.find(key);
    uses.emplace_back(key, it == identifierUses_.end() ? 0 : it->second);
  }
  return true;
}

NodePtr Compiler::TranslateBreak() {
  NodePtr node = NewStatementNode(9, Line());
  const std::string word = tokText_;
  Next();
  node->code = "break;";
  if (tok_ != T_SEMI)
    ReportError(9, Line(), ";");
  else if (loop_ != LoopContext::For && loop_ != LoopContext::While)
    ReportError(10, Line(), word);  // like Continue: only a loop can be left
  return node;
}

NodePtr Compiler::TranslateContinue() {
  NodePtr node = NewStatementNode(8, Line());
  const std::string word = tokText_;
  Next();
  node->code = "continue;";
  if (tok_ != T_SEMI)
    ReportError(9, Line(), ";");
  else if (loop_ != LoopContext::For && loop_ != LoopContext::While)
    ReportError(10, Line(), word);
  return node;
}

NodePtr Compiler::TranslateReturn() {
  NodePtr node = NewStatementNode(7, Line());
  ++returnsSeen_;
  Next();
  NodePtr e;
  if (tok_ != T_SEMI) {
    const LoopContext saved = loop_;
    loop_ = LoopContext::ReturnExpr;
    e = ParseLogical();
    loop_ = saved;
    if (tok_ != T_SEMI) ReportError(9, Line(), ";");
  }
  if (e && !HasErrors()) {
    // A formula's Calculate gives a number; a function what its block says.
    const ValueKind want = kind_ == 1 && ValueKindOf(returnType_) == ValueKind::Text ? ValueKind::Text
                                                                                    : ValueKind::Number;
    if (ValueOf(*e) != want) ReportError(8, Line(), e->szText.empty() ? std::string("Return") : e->szText);
  }
  std::string v = e ? e->Operand() : std::string();
  if (v.empty()) v = DefaultReturnValue(returnType_);
  if (e && !e->pText2.empty())
    node->code = "{" + e->pText + "return " + v + ";\n};\n";
  else
    node->code = "return " + v + ";\n";
  return node;
}

std::string Compiler::MakeAssignmentText(const std::string& t, const std::string& c, const std::string& w) const {
  if (!w.empty()) return "{\n" + c + ";\n" + t + "=" + TabsToBlanks(w) + ";\n};\n";
  const size_t nl = c.rfind('\n');
  if (nl == std::string::npos) return t + "=" + c + ";\n";
  return c.substr(0, nl + 1) + t + "=" + c.substr(nl + 1) + ";\n";
}

// The value part of an assignment to the declared or built-in name: the
// statement's text. The value must be of the target's kind (text to text,
// numbers and Bool values to the others).
std::string Compiler::AssignmentText(const std::string& name, int line) {
  NodePtr value = ParseLogical();
  if (HasErrors()) return {};
  auto [target, type] = AssignTargetText(name);
  if (HasErrors()) return {};
  if (!value) {
    ReportError(19, Line(), "");
    return {};
  }
  if (!RequireValue(*value)) return {};
  if ((ValueKindOf(type) == ValueKind::Text) != (ValueOf(*value) == ValueKind::Text)) {
    ReportError(11, Line(), "=");
    return {};
  }
  std::string text = MakeAssignmentText(target, value->pText, value->pText2);
  if (debug_) text = LineTrace(line) + text + AssignmentTrace(name, LookupDeclaredName(name), type);
  return text;
}

// name "=" expr ";"
NodePtr Compiler::TranslateAssignment() {
  NodePtr node = NewStatementNode(3, Line());
  const std::string name = tokText_;
  Next();
  Next();
  node->code = AssignmentText(name, node->nLine);
  if (tok_ != T_SEMI) ReportError(9, PrevLine(), ";");
  return node;
}

// name "[" index "]" "=" expr ";"  (an element of an array)
NodePtr Compiler::TranslateElementAssignment() {
  NodePtr node = NewStatementNode(3, Line());
  const std::string name = tokText_;
  NodePtr left = ParseLogical();
  if (HasErrors() || !left) return node;
  if (left->nKind != 7 || !left->bVariable) {
    // A bar of a series or a price cannot be written.
    ReportError(kBadTargetCode, Line(), name);
    return node;
  }
  Expect(T_ASSIGN);
  NodePtr value = ParseLogical();
  if (HasErrors()) return node;
  if (!value) {
    ReportError(19, Line(), "");
    return node;
  }
  if (!RequireValue(*value)) return node;
  if ((ValueOf(*left) == ValueKind::Text) != (ValueOf(*value) == ValueKind::Text)) {
    ReportError(11, Line(), "=");
    return node;
  }
  std::string target = left->Operand();
  std::string pre = left->pText2.empty() ? std::string() : left->pText;
  node->code = pre + MakeAssignmentText(target, value->pText, value->pText2);
  if (tok_ != T_SEMI) ReportError(9, PrevLine(), ";");
  return node;
}

// name "(" args ")" ";"  |  name "." target ["[" offset "]"] ";"
NodePtr Compiler::TranslateCallStatement() {
  NodePtr node = NewStatementNode(6, Line());
  const std::string name = tokText_;
  const int next = Peek();
  const FuncCatalogueEntry* entry = catalogue_.Find(LookupDeclaredName(name));
  const bool bare = entry && FunctionManageFromText(entry->funcManageType) == 4;
  if (next == T_LPAREN || (bare && next == T_SEMI)) {
    NodePtr call = ParseIdentifier();
    if (HasErrors()) return node;
    if (!call->Operand().empty() || !call->pText.empty()) {
      // A call with statements of its own: they run, then the call itself.
      std::string text = call->pText2.empty() || call->bHoisted ? call->pText + ";\n"
                                                                : call->pText + call->pText2 + ";\n";
      node->code = (debug_ ? LineTrace(node->nLine) : std::string()) + text;
    }
    if (tok_ != T_SEMI) ReportError(9, PrevLine(), ";");
    return node;
  }
  if (next == T_DOT) {
    bool isData = false;
    const std::string d = MakeDataSource(name, isData);
    std::string value;
    const bool known = IsDeclaredName(name) || db_.QueryNameKind(d, 0, value) > 0;
    Next();
    if (!known) {
      ReportError(12, PrevLine(), name);
      return node;
    }
    NodePtr ref = NewExpressionNode(2, Line());
    if (isData) {
      Next();
      std::string member = BarSeriesCall(tokText_);
      ref->pText = d + "." + (member.empty() ? tokText_ : member);
      Next();
    } else {
      TranslateIndicatorRef(*ref, name, d);
    }
    if (HasErrors()) return node;
    node->code = ref->pText + ";\n";
    if (tok_ != T_SEMI) ReportError(9, PrevLine(), ";");
    return node;
  }
  ReportError(12, Line(), name);
  return node;
}

}  // namespace scriptcc
