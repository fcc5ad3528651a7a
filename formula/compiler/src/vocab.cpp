// Vocabulary tables of the language (see vocab.h). The Chinese keyword table is
// kept in its listed order explicitly: that order decides which replacement
// runs first and which script word an error message shows.
#include "vocab.h"

#include <array>
#include <map>

#include "text.h"

namespace scriptcc {

// Several keys begin other keys: "大于" and "大于等于", "平方" and "平方根", "跳" and "跳出循环". A plain
// substring replacement in this order would turn "大于等于" into ">等于"; a whole-word match such as
// ReplaceWord keeps them apart, because the byte after the shorter word is 0x80 or above and ends
// no name. Several keys may also share one replacement, as "收盘价" and "最新价" do with "Close", so the
// way back from a replacement is not unique. The table is built on the first call and then shared
// by reference.
const WordPairs& ChineseKeywordTable() {
  static const WordPairs table = {
      {"And", " && "}, {"Not", " != "}, {"Or", " || "}, {"and", " && "}, {"or", " || "},
      {"【", "["}, {"】", "]"}, {"（", "("}, {"）", ")"}, {"；", ";"},
      {"编写结束", "End"}, {"编写开始", "Begin"}, {"并且", " and "}, {"不等于", "!="},
      {"布尔类型", "Bool"}, {"布尔序列类型", "BoolSeries"}, {"参数声明", "Params"},
      {"策略逻辑变量声明", "Vars"}, {"成交量", "Vol"}, {"持仓保证金", "Portfolio_UsedMargin"},
      {"持仓均价", "A_BuyAvgPrice"}, {"持仓量", "OpenInt"}, {"持仓盈亏", "PositionProfit"},
      {"持仓状态", "MarketPosition"}, {"从", "For"}, {"大于", ">"}, {"大于等于", ">="},
      {"当", "While"}, {"当前Bar", "CurrentBar"}, {"当前持仓量", "A_TotalPosition"},
      {"当前日期", "Date"}, {"当前时间", "Time"}, {"等于", "=="}, {"反三角函数", "Atan"},
      {"返回", "Return"}, {"否则", "else"}, {"和", " and "}, {"或", " or "}, {"继续", "Continue"},
      {"假", "False"}, {"建立指标", "Create_Indicator"}, {"介于", "Between"}, {"净利润", "NetProfit"},
      {"绝对值", "Abs"}, {"开盘价", "Open"}, {"累计值", "Cum"}, {"买入", "buy"},
      {"买一价", "Q_BidPrice"}, {"买一量", "Q_BidVol"}, {"卖一价", "Q_AskPrice"},
      {"卖一量", "Q_AskVol"}, {"满足条件", "if"},
      {"幂函数", "Power"}, {"平方", "Sqr"}, {"平方根", "Sqrt"}, {"平均值", "Average"},
      {"求和", "Summation"}, {"取消输出", "UnPlot"}, {"如果", "if"}, {"上穿", "CrossOver"},
      {"上升到", "to"}, {"收盘价", "Close"}, {"收盘前平仓", "ExitOnClose"},
      {"输出布尔型值", "PlotBool"}, {"输出数值型值", "PlotNumeric"}, {"数值类型", "Numeric"},
      {"数值序列类型", "NumericSeries"}, {"跳", "MinMove"}, {"跳出循环", "break"},
      {"下穿", "CrossUnder"}, {"下降到", "Downto"}, {"显示报警", "Alert"},
      {"显示曲线", "PlotNumeric"}, {"显示数值", "PlotNumeric"}, {"显示字符", "PlotString"},
      {"现量", "Q_LastVol"}, {"小于", "<"}, {"小于等于", "<="}, {"与", " and "},
      {"账户动态权益", "A_CurrentEquity"}, {"账户可用资金", "A_FreeMargin"}, {"真", "True"},
      {"指标", "indicator"}, {"指标类型", "Indicator"}, {"指数函数", "Exp"}, {"止损", "StopLoss"},
      {"止盈", "ProfitTarget"}, {"自然对数", "Ln"}, {"总亏损", "GrossLoss"}, {"总利润", "GrossProfit"},
      {"最大值", "Max"}, {"最低价", "Low"}, {"最低值", "Lowest"}, {"最高价", "High"},
      {"最高值", "Highest"}, {"最小值", "Min"}, {"最新价", "Close"}, {"昨日结存", "A_PreviousEquity"},
  };
  return table;
}

// Both columns count, so "收盘价" and "Close" are each reported as keywords. Replacements are
// compared with their blanks: " and " is in the table through "并且", while plain "and" matches
// because it is a key itself.
bool IsChineseKeyword(const std::string& name, bool ignoreCase) {
  for (const auto& [key, repl] : ChineseKeywordTable())
    if (NameEquals(name, repl, ignoreCase) || NameEquals(name, key, ignoreCase)) return true;
  return false;
}

// Searches the whole keyword table, not just its type words: "数值类型" gives "Numeric", and "收盘价"
// would give "Close". The match is exact in case, and a word that is no key comes back unchanged,
// so a type already written in English passes through.
std::string MapTypeWord(const std::string& text) {
  for (const auto& [key, repl] : ChineseKeywordTable())
    if (key == text) return repl;
  return text;
}

// Only the listed spellings are translated; "AND" comes back as it is. The blanks around each
// operator keep it apart from its neighbours when the result is joined to other text.
std::string TranslateLogicOperator(const std::string& word) {
  static const std::map<std::string, std::string> table = {
      {"and", " && "}, {"And", " && "}, {"or", " || "}, {"Or", " || "}, {"not", " != "}, {"<>", " != "}};
  auto it = table.find(word);
  return it == table.end() ? word : it->second;
}

// The values name a series without a bar index, "Data(0).Close" for "CloseD", so the text can
// still be followed by an index. LookupSeriesWord reads this table when its mode is not 1.
static const std::map<std::string, std::string>& DataSeriesAliasTable() {
  static const std::map<std::string, std::string> t = {{"CloseD", "Data(0).Close"},
                                                       {"OpenD", "Data(0).Open"},
                                                       {"HighD", "Data(0).High"},
                                                       {"LowD", "Data(0).Low"},
                                                       {"VolD", "Data(0).Vol"}};
  return t;
}

// One of three tables that share keys but give different forms. For "Close" this one gives
// "Close(0)", an indexed call with no data source; DataMemberTable gives "Data(0).Close", a source
// with no index; BuiltinWordTable gives "Data(0).Close(0)", with both. Choosing the wrong table
// yields text with an index or source too many or too few.
static const std::map<std::string, std::string>& BarSeriesCallTable() {
  static const std::map<std::string, std::string> t = {{"Close", "Close(0)"}, {"Open", "Open(0)"},
                                                       {"High", "High(0)"},   {"Low", "Low(0)"},
                                                       {"Vol", "Vol(0)"},     {"Time", "Time(0)"}};
  return t;
}

// The keys are the same six as in BarSeriesCallTable. IsDataMember tests membership here, so
// adding a key changes both what counts as a data member and how it is translated.
static const std::map<std::string, std::string>& DataMemberTable() {
  static const std::map<std::string, std::string> t = {
      {"Close", "Data(0).Close"}, {"Open", "Data(0).Open"}, {"High", "Data(0).High"},
      {"Time", "Data(0).Time"},   {"Low", "Data(0).Low"},   {"Vol", "Data(0).Vol"}};
  return t;
}

// Complete expressions that stand for a bare word. "Time" turns into BarTime(0) here, while the
// two tables above keep the name Time. IsTakenByGeneratedCode also consults these keys, so a word
// added here can no longer be used as a name of the script's own.
static const std::map<std::string, std::string>& BuiltinWordTable() {
  static const std::map<std::string, std::string> t = {
      {"Open", "Data(0).Open(0)"},
      {"Close", "Data(0).Close(0)"},
      {"High", "Data(0).High(0)"},
      {"Low", "Data(0).Low(0)"},
      {"Vol", "Data(0).Vol(0)"},
      {"D", "Data(0).Date()"},
      {"Time", "Data(0).BarTime(0)"},
      {"CurrentBar", "Data(0).CurrentBar()"},
      {"BarCount", "Data(0).BarCount()"},
      {"InvalidNumeric", "ERR_NUM"},
      {"NULL", "m_Infinite"},
      {"MarketPosition", "MarketPosition()"}};
  return t;
}

// The kind tells the caller how the text was found: 1 for Alert, 2 for PlotNumeric, 3 for a word
// from a table. The first two are recognised in every mode, and only the table depends on it:
// "Close" gives kind 3 with "Close(0)" in mode 1 but finds nothing in other modes, where "CloseD"
// is the known word.
int LookupSeriesWord(const std::string& word, SeriesWordResult& out, int mode) {
  // Clears what an earlier lookup left, so a word that is not found does not return an old kind or
  // text.
  out = {};
  if (word == "PlotNumeric") {
    out = {2, "Data(0).BarTime(0)"};
  } else if (word == "Alert") {
    out = {1, word};
  } else {
    const auto& table = mode == 1 ? BarSeriesCallTable() : DataSeriesAliasTable();
    auto it = table.find(word);
    if (it != table.end()) out = {3, it->second};
  }
  return out.nKind;
}

// On a miss `out` receives the word itself, so it can be used without testing the result.
// LookupBuiltinWord differs: there `out` is left as it was.
bool TranslateDataMember(const std::string& word, std::string& out) {
  auto it = DataMemberTable().find(word);
  out = it == DataMemberTable().end() ? word : it->second;
  return it != DataMemberTable().end();
}

bool IsDataMember(const std::string& word) { return DataMemberTable().count(word) != 0; }

bool LookupBuiltinWord(const std::string& word, bool ignoreCase, std::string& out) {
  // A walk over all keys instead of a map search, because the map orders its keys by exact bytes
  // and could not find "close" under "Close". No two keys differ in case alone, so at most one can
  // match and the order of the walk does not matter.
  for (const auto& [key, repl] : BuiltinWordTable())
    if (NameEquals(word, key, ignoreCase)) {
      out = repl;
      return true;
    }
  return false;
}

// An empty result means that the word is no bar series; no value in the table is empty, so the two
// cases cannot be confused.
std::string BarSeriesCall(const std::string& member) {
  auto it = BarSeriesCallTable().find(member);
  return it == BarSeriesCallTable().end() ? std::string() : it->second;
}

// Exact in case, unlike the lookups that take an ignoreCase flag: "truerange" is not accepted.
bool IsTrueRangeFunction(const std::string& name) {
  return name == "TrueHigh" || name == "TrueLow" || name == "TrueRange";
}

// The number is a minimum, so further arguments are accepted: PlotNumeric with 2 or 5 arguments
// passes, with 1 it does not. Names outside the table give false whatever their count.
bool IsPlotCallAccepted(const std::string& name, int argCount) {
  static const std::array<std::pair<const char*, int>, 3> table = {
      {{"PlotNumeric", 2}, {"PlotBool", 2}, {"PlotString", 2}}};
  for (const auto& [n, least] : table)
    if (name == n && argCount >= least) return true;
  return false;
}

// The position of a name is its type code, used in both directions by the two functions below.
// Inserting or moving an entry shifts the codes after it, so the order must stay in step with the
// constants that the type tests use. These are not token codes: "Bool" is 1 here, while T_BOOL is
// 22.
static const std::array<const char*, 23> kTypeNames = {
    "void",      "Bool",         "BoolRef",      "BoolSeries",      "Numeric",       "NumericRef",
    "NumericSeries", "String",   "StringRef",    "StringSeries",    "Integer",       "Indicator",
    "GlobalNumeric", "int",      "BoolArray",    "BoolArrayRef",    "NumericArray",  "NumericArrayRef",
    "StringArray", "StringArrayRef", "GlobalString", "GlobalBool",  "GlobalNumericArray"};

// Case is ignored, so "numericseries" gives 6. An unknown name gives 0, the same as "void"; a
// caller that must tell them apart has to look at the name itself.
int TypeCodeFromName(const std::string& name) {
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (NameEquals(name, kTypeNames[i], true)) return static_cast<int>(i);
  return 0;
}

std::string TypeNameFromCode(int code) {
  // The negative test comes first because the conversion to size_t would make a negative code a
  // huge index. A code outside the table gives an empty name.
  if (code < 0 || code >= static_cast<int>(kTypeNames.size())) return {};
  return kTypeNames[static_cast<size_t>(code)];
}

bool IsSeriesType(int c) { return c == kBoolSeries || c == kNumericSeries || c == kStringSeries; }
// Covers references to single values only. The array reference types belong neither here nor to
// IsArrayType, though ValueKindOf does count them as arrays.
bool IsRefType(int c) { return c == kBoolRef || c == kNumericRef || c == kStringRef; }
bool IsArrayType(int c) {
  return c == kBoolArray || c == kNumericArray || c == kStringArray || c == kGlobalNumericArray;
}

// The text must match exactly; 0 stands for anything else, including an empty text.
// FunctionManageFromText follows the same pattern with its own set of numbers, so the two results
// must not be mixed.
int FunctionKindFromText(const std::string& t) {
  if (t == "FTYPE_SYSTEMFUNC") return 1;
  if (t == "FTYPE_USERFORMULA") return 2;
  if (t == "FTYPE_SYSTEMFORMULA") return 3;
  return 0;
}

int FunctionManageFromText(const std::string& t) {
  if (t == "FUN_SYS") return 1;
  if (t == "FUN_INSERT_PARAM") return 2;
  if (t == "FUN_REPLACE_FUNNAME") return 3;
  if (t == "FUN_ADDBRA") return 4;
  return 0;
}

// One text has a meaning of its own; every other text, an unknown one included, gives 0.
int ParamManageFromText(const std::string& t) { return t == "PARAM_MANAGE_NOCHECK" ? 1 : 0; }

// Compares bytes directly, so it accepts ASCII digits alone and takes no notice of the locale or
// of the sign of char.
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the form of a value text against its type code. An empty text passes for the numeric,
// string and array types listed, but not for kBool and kBoolSeries, which need True or False in
// any case. Types that are not listed, such as kInteger and the references, are not checked and
// give true.
bool IsValidValueText(const std::string& text, int code) {
  switch (code) {
    case kBool:
    case kBoolSeries:
      return NameEquals(text, "True", true) || NameEquals(text, "False", true);
    case kNumeric:
    case kNumericSeries:
    case kBoolArray:
    case kNumericArray:
    case kGlobalNumericArray: {
      if (text.empty()) return true;
      // Both ends must be digits, so "1.5" and "10" pass while ".5", "5." and "-1" do not. The
      // empty text has to be handled before this, since front() and back() need at least one
      // character.
      if (!IsDigit(text.front()) || !IsDigit(text.back())) return false;
      for (char c : text)
        if (!IsDigit(c) && c != '.') return false;
      return true;
    }
    case kString:
    case kStringSeries:
    case kStringArray:
      // The quotes are part of the text: "abc" must arrive with its quote marks, and a bare abc
      // fails.
      return text.empty() || (text.front() == '"' && text.back() == '"');
    default:
      return true;
  }
}

// The language's 63 reserved words, then the rest of C++20's keywords and
// alternative operator spellings: a name the generated class cannot use.
static const char* const kReservedWords[] = {
    "asm", "default", "float", "operator", "static_cast", "union", "auto", "delete", "for",
    "private", "struct", "unsigned", "bool", "do", "friend", "protected", "switch", "using",
    "break", "double", "goto", "public", "template", "virtual", "case", "dynamic_cast", "if",
    "register", "this", "void", "catch", "else", "inline", "reinterpret_cast", "throw",
    "volatile", "char", "enum", "int", "return", "true", "wchar_t", "class", "explicit", "long",
    "short", "try", "while", "const", "export", "mutable", "signed", "typedef", "const_cast",
    "extern", "namespace", "sizeof", "typeid", "continue", "false", "new", "static", "typename",
    // C++11 to C++20
    "alignas", "alignof", "char8_t", "char16_t", "char32_t", "concept", "consteval", "constexpr",
    "constinit", "co_await", "co_return", "co_yield", "decltype", "noexcept", "nullptr", "requires",
    "static_assert", "thread_local",
    // alternative spellings of operators
    "and", "and_eq", "bitand", "bitor", "compl", "not", "not_eq", "or", "or_eq", "xor", "xor_eq"};

// With ignoreCase a script name such as "While" or "Int" counts as reserved although C++ itself
// would accept it; without it only the exact lower-case spelling does.
bool IsReservedWord(const std::string& name, bool ignoreCase) {
  for (const char* w : kReservedWords)
    if (NameEquals(name, w, ignoreCase)) return true;
  return false;
}

namespace {

// Code points of a UTF-8 text; false for text that is no valid UTF-8.
bool DecodeUtf8(const std::string& s, std::vector<char32_t>& out) {
  // Each round reads one character. For "收", bytes E6 94 B6, the lead byte gives length 3 and the
  // value 6; adding six bits from each of the other bytes gives 0x194 and then 0x6536. When false
  // is returned, `out` may already hold the characters before the bad one.
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // The length is read from the top bits of the lead byte. A continuation byte (0x80..0xBF) or a
    // byte from 0xF8 up fits no pattern and gives 0, which is refused.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) return false;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
      const unsigned char c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((c >> 6) != 2) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The least value for each length, indexed by the length itself, refuses characters written
    // longer than needed: C1 81 would decode to 0x41, which is below 0x80. Values past 0x10FFFF
    // and the surrogates are refused along with them.
    static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return true;
}

// The characters beyond ASCII that C++ allows in identifiers (the ranges the
// compiler of the build takes).
bool AllowedInIdentifier(char32_t c) {
  // Both ends of each range belong to it. The gaps matter as much as the ranges: 0x3008 to 0x3020
  // is left out, so the bracket "【" (U+3010) is no identifier character, while the usual Chinese
  // characters lie within 0x3040 to 0xD7FF.
  static const char32_t ranges[][2] = {
      {0xA8, 0xA8},       {0xAA, 0xAA},       {0xAD, 0xAD},       {0xAF, 0xAF},       {0xB2, 0xB5},
      {0xB7, 0xBA},       {0xBC, 0xBE},       {0xC0, 0xD6},       {0xD8, 0xF6},       {0xF8, 0xFF},
      {0x100, 0x167F},    {0x1681, 0x180D},   {0x180F, 0x1FFF},   {0x200B, 0x200D},   {0x202A, 0x202E},
      {0x203F, 0x2040},   {0x2054, 0x2054},   {0x2060, 0x206F},   {0x2070, 0x218F},   {0x2460, 0x24FF},
      {0x2776, 0x2793},   {0x2C00, 0x2DFF},   {0x2E80, 0x2FFF},   {0x3004, 0x3007},   {0x3021, 0x302F},
      {0x3031, 0x303F},   {0x3040, 0xD7FF},   {0xF900, 0xFD3D},   {0xFD40, 0xFDCF},   {0xFDF0, 0xFE44},
      {0xFE47, 0xFFFD},   {0x10000, 0x1FFFD}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}, {0x40000, 0x4FFFD},
      {0x50000, 0x5FFFD}, {0x60000, 0x6FFFD}, {0x70000, 0x7FFFD}, {0x80000, 0x8FFFD}, {0x90000, 0x9FFFD},
      {0xA0000, 0xAFFFD}, {0xB0000, 0xBFFFD}, {0xC0000, 0xCFFFD}, {0xD0000, 0xDFFFD}, {0xE0000, 0xEFFFD}};
  for (const auto& r : ranges)
    if (c >= r[0] && c <= r[1]) return true;
  return false;
}

// Combining marks cannot begin an identifier.
bool CombiningMark(char32_t c) {
  // IsCppIdentifier applies this to the first character alone; later in a name these marks are
  // accepted through AllowedInIdentifier.
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}

}  // namespace

