// The trade records of the trading core: the fill list the windows show
// (newest first) and the fills of each strategy (newest first), with the
// display table of the fill list. One process-wide object
// (`Trade_GetTradeRecord()`); every operation takes its own lock.
//
// The fill list holds the session's fills: the simulated environments' and,
// in the broker account, the gateway's (its trade notices and the answer of
// its trade query, each trade once by its trade number). The user's fills on
// the user-data server add the earlier ones when the server answers (a fill
// the session holds is not listed twice); when it does not, the list's
// status text says so.
//
// In the broker account each strategy's fills are also appended to its record
// file "system/user/<user>/policyTrade/<strategy>.txt", one line of 13 fields
// per fill ("code,name,direction,,label,price,price %.2f,lots,lots,time,
// commission,trade number,order number"; a "," inside a text is written as
// "，"). Strategy and user names that are no plain file name (a separator,
// "..") get no file. The user's fills on the user-data server come down as
// the fill list (the last 150) and as the web trade table (all after a time)
// with its sorting, filter and commission total. The fill list and the table
// each keep their own last probe answer of the server (one shared text would
// let one form's answer hide the other's news).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "tradeapi/records.h"

// One display table: the header row, then one row of texts per fill.
using TradeTable = std::vector<std::vector<std::string>>;

class TradeRecordClass {
 public:
  TradeRecordClass();

  // A fill of the session: put at the front of the fill list; false, and
  // nothing changed, when a fill of the same contract, trade number and time
  // is listed already (fills without a trade number are always added).
  bool AddFill(const TradeFillRecord& record);
  // A fill of a strategy: put at the front of the strategy's list; in the
  // broker account also appended to the strategy's record file.
  void AddRecord(const std::string& policyName, const TradeFillRecord& record);
  // The fill list, newest first: the session's fills and the server's that
  // the session does not hold, by their time.
  std::vector<TradeFillRecord> GetFills() const;
  // The strategy's fills, newest first (empty for an unknown name).
  std::vector<TradeFillRecord> GetRecords(const std::string& policyName) const;
  // Gives the strategy an empty list when it has none yet (its fills keep
  // their place otherwise). Any thread.
  void EnsurePolicy(const std::string& policyName);
  // Whether the strategy has a list (empty or not). Any thread.
  bool HasPolicy(const std::string& policyName) const;
  // The header row ("序号", "合约", "名称", "方向", "价格", "手数", "手续费",
  // "成交时间", "条件"), then one row per fill of the fill list, numbered from 1.
  void GetTradeTable(TradeTable& out) const;
  // Empties the fill list, the session's and the server's fills (a new
  // environment or playback); the strategies' lists stay.
  void ClearFills();
  // Replaces the user-data server's fills (given newest first). A server
  // fill with a trade number is the session's fill of the same contract,
  // trade number and time; one without, the session's fill of the same
  // contract, time, price and lots.
  void SetServerFills(std::vector<TradeFillRecord> fills);
  // The fee of a fill listed before it was known: every session fill and
  // strategy fill that is `fill` (its contract, trade and report numbers,
  // direction, price, lots and time, with the fee it was listed with) takes
  // `commission`; so does its line in each such strategy's record file
  // (rewritten whole through a temporary file, the other lines unchanged).
  void SetFillCommission(const TradeFillRecord& fill, const std::string& commission);
  // A number that changes with every change of the fill list (a fill added,
  // the list emptied or replaced): a window rebuilds its fill table only
  // when it moved. Any thread, no lock.
  std::uint64_t FillsVersion() const { return m_fillsVersion.load(); }

  // ---- Record files ----
  // The record folder of the logged-in user, made when missing.
  void InitRecord();
  // Replaces the strategy's list by its record file, the file's last line
  // first; lines of fewer than 13 fields are skipped. No file (or a name
  // that has none): the list is left as it is.
  void ReadRecord(const std::string& policyName);
  // The line of a fill in a record file.
  static std::string RecordLine(const TradeFillRecord& record);

