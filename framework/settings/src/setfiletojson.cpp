#include "settings/setfiletojson.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <json/json.h>

#include "foundation/install.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "foundation/log.h"
#include "platform/fileio.h"
#include "platform/json.h"

namespace fs = std::filesystem;

const char* const UserSettingFileTable[kUserSettingFileCount] = {
    "SelectedContract.json",  "MarketPlayback.json",      "SetOrderSound.json",
    "CustomCycle.json",       "TradeAccount.json",        "AutoTradeGlobalConfig.json",
    "ScorecardATGC.json",     "CapitalManage.json",       "EvaluationConfig.json",
    "PreviewKlineCfg.json",   "DtarySetCfg.json",         "GroupSetCfg.json",
    "DaiDan_SetCfg.json",     "DaiDan_RunSituation.json", "DaiDan_TradeRecored.json",
    "DaiDan_Recored.json",    "Abtg_Sel_Code.json",       "Tickreel_Cfg.json",
    "High_Policy_Cfg.json",   "High_CustomCycle.json",    "Warn_Set.json",
    "Radar_Set.json",         "Nl_Col_Width.json",        "Nl_Hide_Col.json",
    "PolicySort.json",
};

namespace {

// A member as the settings file keeps it: a text (also numbers and flags,
// which a hand-edited file may hold unquoted); arrays and objects read as "".
std::string MemberText(const Json::Value& v) {
  if (v.isString()) return Str_ToInternal(v.asString());
  if (v.isBool()) return v.asBool() ? "true" : "false";
  if (v.isIntegral()) return v.isInt64() ? std::to_string(v.asInt64()) : std::to_string(v.asUInt64());
  if (v.isDouble()) return Str_DoubleToString(6, v.asDouble());
  return {};
}

}  // namespace

std::string& SetFileToJson::Value(KeyMap& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) it = map.emplace(key, SetKeyValue{key, SET_KEY_TEXT, {}}).first;
  return it->second.value;
}

int SetFileToJson::IntValue(KeyMap& map, const std::string& key) {
  return static_cast<int>(std::strtol(Value(map, key).c_str(), nullptr, 10));
}

long long SetFileToJson::Int64Value(KeyMap& map, const std::string& key) {
  return std::strtoll(Value(map, key).c_str(), nullptr, 10);
}

double SetFileToJson::DoubleValue(KeyMap& map, const std::string& key) {
  return std::strtod(Value(map, key).c_str(), nullptr);
}

void SetFileToJson::SetInt(KeyMap& map, const std::string& key, long long value) {
  Value(map, key) = std::to_string(value);
}

void SetFileToJson::SetDouble(KeyMap& map, const std::string& key, double value) {
  Value(map, key) = Str_DoubleToString(6, value);
}

bool SetFileToJson::LoadFile(const SetKeyItem* table, const std::string& path, void* record) {
  m_strFilePath = Path_ToNative(path);
  for (const SetKeyItem* row = table; row && row->type != SET_KEY_END; ++row) {
    const std::string key(row->key);
    m_mapKey[key] = SetKeyValue{key, row->type, std::string(row->defaultValue)};
  }
  m_pRecord = record;
  m_pKeyTable = table;

  bool result = true;
  if (!m_strFilePath.empty() && File_IsExist(m_strFilePath)) {
    std::string text;
    if (!File_ReadInstallFile(text, m_strFilePath)) {
      result = false;
    } else {
      Json::Value root;
      std::string error;
      // A file that is not a JSON object keeps the defaults and is left as it is.
      if (plat::ParseJsonObject(text, root, &error)) {
        for (const SetKeyItem* row = table; row && row->type != SET_KEY_END; ++row) {
          const std::string key(row->key);
          m_mapKey[key].value = MemberText(root.get(key, Json::Value()));
        }
      } else {
        Log_Default("SetFileToJson::LoadFile", "%s: %s; defaults kept", m_strFilePath.c_str(), error.c_str());
      }
    }
    MapToData(m_mapKey, m_pRecord);
  } else {
    MapToData(m_mapKey, m_pRecord);
    DataToMap(m_mapKey, m_pRecord);
    result = SaveFile();
  }
  if (!result) m_mapKey.clear();
  return result;
}

bool SetFileToJson::SaveFile() {
  if (m_strFilePath.empty()) return false;
  Json::Value root(Json::objectValue);
  for (const auto& [key, entry] : m_mapKey) root[key] = entry.value;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  const std::string text = Json::writeString(builder, root) + "\n";
  const std::string full = File_GetFullPath(m_strFilePath);
  std::error_code ec;
  fs::create_directories(fs::path(full).parent_path(), ec);
  return plat::WriteFileAtomic(full, text);
}

bool SetFileToJson::SaveData() {
  if (!m_pRecord) return false;
  DataToMap(m_mapKey, m_pRecord);
  return SaveFile();
}

void SetFileToJson::RefreshData() {
  if (m_pRecord) MapToData(m_mapKey, m_pRecord);
}

bool Settings_IsSafeUserId(const std::string& userId) {
  return File_IsPlainName(userId);
}

std::string UI_GetUserSettingFileOf(const std::string& userId, int index) {
  if (index < 0 || index >= kUserSettingFileCount || !Settings_IsSafeUserId(userId)) return {};
  return "user/" + userId + "/" + UserSettingFileTable[index];
}

std::string UI_GetUserSettingFile(int index) { return UI_GetUserSettingFileOf(CFuturesInstrumentInfo::GetUserId(), index); }

std::string UI_GetAutoTradeGlobalConfigFileOf(const std::string& userId) {
  if (!Settings_IsSafeUserId(userId)) return {};
  return "system/user/" + userId + "/AutoTradeGlobalConfig.json";
}

std::string UI_GetAutoTradeGlobalConfigFile() { return UI_GetAutoTradeGlobalConfigFileOf(CFuturesInstrumentInfo::GetUserId()); }
