// The user's trade database "tradeData.db": kept in step with the shipped
// template, the current trade id of each trading environment, and the rows of
// the strategy models (settings and positions, table ModalOption) from which
// the models of the last run are restored. A model's parameter text lives in
// its parameter file beside the database (trading/par_file.h).
//
// The file is "system/user/<user>/tradeData.db" below the installation
// folder; its template is "resource/Template/tradeData.db" (built from
// foundation/templates/tradeData.sql, version "1.0" in table DbInfo).
//
// Every value reaches SQLite as a bound parameter. A model's row is keyed by
// the environment and its start time in whole seconds. ModalOption's
// dAddPrice column holds the slippage in ticks (`addJump`); a row read back
// gets dAddPrice = ticks x the contract's minimum price change.
//
// The model notices: a removed model row is noticed to the strategy-model
// notice port (Trade_PublishModelEnded, key the low 32 bits of its start
// time); a run-mode switch with refresh publishes the model's option text
// under the same key (Modal_SetCodeListPublisher, installed with the model
// services). The system never connects the notice client, so the notices
// are refused and the callers go on.
//
// The evaluation database "system/user/<user>/evaluationdb.db" (template from
// foundation/templates/evaluationdb.sql) is read by column position: keep the
// template's column order. Its methods are for the window thread only and
// take no lock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "formula/public.h"
#include "foundation/sqlite.h"
#include "reports/policy_report.h"
#include "reports/preview_summary.h"
#include "settings/strategysettings.h"

// A saved evaluation record: its row id and the 38 result texts (the drawdown
// amount is not stored and reads back empty).
using HisDataRecord = PolicyReportRecord;

// One stored trade of a saved evaluation record (table HisTradeList), its
// texts as stored.
struct HisTradeRow {
  std::string strBuySell, strKaiping, price, vol, strTradeTime, profitLoss, profitLossMoney, strFee;
};

// One point of a saved evaluation record's curve (HisProfitAndLossCurve);
// a missing column reads as -1.
struct HisCurvePoint {
  double profitLoss = -1;
  double tradeTime = -1;
};

// One saved evaluation configuration's name row.
struct EvaluationOptionNameRecord {
  int optionId = -1;
  std::string optionName;
  std::string optionCreateTime;  // "YYYY-MM-DD hh:mm:ss", local time of saving
};

class TradeDbClass {
 public:
  TradeDbClass();
  ~TradeDbClass();
  TradeDbClass(const TradeDbClass&) = delete;
  TradeDbClass& operator=(const TradeDbClass&) = delete;

  // Opens the database (empty name: the user's own) once, checking it against
  // the template first, and the user's evaluation database.
  bool DbInit(const std::string& name = "");
  // Makes sure the database exists and has the template's version; true when
  // a fresh copy of the template was made. A database of another version is
  // kept as "tradeData.db.<version>.bak" (the version text with every
  // character but letters, digits and ".-_" made "_") before the template
  // replaces it.
  bool CheckDbValidate(const std::string& name);
  // The environment number as its new trade id, or -1 when the insert fails.
  int DbSaveOneRecordToTradeListInfo(int env, const std::string& code, const std::string& start,
                                     const std::string& end);
  int Get_TradeId_From_TradeListInfo(int env) const;
  void ReadRecordFromTradeCode(int env);
  // Inserts the model's row; with `store` also writes its parameter file.
  bool SaveOneRecordToModalOption(const AutoTradeParam& param, bool store);
  bool ModifyOneModalData(const AutoTradeParam& param);
  bool ModifyOneModalPosition(const AutoTradeParam& param);
  bool DelOneModalOption(const AutoTradeParam& param, bool allRows);
  // Appends the models of `env` (of one strategy when `model` is not empty).
  int ReadAllModalOption(int env, const std::string& model, std::vector<AutoTradeParam>& out);
  std::string ModalOptionToText(const AutoTradeParam& param) const;
  void printDbError(const char* origin);

