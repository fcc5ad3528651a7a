// The trading manager `CPolicyTradeClass`: the trading core's process-wide
// object. It holds
// - the gateways: one slot per gateway type, filled on first use by the
//   gateway factory, and the gateway type of the current login;
// - the position book: a long and a short line per contract, rebuilt from
//   every position answer of the broker and kept up to date between answers
//   by fills and by the close orders that freeze closable lots;
// - the working-order store (`EntrustClass`);
// - the commission and margin rates the broker reported, and the commission
//   of a fill computed from them;
// - the query queue: every broker query of the trading core waits here and
//   leaves one at a time, at least 1,200 ms after the previous one;
// - the order references: one counter that names every order of the trading
//   core, and per reference the strategy, the memo and, for a reversal
//   order, the whole request; the command step that turns an order request
//   into broker commands.
//
// Locks: the send lock before the position lock before the query-queue lock,
// never the other way round (so no caller holding the position lock may send
// an order: a waiting sender holds it while the sending thread's gateway call
// may need it); the order-reference lock, the rate lock and the store's lock
// are taken alone.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/loopthread.h"
#include "gateways/tradebase.h"
#include "trading/account_schedule.h"
#include "trading/entrust.h"
#include "trading/money_curve.h"
#include "tradeapi/queue.h"
#include "marketdata/quote_record.h"
#include "tradeapi/records.h"

struct InstrumentConfigInfo;

struct CThostFtdcInvestorPositionField;

// Makes the gateway of a type (none for an unknown type).
using TradeGatewayFactory = std::function<std::unique_ptr<TradeBaseClass>(int type)>;

// Contract code -> its two position lines: [0] the long line (direction 3),
// [1] the short line (direction 1).
using PositionMap = std::map<std::string, std::vector<PositionData>>;

// A steady millisecond clock (the query pacing reads it; tests set their own).
using TradeSteadyClock = std::function<std::int64_t()>;

// The strategy order-control settings. A new record holds the order-control
// defaults: the values below, over which the installation's
// "config/PolicyControlDefault.json" is read (a missing or invalid file keeps
// them; in a valid file a key it lacks reads 0, false or ""). The trading
// core lays the user's "user/<id>/policyControlSetting.json", edited by the
// strategy public settings window, over these defaults and reads the
// automatic cancel and re-send fields.
struct PolicyControlConfig : JsonFileClass {
  bool bSound = true;
  int nSoundCount = 3;
  std::string strRecentUser;
  std::string strEmailList;
  bool bSplitVol = true;
  int nCancelTime = 6;             // seconds a strategy's order may wait before it is cancelled; 0 = never
  bool bAfterCancelReSend = true;  // re-send an order the automatic cancel took back
  int nReSendNum = 4;              // re-sends of one order at most; 0 = none
  // Sets the defaults, registers the eight keys in this order and reads the
  // installation's file. Any thread; errors leave the defaults.
  PolicyControlConfig();
};

// Seconds since 1970 (the automatic cancel reads it; tests set their own).
using TradeWallClock = std::function<std::int64_t()>;

// Least time between two broker queries, in milliseconds.
inline constexpr std::int64_t kQryCommandGapMs = 1200;

// No order reference: what NewOrderRef gives once the references are used
// up (and what an order request carries before it takes one).
inline constexpr std::int32_t kNoOrderRef = -1;
// The counter stops at INT32_MAX: the last reference handed out is
// INT32_MAX - 1, and every order after it is refused (it never wraps).
inline constexpr std::int32_t kOrderRefLimit = std::numeric_limits<std::int32_t>::max();
// A login's next usable reference is taken only while it leaves at least
// this many references below the limit.
inline constexpr std::int32_t kOrderRefHeadroom = 10'000'000;

class CPolicyTradeClass {
 public:
  CPolicyTradeClass();
  ~CPolicyTradeClass();
  CPolicyTradeClass(const CPolicyTradeClass&) = delete;
  CPolicyTradeClass& operator=(const CPolicyTradeClass&) = delete;

