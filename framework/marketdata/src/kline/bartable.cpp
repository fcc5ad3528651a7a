// Bar time table: the bar slots of one contract's trading day for a period.
#include <algorithm>
#include <iterator>
#include <optional>

#include "foundation/install.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/tradingtime.h"
#include "platform/timezone.h"

namespace {

// The first/last trading day of a week, month, quarter or year is searched
// day by day; a contract whose trading-day test never answers stops here.
constexpr int kTradingDaySearchLimit = 400;

// The extra twelve hours aim at noon of the target day, so a day of 23 or 25 hours at a clock
// change still rounds down to the right date.
std::int64_t AddDays(std::int64_t dayStart, int days) {
  // Local midnights: step by whole days and take the local midnight again.
  return Time_GetDayStart(dayStart + static_cast<std::int64_t>(days) * 86400 + 12 * 3600);
}

SessionTimes Sessions(const std::string& exchange, const std::string& code, std::int64_t day) {
  SessionTimes s;
  TradingTimeRule_GetDaySessions(exchange, code, Time_TimeToString(day, 4), s);
  return s;
}

// Made only after its sessions were found non-empty, so callers may take front() and back()
// unchecked.
struct TradingDay {
  std::int64_t day;
  SessionTimes sessions;
};

// Move from `day` by `step` days until the contract trades on a day that has
// sessions; nothing at the bound. A day that the trading-day test accepts but
// whose rule gives no session (a week-end missing from the holiday table)
// is passed over: a period's bar starts and ends on days that trade.
std::optional<TradingDay> FindTradingDay(const std::string& exchange, const std::string& code, std::int64_t day,
                                         int step) {
  // The starting day itself is tried first, and both conditions must hold on the same day.
  for (int i = 0; i < kTradingDaySearchLimit; ++i, day = AddDays(day, step)) {
    if (!CFuturesInstrumentInfo::IsValidTradeDay(code, day)) continue;
    SessionTimes s = Sessions(exchange, code, day);
    if (!s.empty()) return TradingDay{day, std::move(s)};
  }
  return std::nullopt;
}

// Adds one bar from the first session of the first trading day to the last session of the last
// one. The searches run inwards from both candidates. With k = 1, a first open of 09:00 and a last
// close of 15:00 give 08:55 to 15:01.
void LongBar(const std::string& exchange, const std::string& code, std::int64_t firstCandidate,
             std::int64_t lastCandidate, int k, BarTimeTable& table) {
  const auto first = FindTradingDay(exchange, code, firstCandidate, +1);
  const auto last = FindTradingDay(exchange, code, lastCandidate, -1);
  // Without a first trading day the entry stands under the first candidate.
  auto& entry = table[static_cast<std::int32_t>(first ? first->day : firstCandidate)];
  // The entry already exists here, so a failed search leaves its key in the table with no interval
  // added.
  if (!first || !last) return;
  entry.push_back({first->sessions.front().first - 300 * k, last->sessions.back().second + 60 * k});
}

}  // namespace

int Time_DaysInMonth(int year, int month) { return plat::DaysInMonth(year, month); }

int Time_DaysInYear(int year) {
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return leap ? 366 : 365;
}

// The thresholds must stay in descending order, as the first match wins. Calendar units drop the
// exact length: 172800 gives one "D", while 3600 falls through to 3600 "S".
std::pair<std::string, int> TradingTime_UnitForPeriod(int seconds) {
  if (seconds >= 25920000) return {"Y", 1};
  if (seconds >= 7776000) return {"Q", 1};
  if (seconds >= 2592000) return {"MN", 1};
  if (seconds >= 432000) return {"W", 1};
  if (seconds >= 86400) return {"D", 1};
  return {"S", seconds};
}

