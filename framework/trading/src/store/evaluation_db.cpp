// The user's evaluation database "evaluationdb.db": saved evaluation records
// (result texts, trades, net curve) and saved evaluation configurations.
//
// Reads take columns by position, as the tables are laid out in the shipped
// template. Texts are written in UTF-8; a result text of an older file that
// holds GBK bytes is read as GBK. Every value is a bound parameter.
#include <array>
#include <cmath>
#include <string_view>

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "strategyhost/evaluation.h"
#include "trading/trade_db.h"
#include "trade_db_columns.h"

namespace {

using Text = std::string PolicyReportRecord::*;
using R = PolicyReportRecord;

// Columns 1 to 37 of HisDataList, in table order, with the record's member
// each holds; the first block is kept in UTF-8 by every build.
struct HisColumn {
  const char* name;
  Text member;
  // Chooses the reading path: true goes through FromUtf8Column, false through Str_ToInternal,
  // which copes with the older bytes.
  bool utf8;
};
// The order matters twice: HisColumnList writes the SQL from it, and ReadHisDataList takes entry i
// from result column i + 1. With the size fixed at 37, a missing entry would leave a null name, so
// the size must change along with the list.
constexpr std::array<HisColumn, 37> kHisColumns = {{
    {"strFormulaName", &R::strFormulaName, true},
    {"strCode", &R::strCode, true},
    {"strCycle", &R::strCycle, true},
    {"strTimeZone", &R::strTimeZone, true},
    {"strMaxProfit", &R::strMaxProfit, false},
    {"strDynOrStatic", &R::strDynOrStatic, true},
    {"strStartTime", &R::strStartTime, false},
    {"strInitMoney", &R::strInitMoney, false},
    {"strFinalMoney", &R::strFinalMoney, false},
    {"strGoodsPL", &R::strGoodsPL, false},
    {"strPoundage", &R::strPoundage, false},
    {"strTradeDayNum", &R::strTradeDayNum, false},
    {"strTradeTimeNum", &R::strTradeTimeNum, false},
    {"strTradeHandNum", &R::strTradeHandNum, false},
    {"strTotalTurnover", &R::strTotalTurnover, false},
    {"strProfitPenNum", &R::strProfitPenNum, false},
    {"strLossPenNum", &R::strLossPenNum, false},
    {"strWinRate", &R::strWinRate, false},
    {"strProfitMoney", &R::strProfitMoney, false},
    {"strLossMoney", &R::strLossMoney, false},
    {"strPLRate", &R::strPLRate, false},
    {"strSharpeRatio", &R::strSharpeRatio, false},
    {"strDayPL", &R::strDayPL, false},
    {"strPenPL", &R::strPenPL, false},
    {"strYearYR", &R::strYearYR, false},
    {"strTotalYR", &R::strTotalYR, false},
    {"strMaxSingleProfit", &R::strMaxSingleProfit, false},
    {"strMaxSingleLoss", &R::strMaxSingleLoss, false},
    {"strMaxSerBackprobe", &R::strMaxSerBackprobe, false},
    {"strMaxSerProfit", &R::strMaxSerProfit, false},
    {"strMaxPosHandNum", &R::strMaxPosHandNum, false},
    {"strMaxPosRatio", &R::strMaxPosRatio, false},
    {"strMaxCapital", &R::strMaxCapital, false},
    {"strMinCapital", &R::strMinCapital, false},
    {"strMaxSpTS", &R::strMaxSpTS, false},
    {"strMaxSpTE", &R::strMaxSpTE, false},
    {"strReserved1", &R::strReserved1, false},
}};

// Used for both the insert and the select, so the two cannot differ in column order.
std::string HisColumnList() {
  std::string out;
  for (const HisColumn& c : kHisColumns) out += std::string(out.empty() ? "" : ",") + c.name;
  return out;
}

// A UTF-8 column as the program shows it: no-break spaces become blanks.
std::string FromUtf8Column(std::string text) {
  // The two bytes C2 A0 become one blank, so the text gets a byte shorter with each hit. The
  // search goes on from the same position, where the blank cannot match again.
  for (std::size_t at = text.find("\xC2\xA0"); at != std::string::npos; at = text.find("\xC2\xA0", at))
    text.replace(at, 2, " ");
  return text;
}

// The buy/sell and open/close words of a trade record's kind.
std::pair<const char*, const char*> KindTexts(int kind) {
  // The first word is the side of the order and not of the position: SHORT_BUY opens a short and
  // therefore reads "卖", SHORT_SELL closes it and reads "买". An unknown kind gives two empty
  // texts.
  switch (kind) {
    case SHORT_BUY: return {"卖", "开空"};
    case SHORT_SELL: return {"买", "平昨空"};
    case LONG_BUY: return {"买", "开多"};
    case LONG_SELL: return {"卖", "平昨多"};
    case SIGNAL_WARNING: return {"警告", "警告"};
    default: return {"", ""};
  }
}

// Rounds to two decimals with halves away from zero: -0.125 becomes -12.5, then -13, then -0.13.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// These three texts are the "all" choices. ReadHisDataList leaves out the condition when it is
// given one of them.
constexpr std::string_view kAllStrategies = "全部策略";
constexpr std::string_view kAllCodes = "全部合约";
constexpr std::string_view kAllCycles = "全部周期";

}  // namespace

