/*
 * Moves the user's price alerts and radar settings between JSON files and the process-wide alert
 * engine, and has the order-sound file loaded once. An alert is stored as one text with its fields
 * joined by slashes; the radar lists are stored as digit strings or slash lists. Loading builds
 * the complete setting first and hands it to the engine at the end, while saving copies the
 * engine's state out and writes it in one go. The helpers at the top share the path rule: with no
 * user folder nothing is read or written.
 */
#include "shell/settings_files.h"

#include <json/value.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formula/public.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "settings/alert_engine.h"
#include "settings/groups.h"
#include "settings/setfiletojson.h"

namespace {

constexpr int kOrderSoundFileIndex = 2;  // "SetOrderSound.json"
constexpr int kWarnFileIndex = 20;       // "Warn_Set.json"
constexpr int kRadarFileIndex = 21;      // "Radar_Set.json"

// The full path of a per-user settings file, "" while no user can name a folder.
std::string UserFile(int index) {
  const std::string relative = UI_GetUserSettingFile(index);
  // Joined without a separator, so the install folder has to end in one.
  return relative.empty() ? std::string() : File_GetInstallDir() + relative;
}

// The file's JSON object; false with a log line when there is none.
bool ReadObject(const char* origin, const std::string& path, Json::Value& root) {
  if (path.empty()) {
    Log_Default(origin, "no user folder: nothing loaded");
    return false;
  }
  // The error code keeps exists from throwing; a path that cannot be examined counts as absent and
  // is not logged.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;  // a new user: nothing to say
  if (!Json_ReadFile(path, root) || !root.isObject()) {
    Log_Default(origin, "%s does not read as a JSON object: nothing loaded", path.c_str());
    return false;
  }
  return true;
}

bool WriteObject(const char* origin, const std::string& path, const Json::Value& root) {
  if (path.empty()) return false;
  if (Json_WriteFile(path, root)) return true;
  Log_Default(origin, "cannot write %s: the old file is kept", path.c_str());
  return false;
}

// A member as text: strings as they are, whole numbers in decimal, else "".
std::string TextOf(const Json::Value& value) {
  // A missing member arrives as null and becomes "", so the callers need no check of their own for
  // it.
  if (value.isString()) return value.asString();
  if (value.isIntegral()) return std::to_string(value.asInt64());
  return {};
}

// Never fails: "12x" gives 12, while "" and "abc" give 0.
int IntOf(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// The order of these fields is the file format. ReadWarnText finds them by position, so a change
// here needs the same change there and makes files already saved unreadable.
std::string WarnText(const WarnCodeSetting& s) {
  const std::vector<std::string> fields = {
      s.strCode,     s.strUpPrice1, s.strLowPrice1, s.strUpPrice2, s.strLowPrice2,      s.strRiseRate,
      s.strFallRate, s.strCurHand,  s.strVolume,    s.strHoldUp,   s.strHoldLow,        s.strFastRise,
      s.strFastFall, s.bLimitUp ? "1" : "0",        s.bLimitDown ? "1" : "0",           std::to_string(s.nMode),
      s.strRemark,   s.strSetTime};
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) text += '/';
    text += fields[i];
  }
  return text;
}

// Fills `s` from one alert text; false for fewer than eighteen fields.
bool ReadWarnText(const std::string& text, WarnCodeSetting& s) {
  std::vector<std::string> f;
  Str_Split("/", text, f);
  if (f.size() < static_cast<std::size_t>(WarnCodeSetting::kFieldCount)) return false;
  // The remark is the only free text: the fields between the mode and the
  // time are the pieces of a remark that held "/".
  std::string remark = f[16];
  // With the remark "a/b" the text has nineteen fields: f[16] is "a", the loop adds f[17] and
  // stops before f[18], the time. With exactly eighteen fields the loop does not run.
  for (std::size_t i = 17; i + 1 < f.size(); ++i) remark += "/" + f[i];
  std::string* texts[] = {&s.strCode,    &s.strUpPrice1, &s.strLowPrice1, &s.strUpPrice2, &s.strLowPrice2,
                          &s.strRiseRate, &s.strFallRate, &s.strCurHand,   &s.strVolume,   &s.strHoldUp,
                          &s.strHoldLow,  &s.strFastRise, &s.strFastFall};
  // The table covers fields 0 to 12 in the order WarnText writes them; the two limit switches and
  // the mode follow as numbers.
  for (std::size_t i = 0; i < std::size(texts); ++i) *texts[i] = f[i];
  s.bLimitUp = IntOf(f[13]) != 0;
  s.bLimitDown = IntOf(f[14]) != 0;
  s.nMode = IntOf(f[15]);
  s.strRemark = remark;
  s.strSetTime = f.back();
  return true;
}

// Nothing separates the values, so each must be a single digit: 1, 0, 1 gives "101". DigitsOf
// brings back only 0 and 1.
std::string DigitsText(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += std::to_string(v);
  return text;
}

// One value a character: 1 unless the character is '0'.
std::vector<int> DigitsOf(const std::string& text) {
  std::vector<int> values;
  for (char c : text) values.push_back(c == '0' ? 0 : 1);
  return values;
}

}  // namespace

