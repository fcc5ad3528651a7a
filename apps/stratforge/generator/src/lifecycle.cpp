// A generated strategy's life in the user's formula catalogue: made, opened,
// described, deleted; its files in the user folder; the flag that tells the
// terminal to reload its indicators.
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "documents/formula_store.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "stratforge/generator/auto_creat_indicator.h"

namespace AUTO_CREAT_INDICATOR {

namespace {

constexpr const char* kOrigin = "AUTO_CREAT_INDICATOR::AutoCreatIndicator::";

std::string Origin(const char* op) { return std::string(kOrigin) + op; }

}  // namespace

// Builds a name fit for a script class and a file: pinyin, then every character but letters,
// digits and underscore turned into an underscore, then the creation time. A pinyin base of "5-up"
// becomes "5_up", then "S5_up", and ends like "_20240131093000".
std::string Generator_FuncName(const std::string& displayName, std::int64_t created) {
  std::string base = Str_GbkToPinyin(Str_Utf8ToGbk(displayName));
  for (char& c : base)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) c = '_';
  // A name may not start with a digit, and an empty base would leave only the stamp; the S covers
  // both.
  if (base.empty() || std::isdigit(static_cast<unsigned char>(base[0]))) base = "S" + base;
  const std::time_t t = static_cast<std::time_t>(created);
  // localtime_r fills this local struct, whereas localtime would share one static buffer between
  // threads.
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return base + "_" + stamp;
}

// Returns the script path and fills the other three. On failure the result is empty and the three
// outputs keep their old values, so callers must test the result before using them.
std::string AutoCreatIndicator::GetPolicyFilePath(const std::string& name, std::string& textPath,
                                                  std::string& jsonPath, std::string& modulePath) {
  ScriptFuncInfo row;
  if (!QryUserPolicyInfo(name, row)) return {};
  // Only a class name may become a file name.
  if (!Script_IsPlainFormulaName(row.funcname)) {
    Log_Default(Origin("GetPolicyFilePath").c_str(), "公式名称 %s 信息错误\n", row.funcname.c_str());
    return {};
  }
  // The parts are joined as they are, so m_userFolder has to bring its own trailing separator.
  const std::string base = File_GetInstallDir() + m_userFolder + row.funcname;
  textPath = base + ".txt";
  jsonPath = base + ".json";
  modulePath = base + ".so";
  return base + ".qrx";
}

// False means only that the user database is closed. A failing insert or update is logged and
// still returns true, so the result does not prove that the row was written.
bool AutoCreatIndicator::SaveIndicatorInfo(const PolicyFuncInfo& info) {
  if (!m_userDb.IsOpen()) return false;
  ScriptFuncInfo row;
  if (!QryUserPolicyInfo(info.strDisplayName, row)) {
    ScriptFuncInfo fresh;
    // The class name is fixed once, at the first save. Later saves go to the update below, which
    // leaves it alone, so the file names stay the same.
    fresh.funcname = Generator_FuncName(info.strDisplayName, m_clock());
    fresh.type = info.nType;
    fresh.filename = fresh.funcname + ".qrx";
    fresh.compiled = 0;
    fresh.returnType = 4;
    fresh.displayname = info.strDisplayName;
    // DeletePolicy removes catalogue rows and files only for rows with this sub_type.
    fresh.sub_type = 5;
    fresh.isMain = 1;
    if (!m_userDb.InsertFuncInfo(fresh))
      Log_Default(Origin("SaveIndicatorInfo").c_str(), "%s\n", m_userDb.GetErrorMsgA().c_str());
    return true;
  }
  // LoadPolicyInfo splits at the same "|||", so the two must change together. A new row is
  // inserted without the details; they are stored from the second save on.
  const std::string detail = info.strDetail1 + "|||" + info.strDetail2 + "|||" + info.strDetail3;
  if (!m_userDb.ExecuteDML("update Function set detailInfo=?, type=3, sub_type=5, isMain=1 where displayname=?",
                           {detail, info.strDisplayName}))
    Log_Default(Origin("SaveIndicatorInfo").c_str(), "更新 detailInfo错误!!!\n");
  return true;
}

// strDisplayName is both the search key and an output: it is overwritten with the spelling in the
// catalogue.
bool AutoCreatIndicator::LoadPolicyInfo(PolicyFuncInfo& info) {
  ScriptFuncInfo row;
  if (!QryUserPolicyInfo(info.strDisplayName, row)) return false;
  info.strFuncName = row.funcname;
  info.strDisplayName = row.displayname;
  info.nType = row.type;
  info.nSubType = row.sub_type;
  info.bIsMain = row.isMain != 0;
  info.strShowPosition = "显示在主图";
  info.strTypeCode = std::string(1, '\x03');
  // The single-row lookup carries the detail text.
  if (!row.detailInfo.empty()) {
    std::vector<std::string> parts;
    std::string rest = row.detailInfo;
    // Cuts off one part per separator and keeps empty ones: "a||||||c" gives "a", "" and "c". Text
    // without a separator is one part and lands in strDetail1; parts after the third are ignored.
    for (std::size_t at; (at = rest.find("|||")) != std::string::npos; rest.erase(0, at + 3))
      parts.push_back(rest.substr(0, at));
    parts.push_back(rest);
    std::string* fields[3] = {&info.strDetail1, &info.strDetail2, &info.strDetail3};
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i) *fields[i] = parts[i];
  }
  return true;
}