  // ---- Gateways ----------------------------------------------------------------

  // The gateway of the current gateway type, created on the first call and
  // returned again until the gateways are deleted; none for a type outside
  // 0-5 or one without a gateway in this build.
  TradeBaseClass* GetTradeObj();

  // Gateway type of the current login (TradeGatewayType; CTP until a login chooses).
  int GetTradeType() const { return m_tradeType; }
  void SetTradeType(int type) { m_tradeType = type; }

  // Replace the factory (the default makes the gateways of this build);
  // gateways created before stay in their slots.
  void SetGatewayFactory(TradeGatewayFactory factory);

  // Hands a command to the gateway of the current login with the exchange
  // of its contract filled in (Trade_ExchangeOf); the gateway's result (kGatewayOrderFailed
  // when there is no gateway).
  int SendToGateway(TradeCommand& command);
  // Releases every gateway object, all six slots (the next GetTradeObj makes
  // a new one), and clears the login progress: a gateway kept in any slot
  // would go on running unseen.
  void DelTradeObj();

  // Empties what belongs to one trading environment or connection: the
  // futures lines of the position book (the option lines wait for the next
  // position answer), the reversal requests, the strategies and memos of
  // the order references, the automatically cancelled orders, the
  // working-order store, both lanes of the query queue and the fill list.
  // The reference counter and the re-send counts keep counting.
  // `keepOrderRefs` (a relogin of the same account) keeps the references'
  // strategies, memos, reversal requests and automatic cancels, so fills of
  // orders placed before it are still booked to their strategies.
  void ClearTradeData(bool keepOrderRefs = false);

  // ---- Broker login --------------------------------------------------------------

  // Prepares a real login: logs the login (never the password), lets the
  // override file " LocalUserConfig.json" replace it, chooses the gateway
  // type, stores the login and empties the gateway slots and login marks.
  void SetCtpLoginInfo(TradeLoginInfo info);
  // A copy of the stored login (password included; callers must not log it).
  TradeLoginInfo GetLoginInfo() const;
  // Adds a readiness mark (1 positions answered, 4 working orders answered);
  // the login is ready once the marks add up to more than 4.
  void SetLoginFlag(int flag);
  int GetLoginFlag() const { return m_loginFlag; }
  // Login progress back to 0 (a login success message).
  void ResetLoginFlag() { m_loginFlag = 0; }
  // Set once a real login is complete; cleared by logout, disconnect and close.
  bool IsRealLoginDone() const { return m_bRealLoginDone; }
  void SetRealLoginDone(bool done) { m_bRealLoginDone = done; }
  // Ends the broker connection: the login-done flag cleared, the active
  // gateway stopped, the gateways deleted, the query queue and the
  // connection's books emptied (order references kept with `keepOrderRefs`).
  void CloseTradeFun(bool keepOrderRefs = false);


  // ---- Order references and commands ---------------------------------------------

