// Code makers; see makers.h.
//
// Header layout of a formula class (kinds 0 and 2):
//   includes, [debug record], class line, nested user-function classes,
//   OutputVar, parameter section, variable section, function-object members
//   with USE_MAP, ClearFormulaData, constructor, destructor, SetFormulaName,
//   the Calculate declaration, "};".
// Body layout: prologue (stdafx and the class header), the class template,
// the out-of-class Calculate bodies of the user functions, then Calculate.
// A user-function class (kind 1) has no includes, derives from FunTemplate,
// and its Calculate takes the function's arguments. Both are final: nothing
// derives from them, so the compiler calls InitVar and the other virtual
// methods of their own directly (and inlines them).
//
// Names that land inside C++ string literals are escaped; debug traces use
// snprintf into the record's fields with a format that fits each value's type.
#include "makers.h"

#include <cstdlib>

#include "text.h"
#include "vocab.h"

namespace scriptcc {

namespace {

// One and two levels of indentation in the generated code.
const std::string T1 = "\t";
const std::string T2 = "\t\t";

// Format piece and argument of one traced value, by type; false when the type is not traced.
bool TraceItem(int type, const std::string& name, std::string& fmt, std::string& arg) {
  // The name becomes part of an snprintf format, so each percent sign is doubled to be printed as
  // itself. The argument uses the raw name, because there it is a C++ expression. A Numeric named
  // Avg gives the format "Avg =%.2f;" and the argument "(double)(Avg)".
  const std::string shown = ReplaceAllText(EscapeCppString(name), "%", "%%");
  switch (type) {
    case kNumeric:
    case kGlobalNumeric:
      fmt = shown + " =%.2f;", arg = "(double)(" + name + ")";
      return true;
    case kInt:
    case kBool:
    case kGlobalBool:
      fmt = shown + " =%d;", arg = "(int)(" + name + ")";
      return true;
    case kString:
    case kGlobalString:
      fmt = shown + " =%s;", arg = "(" + name + ").c_str()";
      return true;
    default:
      return false;
  }
}

// Each argument brings its own leading comma, so the result can follow the format string directly,
// and an empty list adds nothing.
std::string JoinArgs(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& a : args) out += "," + a;
  return out;
}

// Callers only test the result for zero and emit the original text. "10*2" reads as 10 and is
// written out whole, while a text that does not begin with a number reads as 0 and counts as no
// size given.
long CountOf(const std::string& value) { return std::atol(value.c_str()); }

}  // namespace

// The word ends with a blank, so a class name or "Calculate" can follow at once. A code other than
// kBool or kString falls back to Numeric.
std::string ReturnWordOf(int code) {
  if (code == kBool) return "Bool ";
  if (code == kString) return "String ";
  return "Numeric ";
}

// ---- FunMaker ---------------------------------------------------------------

void FunMaker::Reset() {
  members_.clear();
  bindings_.clear();
  classes_.clear();
  counter_ = 1;
  text_ = "public:\n";
}

// members_ takes each call's pair, while classes_ keeps one entry per class with its first member,
// in order of first use. Raising the counter here is what makes the next NewTag differ.
bool FunMaker::Add(const std::string& cls, const std::string& member) {
  members_.emplace_back(cls, member);
  ++counter_;
  for (const auto& c : classes_)
    if (c.first == cls) return true;
  classes_.emplace_back(cls, member);
  return true;
}

// Does not advance the counter: after Reset it gives "_syntaxtag1" until Add is called, then
// "_syntaxtag2". Two tags taken without an Add between them are equal.
std::string FunMaker::NewTag() const { return "_syntaxtag" + std::to_string(counter_); }

std::string FunMaker::MakeMembers() const {
  std::string out;
  for (const auto& [cls, member] : members_) out += T1 + cls + "  " + member + ";\n";
  return out;
}

std::string FunMaker::MakeUseMap() const {
  std::string out = T1 + "void USE_MAP\n" + T1 + "{\n";
  for (const auto& m : members_) out += T2 + "SET_PTR(" + m.second + ");\n";
  return out + T1 + "}\n";
}

// ---- ParamMaker -------------------------------------------------------------

void ParamMaker::Reset() {
  names_.clear();
  argNames_.clear();
  params_.clear();
  text_ = "public:\n";
  paramTrace_.clear();
}

