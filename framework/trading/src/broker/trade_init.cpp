// Start and stop of the trading module, the broker login, the trading
// threads and the relogin (see trading/trade_init.h).
#include "trading/trade_init.h"
#include "trading/trade_db.h"
#include "trading/trade_sim.h"

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/loopthread.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/sessionclock.h"
#include "trading/branding.h"
#include "trading/callback.h"
#include "trading/commentary.h"
#include "trading/compose.h"
#include "trading/condition.h"
#include "trading/fill_upload.h"
#include "trading/formula_calls.h"
#include "trading/formula_log.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/risk_control.h"
#include "trading/risk_monitor.h"
#include "trading/trade_record.h"
#include "trading/trade_env.h"

namespace {

namespace fs = std::filesystem;

LoopThreadClass& CommandThread() {
  static LoopThreadClass thread;
  return thread;
}
LoopThreadClass& MsgThread() {
  static LoopThreadClass thread;
  return thread;
}
LoopThreadClass& LoginThread() {
  static LoopThreadClass thread;
  return thread;
}

// Start and stop of the broker connection are one at a time (window
// thread, login thread).
std::recursive_mutex g_connectionLock;

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void StopThread(LoopThreadClass& thread, const char* name) {
  if (!thread.StopWithin(kTradeThreadStopLimit))
    Log_Default("Trade_CloseTrade", "线程%s在%lld毫秒内没有结束,不再等待", name,
                static_cast<long long>(kTradeThreadStopLimit.count()));
}

int NowHhmmss() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
}

// Set by a broker login: the command thread asks the business web server
// for the user's risk settings (never on the login caller's thread).
std::atomic<bool> g_controlLineDue{false};
// When the command thread last read the risk-control line (its steady
// clock; -1: not yet). A command thread left to end on its own after a stop
// may still write it, hence atomic.
std::atomic<std::int64_t> g_controlLineMs{-1};

// Set by a broker login: the command thread loads the account's stored money
// curve.
std::mutex g_rankDetailLock;
std::optional<std::string> g_rankDetailUser;

// The server's risk-control line into the trading core's settings (order
// entry's trading-allowed flag) and, when it watches the same user, the risk
// monitor's; a failed or unusable read changes neither.
void ReadControlLine() {
  FutureControlClass& control = Trade_GetFutureControl();
  std::string applied;
  control.RefreshFromServer(&applied);
  if (applied.empty()) return;
  FutureControlClass& watched = Trade_GetRiskMonitor().Control();
  if (&watched != &control && watched.UserCode() == control.UserCode()) watched.ApplyServerReply(applied);
}

bool CommandThreadBody(void*) {
  Trade_CommandThreadPass(SteadyMs());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return true;
}

bool MsgThreadBody(void*) {
  Trade_MsgThreadPass(SteadyMs());
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return true;
}

