// The trade record writers of the bookkeeping layer: a settled trade as a row
// of the in-memory history list (history environment) or of the trade list
// table of "tradeData.db", the traded products (TradeCode), order requests in
// the option list table with their report to the trade server, and the
// user's order list from the business web server.
//
// The writers work on the trading core's trade database connection and take
// its lock (`Trade_DbLock`) around every statement; each insert runs in its
// own transaction and a failed one is reported as such. They add their
// columns to the template's list tables when missing. New server records go
// out as 1501 through the publisher (MqttTradeServer::PublishNew in the
// programs); the real-time simulation reports nothing to the server.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bookkeeping/records.h"

class TradeDbClass;

namespace bookkeeping {

// Record kinds of the server record.
inline constexpr int kRecordModalOption = 1;
inline constexpr int kRecordOptionList = 3;

// Sends one server record text to the trade server: new (message 1501) or an
// update (message 1507). True when it went out.
using RecordPublisher = std::function<bool(const std::string& text, int key, bool isNew)>;
// Fetches a path from the business web server; false (reply empty) when every attempt failed.
using WebFetch = std::function<bool(const std::string& path, std::string& reply)>;

// The trade list and option list tables of the three environments.
const char* TradeListTable(int e);
const char* OptionListTable(int e);
// A text field of a server record: "," "|" and "@" separate the record's
// fields (and "|" becomes "@" on the way out), so inside a text they go in
// their full-width forms.
std::string ServerTextField(const std::string& text);

class TradeRecordWriters {
 public:
  TradeRecordWriters(TradeDbClass& db, LayerSwitches& switches, const ContractSource& contracts,
                     RecordPublisher publish);

  // A program that trades through the layer selects its environment: the
  // save switch goes on and trades are filed under the environment's trade
  // and option ids.
  void SelectEnvironment(int e, int tradeId, int optionId);

  bool DbSaveOneTradeRecord(const TradeListClass& t);
  bool DbSaveOneTradeRecordQuick(int e, const TradeListClass& t);
  bool SaveOneRecordToTradeCode(int e, const std::string& code);
  bool SaveOneRecordToOptionList(const TradeVar& v);
  void SendRecordToServer(const std::string& fields, int e, int key, int kind, bool isNew);

  // The order list reply: false (list unchanged) when it is not JSON. Rows
  // of another shape are skipped.
  static bool ParseOrderList(const std::string& reply, std::vector<TradeDisplayRow>& list);
  static std::string OrderListPath(const std::string& user);
  void Trade_DownloadOrderList(std::vector<TradeDisplayRow>& list, const std::string& user,
                               const WebFetch& fetch) const;

  // History environment's trade rows: all, and those of one strategy.
  std::vector<TradeDisplayRow> HistoryRows() const;
  std::vector<TradeDisplayRow> HistoryRows(int policyId) const;
  void ClearHistoryRows();

  // Called after a history row was added (the list-refresh item).
  std::function<void()> postListRefresh;

 private:
  bool EnsureTradeListColumns(int e);
  bool EnsureOptionListColumns(int e);

  TradeDbClass& m_db;
  LayerSwitches& m_switches;
  const ContractSource& m_contracts;
  RecordPublisher m_publish;
  mutable std::mutex m_stateLock;  // the fields below (the database lock guards the rows)
  bool m_saveSwitch = false;
  int m_tradeId = -1;
  std::array<int, kEnvCount> m_optionIds{-1, -1, -1};
  std::array<std::map<std::string, std::string>, kEnvCount> m_tradedProducts;
  std::array<bool, kEnvCount> m_tradeColumnsReady{};
  std::array<bool, kEnvCount> m_optionColumnsReady{};
  std::vector<TradeDisplayRow> m_historyRows;
  std::map<int, std::vector<TradeDisplayRow>> m_historyRowsByPolicy;
};

}  // namespace bookkeeping