// Tests the spelling only: "int" is a valid identifier here and has to be caught by
// IsReservedWord, and names the generated class uses by IsTakenByGeneratedCode. Empty text and
// malformed UTF-8 give false.
bool IsCppIdentifier(const std::string& name) {
  std::vector<char32_t> cps;
  if (name.empty() || !DecodeUtf8(name, cps)) return false;
  for (size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i];
    const bool ascii = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    const bool digit = c >= '0' && c <= '9';
    // '$' is accepted although standard C++ does not list it among identifier characters. A digit
    // in first place goes on to the next test and fails there, being below 0x80: "价1" passes, "1价"
    // does not.
    if (ascii || (digit && i > 0)) continue;
    if (c < 0x80 || !AllowedInIdentifier(c) || (i == 0 && CombiningMark(c))) return false;
  }
  return true;
}

namespace {

// Object-like and function-like macros defined once the run-time's headers
// are included, listed at build time with the toolchain that builds modules.
const char* const kHeaderMacros[] = {
#include "header_macros.inc"
};

// Names of the run-time the generated class inherits or its code calls, and
// the class's generated methods and members.
const char* const kRuntimeNames[] = {
    // generated methods and the debug-trace helpers
    "Calculate", "InitVar", "FirstInitVar", "ClearFormulaData", "IntoValueInit", "SetFormlaVarString",
    "SetFormlaVar", "OutputVar", "SetFormulaName", "UserSetMap", "g_callBackInfo", "printfInlineVar",
    "clearCallBackInfo", "debugCallBackInfo", "LoopTurn", "LoopLook", "kLoopTurnsPerLook", "m_loopTurnsLeft",
    // the base classes
    "FormulaBase", "FormulaTemplate", "FunTemplate", "FormulaDataFunClass", "SysFunction",
    // types the generated text names
    "Numeric", "Integer", "Bool", "String", "NumericRef", "BoolRef", "StringRef", "NumericSeries",
    "BoolSeries", "StringSeries", "NumericArray", "BoolArray", "StringArray", "NumericArrayRef",
    "BoolArrayRef", "StringArrayRef", "StringTypeMap1", "StringTypeMap", "TimeValueTypeMap", "KBarTypeMap",
    "FormulaDataFunClassVec", "IconTypeVec", "TradeTypeVec", "TimeValueTypeVec", "KBarTypeVec",
    "StringTypeVec", "lpDebugFun", "size_t", "std", "COMPARE_TYPE", "HR_TYPE", "TickValue", "CurveType",
    "IconType", "StringType", "TradeType",
    // free names of the run-time and the C library used by generated code
    "COMPARE_LESS", "COMPARE_LESS_EQUAL", "COMPARE_GREATER", "COMPARE_GREATER_EQUAL", "COMPARE_EQUAL",
    "COMPARE_NOT_EQUAL", "DoubleToInt", "ForStepUp", "ForStepDown", "ERR_NUM", "True", "False", "m_Null", "EPSINON", "fabs", "atan", "exp",
    "log", "pow", "sqrt", "fmod", "snprintf", "sprintf", "memset", "strlen",
    // members of the base classes
    "A_BuyAvgPrice", "A_BuyPosition", "A_SellAvgPrice", "A_SellPosition", "A_TodayBuyPosition",
    "A_TodaySellPosition", "A_TotalPosition", "Abs", "Acos", "Acosh", "Asin", "Asinh", "Atan", "Atan2",
    "Atanh", "Black", "Blue", "BookTrade", "Bs", "BsLeft", "BsRight", "Buy", "BuyToCover", "CanTrade",
    "Ceiling", "ClearPosition", "ClearSelf", "CloseAllAtBid", "Combin", "Commentary", "Cos", "Cosh", "Ctan",
    "CurrentDate", "Cyan", "DarkBrown", "DarkCyan", "DarkGray", "DarkGreen", "DarkMagenta", "DarkRed",
    "DarkYellow", "Data", "DataSize", "DataVec", "DateAdd", "DateDiff", "DateTimeToString", "DateToString",
    "DayFromDateTime", "DefaultColor", "Double_Compare", "DrawIcon", "DrawKLine", "DrawMarkText",
    "DrawPicture", "DrawStickLine", "Even", "Exact", "Execute", "Exp", "Fact", "FileAppend", "FileDelete",
    "FirstDataBarCount", "Floor", "FormulaLayout", "FracPart", "Friday", "GetDataStatus", "GetIndicatorValue",
    "GetUpdateStatus", "Green", "HourFromDateTime", "IconIdFromName", "Init", "InsertDataAuto",
    "InsertDataCarry", "InClosingWindow", "IntPart", "KDataBind", "KDataUBind", "Left", "Len", "LightGray", "Ln", "Log",
    "LogicBuy", "LogicBuyAvgPrice", "LogicBuyPosition", "LogicBuyToCover", "LogicSell", "LogicSellAvgPrice",
    "LogicSellPosition", "LogicSellShort", "Lower", "Magenta", "MakeDate", "MakeDateTime", "MakeHisTradeData",
    "MakeTime", "MarketPosition", "MarketPositionStatus", "Mid", "MilliSecond", "MilliSecondFromDateTime",
    "MinMove", "MinuteFromDateTime", "Mod", "Monday", "MonthFromDateTime", "Neg", "Ns", "NsLeft", "NsRight",
    "Odd", "OneJump", "Pi", "PlotBool", "PlotNumeric", "PlotPending", "PlotString", "PositionStatus", "Power",
    "PriceScale", "Q_AskPrice", "Q_AskVol", "Q_BidPrice", "Q_BidVol", "Q_Last", "Q_LastVol", "Rand", "Red",
    "ReleaseData", "ReturnHandle", "Rgb", "Right", "Round", "RoundDown", "RoundUp", "RuntimeRevision",
    "Saturday", "SecondFromDateTime", "Sell", "SellShort", "SetInitMoney", "SetLineStyle", "SetMap",
    "SetNumToNS", "SetSeriesValue", "Sign", "Sin", "Sinh", "Sound", "Sqr", "Sqrt", "StringToDate",
    "StringToDateTime", "StringToTime", "Sunday", "SystemDateTime", "Tan", "Tanh", "Text", "Thursday",
    "TimeDiff", "TimeToString", "Trace", "Trim", "Tuesday", "UnPlot", "Upper", "ValidLeadingValue", "Value",
    "Wednesday", "Weekday", "WeekdayFromDateTime", "White", "WriteFormulaLog", "YearFromDateTime", "Yellow",
    "formula_data_fun_class_Vec", "formula_data_fun_class_Vec_ptr", "kbar_type_map", "kbar_type_map_ptr",
    "m_CommentaryMap", "m_CommentaryMap_ptr", "m_DataIndex", "m_DebugFunPtr", "m_Infinite", "m_IntoValue",
    "m_IsEnableTrade", "m_PolicyId", "m_SysFunPtr", "m_VarVec", "m_boolSink", "m_dModalLongPositionAvgPrice",
    "m_dModalShortPositionAvgPrice", "m_drawSequence", "m_emptyData", "m_fomulaChName", "m_fomulaName",
    "m_formulaAutoTradeParam", "m_handleDatahrType", "m_hrType", "m_iconTypeVec", "m_iconTypeVecPtr",
    "m_initMoney", "m_isUpdate", "m_isUpdate_ptr", "m_lastClearRequest", "m_logicPositionLongCount",
    "m_logicPositionShortCount", "m_numericSink", "m_plotAcceptedNames", "m_randEngine", "m_randLastT",
    "m_runtimeRevision", "m_strCompileEngineVer", "m_strImportIndicator", "m_strIndicatorVec", "m_strVarVec",
    "m_stringSink", "m_tradeDataVec", "m_unboundData", "m_useMoney", "string_type_map", "string_type_map_ptr",
    "time_Value_type_map", "time_Value_type_map_ptr",
    "ComparableOperand", "FirstData", "InputSeries", "PlotLine", "PlotLineOf", "PlotPoints", "ReadOwnerSeries",
    "PlotPoint", "ReserveLikeBars", "m_ownerSeries", "m_plotLines", "m_plotNext", "SeriesInput", "StoreInput", "OwnerInput", "m_ownerInput",
    "ReadsOwnerSeries", "StoreInputInline", "FindPlotLine", "FormulaPass", "FormulaPassLink", "m_pass", "FindPlotPoints", "SamePlotName", "SpillPlots", "m_plotSpill", "SetPlotLineMap",
    "FollowInPlace", "NewestBarPrice", "ExecuteAs", "RunPass",
    // the filters and exits of generated strategies
    "CallAuctionFilter", "FilterTime", "ClearAllPosition", "AvgEntryPrice", "A_OnePositionProfitLoss",
    "A_PositionProfitLoss", "A_OnePositionProfitLossPercent", "A_PositionProfitLossPercent", "CloseProfitLoss",
    "tijiprofit", "BestGainOf", "ExitRuleBest", "m_positionSerial", "m_exitRuleBest"};

// Members that maths calls are hoisted into: "pow_", "pow_2", ...
bool IsHoistedMember(const std::string& name) {
  for (const char* f : {"fabs", "atan", "exp", "log", "pow", "sqrt"}) {
    const std::string head = std::string(f) + "_";
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. "my_pow_2" is not taken for a hoisted member.
    if (name.rfind(head, 0) != 0) continue;
    // Starting from true lets a bare "pow_" count with no digits after it; "pow_x" turns it false
    // and the search moves on to the next head.
    bool digits = true;
    for (size_t i = head.size(); i < name.size(); ++i) digits = digits && name[i] >= '0' && name[i] <= '9';
    if (digits) return true;
  }
  return false;
}

}  // namespace