bool LoginThreadBody(void*) {
  // Drawn once per process, on the first pass.
  static TradeLoginSchedule schedule = [] {
    const TradeReloginTimes times = Trade_DrawReloginTimes(std::time(nullptr));
    Log_Default("Trade_LoginThread", "注意重新登录的时间是 todayTime=%d nightTime=%d", times.todayTime,
                times.nightTime);
    return TradeLoginSchedule(times);
  }();
  schedule.Pass(NowHhmmss(), tradeEnv, [] { Trade_ReLogin(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return true;
}

void CloseTrade(bool keepOrderRefs) {
  std::lock_guard lock(g_connectionLock);
  Log_Default("Trade_CloseTrade", "Trade_CloseTrade");
  StopThread(CommandThread(), "Trade_CommandThread处理成交等");
  StopThread(MsgThread(), "Trade_MsgThread处理成交等");
  // The login's reads of the risk-control line end with it.
  g_controlLineDue = false;
  g_controlLineMs = -1;
  Trade_GetPolicyTrade().StopTradeWorkers();
  Trade_GetPolicyTrade().CloseTradeFun(keepOrderRefs);
  // Leaving the account leaves its figures: the account strip shows none
  // until another account is published (a relogin keeps them, it is the same
  // account).
  if (!keepOrderRefs) Trade_GetPolicyTrade().SetAccount(TradeAccountInfo{});
  // The file keeps them for the next login.
  Trade_GetConditions().DelAllCondition(false);
  // A relogin keeps the fills the gateway delivered after the message thread
  // stopped (the gateway delivers each trade once): the next login's message
  // thread books them to their strategies, kept with the references.
  if (!keepOrderRefs) Trade_GetMsgQueue().Clear();
  Trade_GetTradeRecord().GetTradeDataFromWebNew(true, CFuturesInstrumentInfo::GetUserId());
  Trade_RefreshAllLists();
  Trade_GetSoundPlayer().Queue().Clear();
}

bool StartRealTrade(TradeLoginInfo login, bool keepOrderRefs) {
  std::lock_guard lock(g_connectionLock);
  CloseTrade(keepOrderRefs);
  CPolicyTradeClass& trade = Trade_GetPolicyTrade();
  trade.SetCtpLoginInfo(login);
  Str_SecureClear(login.strPassword);
  TradeSetEnv(ENV_REAL);
  if (const std::string user = CFuturesInstrumentInfo::GetUserId(); !user.empty()) {
    Trade_GetFutureControl().SetUser(user);
    g_controlLineDue = true;
  }
  g_controlLineMs = -1;
  trade.StartTradeWorkers();
  TradeLoginInfo stored = trade.GetLoginInfo();
  {
    std::lock_guard lock(g_rankDetailLock);
    g_rankDetailUser = stored.strUserId;
  }
  if (TradeBaseClass* gateway = trade.GetTradeObj()) {
    gateway->SetCallBack([](const TradeRspMsg* msg) {
      if (msg) Trade_CallBack(*msg);
    });
    gateway->LoadAuthCode(stored.strBrokerName);
    gateway->Init(stored);
  } else {
    Log_Default("Trade_StartRealTrade", "交易通道类型%d没有可用的交易通道", trade.GetTradeType());
  }
  Str_SecureClear(stored.strPassword);
  trade.AccountSchedule().Reset();
  CommandThread().Start(CommandThreadBody, "Trade_CommandThread处理成交等");
  MsgThread().Start(MsgThreadBody, "Trade_MsgThread处理成交等");
  return true;
}

}  // namespace

std::string Trade_Init() {
  g_pInstrumentClass->Init();
  // The gateways' client authentication codes, fresh at every start.
  Trade_DownloadAuthCode();
  tradeEnv = ENV_NONE;
  playbackAutoTrade = 0;
  Trade_GetTradeDb().DbInit("");
  // The simulated environments' broker: the local matcher's worker.
  Trade_GetTradeSim().Start();
  Trade_GetPolicyTrade().LoadPolicyControlSetting();
  Trade_GetCommentary().StartThreads();
  Trade_GetFormulaLog().Start();
  Trade_GetSoundPlayer().Start();
  // The risk monitor watches the suite user's account answers from now on;
  // broker logins and closes leave it running, Trade_Exit stops it.
  Trade_GetRiskMonitor().Start(CFuturesInstrumentInfo::GetUserId());
  Trade_GetTradeRecord().InitRecord();
  Trade_GetConditions().Start();
  LoginThread().Start(LoginThreadBody, "Trade_LoginThread处理登陆等");
  return Trade_GetSysDataJianCheng();
}

void Trade_CloseTrade() { CloseTrade(false); }

void Trade_Exit() {
  if (tradeEnv == ENV_REAL) {
    Trade_CloseTrade();
    TradeSetEnv(ENV_REAL_SIM);
  }
  StopThread(LoginThread(), "Trade_LoginThread处理登陆等");
  Trade_GetRiskMonitor().Stop();
  Trade_GetPolicyTrade().StopTradeWorkers();
  tradeEnv = ENV_NONE;
  Trade_GetTradeSim().Stop();
  Trade_GetConditions().Stop();
  Trade_GetCommentary().StopThreads();
  Trade_GetFormulaLog().CloseAll();
  Trade_GetSoundPlayer().Stop();
  Trade_StopFillUploads();
}

bool Trade_StartRealTrade(TradeLoginInfo login) { return StartRealTrade(std::move(login), false); }

bool Trade_IsRealLogin() {
  CPolicyTradeClass& trade = Trade_GetPolicyTrade();
  if (trade.IsRealLoginDone()) return true;
  if (trade.GetLoginFlag() <= 4) return false;
  TradeBaseClass* gateway = trade.GetTradeObj();
  if (!gateway || !gateway->IsLogin()) return false;
  Log_Default("Trade_IsRealLogin", "登录成功了!");
  trade.SetRealLoginDone(true);
  Trade_GetConditions().ReadConditionFromFile();
  Trade_MarkAllConditionLines();
  return true;
}

std::string Trade_GetLoginAccount() { return Trade_GetPolicyTrade().GetLoginInfo().strUserId; }

void Trade_ReLogin() {
  Trade_RotateFormulaLog();
  Log_Default("Trade_ReLogin", "==============重新登陆系统,关闭前面的链接==========");
  TradeLoginInfo login = Trade_GetPolicyTrade().GetLoginInfo();
  Log_Default("Trade_ReLogin", "==============重新登陆系统,重登系统Trade_StartRealTrade==========");
  StartRealTrade(std::move(login), true);
}

void Trade_CommandThreadPass(std::int64_t nowMs) {
  CPolicyTradeClass& trade = Trade_GetPolicyTrade();
  // The risk-control line: once right after a broker login, then every
  // kControlLineIntervalMs while the login is complete.
  bool read = g_controlLineDue.exchange(false);
  const std::int64_t last = g_controlLineMs;
  if (last < 0) {
    g_controlLineMs = nowMs;  // the first pass starts the clock
  } else if (trade.IsRealLoginDone() && nowMs - last > kControlLineIntervalMs) {
    read = true;
  }
  if (read) {
    ReadControlLine();
    g_controlLineMs = nowMs;
  }
  std::optional<std::string> rankUser;
  {
    std::lock_guard lock(g_rankDetailLock);
    rankUser.swap(g_rankDetailUser);
  }
  if (rankUser) trade.Money().GetRankDetail(*rankUser);
  trade.Money().SendProfitLossToServer();
}

void Trade_MsgThreadPass(std::int64_t nowMs) {
  CPolicyTradeClass& trade = Trade_GetPolicyTrade();
  TradeRspMsg fill;
  if (Trade_GetMsgQueue().Pop(fill) && fill.rspMsgType == MSG_TRADER) {
    Trade_AddUserMessage("交易事件", 1, "%s合约下单交易成功,交易价格=%.2f 量=%d", fill.strCode.c_str(), fill.tradePrice,
                         fill.tradedVolume);
    Trade_RefreshTradeLists();
    fill.strMsg = trade.GetLoginInfo().strBrokerName;
    trade.HandleTradeData(fill, 2);
  }
  trade.HandleQryCommand();
  if (tradeEnv != ENV_REAL) return;
  const TradeAccountSchedule::Reason reason = trade.AccountSchedule().Pass(
      nowMs, trade.IsRealLoginDone(), Time_IsTradeTime, [&trade] { return trade.HoldsPositionOrOrder(); });
  if (reason != TradeAccountSchedule::Reason::kNone)
    trade.PushAccountQuery(reason == TradeAccountSchedule::Reason::kChange);
}

bool TradeTimeOptClass::HandleTimeOpt(const std::vector<int>& times, const std::string& name,
                                      const std::function<void()>& action, int now) {
  const char* fn = "HandleTimeOpt";
  const auto found = m_last.find(name);
  const int last = found == m_last.end() ? now : found->second;
  bool due = false;
  for (const int t : times) {
    if (t - now >= 0 && t - now < 10)
      Log_Default(fn, "还有%d秒开始%s时间=%d 现在时间=%d上次时间=%d", t - now, name.c_str(), t, now, last);
    if (now >= t && last < t) {
      Log_Default(fn, "开始%s时间=%d 现在时间=%d上次时间=%d", name.c_str(), t, now, last);
      due = true;
    }
  }
  m_last[name] = now;
  if (!due) return false;
  Log_Default(fn, "开始%s,  现在时间=%d上次时间=%d", name.c_str(), now, last);
  if (action) action();
  return true;
}

TradeReloginTimes Trade_DrawReloginTimes(std::int64_t seedSeconds) {
  TradeReloginTimes times;
  std::mt19937 day(static_cast<std::uint32_t>(seedSeconds));
  const std::uint32_t r1 = day(), r2 = day();
  times.todayTime = static_cast<int>(r1 % 9) * 100 + static_cast<int>(r2 % 29) + 84101;
  std::mt19937 night(static_cast<std::uint32_t>(seedSeconds + 3));
  const std::uint32_t r3 = night(), r4 = night();
  times.nightTime = static_cast<int>(r3 % 9) * 100 + static_cast<int>(r4 % 29) + 204101;
  return times;
}

bool TradeLoginSchedule::Pass(int now, int env, const std::function<void()>& relogin) {
  if (env != ENV_REAL) return false;
  return m_timeOpt.HandleTimeOpt({m_times.todayTime, m_times.nightTime}, "重连Ctp处理", relogin, now);
}

bool Trade_RotateFormulaLog() { return Trade_RotateFormulaLog(NowHhmmss(), Time_NowToString(4)); }

bool Trade_RotateFormulaLog(int hhmmss, const std::string& yyyymmdd) {
  // The clock as a zero-padded text: "093000" sorts before "200000".
  if (Str_Format("%06d", hhmmss) < "200000") return false;
  const std::string file = File_GetFullPath("system/error/formula.txt");
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  if (!fs::copy_file(file, file + yyyymmdd + ".bak", fs::copy_options::skip_existing, ec) || ec) return false;
  std::ofstream(file, std::ios::binary | std::ios::trunc);
  return true;
}
