// What the generator's tests lay into their throw-away installation (the
// program folder of a suitetest::TempInstallDir): the system catalogue with
// the MACD call row, and the user catalogue's template with user u1's store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "testing/suite_test.h"

namespace generatortest {

inline constexpr const char* kMacdName = "MACD 平滑异同移动平均线";

// system/formula/lib/formula.db holding the FunCall row of MACD with
// `callFormat` and, with `paramType` > 0, its Function row (SHORT, LONG, M).
inline void WriteMacdCatalogue(const suitetest::TempInstallDir& install, const std::string& callFormat,
                               int paramType = 0) {
  std::filesystem::create_directories(install / "system/formula/lib");
  ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
  ScriptDB db;
  ASSERT_TRUE(db.Open("system/formula/lib/formula.db"));
  ASSERT_TRUE(db.ExecuteDML("insert into FunCall values (0, ?, ?, ?, '', '', '')", {kMacdName, callFormat, "DIF|DEA|MACD"}));
  if (paramType > 0) {
    ScriptFuncInfo f;
    f.funcname = "MACD";
    f.displayname = kMacdName;
    f.type = 3;
    f.params = {{paramType, "SHORT"}, {paramType, "LONG"}, {paramType, "M"}};
    ASSERT_TRUE(db.InsertFuncInfo(f));
  }
  db.Close();
}

// resource/Template/userformula.db from the built suite, user u1's
// AutoFormula.db, and the generator's log file.
inline void LayOutUserStore(const suitetest::TempInstallDir& install) {
  namespace fs = std::filesystem;
  const fs::path built = suitetest::BuiltSuiteDir();
  fs::create_directories(install / "resource/Template");
  fs::create_directories(install / "user/u1");
  fs::copy_file(built / "resource/Template/userformula.db", install / "resource/Template/userformula.db");
  fs::copy_file(built / "resource/Template/AutoFormula.db", install / "user/u1/AutoFormula.db");
  File_SetLogFilePath("system/error/stratforge.txt");
}

}  // namespace generatortest