// Tells whether a script name would collide with something in the generated C++. The tests go from
// naming patterns to the fixed lists; the lists compare exact case, since C++ names that differ in
// case do not collide. Names the run-time gains must be added to kRuntimeNames, or a script
// variable could hide or clash with them.
bool IsTakenByGeneratedCode(const std::string& name) {
  // C++ reserves names with a double underscore anywhere, and names that begin with an underscore
  // and a capital letter, for the implementation.
  if (name.find("__") != std::string::npos) return true;
  if (name.size() >= 2 && name[0] == '_' && name[1] >= 'A' && name[1] <= 'Z') return true;
  if (name.find("_syntaxtag") != std::string::npos || IsHoistedMember(name)) return true;
  for (const char* m : kHeaderMacros)
    if (name == m) return true;
  for (const char* n : kRuntimeNames)
    if (name == n) return true;
  // The translation itself is not wanted here, only whether there is one. Case is ignored, so
  // "close" and "CLOSE" are both taken, unlike in the lists above.
  std::string ignored;
  if (LookupBuiltinWord(name, true, ignored)) return true;
  // Data, Data1 ... Data99999 read as data sources.
  if (name.size() >= 4 && name.size() <= 9 && name.compare(0, 4, "Data") == 0) {
    // Plain "Data" leaves this true because the loop has nothing to test. "Data12" is taken,
    // "DataX" is not, and "Data123456" has ten characters and never gets here.
    bool digits = true;
    for (size_t i = 4; i < name.size(); ++i) digits = digits && name[i] >= '0' && name[i] <= '9';
    if (digits) return true;
  }
  return false;
}