// Cuts the sessions into slots of L seconds by the clock, the same walk repeated with the sessions
// shifted by whole days. Slots of shifted days that overlap no real session are dropped later by
// TradingTime_SlotsToBars.
BarSlots TradingTime_MakeSlots(const SessionTimes& sessions, std::int64_t L, int /*factor*/) {
  BarSlots slots;
  if (sessions.empty() || L <= 0) return slots;
  const size_t n = sessions.size();
  for (int days : {-3, -2, -1, 0, 1}) {
    const std::int64_t o = days * 86400LL;
    size_t idx = 0;
    std::int64_t c = sessions[0].first + o, e = sessions[0].second + o;
    const std::int64_t limit = sessions[n - 1].second + o;
    std::int64_t filled = 0;
    while (filled < 86400) {
      if (c >= limit) break;
      const std::int64_t x = c + L;
      if (x <= e) {
        slots.emplace_back(c, x);
        c = x;
        // A slot ending exactly at a close moves the cursor to the next open, so that no slot
        // starts inside the break.
        if (x == e) {
          if (++idx >= n) break;
          c = sessions[idx].first + o;
          e = sessions[idx].second + o;
        }
        filled += L;
      } else if (e == limit) {
        // The last close of the day cuts the slot short.
        slots.emplace_back(c, limit);
        break;
      } else {
        if (++idx >= n) break;
        const std::int64_t ns = sessions[idx].first + o, ne = sessions[idx].second + o;
        const std::int64_t oldEnd = e;
        e = ne;
        // A slot that would end within the break stops at the old close. Otherwise c stays and the
        // next round measures against the later close, so the slot spans the break: with L = 3600
        // and sessions 09:00-10:15 and 10:30-11:30, 10:00 runs to 11:00, break time counted.
        if (x <= ns) {
          slots.emplace_back(c, oldEnd);
          c = ns;
          filled += L;
        }
      }
    }
  }
  return slots;
}

// Turns each slot into an interval by finding the sessions it starts and ends in. Interval starts
// at an open are moved earlier by k, and ends at a close one second later; the key stays the
// unmoved slot start.
void TradingTime_SlotsToBars(const BarSlots& slots, const SessionTimes& sessions, int k, BarTimeTable& table) {
  for (const auto& [S0, S1] : slots) {
    // Open of a session the slot overlaps but outlasts; 0 while there is none.
    std::int64_t carry = 0;
    std::vector<BarInterval> list;
    auto add = [&list](std::int64_t a, std::int64_t b) {
      list.push_back({static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)});
    };
    for (const auto& [ds, de] : sessions) {
      if (S1 <= ds || S0 >= de) continue;
      if (S0 >= ds) {
        if (S1 <= de)
          add(S0 == ds ? S0 - 300 * k : S0, S1 == de ? S1 + 1 : S1);
        else
          carry = ds;
      } else if (carry > 0 && S0 >= carry) {
        // The slot began in an earlier session and ends in this one: a single interval covers both
        // parts and the break between them.
        if (S1 <= de) {
          add(S0 == carry ? S0 - 60 * k : S0, S1 == de ? S1 + 1 : S1);
          carry = 0;
        }
      } else if (S1 > de) {
        carry = ds;
      }
    }
    // Slots without an interval must not create a key, or the shifted days would fill the table
    // with empty entries.
    if (!list.empty()) {
      auto& entry = table[static_cast<std::int32_t>(S0)];
      entry.insert(entry.end(), list.begin(), list.end());
    }
  }
}

// Fills bars with traded time, so breaks do not count towards L. With L = 3600, k = 1 and sessions
// 09:00-10:15, 10:30-11:30 and 13:30-15:00, the keys are 09:00, 10:00, 11:15 and 14:15; the 10:00
// bar takes 15 minutes before the break and 45 after it.
void TradingTime_MakeSessionBars(const SessionTimes& sessions, std::int64_t L, int k, BarTimeTable& table) {
  if (sessions.empty() || L <= 0) return;
  bool hasCursor = false;
  std::int64_t cursor = 0;
  // Traded seconds the open bar has gathered in earlier sessions.
  std::int64_t used = 0;
  bool pending = false;
  int index = 0;
  auto record = [&table](std::int64_t key, std::int64_t a, std::int64_t b) {
    table[static_cast<std::int32_t>(key)].push_back({static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)});
  };
  for (const auto& [ss, se] : sessions) {
    ++index;
    if (!hasCursor) {
      cursor = ss;
      hasCursor = true;
    } else {
      // A bar opened in an earlier session is pending.
      const std::int64_t rest = L - used;
      // A session no longer than what the bar still needs is swallowed whole, and the bar stays
      // open.
      if (se - ss <= rest) {
        used += se - ss;
        pending = true;
        continue;
      }
      record(cursor, cursor, ss + rest);
      used = 0;
      pending = false;
      cursor = ss + rest;
    }
    while (hasCursor && cursor < se) {
      if (se - cursor < L) {
        used += se - cursor;
        pending = true;
        break;
      }
      // Only bars opening the first or second session start early, by 60 * k seconds; later
      // sessions start at their open.
      const std::int64_t start = (cursor == ss && index <= 2) ? cursor - 60 * k : cursor;
      const std::int64_t end = cursor + L == se ? cursor + L + 1 : cursor + L;
      record(cursor, start, end);
      // A bar that ends exactly at the close leaves nothing open, so the next session starts a
      // fresh bar at its own open.
      if (cursor + L == se)
        hasCursor = false;
      else
        cursor += L;
    }
  }
  // Time left over after the last session becomes a shorter final bar, ending a second past the
  // close.
  if (pending && hasCursor) {
    const std::int64_t lastStart = sessions.back().first, lastEnd = sessions.back().second;
    const std::int64_t start = (cursor == lastStart && index <= 2) ? cursor - 60 * k : cursor;
    record(cursor, start, lastEnd + 1);
  }
}