  // An accepted order request in the broker account as gateway commands:
  // the contract alias replaced by its real contract (also in `tv`), the
  // exchange filled in (Trade_ExchangeOf); a close on an exchange that keeps
  // today's and earlier lots apart (SHFE, INE) as a close of the earlier
  // lots, then one of today's. A close sends at most the closable lots; lots
  // beyond them are reported (log line and user message) and not sent. A
  // close of a contract whose exchange nobody knows cannot be split: when it
  // would reach today's lots it is refused with 2 (log line and user message)
  // rather than sent as a plain close the front may refuse; within the
  // earlier lots it goes as a plain close. 0 when nothing of the position is
  // closable;
  // 2 (order entry's code for an order that cannot be sent) when no order
  // reference is left for it (log line and user message, nothing sent),
  // else 14 (also when a split close's second part found none left: its lots
  // are reported as not sent).
  int TradeVarToCommand(TradeVar& tv);
  // The sending step of one command of `q` (a copy of the request):
  // `vol` lots, close-today flag `closeToday`, the request's reference or a
  // new one when it has none (-1); records the reference's strategy, memo
  // and, for a reversal order (kind 11), the request; then the gateway.
  // The gateway sees the references of all threads in ascending order, one
  // command at a time. An order's log lines are queued for the log's thread
  // (Log_DefaultCompiled), the reference line under the lock that queues the
  // command, so the log holds the reference lines in the order the commands
  // leave. A reference is taken and its command queued under a short lock
  // (the send queue's, taken before the order-reference lock); the thread
  // that finds nobody sending sends the commands in reference order, until
  // none waits, and only then wakes the threads asleep on theirs. A thread
  // that gathers its log lines in a batch (a strategy's worker) goes on at
  // once and waits for its command to have left only before it next sends a
  // command itself or writes lines of its own at once (the log's batch
  // barrier); other threads wait until theirs has left. A command queued
  // from inside a gateway call of the sending thread (a fill handled at
  // once) leaves right after the ones before it. False, nothing sent or
  // recorded, when the request needs a reference and none is left (the
  // counter is at kOrderRefLimit): its lines still reach the log in order
  // (without a reference line), then a log line and a user message say that
  // its lots were not sent.
  bool SendTradeVarCommand(TradeCommand& command, std::int32_t vol, std::uint8_t closeToday, const TradeVar& q);

  // A fill of a reversal order (kind 11) opens the opposite side with the
  // fill's lots: short at the best bid after a long was closed, else long at
  // the best ask, as a plain order with a new reference. The reversal entry
  // goes once the order's lots are all filled, so partial fills never open
  // more than the order closed. Without that price nothing is opened (a
  // user message says so). The fill handling calls it without holding the
  // position lock (it places an order).
  void HandleFanShouOrder(const TradeRspMsg& fill);

  // ---- Fills ---------------------------------------------------------------------

  // One fill, real (mode 2, the message thread) or simulated (other modes,
  // the local matcher): the working order, the reversal step, the fill
  // record (which joins the fill list), and for an order of a strategy its
  // model position (history playback: the default record -1) and the
  // strategy's records.
  void HandleTradeData(const TradeRspMsg& fill, int mode);
  // The fill record of a fill with its commission and the order's memo.
  // Queues the fill sound.
  TradeFillRecord MakeTradeFillRecord(const TradeRspMsg& fill);
  // The trades of the broker's trade query (today's, oldest first) join the
  // fill list, each once (TradeRecordClass::AddFill): their time from
  // `tradeTime`, an order of other software with the memo
  // "外部软件操作(量化版)". Any thread; no sound.
  void ListBrokerTrades(const std::vector<TradeRspMsg>& trades);
  // The fill record of a broker fill; an order of this terminal (one with a
  // memo) is also posted to the user-data server, by the upload worker. A
  // fill of an order of other software is recorded with the memo
  // kOtherSoftwareMemo and not posted.
  static constexpr const char* kOtherSoftwareMemo = "外部软件操作(量化版)";
  TradeFillRecord SendToServer(const TradeRspMsg& fill, const std::string& company);

  // ---- Working orders: cancel, automatic cancel, re-send -----------------------

  // Cancels one working order of the broker account by its order number
  // (nothing for a number that is not working).
  void CancelOrder(const std::string& reportNo);
  // One pass of the automatic cancel: every working order of a strategy (its
  // reference records a strategy id, GetOrderPolicyId != 0: the strategy's
  // own orders, its line and condition orders and their re-sends) older
  // than `nCancelTime` seconds is cancelled once (0 switches it off); log
  // line and user message. An order placed by hand (strategy id 0) is never
  // cancelled here: it rests until the trader cancels it. In the simulated
  // environments the local matcher cancels.
  void AutoCancelEntrust();
  // A confirmed cancel: an order the automatic cancel took back is sent again
  // when the settings ask for it (never one cancelled by hand); the re-sent
  // order passes the checks of order entry.
  // Returns the order entry's result for the re-sent order, -1 when none was sent.
  int ReSendAfterCancel(const TradeRspMsg& reply);
  // The order that replaces a cancelled one: a new reference, the remaining
  // lots at the best counter price chased by 3 ticks; the stored request for
  // a reversal. An empty code once the order's re-sends are used up (a limit
  // nReSendNum of 0 never re-sends), when the contract has no counter
  // price (no order is priced without a quote; a user message says so) and
  // when no order reference is left.
  TradeVar MakeReSendOrder(const TradeRspMsg& reply);
  // The order-control defaults (a new PolicyControlConfig, the installation's
  // file read), then the settings file of the logged-in user over them (a
  // missing file keeps the defaults); Save copies the given record and writes
  // the file. Any thread.
  void LoadPolicyControlSetting();
  bool SavePolicyControlSetting(const PolicyControlConfig& record);
  // A copy of the bound fields of the settings.
  void GetPolicyControl(PolicyControlConfig& out) const;
  void SetWallClock(TradeWallClock clock);
  // Order references the automatic cancel took back and whose re-send is pending.
  std::map<std::int32_t, std::string> GetAutoCancelled() const;

