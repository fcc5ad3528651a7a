// The formula catalogue over the SQLite wrapper, and the JSON catalogue of
// "newformula.json".
#include "foundation/scriptdb.h"

#include <json/json.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>

#include "foundation/install.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "platform/json.h"

namespace {

// Items of a text split at `sep`; empty items count ("" gives one empty item).
std::vector<std::string> SplitKeepEmpty(std::string_view text, char sep) {
  std::vector<std::string> items;
  Str_Split(std::string(1, sep), std::string(text), items);
  return items;
}

// Decimal conversion of the leading digits (blanks and a sign allowed), as atoi.
int LeadingInt(std::string_view text) {
  std::string s(text);
  // Text without leading digits gives 0, and the rest after the digits is ignored: "12ab" is 12.
  return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}

}  // namespace

std::vector<ScriptParamItem> ScriptDB_ParseParams(std::string_view paraType,
                                                  std::string_view paraName) {
  std::vector<ScriptParamItem> params;
  // Splitting an empty text would give one empty item and so a nameless parameter of type 0; no
  // types means no parameters.
  if (paraType.empty()) return params;
  const auto types = SplitKeepEmpty(paraType, ',');
  const auto names = SplitKeepEmpty(paraName, ',');
  for (size_t i = 0; i < types.size(); ++i) {
    // The types decide the count: "1,2" with names "len" gives {1, "len"} and {2, ""}, and surplus
    // names are dropped.
    params.push_back({LeadingInt(types[i]), i < names.size() ? names[i] : std::string()});
  }
  return params;
}

// The counterpart of ScriptDB_ParseParams: {1, "len"} and {2, "k"} become "1,2" and "len,k". Names
// are not escaped, so they must hold no comma or they come back as two items.
void ScriptDB_JoinParams(const std::vector<ScriptParamItem>& params, std::string& paraType,
                         std::string& paraName) {
  paraType.clear();
  paraName.clear();
  for (size_t i = 0; i < params.size(); ++i) {
    if (i) {
      paraType += ',';
      paraName += ',';
    }
    paraType += std::to_string(params[i].type);
    paraName += params[i].name;
  }
}

const char* ScriptDB_CatalogueSchemaSql() {
  // The user catalogue's template script, included at build time.
  return
#include "catalogue_schema.inc"
      ;
}

// Builds a new catalogue file from the schema script inside one transaction. It never touches an
// existing path: whatever is found there makes it return false.
bool ScriptDB::CreateCatalogue(std::string_view relativePath) {
  const std::string full = File_GetFullPath(std::string(relativePath));
  struct stat st {};
  if (::stat(full.c_str(), &st) == 0) return false;
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(full.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, ScriptDB_CatalogueSchemaSql(), nullptr, nullptr, nullptr) ==
                SQLITE_OK &&
            sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr) == SQLITE_OK;
  // SQLite can hand out a handle even when opening fails, so it is closed on both paths; closing
  // null does nothing. An unfinished transaction is rolled back by the close.
  sqlite3_close_v2(db);
  // A half-made file has to go, or the existence test above would refuse the next attempt.
  if (!ok) ::unlink(full.c_str());
  return ok;
}

// Copies the current record into `info`, so a query must stand on a row. The columns are addressed
// by their fixed position, which fits "select * from Function" and not a query with its own column
// list. The two parameter columns are read as texts first and then paired up.
void ScriptDB::ReadRow(ScriptFuncInfo& info, bool withDetail) {
  std::string paraType, paraName;
  GetFieldString(kFuncColName, info.funcname);
  GetFieldValue(kFuncColType, info.type);
  GetFieldString(kFuncColFilename, info.filename);
  GetFieldValue(kFuncColCompiled, info.compiled);
  GetFieldString(kFuncColParaType, paraType);
  GetFieldString(kFuncColParaName, paraName);
  GetFieldValue(kFuncColReturn, info.returnType);
  GetFieldString(kFuncColDisplayName, info.displayname);
  GetFieldValue(kFuncColSubType, info.sub_type);
  GetFieldValue(kFuncColIsMain, info.isMain);
  // The detail text is left out for plain lists; `info.detailInfo` then keeps what the caller had
  // in it.
  if (withDetail) GetFieldString(kFuncColDetailInfo, info.detailInfo);
  info.params = ScriptDB_ParseParams(paraType, paraName);
}