bool LoadWarnSettings() {
  Json::Value root;
  if (!ReadObject("LoadWarnSettings", UserFile(kWarnFileIndex), root)) return false;
  const Json::Value& data = root["data"];
  // A file without an alert list counts as loaded, and the alerts already in the engine stay.
  if (!data.isArray()) return true;
  // The whole file first, then one hand-over: the engine publishes its map
  // once, however many alerts the file holds.
  WarnCodeMap alerts;
  std::size_t skipped = 0;
  std::size_t over = 0;
  std::string firstSkipped;
  for (const Json::Value& item : data) {
    WarnCodeSetting setting;
    if (!ReadWarnText(TextOf(item), setting)) {
      // Only the first bad text is kept, cut to 200 bytes, so a damaged file gives one log line
      // instead of one for each alert.
      if (skipped++ == 0) firstSkipped = TextOf(item).substr(0, 200);
      continue;
    }
    // An alert without a code has no key in the map; it is dropped and enters neither count.
    if (setting.strCode.empty()) continue;
    const std::string code = setting.strCode;
    if (!WarnCodes_Put(alerts, code, setting)) ++over;
  }
  if (skipped > 0) {
    Log_Default("LoadWarnSettings", "%zu alerts without their eighteen fields are skipped, the first: %s", skipped,
                firstSkipped.c_str());
  }
  // Alerts can be turned away twice, by the local map and by the engine, and both counts go into
  // the one message below.
  if (!alerts.empty()) over += AlertEngine_Instance().AddWarnCodes(alerts);
  if (over > 0) {
    Log_Default("LoadWarnSettings", "%zu alerts beyond the %zu kept are not loaded", over, kMaxWarnCodes);
  }
  return true;
}

bool SaveWarnSettings() {
  WarnCodeMap alerts;
  AlertEngine_Instance().CopyWarnCodes(alerts);
  Json::Value root(Json::objectValue);
  Json::Value& data = root["data"] = Json::Value(Json::arrayValue);
  // The map key is not written separately, because each alert's text begins with its own code and
  // loading takes the key from there.
  for (const auto& [code, setting] : alerts) data.append(WarnText(setting));
  return WriteObject("SaveWarnSettings", UserFile(kWarnFileIndex), root);
}

bool LoadRadarSettings() {
  Json::Value root;
  if (!ReadObject("LoadRadarSettings", UserFile(kRadarFileIndex), root)) return false;
  RadarSetting setting;
  setting.vecSwitch = DigitsOf(TextOf(root["radarSwitch"]));
  setting.vecOtherSet = DigitsOf(TextOf(root["otherSet"]));
  setting.vecMonitorRange = DigitsOf(TextOf(root["monitorRange"]));
  std::vector<std::string> pieces;
  Str_Split("/", TextOf(root["radarData"]), pieces);
  for (const std::string& piece : pieces) {
    // Saving ends the list with a slash, so "3/5/" must give two values and not a third, empty one
    // read as 0.
    if (!piece.empty()) setting.vecData.push_back(IntOf(piece));
  }
  // Checked before the engine is touched: a list of the wrong length leaves the running radar
  // settings as they are.
  if (!setting.HasValidSizes()) {
    Log_Default("LoadRadarSettings", "radar lists of %zu, %zu, %zu and %zu values (not 15, 5, 4, 4): ignored",
                setting.vecSwitch.size(), setting.vecData.size(), setting.vecOtherSet.size(),
                setting.vecMonitorRange.size());
    return false;
  }
  setting.strMarker = TextOf(root["marker"]);
  pieces.clear();
  Str_Split("/", TextOf(root["selfBreed"]), pieces);
  for (const std::string& code : pieces) {
    if (code.empty()) continue;
    InstrumentDetailInfo info;
    // Only codes are in the file; the Chinese name is looked up again at each load.
    CFuturesInstrumentInfo::GetCodeInfo(code, info);
    setting.vecSelfBreed.emplace_back(info.strInstrumentNameCh, code);
  }
  AlertEngine& engine = AlertEngine_Instance();
  // The lists go in before the switch, so that the radar is not turned on over its former setting.
  engine.Radar_SetSetting(setting);
  engine.SetRadarEnabled(IntOf(TextOf(root["radarEnable"])) != 0);
  return true;
}

bool SaveRadarSettings() {
  AlertEngine& engine = AlertEngine_Instance();
  RadarSetting setting;
  engine.Radar_GetSetting(setting);
  Json::Value root(Json::objectValue);
  root["radarSwitch"] = DigitsText(setting.vecSwitch);
  std::string data;
  // These values may have more than one digit, hence the separators that the switch lists do
  // without.
  for (int v : setting.vecData) data += std::to_string(v) + "/";
  root["radarData"] = data;
  root["otherSet"] = DigitsText(setting.vecOtherSet);
  root["monitorRange"] = DigitsText(setting.vecMonitorRange);
  root["marker"] = setting.strMarker;
  std::string codes;
  for (const auto& [name, code] : setting.vecSelfBreed) codes += code + "/";
  root["selfBreed"] = codes;
  root["radarEnable"] = engine.IsRadarEnabled() ? "1" : "0";
  return WriteObject("SaveRadarSettings", UserFile(kRadarFileIndex), root);
}

bool EnsureOrderSoundFile() {
  const std::string path = UI_GetUserSettingFile(kOrderSoundFileIndex);
  if (path.empty()) return false;
  // The values read go into a local and are dropped; the caller gets only LoadFile's result. The
  // path is passed without the install folder, unlike those from UserFile.
  OrderSoundSetting setting;
  CSetOrderSoundFileToJson file;
  return file.LoadFile(OrderSoundKeyTable, path, &setting);
}