// Adds to the table without clearing it. Returns -1 for an unknown unit or a count below 1,
// otherwise 0, even when nothing was added. The count sets the length only for "H", "M" and "S".
int TradingTime_BuildBarTable(const std::string& exchangeText, const std::string& code, const std::string& date,
                              const std::string& unit, int count, BarTimeTable& table) {
  static const char* units[] = {"Y", "Q", "MN", "W", "D", "H", "M", "S"};
  if (std::find(std::begin(units), std::end(units), unit) == std::end(units) || count < 1) return -1;
  std::string exchange = exchangeText;
  // Keeps what follows the first underscore: "A_B" becomes "B".
  if (const auto cut = exchange.find('_'); cut != std::string::npos) exchange.erase(0, cut + 1);
  const int k = CFuturesInstrumentInfo::GetPreOpenFactor();
  const std::int64_t day = date.size() == 8 ? Time_ParseCompactDate(date) : 0;
  if (day <= 0) return 0;
  const std::time_t dt = static_cast<std::time_t>(day);
  std::tm tm{};
  localtime_r(&dt, &tm);
  const int year = tm.tm_year + 1900, month = tm.tm_mon + 1;

  if (unit == "D") {
    const SessionTimes s = Sessions(exchange, code, day);
    auto& entry = table[static_cast<std::int32_t>(day)];
    if (!s.empty()) entry.push_back({s.front().first - 300 * k, s.back().second + 1});
    return 0;
  }
  if (unit == "W") {
    // Monday to Friday around the date: a Wednesday (3) steps -2 and +2, while a Sunday (0) steps
    // +1 and +5 into the week that follows it.
    const int w = tm.tm_wday;  // 0 = Sunday
    LongBar(exchange, code, AddDays(day, 1 - w), AddDays(day, 5 - w), k, table);
    return 0;
  }
  if (unit == "MN") {
    const std::int64_t first = Time_MakeLocal(year, month, 1);
    LongBar(exchange, code, first, Time_MakeLocal(year, month, Time_DaysInMonth(year, month)), k, table);
    return 0;
  }
  if (unit == "Q") {
    // Month 8 gives 3 * (7 / 3) + 1 = 7, so the quarter runs from July to September.
    const int firstMonth = 3 * ((month - 1) / 3) + 1;
    const std::int64_t first = Time_MakeLocal(year, firstMonth, 1);
    int days = 0;
    for (int m = firstMonth; m < firstMonth + 3; ++m) days += Time_DaysInMonth(year, m);
    LongBar(exchange, code, first, AddDays(first, days - 1), k, table);
    return 0;
  }
  if (unit == "Y") {
    const std::int64_t first = Time_MakeLocal(year, 1, 1);
    LongBar(exchange, code, first, AddDays(first, Time_DaysInYear(year) - 1), k, table);
    return 0;
  }
  const std::int64_t L = static_cast<std::int64_t>(count) * (unit == "H" ? 3600 : unit == "M" ? 60 : 1);
  const SessionTimes sessions = Sessions(exchange, code, day);
  if (sessions.empty()) return 0;
  // The unit matters as well as the length: 10 "M" is cut by the clock, while 600 "S" is filled
  // with traded time.
  const bool slots = (unit == "S" && (count <= 60 || count == 300 || count == 900)) || (unit == "M" && count <= 15);
  if (slots)
    TradingTime_SlotsToBars(TradingTime_MakeSlots(sessions, L, k), sessions, k, table);
  else
    TradingTime_MakeSessionBars(sessions, L, k, table);
  return 0;
}