  // ---- Account ---------------------------------------------------------------------

  // The account as the gateway or the local matcher last reported it.
  TradeAccountInfo GetAccount() const;
  void SetAccount(const TradeAccountInfo& account);
  void MarkAccountChanged() { m_accountChanged = true; }
  // True once after each change (the account window's timer).
  bool TakeAccountChanged() { return m_accountChanged.exchange(false); }

  // An order of the local matcher: a reference when it has none (-1); per
  // reference the memo as given and, for a reversal, the request; the
  // strategy too, except in a market playback (every fill counts for -1).
  // False, nothing recorded, when it needs a reference and none is left (log
  // line and user message). Any thread (the matcher's callers hold its lock).
  bool RememberLocalOrder(TradeVar& q);
  // Empties the futures lines of the position book.
  void ClearPositions();
  // Empties the option lines of the position book, as a fresh start has it
  // (ClearTradeData keeps them for the next position answer).
  void ClearOptionPositions();

  // Takes the next order reference. The counter starts from the clock (seconds
  // since 1970) when the manager is made, and only RaiseNextOrderRef moves it
  // other than by one. It never goes past kOrderRefLimit: once it is there
  // every call gives kNoOrderRef, with a log line and a user message (the
  // caller then places nothing). Any thread.
  std::int32_t NewOrderRef();
  // The reference the next order will take (kOrderRefLimit: none is left).
  std::int32_t GetNextOrderRef() const;
  // True once every reference is used up (the counter is at kOrderRefLimit);
  // it stays so for the run, since the counter never goes down.
  bool OrderRefsUsedUp() const;
  // A login reports the broker's next usable reference: the counter only
  // ever moves up to it, never down. A value that would leave fewer than
  // kOrderRefHeadroom references below kOrderRefLimit is refused (false, a
  // log line): the counter keeps its own value, so the next orders are not
  // refused for want of references. Any thread (the gateway's call-back).
  bool RaiseNextOrderRef(std::int32_t orderRef);
  // The strategy that placed the order of a reference (0 when none is recorded).
  std::int32_t GetOrderPolicyId(std::int32_t orderRef) const;
  void SetOrderPolicyId(std::int32_t orderRef, std::int32_t policyId);
  // The memo of the order of a reference ("" when none is recorded).
  std::string GetOrderMemo(std::int32_t orderRef) const;
  // The reversal request of a reference; false when it is none (or done).
  bool GetReversalOrder(std::int32_t orderRef, TradeVar& out) const;

  // ---- Position book -----------------------------------------------------------