// Groups type codes by how their values are handled. String arrays count as Array, not Text,
// because the container decides. Everything not listed is Number, including the Bool and integer
// types, and also "void" and unknown codes, so a new type that is no number needs a case of its
// own.
ValueKind ValueKindOf(int c) {
  switch (c) {
    case kString: case kStringRef: case kStringSeries: case kGlobalString:
      return ValueKind::Text;
    case kBoolArray: case kBoolArrayRef: case kNumericArray: case kNumericArrayRef: case kStringArray:
    case kStringArrayRef: case kGlobalNumericArray:
      return ValueKind::Array;
    case kIndicator:
      return ValueKind::Indicator;
    default:
      return ValueKind::Number;
  }
}

// Gives the type of one element of a series or array: kStringSeries yields kString, kBoolArrayRef
// yields kBool. Numeric series and arrays, kGlobalNumericArray among them, reach the default.
// Single-value types have no case, so kString itself would yield kNumeric; the argument should be
// a series or array type.
int ElementTypeOf(int c) {
  switch (c) {
    case kBoolSeries: case kBoolArray: case kBoolArrayRef: return kBool;
    case kStringSeries: case kStringArray: case kStringArrayRef: return kString;
    default: return kNumeric;
  }
}

// The Bool types count as integers, the series and reference forms included, while kNumeric and
// its relatives do not.
bool IsIntegerType(int c) {
  return c == kBool || c == kBoolRef || c == kBoolSeries || c == kInteger || c == kInt || c == kGlobalBool;
}

