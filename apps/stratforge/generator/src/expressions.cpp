// Conditions of catalogue indicators: what the catalogue holds of an
// indicator, its declarations, parameters and call, and each condition as a
// boolean variable of the script.
#include <cstdio>
#include <cstdlib>

#include "foundation/log.h"
#include "foundation/text.h"
#include "generator_text.h"
#include "stratforge/generator/auto_creat_indicator.h"

namespace AUTO_CREAT_INDICATOR {

namespace {

// Entry i belongs to kOperators[i], so both tables must keep the same order and length. The last
// two take one operand, the others two, and each format brings its own closing semicolon.
constexpr const char* kFormats[9] = {"CrossOver(%s,%s);", "CrossUnder(%s,%s);", " (%s>=%s);", " (%s<=%s);",
                                     " (%s==%s);",        " (%s>%s);",          " (%s<%s);",  "TurnUp(%s,2);",
                                     "TurnDown(%s,2);"};

// A catalogue list piece: its no-break spaces read as blanks.
std::string Piece(const std::string& text) { return Str_ReplaceAll(text, "\xC2\xA0", " "); }

// printf-like filling of the "%s" of a format with `args`, in order (no buffer, nothing cut).
std::string Fill(const std::string& format, std::initializer_list<std::string> args) {
  // Missing arguments leave nothing in place of their "%s" and surplus ones are ignored.
  // "CrossOver(%s,%s);" with a[1] and b[1] gives "CrossOver(a[1],b[1]);", and "%%" gives a single
  // "%".
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      if (arg != args.end()) out += *arg++;
      ++i;
    } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace

// Empty text means the word is no operator; QryIndicatorData uses that to decide whether to ask
// the catalogue.
std::string OperatorExpressionFormat(const std::string& op) {
  for (int i = 0; i < 9; ++i)
    if (op == kOperators[i]) return kFormats[i];
  return {};
}

// The name is matched without regard to case. Fields are read by position from "select *", so the
// indices depend on the column order of the Function table.
bool AutoCreatIndicator::QrySysFuncInfo(const std::string& name, ScriptFuncInfo& row, std::string& paramNames) {
  if (!m_systemDb.IsOpen()) return false;
  if (!m_systemDb.ExcuteQuery("select * from Function where upper(displayname)=upper(?)", {name})) return false;
  if (!m_systemDb.HasRecord()) {
    m_systemDb.Finalize();
    return false;
  }
  m_systemDb.GetFieldString(0, row.funcname);
  m_systemDb.GetFieldInt(1, row.type);
  m_systemDb.GetFieldString(2, row.filename);
  m_systemDb.GetFieldInt(3, row.compiled);
  m_systemDb.GetFieldInt(6, row.returnType);
  m_systemDb.GetFieldString(7, row.displayname);
  m_systemDb.GetFieldInt(11, row.sub_type);
  m_systemDb.GetFieldInt(12, row.isMain);
  m_systemDb.GetFieldString(13, row.detailInfo);
  // The parameter names have no place in ScriptFuncInfo and are handed back separately.
  m_systemDb.GetFieldString(5, paramNames);
  m_systemDb.Finalize();
  return true;
}

// Returns 1 when found, 0 when the query fails or has no row, and -1 when the catalogue is not
// open; callers treat 0 and -1 differently. Lines and operands are appended, so `info` should come
// in fresh.
int AutoCreatIndicator::QryIndicatorData(const std::string& text, IndicatorCallInfo& info) {
  // Operators share this lookup and are answered before the database is touched, so
  // MakeConditionExpr gets their formats even with the catalogue closed.
  if (const std::string format = OperatorExpressionFormat(text); !format.empty()) {
    info.strCallFormat = format;
    return 1;
  }
  if (!m_systemDb.IsOpen()) return -1;
  constexpr const char* kOrigin = "AUTO_CREAT_INDICATOR::AutoCreatIndicator::QryIndicatorData";
  if (!m_systemDb.ExcuteQuery("select * from FunCall where DisplayName=?", {text})) {
    Log_Default(kOrigin, "读取FunCall数据库错误\n");
    return 0;
  }
  if (!m_systemDb.HasRecord()) {
    Log_Default(kOrigin, "读取FunCall数据库没有'%s'记录\n", text.c_str());
    return 0;
  }
  std::string lines, operands;
  m_systemDb.GetFieldString(2, info.strCallFormat);
  m_systemDb.GetFieldString(3, lines);
  m_systemDb.GetFieldString(6, operands);
  // The statement is finished before QrySysFuncInfo below runs its own query on the same database
  // object.
  m_systemDb.Finalize();
  for (const std::string& line : Split(lines, "|")) info.vecLines.push_back(Piece(line));
  if (!operands.empty())
    for (const std::string& operand : Split(operands, "|")) info.vecOperands.push_back(Piece(operand));
  // This query also fills in the parameter names, for any indicator it finds. The price names are
  // added only for a main-chart one, and after its own lines; MakeIndicatorDeclaration relies on
  // that order to know where the own lines end.
  ScriptFuncInfo row;
  if (QrySysFuncInfo(text, row, info.strParamNames) && row.isMain != 0)
    for (const char* price : kPriceNames) info.vecLines.emplace_back(price);
  return 1;
}

// Returns 1 even when the query fails or finds no row, leaving the lists as they were; only a
// closed catalogue gives -1. Pieces are appended, which is why GetIndicatorOperateData clears both
// lists first.
int AutoCreatIndicator::MakeIndicatorData(const std::string& name, std::vector<std::string>& list1,
                                          std::vector<std::string>& list2) {
  if (!m_systemDb.IsOpen()) return -1;
  if (!m_systemDb.ExcuteQuery("select * from FunCall where DisplayName=?", {name})) {
    Log_Default("AUTO_CREAT_INDICATOR::AutoCreatIndicator::MakeIndicatorData", "读取FunCall数据库错误\n");
    return 1;
  }
  if (m_systemDb.HasRecord()) {
    std::string a, b;
    m_systemDb.GetFieldString(4, a);
    m_systemDb.GetFieldString(5, b);
    if (!a.empty())
      for (const std::string& piece : Split(a, "|")) list1.push_back(Piece(piece));
    if (!b.empty())
      for (const std::string& piece : Split(b, "|")) list2.push_back(Piece(piece));
  }
  m_systemDb.Finalize();
  return 1;
}

std::string AutoCreatIndicator::GetIndicatorOperateData(const std::string& name, const std::vector<int>& values,
                                                        std::vector<std::string>& lines,
                                                        std::vector<std::string>& operands,
                                                        std::vector<std::string>& operators,
                                                        std::vector<std::string>& list1,
                                                        std::vector<std::string>& list2) {
  IndicatorCallInfo info;
  // Only a row found counts: a catalogue that cannot be read gives no call text.
  if (QryIndicatorData(name, info) != 1) return {};
  // From here on `lines`, `operators` and the two lists are replaced, but `operands` is added to,
  // so a caller that reuses it keeps the earlier ones.
  lines = info.vecLines;
  operands.insert(operands.end(), info.vecLines.begin(), info.vecLines.end());
  operands.insert(operands.end(), info.vecOperands.begin(), info.vecOperands.end());
  operators.assign(std::begin(kOperators), std::end(kOperators));
  list1.clear();
  list2.clear();
  MakeIndicatorData(name, list1, list2);
  if (values.empty()) return name + "()";
  std::string joined;
  // The comma goes before each value but the first: 5 and 10 give "5,10", and with the name MA the
  // call reads "MA(5,10)".
  for (std::size_t i = 0; i < values.size(); ++i) joined += (i ? "," : "") + std::to_string(values[i]);
  return name + "(" + joined + ")";
}

// ChangeStringToShowMap uses this to choose between an indicator condition and an option formula.
bool AutoCreatIndicator::IsIndicatorCall(const std::string& call) {
  if (call.empty()) return false;
  std::string name, values;
  SplitIndicatorCall(call, name, values);
  IndicatorCallInfo info;
  // A catalogue that cannot be read drops no stored condition (-1 keeps it).
  return QryIndicatorData(name, info) != 0;
}

void AutoCreatIndicator::SetIndicatorNameMap(const std::string& call) {
  std::string name, values;
  SplitIndicatorCall(call, name, values);
  m_indicatorNameMap[call] = name + "|" + values;
}

// Writes one indicator call into the script. `k` is the suffix of its line variables and `j` the
// number in its parameter names. With k "2", the line DIFF gives "Numeric DIFF2;", "NumericSeries
// DIFF2Series;" and the statement "DIFF2Series=DIFF2;".
void AutoCreatIndicator::MakeIndicatorDeclaration(const std::string& call, const std::string& k, int j,
                                                  std::vector<std::string>& declarations, std::string& params,
                                                  std::vector<std::string>& calls) {
  SetIndicatorNameMap(call);
  // This map from line name to series name is what MakeConditionExpr looks operands up in, so the
  // declaration of a call must be made before its conditions.
  std::map<std::string, std::string>& lineMap = m_lineMaps[call];
  std::string name, valueText;
  SplitIndicatorCall(call, name, valueText);
  IndicatorCallInfo info;
  QryIndicatorData(name, info);
  std::vector<std::string> values, paramNames;
  std::string prefix;
  if (!valueText.empty()) {
    values = Split(valueText, ",");
    paramNames = Split(info.strParamNames, ",");
    // The prefix is the call up to its first blank or bracket, whichever comes first:
    // "MACD(12,26)" gives "MACD".
    prefix = call.substr(0, call.find(' '));
    if (prefix.find('(') != std::string::npos) prefix = prefix.substr(0, prefix.find('('));
  }
  std::string series, outputs;
  for (const std::string& line : info.vecLines) {
    // The price names stand behind the indicator's own lines and are not outputs of the call, so
    // they get no variables.
    if (line == kPriceNames[0]) break;
    const std::string v = line + k;
    const std::string s = v + "Series";
    declarations.push_back("Numeric " + v + ";");
    declarations.push_back("NumericSeries " + s + ";");
    series += s + "=" + v + ";\r\n";
    lineMap[line] = s;
    outputs += v + ",";
  }
  // Drops the trailing comma; the test is needed because pop_back on an empty string is undefined.
  if (!outputs.empty()) outputs.pop_back();
  std::string paramList;
  if (!values.empty() && !info.strParamNames.empty()) {
    // The catalogue's names set the count, not the values: a missing value becomes 0 and a surplus
    // one is dropped. With prefix MA, j 1, names N1,N2 and the single value 5, the script gets
    // MA1_N1(5) and MA1_N2(0).
    for (std::size_t i = 0; i < paramNames.size(); ++i) {
      const std::string p = prefix + std::to_string(j) + "_" + paramNames[i];
      paramList += p + ",";
      params += "Numeric " + p + "(" + (i < values.size() ? values[i] : std::string("0")) + ");\r\n";
    }
    if (!paramList.empty()) paramList.pop_back();
  }
  // The format takes the parameters first and the outputs second. Without values the outputs must
  // fill the first "%s", so no empty parameter list is passed.
  const std::string statement =
      valueText.empty() ? Fill(info.strCallFormat, {outputs}) : Fill(info.strCallFormat, {paramList, outputs});
  calls.push_back(statement + "\r\n" + series + "\r\n" + "\r\n");
  // Done for every call, main-chart or not, and after the own lines, so a price name always leads
  // to its price series.
  for (int i = 0; i < 5; ++i) lineMap[kPriceNames[i]] = kPriceSeries[i];
}

// The last piece is the condition's index and is left out of the shown text: pieces A, B, C, 3
// with variable option5 show "ABC=" and the value of option5. With the option off the result is
// empty.
std::string AutoCreatIndicator::MakeCommentary(const std::vector<std::string>& pieces, const std::string& g,
                                               const std::string& label) {
  if (m_option.nVar1 == 0) return {};
  const std::string kind = Str_ReplaceAll(label, "//", "");
  std::string text;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) text += pieces[i];
  return "Commentary(\"" + kind + " " + text + "=\"+Text(" + g + "));";
}

// Each change reads "line#operator#right operand#index", or "line#operator#index" for an operator
// with one operand. With usePreBar 1 and the CrossOver format, DIFF and DEA stored as DIFF2Series
// and DEA2Series give "option7=CrossOver(DIFF2Series[1],DEA2Series[1]);".
int AutoCreatIndicator::MakeConditionExpr(const std::vector<std::string>& changes, const std::string& call,
                                          const std::string& label, std::vector<std::string>& declarations,
                                          std::vector<std::string>& conditions, std::vector<std::string>& names) {
  std::map<std::string, std::string>& lineMap = m_lineMaps[call];
  // The first price name is always read on the current bar; other lines move to the previous bar
  // when usePreBar is 1.
  const auto bar = [this](const std::string& line) {
    return line == kPriceNames[0] ? "[0]" : (m_option.usePreBar == 1 ? "[1]" : "[0]");
  };
  for (const std::string& change : changes) {
    const std::string k = NextVarIndex();
    const std::vector<std::string> pieces = Split(change, "#");
    const std::string op = pieces.size() > 1 ? pieces[1] : std::string();
    const std::string left = lineMap[pieces[0]] + bar(pieces[0]);
    const std::string g = "option" + k;
    names.push_back(g);
    declarations.push_back("Bool " + g + ";");
    IndicatorCallInfo info;
    QryIndicatorData(op, info);
    std::string expression;
    if (pieces.size() == 4) {
      // Looked up with find, as operator[] would add an empty entry for a number or an unknown
      // word.
      const auto it = lineMap.find(pieces[2]);
      std::string right;
      if (it != lineMap.end() && !it->second.empty()) {
        right = it->second + (pieces[2].find(kPriceNames[0]) != std::string::npos
                                  ? "[0]"
                                  : (m_option.usePreBar == 1 ? "[1]" : "[0]"));
      } else if (IsNumberText(pieces[2])) {
        // A number is a constant and takes no bar index.
        right = pieces[2];
      }
      // A right operand that is neither a line nor a number is no script text.
      if (right.empty())
        Log_Default("AUTO_CREAT_INDICATOR::AutoCreatIndicator::MakeConditionExpr", "右操作数无效 %s\n",
                    pieces[2].c_str());
      else
        expression = Fill(info.strCallFormat, {left, right});
    } else if (pieces.size() == 3) {
      expression = Fill(info.strCallFormat, {left});
    }
    conditions.push_back(g + "=" + expression);
    // Pushed even when empty, so each condition always adds two entries to `conditions`: its
    // statement and its commentary.
    conditions.push_back(MakeCommentary(pieces, g, label));
  }
  return 1;
}

}  // namespace AUTO_CREAT_INDICATOR
