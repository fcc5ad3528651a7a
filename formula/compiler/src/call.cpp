// Calls of functions and indicators.
//
// A callable name is looked up in this order: the user functions of the same
// script, the function catalogue (newFun.json, also by its alternative names),
// formula.db, the maths functions. The call becomes one of three C++ forms:
//   plain call             prefix + name + "(" extra args, args ")"
//   function-object call   a member object per call site: o_=o.Calculate(args);
//   hoisted maths call     a member variable per call site: pow_=pow(x,2);
// Create_Indicator records an indicator entry for the class and writes nothing.
#include <cctype>

#include "compiler.h"
#include "text.h"

namespace scriptcc {

namespace {

std::vector<std::string> SplitArgList(const std::string& text) {
  std::vector<std::string> pieces, out;
  SplitList(text, ",", pieces);
  for (auto& p : pieces)
    if (!p.empty()) out.push_back(p);
  return out;
}

// The run-time's name of the price of data source 0's bars that an argument
// text reads at the current bar, or null.
const char* BarPriceOf(const std::string& argText) {
  static constexpr std::pair<const char*, const char*> kBarPrices[] = {{"Data(0).Open(0)", "SeriesInput::kOpen"},
                                                                       {"Data(0).High(0)", "SeriesInput::kHigh"},
                                                                       {"Data(0).Low(0)", "SeriesInput::kLow"},
                                                                       {"Data(0).Close(0)", "SeriesInput::kClose"}};
  for (const auto& [text, price] : kBarPrices)
    if (argText == text) return price;
  return nullptr;
}

bool IsPlainName(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == '_' || c >= 0x80)) return false;
  return true;
}

// The quote functions of a contract and a level (Q_AskPrice, Q_BidPrice,
// Q_AskVol, Q_BidVol), which a script may call with the level alone.
bool IsOwnContractQuote(const FunctionInfo& info) {
  if (info.kind != 1 || info.params.empty() || info.params[0].first != kString) return false;
  for (const char* q : {"Q_AskPrice", "Q_BidPrice", "Q_AskVol", "Q_BidVol"})
    if (info.cppName == q) return true;
  return false;
}

// The prices of the bars of data source 0, each taking an offset.
bool IsBarPrice(const FunctionInfo& info) {
  if (info.kind != 1 || info.prefix != "Data(0).") return false;
  for (const char* p : {"Close", "Open", "High", "Low", "Vol", "Time"})
    if (info.cppName == p) return true;
  return false;
}

}  // namespace

bool Compiler::LookupFunctionInfo(const std::string& n, FunctionInfo& info) const {
  info = {};
  for (const auto& f : userFuncs_) {
    if (f.strName != n) continue;
    for (const auto& p : f.vecParam) info.params.emplace_back(p.nType, p.strName);
    info.resultType = f.nReturnType;
    info.kind = 0;
    return true;
  }
  std::string funcname, pre;
  const FuncCatalogueEntry* e = nullptr;
  if (catalogue_.FindEqualFun(n, funcname, pre)) {
    e = catalogue_.Find(funcname);
  } else if ((e = catalogue_.Find(n)) != nullptr) {
    pre = e->preParam;
  }
  if (e) {
    info.cppName = e->funcname;
    info.kind = 1;
    for (size_t i = 0; i < e->paraTypes.size(); ++i)
      info.params.emplace_back(TypeCodeFromName(e->paraTypes[i]), i < e->paraNames.size() ? e->paraNames[i] : "");
    info.resultType = TypeCodeFromName(e->returnType);
    info.manage = FunctionManageFromText(e->funcManageType);
    info.paramCheck = ParamManageFromText(e->paramManageType);
    info.prefix = e->retStr;
    info.leading = SplitArgList(pre);
    return true;
  }
  FormulaDbFunction row;
  if (!n.empty() && db_.LoadFunctionRow(n, row)) {
    info.cppName = row.funcname;
    info.kind = row.type;
    info.params = row.params;
    info.resultType = row.returnType;
    info.prefix = row.retStr;
    info.leading = SplitArgList(row.preParam);
    info.trailing = SplitArgList(row.postParam);
    return true;
  }
  return false;
}

