/*
 * Watches the trading account on a worker thread and turns rule codes into texts and callbacks.
 * SetAccount leaves the newest account under a lock. The worker's CheckStep takes it, asks the
 * control class for a code, stores the display text and calls the action outside the lock. Forced
 * closes are held back while an earlier one is still being worked. The rest starts and stops the
 * valuation and re-send workers, tests the trading hours and keeps process-wide network flags.
 */
#include "trading/risk_monitor.h"

#include <thread>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/netcheck.h"
#include "marketdata/contracts.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_record.h"

namespace {
constexpr const char* kWorkerName = "风控处理";
}  // namespace

RiskControlMonitor::RiskControlMonitor() : m_control(std::make_unique<FutureControlClass>()) {
  m_steady = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  // Held as a callable, like m_steady, and tested for null before use in CheckStep.
  m_closeOrdersWork = Trade_HasWorkingCloseOrders;
}

RiskControlMonitor::~RiskControlMonitor() { Stop(); }

const char* RiskControlMonitor::ReasonText(int code) {
  switch (code) {
    case RISK_WARN: return "低于警告线";
    case RISK_FORCE_CLOSE: return "低于强平线立即清仓";
    case RISK_CLOSE_WINDOW: return "到达清仓时间立即清仓";
    case RISK_LOSS_WARN: return "已到达亏损金额";
    case RISK_LOSS_CLOSE: return "触发强平";
    case RISK_MIN_AVAILABLE: return "已低于可用资金金额";
    case RISK_EQUITY_WARN: return "触发预警";
    case RISK_EQUITY_CLOSE: return "触发强平";
    case RISK_PROFIT_WARN: return "触发预警";
    case RISK_PROFIT_CLOSE: return "触发强平";
    default: return "";
  }
}

// Codes listed here go through the single-close gate in CheckStep. The warning codes, and
// RISK_MIN_AVAILABLE, skip it and reach the action on each check that yields them.
bool RiskControlMonitor::ClosesAll(int code) {
  return code == RISK_FORCE_CLOSE || code == RISK_CLOSE_WINDOW || code == RISK_LOSS_CLOSE ||
         code == RISK_EQUITY_CLOSE || code == RISK_PROFIT_CLOSE;
}

void RiskControlMonitor::Start(const std::string& userId, Action action) {
  // The old worker has to end first, because user, action and close time are replaced below.
  Stop();
  m_control->SetUser(userId);
  {
    std::lock_guard lock(m_lock);
    m_userId = userId;
    // Drops an account left from the previous user, so the new user is not judged by it.
    m_pending = false;
    m_action = action ? std::move(action) : Action(Trade_RiskControlCallBack);
  }
  // -1 means no forced close has been sent in this run. It is set before the worker starts, as
  // CheckStep reads it without the lock.
  m_closeSentMs = -1;
  m_worker.Start(
      [this](void*) {
        CheckStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return true;
      },
      kWorkerName);
}

void RiskControlMonitor::Stop() {
  if (m_worker.IsRunning()) m_worker.Stop();
}

void RiskControlMonitor::SetAccount(const TradeAccountInfo& account) {
  std::lock_guard lock(m_lock);
  m_account = account;
  // Only the newest account counts: two calls between checks lead to one check, of the second
  // account.
  m_pending = true;
}

// Returns false when no new account has arrived since the last check, and true when one was
// evaluated, even if nothing was triggered.
bool RiskControlMonitor::CheckStep() {
  TradeAccountInfo account;
  Action action;
  {
    std::lock_guard lock(m_lock);
    if (!m_pending) return false;
    account = m_account;
    m_pending = false;
    action = m_action;
  }
  const int code = m_control->RiskCheck(account);
  const std::string reason = ReasonText(code);
  {
    std::lock_guard lock(m_lock);
    // Clearing first makes the text vanish as soon as an account passes the rules again.
    m_lastRiskText.clear();
    if (code != RISK_NONE) m_lastRiskText = "风控信息:" + reason;
  }
  if (code == RISK_NONE) return true;
  if (ClosesAll(code)) {
    // One forced close at a time: while the orders of the last one work (or
    // wait for the broker's acknowledgement) the rule is not acted on again.
    const std::int64_t now = m_steady();
    // The grace time covers the gap in which a sent close is not yet visible among the orders.
    // After it, the order list alone decides.
    const bool unacknowledged = m_closeSentMs >= 0 && now - m_closeSentMs < kCloseAckGraceMs;
    if (unacknowledged || (m_closeSentMs >= 0 && m_closeOrdersWork && m_closeOrdersWork())) {
      Log_Default("RiskControlMonitor", "风控代码%d: 强平委托仍在处理, 不重复平仓", code);
      return true;
    }
    m_closeSentMs = now;
  }
  Log_Default("RiskControlMonitor", "风控代码%d %s", code, reason.c_str());
  // Called on copies with the lock released, so the action may itself call SetAccount or
  // GetLastRiskText.
  if (action) action(code, reason);
  return true;
}

