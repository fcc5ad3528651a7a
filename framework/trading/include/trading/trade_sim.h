// Local simulated matching: outside the broker account (history playback and
// the local simulated account) `TradeSimClass` plays the broker. It accepts
// simulated orders and freezes their margin, fills them against the
// following quotes of their contract, keeps the simulated account (margin,
// commissions, profits) and the open lots of each contract for first-in
// first-out closing. Fills flow into the same bookkeeping as broker fills:
// the position book at once, then (outside the matcher's lock, one recorder
// at a time, in fill order) the working orders, the reversal step, the model
// positions and the records (`CPolicyTradeClass::HandleTradeData`).
//
// One lock guards the books (order entry, the thread that replays or steps
// quotes, and the worker all come here). Lock order: the matcher's lock
// before the position lock; fills are recorded with no matcher lock held, so
// a reversal may place its order from there.
//
// Margin uses the ratio of the order's own side; a fill or a cancel releases
// exactly what its order froze. A fill's time is its quote's. A contract's
// waiting orders stand on two price ladders, so a quote visits only the
// levels it fills, and a cancel finds its order without a scan. Nothing on
// the order path allocates per order: requests sit in reused slots, ladder
// and table entries come from pools, emptied levels keep their memory, and
// the stored acknowledgements hold no time text (it is made as a record
// leaves the matcher: the entry reply, the fill recording, the readers).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/loopthread.h"
#include "marketdata/fees.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/quote_record.h"
#include "strategyhost/runpolicy.h"
#include "tradeapi/records.h"

class CPolicyTradeClass;

// The money a local simulated account starts with until a playback or the
// user resets it.
inline constexpr double kDefaultSimCapital = 1000000;

class TradeSimClass {
 public:
  explicit TradeSimClass(CPolicyTradeClass& manager);
  ~TradeSimClass();
  TradeSimClass(const TradeSimClass&) = delete;
  TradeSimClass& operator=(const TradeSimClass&) = delete;

  // Starts the worker "HandleTradeSimCallback处理模拟等" (a matching pass every
  // 5 ms) and remembers the user id; an account without money gets
  // kDefaultSimCapital first (else no opening could ever fill). Stop ends it.
  void Start();
  void Stop();
  // A new account with `capital` (pre-balance, balance and available), empty
  // books, the contract parameters of simulated trading read again. The
  // trading manager's money curve is emptied (TradeMoneyClass::ClearCurve)
  // before the new account is recorded as its first point, so a second
  // playback's curve is its own, from its own capital.
  void Reset(double capital);

  // Queues a quote for the next matching pass.
  void QueueTick(const QuoteRecord& quote);
  // Queues a quote and runs a matching pass at once.
  void PushTick(const QuoteRecord& quote);
  // Accepts a waiting order: margin frozen for an opening (its own side's
  // ratio), closable lots frozen for a close, the order in the working-order
  // store. A close is capped at the position book's closable lots, as the
  // broker road does: `r.vol` becomes them and the rest is reported (the
  // log line "...%d手未发送" and the user message of the command step). The
  // request's memo becomes its simulated order number. False, nothing
  // changed, when the margin does not suffice, a close finds nothing
  // closable or no order reference is left (log line, user message).
  bool SimEntrust(TradeVar& r);
  // Fills an order at once at its price (high-speed playback); the same cap
  // and refusals as SimEntrust.
  bool SimTrade(TradeVar& r);
  // Cancels a waiting order: its frozen margin or lots are given back and it
  // leaves the working orders. An unknown, filled or cancelled number
  // changes nothing.
  void SimCancel(const std::string& reportNo);
  // One matching pass over every queued quote (contracts without waiting
  // orders are skipped), then the fills are recorded. A quote whose last
  // price is 0 or not a finite number fills nothing (one log line per run of
  // such quotes of a contract) and its orders keep waiting; a bid (ask) that
  // is 0 or not finite fills no sell (buy).
  void HandleSimTrade();

  // The matching part of a pass: the account, open lots and position book
  // are updated; the fills wait for RecordFills. Returns the fills made.
  int MatchQueuedQuotes();
  // Hands the fills waiting to be recorded to the trading manager, in fill
  // order, one recorder at a time; while another thread records, that one
  // takes this thread's fills too (this call returns at once).
  void RecordFills();
  // Drops the fills waiting to be recorded (the benchmark's matching-only runs).
  void DropFills();