  // --- the user's evaluation database "evaluationdb.db" ---
  // Every method refuses at once, without a log line, while it is not open
  // (-1, false or nothing read). Text columns hold UTF-8; the result texts of
  // files written by older builds in GBK read back as the same text.
  //
  // The new record's id; -1 when not open, when a record of the same
  // strategy, contract, cycle and run start is stored already, or on failure.
  int AddOneRecordToHisDataList(const HisDataRecord& record);
  // Appends the matching records, newest run first. "全部策略", "全部合约",
  // "全部周期" and an empty start time match every record.
  void ReadHisDataList(std::vector<HisDataRecord>& out, const std::string& strategy, const std::string& code,
                       const std::string& cycle, const std::string& startTime);
  // The record's stored trades in ascending trade time; false when not open
  // or the query fails (`out` then unchanged).
  bool ReadHisTradeList(int id, std::vector<HisTradeRow>& out);
  // The record's curve points in ascending time; false as above.
  bool ReadHisProfitAndLossCurve(int id, std::vector<HisCurvePoint>& out);
  // Deletes the record's HisDataList row and its trades and curve in one
  // transaction: true when all went; false (nothing deleted) when not open,
  // when no row has this id or a statement failed.
  bool DelEvaluationRecord(int id);
  // The record's trades (with each trade's point and money profit) in one
  // transaction; false without trades or when not open.
  bool AddDataToHisTradeList(int id, std::span<const TradeType> trades, std::span<const double> pointPL,
                             std::span<const double> moneyPL);
  // The record's net curve in one transaction; false without points.
  bool AddDataToHisProfitAndLossCurve(int id, std::span<const MoneyCurvePoint> points);
  // The new configuration's id; -1 when not open, the name is taken or a
  // statement failed.
  int SaveOneRecordToEvaluationOptionName(const std::string& name);
  bool SaveOneRecordToEvaluationOption(int optionId, const AutoTradeParam& param);
  // A whole configuration (its name and one row per strategy) in one
  // transaction: its id, or -1 with nothing stored.
  int SaveEvaluationConfig(const std::string& name, std::span<const AutoTradeParam> params);
  // Appends the configuration's strategies (dAddPrice = the stored ticks x
  // the contract's current tick size; rows of older, shorter tables keep the
  // defaults of the missing columns); true when `out` holds any afterwards.
  bool ReadAllEvaluationOption(int optionId, std::vector<AutoTradeParam>& out);
  void ReadEvaluationOptionName(std::vector<EvaluationOptionNameRecord>& out);
  // The rows of one configuration, or of all with `all`.
  bool DelAllEvaluationOption(int optionId, bool all);
  bool DelAllEvaluationOptionName(int optionId, bool all);
  // Opens "system/user/<id>/evaluationdb.db" unless it is open already (DbInit
  // does it for the logged-in user); false when the file is missing.
  bool OpenEvaluationDb(const std::string& userId);
  bool IsEvaluationDbOpen() const { return m_evaluationDb.IsOpen() != 0; }
  SQLite& EvaluationDb() { return m_evaluationDb; }

  bool IsOpen() const { return m_db.IsOpen() != 0; }
  // Closes both connections and forgets the trade ids (the next DbInit opens again).
  void Close();
  // The display name of a product's main contract in an environment ("" when unknown).
  std::string ProductName(int env, const std::string& product) const;
  // The database's path relative to the installation folder ("" when not open).
  const std::string& Path() const { return m_path; }
  SQLite& Db() { return m_db; }

 private:
  std::string UserDbPath(const std::string& name) const;
  int Env() const;
  void printEvaluationDbError(const char* origin);
  bool InsertEvaluationOption(int optionId, const AutoTradeParam& param);

  SQLite m_db;
  SQLite m_evaluationDb;
  std::string m_path;
  std::array<int, 3> m_Env_TradeId{-1, -1, -1};
  std::array<int, 3> m_optionId{-1, -1, -1};
  std::array<std::map<std::string, std::string>, 3> m_productNames;
  std::string m_templateVersion;
  mutable std::mutex m_stateLock;  // the trade ids and product names
};

TradeDbClass& Trade_GetTradeDb();
void Trade_DbLock(const char* origin);
void Trade_DbUnlock(const char* origin);

// The trading interface's forwarders of the model rows.
bool Trade_SaveModalOption(const AutoTradeParam& param);
std::string Trade_ModalOptionToText(const AutoTradeParam& param);
// Deletes every model row of the current environment.
bool Trade_DelModalOption(const AutoTradeParam& param);
bool Trade_ModifyModalPosition(const AutoTradeParam& param);
bool Trade_ModifyModalData(const AutoTradeParam& param);

// The evaluation window's forwarders to the evaluation database.
int Trade_AddOneRecordToHisDataList(const HisDataRecord& record);
bool Trade_AddDataToHisTradeList(int id, std::span<const TradeType> trades, std::span<const double> pointPL,
                                 std::span<const double> moneyPL);
bool Trade_AddDataToHisProfitAndLossCurve(int id, std::span<const MoneyCurvePoint> points);
void Trade_ReadEvaluationOptionName(std::vector<EvaluationOptionNameRecord>& out);
// Nothing for optionId -1.
bool Trade_ReadAllEvaluationOption(int optionId, std::vector<AutoTradeParam>& out);
// Stores the evaluation runners' strategy list under `name`: its id, or -1
// with nothing stored.
int Trade_SaveEvaluationConfig(const std::string& name);
// Deletes one configuration (or all): its name row, then its strategy rows;
// the result of the second.
bool Trade_DelEvaluationConfig(int optionId, bool all);
// Points the model layer at the trade database, the trade lists, the user's
// messages and the strategy-model notice client (the trading start calls it).
void Trade_InstallModalServices();
// The terminal's shutdown, before the strategy host is released: a notice
// that each strategy model has ended (a 1505 request per model).
void Trade_NotifyModelsEnded();
