// The bound data source: read-only accessors over the bars the host fills.
#include <cmath>

#include "formula/formula.h"

// Holds one data source's settings and bar list and answers questions about its newest bar.
// FormulaData_AppendHistoryBar adds a bar and refreshes m_tv, which the current-time calls read,
// while the calendar getters read the bar list through BarTime(0). Year to Second share one road:
// the bar's second becomes text, GetDayInfo cuts out a field and ToInteger makes it a number.
// Assignment copies the code, period, price type, insert flag and two handles; the target's bars,
// m_tv and instrument details stay as they were.
FormulaDataFunClass& FormulaDataFunClass::operator=(const FormulaDataFunClass& other) {
  if (this == &other) return *this;
  m_Exchange_Code = other.m_Exchange_Code;
  m_dlt = other.m_dlt;
  m_priceType = other.m_priceType;
  m_IsInsertOneBar = other.m_IsInsertOneBar;
  m_dataHandle = other.m_dataHandle;
  m_kDataHandle = other.m_kDataHandle;
  return *this;
}

void FormulaDataFunClass::Clear() {
  KBarData.clear();
  m_IsInsertOneBar = false;
  m_hisDataNum = 0;
}

void FormulaDataFunClass::SetInfo(const std::string& code, int period, PRICE_TYPE priceType,
                                  const InstrumentDetailInfo* info) {
  m_Exchange_Code = code;
  m_dlt = period;
  m_priceType = priceType;
  // A null info keeps the instrument description set earlier.
  if (info != nullptr) m_instrumentDetailInfo = *info;
}

void FormulaData_AppendHistoryBar(FormulaDataFunClass& data, const TickValue& bar) {
  data.KBarData.push_back(bar);
  data.m_IsInsertOneBar = true;
  // The bar also stands in as the latest tick, so CurrentTime follows it; its bid and ask prices
  // are zeroed, its other fields kept.
  data.m_tv = bar;
  data.m_tv.buyPrice = 0;
  data.m_tv.sellPrice = 0;
}

Numeric FormulaDataFunClass::Time(int offset) const {
  const TickValue* bar = BarDataPtr(offset);
  return bar != nullptr ? std::trunc(bar->tradeTime) : 0;
}

Numeric FormulaDataFunClass::OpenInt() const {
  const TickValue* bar = BarDataPtr(0);
  return bar != nullptr ? bar->interest : 0;
}

Integer FormulaDataFunClass::BarStatus() const {
  // A single bar gives 0 whatever the insert flag says; with an empty list the flag alone decides.
  if (KBarData.size() == 1) return 0;
  return m_IsInsertOneBar ? 2 : 1;
}

Integer FormulaDataFunClass::BarType() const {
  const unsigned dlt = static_cast<unsigned>(m_dlt);
  // Unsigned subtraction tests both ends of a range at once: 300 - 60 = 240 is below 3540, so 1,
  // while 30 - 60 wraps to a huge number and falls through to the next test. The ranges are 60 to
  // 3599, 5 to 59, 3600 to 86399 and 86400 to 259199 seconds.
  if (dlt - 60u < 3540u) return 1;
  if (dlt - 5u < 55u) return 3;
  if (dlt - 3600u < 82800u) return 6;
  if (dlt - 86400u < 172800u) return 0;
  switch (m_dlt) {
    case 432000: return 4;
    case 2592000: return 5;
    case 7776000: return 7;
    case 25920000: return 8;
    default: return 2;
  }
}

Numeric FormulaDataFunClass::CurrentTime() const { return std::trunc(m_tv.tradeTime); }

time_t FormulaDataFunClass::CurrentTimeInside() const {
  return Formula_GetHistoryTime(static_cast<time_t>(m_tv.tradeTime));
}

namespace {
time_t NewestBarSecond(const FormulaDataFunClass& d) { return static_cast<time_t>(d.BarTime(0)); }

// Empty text, which GetDayInfo returns when it finds no field, becomes 0.
Integer ToInteger(const std::string& text) { return text.empty() ? 0 : static_cast<Integer>(std::atoi(text.c_str())); }
}  // namespace

Integer FormulaDataFunClass::Date() const { return ToInteger(Formula_TimeToString(NewestBarSecond(*this), 4)); }
Integer FormulaDataFunClass::Year() const { return ToInteger(GetDayInfo(NewestBarSecond(*this), YEAR)); }
Integer FormulaDataFunClass::Month() const { return ToInteger(GetDayInfo(NewestBarSecond(*this), MONTH)); }
Integer FormulaDataFunClass::Day() const { return ToInteger(GetDayInfo(NewestBarSecond(*this), DAY)); }
Integer FormulaDataFunClass::Hour() const { return ToInteger(GetDayInfo(NewestBarSecond(*this), HOUR)); }
Integer FormulaDataFunClass::Minute() const { return ToInteger(GetDayInfo(NewestBarSecond(*this), MINUTE)); }
Integer FormulaDataFunClass::Second() const { return ToInteger(GetDayInfo(NewestBarSecond(*this), SECOND)); }

Integer FormulaDataFunClass::Weekday() const {
  const time_t t = NewestBarSecond(*this);
  struct tm tmv {};
  if (localtime_r(&t, &tmv) == nullptr) return 0;
  return tmv.tm_wday;
}

std::string FormulaDataFunClass::GetDayInfo(time_t t, DAY_INFO part) const {
  std::string text;
  char sep = '-';
  int index = 0;
  switch (part) {
    case YEAR: case MONTH: case DAY:
      text = Formula_TimeToString(t, 1);
      // Counts the separators to skip, so YEAR, MONTH and DAY must stay consecutive in DAY_INFO,
      // as must HOUR, MINUTE and SECOND.
      index = part - YEAR;
      break;
    case HOUR: case MINUTE: case SECOND:
      text = Formula_TimeToString(t, 2);
      sep = ':';
      index = part - HOUR;
      break;
    case WEEK: {
      struct tm tmv {};
      if (localtime_r(&t, &tmv) == nullptr) return {};
      return std::to_string(tmv.tm_wday);
    }
    default:
      return {};
  }
  // For MONTH in a text such as 2024-03-15 one separator is skipped, start is 5, end is 7 and the
  // result is "03". The last field has no separator after it and runs to the end.
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const size_t next = text.find(sep, start);
    if (next == std::string::npos) return {};
    start = next + 1;
  }
  const size_t end = text.find(sep, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
