/*
 * Stores fills and orders under the environment that the shared switch names at the moment of the
 * call. A fill in ENV_HIS_SIM becomes a display row in memory; in ENV_REAL_SIM and ENV_REAL it
 * becomes a database row, followed by a TradeCode row if its product is not yet noted. Orders go
 * to the option table of those two environments, and those of ENV_REAL are then published as text.
 * SelectEnvironment has to run first, since it supplies the ids and turns on the saving of fills.
 * Ids and rows in memory are guarded by m_stateLock and the inserts by DbLock; where both are
 * held, DbLock is taken first.
 */
#include "bookkeeping/writers.h"

#include <json/json.h>

#include <cmath>
#include <memory>
#include <set>

#include "foundation/log.h"
#include "foundation/sqlite.h"
#include "foundation/text.h"
#include "trading/trade_db.h"
#include "trading/trade_window.h"

namespace bookkeeping {
namespace {

// Indexed by environment number, so the order must follow the environment constants, and an index
// has to pass IsEnv or an equal check first. The names are formatted into the SQL because a table
// name cannot be bound as a parameter.
constexpr const char* kTradeTables[kEnvCount] = {"HisTradeListPlayBack", "SimTradeList", "RealTradeList"};
constexpr const char* kOptionTables[kEnvCount] = {"HisOptionList", "SimOptionList", "RealOptionList"};

// The columns the writers fill beside the tables' own (Id, tradeId, Data).
constexpr const char* kTradeColumns[] = {
    "strCode TEXT",        "tradeDirection INTEGER", "price REAL",          "vol INTEGER",
    "strTradeTime TEXT",   "strReportNo TEXT",       "tradeStatus INTEGER", "strTradeNo TEXT",
    "strOption TEXT",      "strOrderTime TEXT",      "strEntrustTime TEXT", "strGoodName TEXT",
    "strModalName TEXT",   "strCommision TEXT",      "strKaiPing TEXT",     "strBuySell TEXT",
    "qrxCommision REAL"};
// Each entry is a name, one space and a type, the form EnsureColumns splits. A new column must
// also go into the INSERT, its values and the published text of SaveOneRecordToOptionList, which
// all keep one order.
constexpr const char* kOptionColumns[] = {
    "OptionId INTEGER",    "strCode TEXT",       "strCodeChName TEXT",  "tradeDirection INTEGER", "vol INTEGER",
    "price REAL",          "addPrice INTEGER",   "tradeListType INTEGER", "trade_price_type INTEGER",
    "conditionType INTEGER", "strMemo TEXT",     "policyId INTEGER",    "dVar1 REAL", "dVar2 REAL", "dVar3 REAL",
    "dVar4 REAL",          "strVar1 TEXT",       "strVar2 TEXT",        "bIsValid INTEGER", "createTime REAL",
    "drawOrderType INTEGER"};

// Scales, rounds halves away from zero and scales back: 12.3456 with 2 decimals becomes 1234.56,
// then 1235, then 12.35.
double Round(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// The trade database lock for one scope.
class DbLock {
 public:
  explicit DbLock(const char* origin) : m_origin(origin) { Trade_DbLock(origin); }
  ~DbLock() { Trade_DbUnlock(m_origin); }
  DbLock(const DbLock&) = delete;
  DbLock& operator=(const DbLock&) = delete;

 private:
  // Only the pointer is kept, so the text must outlive the lock; string literals do.
  const char* m_origin;
};

// Adds the columns a table lacks (the template's tables carry only their own).
bool EnsureColumns(SQLite& db, const char* table, const char* const* columns, size_t count) {
  // Compares the wanted names with the table's present ones and alters only for the difference, so
  // it can be repeated. If one ALTER fails, the columns added before it stay and the next call
  // goes on from there.
  std::set<std::string> present;
  if (!db.ExcuteQuery(Str_Format("PRAGMA table_info(%s);", table))) return false;
  while (db.HasRecord()) {
    std::string name;
    // Field 1 of a table_info row is the column name; field 0 is its position.
    db.GetFieldString(1, name);
    present.insert(name);
    db.NextRecord();
  }
  // The query is ended before the ALTER statements run on the same connection.
  db.Finalize();
  if (present.empty()) return false;  // no such table
  for (size_t i = 0; i < count; ++i) {
    const std::string column = columns[i];
    // The name is the text up to the first space: "price REAL" gives "price".
    const std::string name = column.substr(0, column.find(' '));
    if (present.count(name)) continue;
    if (!db.ExecuteDML(Str_Format("ALTER TABLE %s ADD COLUMN %s;", table, column.c_str()))) return false;
  }
  return true;
}

// One insert in its own transaction: committed when it ran, rolled back when not.
bool InsertInTransaction(SQLite& db, const std::string& sql, const SqlParams& params) {
  // A transaction belongs to the connection, so the caller must hold DbLock throughout; SQLite
  // refuses a BEGIN inside an open transaction.
  if (!db.ExecuteDML("BEGIN TRANSACTION;")) return false;
  if (!db.ExecuteDML(sql, params)) {
    db.ExecuteDML("ROLLBACK TRANSACTION;");
    return false;
  }
  return db.ExecuteDML("COMMIT TRANSACTION;") != 0;
}

// A missing member or one that is not a string gives an empty text, so a price sent as the number
// 3500 is not shown while "3500" is. The row must be a JSON object.
std::string Member(const Json::Value& row, const char* name) {
  const Json::Value& v = row[name];
  return v.isString() ? v.asString() : std::string{};
}

}  // namespace

const char* TradeListTable(int e) { return IsEnv(e) ? kTradeTables[e] : ""; }
const char* OptionListTable(int e) { return IsEnv(e) ? kOptionTables[e] : ""; }

// Swaps the three separators for their full-width forms, so that a comma or bar typed in a memo
// cannot split one field into two once SendRecordToServer turns commas into bars. "a,b" becomes
// "a，b".
std::string ServerTextField(const std::string& text) {
  return Str_ReplaceAll(Str_ReplaceAll(Str_ReplaceAll(text, ",", "，"), "|", "｜"), "@", "＠");
}

TradeRecordWriters::TradeRecordWriters(TradeDbClass& db, LayerSwitches& switches, const ContractSource& contracts,
                                       RecordPublisher publish)
    : m_db(db), m_switches(switches), m_contracts(contracts), m_publish(std::move(publish)) {}

// The trade id is one value for the whole object, while the option id is kept per environment. An
// unknown environment changes nothing, not even the save switch.
void TradeRecordWriters::SelectEnvironment(int e, int tradeId, int optionId) {
  if (!IsEnv(e)) return;
  std::lock_guard lock(m_stateLock);
  m_saveSwitch = true;
  m_tradeId = tradeId;
  m_optionIds[static_cast<size_t>(e)] = optionId;
}

// Success is remembered, so the table is inspected once per environment; a failure is not, so the
// next save tries again. The index is not checked here, and the caller holds DbLock, which also
// guards the ready flag.
bool TradeRecordWriters::EnsureTradeListColumns(int e) {
  if (m_tradeColumnsReady[static_cast<size_t>(e)]) return true;
  m_tradeColumnsReady[static_cast<size_t>(e)] =
      EnsureColumns(m_db.Db(), kTradeTables[e], kTradeColumns, std::size(kTradeColumns));
  return m_tradeColumnsReady[static_cast<size_t>(e)];
}

bool TradeRecordWriters::EnsureOptionListColumns(int e) {
  if (m_optionColumnsReady[static_cast<size_t>(e)]) return true;
  m_optionColumnsReady[static_cast<size_t>(e)] =
      EnsureColumns(m_db.Db(), kOptionTables[e], kOptionColumns, std::size(kOptionColumns));
  return m_optionColumnsReady[static_cast<size_t>(e)];
}

// Returns false until SelectEnvironment has run, and for an environment outside the three handled
// here.
bool TradeRecordWriters::DbSaveOneTradeRecord(const TradeListClass& t) {
  {
    std::lock_guard lock(m_stateLock);
    if (!m_saveSwitch) return false;
  }
  const int e = m_switches.env.load();
  // Handed over before DbLock is taken, because the quick path takes that lock itself.
  if (e == ENV_REAL_SIM || e == ENV_REAL) return DbSaveOneTradeRecordQuick(e, t);
  if (e != ENV_HIS_SIM) return false;
  {
    DbLock lock("TradeRecordWriters::DbSaveOneTradeRecord");
    TradeDisplayRow row;
    InstrumentDetailInfo info;
    // The result is not checked: a fill of an unknown contract is still listed, with whatever name
    // info holds.
    m_contracts.GetCodeInfo(t.strCode, info);
    row.strCode = t.strCode;
    row.strCodeName = info.strInstrumentNameCh;
    row.strPrice = Str_Format("%.2f", t.price);
    row.strVolume = Str_Format("%d", t.TradedVolume);
    row.vol = t.TradedVolume;
    row.strTime = t.strTradeTime;
    row.strTradeNo = t.strTradeNo;
    row.strReportNo = t.strReportNo;
    row.strMemo = t.m_tradeVar.strMemo;
    row.strOrderTime = t.strOrderTime;
    row.strEntrustTime = t.strEntrustTime;
    row.strCommission = Str_Format("%.2f", t.dCommision);
    row.direction = t.m_tradeVar.tradeDirection;
    Trade_DirectionOffsetText(row.direction, false, row.strBuySell, row.strOpenClose);
    std::lock_guard state(m_stateLock);
    m_historyRows.push_back(row);
    // Policy id -1 means no policy: such a fill appears in the full list only.
    if (t.m_tradeVar.policyId != -1) m_historyRowsByPolicy[t.m_tradeVar.policyId].push_back(row);
  }
  // Called after both locks are released, so a refresh that reads HistoryRows does not wait on a
  // lock held here.
  if (postListRefresh) postListRefresh();
  return true;
}

// False covers a failure as well as a fill already stored; only the failure prints a database
// error.
bool TradeRecordWriters::DbSaveOneTradeRecordQuick(int e, const TradeListClass& t) {
  if (!IsEnv(e)) return false;
  int tradeId = -1;
  {
    // The id is copied and m_stateLock released before DbLock is taken, which keeps to the order
    // of database lock first.
    std::lock_guard lock(m_stateLock);
    tradeId = m_tradeId;
  }
  {
    DbLock lock("TradeRecordWriters::DbSaveOneTradeRecordQuick");
    SQLite& db = m_db.Db();
    if (!m_db.IsOpen() || !EnsureTradeListColumns(e)) {
      m_db.printDbError("TradeRecordWriters::DbSaveOneTradeRecordQuick");
      return false;
    }
    // The lookup and the insert share one DbLock scope, so no other holder of the lock can store
    // the same number in between. A second report of trade "T1" finds the first row and is
    // dropped, while the same number in the other environment's table does not count.
    if (!db.ExcuteQuery(Str_Format("SELECT Id FROM %s WHERE strTradeNo = ?;", kTradeTables[e]), {t.strTradeNo})) {
      m_db.printDbError("TradeRecordWriters::DbSaveOneTradeRecordQuick");
      return false;
    }
    const bool stored = db.HasRecord() != 0;
    db.Finalize();
    if (stored) return false;  // a trade number is stored once per table
    std::string buySell, openClose;
    Trade_DirectionOffsetText(t.m_tradeVar.tradeDirection, t.bCloseToday != 0, buySell, openClose);
    // Values are bound by position, so their order must match the 19 columns named in the INSERT.
    // Note that openClose comes before buySell here, the reverse of the call that fills them.
    const SqlParams values = {tradeId,
                              t.strCode,
                              t.m_tradeVar.tradeDirection,
                              Round(t.price, 7),
                              t.TradedVolume,
                              t.strTradeTime,
                              t.strReportNo,
                              t.tradeStatus,
                              t.strTradeNo,
                              static_cast<long long>(Time_GetDayStart(Time_GetNow())),
                              t.m_tradeVar.strMemo,
                              t.strOrderTime,
                              t.strEntrustTime,
                              m_contracts.GetCodePrefix(t.strCode),
                              t.m_tradeVar.strPolicyId,
                              Str_Format("%.2f", Round(t.dCommision, 2)),
                              openClose,
                              buySell,
                              Round(t.qrxCommision, 2)};
    const std::string sql = Str_Format(
        "INSERT INTO %s (tradeId, strCode, tradeDirection, price, vol, strTradeTime, strReportNo, tradeStatus, "
        "strTradeNo, Data, strOption, strOrderTime, strEntrustTime, strGoodName, strModalName, strCommision, "
        "strKaiPing, strBuySell, qrxCommision) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        kTradeTables[e]);
    if (!InsertInTransaction(db, sql, values)) {
      m_db.printDbError("TradeRecordWriters::DbSaveOneTradeRecordQuick");
      return false;
    }
  }
  // Runs after the DbLock scope has ended, since it takes that lock itself. Its result is ignored:
  // the fill is already committed, and a product that failed is tried again with its next fill.
  SaveOneRecordToTradeCode(e, t.strCode);
  Log_Default("TradeRecordWriters::DbSaveOneTradeRecordQuick", "存储交易数据到数据库 结束");
  return true;
}

// Keeps one row per product, not per contract: when rb2605 and rb2610 share the prefix "rb", the
// second finds it in the map and writes nothing. The map is kept per environment, while the
// TradeCode table is one for all of them.
bool TradeRecordWriters::SaveOneRecordToTradeCode(int e, const std::string& code) {
  if (!IsEnv(e)) return false;
  const std::string product = m_contracts.GetCodePrefix(code);
  int tradeId = -1;
  {
    std::lock_guard lock(m_stateLock);
    if (m_tradedProducts[static_cast<size_t>(e)].count(product)) return true;
    tradeId = m_tradeId;
  }
  if (!m_db.IsOpen()) return false;
  {
    DbLock lock("TradeRecordWriters::SaveOneRecordToTradeCode");
    if (!InsertInTransaction(m_db.Db(), "INSERT INTO TradeCode (tradeId, strCode) VALUES (?, ?);",
                             {tradeId, product})) {
      m_db.printDbError("TradeRecordWriters::SaveOneRecordToTradeCode");
      return false;
    }
  }
  InstrumentDetailInfo info;
  m_contracts.GetCodeInfo(code, info);
  std::lock_guard lock(m_stateLock);
  // Noted only after the commit; noting it earlier would stop a failed insert from being tried
  // again.
  m_tradedProducts[static_cast<size_t>(e)][product] = info.strInstrumentNameCh;
  return true;
}

// The row is committed first and published afterwards, so an order whose insert failed is not
// sent. True tells that the row is stored, not that it was published.
bool TradeRecordWriters::SaveOneRecordToOptionList(const TradeVar& v) {
  const int e = m_switches.env.load();
  if (e != ENV_REAL_SIM && e != ENV_REAL) return false;
  if (!m_db.IsOpen()) return false;
  int optionId = -1;
  {
    std::lock_guard lock(m_stateLock);
    // The environment check above leaves two valid numbers, so this index needs no IsEnv.
    optionId = m_optionIds[static_cast<size_t>(e)];
  }
  {
    DbLock lock("TradeRecordWriters::SaveOneRecordToOptionList");
    if (!EnsureOptionListColumns(e)) {
      m_db.printDbError("TradeRecordWriters::SaveOneRecordToOptionList");
      return false;
    }
    // Same order as the columns of the INSERT and as the text built below; the three must be
    // changed together.
    const SqlParams values = {optionId,        v.strCode,          v.strCodeChName,      v.tradeDirection,
                              v.vol,           Round(v.price, 3),  v.addPrice,           v.tradeListType,
                              v.trade_price_type, v.conditionType, v.strMemo,            v.policyId,
                              Round(v.dVar1, 3), Round(v.dVar2, 3), Round(v.dVar3, 3),   Round(v.dVar4, 3),
                              v.strVar1,       v.strVar2,          v.bIsValid ? 1 : 0,   Round(v.createTime, 2),
                              v.drawOrderType};
    const std::string sql = Str_Format(
        "INSERT INTO %s (OptionId, strCode, strCodeChName, tradeDirection, vol, price, addPrice, tradeListType, "
        "trade_price_type, conditionType, strMemo, policyId, dVar1, dVar2, dVar3, dVar4, strVar1, strVar2, "
        "bIsValid, createTime, drawOrderType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        kOptionTables[e]);
    if (!InsertInTransaction(m_db.Db(), sql, values)) {
      m_db.printDbError("TradeRecordWriters::SaveOneRecordToOptionList");
      return false;
    }
  }
  // Texts pass through ServerTextField because every comma left in this string becomes a field
  // separator. Numbers are formatted with the same decimals as the stored ones.
  const std::string fields = Str_Format(
      "%d,'%s','%s',%d,%d,%.3f,%d,%d,%d,%d,'%s',%d,%.3f,%.3f,%.3f,%.3f,'%s','%s',%d,%.2f,%d", optionId,
      ServerTextField(v.strCode).c_str(), ServerTextField(v.strCodeChName).c_str(), v.tradeDirection, v.vol, v.price,
      v.addPrice, v.tradeListType, v.trade_price_type, v.conditionType, ServerTextField(v.strMemo).c_str(),
      v.policyId, v.dVar1, v.dVar2, v.dVar3, v.dVar4, ServerTextField(v.strVar1).c_str(),
      ServerTextField(v.strVar2).c_str(), v.bIsValid ? 1 : 0, v.createTime, v.drawOrderType);
  m_switches.changed[1] = 1;
  m_switches.changed[2] = 1;
  // The key is createTime cut to whole seconds: 1772413260.75 gives 1772413260. Going through long
  // long avoids the undefined conversion of a double too large for int.
  SendRecordToServer(fields, e, static_cast<int>(static_cast<long long>(v.createTime)), kRecordOptionList, true);
  return true;
}

// Environment ENV_REAL_SIM is not published, nor is anything while the database is closed or no
// publisher is set. Kind 3, environment 2, key 100 and fields 5,'rb2605' leave as
// 3|2|100|5|'rb2605'.
void TradeRecordWriters::SendRecordToServer(const std::string& fields, int e, int key, int kind, bool isNew) {
  if (!m_db.IsOpen() || e == ENV_REAL_SIM || !m_publish) return;
  const std::string text = Str_ReplaceAll(Str_Format("%d|%d|%d|%s", kind, e, key, fields.c_str()), ",", "|");
  m_publish(text, key, isNew);  // a failed publish only loses this record
}

// False means an empty or unparsable reply, and the list keeps its old rows. Valid JSON without a
// "data" array counts as a good reply with no orders: the list is emptied and the result is true.
bool TradeRecordWriters::ParseOrderList(const std::string& reply, std::vector<TradeDisplayRow>& list) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (reply.empty() || !reader->parse(reply.data(), reply.data() + reply.size(), &root, &errors)) return false;
  list.clear();
  // The object test must come first, because looking up a name in a JSON array or number is an
  // error in jsoncpp.
  if (!root.isObject() || !root["data"].isArray()) return true;
  for (const Json::Value& element : root["data"]) {
    if (!element.isObject()) continue;  // an element of another shape is skipped
    TradeDisplayRow row;
    row.strCode = Member(element, "strCode");
    row.strCodeName = Member(element, "strCodeCh");
    // Only text fields are filled: strDirect lands in the open/close text, and the numeric vol and
    // direction keep their defaults.
    row.strOpenClose = Member(element, "strDirect");
    row.strPrice = Member(element, "price");
    row.strVolume = Member(element, "vol");
    row.strTime = Member(element, "strTime");
    row.strCommission = Member(element, "dCommision");
    row.strMemo = Member(element, "strOp");
    list.push_back(row);
  }
  return true;
}

std::string TradeRecordWriters::OrderListPath(const std::string& user) {
  return Str_Format("Trade/GetOrderB.ashx?AppKey=%s|%s||&page=1|100", user.c_str(), "");
}

// Nothing is reported back: after a failed fetch or a bad reply the list still shows the earlier
// orders.
void TradeRecordWriters::Trade_DownloadOrderList(std::vector<TradeDisplayRow>& list, const std::string& user,
                                                 const WebFetch& fetch) const {
  std::string reply;
  if (!fetch || !fetch(OrderListPath(user), reply)) return;
  ParseOrderList(reply, list);
}

// Returns a copy made under the lock, so the caller can walk it while new fills are added.
std::vector<TradeDisplayRow> TradeRecordWriters::HistoryRows() const {
  std::lock_guard lock(m_stateLock);
  return m_historyRows;
}

// Uses find so that asking for an unknown policy does not create an entry; the answer is then an
// empty list.
std::vector<TradeDisplayRow> TradeRecordWriters::HistoryRows(int policyId) const {
  std::lock_guard lock(m_stateLock);
  const auto it = m_historyRowsByPolicy.find(policyId);
  return it != m_historyRowsByPolicy.end() ? it->second : std::vector<TradeDisplayRow>{};
}

// Both containers go under one lock, so a reader cannot find a policy's rows after the full list
// has lost them.
void TradeRecordWriters::ClearHistoryRows() {
  std::lock_guard lock(m_stateLock);
  m_historyRows.clear();
  m_historyRowsByPolicy.clear();
}

}  // namespace bookkeeping