// Appends to `list` without clearing it. The result tells whether the query itself worked, so a
// table without matching rows gives 1 and adds nothing.
int ScriptDB::GetAllIndicator(std::vector<ScriptFuncInfo>& list, bool compiledOnly) {
  const int ok = ExcuteQuery(compiledOnly ? "select * from Function where type=3 and compiled=1"
                                          : "select * from Function where type=3");
  while (HasRecord()) {
    ScriptFuncInfo info;
    ReadRow(info, false);
    list.push_back(std::move(info));
    // Moves on after the row has been taken; after the last row NextRecord closes the statement
    // and the loop ends.
    NextRecord();
  }
  return ok;
}

int ScriptDB::GetAllFuncInfo(std::vector<ScriptFuncInfo>& list) {
  const int ok = ExcuteQuery("select * from Function");
  while (HasRecord()) {
    ScriptFuncInfo info;
    ReadRow(info, true);
    list.push_back(std::move(info));
    NextRecord();
  }
  return ok;
}

// Fills the map from formula name to sort index and returns the index of the last row read, or -1
// when there is none. Ascending order makes that the highest index, which InsertSortIndicator
// builds on. A name stored twice keeps its higher index.
int ScriptDB::GetSortIndicator(std::map<std::string, int>& order) {
  order.clear();
  int last = -1;
  ExcuteQuery("select * from SortIndicator order by  sortIndex asc");
  while (HasRecord()) {
    std::string name;
    int index = 0;
    GetFieldString(0, name);
    GetFieldValue(1, index);
    order[name] = index;
    last = index;
    NextRecord();
  }
  return last;
}

// Shared by the two lookups by name. "Not found" and "query failed" both give 0 and leave `info`
// unchanged; if several rows match, the first one is taken.
int ScriptDB::LookupOne(const char* sql, std::string_view name, ScriptFuncInfo& info) {
  if (!ExcuteQuery(sql, {SqlValue(name)}) || !HasRecord()) return 0;
  ReadRow(info, true);
  // Only one row is wanted, so the statement is closed by hand; left open, it would keep its read
  // lock on the database.
  Finalize();
  return 1;
}

int ScriptDB::GetFuncInfoByName(std::string_view displayName, ScriptFuncInfo& info) {
  // SQLite's built-in upper() folds ASCII letters only: "Ma" finds "MA", while other characters
  // have to match exactly.
  return LookupOne("select * from Function where upper(displayname)=upper(?)", displayName, info);
}

int ScriptDB::GetFuncInfoByFormulaName(std::string_view formulaName, ScriptFuncInfo& info) {
  return LookupOne("select * from Function where upper(funcname)=upper(?)", formulaName, info);
}

int ScriptDB::GetDetailInfoByChName(std::string_view displayName, std::string& detail) {
  if (!ExcuteQuery("select detailInfo from Function where upper(displayname)=upper(?)",
                   {SqlValue(displayName)}) ||
      !HasRecord()) {
    return 0;
  }
  GetFieldString(0, detail);
  Finalize();
  return 1;
}