  // A real fill from the broker: booked in the futures lines, unless the code
  // is a combination contract (10 characters or more holding "&").
  void UpdatePositionFromFill(const TradeRspMsg& fill);
  // One real fill applied to `book`; the caller holds the position lock.
  void QuickCalPositionDetailLocal(const TradeRspMsg& fill, PositionMap& book);
  // One fill of the local matcher (`realTradeVolume` lots at `tradePrice`).
  // `adjust`: a close also takes its lots off `canUseVol` (the matcher froze
  // them when it accepted the order otherwise).
  void CalLocalPositionData(const TradeRspMsg& fill, bool adjust);
  // The same with the contract's parameters the caller already holds.
  void CalLocalPositionData(const TradeRspMsg& fill, bool adjust, const InstrumentConfigInfo& info);
  // Rebuilds the book from the broker's answer to a position query (an
  // answer without records empties every line: the account holds nothing);
  // always true. Also asks for missing
  // rates, subscribes the quotes of held contracts and releases those of
  // contracts no longer held, queues an order-line redraw (an empty request
  // on the order-line queue) and raises bRefreshTradeList and
  // bRefreshPositionDetail. The new book is valued at once from the last
  // known quote of each contract (ValueFromKnownQuotes: no server is asked
  // on the gateway's thread), and the next RefreshFloatingPL runs forced
  // (the latest ticks fetched, market open or not): the valuation worker's
  // turn 50 ms later at most.
  bool PositionDataToPositionStatistics(const std::vector<CThostFtdcInvestorPositionField>& records);
  // Queues one more position query when `fresh` differs from the book in its
  // contracts or their long or short lots; nothing while the book is empty.
  // The caller holds the position lock.
  void CheckPositionsAgainstQuery(const PositionMap& fresh);
  // Appends both lines of every contract of the futures book, in code order.
  void GetAllPositions(std::vector<PositionData>& out) const;
  // Appends both lines of every option contract, in code order.
  void GetAllOptionPositions(std::vector<PositionData>& out) const;
  // The short line of the contract for directions 1 and 2, the long line
  // otherwise; `out` unchanged when the contract has no entry.
  void GetPosition(const std::string& code, int direction, PositionData& out) const;
  // The closable lots (`canUseVol`) of that line; 0 when the contract has no
  // entry. Copies nothing (the local matcher asks it for every close).
  int GetCanUseVol(const std::string& code, int direction) const;
  // Moves closable lots of a contract's line (directions 1, 2: short line; 3,
  // 4: long line): a negative delta freezes, a positive one releases, today's
  // part when `closeToday` is set, else the earlier part. Each close order
  // freezes once (an order the working-order store already knows, or one
  // frozen before, freezes nothing); a release gives back at most what the
  // order still holds frozen, or, for an order frozen by the broker's own
  // answer (known to the store, never frozen here), the delta.
  void FreezeCloseVolume(const std::string& code, int direction, bool closeToday, int delta,
                         const std::string& reportNo);
  // An order acknowledgement: a close order freezes its lots, and the order
  // joins the working-order store under the strategy of its reference.
  void HandleEntrustReply(const TradeRspMsg& reply);

  EntrustClass& GetEntrustClass() { return m_entrust; }
  const EntrustClass& GetEntrustClass() const { return m_entrust; }
  // The simulated account's daily money curve (trading/money_curve.h).
  TradeMoneyClass& Money() { return m_money; }

  // ---- Trade workers of a broker login ---------------------------------------------

  // Starts (once) "HandleTradeCallback处理浮盈等" (valuation, and the fill list
  // again when the last uploaded fill changed) and "HandleReSendCallback处理重发等"
  // (the automatic cancel and re-send, AutoCancelEntrust), each turn 50 ms
  // apart. A broker login starts them; they run until Trade_CloseTrade.
  void StartTradeWorkers();
  void StopTradeWorkers();

  // ---- Valuation ----------------------------------------------------------------

