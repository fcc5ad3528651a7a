/*
 * Keeps one user's strategies and settings in SQLite: a read-only system catalogue, the user's
 * formula catalogue and a store for options, indicator values and recent use. The constructor
 * tries to open all three, and the methods that use the store check that it is open before they
 * touch it, so a failed open shows up later as a false or empty result. SaveModalOption gathers
 * the conditions, time filters and stop rules held in the object into one row.
 * ReadModalOptionFromPolicyName puts filters and rules back into the object but hands the
 * condition keys back in the record alone. Queries share one handle per database, so a result has
 * to be read out before the next statement runs on that handle.
 */
#include "stratforge/generator/auto_creat_indicator.h"

#include <chrono>
#include <utility>

#include "foundation/log.h"
#include "foundation/password.h"
#include "foundation/text.h"
#include "foundation/userdata.h"
#include "generator_text.h"

namespace AUTO_CREAT_INDICATOR {

namespace {

constexpr const char* kOrigin = "AUTO_CREAT_INDICATOR::AutoCreatIndicator::";

std::string Origin(const char* operation) { return std::string(kOrigin) + operation; }

// The temporary string from Origin lives until the log call ends, so its c_str() stays valid
// there. Arguments go through as C varargs would need them: callers pass c_str(), not std::string.
template <typename... A>
void LogAs(const char* operation, const char* format, A... args) {
  Log_Default(Origin(operation).c_str(), format, args...);
}

// The separator depends on the index, not on the text so far, so empty items keep their place:
// {"a", "", "b"} with "|" gives "a||b". An empty list gives an empty string.
std::string Join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

// The value is a zero-based index into the list, and anything outside it gives an empty text. With
// the two price texts, 1 gives "对手价", while -1 and 2 give nothing.
std::string TextOf(int value, std::initializer_list<const char*> texts) {
  if (value < 0 || value >= static_cast<int>(texts.size())) return {};
  return *(texts.begin() + value);
}

}  // namespace

// Orders by the bytes of the GBK form, which differs from UTF-8 byte order for Chinese text. In a
// map that uses this order, two keys with equal conversions count as one key.
bool GbkKeyLess::operator()(const std::string& a, const std::string& b) const {
  return Str_Utf8ToGbk(a) < Str_Utf8ToGbk(b);
}

// Keys come out in the map's own order, not in the order they were added; two keys "A" and "B"
// give "A|B". SaveModalOption stores this text in the four option columns.
std::string JoinConditionKeys(const ConditionMap& map) {
  std::string out;
  for (const auto& [key, entry] : map) {
    if (!out.empty()) out += '|';
    out += key;
  }
  return out;
}

std::string GetPriceTypeText(int v) { return TextOf(v, {"现价", "对手价"}); }
std::string GetOpenJudgeText(int v) { return TextOf(v, {"以动态价计算", "以收盘价计算"}); }
std::string GetTipTypeText(int v) { return TextOf(v, {"开仓不提示声音", "开仓带声音提示", "只声音提示不开仓"}); }
std::string GetBarControlText(int v) { return TextOf(v, {"只开一次多只开一次空", "不控制开仓次数"}); }

// An empty clock is replaced by the system time in whole seconds since the epoch. The result of
// DbInit is not kept: the object exists even when a database failed to open, and later calls find
// that out through their own open checks.
AutoCreatIndicator::AutoCreatIndicator(std::string userId, Clock clock)
    : m_userId(std::move(userId)), m_clock(std::move(clock)) {
  if (!m_clock) {
    m_clock = [] {
      return static_cast<std::int64_t>(
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
              .count());
    };
  }
  DbInit();
  ResetPolicyData();
}

AutoCreatIndicator::~AutoCreatIndicator() {
  ResetPolicyData();
  CloseDb();
}

// The order matters: if the system catalogue cannot be opened, CheckDbValidate is not reached, so
// the user catalogue and the store stay closed too.
bool AutoCreatIndicator::DbInit() {
  if (!m_systemDb.OpenReadOnly(kSystemCatalogue)) {
    LogAs("DbInit", "组合策略系统数据库打开错误!\n");
    return false;
  }
  if (!CheckDbValidate()) {
    LogAs("DbInit", "组合策略用户数据库打开错误!\n");
    return false;
  }
  return true;
}

bool AutoCreatIndicator::CheckDbValidate() {
  // The two user folders come from the one path function of each; an id that
  // could leave them gives none, and nothing is opened.
  m_userFolder = Path_GetUserFormulaDir(m_userId);
  m_settingFolder = Path_GetUserSettingDir(m_userId);
  if (m_userFolder.empty() || m_settingFolder.empty()) {
    LogAs("CheckDbValidate", "组合策略打开userformula.db错误\n");
    return false;
  }
  // Comes before the open so that the template's catalogue file can reach the user folder first.
  File_CopyResourceToDir(kTemplateFolder, m_userFolder, kUserCatalogueFile, 1);
  if (!m_userDb.Open(m_userFolder + kUserCatalogueFile)) {
    LogAs("CheckDbValidate", "组合策略打开userformula.db错误\n");
    return false;
  }
  // A failure here leaves the user catalogue open; CloseDb copes with that because it tests each
  // handle separately.
  if (!m_store.Open(m_settingFolder + kStoreFile)) {
    LogAs("CheckDbValidate", "组合策略打开autoformula.db错误\n");
    return false;
  }
  return true;
}

// The casts bring the two catalogue types to their SQLite base so that one loop serves all three.
// Statements are finalized before closing because SQLite's plain close call refuses a connection
// that still has one pending. Handles that are not open are skipped, so a second call does
// nothing.
void AutoCreatIndicator::CloseDb() {
  for (SQLite* db : {static_cast<SQLite*>(&m_systemDb), static_cast<SQLite*>(&m_userDb), &m_store}) {
    if (!db->IsOpen()) continue;
    db->Finalize();
    db->Close();
  }
}

bool AutoCreatIndicator::StoreOpen() const { return m_store.IsOpen() != 0; }

// The copy in m_option is taken even when the store is closed. The update has no where clause, so
// it applies to the whole table, and a table without rows stays empty because nothing is inserted.
void AutoCreatIndicator::SetUserVar(const ModalOptionData& record) {
  m_option = record;
  if (!StoreOpen()) return;
  if (!m_store.ExecuteDML("update UserSetting set openCloseVol=?, addPrice=?, marketPriceType=?, usePreBar=?, "
                          "tipType=?, nVar=?, nVar1=?",
                          {record.openCloseVol, record.addPrice, record.marketPriceType, record.usePreBar,
                           record.tipType, record.nVar, record.nVar1}))
    LogAs("SetUserVar", "更新UserSetting表格错误错误 %s!!!\n", m_store.GetErrorMsgA().c_str());
}

// Fields are read by position from "select *", so the column order of UserSetting is part of the
// contract. With no row, or on an error, the caller's record keeps its values.
void AutoCreatIndicator::GetUserVar(ModalOptionData& record) {
  if (!StoreOpen()) return;
  if (!m_store.ExcuteQuery("select * from UserSetting ")) {
    LogAs("GetUserVar", "读取UserSetting表格错误 %s\n", m_store.GetErrorMsgA().c_str());
    return;
  }
  if (m_store.HasRecord()) {
    m_store.GetFieldInt(0, record.openCloseVol);
    m_store.GetFieldInt(1, record.addPrice);
    m_store.GetFieldInt(2, record.marketPriceType);
    m_store.GetFieldInt(3, record.usePreBar);
    m_store.GetFieldInt(4, record.tipType);
    m_store.GetFieldInt(5, record.nVar);
    int debug = record.nVar1;
    m_store.GetFieldInt(6, debug);
    // Any non-zero stored value is folded to 1: a stored 5 is read as 1.
    record.nVar1 = debug != 0 ? 1 : 0;
  }
  m_store.Finalize();
}

// False means no row, a closed store or a failed query alike. The statement is finalized before
// returning, so that the caller can run its update or insert on the same handle.
bool AutoCreatIndicator::JudgeValueExistFromDb(const std::string& sql, const SqlParams& params) {
  if (!StoreOpen()) return false;
  if (!m_store.ExcuteQuery(sql, params)) {
    LogAs("JudgeValueExistFromDb", "读取%s错误%s\n", sql.c_str(), m_store.GetErrorMsgA().c_str());
    return false;
  }
  const bool found = m_store.HasRecord() != 0;
  m_store.Finalize();
  return found;
}

// Update or insert by name, decided by a lookup first. The values become one text, so {"5", "10"}
// is stored as "5|10".
bool AutoCreatIndicator::SetIndicatorSetting(const std::string& name, const std::vector<std::string>& values) {
  if (!StoreOpen()) return false;
  const std::string joined = Join(values, "|");
  if (JudgeValueExistFromDb("select * from IndicatorSetting where indicatorName=?", {name})) {
    if (m_store.ExecuteDML("update IndicatorSetting set varVec=? where indicatorName=?", {joined, name})) return true;
    LogAs("SetIndicatorSetting", "更新记录到IndicatorSetting表格错误 %s\n", m_store.GetErrorMsgA().c_str());
    return false;
  }
  if (m_store.ExecuteDML("insert into IndicatorSetting (indicatorName, varVec) values (?, ?)", {name, joined}))
    return true;
  LogAs("SetIndicatorSetting", "添加记录到IndicatorSetting表格错误 %s\n", m_store.GetErrorMsgA().c_str());
  return false;
}

// Despite its name, userFreq receives the time of the latest use, not a count. Each call
// overwrites it, which is what makes the descending sort in GetCommonIndicator a list of the most
// recent indicators.
bool AutoCreatIndicator::SeCommonIndicator(const std::string& name) {
  if (!StoreOpen()) return false;
  // The whole 64-bit time: a 32-bit copy would wrap in 2038.
  const std::int64_t now = m_clock();
  const bool ok =
      JudgeValueExistFromDb("select * from CommonIndicator where indicatorName=?", {name})
          ? m_store.ExecuteDML("update CommonIndicator set userFreq=? where indicatorName=?", {now, name}) != 0
          : m_store.ExecuteDML("insert into CommonIndicator (indicatorName, userFreq) values (?, ?)", {name, now}) != 0;
  if (!ok) LogAs("SeCommonIndicator", "记录常用指标错误 %s\n", m_store.GetErrorMsgA().c_str());
  return ok;
}

// Gives up to ten names, latest use first. The list is emptied before the open check, so a failure
// does not leave old names in it.
bool AutoCreatIndicator::GetCommonIndicator(std::vector<std::string>& names) {
  names.clear();
  if (!StoreOpen()) return false;
  if (!m_store.ExcuteQuery("select * from CommonIndicator order by userFreq Desc limit 10")) {
    LogAs("GetCommonIndicator", "读取CommonIndicator错误%s\n", m_store.GetErrorMsgA().c_str());
    return false;
  }
  for (; m_store.HasRecord(); m_store.NextRecord()) {
    std::string name;
    // The name is read from position 1 of "select *", so a change in the table's column order
    // would change what is returned.
    m_store.GetFieldString(1, name);
    names.push_back(name);
  }
  return true;
}

// Needs a current name and an open store. The caller's record is changed on the way: its four
// option texts are rebuilt from the condition maps, and its password may be replaced by the
// protected form.
bool AutoCreatIndicator::SaveModalOption(ModalOptionData& record) {
  if (m_currentName.empty() || !StoreOpen()) return false;
  // Slots 0 to 3 are long buy, long sell, short buy and short sell. KindIndex selects the same
  // slots by position in kConditionKinds, so the two orders must agree.
  record.longBuyOption = JoinConditionKeys(m_conditions[0]);
  record.longSellOption = JoinConditionKeys(m_conditions[1]);
  record.shortBuyOption = JoinConditionKeys(m_conditions[2]);
  record.shortSellOption = JoinConditionKeys(m_conditions[3]);
  SetUserVar(record);

  // The stored form is written back as it is; anything else the user typed is
  // a new password and only its salted hash is kept.
  std::string stored;
  bool exists = false;
  // This lookup decides both between update and insert and whether the password is already
  // protected, so a failed query ends the save before ModalOption is written.
  if (m_store.ExcuteQuery("select passWord from ModalOption where modalName=?", {m_currentName})) {
    if (m_store.HasRecord()) {
      exists = true;
      m_store.GetFieldString(0, stored);
    }
    m_store.Finalize();
  } else {
    LogAs("SaveModalOption", "读取ModalOption错误%s\n", m_store.GetErrorMsgA().c_str());
    return false;
  }
  // If the row holds H and the record also brings H, it is kept, since protecting it again would
  // give a hash of a hash. An empty password is stored as empty, and on a new row any non-empty
  // text is protected.
  if (!record.passWord.empty() && !(exists && record.passWord == stored)) {
    record.passWord = Password_Protect(record.passWord);
    if (record.passWord.empty()) {
      LogAs("SaveModalOption", "密码无法保存\n");
      return false;
    }
  }
  // SetUserVar copied the record before the password was protected, so the copy in m_option is
  // brought up to date here.
  m_option.passWord = record.passWord;

  const std::string timeFilters = GetTimeFilterText();
  const std::string stopRules = GetProfitLossText();
  const int longSame = record.longSellSameFlag ? 1 : 0;
  const int shortSame = record.shortSellSameFlag ? 1 : 0;
  int ok = 0;
  if (exists) {
    ok = m_store.ExecuteDML(
        "update ModalOption set openCloseVol=?, addPrice=?, marketPriceType=?, usePreBar=?, tipType=?, passWord=?, "
        "longSellSameFlag=?, shortSellSameFlag=?, longBuyOption=?, longSellOption=?, shortBuyOption=?, "
        "shortSellOption=?, content=?, nVar=?, nVar1=?, dVar=?, dVar1=?, strVar=?, strVar1=? where modalName=?",
        {record.openCloseVol, record.addPrice, record.marketPriceType, record.usePreBar, record.tipType,
         record.passWord, longSame, shortSame, record.longBuyOption, record.longSellOption, record.shortBuyOption,
         record.shortSellOption, record.content, record.nVar, record.nVar1, 0.0, 0.0, timeFilters, stopRules,
         m_currentName});
  } else {
    // Unlike the update, which writes 0.0 to dVar and dVar1, the insert leaves them out and they
    // take the table's defaults.
    ok = m_store.ExecuteDML(
        "insert into ModalOption (modalName, openCloseVol, addPrice, marketPriceType, usePreBar, tipType, passWord, "
        "longSellSameFlag, shortSellSameFlag, longBuyOption, longSellOption, shortBuyOption, shortSellOption, "
        "content, nVar, nVar1, strVar, strVar1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {m_currentName, record.openCloseVol, record.addPrice, record.marketPriceType, record.usePreBar,
         record.tipType, record.passWord, longSame, shortSame, record.longBuyOption, record.longSellOption,
         record.shortBuyOption, record.shortSellOption, record.content, record.nVar, record.nVar1, timeFilters,
         stopRules});
  }
  if (!ok) LogAs("SaveModalOption", "保存ModalOption错误 %s\n", m_store.GetErrorMsgA().c_str());
  return ok != 0;
}