// Takes the slash-separated form that GetPolicyInfoToString writes: name, type, file, compiled,
// parameter types, parameter names, return, display name, sub type, main flag, detail. Field 8,
// the sub type, is ignored in favour of the argument. Nothing is added to SortIndicator here.
int ScriptDB::AddFuncInfo(std::string_view description, int subType,
                          std::string_view wantedName) {
  const auto f = SplitKeepEmpty(description, '/');
  // Fields 0 to 10 are used below, so a shorter description is refused before any of them is read.
  if (f.size() < 11) return 0;
  std::string candidate(wantedName.empty() ? std::string_view(f[7]) : wantedName);
  ScriptFuncInfo existing;
  // Looks for a free display name. If "ma" is taken, "ma_1" and then "ma_2" are tried. The
  // numbered names always start from field 7, so a wanted name that is taken is given up, not
  // numbered.
  for (int n = 1; GetFuncInfoByName(candidate, existing); ++n) {
    candidate = f[7] + "_" + std::to_string(n);
  }
  // The fourteen values follow the table's column order; the three empty texts fill the columns
  // between display name and sub type.
  return ExecuteDML(
      "insert into Function values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
      {f[0], LeadingInt(f[1]), f[2], LeadingInt(f[3]), f[4], f[5], LeadingInt(f[6]), candidate,
       "", "", "", subType, LeadingInt(f[9]), f[10]});
}

// Matches the display name exactly, case included, unlike the lookups. The result is 1 even when
// no row matched, as only a failed statement gives 0; GetChanges tells how many rows went.
int ScriptDB::DelFuncInfo(std::string_view displayName) {
  return ExecuteDML("delete from Function where displayname=?", {SqlValue(displayName)});
}

int ScriptDB::InsertSortIndicator(std::string_view formulaName) {
  std::map<std::string, int> order;
  const int last = GetSortIndicator(order);
  // One past the highest index puts the formula at the end: an empty table gives -1 + 1 = 0, and
  // indexes 0, 1, 5 give 6.
  return ExecuteDML("insert into SortIndicator values(?,?)", {SqlValue(formulaName), last + 1});
}

// Adds the formula row and, once that has succeeded, its place at the end of the sort order. The
// detail text is stored empty, whatever `info.detailInfo` holds. The result is 1 only if both
// inserts worked.
int ScriptDB::InsertFuncInfo(const ScriptFuncInfo& info) {
  std::string paraType, paraName;
  ScriptDB_JoinParams(info.params, paraType, paraName);
  if (!ExecuteDML("insert into Function values(?,?,?,?,?,?,?,?,'','','',?,?,'')",
                  {info.funcname, info.type, info.filename, info.compiled, paraType, paraName,
                   info.returnType, info.displayname, info.sub_type, info.isMain})) {
    return 0;
  }
  return InsertSortIndicator(info.funcname);
}

// `displayName` is the name the row has now and `info.displayname` the one it gets, so the call
// can also rename. The main flag, the detail text and the three columns not held in `info` keep
// their stored values. A name that matches no row still gives 1.
int ScriptDB::UpdateFuncInfo(const ScriptFuncInfo& info, std::string_view displayName) {
  std::string paraType, paraName;
  ScriptDB_JoinParams(info.params, paraType, paraName);
  return ExecuteDML(
      "update Function set funcname=?, type=?, filename=?, compiled=?, para_type=?, para_name=?, "
      "\"return\"=?, displayname=?, sub_type=? where displayname=?",
      {info.funcname, info.type, info.filename, info.compiled, paraType, paraName, info.returnType,
       info.displayname, info.sub_type, SqlValue(displayName)});
}

int ScriptDB::InsertCallRelation(std::string_view caller, std::string_view called) {
  return ExecuteDML("insert into CallRelation values(?,?)", {SqlValue(caller), SqlValue(called)});
}

// Removes the relations of all callers to `called`; those in which it is itself the caller stay.
int ScriptDB::DeleteCallRelation(std::string_view called) {
  return ExecuteDML("delete from CallRelation where becalled=?", {SqlValue(called)});
}