// In a user-function class the plain parameters arrive as arguments of Calculate, so only the
// series ones need a member to hold their history. The other kinds declare every parameter as a
// member.
std::string ParamMaker::MakeMembers() const {
  std::string out;
  for (const auto& p : params_)
    if (kind_ == 1 && p.nType == kNumericSeries)
      out += T1 + "SeriesInput  " + p.strName + ";\n";  // reads the caller's series where it can
    else if (kind_ != 1 || IsSeriesType(p.nType))
      out += T1 + TypeNameFromCode(p.nType) + "  " + p.strName + ";\n";
  return out;
}

// A series argument gets its position as a suffix, since the member already owns the plain name: a
// numeric series Price at index 2 becomes "Numeric Price2". MakeCalculateHead later feeds that
// argument into the member.
std::string ParamMaker::MakeArgList() {
  std::string out;
  for (size_t i = 0; i < params_.size(); ++i) {
    const auto& p = params_[i];
    if (i) out += ",";
    std::string arg = p.strName;
    if (p.nType == kNumericSeries) {
      arg += std::to_string(i);
      out += "Numeric " + arg;
    } else if (p.nType == kBoolSeries) {
      arg += std::to_string(i);
      out += "Bool " + arg;
    } else if (p.nType == kStringSeries) {
      arg += std::to_string(i);
      out += "String " + arg;
    } else {
      out += TypeNameFromCode(p.nType) + "  " + arg;
    }
    // Each call appends the names again and only Reset empties the list, so a reader should index
    // just the first params_.size() entries, as MakeCalculateHead does.
    argNames_.push_back(arg);
  }
  return out;
}

// Writes the method that loads the default values; a series parameter is emptied and given its
// default as the single element. In debug mode it also fills paramTrace_, so it has to run before
// CppMaker takes the state.
std::string ParamMaker::MakeIntoValueInit() {
  paramTrace_.clear();
  if (kind_ == 1) return {};
  std::string out = T1 + "void IntoValueInit()\n" + T1 + "{\n";
  std::string fmt;
  std::vector<std::string> args;
  for (const auto& p : params_) {
    if (IsSeriesType(p.nType)) {
      out += T2 + p.strName + ".clear()" + ";\n";
      out += T2 + p.strName + ".push_back(" + p.strValue + ");\n";
    } else {
      out += T2 + p.strName + " = " + p.strValue + ";\n";
      std::string f, a;
      // Format piece and argument are appended together, which keeps them in step in the snprintf
      // call. Series parameters are not traced.
      if (debug && TraceItem(p.nType, p.strName, f, a)) fmt += f, args.push_back(a);
    }
  }
  out += T1 + "}\n";
  // With nothing to trace the field is cut to an empty string, so no old text remains. The closing
  // call to printfInlineVar relies on the method VarMaker::MakeInitVar writes in debug mode.
  if (debug)
    paramTrace_ = (fmt.empty() ? std::string("g_callBackInfo.m_strExternVar[0]=0;")
                               : "snprintf(g_callBackInfo.m_strExternVar,sizeof(g_callBackInfo.m_strExternVar),\"" +
                                     fmt + "\"" + JoinArgs(args) + ");") +
                  "printfInlineVar();\n";
  return out;
}

std::string ParamMaker::MakeSetFormlaVarString() const {
  if (kind_ == 1) return {};
  std::string out = T1 + "void SetFormlaVarString()\n" + T1 + "{\n";
  // The type test must stay equal to the one in MakeSetFormlaVar, or values would land in the
  // wrong parameters.
  for (const auto& p : params_)
    if (p.nType == kNumeric || p.nType == kInt)
      out += T2 + "SET_VAR_STRING(\"" + EscapeCppString(p.strName) + "\"" + "," + p.strValue + ");\n";
  return out + T1 + "}\n";
}

std::string ParamMaker::MakeSetFormlaVar() const {
  if (kind_ == 1) return {};
  std::string out = T1 + "void SetFormlaVar(Numeric varValue)\n" + T1 + "{\n" + T2 + "PUSH_VAR_VALUE(varValue);\n";
  // The host sends one value per parameter that SetFormlaVarString announced,
  // so the position counts those parameters only.
  int position = 0;
  // For a Numeric A, a Bool B and an int C, A gets position 0 and C gets 1; B is skipped without
  // using up a number.
  for (const auto& p : params_)
    if (p.nType == kNumeric || p.nType == kInt)
      out += T2 + "ADD_VAR_VALUE(" + p.strName + "," + std::to_string(position++) + ");\n";
  return out + T1 + "}\n";
}

