// What the real-time curve windows show, as plain data: the account grid's
// eleven rows (`AccountGridTexts`), the profit-curve data list's rows
// (`CurveDataRows`), the per-trade points with their at-most-once-per-120-s
// server refresh (`RankDetailRefresh`) and the fund-curve page address.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "trading/money_curve.h"
#include "trading/trade_window.h"

namespace realtime {
constexpr std::uint32_t kGrey = 0xB4B4B4;   // COLORREF 0x00BBGGRR
constexpr std::uint32_t kProfitRed = 0x0000FF;
constexpr std::uint32_t kLossGreen = 0x00FF00;
constexpr std::uint32_t kBackground = 0x343434;
}  // namespace realtime

struct AccountGridRow {
  std::string label;
  std::string value;        // two decimals; "--" when the summary carries no value
  std::uint32_t color = realtime::kGrey;
  bool operator==(const AccountGridRow&) const = default;
};

class AccountGridTexts {
 public:
  static constexpr int kRows = 11;
  // The labels in row order ("可用资金" ... "手续费").
  static const std::vector<std::string>& Labels();
  // The rows of an account summary: every value formatted from the double
  // with "%.2f" (a text that is no number shows as it is); 总盈亏 and
  // 持仓盈亏 red when the total profit is above 0, green below, grey at 0.
  static std::vector<AccountGridRow> Build(const AccountShowInfo& info);
  // "%.2f" of a number text, its currency code ("RMB", "HKD", "USD") cut ("" stays
  // "--", a text that is no number is kept).
  static std::string FormatValue(const std::string& text);
};

struct CurveDataRow {
  std::string serial;  // "1", "2", ...
  std::string value;   // two decimals
  std::string time;    // "YYYY-MM-DD HH:MM:SS" local time
  bool operator==(const CurveDataRow&) const = default;
};

class CurveDataRows {
 public:
  // The list's header texts and column widths.
  static const std::vector<std::string>& Headers();  // "序号", "浮盈金额", "保存时间"
  static const std::vector<int>& Widths();            // 60, 90, 180
  // One row per point in the given order.
  static std::vector<CurveDataRow> Build(const std::vector<MoneyPoint>& points);
};

// The per-trade points of the money service with the server refresh of the
// real account: at most one "LT/RankDetail.ashx" request per 120 s for the
// whole program (one time stamp shared by every window), none outside
// ENV_REAL. The clock (milliseconds) is injectable for tests.
class RankDetailRefresh {
 public:
  static constexpr std::int64_t kIntervalMs = 120000;
  using Clock = std::function<std::int64_t()>;

  static RankDetailRefresh& Instance();

  // When a refresh is due (ENV_REAL, none yet or more than 120 s since the
  // last), remembers the time and answers true. Any thread.
  bool TakeDue();
  // Refreshes when due, on the calling thread (it blocks while the server
  // answers), then returns a copy of the per-trade points (taken under the
  // money service's lock). Window thread.
  std::vector<MoneyPoint> PointsNow(TradeMoneyClass& money, const std::string& userKey);
  // Starts a due refresh on a worker (the window thread does not wait) and
  // returns the points as they are now; a refresh still running is not
  // started twice. Window thread.
  std::vector<MoneyPoint> PointsInBackground(TradeMoneyClass& money, const std::string& userKey);
  // Whether a background refresh is still running. Any thread.
  bool Running() const;
  // Waits for a background refresh to end (tests, shutdown).
  void Wait();

  void SetClock(Clock clock);  // empty: the steady clock
  void Reset();                // no refresh made yet (tests)

 private:
  std::int64_t Now() const;

  mutable std::mutex m_lock;
  Clock m_clock;
  bool m_done = false;
  std::int64_t m_lastMs = 0;
  std::future<void> m_running;
};

// The fund-curve page of a user: site + "/highcharts/Fundcurve.html?appkey="
// + the percent-encoded key; "" for an empty key or site.
std::string RealTime_FundCurveAddress(const std::string& site, const std::string& appKey);