// Writes one formula as eleven fields joined by slashes, in the order AddFuncInfo reads them back.
// An unknown name or a failed query gives an empty text.
std::string ScriptDB::GetPolicyInfoToString(std::string_view displayName) {
  if (!ExcuteQuery("select * from Function where upper(displayname)=upper(?)", {SqlValue(displayName)}) ||
      !HasRecord()) {
    return {};
  }
  // The texts as stored, the numbers in decimal; the compiled field is always 1.
  std::string text;
  // The -1 marks the compiled field, which has no column read for it and keeps the "1" set in the
  // loop.
  const int columns[] = {kFuncColName, kFuncColType, kFuncColFilename, -1, kFuncColParaType, kFuncColParaName,
                  kFuncColReturn, kFuncColDisplayName, kFuncColSubType, kFuncColIsMain, kFuncColDetailInfo};
  for (int col : columns) {
    std::string field = "1";
    if (col >= 0) GetFieldString(col, field);
    // The name comes first in the list, so each later field gets its slash in front and none
    // trails at the end.
    if (col != kFuncColName) text += '/';
    text += field;
  }
  // Just the first match is written out, so the statement is closed before its rows are used up.
  Finalize();
  return text;
}

// Replaces the list's content. False covers both an empty table and a failed query, so a caller
// who must tell them apart needs the error text. Columns are numbered by the select list here, not
// by the table.
bool ScriptDB::GetKeyWordList(std::vector<KeyWordInfo>& list) {
  list.clear();
  ExcuteQuery("select name, code, type, en_name, en_code from Keyword");
  while (HasRecord()) {
    KeyWordInfo k;
    GetFieldString(0, k.name);
    GetFieldString(1, k.code);
    GetFieldValue(2, k.type);
    GetFieldString(3, k.en_name);
    GetFieldString(4, k.en_code);
    list.push_back(std::move(k));
    NextRecord();
  }
  return !list.empty();
}

bool ScriptDB::GetAllConstantInfo(std::vector<ConstantInfo>& list, int type) {
  list.clear();
  ExcuteQuery("select * from constant where type=?", {type});
  while (HasRecord()) {
    ConstantInfo c;
    GetFieldString(0, c.en_name);
    GetFieldString(1, c.cn_name);
    GetFieldValue(2, c.type);
    list.push_back(std::move(c));
    NextRecord();
  }
  return !list.empty();
}

// Reads the 23 columns of a "select *" on Policy by position, with `c` counting along. The reads
// must stay in table order: one left out or swapped would shift all later fields. The brace lists
// are walked from left to right, so their order counts too.
void ScriptDB::ReadPolicyRow(PolicyTableRow& r) {
  int c = 0;
  GetFieldValue(c++, r.id);
  GetFieldString(c++, r.name);
  GetFieldValue(c++, r.compiled);
  for (std::string* s : {&r.script_path, &r.dll_path, &r.indi_cfg}) GetFieldString(c++, *s);
  GetFieldValue(c++, r.has_rule);
  for (std::string* s : {&r.rule_cfg, &r.displayname}) GetFieldString(c++, *s);
  GetFieldValue(c++, r.type);
  for (std::string* s : {&r.exchange_code, &r.exchange_name, &r.goods_code, &r.goods_name, &r.contract_code})
    GetFieldString(c++, *s);
  GetFieldValue(c++, r.data_source);
  for (std::string* s : {&r.avail_cycle, &r.product_property, &r.trade_kind, &r.contract_name, &r.number,
                         &r.provider, &r.comment})
    GetFieldString(c++, *s);
}

namespace {

// The 22 columns after id, in table order.
SqlParams PolicyValuesAfterId(const PolicyTableRow& r) {
  // InsertPolicyInfo and UpdatePolicyInfo both bind from this list, so its order must agree with
  // the table's columns and with the "set" clause at once.
  return {r.name, r.compiled, r.script_path, r.dll_path, r.indi_cfg, r.has_rule, r.rule_cfg,
          r.displayname, r.type, r.exchange_code, r.exchange_name, r.goods_code, r.goods_name,
          r.contract_code, r.data_source, r.avail_cycle, r.product_property, r.trade_kind,
          r.contract_name, r.number, r.provider, r.comment};
}

}  // namespace