void ParamMaker::BuildText() {
  text_ = "public:\n" + MakeMembers();
  if (kind_ != 1) text_ += MakeIntoValueInit() + MakeSetFormlaVarString() + MakeSetFormlaVar();
}

// ---- VarMaker ---------------------------------------------------------------

void VarMaker::Reset() {
  vars_.clear();
  names_.clear();
  text_ = "public:\n";
}

// A second variable of the same name is refused with false, and the first declaration stays. vars_
// keeps the order of declaration, which the generated initialisers follow.
bool VarMaker::Add(const SyntaxVarInfo& v) {
  if (!names_.insert(v.strName).second) return false;
  vars_.push_back(v);
  return true;
}

// Plain scalars can live inside Calculate as locals. A traced one must stay a member in debug
// mode, because printfInlineVar is a separate method and could not see a local.
bool VarMaker::IsLocal(const SyntaxVarInfo& v) const {
  return (v.nType == kNumeric || v.nType == kBool || v.nType == kInt) && !(debug && v.bTrace);
}

// These declarations carry their start values, so the locals begin afresh on each Calculate call.
// MakeMembers and InitVar skip the same variables through IsLocal.
std::string VarMaker::MakeLocals() const {
  std::string out;
  for (const auto& v : vars_)
    if (IsLocal(v)) out += T1 + TypeNameFromCode(v.nType) + "  " + v.strName + " = " + v.strValue + ";\n";
  return out;
}

// The global types exist only in the script, so they are declared with their plain C++
// counterparts. An array without a usable size gets 100 cells.
std::string VarMaker::MakeMembers() const {
  std::string out;
  for (const auto& v : vars_) {
    if (IsLocal(v)) continue;
    std::string type = TypeNameFromCode(v.nType);
    if (v.nType == kGlobalNumeric) type = "Numeric";
    if (v.nType == kGlobalString) type = "String";
    if (v.nType == kGlobalBool) type = "Bool";
    if (v.nType == kGlobalNumericArray) type = "NumericArray";
    if (!IsArrayType(v.nType))
      out += T1 + type + "  " + v.strName + ";\n";
    else if (CountOf(v.strValue) != 0)
      out += T1 + type + "  " + v.strName + " = " + type + "(" + v.strValue + ")" + ";\n";
    else
      out += T1 + type + "  " + v.strName + "= " + type + "(" + "100" + ")" + ";\n";
  }
  return out;
}

