// Trading days of a product or main-contract alias, and the trading-time
// ranges of the days around a date.
#include <map>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/quotelist.h"
#include "state.h"

using md_detail::State;

namespace {

// Searches for the next trading day stop after this many days.
constexpr int kDaySearchLimit = 400;

std::string DayText(std::int64_t t) { return Time_TimeToString(t, 4); }

}  // namespace

bool CFuturesInstrumentInfo::IsTradeWeekTime(std::int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  if (tm.tm_wday == 0) return false;
  if (tm.tm_wday == 6) return Time_TimeToString(t, 5) <= "023000";
  return true;
}

bool CFuturesInstrumentInfo::IsValidTradeDay(const std::string& name, std::int64_t t) {
  if (File_GetSystemType() == 4) return true;
  if (!IsTradeWeekTime(t)) return false;
  if (IsHoliday(static_cast<std::int32_t>(t))) return false;
  if (t > Md_Now()) return true;
  std::vector<ContractPeriod> periods;
  GetInstrumentTradeFile(name, periods);
  if (periods.empty()) return false;
  return t > periods.front().starttime && t <= periods.back().endtime;
}

bool CFuturesInstrumentInfo::CalValidateTradeDayFromDay(
    const std::string& name, const std::string& startDay, const std::string& endDay,
    std::vector<std::string>& days, std::map<std::string, std::vector<std::string>>& daysByContract) {
  const std::int64_t s = Time_ParseCompactDate(startDay), e = Time_ParseCompactDate(endDay);
  if (s > e) return false;
  std::vector<ContractPeriod> periods;
  GetInstrumentTradeFile(name, periods);
  if (periods.empty()) return false;
  const std::int64_t first = periods.front().starttime, last = periods.back().endtime;
  auto holding = [&periods](std::int64_t t) {
    for (size_t k = 0; k < periods.size(); ++k)
      if (periods[k].starttime <= t && t <= periods[k].endtime) return static_cast<long>(k);
    return -1L;
  };
  long f = -1, b = -1;
  bool fail = false;
  const long lastIndex = static_cast<long>(periods.size()) - 1;
  if (s >= first && e <= last) {
    f = holding(s);
    b = holding(e);
    if (f >= 0) periods[f].starttime = static_cast<std::int32_t>(s);
    if (b >= 0) periods[b].endtime = static_cast<std::int32_t>(e);
    if (f < 0) f = b;
  } else if (s >= first) {  // e after last
    if (s > last) {
      fail = true;
    } else {
      f = holding(s);
      if (f >= 0) periods[f].starttime = static_cast<std::int32_t>(s);
      b = lastIndex;
    }
  } else if (e > last) {  // s before first
    f = 0;
    b = lastIndex;
  } else {  // s before first, e at or before last
    if (e < first) {
      fail = true;
    } else {
      f = 0;
      b = holding(e);
      if (b >= 0) periods[b].endtime = static_cast<std::int32_t>(e);
    }
  }
  if (fail || f < 0 || b < 0) {
    if (startDay != endDay)
      Log_Default("CFuturesInstrumentInfo::CalValidateTradeDayFromDay",
                  "错误:strCode=%s,  strStartDay=%s, strEndData=%s这个合约没有有效的周期值", name.c_str(),
                  startDay.c_str(), endDay.c_str());
    return false;
  }
  for (long k = f; k <= b; ++k) {
    const ContractPeriod& p = periods[k];
    if (p.endtime < p.starttime) continue;
    std::string key = p.hy;
    ForeignCodeToKey(key);
    const std::int64_t span = (static_cast<std::int64_t>(p.endtime) - p.starttime) / 86400;
    for (std::int64_t j = 0; j <= span; ++j) {
      const std::int64_t d = p.starttime + j * 86400;
      if (IsHoliday(static_cast<std::int32_t>(d))) continue;
      const std::string text = DayText(d);
      days.push_back(text);
      daysByContract[key].push_back(text);
    }
  }
  return !days.empty() || !daysByContract.empty();
}