bool ScriptDB::GetAllPolicyInfo(std::vector<PolicyTableRow>& list) {
  list.clear();
  ExcuteQuery("select * from Policy where type=4");
  while (HasRecord()) {
    // The row is added empty and filled in place; ReadPolicyRow reads straight into the new
    // element.
    ReadPolicyRow(list.emplace_back());
    NextRecord();
  }
  return !list.empty();
}

// The name has to match exactly, and `type` is part of the key: the same name under another type
// is not returned.
bool ScriptDB::GetPolicyInfoByName(std::vector<PolicyTableRow>& list, std::string_view name, int type) {
  list.clear();
  ExcuteQuery("select * from Policy where name=? and type=?", {SqlValue(name), type});
  while (HasRecord()) {
    ReadPolicyRow(list.emplace_back());
    NextRecord();
  }
  return !list.empty();
}

int ScriptDB::InsertPolicyInfo(const PolicyTableRow& row) {
  SqlParams values = PolicyValuesAfterId(row);
  // id is the table's first column, so it goes in front of the other 22 values.
  values.insert(values.begin(), row.id);
  return ExecuteDML("insert into Policy values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", values);
}

int ScriptDB::UpdatePolicyInfo(const PolicyTableRow& row) {
  SqlParams values = PolicyValuesAfterId(row);
  // Here id belongs to the where clause, the last placeholder, so it goes to the end.
  values.push_back(row.id);
  return ExecuteDML(
      "update Policy set name=?, compiled=?, script_path=?, dll_path=?, indi_cfg=?, has_rule=?, "
      "rule_cfg=?, displayname=?, type=?, exchange_code=?, exchange_name=?, goods_code=?, goods_name=?, "
      "contract_code=?, data_source=?, avail_cycle=?, product_property=?, trade_kind=?, contract_name=?, "
      "number=?, provider=?, comment=? where id=?",
      values);
}

// ---------------------------------------------------------------------------

namespace {

// Every value as text: strings as they are, numbers and booleans in their
// text form, null/absent/arrays/objects as the empty text.
std::string MemberText(const Json::Value& row, const char* key) {
  // The const lookup gives a null value for a missing key instead of adding it, and null becomes
  // the empty text below.
  const Json::Value& v = row[key];
  switch (v.type()) {
    case Json::stringValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue: return v.asString();
    default: return {};
  }
}

}  // namespace

void FuncInfoCatalog::SetFilePath(std::string path) {
  std::lock_guard lock(m_mutex);
  m_path = std::move(path);
}

void FuncInfoCatalog::ParseJson() {
  std::string path;
  {
    std::lock_guard lock(m_mutex);
    // The path is copied so that the mutex is free again before ParseFuncRows, which takes it
    // itself. Other threads can go on reading the old rows while the file is parsed.
    path = m_path;
  }
  if (!path.empty()) ParseFuncRows(path);
}

// Builds a complete new set of rows aside and swaps it in at the end, so readers see either the
// old catalogue or the new one. A missing or unreadable file leaves the new set empty, and that
// replaces the old rows too.
void FuncInfoCatalog::ParseFuncRows(const std::string& path) {
  std::map<std::string, FuncInfoRecord> rows;
  Json::Value root;
  if (auto text = File_ReadWholeFile(path)) {
    const std::string utf8 = Str_ToInternal(*text);
    // A failed parse may have filled part of the document, so it is dropped as a whole.
    if (!plat::ParseJson(utf8, root)) root = {};
  }
  if (root.isObject()) {
    for (const std::string& member : root.getMemberNames()) {
      const Json::Value& array = root[member];
      // Each array in the root object is read, whatever its key, and all their rows land in one
      // map.
      if (!array.isArray()) continue;
      for (const Json::Value& row : array) {
        if (!row.isObject()) continue;
        FuncInfoRecord r{MemberText(row, "funcname"),    MemberText(row, "type"),
                         MemberText(row, "filename"),    MemberText(row, "compiled"),
                         MemberText(row, "para_type"),   MemberText(row, "para_name"),
                         MemberText(row, "return"),      MemberText(row, "displayname"),
                         MemberText(row, "ret_str"),     MemberText(row, "pre_param"),
                         MemberText(row, "post_param"),  MemberText(row, "sub_type"),
                         MemberText(row, "isMain"),      MemberText(row, "detailInfo")};
        // The key is copied before the record is moved, because a pair builds its first member
        // first. Rows without a name share the empty key, so one of them remains.
        rows.emplace(r.funcname, std::move(r));  // the first row of a name stays
      }
    }
  }
  std::lock_guard lock(m_mutex);
  m_rows = std::move(rows);
}