std::string VarMaker::MakeInitVar() const {
  std::string fmt;
  std::vector<std::string> args;
  // Both loops below add to the same format and argument list, so printfInlineVar shows the traced
  // members of InitVar first and the globals after them.
  auto trace = [&](const SyntaxVarInfo& v) {
    std::string f, a;
    if (debug && v.bTrace && TraceItem(v.nType, v.strName, f, a)) fmt += f, args.push_back(a);
  };
  // Writes a loop head without braces; exactly one statement has to follow it.
  auto loop = [](const std::string& count) { return T2 + "for(int ii = 0; ii< " + count + ";ii++)\n"; };

  // Calculate's first statement is its one caller: always inlined there.
  std::string out = T1 + "[[gnu::always_inline]] void InitVar()\n" + T1 + "{\n";
  for (const auto& v : vars_) {
    if (IsLocal(v)) continue;
    if (v.nType == kNumeric || v.nType == kString || v.nType == kBool || v.nType == kInt) {
      out += T2 + v.strName + " = " + v.strValue + ";\n";
      trace(v);
    } else if (v.nType == kNumericArray || v.nType == kStringArray) {
      // The fallback of 100 must match the one in MakeMembers, or the loop would run past the
      // array or leave cells unset.
      out += loop(CountOf(v.strValue) != 0 ? v.strValue : "100");
      out += T2 + v.strName + "[ii]" + (v.nType == kNumericArray ? "= 0.0 " : "=\"\"") + ";\n";
    }
  }
  // Series variables get their start value only while GetUpdateStatus() holds, unlike the scalars
  // above, which are set on every call.
  out += T2 + "if(GetUpdateStatus())\n" + T2 + "{\n";
  for (const auto& v : vars_)
    if (IsSeriesType(v.nType)) out += T2 + "INSERT_DATA_AUTO(" + v.strName + "," + v.strValue + ");\n";
  out += T2 + "}\n" + T1 + "}\n";

  // Globals are set here and not in InitVar, so they keep their values from one Calculate call to
  // the next. The generated ClearFormulaData calls this method to set them again.
  out += T1 + "void FirstInitVar()\n" + T1 + "{\n";
  for (const auto& v : vars_) {
    if (v.nType == kGlobalNumeric || v.nType == kGlobalString || v.nType == kGlobalBool) {
      out += T2 + v.strName + " = " + v.strValue + ";\n";
      trace(v);
    } else if (v.nType == kGlobalNumericArray && CountOf(v.strValue) != 0) {
      out += loop(v.strValue) + T2 + v.strName + "[ii]" + "= 0.0 " + ";\n";
    }
  }
  out += T1 + "}\n";
  if (debug)
    out += "\nvoid printfInlineVar(){" +
           (fmt.empty() ? std::string("g_callBackInfo.m_strInlineVar[0]=0;")
                        : "snprintf(g_callBackInfo.m_strInlineVar,sizeof(g_callBackInfo.m_strInlineVar),\"" + fmt +
                              "\"" + JoinArgs(args) + ");") +
           "}\nvoid clearCallBackInfo(debugCallBackInfo &info){memset(info.m_strContent,0,strlen(info.m_"
           "strContent));memset(info.m_strVarArray,0,strlen(info.m_strVarArray));}\n";
  return out;
}

// ---- TB2CPPMaker ------------------------------------------------------------

void TB2CPPMaker::Reset() {
  arrayCells_ = false;
  timeKeys_.clear();
  indicators_.clear();
  funs_.Reset();
  vars_.Reset();
  params_.Reset();
}

bool TB2CPPMaker::AddIndicator(const std::string& key, const std::string& value) {
  indicators_.emplace(key, value);
  return true;
}

// Repeated keys are dropped, and the rest keep the order in which they were first seen.
void TB2CPPMaker::AddTimeValueKey(const std::string& key) {
  for (const auto& k : timeKeys_)
    if (k == key) return;
  timeKeys_.push_back(key);
}

std::vector<std::string> TB2CPPMaker::GetFunClasses() const {
  std::vector<std::string> out;
  for (const auto& c : funs_.GetClasses()) out.push_back(c.first);
  return out;
}

// The kind goes in first, because the parameter text depends on it: a user-function class gets
// members only, without the value methods.
void TB2CPPMaker::BuildParts() {
  params_.SetKind(kind_);
  vars_.SetKind(kind_);
  params_.BuildText();
  funs_.BuildText();
  vars_.BuildText();
}

// BuildParts has to run before the texts are joined. The remaining pieces are made directly from
// the collected lists, and the last line closes the class that MakeHead opened.
std::string TB2CPPMaker::MakeHeader() {
  vars_.SetKind(kind_);
  BuildParts();
  std::string out = MakeHead();
  if (kind_ != 1) out += MakeUserFunctionClasses();
  out += MakeOutputVar() + params_.GetText() + vars_.GetText() + funs_.GetText() + MakeArrayCell();
  out += MakeClearFormulaData() + MakeConstructor() + MakeDestructor() + MakeSetFormulaName() + MakeCalculateDecl();
  out += "};\n";
  return out;
}

// A user-function class is written without includes or debug record because its text is nested
// inside the formula class, which already has them.
std::string TB2CPPMaker::MakeHead() const {
  std::string out;
  if (kind_ != 1) {
    out += "#include \"common.h\"\n#include \"standardFun.h\"\n#include \"userformula.h\"\n\n";
    if (debug_) out += "\n debugCallBackInfo g_callBackInfo;\n";
    out += "class " + className_ + " final:public FormulaTemplate\n";
  } else {
    out += "class " + className_ + " final:public FunTemplate\n";
  }
  return out + "{\n";
}