// args := [logical { "," logical }]; the current token stands after "(".
void Compiler::TranslateCall(SyntaxNode& node, const std::string& n) {
  std::vector<NodePtr> args;
  NodePtr a = ParseLogical();
  if (a) args.push_back(std::move(a));
  while (tok_ == T_COMMA && !HasErrors()) {
    Next();
    a = ParseLogical();
    if (a) args.push_back(std::move(a));
  }
  if (HasErrors()) return;
  const int argc = static_cast<int>(args.size());
  if (argc > SyntaxNode::kMaxChildren) {
    ReportError(6, PrevLine(), "参数个数不符合");
    return;
  }
  if (n == "Create_Indicator") {
    if (argc < 2) {
      ReportError(6, PrevLine(), "参数个数不符合");
      return;
    }
    const std::string key = args[0]->nKind == 4 ? args[0]->szText : args[0]->pText;
    maker_.AddIndicator(ReplaceAllText(key, "\"", ""), args[1]->Operand());
    return;
  }
  FunctionInfo info;
  if (LookupFunctionInfo(n, info)) {
    if (info.kind == 3 && n != "Vol") {
      // A shipped formula is a module of its own: no class the generated code can hold.
      ReportError(7, Line(), n);
      return;
    }
    // A quote level of the formula's own contract: Q_AskPrice(0) leaves the code out.
    if (argc + 1 == static_cast<int>(info.params.size()) && IsOwnContractQuote(info)) {
      info.params.erase(info.params.begin());
      info.leading.insert(info.leading.begin(), "Data(0).m_Exchange_Code");
    }
    // A price of the bars without an offset is the current bar's: Close() reads Close(0).
    if (argc == 0 && info.params.size() == 1 && IsBarPrice(info)) {
      info.params.clear();
      info.leading.push_back("0");
    }
    if (info.paramCheck != 1 && static_cast<int>(info.params.size()) != argc && !IsPlotCallAccepted(n, argc)) {
      ReportError(6, PrevLine(), "参数个数不符合");
      return;
    }
    if (!CheckArguments(n, info, args)) return;
    node.nValueType = info.resultType;
    node.bNoValue = info.resultType == kVoid;
    SeriesWordResult sw;
    const int w = LookupSeriesWord(n, sw, 0);
    if (w == 2 || info.manage == 2)
      MakePlainCall(n, node, args, info, false);
    else if (w == 3)
      MakePlainCall(sw.strText, node, args, info, false);
    else if (w == 1 && info.kind == 1)
      MakePlainCall(n, node, args, info, false);
    else if (info.kind == 1 && n != "SummationFC" && n != "AverageFC" && !IsTrueRangeFunction(n))
      MakePlainCall(info.cppName, node, args, info, false);
    else if (info.kind == 3 && n == "Vol")
      MakePlainCall(info.cppName, node, args, info, false);
    else
      MakeFunctionObjectCall(n, node, args, info);
    return;
  }
  MathFunctionInfo math;
  if (LookupMathFunction(LookupDeclaredName(n), math)) {
    // The arguments the script must give: the parameters without a fixed value.
    size_t required = 0;
    for (const auto& p : math.vecParam)
      if (!p.strName.empty() && !(p.strName[0] >= '0' && p.strName[0] <= '9')) ++required;
    if (static_cast<size_t>(argc) < required || static_cast<size_t>(argc) > math.vecParam.size()) {
      ReportError(6, PrevLine(), "参数个数不符合");
      return;
    }
    info = {};
    info.kind = 1;
    for (const auto& p : math.vecParam) info.params.emplace_back(kNumeric, p.strName);
    if (!CheckArguments(n, info, args)) return;
    info.params.clear();
    for (size_t i = static_cast<size_t>(argc); i < math.vecParam.size(); ++i)
      info.trailing.push_back(math.vecParam[i].strName);
    info.resultType = kNumeric;
    node.nValueType = kNumeric;
    MakePlainCall(math.strCppName, node, args, info, true);
    return;
  }
  ReportError(7, Line(), n);
}

