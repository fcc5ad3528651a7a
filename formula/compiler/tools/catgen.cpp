// catgen: writes the compiler's catalogue files from the one checked-in table.
//
//   scriptcc_catgen TABLE NEWFUN_JSON FORMULA_DB SCHEMA_SQL [SYSFUNC_JSON]
//
// SCHEMA_SQL is the catalogue schema script (the foundation's template of
// the user catalogue), so every catalogue file has one schema.
// TABLE is tab-separated; '#' starts a comment line. The first field tells
// the row kind:
//   F  system function   -> a newFun.json row and a formula.db Function row (type 1)
//   C  function class    -> a formula.db Function row (type 2)
//   M  shipped module    -> a formula.db Function row (type 3)
//   K  constant          -> a formula.db constant row
//   W  language word     -> a formula.db Keyword row
//   L  generator call    -> a formula.db FunCall row (the strategy generator's indicator calls)
// Columns of F, C, M: kind funcname para_type para_name return manage check
//                     ret_str pre_param EqualFun displayname sub_type isMain
//                     [description [category comment]]
// A module's description becomes its detailInfo's third part (author and
// phone, the first two, stay empty): the text its set-up windows show.
// Columns of K:       kind en_name cn_name type
// Columns of W:       kind name code type en_name en_code
// Columns of L:       kind id DisplayName callFormat lines list1 list2 operands
// A function row with a category and a comment (the built-in functions the
// editor describes) becomes an element of SYSFUNC_JSON: the editor's list of
// system functions, {func_type, return_type, func_name, params, comment}
// with params the call's parameter text "(Type name, ...)".
// All outputs are written to temporary files and renamed into place.
#include <json/json.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fileio.h"

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == '\t') {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

std::string Field(const std::vector<std::string>& f, size_t i) {
  if (i >= f.size() || f[i] == "-") return {};
  return f[i];
}

const char* kTypeNames[] = {"void", "Bool", "BoolRef", "BoolSeries", "Numeric", "NumericRef", "NumericSeries",
                            "String", "StringRef", "StringSeries", "Integer", "Indicator", "GlobalNumeric", "int",
                            "BoolArray", "BoolArrayRef", "NumericArray", "NumericArrayRef", "StringArray",
                            "StringArrayRef", "GlobalString", "GlobalBool", "GlobalNumericArray"};

int TypeCode(const std::string& name) {
  for (int i = 0; i < 23; ++i)
    if (name == kTypeNames[i]) return i;
  return 0;
}

std::string TypeCodes(const std::string& words) {
  if (words.empty()) return {};
  std::string out, cur;
  std::stringstream ss(words);
  while (std::getline(ss, cur, ',')) out += (out.empty() ? "" : ",") + std::to_string(TypeCode(cur));
  return out;
}

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "catgen: %s\n", err ? err : "sqlite error");
    sqlite3_free(err);
    return false;
  }
  return true;
}

