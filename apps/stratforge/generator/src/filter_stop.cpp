// The time filters and stop rules of a strategy as script text.
#include "foundation/log.h"
#include "stratforge/generator/auto_creat_indicator.h"

namespace AUTO_CREAT_INDICATOR {

namespace {
// Entries of this name block trading; any other name that parses is treated as a closing period.
constexpr const char* kNoTrade = "不交易时段";
// Ends in a comma like the real pairs, so the comma removed at the end is there in either case.
constexpr const char* kPadPair = "\"00:00:00\",\"00:00:00\",";

// "hh:mm:ss", two digits each: the only time text that goes into the script.
bool IsTimeOfDay(const std::string& t) {
  // The length is tested first, which makes the fixed positions below valid.
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return false;
  for (const int i : {0, 1, 3, 4, 6, 7})
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

bool IsWholeNumber(const std::string& t) {
  // Nine digits stay below 2147483647, so the text fits a 32-bit integer.
  if (t.empty() || t.size() > 9) return false;
  for (const char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// A word that goes between quotes in the script: no quote, backslash or line end.
bool IsQuotable(const std::string& t) { return t.find_first_of("\"\\\r\n") == std::string::npos; }
}  // namespace

bool AutoCreatIndicator::MakeFilterTime() {
  // Cleared before anything can return, so a strategy whose filters were removed does not keep the
  // text of an earlier run.
  m_noTradeText.clear();
  m_clearPositionText.clear();
  if (m_timeFilters.empty()) return false;
  std::string noTrade = "if(!FilterTime(\"不交易时段\",";
  std::string clear = "//清仓条件\r\nif(FilterTime(\"清仓时段\",";
  int noTradeCount = 0;
  int clearCount = 0;
  for (const std::string& entry : m_timeFilters) {
    std::string name, start, end;
    if (!ParseTimeFilterText(entry, name, start, end) || !IsTimeOfDay(start) || !IsTimeOfDay(end)) {
      // Never a period of empty times: the entry is left out, and said.
      Log_Default("AUTO_CREAT_INDICATOR::AutoCreatIndicator::MakeFilterTime", "时间设置无效,未生成: %s\n",
                  entry.c_str());
      continue;
    }
    const std::string pair = "\"" + start + "\",\"" + end + "\",";
    if (name == kNoTrade) {
      noTrade += pair;
      ++noTradeCount;
    } else {
      clear += pair;
      ++clearCount;
    }
  }
  // Each list is filled up to three pairs: one real period gets two padding pairs. More than three
  // periods are all written, without padding.
  for (int i = noTradeCount; i < 3; ++i) noTrade += kPadPair;
  for (int i = clearCount; i < 3; ++i) clear += kPadPair;
  noTrade.pop_back();
  clear.pop_back();
  noTrade += "))\r\n";
  clear += "))  ClearAllPosition();\r\n";
  // A list with padding only is not written. The result is true whenever there were entries, even
  // if each was left out, so the texts and not the result tell what was made.
  if (noTradeCount > 0) m_noTradeText = noTrade;
  if (clearCount > 0) m_clearPositionText = clear;
  return true;
}

bool AutoCreatIndicator::MakeProfitLoss() {
  m_stopBlock.clear();
  if (m_profitLosses.empty()) return false;
  std::string block = "//止盈止损条件\r\nif(MarketPosition() != 0)\r\n{\r\n";
  int n = 0;
  for (const std::string& entry : m_profitLosses) {
    std::string kind, unit, basis;
    int value = 0;
    // The basis is checked only for 梯级平仓, the one kind that writes it into the script; for the
    // others it is merely compared.
    if (!ParseProfitLossText(entry, kind, value, unit, basis) || !IsQuotable(kind) || !IsQuotable(unit) ||
        (kind == "梯级平仓" && !IsWholeNumber(basis))) {
      // Never a rule of another entry's value: left out, and said.
      Log_Default("AUTO_CREAT_INDICATOR::AutoCreatIndicator::MakeProfitLoss", "止盈止损设置无效,未生成: %s\n",
                  entry.c_str());
      continue;
    }
    // The number rises only for accepted entries, so left-out ones make no gap in the variable
    // names.
    const std::string v = "ProfitLossOption" + std::to_string(n++);
    block += "Bool " + v + ";\r\n";
    if (kind == "梯级平仓") {
      block += v + "=tijiprofit(MarketPosition(),AvgEntryPrice()," + std::to_string(value) + "," + basis + ");\r\n";
    } else {
      const bool perHand = basis == "按一手计算";
      std::string profit = perHand ? "A_OnePositionProfitLoss()" : "A_PositionProfitLoss()";
      // The unit % switches to the percent functions, except for 移动平仓, which keeps the amount
      // functions and passes the unit along. A per-hand basis with % gives
      // A_OnePositionProfitLossPercent().
      if (kind != "移动平仓" && unit == "%")
        profit = perHand ? "A_OnePositionProfitLossPercent()" : "A_PositionProfitLossPercent()";
      block += v + "= CloseProfitLoss(\"" + kind + "\"," + std::to_string(value) + ",\"" + unit + "\"," + profit +
               ");\r\n";
    }
    if (m_option.nVar1 == 1)
      block += "Commentary(\"" + kind + std::to_string(value) + unit + "\"+Text(" + v + "));\r\n";
    block += "if(" + v + ") ClearAllPosition();\r\n";
  }
  block += "\r\n}\r\n";
  m_stopBlock = block;
  return true;
}

}  // namespace AUTO_CREAT_INDICATOR