  // Latest ticks of a ","-joined code list, and of one contract (tests set
  // their own; by default the latest-tick server's).
  using TickListSource = std::function<bool(const std::string& codes, std::map<std::string, QuoteRecord>& out)>;
  using TickSource = std::function<QuoteRecord(const std::string& code)>;
  static constexpr std::int64_t kValuationIntervalMs = 1200;
  static constexpr std::int64_t kTickListIntervalMs = 3000;
  // Replaces the tick sources and the market-open test (empty: the defaults)
  // and starts the valuation clocks again.
  void SetValuationSources(TickListSource list, TickSource one, std::function<bool()> marketOpen);
  // Revalues both books with the latest prices: without force at most once
  // per 1200 ms and only while the market is open (a position answer since
  // the last call forces it); the ticks of all held contracts in one
  // request at most every 3 s, else one request per contract. Each contract
  // is valued at the newest priced quote known of it (by its time; a tie
  // goes to the server's): the server's answer, the quote cache's live quote
  // (DataClass), or the last quote a valuation used; a contract with none of
  // them keeps its values. True when the books were valued. The valuation
  // worker's thread (and tests); it never holds the position lock while it
  // asks a server.
  bool RefreshFloatingPL(bool force);
  // Revalues both books from the last known quote of each contract (the
  // quote cache or the last quote a valuation used), asking no server. Any
  // thread not holding the position lock.
  void ValueFromKnownQuotes();
  // Revalues the lines of the quote's contract (no price: they keep their values).
  void UpdatePositionPL(const QuoteRecord& quote);
  // Position and floating profit of one line and their ratios to its margin;
  // sign +1 for the long line, -1 for the short line.
  static void ValuePositionLine(const QuoteRecord& quote, PositionData& line, int sign);

  // ---- Commission and margin rates --------------------------------------------

  // A commission / margin answer of the broker; return 0.
  int PushCommision(const InstrumentRateInfo& rate);
  int PushMargin(const InstrumentRateInfo& rate);
  // The commission rates of a contract; a contract without its own record
  // takes its product's (copied to an entry of its own on this first lookup).
  // A record with an empty strCode when none is known.
  InstrumentRateInfo GetCommisionRate(const std::string& code);
  // The margin rates of the contract itself (no product fallback).
  InstrumentRateInfo GetMarginRate(const std::string& code) const;
  bool HasCommisionRate(const std::string& code);
  bool HasMarginRate(const std::string& code) const;
  // Queues the commission (11) and margin (12) queries the contract's real
  // code still needs, unless the same query is already waiting.
  void EnsureRates(const std::string& code);
  // The commission of one fill as text with two decimals: from the broker's
  // rates; without them from the local fee table in history playback, else 0.
  std::string CalCommision(const TradeRspMsg& fill);

  // ---- Query queue -------------------------------------------------------------

  // Appends a query (the code goes into the command for types 11 and 12 only).
  void PushQryCommand(int commandType, const std::string& code);
  // Appends a whole command (the bank requests, with their bank part).
  void PushQryCommand(TradeCommand command);
  // One step of the query worker on the message thread: sends the next query
  // to the gateway when one waits and 1,200 ms have passed since the last
  // send; returns at once otherwise (never waits). The worker's clock starts
  // at its first call. A query the gateway cannot take yet (the answer of
  // its kind is still arriving) goes back to the head of its lane.
  void HandleQryCommand();
  // The queries waiting, in the order they will leave.
  std::vector<TradeCommand> GetQryCommands() const;
  void SetSteadyClock(TradeSteadyClock clock);
  // Queues the account query unless one waits already; `urgent` (a fill or
  // a cancel changed the account) puts it ahead of the other queries.
  void PushAccountQuery(bool urgent);
  // When the message thread asks for the account (the gateway's call-back
  // notes fills and cancels in it; a broker login resets it).
  TradeAccountSchedule& AccountSchedule() { return m_accountSchedule; }
  // True while the account holds a position (futures or options) or a
  // working order: its margin and position profit move with the market.
  bool HoldsPositionOrOrder() const;

 private:
  // The fill record of a fill: contract name, labels, commission, the
  // order's memo.
  TradeFillRecord FillRecordOf(const TradeRspMsg& fill);
  // The fill record's fee, listed without the contract's commission rate,
  // waits for the rate (unless it came meanwhile: then it is reckoned now).
  void AwaitCommisionRate(const TradeRspMsg& fill, TradeFillRecord& record);
  // Copies under the position lock.
  PositionMap CopyFutures() const;
  void SubscribeHeldContracts(const PositionMap& book);
  std::int64_t NowMs() const;
  // The sending thread's loop (SendTradeVarCommand).
  void SendPending();
  // The gateway of the current login takes a command whose exchange is filled in.
  int HandOver(TradeCommand& command);