// True means that the query ran, not that a row was found: for an unknown name the record stays as
// it was. Time filters and stop rules do not go into the record but replace those held in the
// object.
bool AutoCreatIndicator::ReadModalOptionFromPolicyName(const std::string& name, ModalOptionData& record) {
  if (!StoreOpen()) return false;
  if (!m_store.ExcuteQuery("select * from ModalOption where modalName=?", {name})) {
    LogAs("ReadModalOptionFromPolicyName", "读取ModalOption错误%s\n", m_store.GetErrorMsgA().c_str());
    return false;
  }
  if (m_store.HasRecord()) {
    record.modalName = name;
    // The positions follow the table, not the column lists in SaveModalOption: the password is at
    // 11, after the four option texts, and 17 and 18 are skipped. A changed table layout needs
    // these numbers changed too.
    m_store.GetFieldInt(2, record.openCloseVol);
    m_store.GetFieldInt(3, record.addPrice);
    m_store.GetFieldInt(4, record.marketPriceType);
    m_store.GetFieldInt(5, record.usePreBar);
    m_store.GetFieldInt(6, record.tipType);
    m_store.GetFieldString(7, record.longBuyOption);
    m_store.GetFieldString(8, record.longSellOption);
    m_store.GetFieldString(9, record.shortBuyOption);
    m_store.GetFieldString(10, record.shortSellOption);
    m_store.GetFieldString(11, record.passWord);
    int flag = 0;
    m_store.GetFieldInt(12, flag);
    record.longSellSameFlag = flag != 0;
    flag = 0;
    m_store.GetFieldInt(13, flag);
    record.shortSellSameFlag = flag != 0;
    m_store.GetFieldString(14, record.content);
    m_store.GetFieldInt(15, record.nVar);
    flag = 0;
    m_store.GetFieldInt(16, flag);
    record.nVar1 = flag != 0 ? 1 : 0;
    std::string timeFilters, stopRules;
    m_store.GetFieldString(19, timeFilters);
    m_store.GetFieldString(20, stopRules);
    SetTimeFilterText(timeFilters);
    SetProfitLossText(stopRules);
  }
  m_store.Finalize();
  LogAs("ReadModalOptionFromPolicyName",
        " ModalOption %s  longBuyOption=%s longSellOption=%s shortBuyOption=%s  shortSellOption=%s\n", name.c_str(),
        record.longBuyOption.c_str(), record.longSellOption.c_str(), record.shortBuyOption.c_str(),
        record.shortSellOption.c_str());
  return true;
}

