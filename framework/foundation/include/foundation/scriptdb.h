// The formula catalogue: every formula and function the suite knows, one row
// of table Function each, in "formula.db" (system catalogue, read only),
// "userformula.db" (the user's catalogue) and "newformula.json" (the same rows
// as JSON, read into the process-wide FuncInfoCatalog).
//
// ScriptDB reads and writes the catalogue tables over the SQLite wrapper;
// objects live for one operation. Texts are UTF-8.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/sqlite.h"

// One parameter of a formula: data-type code and name.
struct ScriptParamItem {
  int type = 0;
  std::string name;
  bool operator==(const ScriptParamItem&) const = default;
};

// One Function row as the programs hold it.
struct ScriptFuncInfo {
  std::string funcname;      // column 0: identifier, names the module file
  int type = 0;              // 1: 3 indicator/strategy, 4 strategy model
  std::string filename;      // 2
  int compiled = 0;          // 3: 1 when built into a module
  std::vector<ScriptParamItem> params;  // 4 para_type and 5 para_name
  int returnType = 0;        // 6: data-type code of the result
  std::string displayname;   // 7: the name users see
  int sub_type = 0;          // 11: list category 0..5
  int isMain = 0;            // 12: 1 draws on the price chart
  std::string detailInfo;    // 13: only the single-row lookups fill it
  // Not read from the catalogue; filled by the programs' formula lookups.
  std::string sourceDir;
  std::string moduleDir;
  int userCatalog = 0;
};

// Column positions of table Function (rows are inserted and read by position).
enum FunctionColumn {
  kFuncColName = 0, kFuncColType, kFuncColFilename, kFuncColCompiled, kFuncColParaType,
  kFuncColParaName, kFuncColReturn, kFuncColDisplayName, kFuncColRetStr, kFuncColPreParam,
  kFuncColPostParam, kFuncColSubType, kFuncColIsMain, kFuncColDetailInfo
};

// Parameters from the "," joined para_type and para_name texts of a database
// row: one parameter per item of para_type (none when it is empty).
std::vector<ScriptParamItem> ScriptDB_ParseParams(std::string_view paraType,
                                                  std::string_view paraName);

// The "," joined para_type (decimal codes) and para_name texts of a parameter
// list: both empty for no parameter, no trailing ",".
void ScriptDB_JoinParams(const std::vector<ScriptParamItem>& params, std::string& paraType,
                         std::string& paraName);

// One row of table Keyword.
struct KeyWordInfo {
  std::string name, code;
  int type = 0;
  std::string en_name, en_code;
};

// One row of table constant: its two texts and its type.
struct ConstantInfo {
  std::string en_name, cn_name;
  int type = 0;
};

// One row of table Policy, one field a column in table order.
struct PolicyTableRow {
  int id = 0;
  std::string name;
  int compiled = 0;
  std::string script_path, dll_path, indi_cfg;
  int has_rule = 0;
  std::string rule_cfg, displayname;
  int type = 0;
  std::string exchange_code, exchange_name, goods_code, goods_name, contract_code;
  int data_source = 0;
  std::string avail_cycle, product_property, trade_kind, contract_name, number, provider, comment;
};

// The SQL that creates the tables of an empty catalogue (Function,
// SortIndicator, CallRelation, Keyword, constant, Policy, FunCall). The build
// generates it from templates/userformula.sql, the user catalogue's template
// script, so every catalogue the foundation creates has that one schema.
const char* ScriptDB_CatalogueSchemaSql();

class ScriptDB : public SQLite {
 public:
  // Creates a new, empty catalogue file below the installation folder (its
  // folder must exist); false when the file exists already or cannot be made.
  static bool CreateCatalogue(std::string_view relativePath);

  // Every type-3 row (compiled ones only when the flag is set), appended.
  // 1 when the query ran, 0 when it failed.
  int GetAllIndicator(std::vector<ScriptFuncInfo>& list, bool compiledOnly);
  // Every row of table Function, appended; 1 when the query ran.
  int GetAllFuncInfo(std::vector<ScriptFuncInfo>& list);
  // funcname -> sortIndex (map cleared first); the last sortIndex read, -1 when none.
  int GetSortIndicator(std::map<std::string, int>& order);
  // Lookups ignoring ASCII letter case; 1 found (record filled), 0 not.
  int GetFuncInfoByName(std::string_view displayName, ScriptFuncInfo& info);
  int GetFuncInfoByFormulaName(std::string_view formulaName, ScriptFuncInfo& info);
  int GetDetailInfoByChName(std::string_view displayName, std::string& detail);

  // Adds a row from a "/" joined description (funcname/type/filename/compiled/
  // para_type/para_name/return/displayname/-/isMain/detailInfo). The display
  // name is `wantedName` when given, else field 7; when a row of that name
  // exists (any letter case) field 7 + "_1", "_2", ... is used instead.
  // Result of ExecuteDML; 0 when the description has fewer than 11 fields.
  int AddFuncInfo(std::string_view description, int subType, std::string_view wantedName = {});
  // Deletes the rows of exactly this display name (letter case counts).
  int DelFuncInfo(std::string_view displayName);