// Arguments against the parameters the function declares: numbers for
// numbers, text for text, a variable for a reference, an array for an array.
// A variable series passed to a reference is handed over as its current bar.
bool Compiler::CheckArguments(const std::string& n, const FunctionInfo& info, std::vector<NodePtr>& args) {
  const std::string cpp = info.cppName.empty() ? n : info.cppName;
  if ((cpp == "PlotNumeric" || NameEquals(n, "PlotNumeric", true)) && !args.empty() && args[0]->nKind != 4) {
    // Plot names are fixed texts: the class lists them before it runs.
    ReportError(6, PrevLine(), n);
    return false;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    SyntaxNode& a = *args[i];
    const int p = i < info.params.size() ? info.params[i].first : kVoid;
    const ValueKind want = ValueKindOf(p);
    if (want == ValueKind::Array) {
      if (!a.bVariable || a.nKind != 2 || ValueOf(a) != ValueKind::Array ||
          ElementTypeOf(a.nValueType) != ElementTypeOf(p)) {
        ReportError(6, PrevLine(), n);
        return false;
      }
      continue;
    }
    if (!RequireValue(a)) return false;
    if (p == kVoid || p == kIndicator) continue;
    if (ValueOf(a) != want) {
      ReportError(6, PrevLine(), n);
      return false;
    }
    if (IsRefType(p)) {
      if (!a.bVariable || (IsSeriesType(a.nValueType) && a.nKind != 2)) {
        ReportError(6, PrevLine(), n);
        return false;
      }
      if (IsSeriesType(a.nValueType)) {
        const std::string series = LookupDeclaredName(a.szText);
        ++seriesWrites_[series];
        a.pText = MakeSeriesAccess(a.nValueType, series, "0", true);
      } else {
        ++varWrites_[LookupDeclaredName(a.szText)];
      }
    }
  }
  return true;
}

std::string Compiler::BareFunctionArgument(const std::string& text) const {
  if (!IsPlainName(text)) return text;
  if (IsDeclaredName(text)) return text;
  FunctionInfo info;
  if (LookupFunctionInfo(text, info) && info.kind == 1) return info.prefix + text + "()";
  return text;
}

void Compiler::MakePlainCall(const std::string& n, SyntaxNode& node, const std::vector<NodePtr>& args,
                             const FunctionInfo& info, bool hoist) {
  std::string p = n;
  if (!info.prefix.empty()) p = info.prefix == "AvgEntryPrice" ? "AvgEntryPrice" : info.prefix + n;
  std::string c = p + "(";
  for (size_t i = 0; i < info.leading.size(); ++i) c += (i ? "," : "") + info.leading[i];
  std::string pre;
  const bool plot = NameEquals(n, "PlotNumeric", true);
  bool first = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const auto& a = args[i];
    if (first && plot) maker_.AddTimeValueKey(a->pText);
    if (!first || !info.leading.empty()) c += ",";
    // The plotted value (after the name) keeps a series' no-value.
    const auto value = [&](const std::string& text) { return plot && i == 1 ? PlotValueText(text) : text; };
    if (!a->pText2.empty()) {
      pre += a->pText;
      c += value(TabsToBlanks(a->pText2));
    } else {
      c += value(BareFunctionArgument(a->pText));
    }
    first = false;
  }
  for (const auto& t : info.trailing) c += "," + t;
  c += ")";
  if (hoist) {
    // Each hoisted call gets a member of its own, so two calls of one maths
    // function in a statement keep both values.
    const int count = ++hoistCounts_[p];
    const std::string m = TabsToBlanks(p + "_" + (count > 1 ? std::to_string(count) : std::string()));
    node.pText = pre + m + "=" + c + ";\n";
    node.pText2 = m;
    node.bHoisted = true;
    maker_.AddVar({kNumeric, m, "0.0", true});
  } else if (!pre.empty()) {
    // The arguments' statements run first; the call stays the value, so it
    // can stand in any expression.
    node.pText = pre;
    node.pText2 = c;
  } else {
    node.pText = c;
  }
}