bool AutoCreatIndicator::DelModalOption(const std::string& name) {
  if (!StoreOpen()) return false;
  if (m_store.ExecuteDML("delete from ModalOption where modalName=?", {name})) return true;
  LogAs("DelModalOption", "删除ModalOption错误%s=%s\n", m_store.GetErrorMsgA().c_str(), name.c_str());
  return false;
}

// Appends to the caller's list without clearing it. The entries carry a compiled or not compiled
// suffix, so they are display texts and not names to query with.
bool AutoCreatIndicator::GetModalList(std::vector<std::string>& list) {
  if (!StoreOpen()) return false;
  std::vector<std::string> names;
  if (!m_store.ExcuteQuery("select modalName from ModalOption")) {
    LogAs("GetModalList", "读取ModalOption错误%s\n", m_store.GetErrorMsgA().c_str());
    return false;
  }
  for (; m_store.HasRecord(); m_store.NextRecord()) {
    std::string name;
    m_store.GetFieldString(0, name);
    names.push_back(name);
  }
  for (const std::string& name : names) {
    ScriptFuncInfo row;
    // A strategy without a row in the user catalogue is shown as not compiled, the same as one
    // whose flag is 0.
    const bool compiled = QryUserPolicyInfo(name, row) && row.compiled != 0;
    list.push_back(name + (compiled ? "（已编译）" : "（未编译）"));
    LogAs("GetModalList", "读取ModalOption %s\n", list.back().c_str());
  }
  return true;
}

