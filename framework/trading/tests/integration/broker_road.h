// What the broker-road tests share: a fresh trading core for a login, and a
// strategy the trading core can name and book fills for.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "strategyhost/policyids.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "tradeapi/records.h"
#include "trading/callback.h"
#include "trading/compose.h"
#include "trading/fill_upload.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"

namespace brokerroad {

// The core as before a first login of suite user `user`: no contracts, the
// default log, no environment and no balance of an earlier login (a test
// then waits for its own login's answer).
inline void FreshCore(const std::string& user) {
  CFuturesInstrumentInfo::Reset();
  g_pInstrumentClass->Clear();
  File_Init(&File_TerminalDataFiles());
  File_SetLogFilePath("system/error/formula.txt");
  CFuturesInstrumentInfo::SetUserId(user, "", "1.0", 0, "");
  tradeEnv = ENV_NONE;
  Trade_GetPolicyTrade().SetAccount(TradeAccountInfo());
}

// The core as a test leaves it: the session closed, the fill uploads
// stopped, no gateway (the next is made by the core's own factory), the
// environments and contracts of a first start, the default log.
inline void CloseCore() {
  Trade_CloseTrade();
  Trade_StopFillUploads();
  Trade_GetPolicyTrade().DelTradeObj();
  Trade_GetPolicyTrade().SetGatewayFactory(Trade_DefaultGatewayFactory());
  TradeSetEnv(ENV_REAL_SIM);
  tradeEnv = ENV_NONE;
  Trade_GetPolicyTrade().SetTradeType(GATEWAY_CTP);
  g_pInstrumentClass->Clear();
  CFuturesInstrumentInfo::Reset();
  File_SetLogFilePath("");
}

// The login of simfront's account `user` at broker 9999 ("模拟期货").
inline TradeLoginInfo FrontLogin(const suitetest::SimFront& front, const std::string& user,
                                 const std::string& password) {
  TradeLoginInfo login;
  login.strFrontAddress = front.front();
  login.strBrokerId = "9999";
  login.strUserId = user;
  login.strPassword = password;
  login.strBrokerName = "模拟期货";
  return login;
}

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

// The long lots of rb2505 in the core's position book.
inline int BookLongRb2505() {
  std::vector<PositionData> lines;
  Trade_GetPolicyTrade().GetAllPositions(lines);
  int n = 0;
  for (const PositionData& l : lines) n += l.strCode == "rb2505" && l.direction == 3 ? l.vol : 0;
  return n;
}

// The lines of the trade record of strategy `policyId` of user `user` in `install`.
inline std::size_t RecordLines(const suitetest::TempInstallDir& install, const std::string& user, int policyId) {
  const std::string text =
      install.read("system/user/" + user + "/policyTrade/" + Trade_GetPolicyName(policyId) + ".txt");
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The message thread has recorded and uploaded every fill handed to it.
inline bool FillsSettled() { return Trade_GetMsgQueue().Size() == 0 && Trade_PendingFillUploads() == 0; }

}  // namespace brokerroad