  // The editor's writers: 1 on success, 0 on failure (GetErrorMsg tells why).
  // Appends a SortIndicator row at the next sort position (0 for the first).
  int InsertSortIndicator(std::string_view formulaName);
  // Inserts a Function row (ret_str, pre_param, post_param and detailInfo
  // empty) and, when that succeeded, its SortIndicator row.
  int InsertFuncInfo(const ScriptFuncInfo& info);
  // Rewrites funcname, type, filename, compiled, the parameters, return,
  // displayname and sub_type of the rows of exactly this display name;
  // isMain, detailInfo, ret_str, pre_param and post_param stay.
  int UpdateFuncInfo(const ScriptFuncInfo& info, std::string_view displayName);
  int InsertCallRelation(std::string_view caller, std::string_view called);
  // Deletes the relations whose called name is exactly `called`.
  int DeleteCallRelation(std::string_view called);
  // The catalogue row text of the first row of that display name (any letter
  // case): funcname/type/filename/1/para_type/para_name/return/displayname/
  // sub_type/isMain/detailInfo; empty when there is none. AddFuncInfo reads it.
  std::string GetPolicyInfoToString(std::string_view displayName);

  // Readers: the list is cleared, then one record a row; true when a row was read.
  bool GetKeyWordList(std::vector<KeyWordInfo>& list);
  bool GetAllConstantInfo(std::vector<ConstantInfo>& list, int type);
  // The Policy rows of type 4.
  bool GetAllPolicyInfo(std::vector<PolicyTableRow>& list);
  // The Policy rows of exactly this name and this type.
  bool GetPolicyInfoByName(std::vector<PolicyTableRow>& list, std::string_view name, int type);
  // Inserts all 23 columns; the update sets the 22 after id in the row of the record's id.
  int InsertPolicyInfo(const PolicyTableRow& row);
  int UpdatePolicyInfo(const PolicyTableRow& row);

 private:
  int LookupOne(const char* sql, std::string_view name, ScriptFuncInfo& info);
  void ReadRow(ScriptFuncInfo& info, bool withDetail);
  void ReadPolicyRow(PolicyTableRow& row);
};

// One row of "newformula.json": every value kept as text.
struct FuncInfoRecord {
  std::string funcname, type, filename, compiled, para_type, para_name, returnType, displayname,
      ret_str, pre_param, post_param, sub_type, isMain, detailInfo;
};

// The row of a record: numbers from the leading digits of their texts; one
// parameter for every piece of para_name (an empty text is one empty piece),
// its type from the piece of para_type at the same place (0 when missing).
ScriptFuncInfo FuncInfoCatalog_RecordToRow(const FuncInfoRecord& record);
// The record of a row; ret_str, pre_param and post_param, which a row does not
// carry, are taken from `kept` (the stored record of that name, or none).
FuncInfoRecord FuncInfoCatalog_RowToRecord(const ScriptFuncInfo& row, const FuncInfoRecord* kept);

// The rows of the user's "newformula.json", by funcname (the first row of a
// name wins). One process-wide object; safe to read while another thread
// reloads. The editor writes it: every change is written to the file at once,
// as UTF-8, the one group "GridTrade" holding every row in name order, each
// with the fourteen keys in the file's order (funcname ... detailInfo).
class FuncInfoCatalog {
 public:
  void SetFilePath(std::string path);
  std::string FilePath() const;
  // Loads the file when a path is set.
  void ParseJson();
  // Replaces the rows with those of the file; a missing or unparsable file
  // leaves no rows. Files written as GBK by older versions are read too.
  void ParseFuncRows(const std::string& path);
  // Appends the rows in name order, all (filter 0) or those whose compiled
  // value equals the filter. Returns 1.
  int GetFuncInfoList(std::vector<ScriptFuncInfo>& list, int filter) const;
  std::map<std::string, FuncInfoRecord> Rows() const;

  // The write side. Writes replace the file whole (a temporary file renamed
  // into place); a write that fails leaves the file, the rows keep the change.
  bool Save(const std::string& path) const;
  bool Contains(std::string_view name) const;
  bool Find(std::string_view name, FuncInfoRecord& out) const;
  // Inserts or replaces the row of `name`, then saves to the file path.
  bool Put(const FuncInfoRecord& record, const std::string& name);
  // Erases the row of `name` and saves; false, and nothing written, when there is none.
  bool Remove(std::string_view name);
  // Puts the row under its funcname, keeping the stored ret_str, pre_param, post_param.
  bool AddFuncInfo(const ScriptFuncInfo& row);
  bool GetFuncInfo(ScriptFuncInfo& out, std::string_view name) const;

 private:
  bool SaveLocked(const std::string& path) const;
  mutable std::mutex m_mutex;
  std::string m_path;
  std::map<std::string, FuncInfoRecord> m_rows;
};

FuncInfoCatalog& FuncInfoCatalog_Instance();