// The folders, userCatalog and sub_type are set here after the lookup and override whatever the
// row held; on failure they are left alone.
bool AutoCreatIndicator::QryUserPolicyInfo(const std::string& displayName, ScriptFuncInfo& row) {
  if (!m_userDb.IsOpen()) return false;
  if (!m_userDb.GetFuncInfoByName(displayName, row)) return false;
  row.sourceDir = m_userFolder;
  row.moduleDir = m_userFolder;
  row.userCatalog = 1;
  row.sub_type = 5;
  return true;
}

std::string AutoCreatIndicator::GetTimeFilterText() const { return Join(m_timeFilters, "\n"); }
// An empty text means no entries at all, so it is not passed to Split. Since a newline separates
// entries, "a\nb" comes back as two, and an entry must not contain a newline itself.
void AutoCreatIndicator::SetTimeFilterText(const std::string& text) { m_timeFilters = text.empty() ? std::vector<std::string>{} : Split(text, "\n"); }
std::string AutoCreatIndicator::GetProfitLossText() const { return Join(m_profitLosses, "\n"); }
void AutoCreatIndicator::SetProfitLossText(const std::string& text) { m_profitLosses = text.empty() ? std::vector<std::string>{} : Split(text, "\n"); }

}  // namespace AUTO_CREAT_INDICATOR