  // Gateways.
  std::atomic<int> m_tradeType{GATEWAY_CTP};
  std::mutex m_gatewayLock;  // the slots and the factory
  TradeGatewayFactory m_factory;
  std::array<std::unique_ptr<TradeBaseClass>, kGatewayTypeCount> m_tradeObjs;

  // Login.
  mutable std::mutex m_loginLock;  // the login record
  TradeLoginInfo m_loginInfo;
  std::atomic<int> m_loginFlag{0};
  std::atomic<bool> m_bRealLoginDone{false};

  // Order references: the counter and the three maps under one lock; the
  // send queue keeps commands in the order their references were taken.
  struct ReversalOrder {
    TradeVar request;
    std::int32_t filled = 0;  // lots filled so far
  };
  struct PendingCommand;
  // A record for the calling thread's next command: its last one when that
  // has left and nobody holds it any more, else a new one. The calling thread.
  static std::shared_ptr<PendingCommand> NewPending();
  std::mutex m_sendQueueLock;  // the queue and the sending flag; taken before m_orderRefLock
  std::vector<std::shared_ptr<PendingCommand>> m_pending;
  bool m_sending = false;  // a thread runs SendPending
  // The sending thread's batch (only the thread that set m_sending touches
  // it): its room goes back to m_pending with each swap, so queueing a
  // command allocates nothing once the two have grown.
  std::vector<std::shared_ptr<PendingCommand>> m_sendBatch;
  mutable std::mutex m_orderRefLock;
  std::int32_t m_nextOrderRef = 0;
  // An order's strategy id (0: none) and memo ("" none), one entry for
  // both: every order adds one, readers only look one reference up; used
  // under m_orderRefLock (ClearTradeData gives their memory back).
  struct OrderNote {
    std::int32_t policyId = 0;
    // An order sent to the broker reads its memo with kBrokerMemoMark after
    // it (kept apart, so that a note takes no copy made for the purpose).
    bool brokerMemo = false;
    std::string memo;
  };
  // The notes by reference. The references this class hands out follow one
  // another, so the notes of a run of them lie in a row (no hashing, no
  // node a note); any other reference has its note in a hashed table.
  class OrderNotes {
   public:
    // The note of `ref`, made empty when there is none.
    OrderNote& operator[](std::int32_t ref);
    // The note of `ref`, null when there is none.
    const OrderNote* Find(std::int32_t ref) const;
    void Clear();

   private:
    std::int32_t m_first = 0;  // the reference of m_row's first note
    std::deque<OrderNote> m_row;
    std::unordered_map<std::int32_t, OrderNote> m_others;
  };
  OrderNotes m_orderNotes;
  std::unordered_map<std::int32_t, ReversalOrder> m_reversalOrders;

  // Position book.
  mutable std::recursive_mutex m_positionLock;
  PositionMap m_positionMap;        // futures
  PositionMap m_optionPositionMap;  // options
  // Lots each close order froze here and still holds, by broker order number:
  // its fills use them up (the line's closable lots fall once, at the
  // acknowledgement), its cancel gives the rest back. An entry stays at 0 when
  // used up, so a late acknowledgement of a finished order freezes nothing.
  struct FrozenClose {
    bool closeToday = false;
    int lots = 0;
  };
  std::map<std::string, FrozenClose> m_frozenCloses;
  // Contracts whose quotes the book subscribed (used by the refresh only,
  // which runs under the position lock).
  std::map<std::string, bool> m_subscribed;

  EntrustClass m_entrust;
  TradeMoneyClass m_money;