  // ---- Readers --------------------------------------------------------------------
  TradeAccountInfo GetAccount() const;
  double GetFrozenMargin() const;
  bool HasWaitingOrders(const std::string& code) const;
  // True while the contract's quotes matter to the matcher: orders wait in
  // it, or it holds open lots whose position profit each quote marks.
  bool TakesQuotesOf(const std::string& code) const;
  std::vector<TradeVar> GetWaitingOrders(const std::string& code) const;
  // The open long and short lots of a contract, oldest first.
  std::pair<std::vector<TradeRspMsg>, std::vector<TradeRspMsg>> GetOpenLots(const std::string& code) const;
  // The acknowledgement record of a simulated order number (an empty record
  // when unknown).
  TradeRspMsg GetSimEntrust(const std::string& reportNo) const;

  // A new simulated order number: the millisecond count, one more than the
  // last number when the clock has not moved past it.
  std::string NewReportNo();
  // The millisecond clock of the order numbers (tests set their own).
  void SetMillisecondClock(std::function<std::int64_t()> clock);
  // Every change of the simulated account is handed here (the money curve).
  void SetAccountRecorder(std::function<void(const TradeAccountInfo&)> recorder);

 private:
  // A contract's parameters, read once per run (Reset reads the table again).
  struct Params {
    int multiple = 0;
    double longRatio = 0;
    double shortRatio = 0;
    InstrumentConfigInfo info;
    double onePriceMoney = 0;
    FeeInfo fee;  // asked for again at each pass with fills until the product has one
    bool feeKnown = false;
    std::uint64_t feeAskedInPass = 0;
  };
  // A filled lot still open (closes take lots from the front).
  struct OpenLot {
    std::int64_t number = 0;  // the simulated order number that opened it
    double price = 0;         // fill price
    double orderPrice = 0;
    std::int64_t time = 0;
    std::int32_t volume = 0;  // lots still open
    std::int32_t orderVolume = 0;
    std::int32_t orderRef = -1;
    std::int32_t direction = 0;
  };
  // Everything the matcher keeps of one contract; made at its first order
  // and kept for the run, so a book that empties and fills again costs no
  // allocation.
  struct ContractBook {
    explicit ContractBook(std::pmr::memory_resource* pool) : buys(pool), sells(pool) {}
    std::string code;
    Params params;
    // The waiting orders by their place in the order table, ascending
    // (arrival order).
    std::vector<std::uint32_t> waiting;
    // The price ladders a quote is matched against, best level first (buys
    // fill from the highest limit down, sells from the lowest up), each level
    // its orders in arrival order: a pass visits only the levels it fills and
    // the one that stops it. Orders of no buying or selling side, or without
    // lots, never fill and stand on no ladder.
    std::pmr::map<double, std::vector<std::uint32_t>, std::greater<>> buys;
    std::pmr::map<double, std::vector<std::uint32_t>, std::less<>> sells;
    std::deque<OpenLot> longLots;
    std::deque<OpenLot> shortLots;
    // The last quote had no usable last price (logged once per run of them).
    bool badQuote = false;
    // The open lots' result at the last usable last price, as it stands in
    // the account's position profit.
    double positionProfit = 0;
  };
  // Marks the book's open lots to `last` and moves the account's position
  // profit (and balance, available, withdraw quota) by the change; true when
  // it changed. Under m_lock; nothing for a price that is no number or 0.
  bool Revalue(ContractBook& book, double last);
  ContractBook& BookOf(std::string_view code);
  // The contract's fee schedule (zeros while it has none).
  const FeeInfo& FeeOf(const std::string& code, Params& p);
  // The margin an opening would freeze (0 for other directions); false when
  // the account cannot carry it. Nothing is frozen yet (FreezeMargin).
  bool CheckMargin(const TradeVar& r, Params& p, double& margin);
  void FreezeMargin(double margin);
  // A close is cut to the book's closable lots (the rest reported as not
  // sent); false when none is closable.
  bool CapClose(TradeVar& r, const char* fn);
  // The checks of a new order, then its reference and its margin frozen;
  // false, nothing changed, when one refuses it.
  bool AcceptOrder(TradeVar& r, ContractBook& book, const char* fn, double& margin);
  // The acknowledgement of an order under a new number (m_lastReportNo);
  // its time text is left empty (see SimOrder).
  TradeRspMsg SimulatedReply(TradeVar& r, int msgType);
  // The account and open lots after a fill of order `number`; `released` is
  // the margin the order froze.
  void ApplyFill(ContractBook& book, const TradeRspMsg& e, std::int64_t number, double released);
  void PublishAccount();
  // The text of a time (form 0), kept for the last time asked: orders and
  // fills of one quote share it.
  const std::string& TimeText(std::int64_t t);

