// The services' preparation after a login (the login window's loader thread).
#include <filesystem>

#include "foundation/log.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "shell/logic.h"
#include "strategyhost/host.h"
#include "trading/trade_db.h"
#include "trading/trade_init.h"

namespace {

constexpr const char* kFn = "LoginPreInit";

bool UserDatabasesReady(const std::string& userId) {
  File_InitUserDatabases(userId);
  const std::string formulaDir = Path_GetUserFormulaDir(userId);
  const std::string settingDir = Path_GetUserSettingDir(userId);
  if (formulaDir.empty() || settingDir.empty()) return false;
  const std::filesystem::path root = plat::ProgramDir();
  std::error_code ec;
  for (const std::filesystem::path& db : {root / formulaDir / "userformula.db", root / formulaDir / "evaluationdb.db",
                                          root / settingDir / "AutoFormula.db", root / settingDir / "documentary.db"})
    if (!std::filesystem::is_regular_file(db, ec)) {
      Log_Default(kFn, "user database %s is missing", db.c_str());
      return false;
    }
  return true;
}

}  // namespace

LoginPreInitSteps LoginPreInitSteps::Defaults() {
  LoginPreInitSteps s;
  s.userDatabases = UserDatabasesReady;
  s.tradeInit = [] {
    Trade_Init();
    return Trade_GetTradeDb().IsOpen();
  };
  s.klineInit = [] {
    Kline_Init();
    return TradingTimeRule_Rules() != nullptr;
  };
  return s;
}

bool LoginPreInit() { return LoginPreInit(LoginPreInitSteps::Defaults()); }

bool LoginPreInit(const LoginPreInitSteps& steps) {
  Log_Default(kFn, "LogicInit 调试开始");
  const std::string userId = CFuturesInstrumentInfo::GetUserId();
  if (CFuturesInstrumentInfo::GetSelectServer() > 0) CFuturesInstrumentInfo::QrxMqttAndHisServerInit();
  CFuturesInstrumentInfo::ReadAccuntInfoInit();
  if (!steps.userDatabases(userId)) {
    Log_Default(kFn, "the user databases of %s could not be made", userId.c_str());
    return false;
  }
  if (!steps.tradeInit()) {
    Log_Default(kFn, "the trading module did not start");
    return false;
  }
  if (!steps.klineInit()) {
    Log_Default(kFn, "the K-line store did not start");
    return false;
  }
  Pm_Init("main", &Pm_GetBuiltinFunTable());
  if (plat::IsPlainName(userId)) {
    for (const char* flag : {"UpdatePolicy", "RunPolicy"}) {
      const std::string path = "system/user/" + userId + "/" + flag;
      File_ResetDebugLog(path.c_str());
    }
  }
  Log_Default(kFn, "云服务初始化完毕");
  return true;
}
