// The book of the bookkeeping layer: orders filed from requests, their
// entrust and fill reports, settlement of fills into positions, commissions,
// margins, realised profit and closed-trade statistics, per environment.
//
// Locks: the list lock guards every per-environment container and money
// figure; the rates lock guards the broker's rate maps and is only ever taken
// inside the list lock (or alone). Settlement and the trade-saving hook run
// inside the list lock.
//
// Filing checks the funds and the closable volume; settlement takes
// commissions from the broker's rates or the product's fee schedule, margins,
// averages prices and closes first in, first out. Lookups hand out copies,
// never pointers into the book.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bookkeeping/records.h"

namespace bookkeeping {

// What the book calls outside itself. Every member may be left empty.
struct BookServices {
  LayerSwitches* switches = nullptr;        // required
  const ContractSource* contracts = nullptr;  // required
  SoundPlayer* sounds = nullptr;
  // Saves one settled fill (the trade record writers); runs inside the list lock.
  std::function<void(const TradeListClass& fill)> saveTrade;
  // Time of the contract's last quote; false when there is none.
  std::function<bool(const std::string& code, TimeValue& t)> lastQuoteTime;
  // Log file below the installation folder; empty logs nothing.
  std::string logPath = "system/error/optimize.txt";
};

// Result of matching a closing fill against one range of opening fills.
struct MatchResult {
  double profit = 0;
  int left = 0;          // open volume left in the range
  double sumPrice = 0;   // price x volume of what is left
  double sumOpen = 0;    // openPrice x volume of what is left
  double commission = 0;
  int next = -1;         // new start of the range; -1: nothing matched
  bool matched = false;  // false: empty range, start unchanged
};

class TradeListManager {
 public:
  explicit TradeListManager(BookServices services);
  TradeListManager(const TradeListManager&) = delete;
  TradeListManager& operator=(const TradeListManager&) = delete;

  // --- filing and reports ---
  // Files a request in the current environment; fills v.orderRef, v.strGuid
  // and v.strCodeChName. Returns a result code (BK_OK when filed).
  int AddData(TradeVar& v);
  // Moves o's ordered volume into (add) or out of the closable volume.
  void CalCanUseVol(int e, const std::string& code, const TradeListClass& o, bool add);
  // Applies an entrust report (status 1) or a fill report (status 3).
  bool ModifyData(int e, const TradeListClass& r);
  bool OnEntrust(int orderRef, const std::string& strReportNo, const std::string& strEntrustTime, int direction,
                 double price);
  // A fill of `tradedVolume` of the order; the report carries the order's
  // volume still working afterwards (a partial fill is status 2).
  bool CreateTradeId(double price, int orderRef, int tradedVolume, const std::string& strTradeTime,
                     const std::string& strTradeNo, double openPrice);
  // The order leaves the working orders: a second cancel gives nothing back twice.
  void OrderCancel(int orderRef);
  void SetCancelVol(int orderRef);
  // Sets an order's cancel state (0 none, 2 sent, 3 sent and re-sendable).
  bool SetCancelState(int orderRef, int state);

  // --- lookups ---
  // A copy of the order by reference, or by unique id when the reference is -1.
  std::optional<TradeListClass> GetTradeListObj(int e, int orderRef, const std::string& strGuid) const;
  int GetCancelState(int orderRef) const;
  void ReadCodePositionData(int e, const std::string& code, std::vector<PositionClass>& list) const;
  int QueryCodePositionData(const std::string& code, int direction) const;
  double GetMoney() const;
  bool IsPositionReady() const;
  void SetPositionReady(int e, bool ready);
  void Reset();
  // Empties environment `e` (its orders, fills, key maps, positions, sums and
  // counters) with its log line; the lists' change flags are raised so that
  // windows show the emptied lists. The copy-trading program's close of the
  // main account's trading.
  void ClearEnvData(int e);

  // --- money, rates and the real account (set by the embedding program) ---
  void SetMoney(int e, double totalMoney, double preMoney, double dynamicProfit);
  void SetRealAccount(const TradeAccountInfo& account);
  TradeAccountInfo RealAccount() const;
  void SetCommissionRate(const InstrumentRateInfo& rate);
  void SetMarginRate(const InstrumentRateInfo& rate);
  InstrumentRateInfo GetCodeCommission(const std::string& code) const;
  InstrumentRateInfo GetCodeMargin(const std::string& code) const;

