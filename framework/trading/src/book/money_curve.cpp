// The daily money curve (see trading/money_curve.h).
#include "trading/money_curve.h"

#include <cstdio>

#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/dataserver.h"
#include "trading/trade_env.h"

namespace {

// Keeps one account's money curve twice: every point in arrival order, and the last amount of each
// local day, which is what gets drawn. A server reply is parsed into day points that replace the
// curve and set the base money; later, a changed simulated account adds a point on top of that
// base. Such a point can also be queued as text, which SendProfitLossToServer posts one per call.
// m_lock guards the points, the base and the two replaceable functions, and is released before a
// request goes out.
std::time_t SystemNow() { return std::time(nullptr); }

}  // namespace

TradeMoneyClass::TradeMoneyClass()
    : m_fetch([](const std::string& path, std::string& answer) {
        Data_HttpGetFromServer(path, answer, SERVER_BUSINESS);
      }),
      m_clock(SystemNow) {}

void TradeMoneyClass::SetFetch(Fetch fetch) {
  std::lock_guard lock(m_lock);
  m_fetch = std::move(fetch);
}

void TradeMoneyClass::SetClock(std::function<std::time_t()> clock) {
  std::lock_guard lock(m_lock);
  // An empty function restores the system clock, so m_clock can be called without a test; m_fetch
  // may be empty and is tested before each use.
  m_clock = clock ? std::move(clock) : std::function<std::time_t()>(SystemNow);
}

void TradeMoneyClass::Reset() {
  ClearCurve();
  m_uploads.Clear();
}

void TradeMoneyClass::ClearCurve() {
  std::lock_guard lock(m_lock);
  m_points.clear();
  m_daily.clear();
  m_baseMoney = 0;
  m_changed = false;
}

// The local calendar day is the key of m_daily, so two points of one day share an entry and the
// later one wins.
std::string TradeMoneyClass::DateText(double time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

bool TradeMoneyClass::MidnightOf(const std::string& date, double& time) {
  int year = 0, month = 0, day = 0;
  char rest = 0;
  const std::string head = date.substr(0, 10);
  // The trailing %c must find nothing. "2024-03-05 15:00:00" is cut to "2024-03-05" and gives 3
  // conversions, while "2024-3-5 15:00" is cut to "2024-3-5 1", gives 4 and is refused.
  if (std::sscanf(head.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3) return false;
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1970) return false;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // -1 lets mktime find out whether daylight saving applies on that day; a fixed value could move
  // the result off midnight.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  time = static_cast<double>(t);
  return true;
}

std::vector<MoneyPoint> TradeMoneyClass::ParseRankDetail(const std::string& reply) {
  std::vector<MoneyPoint> points;
  Json::Value root;
  if (!Json_ParseString(reply, root) || !root.isObject() || !root["data"].isArray()) return points;
  for (const Json::Value& day : root["data"]) {
    // A malformed day is skipped on its own and the other days still count.
    if (!day.isObject() || !day["time"].isString() || !day["amount"].isNumeric()) continue;
    MoneyPoint p;
    if (!MidnightOf(day["time"].asString(), p.time)) continue;
    p.money = day["amount"].asDouble();
    points.push_back(p);
  }
  return points;
}

void TradeMoneyClass::GetRankDetail(const std::string& userKey) {
  Fetch fetch;
  {
    std::lock_guard lock(m_lock);
    fetch = m_fetch;
  }
  // The user key travels as one encoded query value.
  const std::string path =
      "LT/RankDetail.ashx?AppKey=" + Str_UrlEncodeComponent(userKey) + "&typec=" + Str_UrlEncodeComponent("资金");
  std::string reply;
  if (fetch) fetch(path, reply);
  // A failed request leaves the reply empty, which parses to no points, so the old curve is
  // replaced by the zero starting point.
  SetMoneyCurve(ParseRankDetail(reply));
  bRefreshMoneyCurve = true;
  bRefreshTradeList = true;
}

void TradeMoneyClass::AddLocked(const MoneyPoint& point) {
  m_points.push_back(point);
  m_daily[DateText(point.time)] = point.money;
}

void TradeMoneyClass::SetMoneyCurve(const std::vector<MoneyPoint>& points) {
  std::lock_guard lock(m_lock);
  m_points.clear();
  // The days of an earlier curve (another account's) go with its points.
  m_daily.clear();
  if (points.empty()) {
    // The starting point goes into m_points only. m_daily stays empty, so GetMoneyCurve leaves the
    // caller's list untouched.
    m_points.push_back({0, static_cast<double>(m_clock())});
    m_baseMoney = 0;
    return;
  }
  for (const MoneyPoint& p : points) {
    AddLocked(p);
    // After the loop the base is the amount of the last point in the given order.
    m_baseMoney = p.money;
  }
}

void TradeMoneyClass::GetMoneyCurve(std::vector<MoneyPoint>& out) const {
  std::lock_guard lock(m_lock);
  if (m_daily.empty()) return;
  out.clear();
  // Keys of the form YYYY-MM-DD sort by date as text. Each point returned carries its day's
  // midnight, not the time it was recorded.
  for (const auto& [date, money] : m_daily) {
    MoneyPoint p;
    p.money = money;
    MidnightOf(date, p.time);
    out.push_back(p);
  }
}

std::string TradeMoneyClass::UploadText(const std::string& account, const MoneyPoint& point, double balance) {
  return Str_Format("%s|%d|%d|%.2f|%.3f|%.3f|%.3f|%.3f", account.c_str(), 4, 2, point.time, point.money, balance,
                    balance, point.money);
}

void TradeMoneyClass::AddMoneyPoint(const TradeAccountInfo& account, bool upload) {
  if (tradeEnv == ENV_REAL) {
    // The change is dropped, so it cannot become a point after a switch back to simulation.
    m_changed = false;
    return;
  }
  std::lock_guard lock(m_lock);
  if (m_points.empty()) {
    m_points.push_back({0, static_cast<double>(m_clock())});
    m_baseMoney = 0;
    return;
  }
  // exchange takes the change exactly once. The early return above leaves the flag set, so a
  // change that meets an empty curve is recorded by the next call.
  if (m_changed.exchange(false)) {
    MoneyPoint p;
    p.time = account.nUpdateTime;
    // The base stays fixed while close profit and commission are taken as totals: base 100000,
    // close profit 500 and commission 20 give 100480.
    p.money = account.CloseProfit + m_baseMoney - account.Commission;
    AddLocked(p);
    if (upload) m_uploads.Push(UploadText(account.AccountID, p, account.Balance));
  }
}

void TradeMoneyClass::SendProfitLossToServer() {
  std::string text;
  // The text leaves the queue before it is sent and is not put back, whatever the reply.
  if (!m_uploads.Pop(text)) return;
  Fetch fetch;
  {
    std::lock_guard lock(m_lock);
    fetch = m_fetch;
  }
  std::string reply;
  if (fetch) fetch("trade/RecOrderMA.ashx?data=" + Str_UrlEncodeComponent(text), reply);
  if (reply == "1") Log_Default("TradeMoneyClass::SendProfitLossToServer", "~~~~~~%s 数据上传云成功~~~~~~~！", text.c_str());
}

std::vector<MoneyPoint> TradeMoneyClass::Points() const {
  std::lock_guard lock(m_lock);
  return m_points;
}

double TradeMoneyClass::BaseMoney() const {
  std::lock_guard lock(m_lock);
  return m_baseMoney;
}

std::vector<std::string> TradeMoneyClass::QueuedUploads() const {
  const auto queued = m_uploads.Snapshot();
  return {queued.begin(), queued.end()};
}