void TradeDbClass::printEvaluationDbError(const char* origin) {
  // Prints the database's current error, so it is called before a Finalize or rollback that could
  // replace it.
  Log_Default("TradeDbClass::printDbError", "%s 数据库错误=%s", origin, m_evaluationDb.GetErrorMsgA().c_str());
}

// Returns the new row's id, or -1 when the database is closed, the record exists already or the
// insert fails. The trade and curve rows refer to this id as hisDataId.
int TradeDbClass::AddOneRecordToHisDataList(const HisDataRecord& record) {
  const char* fn = "TradeDbClass::AddOneRecordToHisDataList";
  if (!m_evaluationDb.IsOpen()) return -1;
  std::vector<HisDataRecord> found;
  // Strategy, code, cycle and start time together identify a record. An empty start time drops
  // that condition, so any record with the same first three then counts as existing.
  ReadHisDataList(found, record.strFormulaName, record.strCode, record.strCycle, record.strStartTime);
  if (!found.empty()) {
    Log_Default(fn, "评测记录已经存在");
    return -1;
  }
  SqlParams values;
  values.reserve(kHisColumns.size());
  // The values follow the table's order, so each meets the mark of its own column.
  for (const HisColumn& c : kHisColumns) values.emplace_back(record.*c.member);
  const std::string sql = "insert into HisDataList (" + HisColumnList() + ") values (" +
                          [] {
                            std::string marks;
                            for (std::size_t i = 0; i < kHisColumns.size(); ++i) marks += i ? ",?" : "?";
                            return marks;
                          }() +
                          ")";
  if (!m_evaluationDb.ExecuteDML(sql, values)) {
    printEvaluationDbError(fn);
    return -1;
  }
  return static_cast<int>(m_evaluationDb.GetLastInsertId());
}

