// Condition orders: order requests that wait in the terminal until the market
// reaches a level or a time, then go out as ordinary orders.
//
// `TradeConditionClass` (process-wide: Trade_GetConditions()) keeps them by
// order reference, subscribes their contracts' quotes (subscription kind 8 in
// every environment, so the local simulated account's conditions get quotes
// too) and, in the broker account only, keeps them in
// "user/<id>/conditionData.config": one `TradeVar::ToText` line per order,
// each ending in "\n", in reference order, written in UTF-8 through a
// temporary file renamed into place (lines of older GBK files still read).
//
// The condition thread ("HandleConditionCallback处理条件单等") drains the
// condition quote queue, which the data step and the playback step fill,
// and tests every enabled order of the quote's contract (`HandleTick`).
// A fired order is sent through `TradeOrder` and removed; an order that
// `TradeOrder` refuses stays, paused, and the user is told. A ladder order
// (kind 6) goes after its close was sent. A timed order (kinds 7 and 8) whose
// five-second window has passed is removed and the user is told. A pause
// and a ladder's moved stop are written to the file at once.
//
// The trading close (Trade_CloseTrade) drops every order without saving (the
// file keeps them); the first complete broker login (Trade_IsRealLogin)
// reads the file and queues the orders' chart lines.
//
// One re-entrant lock guards the map; the tick step sends orders with it
// held (condition lock, then order entry's locks, never the other way round).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/loopthread.h"
#include "marketdata/quote_record.h"
#include "tradeapi/queue.h"
#include "tradeapi/records.h"

// Outcomes of a kind's handler for one quote.
enum ConditionOutcome {
  kConditionNothing = 0,
  kConditionFired = 1,      // its order went out (or a warning-only order warned)
  kConditionStopMoved = 2,  // a ladder order raised (or lowered) its stop
  kConditionRefused = 3,    // it fired, order entry refused the order
  kConditionExpired = 4,    // a timed order whose window has passed
};

class TradeConditionClass {
 public:
  TradeConditionClass() = default;
  ~TradeConditionClass();
  TradeConditionClass(const TradeConditionClass&) = delete;
  TradeConditionClass& operator=(const TradeConditionClass&) = delete;

  // Registers a condition order; `r.orderRef` becomes its new reference. A
  // kind-5 order sends its opening order at once at `dVar3` and is not kept.
  // With no reference left (r.orderRef kNoOrderRef) nothing is registered:
  // the reference counter's log line and user message say so.
  void AddCondition(TradeVar& r);
  // Enables (1) or pauses (0) an order and rewrites the file; false for an
  // unknown reference.
  bool SetConditionEnable(std::int32_t orderRef, std::int32_t flag);
  // Replaces the order of the same reference and rewrites the file; false
  // (nothing changed) for an unknown reference.
  bool ModifyCondition(const TradeVar& r);
  // Removes one order; a copy of it, or a fresh request (reference -1, kind
  // 14) when the reference is unknown (then nothing changes).
  TradeVar DelOneCondition(std::int32_t orderRef);
  // Removes every order of the contract (exact code).
  void DelInstrumentAllCondition(const std::string& code);
  // Removes every order; the file is rewritten only with `save`.
  void DelAllCondition(bool save);
  // Appends copies of all orders in reference order.
  void GetAllConditions(std::vector<TradeVar>& out);
  // Writes the file (broker account only); false when it could not be written.
  bool SaveConditionToFile();
  // Loads the file: every line becomes an order with a new reference. A line
  // is read when its 19 fields are there and every number in them reads whole
  // and finite, its code is a known contract (the contract list or the
  // broker's contract information), its kind one of 0-8 and 12, its direction
  // 1-5 (a breakout, kinds 2 and 3: any of 0-6) and its lots at least 1. Lines
  // that do not read (or find no reference left) are skipped; at most
  // kMaxFileOrders orders and the first kMaxFileBytes of the file are read.
  // When anything was skipped or left unread the user is told and the file as
  // it was is kept beside it as "conditionData.config.bad". One log line gives
  // the counts (never a line's text). A path that is no regular file (a FIFO,
  // a device) is not opened: the log and the user say so. Condition lock held.
  void ReadConditionFromFile();
  // What ReadConditionFromFile reads at most.
  static constexpr std::size_t kMaxFileOrders = 10000;
  static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{16} << 20;
  // The file of the logged-in user: install folder + "user/<id>/conditionData.config".
  static std::string FilePath();

  // The tick step: tests every enabled order of the quote's contract. True
  // when an order fired (or was refused, paused or expired) or a ladder stop moved.
  bool HandleTick(const QuoteRecord& quote);
  // Sends a triggered order at `price` (0 keeps its own); a warning-only
  // order (direction 5) only plays the warning sound. True when order entry
  // accepted it (a warning always counts as sent).
  bool SendConditionOrder(double price, const TradeVar& r);

  // Quotes of the contracts that conditions watch.
  TwoLevelQueue<QuoteRecord>& ConditionQuoteQueue() { return m_quotes; }
  // One pass of the condition thread without its pause: every queued quote
  // goes to the tick step, except in the broker account outside trading
  // hours, where quotes are dropped.
  void HandleConditionQueue();
  // The condition thread (started by the trading start, stopped at exit).
  void Start();
  void Stop();

 private:
  int Handle_Oneway_Limit_Kaiping(TradeVar& r, const QuoteRecord& q);
  int Handle_Oneway_Limit_FanShou(TradeVar& r, const QuoteRecord& q);
  int Handle_Pao_Breakout_Open(TradeVar& r, const QuoteRecord& q);
  int Handle_Break_Reverse_Position(TradeVar& r, const QuoteRecord& q);
  int Handle_Twoway_Limit_Profit(TradeVar& r, const QuoteRecord& q);
  int Handle_Open_Byo_Profit_First(TradeVar& r, const QuoteRecord& q);
  int Handle_Rundle_Auto_Profit(TradeVar& r, const QuoteRecord& q);
  int Handle_Destine_Time_Send(TradeVar& r, const QuoteRecord& q);
  int Handle_Silent_Time_Send(TradeVar& r, const QuoteRecord& q);
  int Handle_Open_Byo_Profit_Second(TradeVar& r, const QuoteRecord& q);
  int Breakout(TradeVar& r, const QuoteRecord& q, int firstDirection, int secondDirection, const char* fn,
               const char* text);
  int TimedSend(TradeVar& r, const QuoteRecord& q, bool silent);
  int Send(double price, const TradeVar& r);
  // Removes one order (lock held): releases its quotes and queues its line for the chart.
  void Erase(std::map<std::int32_t, TradeVar>::iterator it, const char* caller);

  std::recursive_mutex m_lock;
  std::map<std::int32_t, TradeVar> m_conditions;
  TwoLevelQueue<QuoteRecord> m_quotes;
  LoopThreadClass m_thread;
};

TradeConditionClass& Trade_GetConditions();

// ---- Order entry's condition functions ----
// Registers a condition order from an order window, a chart line or a
// strategy (contract name and quote time filled in); always 14.
int TradeConditionOrder(TradeVar& tv);
// Pauses the condition order of a chart line; false for an unknown reference.
bool Trade_DrawLineEnableOptionVar(std::int32_t orderRef);
// Removes a condition order and queues its line for the chart; -1.
int Trade_DelOneCondition(std::int32_t orderRef);
// Removes every condition order of a contract.
void Trade_DelInstrumentAllCondition(std::string code);
// Queues a drawn line (operation 3) for every condition order; their number.
int Trade_MarkAllConditionLines();