// The editor's description of a built-in function row.
Json::Value SystemFunction(const std::vector<std::string>& f) {
  std::vector<std::string> types, names;
  std::string cur;
  for (std::stringstream ss(Field(f, 2)); std::getline(ss, cur, ',');) types.push_back(cur);
  for (std::stringstream ss(Field(f, 3)); std::getline(ss, cur, ',');) names.push_back(cur);
  std::string params = "(";
  for (size_t i = 0; i < types.size(); ++i) {
    if (i) params += ", ";
    params += types[i];
    if (i < names.size()) params += " " + names[i];
  }
  params += ")";
  Json::Value r(Json::objectValue);
  r["func_type"] = Field(f, 14);
  r["return_type"] = Field(f, 4).empty() ? "Numeric" : Field(f, 4);
  r["func_name"] = Field(f, 1);
  r["params"] = params;
  r["comment"] = Field(f, 15);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: scriptcc_catgen TABLE NEWFUN_JSON FORMULA_DB SCHEMA_SQL [SYSFUNC_JSON]\n");
    return 2;
  }
  const auto schema = plat::ReadWholeFile(argv[4]);
  if (!schema) {
    std::fprintf(stderr, "catgen: cannot read %s\n", argv[4]);
    return 1;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "catgen: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string dbPath = argv[3], dbTemp = dbPath + ".tmp";
  std::remove(dbTemp.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(dbTemp.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "catgen: cannot create %s\n", dbTemp.c_str());
    return 1;
  }
  bool ok = Exec(db, "BEGIN;") && Exec(db, schema->c_str());
  sqlite3_stmt* fun = nullptr;
  sqlite3_stmt* con = nullptr;
  sqlite3_stmt* sort = nullptr;
  sqlite3_stmt* word = nullptr;
  sqlite3_stmt* call = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Function VALUES(?,?,?,1,?,?,?,?,?,?,?,?,?,?)", -1, &fun, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO constant VALUES(?,?,?)", -1, &con, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO SortIndicator VALUES(?,?)", -1, &sort, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Keyword VALUES(?,?,?,?,?)", -1, &word, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO FunCall VALUES(?,?,?,?,?,?,?)", -1, &call, nullptr) == SQLITE_OK;

  Json::Value rows(Json::arrayValue);
  Json::Value sysfuncs(Json::arrayValue);
  std::string line;
  int lineNo = 0, sortIndex = 0;
  auto text = [](sqlite3_stmt* s, int i, const std::string& v) { sqlite3_bind_text(s, i, v.c_str(), -1, SQLITE_TRANSIENT); };
  while (ok && std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    const auto f = SplitTabs(line);
    const std::string kind = Field(f, 0);
    if (kind == "K") {
      text(con, 1, Field(f, 1));
      text(con, 2, Field(f, 2));
      sqlite3_bind_int(con, 3, std::atoi(Field(f, 3).c_str()));
      ok = sqlite3_step(con) == SQLITE_DONE;
      sqlite3_reset(con);
      continue;
    }
    if (kind == "W") {
      text(word, 1, Field(f, 1));
      text(word, 2, Field(f, 2));
      sqlite3_bind_int(word, 3, std::atoi(Field(f, 3).c_str()));
      text(word, 4, Field(f, 4));
      text(word, 5, Field(f, 5));
      ok = sqlite3_step(word) == SQLITE_DONE;
      sqlite3_reset(word);
      continue;
    }
    if (kind == "L") {
      sqlite3_bind_int(call, 1, std::atoi(Field(f, 1).c_str()));
      for (int i = 2; i <= 7; ++i) text(call, i, Field(f, i));
      ok = sqlite3_step(call) == SQLITE_DONE;
      sqlite3_reset(call);
      continue;
    }
    if (kind != "F" && kind != "C" && kind != "M") {
      std::fprintf(stderr, "catgen: %s:%d: unknown row kind '%s'\n", argv[1], lineNo, kind.c_str());
      ok = false;
      break;
    }
    const std::string name = Field(f, 1), types = Field(f, 2), names = Field(f, 3), ret = Field(f, 4);
    if (kind == "F") {
      Json::Value r(Json::objectValue);
      r["funcname"] = name;
      r["para_type"] = types;
      r["func_type"] = "FTYPE_SYSTEMFUNC";
      r["func_manageType"] = Field(f, 5);
      r["param_manageType"] = Field(f, 6);
      r["para_name"] = names;
      r["return"] = ret;
      r["ret_str"] = Field(f, 7);
      r["pre_param"] = Field(f, 8);
      r["EqualFun"] = Field(f, 9);
      rows.append(r);
    }
    if (!Field(f, 14).empty()) sysfuncs.append(SystemFunction(f));
    const int type = kind == "F" ? 1 : kind == "C" ? 2 : 3;
    text(fun, 1, name);
    sqlite3_bind_int(fun, 2, type);
    text(fun, 3, name);
    text(fun, 4, TypeCodes(types));
    text(fun, 5, names);
    sqlite3_bind_int(fun, 6, TypeCode(ret.empty() ? "Numeric" : ret));
    text(fun, 7, Field(f, 10).empty() ? name : Field(f, 10));
    text(fun, 8, kind == "F" ? Field(f, 7) : "");
    text(fun, 9, kind == "F" ? Field(f, 8) : "");
    text(fun, 10, "");
    sqlite3_bind_int(fun, 11, std::atoi(Field(f, 11).c_str()));
    sqlite3_bind_int(fun, 12, std::atoi(Field(f, 12).c_str()));
    const std::string description = Field(f, 13);
    text(fun, 13, description.empty() ? std::string() : "||||||" + description);
    ok = sqlite3_step(fun) == SQLITE_DONE;
    sqlite3_reset(fun);
    if (ok && kind == "M") {
      text(sort, 1, name);
      sqlite3_bind_int(sort, 2, ++sortIndex);
      ok = sqlite3_step(sort) == SQLITE_DONE;
      sqlite3_reset(sort);
    }
    // Same rows again under the alternative name: the catalogue keeps one entry per funcname.
  }
  sqlite3_finalize(fun);
  sqlite3_finalize(con);
  sqlite3_finalize(sort);
  sqlite3_finalize(word);
  sqlite3_finalize(call);
  ok = ok && Exec(db, "COMMIT;");
  sqlite3_close(db);
  if (!ok) {
    std::remove(dbTemp.c_str());
    return 1;
  }
  if (std::rename(dbTemp.c_str(), dbPath.c_str()) != 0) {
    std::fprintf(stderr, "catgen: cannot replace %s\n", dbPath.c_str());
    return 1;
  }
  Json::Value root(Json::objectValue);
  root["system"] = rows;
  Json::StreamWriterBuilder w;
  w["indentation"] = "   ";
  w["emitUTF8"] = true;
  if (!plat::WriteFileAtomic(argv[2], Json::writeString(w, root) + "\n")) {
    std::fprintf(stderr, "catgen: cannot write %s\n", argv[2]);
    return 1;
  }
  if (argc == 6 && !plat::WriteFileAtomic(argv[5], Json::writeString(w, sysfuncs) + "\n")) {
    std::fprintf(stderr, "catgen: cannot write %s\n", argv[5]);
    return 1;
  }
  return 0;
}
