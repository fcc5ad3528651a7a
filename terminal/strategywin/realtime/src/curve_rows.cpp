/*
 * Builds the display rows of the account grid and the saved-points list, and decides when the
 * per-trade points are fetched again. The row builders keep no state of their own; label, header
 * and width lists are created once and shared. The refresh object is one shared instance whose
 * last start time and running future are changed under a lock. A caller gets the points held at
 * that moment, so the result of a background fetch shows up in a later call.
 */
#include "realtime/curve_rows.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "trading/trade_env.h"
#include "trading/trade_window.h"

namespace {

// The whole text must be a number: "12.5x" stops strtod at the x and fails. `value` may have
// changed even then, so use it only after true.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
}

}  // namespace

const std::vector<std::string>& AccountGridTexts::Labels() {
  static const std::vector<std::string> labels = {"可用资金", "动态权益", "静态权益",  "总盈亏",
                                                  "平仓盈亏", "持仓盈亏", "基本保证金", "维持保证金",
                                                  "追收保证金", "上日结余", "手续费"};
  return labels;
}

// "1234.5" becomes "1234.50"; a text that is no number even without its currency code comes back
// as it was.
std::string AccountGridTexts::FormatValue(const std::string& text) {
  if (text.empty()) return "--";
  // The trading core's money texts carry the market's currency code.
  double value = 0;
  if (!ParseNumber(Trade_StripCurrency(text), value)) return text;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// `values` pairs with Labels() by position, so both must keep the same order; the two empty
// entries show as "--".
std::vector<AccountGridRow> AccountGridTexts::Build(const AccountShowInfo& info) {
  // The summary carries no maintenance margin and no margin call.
  const std::string values[kRows] = {info.strAvailable,   info.strDynamicEquity, info.strStaticEquity,
                                     info.strTotalProfit, info.strCloseProfit,   info.strPositionProfit,
                                     info.strMargin,      "",                    "",
                                     info.strPreBalance,  info.strCommission};
  std::vector<AccountGridRow> rows;
  for (int i = 0; i < kRows; ++i) rows.push_back({Labels()[i], FormatValue(values[i]), realtime::kGrey});
  double total = 0;
  if (ParseNumber(Trade_StripCurrency(info.strTotalProfit), total) && total != 0) {
    const std::uint32_t color = total > 0 ? realtime::kProfitRed : realtime::kLossGreen;
    rows[3].color = color;
    rows[5].color = color;
  }
  return rows;
}

const std::vector<std::string>& CurveDataRows::Headers() {
  static const std::vector<std::string> headers = {"序号", "浮盈金额", "保存时间"};
  return headers;
}

const std::vector<int>& CurveDataRows::Widths() {
  static const std::vector<int> widths = {60, 90, 180};
  return widths;
}

std::vector<CurveDataRow> CurveDataRows::Build(const std::vector<MoneyPoint>& points) {
  std::vector<CurveDataRow> rows;
  rows.reserve(points.size());
  int serial = 0;
  for (const MoneyPoint& point : points) {
    rows.push_back({std::to_string(++serial), Str_DoubleToString(2, point.money),
                    Time_TimeToString(static_cast<TimeValue>(point.time), 0)});
  }
  return rows;
}

RankDetailRefresh& RankDetailRefresh::Instance() {
  static RankDetailRefresh refresh;
  return refresh;
}

std::int64_t RankDetailRefresh::Now() const {
  if (m_clock) return m_clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool RankDetailRefresh::TakeDue() {
  if (tradeEnv != ENV_REAL) return false;
  std::lock_guard lock(m_lock);
  const std::int64_t now = Now();
  // `m_done` makes the first call due whatever the clock says. The slot is claimed here, before
  // the fetch, so a failed fetch also waits out the interval.
  if (m_done && now - m_lastMs <= kIntervalMs) return false;
  m_done = true;
  m_lastMs = now;
  return true;
}

std::vector<MoneyPoint> RankDetailRefresh::PointsNow(TradeMoneyClass& money, const std::string& userKey) {
  if (TakeDue()) money.GetRankDetail(userKey);
  return money.Points();
}

std::vector<MoneyPoint> RankDetailRefresh::PointsInBackground(TradeMoneyClass& money,
                                                              const std::string& userKey) {
  if (!Running() && TakeDue()) {
    // Running() and TakeDue() have released the lock by now. The old future is empty or finished,
    // so replacing it does not block, as it would with an unfinished std::async future. The worker
    // refers to `money`, which must outlive the fetch; the key is copied.
    std::lock_guard lock(m_lock);
    m_running = std::async(std::launch::async, [&money, userKey] { money.GetRankDetail(userKey); });
  }
  return money.Points();
}

bool RankDetailRefresh::Running() const {
  std::lock_guard lock(m_lock);
  return m_running.valid() && m_running.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void RankDetailRefresh::Wait() {
  std::future<void> running;
  {
    std::lock_guard lock(m_lock);
    // Taken out under the lock but waited for outside it, so other callers are not held up.
    running = std::move(m_running);
  }
  if (running.valid()) running.wait();
}

void RankDetailRefresh::SetClock(Clock clock) {
  std::lock_guard lock(m_lock);
  m_clock = std::move(clock);
}

void RankDetailRefresh::Reset() {
  Wait();
  std::lock_guard lock(m_lock);
  m_done = false;
  m_lastMs = 0;
}

std::string RealTime_FundCurveAddress(const std::string& site, const std::string& appKey) {
  if (site.empty() || appKey.empty()) return "";
  std::string base = site;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/highcharts/Fundcurve.html?appkey=" + Str_UrlEncodeComponent(appKey);
}