// Writes a helper that gives a reference for any index. An index of 2.7 is cut to 2; one below
// zero or at or beyond the size gets a scratch cell instead. That cell is reset on each such
// access, so a value written to it is not read back later. Bad accesses of one element type in one
// thread share the cell.
std::string TB2CPPMaker::MakeArrayCell() const {
  if (!arrayCells_) return {};
  const std::string e = "Element_syntaxtag";
  return "public:\n" + T1 + "template<class " + e + "> static " + e + "& " + kArrayCell + "(std::vector<" + e +
         ">& a,Numeric i)\n" + T1 + "{\n" + T2 +
         "if(i>=0 && i<static_cast<Numeric>(a.size())) return a[static_cast<size_t>(i)];\n" + T2 +
         "static thread_local " + e + " scratch;\n" + T2 + "if constexpr(std::is_same_v<" + e +
         ",Numeric>) scratch=std::numeric_limits<Numeric>::quiet_NaN(); else scratch=" + e + "();\n" + T2 +
         "return scratch;\n" + T1 + "}\n";
}

std::string TB2CPPMaker::MakeUserFunctionClasses() const {
  if (userFuncs_.empty()) return {};
  std::string out = "public:\n";
  for (const auto& f : userFuncs_) out += f.strHeadCode;
  return out;
}

std::string TB2CPPMaker::MakeOutputVar() const {
  if (kind_ == 1) return {};
  std::string out = "public:\n" + T1 + "void OutputVar()\n" + T1 + "{\n";
  for (const auto& k : timeKeys_) out += T2 + "time_Value_type_map[" + k + "].clear();\n";
  // Quotes are removed from the joined text before escaping: the value "MA" in quotes with key k1
  // is pushed as MA@k1.
  for (const auto& [key, value] : indicators_)
    out += T2 + "m_strIndicatorVec.push_back(\"" + EscapeCppString(ReplaceAllText(value + "@" + key, "\"", "")) +
           "\");\n";
  return out + T1 + "}\n";
}

// Clears the series of parameters and variables, then passes the call on to each function object.
// FirstInitVar comes last, so the globals have their start values again after a clear.
std::string TB2CPPMaker::MakeClearFormulaData() const {
  std::string out = "void ClearFormulaData()\n" + T1 + "{\n";
  for (const auto& p : params_.GetParams())
    if (IsSeriesType(p.nType)) out += T2 + p.strName + ".clear();\n";
  for (const auto& v : vars_.GetVars())
    if (IsSeriesType(v.nType)) out += T2 + v.strName + ".clear();\n";
  for (const auto& m : funs_.GetMembers()) out += T2 + m.second + ".ClearFormulaData();\n";
  return out + T1 + "\nFirstInitVar();}\n";
}

// The bindings collected by FunMaker are written after the init macro, one line each and
// unchanged.
std::string TB2CPPMaker::MakeConstructor() const {
  std::string out = "public:\n" + T1 + className_ + "()\n" + T1 + "{\n";
  if (kind_ != 1)
    out += T2 + "FORMULA_INIT\n" + T2 + "m_strCompileEngineVer=\"" + EscapeCppString(engineVer_) + "\";\n";
  else
    out += T2 + "FUN_INIT\n";
  for (const auto& b : funs_.GetBindings()) out += T2 + b + "\n";
  return out + T1 + "}\n";
}

std::string TB2CPPMaker::MakeDestructor() const {
  return T1 + "~" + className_ + "()\n" + T1 + "{\n" + T2 + "ClearFormulaData();\n" + T1 + "}\n";
}

std::string TB2CPPMaker::MakeSetFormulaName() const {
  return T1 + "void SetFormulaName()\n" + T1 + "{\n" + T2 + "m_fomulaName=\"" + EscapeCppString(name_) + "\";\n" +
         T2 + "m_fomulaChName=\"" + EscapeCppString(chName_) + "\";\n" + T1 + "}\n";
}

// The declaration must agree with the definition CppMaker writes. Both use ReturnWordOf and
// MakeArgList, so a change to types or argument names reaches the two together.
std::string TB2CPPMaker::MakeCalculateDecl() {
  if (kind_ != 1) return T1 + "Numeric Calculate();\n";
  return T1 + ReturnWordOf(returnType_) + "Calculate(" + params_.MakeArgList() + ");\n";
}

// ---- CppMaker ---------------------------------------------------------------

void CppMaker::Reset() {
  body_.clear();
  wholeBody_.clear();
  className_.clear();
  kind_ = 0;
  returnType_ = 4;
  firstData_ = false;
}

