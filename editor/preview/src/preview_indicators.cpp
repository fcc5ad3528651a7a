// PreviewIndicatorList_Read: see preview_indicators.h.
#include "preview/preview_indicators.h"

#include "foundation/install.h"
#include "platform/json.h"

std::vector<std::string> PreviewIndicatorList_Read() {
  std::vector<std::string> names;
  const std::optional<std::string> text = File_ReadWholeFile(File_GetInstallDir() + "config/PreviewIndicator.json");
  Json::Value root;
  if (!text || !plat::ParseJsonObject(*text, root)) return names;
  const Json::Value& array = root["array"];
  if (!array.isArray()) return names;
  for (const Json::Value& entry : array)
    if (entry.isObject() && entry["key"].isString()) names.push_back(entry["key"].asString());
  return names;
}
