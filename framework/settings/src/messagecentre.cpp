#include "settings/messagecentre.h"

#include <json/value.h>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "settings/setfiletojson.h"

std::string MsgCentre_GetSettingPath() {
  const std::string userId = CFuturesInstrumentInfo::GetUserId();
  if (!Settings_IsSafeUserId(userId)) return {};
  return File_GetInstallDir() + "user/" + userId + "/messagecentre.json";
}

bool MsgCentre_IsPopupOn() {
  const std::string path = MsgCentre_GetSettingPath();
  Json::Value root;
  if (path.empty() || !Json_ReadFile(path, root) || !root.isObject()) return true;
  const Json::Value& flag = root["key_msg_popup"];
  return flag.isBool() || flag.isNumeric() ? flag.asBool() : false;
}

bool MsgCentre_SetPopup(bool flag) {
  const std::string path = MsgCentre_GetSettingPath();
  if (path.empty()) return false;
  Json::Value root(Json::objectValue);
  root["key_msg_popup"] = flag;
  if (Json_WriteFile(path, root)) return true;
  Log_Default("MsgCentre_SetPopup", "cannot write %s", path.c_str());
  return false;
}