// Call this after MakeHeader: the parameter trace that Build inserts exists only once the parts
// are built.
void CppMaker::TakeState(const TB2CPPMaker& maker) {
  snapshot_ = maker;
  kind_ = maker.GetKind();
  returnType_ = maker.GetReturnType();
}

// Builds anew on each call, so the result reflects the body set last.
std::string CppMaker::GetBody() {
  Build();
  return wholeBody_;
}

void CppMaker::Build() {
  std::string trace;
  if (snapshot_.Debug() && kind_ != 1) trace = snapshot_.GetParamMaker().ParamTrace();
  // The trace goes between head and body, which places it inside the DataSize() check that the
  // head opens.
  wholeBody_ = MakePrologue() + GetClassTemplate() + MakeUserFunctionBodies() + MakeReturnWord() +
               MakeCalculateHead() + trace + body_ + MakeCalculateTail();
  // This text starts at the class name, with neither return type nor trace, so a return type and
  // an outer class can be put in front of it.
  calcText_ = MakeCalculateHead() + body_ + MakeCalculateTail();
}

std::string CppMaker::MakePrologue() const {
  if (kind_ == 1) return {};
  return "#ifdef WIN32 \r\n#include \"stdafx.h\"\n#endif\r\n#include \"" + className_ + ".h\"\n";
}

// Puts the outer class before each function's code: in class Main, code starting with
// "MA::Calculate(" becomes "Main::MA::Calculate(". An entry with the name of the class itself is
// left out, so a class is not nested in itself.
std::string CppMaker::MakeUserFunctionBodies() const {
  std::string out;
  for (const auto& f : userFuncs_)
    if (f.strName != className_) out += ReturnWordOf(f.nReturnType) + " " + className_ + "::" + f.strCalcCode;
  return out;
}

std::string CppMaker::MakeReturnWord() const { return kind_ == 1 ? ReturnWordOf(returnType_) : "Numeric "; }

// Opens one brace for a user function and two for the other kinds; MakeCalculateTail has to close
// the same number.
std::string CppMaker::MakeCalculateHead() {
  ParamMaker& pm = snapshot_.GetParamMaker();
  std::string out;
  if (kind_ == 1)
    out = className_ + "::Calculate(" + pm.MakeArgList() + ")\n";
  else
    out = className_ + "::Calculate()\n";
  out += "{\n" + T1 + "CALCULATE_INIT\n" + snapshot_.GetVarMaker().MakeLocals();
  // The reference is declared before the DataSize() check, at the outer level of Calculate, so the
  // whole body can use it.
  if (firstData_) out += T1 + "FormulaDataFunClass& " + kFirstDataLocal + "=Data(0);\n";
  if (kind_ == 1) {
    const auto& params = pm.GetParams();
    const auto& args = pm.GetArgNames();
    // Stores each series argument in the member of the plain name before the body runs, so the
    // body can work with the series under its script name.
    for (size_t i = 0; i < params.size(); ++i)
      if (IsSeriesType(params[i].nType) && i < args.size())
        out += "SET_VALUE_TO_NS(" + args[i] + "," + params[i].strName + ");\n";
  } else {
    out += "if(DataSize()>0)\n{\n";
  }
  return out;
}

std::string CppMaker::MakeCalculateTail() const {
  std::string out;
  // The debug call stands before the return statements; after them it would not be reached.
  if (snapshot_.Debug())
    out += "g_callBackInfo.m_lineNo=999999;if(m_DebugFunPtr!=NULL){m_DebugFunPtr(&g_callBackInfo);}\n";
  // The formula returns 1 when there was data and 0.0 otherwise. The else branch pairs with the if
  // that MakeCalculateHead wrote.
  if (kind_ != 1) {
    out += T1 + "return 1;\n" + T1 + "}\n" + T1 + "else\n" + T1 + "{\n" + T1 + "return 0.0;\n" + T1 + "}\n";
  } else {
    // The same result type as the declaration (ReturnWordOf): Bool, String, else Numeric.
    const std::string def = returnType_ == kBool ? "false" : returnType_ == kString ? "\"\"" : "0.0";
    // Reached when the body ends without a return of its own, so the function still yields a value
    // of its declared type.
    out += T2 + "return " + def + ";\n";
  }
  return out + "};\n";
}

}  // namespace scriptcc