// Appends the matching records to out, latest start time text first. On an error out keeps what it
// had.
void TradeDbClass::ReadHisDataList(std::vector<HisDataRecord>& out, const std::string& strategy,
                                   const std::string& code, const std::string& cycle, const std::string& startTime) {
  if (!m_evaluationDb.IsOpen()) return;
  std::string where;
  SqlParams params;
  // Adds a condition and its value together, so marks and parameters stay in step. Strategy "A"
  // with all codes and cycle "B" gives " where strFormulaName=? and strCycle=?" and two
  // parameters.
  const auto add = [&](const char* column, const std::string& value) {
    where += where.empty() ? " where " : " and ";
    where += std::string(column) + "=?";
    params.emplace_back(value);
  };
  if (strategy != kAllStrategies) add("strFormulaName", strategy);
  if (code != kAllCodes) add("strCode", code);
  if (cycle != kAllCycles) add("strCycle", cycle);
  if (!startTime.empty()) add("strStartTime", startTime);
  const std::string sql = "select id," + HisColumnList() + " from HisDataList" + where + " order by strStartTime desc";
  if (!m_evaluationDb.ExcuteQuery(sql, params)) {
    printEvaluationDbError("TradeDbClass::ReadHisDataList");
    // The failed query is released here, since the same database object serves the next one.
    m_evaluationDb.Finalize();
    return;
  }
  std::vector<HisDataRecord> rows;
  while (m_evaluationDb.HasRecord()) {
    HisDataRecord r;
    double id = 0;
    // Read as a double and cast back; ids in the int range pass through a double unchanged.
    m_evaluationDb.GetFieldDouble(0, id);
    r.id = static_cast<int>(id);
    for (std::size_t i = 0; i < kHisColumns.size(); ++i) {
      std::string text;
      m_evaluationDb.GetFieldString(static_cast<int>(i) + 1, text);
      // The stored bytes are converted on the way in, so callers get one encoding whichever way
      // the column was written.
      r.*kHisColumns[i].member = kHisColumns[i].utf8 ? FromUtf8Column(std::move(text)) : Str_ToInternal(text);
    }
    rows.push_back(std::move(r));
    m_evaluationDb.NextRecord();
  }
  // The loop ends both at the last row and on a read error, and only this test tells them apart.
  // Because rows is local, a half-read list is not handed out.
  if (m_evaluationDb.HasError()) {
    printEvaluationDbError("TradeDbClass::ReadHisDataList");
    return;
  }
  out.insert(out.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

// Appends the trades saved under one record id. True with nothing added means the record has no
// trades; false means the database is closed or the read failed.
bool TradeDbClass::ReadHisTradeList(int id, std::vector<HisTradeRow>& out) {
  if (!m_evaluationDb.IsOpen()) return false;
  const char* fn = "TradeDbClass::ReadHisTradeList";
  if (!m_evaluationDb.ExcuteQuery("select strBuySell,strKaiping,price,vol,strTradeTime,profitLoss,profitLossMoney,"
                                  "strFee from HisTradeList where hisDataId=? order by strTradeTime asc",
                                  {id})) {
    printEvaluationDbError(fn);
    m_evaluationDb.Finalize();
    return false;
  }
  std::vector<HisTradeRow> rows;
  while (m_evaluationDb.HasRecord()) {
    HisTradeRow r;
    // The pointers stand in the order of the select list, so field i belongs to result column i. A
    // change to one needs the same change to the other.
    std::string* fields[] = {&r.strBuySell, &r.strKaiping, &r.price, &r.vol,
                             &r.strTradeTime, &r.profitLoss, &r.profitLossMoney, &r.strFee};
    for (int i = 0; i < 8; ++i) {
      m_evaluationDb.GetFieldString(i, *fields[i]);
      *fields[i] = Str_ToInternal(*fields[i]);
    }
    rows.push_back(std::move(r));
    m_evaluationDb.NextRecord();
  }
  if (m_evaluationDb.HasError()) {
    printEvaluationDbError(fn);
    return false;
  }
  out.insert(out.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  return true;
}

// Works like ReadHisTradeList, with two numeric columns. The points come in time order, ready to
// be drawn as a curve.
bool TradeDbClass::ReadHisProfitAndLossCurve(int id, std::vector<HisCurvePoint>& out) {
  if (!m_evaluationDb.IsOpen()) return false;
  const char* fn = "TradeDbClass::ReadHisProfitAndLossCurve";
  if (!m_evaluationDb.ExcuteQuery(
          "select profitLoss,tradeTime from HisProfitAndLossCurve where hisDataId=? order by tradeTime asc", {id})) {
    printEvaluationDbError(fn);
    m_evaluationDb.Finalize();
    return false;
  }
  std::vector<HisCurvePoint> points;
  while (m_evaluationDb.HasRecord()) {
    HisCurvePoint p;
    m_evaluationDb.GetFieldDouble(0, p.profitLoss);
    // The time stays a double here, as AddDataToHisProfitAndLossCurve stores it.
    m_evaluationDb.GetFieldDouble(1, p.tradeTime);
    points.push_back(p);
    m_evaluationDb.NextRecord();
  }
  if (m_evaluationDb.HasError()) {
    printEvaluationDbError(fn);
    return false;
  }
  out.insert(out.end(), points.begin(), points.end());
  return true;
}

// Removes a record with its trades and curve points, or nothing at all. The three deletes share a
// transaction, so no trades are left without their record.
bool TradeDbClass::DelEvaluationRecord(int id) {
  if (!m_evaluationDb.IsOpen()) return false;
  const char* fn = "TradeDbClass::DelEvaluationRecord";
  if (!m_evaluationDb.BeginTransaction()) {
    printEvaluationDbError(fn);
    return false;
  }
  // A delete that matches no row still succeeds as a statement, so the change count decides
  // whether the id existed. It has to be read before the next delete replaces it. An unknown id
  // therefore ends in the rollback and returns false.
  bool ok = m_evaluationDb.ExecuteDML("delete from HisDataList where id=?", {id}) != 0 &&
            m_evaluationDb.GetChanges() > 0;
  ok = ok && m_evaluationDb.ExecuteDML("delete from HisTradeList where hisDataId=?", {id}) != 0;
  ok = ok && m_evaluationDb.ExecuteDML("delete from HisProfitAndLossCurve where hisDataId=?", {id}) != 0;
  if (ok && m_evaluationDb.CommitTransaction()) return true;
  // Logged before the rollback, which could replace the error text.
  printEvaluationDbError(fn);
  m_evaluationDb.RollbackTransaction();
  return false;
}

// Writes the trades of one saved record. False means there were no trades or the database is
// closed. A row that fails is logged, and the loop goes on with the next.
bool TradeDbClass::AddDataToHisTradeList(int id, std::span<const TradeType> trades, std::span<const double> pointPL,
                                         std::span<const double> moneyPL) {
  const char* fn = "TradeDbClass::AddDataToHisTradeList";
  if (trades.empty() || !m_evaluationDb.IsOpen()) return false;
  // One transaction around the loop spares SQLite a commit, and a disk sync, for each trade.
  m_evaluationDb.BeginTransaction();
  SqlStatement insert = m_evaluationDb.PrepareStatement(
      "insert into HisTradeList (hisDataId,strBuySell,strKaiping,price,vol,strTradeTime,profitLoss,profitLossMoney,"
      "strFee) values (?,?,?,?,?,?,?,?,?)");
  if (!insert.Valid()) printEvaluationDbError(fn);
  for (std::size_t i = 0; i < trades.size() && insert.Valid(); ++i) {
    const TradeType& t = trades[i];
    const auto [buySell, openClose] = KindTexts(t.direction);
    // A profit list shorter than the trades counts the missing entries as 0.
    const double points = i < pointPL.size() ? pointPL[i] : 0.0;
    const double money = i < moneyPL.size() ? moneyPL[i] : 0.0;
    // Numbers are stored as text with fixed decimals: a price of 3512.5 is kept as "3512.500" and
    // a missing profit as "0.000". The nine values follow the column list of the statement above.
    if (!insert.Run({id, buySell, openClose, Str_Format("%.3f", t.price), Str_Format("%d", t.vol),
                     Time_TimeToString(static_cast<TimeValue>(t.tradeTime), 0), Str_Format("%.3f", points),
                     Str_Format("%.3f", money), Str_Format("%.3f", t.fee)}))
      printEvaluationDbError(fn);
  }
  // Assigning an empty statement lets go of the prepared one before the commit.
  insert = SqlStatement();
  m_evaluationDb.CommitTransaction();
  return true;
}

// Writes the net curve of one saved record, with the same transaction and logging pattern as the
// trades.
bool TradeDbClass::AddDataToHisProfitAndLossCurve(int id, std::span<const MoneyCurvePoint> points) {
  const char* fn = "TradeDbClass::AddDataToHisProfitAndLossCurve";
  if (points.empty() || !m_evaluationDb.IsOpen()) return false;
  m_evaluationDb.BeginTransaction();
  SqlStatement insert =
      m_evaluationDb.PrepareStatement("insert into HisProfitAndLossCurve (hisDataId,tradeTime,profitLoss) values (?,?,?)");
  if (!insert.Valid()) printEvaluationDbError(fn);
  for (const MoneyCurvePoint& p : points) {
    if (!insert.Valid()) break;
    // The value is stored to two decimals: 10.126 becomes 10.13. A time in whole units is not
    // changed by the rounding.
    if (!insert.RunNumbers(static_cast<long long>(id), Round2(static_cast<double>(p.time)), Round2(p.value)))
      printEvaluationDbError(fn);
  }
  insert = SqlStatement();
  m_evaluationDb.CommitTransaction();
  return true;
}

// Returns the new optionId, or -1 when the name is taken or a statement fails. It opens no
// transaction of its own, so that SaveEvaluationConfig can call it inside one.
int TradeDbClass::SaveOneRecordToEvaluationOptionName(const std::string& name) {
  const char* fn = "TradeDbClass::SaveOneRecordToEvaluationOptionName";
  if (!m_evaluationDb.IsOpen()) return -1;
  if (!m_evaluationDb.ExcuteQuery("select optionId from EvaluationOptionName where optionName=?", {name})) {
    printEvaluationDbError(fn);
    m_evaluationDb.Finalize();
    return -1;
  }
  const bool taken = m_evaluationDb.HasRecord() != 0;
  // The lookup has to be released before the insert, and before the early return as well.
  m_evaluationDb.Finalize();
  if (taken) return -1;
  if (!m_evaluationDb.ExecuteDML("insert into EvaluationOptionName (optionName,optionCreateTime) values (?,?)",
                                 {name, Time_NowToString(0)})) {
    printEvaluationDbError(fn);
    return -1;
  }
  return static_cast<int>(m_evaluationDb.GetLastInsertId());
}

// Writes one parameter set under an optionId. The caller owns the transaction:
// SaveOneRecordToEvaluationOption opens one per set, SaveEvaluationConfig one for the whole
// configuration.
bool TradeDbClass::InsertEvaluationOption(int optionId, const AutoTradeParam& param) {
  SqlParams values{optionId, param.strCode, param.strCodeName, param.strPolicyModel};
  // SettingsValues has to deliver its values in the order of kSettingsColumns, because both are
  // appended after the same four leading columns.
  SqlParams settings = tradedb::SettingsValues(param);
  values.insert(values.end(), settings.begin(), settings.end());
  // The marks are counted from the values: 4 leading values and n settings give 4 + n marks. If
  // kSettingsColumns named a different number of columns, SQLite would refuse the statement.
  std::string marks = "?";
  for (std::size_t i = 1; i < values.size(); ++i) marks += ",?";
  const std::string sql = std::string("insert into EvaluationOption (optionId,strCode,strCodeName,strPolicyModel,") +
                          tradedb::kSettingsColumns + ") values (" + marks + ")";
  if (m_evaluationDb.ExecuteDML(sql, values)) return true;
  printEvaluationDbError("TradeDbClass::SaveOneRecordToEvaluationOption");
  return false;
}

bool TradeDbClass::SaveOneRecordToEvaluationOption(int optionId, const AutoTradeParam& param) {
  if (!m_evaluationDb.IsOpen()) return false;
  m_evaluationDb.BeginTransaction();
  const bool ok = InsertEvaluationOption(optionId, param);
  m_evaluationDb.CommitTransaction();
  return ok;
}

// Saves a named configuration as a whole: the name and all its parameter sets, or nothing. Returns
// the new optionId, or -1 with everything rolled back, also when the name is taken.
int TradeDbClass::SaveEvaluationConfig(const std::string& name, std::span<const AutoTradeParam> params) {
  if (!m_evaluationDb.IsOpen()) return -1;
  if (!m_evaluationDb.BeginTransaction()) {
    printEvaluationDbError("Trade_SaveEvaluationConfig");
    return -1;
  }
  const int id = SaveOneRecordToEvaluationOptionName(name);
  bool ok = id >= 0;
  // Stops at the first set that fails. An empty list is allowed and saves just the name.
  for (std::size_t i = 0; ok && i < params.size(); ++i) ok = InsertEvaluationOption(id, params[i]);
  if (ok && m_evaluationDb.CommitTransaction()) return id;
  // Reached with ok still true only if the commit failed. The earlier failures have been logged by
  // the methods called above, apart from a taken name, which is not logged.
  if (ok) printEvaluationDbError("Trade_SaveEvaluationConfig");
  m_evaluationDb.RollbackTransaction();
  return -1;
}

// Appends the parameter sets of one configuration in the order they were inserted. The result
// tells whether out holds anything, so rows the caller had in it count too.
bool TradeDbClass::ReadAllEvaluationOption(int optionId, std::vector<AutoTradeParam>& out) {
  const char* fn = "TradeDbClass::ReadAllEvaluationOption";
  if (!m_evaluationDb.IsOpen()) return false;
  // With "select *" the numbers below depend on the table's column order. A column added anywhere
  // but at the end would shift them.
  if (!m_evaluationDb.ExcuteQuery("select * from EvaluationOption where optionId=? order by id", {optionId})) {
    printEvaluationDbError(fn);
    m_evaluationDb.Finalize();
    return !out.empty();
  }
  while (m_evaluationDb.HasRecord()) {
    AutoTradeParam r;
    // Missing columns (shorter tables of older files) leave the defaults.
    const auto integer = [&](int col, int& v) {
      double d = 0;
      if (m_evaluationDb.GetFieldDouble(col, d)) v = static_cast<int>(d);
    };
    const auto time = [&](int col, std::int64_t& v) {
      double d = 0;
      if (m_evaluationDb.GetFieldDouble(col, d)) v = static_cast<std::int64_t>(d);
    };
    const auto flag = [&](int col, bool& v) {
      // Stored as a number; anything but 0 counts as true.
      int i = 0;
      if (m_evaluationDb.GetFieldValue(col, i)) v = i != 0;
    };
    const auto real = [&](int col, double& v) { m_evaluationDb.GetFieldDouble(col, v); };
    // Reading starts at column 2, as the first two columns are not needed for the result.
    m_evaluationDb.GetFieldString(2, r.strCode);
    m_evaluationDb.GetFieldString(3, r.strCodeName);
    m_evaluationDb.GetFieldString(4, r.strPolicyModel);
    // Converted before CalJumpPrice uses the code further down.
    r.strCode = Str_ToInternal(r.strCode);
    r.strCodeName = FromUtf8Column(r.strCodeName);
    r.strPolicyModel = FromUtf8Column(r.strPolicyModel);
    // Eleven members for columns 5 to 15: nCycle comes from 5, nMaxPosition from 15, and startTime
    // follows at 16. Adding one means changing the loop's bound and all later numbers.
    int* const ints[] = {&r.nCycle,  &r.hrType,       &r.emCycleType, &r.emTradeMode,
                         &r.emBuyType, &r.nBuyNum,    &r.addJump,     &r.nCancelOrder,
                         &r.emRepeat, &r.nRepeatNum, &r.nMaxPosition};
    for (int i = 0; i < 11; ++i) integer(5 + i, *ints[i]);
    // Derived from the code and the jump count and not read from the table, so strCode and addJump
    // must both be filled by now.
    r.dAddPrice = CFuturesInstrumentInfo::CalJumpPrice(r.strCode, r.addJump);
    time(16, r.startTime);
    // From here a flag column comes before the times it governs, for example 20 with 21 and 22, or
    // 23 with 24 and 25.
    flag(17, r.isSetData);
    time(18, r.tradeDate1), time(19, r.tradeDate2);
    flag(20, r.isSetTradeTime);
    time(21, r.tradeTime1), time(22, r.tradeTime2);
    flag(23, r.isSetFilterTime1);
    time(24, r.filterTime1), time(25, r.filterTime2);
    flag(26, r.isSetFilterTime2);
    time(27, r.filterTime3), time(28, r.filterTime4);
    flag(29, r.isSetFilterTime3);
    time(30, r.filterTime5), time(31, r.filterTime6);
    flag(32, r.isCloseEveryDay);
    time(33, r.sellTime);
    flag(34, r.isCloseEndDay);
    time(35, r.endCloseTime);
    integer(36, r.nDevPriceRatio);
    integer(37, r.nModalLongPosition), integer(38, r.nModalShortPosition), integer(39, r.nModalTotalPosition);
    real(40, r.dModalLongPositionAvgPrice), real(41, r.dModalShortPositionAvgPrice);
    integer(42, r.nSameDirectionPosition);
    out.push_back(std::move(r));
    m_evaluationDb.NextRecord();
  }
  // An error is only logged here: the sets read before it stay in out, unlike in ReadHisDataList.
  if (m_evaluationDb.HasError()) printEvaluationDbError(fn);
  return !out.empty();
}

// Lists the saved configurations in id order. Rows are appended as they are read, so those before
// an error remain in out.
void TradeDbClass::ReadEvaluationOptionName(std::vector<EvaluationOptionNameRecord>& out) {
  const char* fn = "TradeDbClass::ReadEvaluationOptionName";
  if (!m_evaluationDb.IsOpen()) return;
  if (!m_evaluationDb.ExcuteQuery("select optionId,optionName,optionCreateTime from EvaluationOptionName order by "
                                  "optionId")) {
    printEvaluationDbError(fn);
    m_evaluationDb.Finalize();
    return;
  }
  while (m_evaluationDb.HasRecord()) {
    EvaluationOptionNameRecord r;
    double id = 0;
    m_evaluationDb.GetFieldDouble(0, id);
    r.optionId = static_cast<int>(id);
    m_evaluationDb.GetFieldString(1, r.optionName);
    r.optionName = FromUtf8Column(r.optionName);
    // Taken over as stored; SaveOneRecordToEvaluationOptionName wrote it with Time_NowToString.
    m_evaluationDb.GetFieldString(2, r.optionCreateTime);
    out.push_back(std::move(r));
    m_evaluationDb.NextRecord();
  }
  if (m_evaluationDb.HasError()) printEvaluationDbError(fn);
}

namespace {

// The table name is joined into the SQL, so it must be a literal, as in the two callers below.
// With all set, optionId is ignored and no parameter is bound, since the statement has no mark for
// it. Deleting zero rows still counts as success.
bool DeleteOptionRows(SQLite& db, const char* table, int optionId, bool all) {
  const std::string sql = std::string("delete from ") + table + (all ? "" : " where optionId=?");
  return db.ExecuteDML(sql, all ? SqlParams{} : SqlParams{optionId}) != 0;
}

}  // namespace

// Deletes the parameter sets only. The name is kept in another table and goes through
// DelAllEvaluationOptionName.
bool TradeDbClass::DelAllEvaluationOption(int optionId, bool all) {
  if (!m_evaluationDb.IsOpen()) return false;
  if (DeleteOptionRows(m_evaluationDb, "EvaluationOption", optionId, all)) return true;
  printEvaluationDbError("TradeDbClass::DelAllEvaluationOption");
  return false;
}

bool TradeDbClass::DelAllEvaluationOptionName(int optionId, bool all) {
  if (!m_evaluationDb.IsOpen()) return false;
  if (DeleteOptionRows(m_evaluationDb, "EvaluationOptionName", optionId, all)) return true;
  printEvaluationDbError("TradeDbClass::DelAllEvaluationOptionName");
  return false;
}

// --- the evaluation window's forwarders ---

int Trade_AddOneRecordToHisDataList(const HisDataRecord& record) {
  return Trade_GetTradeDb().AddOneRecordToHisDataList(record);
}

bool Trade_AddDataToHisTradeList(int id, std::span<const TradeType> trades, std::span<const double> pointPL,
                                 std::span<const double> moneyPL) {
  return Trade_GetTradeDb().AddDataToHisTradeList(id, trades, pointPL, moneyPL);
}

bool Trade_AddDataToHisProfitAndLossCurve(int id, std::span<const MoneyCurvePoint> points) {
  return Trade_GetTradeDb().AddDataToHisProfitAndLossCurve(id, points);
}

void Trade_ReadEvaluationOptionName(std::vector<EvaluationOptionNameRecord>& out) {
  Trade_GetTradeDb().ReadEvaluationOptionName(out);
}

bool Trade_ReadAllEvaluationOption(int optionId, std::vector<AutoTradeParam>& out) {
  // -1 is what the save functions return on failure, so such an id is turned away without a query.
  if (optionId == -1) return false;
  return Trade_GetTradeDb().ReadAllEvaluationOption(optionId, out);
}

int Trade_SaveEvaluationConfig(const std::string& name) {
  std::vector<AutoTradeParam> params;
  // The configuration is saved from the parameters the evaluation side holds at this moment; the
  // caller supplies only the name.
  Evaluation_GetAllParam(params);
  return Trade_GetTradeDb().SaveEvaluationConfig(name, params);
}

bool Trade_DelEvaluationConfig(int optionId, bool all) {
  TradeDbClass& db = Trade_GetTradeDb();
  // Two separate deletes, names first. A failure of this one is logged, while the return value
  // speaks for the parameter sets alone.
  db.DelAllEvaluationOptionName(optionId, all);
  return db.DelAllEvaluationOption(optionId, all);
}