// "int" is also in kReservedWords, so IsReservedWord is true for it as well; a caller that wants
// to let it through has to ask here too.
bool IsReservedException(const std::string& name, bool ignoreCase) {
  return NameEquals(name, "int", ignoreCase);
}

// Case is always ignored, so "SQRT" finds Sqrt. On a miss `out` is not touched. The C++ names used
// here are the same six that IsHoistedMember lists; a function with a new C++ name must be added
// there as well, or its hoisted members would not be recognised as taken.
bool LookupMathFunction(const std::string& name, MathFunctionInfo& out) {
  struct Row {
    const char* script;
    const char* cpp;
    std::vector<const char*> params;
  };
  // Sqr has no C++ function of its own: its second parameter is the fixed text "2", so it becomes
  // pow(x, 2), while Power leaves both parameters open.
  static const std::vector<Row> rows = {{"Abs", "fabs", {"x"}},       {"Atan", "atan", {"x"}},
                                        {"Exp", "exp", {"x"}},        {"Ln", "log", {"x"}},
                                        {"Power", "pow", {"x", "y"}}, {"Sqr", "pow", {"x", "2"}},
                                        {"Sqrt", "sqrt", {"x"}}};
  for (const Row& r : rows) {
    if (!NameEquals(name, r.script, true)) continue;
    out.strCppName = r.cpp;
    // The caller may pass a structure used before; without this the parameters of the earlier
    // function would stay in front of the new ones.
    out.vecParam.clear();
    for (const char* p : r.params) out.vecParam.push_back({kNumeric, p, ""});
    out.nReturnType = kNumeric;
    return true;
  }
  return false;
}

}  // namespace scriptcc
