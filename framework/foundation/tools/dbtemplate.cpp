// dbtemplate: builds one template database of the installation from its
// schema script.
//
//   foundation_dbtemplate SCRIPT.sql OUT_DB
//
// The script runs in one transaction on a fresh database beside OUT_DB, which
// is renamed into place only when the whole script ran: a failed build leaves
// no half-made template behind.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/fileio.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: foundation_dbtemplate SCRIPT.sql OUT_DB\n");
    return 2;
  }
  const auto script = plat::ReadWholeFile(argv[1]);
  if (!script) {
    std::fprintf(stderr, "dbtemplate: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string out = argv[2];
  const std::string temp = out + ".tmp";
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  sqlite3* db = nullptr;
  char* error = nullptr;
  const std::string sql = "begin;\n" + *script + "\ncommit;";
  bool ok = sqlite3_open(temp.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
  if (!ok) std::fprintf(stderr, "dbtemplate: %s: %s\n", argv[1], error ? error : sqlite3_errmsg(db));
  sqlite3_free(error);
  ok = sqlite3_close(db) == SQLITE_OK && ok;
  if (ok) std::filesystem::rename(temp, out, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    return 1;
  }
  return 0;
}
