// The daily money curve of the simulated account (`TradeMoneyClass`, part of
// the trading manager: `CPolicyTradeClass::GetMoneyCurve()`): the money after
// closed profit and commission, one entry per day, as the profit-and-loss
// curve windows draw it.
//
// - `GetRankDetail` loads the stored curve of a user from the business web
//   server ("LT/RankDetail.ashx?AppKey=<user>&typec=资金", a JSON object whose
//   "data" lists {"time": "YYYY-MM-DD", "amount": money}); each day becomes a
//   point at local midnight. A broker login asks for it (the command thread,
//   with the login's user id); a reply that is no JSON object leaves the
//   seed point only.
// - A closing fill marks the curve changed (`MarkChanged`); the next account
//   update (`AddMoneyPoint`, the broker's account answer or the local
//   matcher's account) adds a point: CloseProfit + base money - Commission at
//   the account's update time, and queues its upload text when asked to.
//   In the broker account no point is added. The first update of an empty
//   curve only seeds the point {0, now}.
// - `SendProfitLossToServer` (the command thread, every 50 ms) sends one
//   queued text to "trade/RecOrderMA.ashx?data=<text>"; a reply other than
//   "1" drops it (the server keeps the curve; no retry). Uploads wait in the
//   queue while no command thread runs (no broker login).
// - Who records: the trading call-back's account answer (22) with upload;
//   the local matcher's account recorder (Trade_InstallLocalMatcher) with
//   upload in the live simulated account only (a history playback's points
//   stay local). Every query value of the two addresses is encoded on its
//   own.
//
// Every operation takes the curve's own lock (a leaf: nothing else is taken
// under it); the upload is made outside it.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tradeapi/queue.h"
#include "tradeapi/records.h"

struct MoneyPoint {
  double money = 0;
  double time = 0;  // seconds since 1970
};

class TradeMoneyClass {
 public:
  // GET of a path of the business web server; the answer ("" on failure).
  using Fetch = std::function<void(const std::string& path, std::string& answer)>;

  TradeMoneyClass();

  void GetRankDetail(const std::string& userKey);
  // Replaces the curve: no points give the one point {0, now} and base money
  // 0; otherwise every point in order, the base money ending as the last's.
  void SetMoneyCurve(const std::vector<MoneyPoint>& points);
  // One point per day at local midnight, in date order; `out` is left as it
  // is while there is no day.
  void GetMoneyCurve(std::vector<MoneyPoint>& out) const;
  void AddMoneyPoint(const TradeAccountInfo& account, bool upload);
  void SendProfitLossToServer();

  // Back to a fresh start: no points, base money 0, no change marked and
  // nothing queued for upload (the fetch and the clock stay).
  void Reset();
  // A new simulated account (TradeSimClass::Reset): no points, no days, base
  // money 0 and no change marked, so the next update seeds the curve of the
  // new account; points already queued for upload still go. Any thread.
  void ClearCurve();

  // A closing fill changed the closed profit.
  void MarkChanged() { m_changed = true; }
  bool Changed() const { return m_changed; }

  // State, as tests and the windows read it.
  std::vector<MoneyPoint> Points() const;
  double BaseMoney() const;
  std::vector<std::string> QueuedUploads() const;

  // The web server (tests) and the clock of "now" (seconds since 1970); an
  // empty clock restores the system's.
  void SetFetch(Fetch fetch);
  void SetClock(std::function<std::time_t()> clock);

  // "%s|4|2|%.2f|%.3f|%.3f|%.3f|%.3f": account, time, money, balance twice,
  // money again.
  static std::string UploadText(const std::string& account, const MoneyPoint& point, double balance);
  // The local date "YYYY-MM-DD" of a time, and the local midnight of a date
  // (false for a text that is no date).
  static std::string DateText(double time);
  static bool MidnightOf(const std::string& date, double& time);
  // The points of a reply; a reply that is no JSON object gives none.
  static std::vector<MoneyPoint> ParseRankDetail(const std::string& reply);

 private:
  void AddLocked(const MoneyPoint& point);

  mutable std::mutex m_lock;  // points, daily map, base money, fetch, clock
  std::vector<MoneyPoint> m_points;
  std::map<std::string, double> m_daily;
  double m_baseMoney = 0;
  std::atomic<bool> m_changed{false};
  TwoLevelQueue<std::string> m_uploads;
  Fetch m_fetch;
  std::function<std::time_t()> m_clock;
};
