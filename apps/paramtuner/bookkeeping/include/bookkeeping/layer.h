// The bookkeeping layer as one object: its book, the per-environment request
// managers, strategy order entry, cancels and re-sends, and the queues it
// hands to the embedding program (broker commands, server trade reports).
//
// Lock order: a request manager's lock, then the book's list lock, then the
// rates lock, the trade database lock or one queue lock.
//
// The embedding program (the optimiser, the copy-trading program) wires
// EntryServices to the strategy models, quotes, the message centre, the
// model notices and the trade record writers, and drains TakeCommands,
// TakeReports and the request queues.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bookkeeping/listmanager.h"
#include "bookkeeping/writers.h"
#include "settings/strategysettings.h"
#include "trading/commentary.h"
#include "trading/entrust.h"
#include "trading/formula_log.h"

namespace bookkeeping {

// The broker's position summary of one contract.
struct CodePositionSummary {
  int todayLong = 0, yesterdayLong = 0, todayShort = 0, yesterdayShort = 0;
  int todayLongCanUse = 0, yesterdayLongCanUse = 0, todayShortCanUse = 0, yesterdayShortCanUse = 0;
};

// Message-centre posts; the embedding program stores them, tests record them.
class MessagePoster {
 public:
  virtual ~MessagePoster() = default;
  virtual void Post(const std::string& event, const std::string& text, int level) = 0;
};

// The requests of one environment: sent requests by contract (searched by
// cancels), pending condition requests by contract, and the request queue.
class TradeVarManager {
 public:
  void QueueTradeVar(const TradeVar& v);
  bool AddPendingVar(const TradeVar& v);
  // Records a request sent from a contract (the embedding program's step).
  void AddSentVar(const TradeVar& v);
  bool OrderCancel(int orderRef, const std::string& strOrderSysId);
  std::vector<TradeVar> TakeQueue();
  std::vector<TradeVar> Pending(const std::string& code) const;
  std::mutex& Lock() const { return m_lock; }

 private:
  mutable std::mutex m_lock;
  std::map<std::string, std::vector<TradeVar>> m_sent;
  std::map<std::string, std::vector<TradeVar>> m_pending;
  std::map<int, std::string> m_refToCode;
  std::map<std::string, std::pair<std::string, int>> m_guidToPending;
  mutable std::mutex m_queueLock;
  std::vector<TradeVar> m_queue;
};

// What order entry reads of the strategy models, quotes and the exchange
// calendar. Every member may be empty: a missing model reads default
// settings, a missing quote a zeroed one, a missing calendar allows.
struct EntryServices {
  std::function<AutoTradeParam(int policyId)> autoTradeParam;
  std::function<bool(int policyId, double price, int kind, int lots, const TickValue& quote)> canOpen;
  std::function<void(int policyId, int kind, int lots, double price, const std::string& time)> setModalPosition;
  std::function<void(int policyId)> readModalPosition;
  std::function<std::string(int policyId)> policyName;
  // 1: the strategy trades by itself; otherwise its signals are only shown.
  std::function<int(int policyId)> autoOrderFlag;
  std::function<void(const SignalRecord&)> pushSignal;
  // The latest quote of a contract (real-time environments) and the quote of
  // the playback (history environment).
  std::function<bool(const std::string& code, TickValue& q)> latestQuote;
  std::function<bool(const std::string& code, TickValue& q)> playbackQuote;
  std::function<bool(const std::string& code, TimeValue dayStart)> isTradeDay;
  std::function<bool(TimeValue t, const std::string& code)> isTradeTime;
  std::function<std::string(const std::string& code)> originalCode;
  std::function<void(const std::string& code)> subscribe;
  MessagePoster* messages = nullptr;
  // Strategy log files and the commentary store (the trading core's
  // process-wide ones unless given).
  FormulaLogClass* formulaLog = nullptr;
  CommentaryClass* commentary = nullptr;
  // Stores a settled trade (the trade record writers' DbSaveOneTradeRecord).
  std::function<bool(const TradeListClass& fill)> dbSaveTrade;
  // The platform user id and the broker account when logged in ("" when not).
  std::function<std::string()> userId;
  std::function<std::string()> loginAccount;
};

// The layer's query kinds beyond the formula language's `TradeQueryType`
// (formula/public.h); the handle kinds are its `TRADE_HANDLE_TYPE`.
enum LayerQueryType {
  WorkingOrderCount = 21, HeldAvgPrice = 22, CancelWorkingOrders = 23, PositionProfit = 24,
  PositionProfitPercent = 25, PositionPriceGain = 26, PositionProfitPercent2 = 27, CloseModelPosition = 28,
};
// Answer of a query kind the layer does not know.
inline constexpr double kUnknownQuery = -920;

class Layer {
 public:
  Layer(BookServices book, EntryServices entry);
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  TradeListManager& Book() { return m_book; }
  LayerSwitches& Switches() { return *m_book.Services().switches; }
  // The request manager of the current environment; null without one.
  TradeVarManager* Trade_GetTradeVarManager();
  TradeVarManager& VarManager(int e) { return m_varManagers[static_cast<size_t>(e)]; }

