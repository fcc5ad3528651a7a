// The trade engine: one `CBaseCtpTrade` per logged-in account. It drives one
// broker gateway (chosen by the login type), takes the gateway's messages on
// its own call-back, keeps the account, instrument, order and position
// records the exports read, paces the queries (one per 1200 ms), logs in
// again at the two fixed times of day and runs three workers: the query
// thread, the trade-data thread and the re-login thread.
//
// Every engine has its own call-back context, query queue and workers, so
// the accounts of several logins never mix. Clocks, sleeps and the gateway
// maker come in through `EngineEnvironment`, so tests drive the steps alone.
//
// Locks: the engine lock guards the order maps, the statistics map, the
// instrument map, the account record and the reply lists; the query queue,
// the entrust and trade queues, the last-message map and the rate maps have
// their own. The engine lock is never held while the gateway is called, and
// no lock is held while the call-back of the gateway sends a query.
//
// The password lives in the engine only for the scheduled re-login, is
// wiped at LogOut and never reaches a log line, a file or a status line.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "brokerlink/brokerlink.h"
#include "brokerlink/engine/last_tick_store.h"
#include "brokerlink/engine/spread_order_book.h"
#include "brokerlink/engine/trade_config.h"
#include "brokerlink/engine/trade_msg_log.h"
#include "brokerlink/engine/trading_hours.h"
#include "foundation/loopthread.h"
#include "gateways/tradebase.h"
#include "tradeapi/records.h"

namespace brokerlink {

// What an engine takes from its program: the gateway maker, the clocks, the
// trading hours, the configuration object.
struct EngineEnvironment {
  // A new gateway for a login type (0 CTP, 1 Sharp Point, 2 cloud trader);
  // none for a type without one.
  std::function<std::unique_ptr<TradeBaseClass>(int loginType)> makeGateway;
  // Milliseconds of a steady clock.
  std::function<std::int64_t()> steadyMs;
  // The time of day as six digits "hhmmss".
  std::function<std::string()> timeOfDay;
  // The time, seconds since 1970 (the trading-time service's orders).
  std::function<std::time_t()> wallClock = [] { return std::time(nullptr); };
  // The local time as "YYYY-MM-DD hh:mm:ss".
  std::function<std::string()> nowText;
  TradingHours hours;
  TradeConfigClass* config = nullptr;
  // False: no worker threads; a test calls the steps itself.
  bool startWorkers = true;
  // The program's last ticks, read by the dynamic profit (none: no profit).
  const LastTickStore* lastTicks = nullptr;
  // Asks the program's quote side for the ticks of a code the engine holds
  // (called at each dynamic-profit pass; the quote side asks once per code).
  std::function<void(const std::string& code)> subscribeQuote;
  // Lines the trade message log keeps per list (the newest).
  size_t messageLogLines = 10000;
  // A login that has neither succeeded nor failed after this long fails
  // with "连接交易服务器超时" (a front nobody answers on).
  std::int64_t loginTimeoutMs = 15000;
};

// One side of an instrument's positions.
struct PositionStatRecord {
  std::string code;
  std::string name;
  int side = 0;  // 3 long, 1 short
  int volume = 0;
  int usableVolume = 0;
  int usableYesterdayVolume = 0;
  int usableTodayVolume = 0;
  double averagePositionPrice = 0;
  double averageOpenPrice = 0;
  double lastPrice = 0;
  double floatingProfit = 0;
  double floatingProfitByOpen = 0;
  double profitRatio = 0;
  double margin = 0;
  int yesterdayVolume = 0;
  int todayVolume = 0;
};

// One order of the gateway's lists as the engine keeps it.
struct OrderEntry {
  EntrustData order;
  std::string timeText;  // "YYYY-MM-DD hh:mm:ss"
  std::uint64_t seq = 0;  // arrival number, for equal times
};

class CBaseCtpTrade {
 public:
  explicit CBaseCtpTrade(EngineEnvironment environment);
  virtual ~CBaseCtpTrade();
  CBaseCtpTrade(const CBaseCtpTrade&) = delete;
  CBaseCtpTrade& operator=(const CBaseCtpTrade&) = delete;

  // Starts the login: the record copied (an empty user name becomes the
  // user id), status 3, the workers, the call-back, "开始登陆", the
  // gateway's Init; true when the user folder exists afterwards.
  bool LoginCtp(const BrokerlinkApi::TradeLoginType& login);
  void Relogin();
  // Status 3, workers joined, queries dropped, gateway stopped, lists
  // emptied, password wiped.
  void LogOut();
  // The one call-back of the gateway.
  void TradeCallBack(const TradeRspMsg& message);
  virtual bool ReceiveCtpMsg(const TradeRspMsg& message);

