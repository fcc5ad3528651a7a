// What the broker-road tests share: a strategy the trading core can name and
// book fills for.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "strategyhost/policyids.h"
#include "tradeapi/records.h"

namespace brokerroad {

// A strategy "双均线" in the formula catalogue and the user's own, labelled
// for `policyId` on rb2505 (its fills are then the strategy's, not other
// software's).
inline void RegisterStrategy(int policyId, const std::string& user) {
  namespace fs = std::filesystem;
  File_ReleaseIndicators();
  fs::create_directories(File_GetFullPath("system/formula/lib"));
  fs::create_directories(File_GetFullPath("system/user/" + user));
  ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
  ASSERT_TRUE(ScriptDB::CreateCatalogue("system/user/" + user + "/userformula.db"));
  {
    SQLite db;
    ASSERT_EQ(db.Open("system/formula/lib/formula.db"), 1);
    const char* insert = "insert into Function values(?,?,'',?,'','',4,?,'','','',?,?,?)";
    ASSERT_EQ(db.ExecuteDML(insert, {"Cross", 3, 1, "双均线", 4, 1, "a|||b|||c"}), 1);
  }
  std::vector<IndicatorEntry> list;
  ASSERT_TRUE(File_GetAllIndicators(list, user));
  Pm_GetPolicyIdTable().Register(policyId, "双均线", "rb2505", 300);
  ASSERT_FALSE(Trade_GetPolicyName(policyId).empty());
}

}  // namespace brokerroad