// Turns the catalogue's texts into the typed row; texts without leading digits become 0. The
// fields ret_str, pre_param and post_param are not carried over, which is why the way back needs
// the stored record.
ScriptFuncInfo FuncInfoCatalog_RecordToRow(const FuncInfoRecord& r) {
  ScriptFuncInfo info;
  info.displayname = r.displayname;
  info.filename = r.filename;
  info.funcname = r.funcname;
  info.compiled = LeadingInt(r.compiled);
  info.isMain = LeadingInt(r.isMain);
  info.returnType = LeadingInt(r.returnType);
  info.type = LeadingInt(r.type);
  info.sub_type = LeadingInt(r.sub_type);
  info.detailInfo = r.detailInfo;
  const auto names = SplitKeepEmpty(r.para_name, ',');
  const auto types = SplitKeepEmpty(r.para_type, ',');
  for (size_t i = 0; i < names.size(); ++i) {
    // Here the names set the count, where ScriptDB_ParseParams goes by the types: names "a,b" with
    // types "2" give {2, "a"} and {0, "b"}.
    info.params.push_back({i < types.size() ? LeadingInt(types[i]) : 0, names[i]});
  }
  return info;
}

// The reverse of FuncInfoCatalog_RecordToRow. `kept` is the record stored so far and supplies the
// three texts this function does not take from a row; with null they stay empty.
FuncInfoRecord FuncInfoCatalog_RowToRecord(const ScriptFuncInfo& row, const FuncInfoRecord* kept) {
  FuncInfoRecord r;
  r.funcname = row.funcname;
  r.type = std::to_string(row.type);
  r.filename = row.filename;
  r.compiled = std::to_string(row.compiled);
  ScriptDB_JoinParams(row.params, r.para_type, r.para_name);
  r.returnType = std::to_string(row.returnType);
  r.displayname = row.displayname;
  if (kept) {
    r.ret_str = kept->ret_str;
    r.pre_param = kept->pre_param;
    r.post_param = kept->post_param;
  }
  r.sub_type = std::to_string(row.sub_type);
  r.isMain = std::to_string(row.isMain);
  r.detailInfo = row.detailInfo;
  return r;
}

int FuncInfoCatalog::GetFuncInfoList(std::vector<ScriptFuncInfo>& list, int filter) const {
  std::lock_guard lock(m_mutex);
  for (const auto& [name, r] : m_rows) {
    ScriptFuncInfo info = FuncInfoCatalog_RecordToRow(r);
    info.detailInfo.clear();  // the list carries no detail texts
    // Filter 0 means all rows, so any other value selects by equal compiled field: 1 lists the
    // rows with compiled 1, and rows with compiled 0 cannot be asked for alone. Rows are appended
    // in name order.
    if (filter == 0 || filter == info.compiled) list.push_back(std::move(info));
  }
  return 1;
}

std::string FuncInfoCatalog::FilePath() const {
  std::lock_guard lock(m_mutex);
  return m_path;
}

bool FuncInfoCatalog::Save(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  return SaveLocked(path);
}