  // ---- The user's fills on the user-data server ----
  // The fill list from the server, when the last recorded fill changed
  // since the previous call, or 30 s after the server last did not answer;
  // `reset` forgets the last fill and the server's state instead. Without a
  // user nothing is asked.
  void GetTradeDataFromWebNew(bool reset, const std::string& user);
  // Whether the last ask for the fill list found no server (false before the
  // first ask and after a reset).
  bool HistoryServerUnreached() const;
  // The web trade table from the server: the fills after `time`; `force`
  // only makes the next call ask even for the same time.
  void GetTradeDataFromWeb(bool force, const std::string& user, const std::string& time);
  // The web trade table for the windows (refreshed from the server at most
  // every 3 s for one user): rows of the codes or products `filter` names
  // (all when empty), sorted by `sortColumn` (-1 none; cells of digits, "."
  // and "-" as numbers), numbered, under the header row; returns the row
  // count and commission total as text. With `endDay` ("YYYY-MM-DD") only
  // fills of that day or earlier are listed.
  std::string GetWebTradeTable(TradeTable& out, const std::string& user, const std::string& time,
                               const std::string& filter, int sortColumn, bool ascending,
                               const std::string& endDay = {});
  // The distinct codes of the web trade table in text order.
  void GetCodeNameTable(TradeTable& out) const;
  // The steady millisecond clock of the 3-second refresh (tests set their
  // own; an empty function restores the steady clock).
  void SetSteadyClock(std::function<std::int64_t()> clock);

 private:
  // The record file of a strategy ("" when it has none); the caller holds m_lock.
  std::string RecordFile(const std::string& policyName) const;
  void AppendRecordFile(const std::string& policyName, const TradeFillRecord& record);
  // The record file's lines that are `was` become `now`'s (the broker account's files only).
  void RewriteRecordLine(const std::string& policyName, const TradeFillRecord& was, const TradeFillRecord& now);
  std::string ClientAddress();
  std::string Probe(const std::string& user, const char* form);

  mutable std::mutex m_lock;
  std::mutex m_recordFileLock;  // one writer of the record files at a time (an append, a rewrite)
  std::deque<TradeFillRecord> m_fills;          // the session's, newest first
  std::unordered_set<std::string> m_fillKeys;   // the session's fills with a trade number
  std::vector<TradeFillRecord> m_serverFills;   // the user-data server's, newest first
  std::atomic<std::uint64_t> m_fillsVersion{0};
  std::map<std::string, std::deque<TradeFillRecord>> m_policyFills;
  std::string m_recordFolder;

  // The download's state.
  mutable std::mutex m_webLock;
  std::function<std::int64_t()> m_clock;
  std::string m_clientIp;
  bool m_clientIpFetched = false;
  std::string m_lastTradeCopy;     // the last fill the fill list was fetched for
  std::string m_fillProbeAnswer;   // the fill list's last probe answer
  std::string m_tableProbeAnswer;  // the web table's last probe answer
  std::string m_lastWebTime;
  bool m_historyUnreached = false;  // the last fill-list ask found no server
  std::int64_t m_historyRetryMs = 0;
  std::atomic<bool> m_webForce{false};
  std::string m_webUser;
  std::int64_t m_webRefreshMs = 0;
  bool m_webRefreshed = false;
  // The web trade table: nine texts a row.
  mutable std::mutex m_tableLock;
  TradeTable m_webTable;
};

TradeRecordClass& Trade_GetTradeRecord();

// The fill list's display table; the number of rows (the header included).
int Trade_GetTradeTable(TradeTable& out);
// The status line of the fill list: "历史成交服务器未连接" in the broker
// account while the user-data server does not answer, else empty.
std::string Trade_GetTradeListStatus();
// Replaces `out` with a copy of the strategy's fills, newest first
// (TradeRecordClass::GetRecords); a name not yet present gets an empty list
// in the record store. Always true. Any thread.
bool Trade_GetPolicyTradeRecords(std::vector<TradeFillRecord>& out, const std::string& policyName);
// The codes of the web trade table ("序号", "合约", "名称" and a row per code).
void Trade_GetCodeNameTable(TradeTable& out);
// The detailed trade records of the logged-in terminal user for the windows:
// the fills of `range` ("YYYY-MM-DD|YYYY-MM-DD", both days included) of the
// contracts `filter` names (all when empty), sorted by `sortColumn` (-1
// none), into `out` under its header row; returns "共有%d条记录,手续费共%.2f元".
// Any thread (the table refreshes from the server at most every 3 s).
std::string Trade_GetWebTradeTable(int sortColumn, bool ascending, const std::string& filter,
                                   const std::string& range, TradeTable& out);
