// The user's trade database and the rows of the strategy models.
#include "trading/trade_db.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "formula/public.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "strategyhost/modal.h"
#include "strategyhost/modallist.h"
#include "tradeapi/model_notice.h"
#include "trading/order_entry.h"
#include "trading/par_file.h"
#include "trading/trade_env.h"
#include "trade_db_columns.h"

namespace fs = std::filesystem;

namespace {

using tradedb::kSettingsColumns;
using tradedb::Seconds;
using tradedb::SettingsValues;

constexpr const char* kTemplate = "resource/Template/tradeData.db";

bool CopyTemplate(const std::string& install, const std::string& target) {
  std::error_code ec;
  fs::create_directories(fs::path(install + target).parent_path(), ec);
  const std::string temp = install + target + ".tmp";
  fs::remove(temp, ec);
  if (!fs::copy_file(install + kTemplate, temp, ec)) {
    Log_Default("CheckDbValidate", "拷贝模板数据库失败 %s", ec.message().c_str());
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, install + target, ec);
  if (ec) {
    Log_Default("CheckDbValidate", "拷贝模板数据库失败 %s", ec.message().c_str());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// A version text as part of a backup file name: letters, digits, '.', '-', '_'.
std::string VersionForName(const std::string& version) {
  std::string out;
  for (char c : version)
    out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
  return out.empty() ? "unknown" : out;
}

std::string ReadVersion(SQLite& db) {
  std::string version;
  if (db.ExcuteQuery("select Version from DbInfo") && db.HasRecord()) db.GetFieldString(0, version);
  db.Finalize();
  return version;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[48];
  std::snprintf(text, sizeof text, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

std::string UserId() { return CFuturesInstrumentInfo::GetUserId(); }

void RefreshLists() {
  bRefreshMoneyCurve = true;
  bRefreshTradeList = true;
}

}  // namespace

TradeDbClass::TradeDbClass() = default;
TradeDbClass::~TradeDbClass() = default;

int TradeDbClass::Env() const { return Trade_GetTradeEnv(); }

std::string TradeDbClass::UserDbPath(const std::string& name) const {
  if (!name.empty()) return name;
  const std::string user = UserId();
  // A user id that is no plain name cannot choose where the database goes.
  return "system/user/" + (plat::IsPlainName(user) ? user + "/" : std::string()) + "tradeData.db";
}

bool TradeDbClass::CheckDbValidate(const std::string& name) {
  const char* fn = "CheckDbValidate";
  const std::string install = File_GetInstallDir();
  const std::string path = UserDbPath(name);
  m_path = path;
  bool fresh = false;
  std::error_code ec;
  if (!fs::exists(install + path, ec)) {
    if (CopyTemplate(install, path)) {
      Log_Default(fn, "数据库文件不存在,拷贝模板DB");
      fresh = true;
    }
  } else {
    {
      SQLite templ;
      if (!templ.Open(kTemplate)) {
        Log_Default(fn, "读取模板数据库错误");
      } else {
        m_templateVersion = ReadVersion(templ);
        if (m_templateVersion.empty()) Log_Default(fn, "读取模板的版本号错误");
      }
      Log_Default(fn, "模板数据库版本=%s", m_templateVersion.c_str());
    }
    SQLite local;
    if (local.Open(path)) {
      if (!local.IsTableExist("DbInfo")) {
        local.Close();
        fs::remove(install + path, ec);
        if (CopyTemplate(install, path)) {
          Log_Default(fn, "数据库文件DbInfo表不存在,拷贝模板DB");
          fresh = true;
        }
      } else {
        const std::string version = ReadVersion(local);
        if (version.empty()) Log_Default(fn, "读取数据库的版本号错误");
        Log_Default(fn, "本地数据库版本=%s", version.c_str());
        local.Close();
        if (!m_templateVersion.empty() && version != m_templateVersion) {
          // Kept beside the new file: nothing is migrated, nothing is lost.
          const std::string backup = install + path + "." + VersionForName(version) + ".bak";
          fs::rename(install + path, backup, ec);
          if (ec) {
            Log_Default(fn, "旧数据库备份失败 %s", ec.message().c_str());
          } else if (CopyTemplate(install, path)) {
            Log_Default(fn, "数据库文件版本不相同,拷贝模板DB 旧文件=%s", backup.c_str());
            fresh = true;
          } else {
            fs::rename(backup, install + path, ec);
          }
        }
      }
    }
  }
  m_db.Close();
  m_db.Open(path);
  return fresh;
}

bool TradeDbClass::DbInit(const std::string& name) {
  if (!m_db.IsOpen()) {
    const bool fresh = CheckDbValidate(name);
    if (!m_db.IsOpen()) {
      Log_Default("DbInit", "交易数据库打开失败 %s", m_path.c_str());
      return false;
    }
    if (fresh) {
      const std::string today = Today();
      for (int env = 0; env < 3; ++env) {
        const int id = DbSaveOneRecordToTradeListInfo(env, "", today, today);
        std::lock_guard guard(m_stateLock);
        m_Env_TradeId[env] = id;
      }
    } else {
      for (int env = 0; env < 3; ++env) {
        int tradeId = -1, optionId = -1;
        {
          std::lock_guard db(m_db.GetLock());
          if (!m_db.ExcuteQuery("select tradeId, OptionId from TradeListInfo where HisOrReal=?", {env})) {
            Log_Default("DbInit", "TradeListInfo 读取错误!!!");
          } else if (m_db.HasRecord()) {
            m_db.GetFieldInt(0, tradeId);
            m_db.GetFieldInt(1, optionId);
          }
          m_db.Finalize();
        }
        {
          std::lock_guard guard(m_stateLock);
          m_Env_TradeId[env] = tradeId;
          m_optionId[env] = optionId;
        }
        ReadRecordFromTradeCode(env);
      }
    }
    Log_Default("DbInit", "m_Env_TradeId[ENV_HIS_SIM]=%d m_Env_TradeId[ENV_REAL_SIM]=%d m_Env_TradeId[ENV_REAL]=%d",
                Get_TradeId_From_TradeListInfo(0), Get_TradeId_From_TradeListInfo(1),
                Get_TradeId_From_TradeListInfo(2));
  }
  OpenEvaluationDb(UserId());
  return true;
}

bool TradeDbClass::OpenEvaluationDb(const std::string& userId) {
  if (m_evaluationDb.IsOpen()) return true;
  return m_evaluationDb.Open("system/user/" + (plat::IsPlainName(userId) ? userId + "/" : std::string()) +
                             "evaluationdb.db") == 1;
}

int TradeDbClass::DbSaveOneRecordToTradeListInfo(int env, const std::string& code, const std::string& start,
                                                 const std::string& end) {
  if (!m_db.IsOpen()) return -1;
  std::lock_guard db(m_db.GetLock());
  m_db.BeginTransaction();
  const int ok = m_db.ExecuteDML(
      "INSERT INTO TradeListInfo (tradeId,strCode,StartTime,EndTime,CreateTradeTime,HisOrReal,OptionId) "
      "VALUES (?,?,?,?,?,?,0)",
      {env, code, start, end, end, env});
  if (!ok) {
    printDbError("DbSaveOneRecordToTradeListInfo");
    m_db.RollbackTransaction();
    return -1;
  }
  m_db.CommitTransaction();
  std::lock_guard guard(m_stateLock);
  if (env >= 0 && env < 3) m_optionId[env] = 0;
  return env;
}

int TradeDbClass::Get_TradeId_From_TradeListInfo(int env) const {
  std::lock_guard guard(m_stateLock);
  return env >= 0 && env < 3 ? m_Env_TradeId[env] : -1;
}

void TradeDbClass::ReadRecordFromTradeCode(int env) {
  if (!m_db.IsOpen() || env < 0 || env > 2) return;
  const int tradeId = Get_TradeId_From_TradeListInfo(env);
  std::vector<std::string> codes;
  {
    std::lock_guard db(m_db.GetLock());
    if (m_db.ExcuteQuery("select strCode from TradeCode where tradeId=?", {tradeId})) {
      while (m_db.HasRecord()) {
        std::string code;
        m_db.GetFieldString(0, code);
        codes.push_back(code);
        m_db.NextRecord();
      }
    } else {
      printDbError("ReadRecordFromTradeCode");
    }
    m_db.Finalize();
  }
  for (const std::string& code : codes) {
    InstrumentDetailInfo info;
    const std::string name =
        CFuturesInstrumentInfo::GetCodeInfo(code + "ZL", info) ? info.strInstrumentNameCh : std::string();
    std::lock_guard guard(m_stateLock);
    m_productNames[env][code] = name;
  }
}

std::string TradeDbClass::ProductName(int env, const std::string& product) const {
  std::lock_guard guard(m_stateLock);
  if (env < 0 || env > 2) return {};
  const auto it = m_productNames[env].find(product);
  return it == m_productNames[env].end() ? std::string() : it->second;
}

bool TradeDbClass::SaveOneRecordToModalOption(const AutoTradeParam& r, bool store) {
  if (!m_db.IsOpen()) return false;
  if (store) {
    SqlParams values{Env(), r.strCode, r.strCodeName, r.strPolicyModel};
    for (SqlValue& v : SettingsValues(r)) values.push_back(std::move(v));
    std::string marks = "?";
    for (size_t i = 1; i < values.size(); ++i) marks += ",?";
    const std::string sql = std::string("INSERT INTO ModalOption (TradeEnv,strCode,strCodeName,strPolicyModel,") +
                            kSettingsColumns + ") VALUES (" + marks + ")";
    int ok = 0;
    {
      std::lock_guard db(m_db.GetLock());
      ok = m_db.ExecuteDML(sql, values);
      if (!ok) printDbError("SaveOneRecordToModalOption");
    }
    if (!ok) return false;
    ParameterFile file(UserId(), r);
    file.Remove();
    file.Write();
  }
  RefreshLists();
  return true;
}

bool TradeDbClass::ModifyOneModalData(const AutoTradeParam& r) {
  if (!m_db.IsOpen() || Env() == 0) return false;
  SqlParams values{r.nCycle,       r.emCycleType,  r.emTradeMode, r.emBuyType,    r.nBuyNum,
                   r.addJump,      r.nCancelOrder, r.emRepeat,    r.nRepeatNum,   r.nMaxPosition,
                   r.nDevPriceRatio, r.nSameDirectionPosition};
  const SqlParams all = SettingsValues(r);
  // startTime .. endCloseTime of the settings values.
  for (size_t i = 11; i < 31; ++i) values.push_back(all[i]);
  values.push_back(Env());
  values.push_back(static_cast<long long>(r.startTime));
  const char* sql =
      "update ModalOption set nCycle=?,emCycleType=?,emTradeMode=?,emBuyType=?,nBuyNum=?,dAddPrice=?,"
      "nCancelOrder=?,emRepeat=?,nRepeatNum=?,nMaxPosition=?,nDevPriceRatio=?,nSameDirectionPosition=?,"
      "startTime=?,isSetData=?,tradeDate1=?,tradeDate2=?,isSetTradeTime=?,tradeTime1=?,tradeTime2=?,"
      "isSetFilterTime1=?,filterTime1=?,filterTime2=?,isSetFilterTime2=?,filterTime3=?,filterTime4=?,"
      "isSetFilterTime3=?,filterTime5=?,filterTime6=?,isCloseEveryDay=?,sellTime=?,isCloseEndDay=?,"
      "endCloseTime=? where TradeEnv=? and CAST(startTime AS INTEGER)=?";
  Log_Default("ModifyOneModalData", "%s 策略=%s startTime=%" PRId64, sql, r.strPolicyModel.c_str(), r.startTime);
  RefreshLists();
  {
    std::lock_guard db(m_db.GetLock());
    if (!m_db.ExecuteDML(sql, values)) printDbError("ModifyOneModalData");
  }
  ParameterFile file(UserId(), r);
  file.Remove();
  file.Write();
  return true;
}

bool TradeDbClass::ModifyOneModalPosition(const AutoTradeParam& r) {
  if (!m_db.IsOpen() || Env() == 0) return false;
  const char* sql =
      "update ModalOption set ModalLongPosition=?,ModalShortPosition=?,ModalTotalPosition=?,"
      "ModalLongPositionAvgPrice=?,ModalShortPositionAvgPrice=?,nLogicLongPosition=?,dLogicLongPositionAvgPrice=?,"
      "nLogicShortPosition=?,dLogicShortPositionAvgPrice=? where TradeEnv=? and CAST(startTime AS INTEGER)=?";
  Log_Default("ModifyOneModalPosition", "%s 策略=%s 多仓=%d 空仓=%d startTime=%" PRId64, sql,
              r.strPolicyModel.c_str(), r.nModalLongPosition, r.nModalShortPosition, r.startTime);
  RefreshLists();
  std::lock_guard db(m_db.GetLock());
  if (!m_db.ExecuteDML(sql, {r.nModalLongPosition, r.nModalShortPosition, r.nModalTotalPosition,
                             r.dModalLongPositionAvgPrice, r.dModalShortPositionAvgPrice, r.nLogicLongPosition,
                             r.dLogicLongPositionAvgPrice, r.nLogicShortPosition, r.dLogicShortPositionAvgPrice,
                             Env(), static_cast<long long>(r.startTime)})) {
    printDbError("ModifyOneModalPosition");
    return false;
  }
  return true;
}

bool TradeDbClass::DelOneModalOption(const AutoTradeParam& r, bool allRows) {
  if (!m_db.IsOpen()) return false;
  int ok = 0;
  {
    std::lock_guard db(m_db.GetLock());
    if (allRows) {
      Log_Default("DelOneModalOption", "%d|0", 1);
      ok = m_db.ExecuteDML("delete from ModalOption where TradeEnv=?", {Env()});
    } else {
      Log_Default("DelOneModalOption", "%d|%" PRId64, 1, r.startTime);
      ok = m_db.ExecuteDML("delete from ModalOption where TradeEnv=? and CAST(startTime AS INTEGER)=?",
                           {Env(), static_cast<long long>(r.startTime)});
    }
    if (!ok) printDbError("DelOneModalOption");
  }
  if (!ok) return false;
  RefreshLists();
  Trade_PublishModelEnded(static_cast<int>(static_cast<std::uint32_t>(r.startTime)));
  ParameterFile(UserId(), r).Remove();
  return true;
}

int TradeDbClass::ReadAllModalOption(int env, const std::string& model, std::vector<AutoTradeParam>& out) {
  if (!m_db.IsOpen()) return 0;
  std::string sql = std::string("select strCode,strCodeName,strPolicyModel,") + kSettingsColumns +
                    ",ModalLongPosition,ModalShortPosition,ModalTotalPosition,ModalLongPositionAvgPrice,"
                    "ModalShortPositionAvgPrice,nLogicLongPosition,nLogicShortPosition,dLogicLongPositionAvgPrice,"
                    "dLogicShortPositionAvgPrice from ModalOption where TradeEnv=?";
  SqlParams params{env};
  if (!model.empty()) {
    sql += " and strPolicyModel=?";
    params.push_back(model);
  }
  sql += " order by Id";
  std::vector<AutoTradeParam> rows;
  {
    std::lock_guard db(m_db.GetLock());
    if (!m_db.ExcuteQuery(sql, params)) {
      printDbError("ReadAllModalOption");
      m_db.Finalize();
      return 0;
    }
    while (m_db.HasRecord()) {
      AutoTradeParam r;
      int c = 0;
      auto flag = [&](bool& v) { int i = 0; m_db.GetFieldInt(c++, i); v = i != 0; };
      auto time = [&](std::int64_t& v) { double d = 0; m_db.GetFieldDouble(c++, d); v = static_cast<std::int64_t>(d); };
      auto integer = [&](int& v) { m_db.GetFieldInt(c++, v); };
      auto real = [&](double& v) { m_db.GetFieldDouble(c++, v); };
      m_db.GetFieldString(c++, r.strCode);
      m_db.GetFieldString(c++, r.strCodeName);
      m_db.GetFieldString(c++, r.strPolicyModel);
      integer(r.nCycle), integer(r.hrType), integer(r.emCycleType), integer(r.emTradeMode), integer(r.emBuyType);
      integer(r.nBuyNum), integer(r.addJump), integer(r.nCancelOrder), integer(r.emRepeat), integer(r.nRepeatNum);
      integer(r.nMaxPosition), time(r.startTime), flag(r.isSetData), time(r.tradeDate1), time(r.tradeDate2);
      flag(r.isSetTradeTime), time(r.tradeTime1), time(r.tradeTime2), flag(r.isSetFilterTime1);
      time(r.filterTime1), time(r.filterTime2), flag(r.isSetFilterTime2), time(r.filterTime3), time(r.filterTime4);
      flag(r.isSetFilterTime3), time(r.filterTime5), time(r.filterTime6), flag(r.isCloseEveryDay);
      time(r.sellTime), flag(r.isCloseEndDay), time(r.endCloseTime), integer(r.nDevPriceRatio);
      integer(r.nSameDirectionPosition);
      integer(r.nModalLongPosition), integer(r.nModalShortPosition), integer(r.nModalTotalPosition);
      real(r.dModalLongPositionAvgPrice), real(r.dModalShortPositionAvgPrice);
      integer(r.nLogicLongPosition), integer(r.nLogicShortPosition);
      real(r.dLogicLongPositionAvgPrice), real(r.dLogicShortPositionAvgPrice);
      rows.push_back(std::move(r));
      m_db.NextRecord();
    }
    m_db.Finalize();
  }
  const std::string user = UserId();
  for (AutoTradeParam& r : rows) {
    r.dAddPrice = CFuturesInstrumentInfo::CalJumpPrice(r.strCode, r.addJump);
    r.strPolicyVar = ParameterFile(user, r).ReadText();
    Log_Default("ReadAllModalOption",
                "读取策略模型%s持仓  设置最大持仓=%d 设置最大同向持仓=%d 当前总持仓=%d 当前持有多仓量=%d  "
                "当前持有空仓量=%d 策略多仓均价=%.2f  策略空仓均价=%.2f 当前理论多仓量=%d  当前理论空仓量=%d "
                "理论多仓均价=%.2f  理论空仓均价=%.2f",
                r.strPolicyModel.c_str(), r.nMaxPosition, r.nSameDirectionPosition, r.nModalTotalPosition,
                r.nModalLongPosition, r.nModalShortPosition, r.dModalLongPositionAvgPrice,
                r.dModalShortPositionAvgPrice, r.nLogicLongPosition, r.nLogicShortPosition,
                r.dLogicLongPositionAvgPrice, r.dLogicShortPositionAvgPrice);
    out.push_back(std::move(r));
  }
  return static_cast<int>(rows.size());
}

std::string TradeDbClass::ModalOptionToText(const AutoTradeParam& r) const {
  // Each stage keeps at most 1023 characters.
  const auto cut = [](std::string t) { return t.size() > 1023 ? t.substr(0, 1023) : t; };
  const std::string numbers = cut(Str_Format(
                "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.2f,%d,%.2f,%.2f,%d,%.2f,%.2f,%d,%.2f,%.2f,%d,%.2f,%.2f,%d,%.2f,"
                "%.2f,%d,%.2f,%d,%.2f,%d,%d",
                r.nCycle, r.hrType, r.emCycleType, r.emTradeMode, r.emBuyType, r.nBuyNum, r.addJump, r.nCancelOrder,
                r.emRepeat, r.nRepeatNum, r.nMaxPosition, Seconds(r.startTime), int(r.isSetData),
                Seconds(r.tradeDate1), Seconds(r.tradeDate2), int(r.isSetTradeTime), Seconds(r.tradeTime1),
                Seconds(r.tradeTime2), int(r.isSetFilterTime1), Seconds(r.filterTime1), Seconds(r.filterTime2),
                int(r.isSetFilterTime2), Seconds(r.filterTime3), Seconds(r.filterTime4), int(r.isSetFilterTime3),
                Seconds(r.filterTime5), Seconds(r.filterTime6), int(r.isCloseEveryDay), Seconds(r.sellTime),
                int(r.isCloseEndDay), Seconds(r.endCloseTime), r.nDevPriceRatio, r.nSameDirectionPosition));
  const int env = Env();
  const std::string body = cut(Str_Format("%d,%s,%s,%s,%s,%d,%d,%.2f,%.2f", env, r.strCode.c_str(),
                                          r.strCodeName.c_str(), r.strPolicyModel.c_str(), numbers.c_str(),
                                          r.nModalLongPosition, r.nModalShortPosition, r.dModalLongPositionAvgPrice,
                                          r.dModalShortPositionAvgPrice));
  std::string out = cut(Str_Format("%d|%d|%d|%s", 1, env,
                                   static_cast<int>(static_cast<std::uint32_t>(r.startTime)), body.c_str()));
  for (char& c : out)
    if (c == ',') c = '|';
  return out;
}

void TradeDbClass::printDbError(const char* origin) {
  Log_Default(origin, "%s 数据库错误=%s", origin, m_db.GetErrorMsgA().c_str());
}

void TradeDbClass::Close() {
  m_db.Close();
  m_evaluationDb.Close();
  std::lock_guard guard(m_stateLock);
  m_Env_TradeId = {-1, -1, -1};
  m_optionId = {-1, -1, -1};
  for (auto& names : m_productNames) names.clear();
}

TradeDbClass& Trade_GetTradeDb() {
  static TradeDbClass db;
  return db;
}

void Trade_DbLock(const char*) { Trade_GetTradeDb().Db().GetLock().lock(); }
void Trade_DbUnlock(const char*) { Trade_GetTradeDb().Db().GetLock().unlock(); }

bool Trade_SaveModalOption(const AutoTradeParam& param) {
  return Trade_GetTradeDb().SaveOneRecordToModalOption(param, true);
}
std::string Trade_ModalOptionToText(const AutoTradeParam& param) { return Trade_GetTradeDb().ModalOptionToText(param); }
bool Trade_DelModalOption(const AutoTradeParam& param) { return Trade_GetTradeDb().DelOneModalOption(param, true); }
bool Trade_ModifyModalPosition(const AutoTradeParam& param) { return Trade_GetTradeDb().ModifyOneModalPosition(param); }
bool Trade_ModifyModalData(const AutoTradeParam& param) { return Trade_GetTradeDb().ModifyOneModalData(param); }

void Trade_NotifyModelsEnded() {
  std::vector<AutoTradeParam> models;
  Modal_GetAllData(models);
  for (const AutoTradeParam& model : models)
    Trade_PublishModelEnded(static_cast<int>(static_cast<std::uint32_t>(model.startTime)));
}
