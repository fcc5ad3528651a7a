// Start and stop of the trading module, the broker login, the trading
// threads and the twice-daily relogin.
//
// Threads: the command thread "Trade_CommandThread处理成交等" (every 50 ms,
// the server-side jobs of a broker login), the message thread
// "Trade_MsgThread处理成交等" (every 10 ms: one gateway fill, one broker query,
// the account query as TradeAccountSchedule says: after fills and cancels,
// every 5 s while anything is open, every 2 s in session) and, for the life
// of the program,
// the login thread "Trade_LoginThread处理登陆等" that relogs the broker account
// at two random times a day (08:41:01-08:49:29 and 20:41:01-20:49:29).
// Threads are stopped with a bounded wait; a thread that does not end within
// it is logged and left to end on its own. Start and stop of the broker
// connection run one at a time under one lock (window thread, login thread).
//
// The command thread's jobs: the server's risk-control line (the business web
// server's risk settings of the suite user, Trade_GetFutureControl, bound by
// Trade_StartRealTrade) once right after a broker login and then every
// 2000 ms while the login is complete; once per broker login the stored money
// curve of the login's user id; on every pass one queued money-curve upload.
//
// The risk monitor (Trade_GetRiskMonitor) starts in Trade_Init with the suite
// user and stops in Trade_Exit; broker logins and closes leave it running.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tradeapi/records.h"

// How long a stop waits for a trading thread's pass to end.
inline constexpr std::chrono::milliseconds kTradeThreadStopLimit{15000};
// The command thread reads the risk-control line when more than this many
// milliseconds have passed since its last read.
inline constexpr std::int64_t kControlLineIntervalMs = 2000;

// Starts the trading module at terminal login; the branding's software name.
// The program installs the core's default hooks first (Trade_ComposeDefaults,
// from its composition). In order: the contract tables, the broker auth
// codes downloaded (Trade_DownloadAuthCode), no environment, the trade
// database (DbInit("")), the local
// matcher's worker, the automatic cancel's settings, the commentary threads,
// the strategy log writer, the sound player, the risk monitor (with the
// suite user, CFuturesInstrumentInfo::GetUserId), the record folder, the
// condition thread and the login thread.
std::string Trade_Init();
// Ends the broker connection: command and message threads, gateway, books.
void Trade_CloseTrade();
// Stops the trading module at program exit.
void Trade_Exit();
// Logs the broker account in (the result arrives through the call-back);
// always true.
bool Trade_StartRealTrade(TradeLoginInfo login);
// Whether the broker login is complete (positions and working orders
// answered, gateway logged in); completes it the first time it is.
bool Trade_IsRealLogin();
// The user id of the current broker login.
std::string Trade_GetLoginAccount();
// Closes and reopens the broker connection with the stored login. The
// order references' strategies and memos stay, so fills of orders placed
// before the relogin are still booked to their strategies and uploaded; so
// do the fills the gateway delivered while the connection closed (they wait
// for the new login's message thread). The new gateway takes up the
// account's private-topic flow, so a fill made at the front while the core
// relogged in arrives after the login, once.
void Trade_ReLogin();

// One pass of the message thread at `nowMs` of its steady clock
// (milliseconds), without its pause: one queued fill booked, one waiting
// query sent (the query queue keeps its own clock, SetSteadyClock), then, in
// the broker account, the account query queued when the manager's
// TradeAccountSchedule says so (after a fill or a cancel ahead of the other
// queries). The message thread (tests drive it with their own clock).
void Trade_MsgThreadPass(std::int64_t nowMs);
// One pass of the command thread at `nowMs` of its steady clock
// (milliseconds), without its pause: the risk-control line when it is due
// (the first pass after a login reads it if the login asked, else only
// starts the clock; later ones read it when more than kControlLineIntervalMs
// have passed since the last read and the broker login is complete), applied
// to the trading core's settings and to the risk monitor's when that watches
// the same user (a failed or unusable read keeps the last good line); then
// the login's stored money curve once and one queued money-curve upload. The
// command thread (tests drive it with their own clock); it waits for the
// servers it asks.
void Trade_CommandThreadPass(std::int64_t nowMs);

// Once-per-time actions by the clock (hhmmss numbers).
class TradeTimeOptClass {
 public:
  // Runs `action` once when the clock `now` has passed one of `times` since
  // the name's previous call (the first call only remembers `now`); logs a
  // warning in the ten seconds before each time. True when it ran.
  bool HandleTimeOpt(const std::vector<int>& times, const std::string& name, const std::function<void()>& action,
                     int now);

 private:
  std::map<std::string, int> m_last;
};

// The two relogin times of a process, drawn from a generator seeded with
// `seedSeconds` (today's) and `seedSeconds + 3` (tonight's).
struct TradeReloginTimes {
  int todayTime = 0;  // 084101-084929
  int nightTime = 0;  // 204101-204929
};
TradeReloginTimes Trade_DrawReloginTimes(std::int64_t seedSeconds);

// The login thread's schedule: relogs only in the broker account.
class TradeLoginSchedule {
 public:
  explicit TradeLoginSchedule(TradeReloginTimes times) : m_times(times) {}
  // One pass at clock `now` (hhmmss) in environment `env`; true when
  // `relogin` ran.
  bool Pass(int now, int env, const std::function<void()>& relogin);
  const TradeReloginTimes& Times() const { return m_times; }

 private:
  TradeReloginTimes m_times;
  TradeTimeOptClass m_timeOpt;
};

// Daily backup of the strategy message file "system/error/formula.txt": from
// 20:00:00 on (the clock compared as a zero-padded "hhmmss" text), copied once
// per date to "formula.txt<YYYYMMDD>.bak" and then emptied; Trade_ReLogin
// calls it. True when it was backed up now.
bool Trade_RotateFormulaLog();
bool Trade_RotateFormulaLog(int hhmmss, const std::string& yyyymmdd);