bool CFuturesInstrumentInfo::HasValidTradeDays(const std::string& name, const std::string& startDay,
                                               const std::string& endDay) {
  std::int64_t t = Time_ParseCompactDate(endDay);
  std::string end = endDay;
  bool moved = false;
  for (int i = 0; i < kDaySearchLimit && !IsValidTradeDay(name, t); ++i) {
    t += 86400;
    moved = true;
  }
  if (moved) end = DayText(t);
  std::vector<std::string> days;
  std::map<std::string, std::vector<std::string>> byContract;
  CalValidateTradeDayFromDay(name, startDay, end, days, byContract);
  return !days.empty();
}

std::string CFuturesInstrumentInfo::MakeTradeDayKey(const std::string& name, const std::string& day,
                                                    int count) {
  return name + "_" + day + "_" + std::to_string(count);
}

void CFuturesInstrumentInfo::GetLastTradeDays(const std::string& name, const std::string& day,
                                              int count, std::vector<std::string>& out) {
  out.clear();
  const std::string key = MakeTradeDayKey(name, day, count);
  {
    std::shared_lock guard(State().lock);
    const auto it = State().tradeDayCache.find(key);
    if (it != State().tradeDayCache.end()) {
      out = it->second;
      return;
    }
  }
  const std::int64_t span = count >= 30 ? static_cast<std::int64_t>(count) * 86400 : 2592000;
  const std::string from = DayText(Time_ParseCompactDate(day) - span);
  std::vector<std::string> list;
  std::map<std::string, std::vector<std::string>> byContract;
  CalValidateTradeDayFromDay(name, from, day, list, byContract);
  for (auto it = list.rbegin(); it != list.rend() && static_cast<int>(out.size()) < count; ++it)
    if (*it <= day) out.push_back(*it);
  std::unique_lock guard(State().lock);
  State().tradeDayCache.emplace(key, out);
}

int CFuturesInstrumentInfo::CalValidateTradeDayTimeZone(const std::string& day, const std::string& name,
                                                        std::vector<TradeTimeRange>& ranges) {
  std::int64_t t = Time_ParseCompactDate(day);
  int steps = 0;
  do {
    t += 86400;
  } while (!IsValidTradeDay(name, t) && ++steps < kDaySearchLimit);
  const std::string next = DayText(t);
  InstrumentDetailInfo info;
  GetCodeInfo(name, info);
  if (info.strTimeremarks.empty()) return 0;
  std::vector<std::string> segs;
  Str_Split("|", info.strTimeremarks, segs);
  const int S = static_cast<int>(segs.size());
  std::vector<std::string> list;
  GetLastTradeDays(name, day, S < 3 ? 11 : 12, list);
  list.insert(list.begin(), next);
  const std::string today = DayText(Md_Now());
  std::map<std::int64_t, TradeTimeRange> byStart;
  for (long i = static_cast<long>(list.size()) - 1; i >= 0; --i) {
    const std::string& D = list[i];
    const bool oldest = i == static_cast<long>(list.size()) - 1;
    for (int k = 0; k < S; ++k) {
      if (S > 3) {
        if (i == 0 && k == 0) continue;
        if (oldest && ((D == today && k == 0) || (D != today && k > 0))) continue;
      }
      const auto dash = segs[k].find('-');
      if (dash == std::string::npos) continue;
      const std::string from = segs[k].substr(0, dash), to = segs[k].substr(dash + 1);
      const std::int64_t start = Time_StringToTime(D + from, 3);
      const std::string endDayText = to < from ? DayText(Time_ParseCompactDate(D) + 86400) : D;
      const std::int64_t end = Time_StringToTime(endDayText + to, 3);
      byStart[start] = {start, end};
    }
  }
  for (const auto& [start, range] : byStart) ranges.push_back(range);
  if (ranges.empty())
    Log_Default("CFuturesInstrumentInfo::CalValidateTradeDayTimeZone",
                "strCode=%s  strDay=%s  dayNum=%d计算有效时间错误,会导致K线图控件空屏或死机,危险\n", name.c_str(),
                day.c_str(), static_cast<int>(list.size()));
  return S > 0 ? static_cast<int>(ranges.size()) / S : 0;
}