  // --- strategy order entry ---
  // A strategy's order: its memo is the strategy's name, or "策略下单" when
  // it has none. In high-speed history playback (beyond top speed) it is
  // filed, reported and filled at once at the counter price (the ask for a
  // buy, the bid for a sell) when the limit reaches it.
  int Trade_TradeOrder(const std::string& strCode, int direction, int vol, double price, int policyId);
  int TradeOrder(TradeVar& v);
  // The broker commands of a request; in the real account a close is split
  // into yesterday's and today's lots (Trade_CalYesterdayTodayVol).
  int Trade_TradeVarToCommand(TradeVar& v);
  static void Trade_CalYesterdayTodayVol(CodePositionSummary& s, int vol, int direction, int& yesterdayVol,
                                         int& todayVol);
  bool Trade_CanTradeNow(const AutoTradeParam& p, const TickValue& q, double price, int policyId, int direction,
                         int vol) const;
  int Trade_CheckTimedOrder(const TradeVar& v) const;
  TickValue Trade_GetLastQuote(const TradeVar& v) const;
  // A trade or report number: the prefix and a process-wide counter.
  std::string Trade_MakeTradeNo(const std::string& prefix);
  void Trade_QueueCommand(TradeCommand c);
  void Trade_PlayDirectionSound(int direction);
  static void Trade_UpdateCodePosition(int direction, int vol, CodePositionSummary& s);
  void RecordYesOrToday(int orderRef, bool today, int vol);

  // --- cancel and re-send ---
  // In the real account a cancel of an unknown reference sends nothing (and
  // answers BK_OK), one already sent answers BK_CANCEL_SENT; with no
  // environment it answers BK_NO_ENV (2).
  int Trade_OrderCancel(int orderRef, const std::string& strOrderSysID);
  void Trade_CancelAndReOrder(const std::string& caller, int orderRef);
  int Trade_ReOrder(int orderRef);
  void SetReSendMark(int orderRef, int mark);

  // --- start ---
  // Starts the layer once, before any strategy runs: the strategy log
  // writer's and the commentary store's threads, the trade database, no
  // environment, run mode 0, the broker auth codes, the order sounds and the
  // user's order list (through `fetch`, when given). A program that never
  // trades (the optimiser) downloads no auth codes (`authCodes` false).
  void Trade_Init(const TradeRecordWriters* writers, const WebFetch& fetch, bool authCodes = true);

  // --- trade saving ---
  // Every settled fill: stored (unless it came from outside software, with no
  // memo), and in the real account shown at the front of the order list and
  // queued as a JSON report for the trade server.
  void Trade_SaveOneTradeRecord(const TradeListClass& fill);
  std::vector<TradeDisplayRow> OrderList() const;
  void SetOrderList(std::vector<TradeDisplayRow> rows);
  std::vector<std::string> TakeReports();

  // --- formula host call-backs ---
  // Handle kinds through the core's FormulaLogClass and CommentaryClass.
  int Pm_TradeHandleFun(int type, const TradeHandleRecord& record);
  // Query kinds of TradeQueryType and LayerQueryType; an unknown kind
  // answers kUnknownQuery. Query 19 (SellProfitLoss) keeps the long side's
  // sign (last minus average), as strategies know it; queries 25 and 27
  // leave out a term whose average price is 0.
  double Pm_TradeQuery(const std::string& strCode, int policyId, int type);
  // The working orders of each strategy (filled by the embedding program's
  // order acknowledgements).
  EntrustClass& EntrustIndex() { return m_entrustIndex; }

  // --- what the embedding program sets and takes ---
  void SetCodePosition(const std::string& code, const CodePositionSummary& s);
  CodePositionSummary GetCodePosition(const std::string& code) const;
  void SetDefaultQuote(const TickValue& q);
  std::vector<TradeCommand> TakeCommands();
  std::map<int, std::pair<bool, int>> CloseSplits() const;
  std::map<int, TradeVar> SentOrderVars() const;

 private:
  void Log(const char* origin, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void PostTradeEvent(const std::string& text) const;
  void PlaySound(int index) const;

  TradeListManager m_book;
  EntryServices m_entry;
  std::array<TradeVarManager, kEnvCount> m_varManagers;
  std::mutex m_strategyOrderLock;
  mutable std::mutex m_mapsLock;  // the maps below
  std::map<int, int> m_reSendMarks;
  std::map<int, TradeVar> m_sentOrderVars;
  std::map<int, std::pair<bool, int>> m_closeSplitMap;
  std::map<std::string, CodePositionSummary> m_codePositions;
  TickValue m_defaultQuote;
  std::map<std::string, int> m_orderSounds;
  std::vector<TradeDisplayRow> m_orderList;  // newest first
  std::mutex m_reportLock;
  std::vector<std::string> m_reports;  // name -> sound index, grows with new names
  EntrustClass m_entrustIndex;
  std::mutex m_commandLock;
  std::deque<TradeCommand> m_commands;
  std::atomic<std::int64_t> m_tradeNo;
};

}  // namespace bookkeeping
