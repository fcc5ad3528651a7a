// The risk monitor of the broker account, the trading-hours test, the network
// check of the history download and the trade workers of a broker login.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/loopthread.h"
#include "foundation/timeutil.h"
#include "tradeapi/records.h"
#include "trading/risk_control.h"

// Checks each new account answer against the user's risk settings on its
// worker "风控处理" (one check per 500 ms pass, the newest answer only) and
// acts on the result: closes all positions for the hard limits and announces
// every rule reached. A forced close is acted on once while its orders work
// (acknowledged close orders still working, or the first kCloseAckGraceMs
// before the broker's acknowledgement). Trade_Init starts it with the suite
// user and Trade_Exit stops it (a broker login or close leaves it running);
// the trading call-back hands it each account answer, and the command
// thread's reads of the server's risk-control line reach its own settings
// too (Trade_CommandThreadPass).
class RiskControlMonitor {
 public:
  using Action = std::function<void(int code, const std::string& reason)>;
  // Milliseconds of a steady clock.
  using SteadyClock = std::function<std::int64_t()>;
  // True while orders of a forced close still work.
  using CloseOrdersWork = std::function<bool()>;

  // How long a forced close counts as working before the broker has
  // acknowledged its orders.
  static constexpr std::int64_t kCloseAckGraceMs = 3000;

  RiskControlMonitor();
  ~RiskControlMonitor();
  RiskControlMonitor(const RiskControlMonitor&) = delete;
  RiskControlMonitor& operator=(const RiskControlMonitor&) = delete;

  // Binds its own settings to the user (loads "config/<user>Info.json"),
  // clears the pending answer and starts the worker. An empty action is
  // `Trade_RiskControlCallBack`.
  void Start(const std::string& userId, Action action = nullptr);
  // Stops the worker and waits for it.
  void Stop();
  // True while the worker runs.
  bool IsRunning() const { return m_worker.IsRunning(); }
  // The account hand-over of the call-back thread: replaces a pending answer.
  void SetAccount(const TradeAccountInfo& account);
  // One pass of the worker; true when an answer was checked.
  bool CheckStep();
  // "风控信息:" + the reason of the last rule reached; empty before one.
  std::string GetLastRiskText();
  FutureControlClass& Control() { return *m_control; }
  const std::string& UserId() const { return m_userId; }

  void SetSteadyClock(SteadyClock clock) { m_steady = std::move(clock); }
  void SetCloseOrdersWork(CloseOrdersWork f) { m_closeOrdersWork = std::move(f); }

  // The reason text of a risk code ("" for codes without one).
  static const char* ReasonText(int code);
  // Codes 3, 4, 7, 11 and 13 close all positions.
  static bool ClosesAll(int code);

 private:
  std::mutex m_lock;
  std::string m_userId;
  std::string m_lastRiskText;
  Action m_action;
  LoopThreadClass m_worker;
  TradeAccountInfo m_account;
  std::unique_ptr<FutureControlClass> m_control;
  bool m_pending = false;
  SteadyClock m_steady;
  CloseOrdersWork m_closeOrdersWork;
  std::int64_t m_closeSentMs = -1;  // worker thread only
};

// The trading core's monitor.
RiskControlMonitor& Trade_GetRiskMonitor();
// The monitor's last risk text, for the windows.
std::string Trade_GetLastRiskText();
// True when the broker's working orders include a close order with lots
// still working.
bool Trade_HasWorkingCloseOrders();

// Whether the exchanges trade at the local (exchange) time t: weekdays
// 08:59:00-11:31:00, after 13:00:00 to 15:16:00, 20:59:00-23:59:59 and after
// midnight to 02:31:00; Saturday only up to 02:30:00; never on Sunday.
bool Trade_IsInTradingHours(TimeValue t);

namespace SysNetSpace {
// The history-data server answers an echo within 200 ms (two tries): the
// network is usable. Two failures log one line and clear the network flag.
bool Sys_CheckNetIsError();
// The flag the last check left (true before the first).
bool Sys_IsNetworkOk();
// Set by the first failed check of the process.
bool Sys_HadNetworkFailure();
}  // namespace SysNetSpace