// The caller must already hold the mutex, as Save, Put and Remove do; locking again here would
// block on the same mutex.
bool FuncInfoCatalog::SaveLocked(const std::string& path) const {
  if (path.empty()) return false;
  // The styled form (three blanks a level) with the keys in the file's order,
  // which a JSON document object would sort.
  std::string text = "{\n   \"GridTrade\" : [";
  bool first = true;
  for (const auto& [name, r] : m_rows) {
    // The order of this list is the order of the keys in the file. Values are written as quoted
    // texts, numbers included, and MemberText reads them back unchanged.
    const std::pair<const char*, const std::string*> fields[] = {
        {"funcname", &r.funcname},       {"type", &r.type},         {"filename", &r.filename},
        {"compiled", &r.compiled},       {"para_type", &r.para_type}, {"para_name", &r.para_name},
        {"return", &r.returnType},       {"displayname", &r.displayname}, {"ret_str", &r.ret_str},
        {"pre_param", &r.pre_param},     {"post_param", &r.post_param}, {"sub_type", &r.sub_type},
        {"isMain", &r.isMain},           {"detailInfo", &r.detailInfo}};
    // The comma goes in front of each row but the first, so none is left after the last.
    text += first ? "\n      {\n" : ",\n      {\n";
    first = false;
    for (size_t i = 0; i < std::size(fields); ++i) {
      text += "         ";
      plat::AppendJsonQuoted(text, fields[i].first);
      text += " : ";
      plat::AppendJsonQuoted(text, *fields[i].second);
      text += i + 1 < std::size(fields) ? ",\n" : "\n";
    }
    text += "      }";
  }
  // Without rows the bracket closes on the same line, giving "GridTrade" : [].
  text += first ? "]\n}\n" : "\n   ]\n}\n";
  return plat::WriteFileAtomic(path, text);
}

bool FuncInfoCatalog::Contains(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  return m_rows.count(std::string(name)) > 0;
}

bool FuncInfoCatalog::Find(std::string_view name, FuncInfoRecord& out) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_rows.find(std::string(name));
  if (it == m_rows.end()) return false;
  out = it->second;
  return true;
}

// Adds or replaces the row under `name` and writes the file before the lock is released, so saves
// follow the order of the changes. The result speaks for the rows in memory, and with no path set
// they stay there only. `name` should equal the record's funcname, since that is the key after the
// next parse.
bool FuncInfoCatalog::Put(const FuncInfoRecord& record, const std::string& name) {
  std::lock_guard lock(m_mutex);
  m_rows[name] = record;
  SaveLocked(m_path);
  return true;
}

bool FuncInfoCatalog::Remove(std::string_view name) {
  std::lock_guard lock(m_mutex);
  // An unknown name changes nothing, so the file is not written either.
  if (m_rows.erase(std::string(name)) == 0) return false;
  SaveLocked(m_path);
  return true;
}

// Carries the three texts that a row lacks over from the stored record, so editing a formula does
// not wipe them. Find and Put each take the mutex themselves, so it must not be held here.
bool FuncInfoCatalog::AddFuncInfo(const ScriptFuncInfo& row) {
  FuncInfoRecord kept;
  const bool stored = Find(row.funcname, kept);
  return Put(FuncInfoCatalog_RowToRecord(row, stored ? &kept : nullptr), row.funcname);
}

bool FuncInfoCatalog::GetFuncInfo(ScriptFuncInfo& out, std::string_view name) const {
  FuncInfoRecord r;
  if (!Find(name, r)) return false;
  out = FuncInfoCatalog_RecordToRow(r);
  return true;
}

// Returns a copy, so the caller can walk the rows without the lock while others change the
// catalogue.
std::map<std::string, FuncInfoRecord> FuncInfoCatalog::Rows() const {
  std::lock_guard lock(m_mutex);
  return m_rows;
}

FuncInfoCatalog& FuncInfoCatalog_Instance() {
  // Built on the first call; the language makes that happen once even when several threads arrive
  // together.
  static FuncInfoCatalog catalog;
  return catalog;
}