  // Valuation: sources and clocks.
  void UpdatePositionPL(const QuoteRecord& quote, const std::string& code);
  std::mutex m_valuationLock;
  TickListSource m_tickList;
  TickSource m_tickOne;
  std::function<bool()> m_marketOpen;
  std::int64_t m_lastValuationMs = -1;
  std::int64_t m_lastFetchMs = -1;
  // The last priced quote a valuation used, per contract.
  std::map<std::string, QuoteRecord> m_lastQuotes;
  // A position answer came: the next RefreshFloatingPL is forced.
  std::atomic<bool> m_valuationDue{false};
  // The newest priced of `fetched`, the quote cache's and the remembered
  // quote of `code` (remembered for the next time); an empty quote when none
  // has a price. Takes the valuation lock.
  QuoteRecord NewestKnownQuote(const std::string& code, const QuoteRecord& fetched);

  // Trade workers (last: they stop before the books go).
  LoopThreadClass m_valuationWorker;
  LoopThreadClass m_reSendWorker;

  // Automatic cancel and re-send: the settings, the orders cancelled
  // automatically and the re-send counts, under one lock.
  mutable std::mutex m_controlLock;
  PolicyControlConfig m_policyControl;
  std::map<std::int32_t, std::string> m_autoCancelled;
  std::map<std::int32_t, int> m_reSendCounts;
  TradeWallClock m_wallClock;

  mutable std::mutex m_accountLock;
  TradeAccountInfo m_account;
  std::atomic<bool> m_accountChanged{false};

  // Rates. They are only ever added to, so a contract once found with both of
  // its own stays so: EnsureRates remembers the latest such contract of the
  // calling thread, tagged with this book's serial (another book at the same
  // address never reads it).
  mutable std::mutex m_rateLock;
  const std::uint64_t m_rateSerial;
  std::map<std::string, InstrumentRateInfo> m_commisionMap;
  std::map<std::string, InstrumentRateInfo> m_marginMap;
  // Fills listed before their contract's commission rate was known (their fee
  // 0), with the listed record; the rate's answer gives them their fee. At
  // most kFeesAwaitingRateLimit, the oldest dropped first.
  struct FeeAwaitingRate {
    TradeRspMsg fill;
    TradeFillRecord record;
    std::string product;
  };
  static constexpr std::size_t kFeesAwaitingRateLimit = 4096;
  std::deque<FeeAwaitingRate> m_feesAwaitingRate;

  // Query queue (its own lock) and the worker's state (message thread only).
  TwoLevelQueue<TradeCommand> m_qryQueue;
  TradeSteadyClock m_clock;
  std::optional<std::int64_t> m_lastQrySent;
  TradeAccountSchedule m_accountSchedule;
};

// The process-wide trading manager.
CPolicyTradeClass& Trade_GetPolicyTrade();

// Sends a command (an order or a cancel) to the active gateway of the
// process-wide trading manager, the exchange of its contract filled in
// (Trade_ExchangeOf).
void Trade_SendCancelCommand(TradeCommand command);

// The exchange code of a contract ("SHFE", "DCE", ...): from the contract list
// of the quote side (update/Instrument.json), else from the contract
// information of the broker's instrument list (config/InstrumentConfigSim.json,
// the contract's own record or its product's); "" when neither knows it. Any
// thread; one look-up when the contract list has it.
std::string Trade_ExchangeOf(const std::string& code);

// A close of `vol` lots of which only `closable` may go and `sent` went: the
// log line "平仓手数%d大于可平手数%d, %d手未发送 tradeVar.strCode=%s" under the
// function name `fn` and the user message "%s平仓%d手,可平%d手,%d手未发送" (the
// broker road's command step and the local matcher say it alike). Any thread.
void Trade_ReportUnsentClose(const char* fn, const std::string& code, int vol, int closable, int sent);

// Rebuilds the three maps from a position answer: every line is reset first
// (contracts no longer held keep their empty lines), then each record with
// lots is added to the futures map (codes of up to 7 characters), the
// combination map (longer, with "&") or the option map (longer, without).
// Without records every line stays reset. Always true.
bool Ctp_Position_Data_To_PositionStatistics(const std::vector<CThostFtdcInvestorPositionField>& records,
                                             PositionMap& futures, PositionMap& combinations,
                                             PositionMap& options);