  CPolicyTradeClass& m_manager;
  mutable std::mutex m_lock;
  // The ladders' nodes come from here (freed nodes are reused; Reset gives
  // the memory back).
  std::pmr::unsynchronized_pool_resource m_pool;
  std::map<std::string, ContractBook, std::less<>> m_books;
  // One simulated order: its acknowledgement (updated by fills and cancels,
  // kept for the run), the margin it still holds frozen, and while it waits
  // the slot of its request in m_waitingOrders. The stored acknowledgement
  // has no time text (it is the text of `tradeTime`, made as a record leaves
  // the matcher), so copying it allocates nothing.
  struct SimOrder {
    TradeRspMsg ack;
    double frozenMargin = 0;
    std::int32_t slot = -1;
  };
  // The orders of the run by number: the numbers only grow, so the table is
  // the ascending number list beside the records in blocks (no record moves).
  // The books name an order by its place in the table.
  static constexpr std::size_t kOrderBlock = 1024;
  std::vector<std::int64_t> m_orderNumbers;
  std::vector<std::unique_ptr<SimOrder[]>> m_orderBlocks;
  SimOrder& OrderAt(std::uint32_t i) { return m_orderBlocks[i / kOrderBlock][i % kOrderBlock]; }
  const SimOrder& OrderAt(std::uint32_t i) const { return m_orderBlocks[i / kOrderBlock][i % kOrderBlock]; }
  // The place of an order number in the table; -1 when it is none.
  std::int64_t IndexOf(std::int64_t number) const;
  // The place of a new (highest) number.
  std::uint32_t AddOrder(std::int64_t number);
  // The requests of the waiting orders; a freed slot is taken again by the
  // next order, reusing its texts' memory.
  std::vector<TradeVar> m_waitingOrders;
  std::vector<std::int32_t> m_freeSlots;
  // The number of a simulated order from its text; -1 when it is none.
  static std::int64_t NumberOf(const std::string& reportNo);
  TradeAccountInfo m_account;
  double m_frozenMargin = 0;
  // Made, not yet recorded: the ones from m_fillsHead on.
  std::vector<TradeRspMsg> m_fills;
  std::size_t m_fillsHead = 0;
  std::uint64_t m_passNo = 0;
  std::int64_t m_lastReportNo = 0;
  std::int64_t m_timeTextOf = -1;
  std::string m_timeText;
  // Lends its memory to each new acknowledgement's time text while the
  // working-order store copies it.
  std::string m_spareTimeText;
  // Emptied ladder levels' memory, taken again by new levels.
  std::vector<std::vector<std::uint32_t>> m_spareLevels;
  // A pass's scratch: the filled orders and the removal log lines.
  std::vector<std::uint32_t> m_filled;
  std::string m_removedLines;
  std::function<std::int64_t()> m_clock;
  std::function<void(const TradeAccountInfo&)> m_accountRecorder;

  QuoteQueue m_quotes;
  std::recursive_mutex m_recordLock;  // one recorder at a time
  // The time text of the fills being recorded (under m_recordLock).
  std::int64_t m_recordTimeOf = -1;
  std::string m_recordTimeText;
  LoopThreadClass m_worker;
  std::string m_userId;
};

// The process-wide matcher, over the process-wide trading manager.
TradeSimClass& Trade_GetTradeSim();
// Points order entry's local matcher at the process-wide matcher.
void Trade_InstallLocalMatcher();
// Cancels a working order: by the broker in the broker account, in the local
// matcher otherwise. Always 14.
int Trade_CancelOrder(std::string reportNo);
// A playback starts or ends: the matcher starts again with `capital`, the
// position book and the fill list are emptied.
void Trade_ResetPlaybackTrading(double capital);
// A price for the order lists: two decimals, or "" beyond ±1e12.
std::string Trade_PriceToText(double value);