  void SendQryCommand(int command, const std::string& code);
  void PushQryCommand(int command, const std::string& code = {});
  int SendTradeCommand(const TradeCommand& command);
  int OrderCancel(const std::string& code, const std::string& reportNo);
  // A bank or password command (13-18, 20, 21; bank_gateway.h) straight to
  // the gateway, never logged; its answers (29-37) only set the need-refresh
  // flag. -1 without a gateway.
  int SendBankCommand(const TradeCommand& command);
  void EnsureRateQuery(const std::string& code);

  bool GetAccount(BrokerlinkApi::FutureAccountType& account);
  bool GetOrderData(std::vector<BrokerlinkApi::FutureOrderype>& list);
  bool GetOrderRecordData(std::vector<BrokerlinkApi::FutureOrderRecordype>& list);
  InstrumentInfoRecord GetInstrumentInfo(const std::string& code);
  std::string GetInstrumentName(const std::string& code);
  TradeBaseClass* GetTrader() const { return m_gateway.get(); }
  void StoreLastRspMsg(int orderRef, const TradeRspMsg& message);
  void GetLastRspMsg(int orderRef, TradeRspMsg& out);

  // Order entry: checks (1 not ready, 3 outside the hours, 5 volume 0, 8
  // price 0, 7 a close above the usable volume), the pieces (split for
  // SHFE closes), the tick offset, one command per piece.
  BrokerlinkApi::TradeErrorType SendOrder(const std::string& code, int direction, unsigned volume, unsigned ticks,
                                          int& orderRef, bool registerOrder, double price);
  // (volume, close-today) pieces of an order.
  void SplitCloseOrder(const std::string& code, int direction, int volume, int usableToday, int usableYesterday,
                       std::vector<std::pair<int, bool>>& pieces);
  bool IsShfeInstrument(const std::string& code);
  int GetPositionCanUserVol(const std::string& code, int direction, int& usableToday, int& usableYesterday);
  void CalPositionCanUserVol(const std::string& code, int direction, bool closeToday, int change);
  void CalPositionDetail(const std::string& code, int side);
  void CalCloseOrder(TradeRspMsg trade);
  double CalMargin(int side, const std::string& code, double value);
  // The floating profits of every side held from the last tick of its code,
  // at most once every 2000 ms (called by every trade-data step).
  void HandleDynamicProfitLoss();
  bool GetPositionStatisticsData(std::vector<BrokerlinkApi::FuturePositionStatisticsType>& list);

  // Combination orders (spread_orders.cpp). The check: 1 not ready, 3
  // outside the hours, 8 for a leg price of 0 (leg 3 only with its code).
  BrokerlinkApi::TradeErrorType CheckArbitrageOrder(const CombinationOrder& order);
  // Checks, then every leg through the order entry (legs 1 and 3 the
  // combination's direction, leg 2 the other; two legs 1, 2; three legs 1,
  // 3, then 2 with twice the volume), registered under the combination's
  // name, stored in the book by leg; a refused leg keeps no order. `key`
  // receives the book key.
  BrokerlinkApi::TradeErrorType SendArbitrageOrder(const CombinationOrder& order, std::string* key = nullptr);
  // Mode 2: every leg with fills closed at market first; then the working
  // orders cancelled; the entry removed, unless a close could not be sent
  // (no tick, refused): then it stays with the failure as the leg's state.
  // 0; an unknown key does nothing.
  int SpreadOrderCancel(const std::string& key, int mode);
  // Closes `volume` lots of the leg of `leg` (its last message) at the first
  // ask (buying back, close 2) or bid (selling, close 4) of its last tick, 3
  // ticks through; the order reference, 0 when nothing was sent (`failure`
  // then says why).
  int CloseLegAtMarket(const TradeRspMsg& leg, int volume, std::string* failure = nullptr);
  SpreadOrderBook& SpreadBook() { return m_spreadBook; }

  BrokerlinkApi::ResponseType GetLoginStatus() const { return m_loginStatus.load(); }
  // The need-refresh flag, cleared by the call.
  bool GetNeedRefresh() { return m_needRefresh.exchange(false); }
  TradeMsgLog& MsgLog() { return m_msgLog; }
  std::string CtpStatusText() const;
  const std::string& UserName() const { return m_login.strUserName; }

  // The worker steps (each thread calls its step in a loop).
  bool QueryStep();
  bool TradeDataStep();
  bool ReloginStep();

  // For tests: the queued query numbers, the next order reference.
  std::vector<int> QueuedQueries() const;
  int NextOrderRef() const { return m_nextOrderRef.load(); }