  // --- settlement (the list lock is held by the caller or taken here) ---
  // In the real account the broker's margin figure stands for the CTP margin too.
  double CalMargin(int e, const std::string& code, int vol, double* ctpMargin, double* value, double price) const;
  double CalOpenCommision(int e, const std::string& code, int vol, double* qrxCommision, double turnover) const;
  double CalCloseCommision(int e, const std::string& code, int vol, bool closeToday, double* qrxCommision,
                           double turnover) const;
  void CalAveragePrice(int e, PositionClass& side, const TradeListClass& fill) const;
  // A contract's first opening fill creates its long/short pair.
  bool AddPositionToMap(int e, TradeListClass& fill, int fillIndex);
  MatchResult MatchClose(int e, PositionClass& side, bool todayRange, TradeListClass& closing);
  // The margin totals, walking only the orders in status 1 or 2.
  void RecalcMargin(int e);
  void AddContractStats(int e, const std::string& code, int m, int direction, double openPrice, double profit,
                        double commission);

  // --- snapshots for windows, queries and tests ---
  struct EnvTotals {
    double totalMoney = 0, preMoney = 0, dynamicProfit = 0, closeProfit = 0, totalMargin = 0, totalCtpMargin = 0,
           totalCommision = 0;
    int nextOrderRef = 1;
  };
  EnvTotals Totals(int e) const;
  std::vector<TradeListClass> Orders(int e) const;
  std::vector<TradeListClass> Fills(int e) const;
  std::map<std::string, std::vector<PositionClass>> Positions(int e) const;
  std::map<std::string, ContractTradeStats> Stats(int e) const;
  std::vector<std::pair<double, TimeValue>> CloseEquity() const;
  std::set<std::string> DrawOrders(const std::string& code, int direction) const;
  int WorkingOrderCount(int e) const;

  LayerSwitches& Switches() const { return *m_services.switches; }
  const BookServices& Services() const { return m_services; }
  // The list lock; the layer's operations that must read the book and act on
  // it in one step take it (always after a request manager's lock).
  std::recursive_mutex& ListLock() const { return m_listLock; }

 private:
  struct Env {
    int orderRef = 1;
    std::vector<TradeListClass> orders;
    std::vector<TradeListClass> fills;
    std::unordered_map<int, int> allOrders;
    std::unordered_map<int, int> workingOrders;
    std::unordered_map<std::string, int> byGuid;
    std::set<int> marginOrders;  // orders in status 1 or 2 (they hold margin)
    std::map<std::string, std::vector<PositionClass>> positions;  // empty or {long, short}
    std::map<std::string, std::vector<int>> openTradeIndex;
    // What is still open of each side's opening fills, today's and earlier
    // apart (key: the opening list's key, then "T" or "Y"), kept as fills
    // open and close so that a close walks only the fills it matches.
    struct OpenTotals {
      int volume = 0;
      double sumPrice = 0, sumOpen = 0;
    };
    std::map<std::string, OpenTotals> openTotals;
    std::map<std::string, ContractTradeStats> stats;
    double preMoney = 0, totalMoney = 0, dynamicProfit = 0, closeProfit = 0, totalMargin = 0, totalCtpMargin = 0,
           totalCommision = 0;
  };

  int CurrentEnv() const;
  void Log(const char* origin, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void PlaySound(int index) const;
  void SetStatus(Env& env, int index, int status);
  void MarkChanged(bool fills) const;

  BookServices m_services;
  mutable std::recursive_mutex m_listLock;
  mutable std::mutex m_ratesLock;
  std::array<Env, kEnvCount> m_env;
  std::map<std::string, std::set<std::string>> m_drawOrderMap;
  std::vector<std::pair<double, TimeValue>> m_closeEquity;
  std::map<std::string, double> m_closeEquityByTime;
  mutable std::map<std::string, InstrumentRateInfo> m_commissionRates;
  std::map<std::string, InstrumentRateInfo> m_marginRates;
  TradeAccountInfo m_realAccount;
  std::array<bool, kEnvCount> m_positionReady{};
};

}  // namespace bookkeeping