bool AutoCreatIndicator::CreatNewPolicy(const std::string& name) {
  ScriptFuncInfo row;
  if (QryUserPolicyInfo(name, row)) {
    Log_Default(Origin("CreatNewPolicy").c_str(), "策略指标已经存在!\n");
    return false;
  }
  // The reset comes after the check for an existing name, so a refused call leaves the open
  // strategy untouched.
  ResetPolicyData();
  PolicyFuncInfo info;
  info.strDisplayName = name;
  info.nType = 3;
  info.strShowPosition = "显示在主图";
  m_currentName = name;
  // The row must exist before the next step, because GetPolicyFilePath reads the class name back
  // from the catalogue.
  SaveIndicatorInfo(info);
  m_scriptPath = GetPolicyFilePath(name, m_textPath, m_jsonPath, m_modulePath);
  ModalOptionData defaults;
  GetUserVar(defaults);
  SaveModalOption(defaults);
  return true;
}

// Returns 1 for opened or newly made, 2 when this strategy is already open, 3 when its row gives
// no usable file path, and 4 when the stored options or conditions cannot be read.
int AutoCreatIndicator::OpenPolicy(const std::string& name, ModalOptionData& options) {
  // Returning before the reset keeps the open strategy's data; `options` is not filled in this
  // case.
  if (!m_currentName.empty() && m_currentName == name) return 2;
  ResetPolicyData();
  m_currentName = name;
  if (!StoreOpen() || !ReadModalOptionFromPolicyName(name, options) || !LoadConditionsFromOption(options)) {
    m_scriptPath.clear();
    return 4;
  }
  m_option = options;
  ScriptFuncInfo row;
  if (QryUserPolicyInfo(name, row)) {
    m_scriptPath = GetPolicyFilePath(name, m_textPath, m_jsonPath, m_modulePath);
    if (m_scriptPath.empty()) return 3;
    if (row.compiled != 0) m_compiled = true;
    return 1;
  }
  // Options without a catalogue row: the strategy is made anew, and the caller gets what m_option
  // holds after that, not the options read above.
  CreatNewPolicy(name);
  options = m_option;
  return 1;
}

bool AutoCreatIndicator::DeletePolicy(const std::string& name) {
  if (!StoreOpen() || !m_userDb.IsOpen()) return false;
  ScriptFuncInfo row;
  // A name without a row, or with a row of another sub_type, skips the catalogue and files; only
  // its stored options are deleted.
  if (m_userDb.GetFuncInfoByName(name, row) && row.sub_type == 5) {
    std::string text, json, module;
    const std::string script = GetPolicyFilePath(name, text, json, module);
    // Without a valid path nothing is deleted, the catalogue row included.
    if (script.empty()) return false;
    // The catalogue rows first: a failing delete keeps the files and the stored conditions.
    if (!m_userDb.DelFuncInfo(name) ||
        !m_userDb.ExecuteDML("delete from SortIndicator where funcname=?", {row.funcname})) {
      Log_Default(Origin("DeletePolicy").c_str(), "%s\n", m_userDb.GetErrorMsgA().c_str());
      return false;
    }
    // With an error code, remove does not throw, so a file that does not exist, such as the module
    // of a strategy not yet compiled, does not stop the others.
    std::error_code ec;
    for (const std::string& path : {script, text, json, module}) std::filesystem::remove(path, ec);
    WriteUpdatePolicyFlag();
  }
  return DelModalOption(name);
}

// The text reads "call:condition|call:condition". Entries are keyed by their full text, so a
// repeated one replaces the first instead of adding a second.
bool AutoCreatIndicator::ChangeStringToShowMap(const std::string& text, ConditionMap& map) {
  std::vector<std::string> items;
  Str_Split("|", text, items);
  for (const std::string& item : items) {
    std::vector<std::string> parts;
    Str_Split(":", item, parts);
    const std::string& call = parts[0];
    SetIndicatorNameMap(call);
    // The catalogue is asked first and the option formulas second; a call known to neither is left
    // out of the map. While the catalogue is not open, any non-empty call counts as an indicator.
    if (IsIndicatorCall(call)) {
      // The index added after "#" becomes the last piece of the change, the one MakeConditionExpr
      // and MakeCommentary leave out of the script.
      const std::string change =
          MakeChangeOption(parts.size() > 1 ? parts[1] : std::string()) + "#" + NextConditionIndex();
      map[item] = {item, call, change};
      Log_Default(Origin("ChangeStringToShowMap").c_str(), "indicatorAndOptonData.strChangeOption=%s\n",
                  change.c_str());
    } else if (IsOptionFormula(call)) {
      map[item] = {item, call, std::string(kOptionFormulaCategory) + "|" + call};
    }
  }
  return true;
}

bool AutoCreatIndicator::LoadConditionsFromOption(const ModalOptionData& o) {
  // The order of this array decides the slot in m_conditions: long buy 0, long sell 1, short buy
  // 2, short sell 3.
  const std::string* texts[4] = {&o.longBuyOption, &o.longSellOption, &o.shortBuyOption, &o.shortSellOption};
  for (int i = 0; i < 4; ++i)
    if (!texts[i]->empty()) ChangeStringToShowMap(*texts[i], m_conditions[i]);
  return true;
}

void AutoCreatIndicator::WriteUpdatePolicyFlag() {
  if (m_userFolder.empty()) return;
  const std::string path = m_userFolder + "UpdatePolicy";
  File_ResetDebugLog(path.c_str());
  File_WriteLog(path.c_str(), "1");
}

}  // namespace AUTO_CREAT_INDICATOR