std::vector<std::string> Compiler::SeriesInputMembers(const std::string& name, const FunctionInfo& info) const {
  // The run-time classes that read their series parameters through inputs, by position.
  static const std::pair<const char*, std::vector<std::string>> kRuntime[] = {
      {"CrossOver", {"Price1", "Price2"}}, {"CrossUnder", {"Price1", "Price2"}}, {"Average", {"Price"}}};
  if (info.kind != 0) {
    for (const auto& [cls, members] : kRuntime)
      if (name == cls) return members;
    return {};
  }
  std::vector<std::string> members;
  for (const auto& [type, param] : info.params) members.push_back(type == kNumericSeries ? param : std::string());
  return members;
}

void Compiler::BindSeriesInputs(const std::string& object, const std::vector<std::string>& params,
                                const std::vector<std::string>& argTexts) {
  for (size_t i = 0; i < params.size() && i < argTexts.size(); ++i) {
    if (params[i].empty()) continue;
    const std::string& t = argTexts[i];
    std::string source;
    if (const char* price = BarPriceOf(t)) source = std::string("FollowBars(") + price + ")";
    if (source.empty()) {
      const std::string name = NewestOfOwnSeries(t);
      if (!name.empty()) source = "Follow(" + name + ")";
    }
    if (!source.empty()) maker_.AddInputBinding(object + "." + params[i] + "." + source + ";");
  }
}

std::string Compiler::PlotValueText(const std::string& text) {
  const std::string head = "NsRight(";
  if (text.compare(0, head.size(), head) != 0) return text;
  // The read's own parenthesis must close at the end: "NsRight(A,0)+NsRight(B,0)" is a sum.
  int depth = 0;
  for (size_t k = head.size() - 1; k < text.size(); ++k) {
    if (text[k] == '(') ++depth;
    if (text[k] == ')' && --depth == 0) return k + 1 == text.size() ? "Ns(" + text.substr(head.size()) : text;
  }
  return text;
}

std::string Compiler::NewestOfOwnSeries(const std::string& t) const {
  const std::string head = "NsRight(", tail = ",0)";
  if (t.size() <= head.size() + tail.size() || t.compare(0, head.size(), head) != 0 ||
      t.compare(t.size() - tail.size(), tail.size(), tail) != 0)
    return {};
  const std::string name = t.substr(head.size(), t.size() - head.size() - tail.size());
  for (const auto& v : maker_.GetVarMaker().GetVars())
    if (v.nType == kNumericSeries && v.strName == name) return name;
  return {};
}

// A crossing reads its two inputs' values of every call. When the caller
// calls it on every pass (the call stands outside any If, Else, For or
// While part, with no Return before it) with the newest values of two of
// its own series, and writes neither series after the call, the inputs
// would hold exactly those series' values (as their NaN-as-0 reads): the
// series' elements behind the newest are never written by a script, and
// both the series and the inputs take a value on the same passes. The call
// then reads the series in place.
void Compiler::NoteInPlaceCrossing(const std::string& object, const std::string& callText,
                                   const std::vector<std::string>& argTexts) {
  if (statementNesting_ != 0 || returnsSeen_ != 0 || argTexts.size() != 2) return;
  InPlaceCrossing c;
  for (size_t i = 0; i < 2; ++i) {
    c.series[i] = NewestOfOwnSeries(argTexts[i]);
    if (c.series[i].empty()) return;
    c.writes[i] = seriesWrites_[c.series[i]];
  }
  c.object = object;
  c.callText = callText;
  inPlaceCrossings_.push_back(std::move(c));
}

void Compiler::ResolveInPlaceCrossings(std::string& body) {
  for (const InPlaceCrossing& c : inPlaceCrossings_) {
    if (seriesWrites_[c.series[0]] != c.writes[0] || seriesWrites_[c.series[1]] != c.writes[1]) continue;
    const size_t at = body.find(c.callText);
    if (at == std::string::npos) continue;
    body.replace(at, c.callText.size(), c.object + ".CalculateOn(" + c.series[0] + "," + c.series[1] + ")");
    maker_.DropInputBindings(c.object);
  }
  inPlaceCrossings_.clear();
}

