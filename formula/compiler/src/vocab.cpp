// Vocabulary tables of the language (see vocab.h). The Chinese keyword table is
// kept in its listed order explicitly: that order decides which replacement
// runs first and which script word an error message shows.
#include "vocab.h"

#include <array>
#include <map>

#include "text.h"

namespace scriptcc {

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

bool IsChineseKeyword(const std::string& name, bool ignoreCase) {
  for (const auto& [key, repl] : ChineseKeywordTable())
    if (NameEquals(name, repl, ignoreCase) || NameEquals(name, key, ignoreCase)) return true;
  return false;
}

std::string MapTypeWord(const std::string& text) {
  for (const auto& [key, repl] : ChineseKeywordTable())
    if (key == text) return repl;
  return text;
}

std::string TranslateLogicOperator(const std::string& word) {
  static const std::map<std::string, std::string> table = {
      {"and", " && "}, {"And", " && "}, {"or", " || "}, {"Or", " || "}, {"not", " != "}, {"<>", " != "}};
  auto it = table.find(word);
  return it == table.end() ? word : it->second;
}

static const std::map<std::string, std::string>& DataSeriesAliasTable() {
  static const std::map<std::string, std::string> t = {{"CloseD", "Data(0).Close"},
                                                       {"OpenD", "Data(0).Open"},
                                                       {"HighD", "Data(0).High"},
                                                       {"LowD", "Data(0).Low"},
                                                       {"VolD", "Data(0).Vol"}};
  return t;
}

static const std::map<std::string, std::string>& BarSeriesCallTable() {
  static const std::map<std::string, std::string> t = {{"Close", "Close(0)"}, {"Open", "Open(0)"},
                                                       {"High", "High(0)"},   {"Low", "Low(0)"},
                                                       {"Vol", "Vol(0)"},     {"Time", "Time(0)"}};
  return t;
}

static const std::map<std::string, std::string>& DataMemberTable() {
  static const std::map<std::string, std::string> t = {
      {"Close", "Data(0).Close"}, {"Open", "Data(0).Open"}, {"High", "Data(0).High"},
      {"Time", "Data(0).Time"},   {"Low", "Data(0).Low"},   {"Vol", "Data(0).Vol"}};
  return t;
}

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

int LookupSeriesWord(const std::string& word, SeriesWordResult& out, int mode) {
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

bool TranslateDataMember(const std::string& word, std::string& out) {
  auto it = DataMemberTable().find(word);
  out = it == DataMemberTable().end() ? word : it->second;
  return it != DataMemberTable().end();
}

bool IsDataMember(const std::string& word) { return DataMemberTable().count(word) != 0; }

bool LookupBuiltinWord(const std::string& word, bool ignoreCase, std::string& out) {
  for (const auto& [key, repl] : BuiltinWordTable())
    if (NameEquals(word, key, ignoreCase)) {
      out = repl;
      return true;
    }
  return false;
}

std::string BarSeriesCall(const std::string& member) {
  auto it = BarSeriesCallTable().find(member);
  return it == BarSeriesCallTable().end() ? std::string() : it->second;
}

bool IsTrueRangeFunction(const std::string& name) {
  return name == "TrueHigh" || name == "TrueLow" || name == "TrueRange";
}

bool IsPlotCallAccepted(const std::string& name, int argCount) {
  static const std::array<std::pair<const char*, int>, 3> table = {
      {{"PlotNumeric", 2}, {"PlotBool", 2}, {"PlotString", 2}}};
  for (const auto& [n, least] : table)
    if (name == n && argCount >= least) return true;
  return false;
}

static const std::array<const char*, 23> kTypeNames = {
    "void",      "Bool",         "BoolRef",      "BoolSeries",      "Numeric",       "NumericRef",
    "NumericSeries", "String",   "StringRef",    "StringSeries",    "Integer",       "Indicator",
    "GlobalNumeric", "int",      "BoolArray",    "BoolArrayRef",    "NumericArray",  "NumericArrayRef",
    "StringArray", "StringArrayRef", "GlobalString", "GlobalBool",  "GlobalNumericArray"};

int TypeCodeFromName(const std::string& name) {
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (NameEquals(name, kTypeNames[i], true)) return static_cast<int>(i);
  return 0;
}

std::string TypeNameFromCode(int code) {
  if (code < 0 || code >= static_cast<int>(kTypeNames.size())) return {};
  return kTypeNames[static_cast<size_t>(code)];
}

bool IsSeriesType(int c) { return c == kBoolSeries || c == kNumericSeries || c == kStringSeries; }
bool IsRefType(int c) { return c == kBoolRef || c == kNumericRef || c == kStringRef; }
bool IsArrayType(int c) {
  return c == kBoolArray || c == kNumericArray || c == kStringArray || c == kGlobalNumericArray;
}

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

int ParamManageFromText(const std::string& t) { return t == "PARAM_MANAGE_NOCHECK" ? 1 : 0; }

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
      if (!IsDigit(text.front()) || !IsDigit(text.back())) return false;
      for (char c : text)
        if (!IsDigit(c) && c != '.') return false;
      return true;
    }
    case kString:
    case kStringSeries:
    case kStringArray:
      return text.empty() || (text.front() == '"' && text.back() == '"');
    default:
      return true;
  }
}

static const std::array<const char*, 63> kReservedWords = {
    "asm", "default", "float", "operator", "static_cast", "union", "auto", "delete", "for",
    "private", "struct", "unsigned", "bool", "do", "friend", "protected", "switch", "using",
    "break", "double", "goto", "public", "template", "virtual", "case", "dynamic_cast", "if",
    "register", "this", "void", "catch", "else", "inline", "reinterpret_cast", "throw",
    "volatile", "char", "enum", "int", "return", "true", "wchar_t", "class", "explicit", "long",
    "short", "try", "while", "const", "export", "mutable", "signed", "typedef", "const_cast",
    "extern", "namespace", "sizeof", "typeid", "continue", "false", "new", "static", "typename"};

bool IsReservedWord(const std::string& name, bool ignoreCase) {
  for (const char* w : kReservedWords)
    if (NameEquals(name, w, ignoreCase)) return true;
  return false;
}

bool IsReservedException(const std::string& name, bool ignoreCase) {
  return NameEquals(name, "int", ignoreCase);
}

bool LookupMathFunction(const std::string& name, MathFunctionInfo& out) {
  struct Row {
    const char* script;
    const char* cpp;
    std::vector<const char*> params;
  };
  static const std::vector<Row> rows = {{"Abs", "fabs", {"x"}},       {"Atan", "atan", {"x"}},
                                        {"Exp", "exp", {"x"}},        {"Ln", "log", {"x"}},
                                        {"Power", "pow", {"x", "y"}}, {"Sqr", "pow", {"x", "2"}},
                                        {"Sqrt", "sqrt", {"x"}}};
  for (const Row& r : rows) {
    if (!NameEquals(name, r.script, true)) continue;
    out.strCppName = r.cpp;
    out.vecParam.clear();
    for (const char* p : r.params) out.vecParam.push_back({kNumeric, p, ""});
    out.nReturnType = kNumeric;
    return true;
  }
  return false;
}

}  // namespace scriptcc