std::string RiskControlMonitor::GetLastRiskText() {
  std::lock_guard lock(m_lock);
  return m_lastRiskText;
}

RiskControlMonitor& Trade_GetRiskMonitor() {
  static RiskControlMonitor monitor;
  return monitor;
}

std::string Trade_GetLastRiskText() { return Trade_GetRiskMonitor().GetLastRiskText(); }

bool Trade_HasWorkingCloseOrders() {
  std::vector<EntrustData> orders;
  Trade_GetPolicyTrade().GetEntrustClass().GetAllEntrusts(orders);
  // Working means a direction of 2 or 4 with volume left over. A fully filled close has
  // surplusVolume 0 and no longer blocks a new one.
  for (const EntrustData& e : orders)
    if ((e.direction == 2 || e.direction == 4) && e.surplusVolume > 0) return true;
  return false;
}

void CPolicyTradeClass::StartTradeWorkers() {
  // Each worker is tested separately, so a repeated call starts only the one that is not running.
  if (!m_valuationWorker.IsRunning())
    m_valuationWorker.Start(
        [this](void*) {
          RefreshFloatingPL(false);
          // The fills are kept on the user-data server under the suite user
          // the uploads name ("strQrxAccount"), not under the broker account.
          Trade_GetTradeRecord().GetTradeDataFromWebNew(false, CFuturesInstrumentInfo::GetUserId());
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          return true;
        },
        "HandleTradeCallback处理浮盈等");
  if (!m_reSendWorker.IsRunning())
    m_reSendWorker.Start(
        [this](void*) {
          AutoCancelEntrust();
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          return true;
        },
        "HandleReSendCallback处理重发等");
}

void CPolicyTradeClass::StopTradeWorkers() {
  m_valuationWorker.Stop();
  m_reSendWorker.Stop();
}

bool Trade_IsInTradingHours(TimeValue t) {
  const std::string day = Time_GetWeekDayText(t);
  const std::string hms = Time_TimeToString(t, 5);
  // The times are compared as text, which orders them correctly because they have a fixed width of
  // six digits. Saturday at 01:00:00 still counts, as the end of Friday's night session.
  if (day == "星期0") return false;
  if (day == "星期6" && hms > "023000") return false;
  return (hms >= "085900" && hms < "113100") || (hms > "130000" && hms < "151600") ||
         (hms >= "205900" && hms < "235959") || (hms > "000000" && hms < "023100");
}

namespace SysNetSpace {
namespace {
std::atomic<bool> g_networkOk{true};
std::atomic<bool> g_networkFailed{false};
}  // namespace

// Returns true when the host answers, despite the name.
bool Sys_CheckNetIsError() {
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, SERVER_HISDATA);
  for (const char* scheme : {"http://", "https://"})
    if (host.rfind(scheme, 0) == 0) host = host.substr(std::char_traits<char>::length(scheme));
  if (!host.empty() && port > 0) host += ":" + std::to_string(port);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (Sys_IsHostFast(host)) {
      g_networkOk = true;
      return true;
    }
  }
  Log_Default("SysNetSpace::Sys_CheckNetIsError", "网络链接失败");
  g_networkOk = false;
  // Stays set after a later success, unlike g_networkOk, so it tells whether a check has ever
  // failed in this process.
  g_networkFailed = true;
  return false;
}

bool Sys_IsNetworkOk() { return g_networkOk; }
bool Sys_HadNetworkFailure() { return g_networkFailed; }
}  // namespace SysNetSpace
