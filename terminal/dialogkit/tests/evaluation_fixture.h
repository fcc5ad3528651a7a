// A fixture "evaluationdb.db" for the browser's tests: made from the
// template's SQL, filled and checked with plain SQL (nothing of the code
// under test).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <string>

namespace dialogkittest {

// The name holds both a double and a single quote, so a query that pastes it into either kind of
// SQL quotes unescaped would break.
inline const std::string kQuoted = "海龟\"突破'";

class Db {
 public:
  // A missing file is created by the open, but its folder must already exist.
  explicit Db(const std::string& path) { sqlite3_open(path.c_str(), &m_db); }
  ~Db() { sqlite3_close(m_db); }
  // A gtest ASSERT needs a function returning void, and a failure leaves only Exec, not the test
  // that called it. SQLite's message and the statement are printed with it.
  void Exec(const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
  }
  // Returns the first column of the first row. The -1 for a statement that gives no row keeps an
  // error apart from a true count of 0.
  int Count(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr);
    const int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return n;
  }
  // A record with its texts (single quotes doubled for the SQL literal).
  void AddRecord(int id, const std::string& name, const std::string& code, const std::string& cycle,
                 const std::string& mode, const std::string& start) {
    std::string quoted;
    for (char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    // Some values carry the id, so a test can tell whose they are: id 3 gives "1.03" and "73".
    Exec("insert into HisDataList (id,strFormulaName,strCode,strCycle,strTimeZone,strDynOrStatic,strStartTime,"
         "strInitMoney,strSharpeRatio,strReserved1) values (" +
         std::to_string(id) + ",'" + quoted + "','" + code + "','" + cycle + "','2025-01-02 - 2025-02-28','" + mode +
         "','" + start + "','100000','1.0" + std::to_string(id) + "','7" + std::to_string(id) + "')");
    // The later trade and the later curve point are inserted first, so code that forgets to sort
    // shows the wrong order.
    Exec("insert into HisTradeList values (" + std::to_string(id) +
         ",'买','开多','3500','1','2025-01-03 09:01:00','0','0','1.7')");
    Exec("insert into HisTradeList values (" + std::to_string(id) +
         ",'卖','平昨多','3520','1','2025-01-02 10:01:00','20','200','1.7')");
    Exec("insert into HisProfitAndLossCurve values (" + std::to_string(id) + ",1740983400,-5)");
    Exec("insert into HisProfitAndLossCurve values (" + std::to_string(id) + ",1740963600,10)");
  }

 private:
  sqlite3* m_db = nullptr;
};

// EVALUATIONDB_SQL must be defined by the build as the template's path. An unreadable file gives
// an empty text, and the first AddRecord then fails because the tables are absent.
inline std::string TemplateSql() {
  std::ifstream in(EVALUATIONDB_SQL);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace dialogkittest