std::string Compiler::InPlaceSource(const std::string& cls, const std::string& argText) const {
  // Highest and Lowest read a price of the bars in place (their window steps
  // on unchecked from bar to bar); over a series of the class, and MA over
  // either, the call with the value is still the faster: they keep it.
  static constexpr const char* kRunning[] = {"Summation", "Average", "XAverage"};
  static constexpr const char* kOverBars[] = {"Highest", "Lowest"};
  bool running = false, overBars = false;
  for (const char* r : kRunning) running = running || cls == r;
  for (const char* r : kOverBars) overBars = overBars || cls == r;
  if (!running && !overBars) return {};
  if (const char* price = BarPriceOf(argText)) return price;
  return running ? NewestOfOwnSeries(argText) : std::string();
}

void Compiler::MakeFunctionObjectCall(const std::string& n, SyntaxNode& node, const std::vector<NodePtr>& args,
                                      const FunctionInfo& info) {
  const std::string k = info.cppName.empty() ? n : info.cppName;
  const std::string o = MemberObjectName(k);
  maker_.AddFunMember(k, o);
  std::string c = o + ".Calculate(", pre;
  std::vector<std::string> plainArgs;  // "" for an argument with statements of its own
  bool first = true;
  for (const auto& a : args) {
    if (!first) c += ",";
    if (!a->pText2.empty()) {
      pre += a->pText;
      c += TabsToBlanks(a->pText2);
      plainArgs.emplace_back();
    } else {
      plainArgs.push_back(BareFunctionArgument(a->pText));
      c += plainArgs.back();
    }
    first = false;
  }
  c += ")";
  // A running function handed a series reads it in place.
  const std::string source =
      info.kind != 0 && !plainArgs.empty() && !plainArgs[0].empty() ? InPlaceSource(k, plainArgs[0]) : std::string();
  if (!source.empty()) {
    c = o + ".CalculateOn(" + source;
    for (size_t i = 1; i < args.size(); ++i)
      c += "," + (plainArgs[i].empty() ? TabsToBlanks(args[i]->pText2) : plainArgs[i]);
    c += ")";
  } else {
    BindSeriesInputs(o, SeriesInputMembers(info.kind == 0 ? n : k, info), plainArgs);
  }
  if (info.kind != 0 && pre.empty() && (k == "CrossOver" || k == "CrossUnder")) NoteInPlaceCrossing(o, c, plainArgs);
  const std::string r = TabsToBlanks(o + "_");
  node.pText = pre + r + "=" + c + ";\n";
  node.pText2 = r;
  node.bHoisted = true;
  // The result member holds what the function gives: text, or a number.
  if (ValueKindOf(info.resultType) == ValueKind::Text)
    maker_.AddVar({kString, r, "\"\"", false});
  else
    maker_.AddVar({kNumeric, r, "0", false});
}

void Compiler::MakeBareCall(SyntaxNode& node, const std::string& name) {
  FunctionInfo info;
  if (!LookupFunctionInfo(name, info)) return;
  node.nValueType = info.resultType;
  node.bNoValue = info.resultType == kVoid;
  if (info.kind == 1 && name != "SummationFC" && name != "AverageFC")
    MakePlainCall(info.cppName, node, {}, info, false);
}

void Compiler::MakeBareFunctionObject(SyntaxNode& node, const std::string& n) {
  const std::string o = MemberObjectName(n);
  node.pText2 = o + "_";
  FunctionInfo info;
  if (LookupFunctionInfo(n, info)) {
    switch (info.resultType) {
      case kNumeric: maker_.AddVar({kNumeric, o + "_", "0", false}); break;
      case kBool: maker_.AddVar({kBool, o + "_", "false", false}); break;
      case kString: maker_.AddVar({kString, o + "_", "\"\"", false}); break;
      case kInt: maker_.AddVar({kInt, o + "_", "0", false}); break;
      default: break;
    }
  } else {
    ReportError(7, PrevLine(), n);
  }
  maker_.AddFunMember(n, o);
  node.pText = o + "_=" + o + ".Calculate();\n";
  node.bHoisted = true;
  node.nValueType = kNumeric;
}

}  // namespace scriptcc