 private:
  // The order entry with the references of every piece, registered under
  // `key` in `list` (no registration without a key).
  BrokerlinkApi::TradeErrorType SendOrderAs(const std::string& code, int direction, unsigned volume, unsigned ticks,
                                            const std::string* key, int list, std::vector<int>* refs, double price);
  int CloseLegAtMarketAs(const TradeRspMsg& leg, int volume, std::string* failure, const std::string* key, int list);
  void Sleep(int ms);
  // The trade-data thread's pause: it ends early when the call-back queues
  // a message or a list (WakeTradeData) or at the stop.
  void WakeTradeData();
  void SleepForTradeData(int ms);
  bool TradeDataQueued();
  void StartWorkers();
  void StopWorkers();
  void FailLogin(const std::string& reason);
  void UpdateOrderRecord(const TradeRspMsg& message);
  void InsertRecordLocked(const EntrustData& order, const std::string& timeText);
  void HandleLoginSuccess();
  void HandlePositionList();
  void HandleWorkingOrderLists();
  void HandleEntrustData();
  void HandleTradeData();
  PositionStatRecord* StatLocked(const std::string& code, int direction);
  const InstrumentInfoRecord* InstrumentLocked(const std::string& code) const;
  template <class Row>
  Row OrderRow(const EntrustData& order, const std::string& timeText);

  EngineEnvironment m_env;
  std::unique_ptr<TradeBaseClass> m_gateway;
  std::atomic<BrokerlinkApi::ResponseType> m_loginStatus{BrokerlinkApi::RESPONSE_LOGGING_IN};
  std::atomic<bool> m_frontDisconnected{false};
  std::atomic<bool> m_needRefresh{false};
  std::atomic<int> m_nextOrderRef{0};
  BrokerlinkApi::TradeLoginType m_login;

  // Engine lock and what it guards.
  mutable std::mutex m_lock;
  TradeAccountInfo m_account;
  bool m_hasAccount = false;
  std::vector<PositionDetailRecord> m_positionList;
  bool m_positionListSet = false;
  std::vector<EntrustData> m_workingList;
  bool m_workingListSet = false;
  std::vector<EntrustData> m_recordList;
  bool m_recordListSet = false;
  std::map<std::string, OrderEntry> m_workingOrders;      // report number ->
  std::map<int, OrderEntry> m_orderRecords;               // order reference ->
  std::map<std::pair<std::string, std::uint64_t>, int> m_recordIndex;  // (time, seq) -> reference
  std::uint64_t m_recordSeq = 0;
  std::map<std::string, std::pair<PositionStatRecord, PositionStatRecord>> m_stats;
  InstrumentMap m_instruments;
  std::string m_ctpStatus;

  // Used by the trade-data thread alone.
  std::int64_t m_dynamicProfitMs = -1;  // the last run, -1: none yet
  std::map<std::string, std::vector<PositionDetailRecord>> m_longPositions;
  std::map<std::string, std::vector<PositionDetailRecord>> m_shortPositions;

  mutable std::mutex m_queryLock;
  std::deque<TradeCommand> m_queries;
  std::int64_t m_lastQueryMs = 0;
  bool m_querySent = false;

  std::mutex m_queueLock;
  std::deque<TradeRspMsg> m_entrustMsgs;
  std::deque<TradeRspMsg> m_tradeMsgs;

  std::mutex m_lastMsgLock;
  std::map<int, TradeRspMsg> m_lastMsgs;

  std::mutex m_rateLock;
  std::map<std::string, InstrumentRateInfo> m_commissions;
  std::map<std::string, InstrumentRateInfo> m_margins;

  TradeMsgLog m_msgLog;
  SpreadOrderBook m_spreadBook;

  // Re-login thread's clocks.
  std::int64_t m_reloginCheckMs = -1;
  std::int64_t m_accountQueryMs = -1;
  std::atomic<std::int64_t> m_loginStartMs{-1};  // -1: no first login outstanding

  std::mutex m_sleepLock;
  std::condition_variable m_wake;
  std::condition_variable m_tradeDataWake;
  bool m_tradeDataPending = false;
  bool m_stopping = false;
  LoopThreadClass m_queryThread;
  LoopThreadClass m_tradeDataThread;
  LoopThreadClass m_reloginThread;
};

// The engine the exports create for every login (spread orders come with
// the spread order book).
class CSpreadTrade : public CBaseCtpTrade {
 public:
  using CBaseCtpTrade::CBaseCtpTrade;
  bool ReceiveCtpMsg(const TradeRspMsg& message) override;
};

}  // namespace brokerlink
