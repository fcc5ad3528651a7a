/*
 * Keeps an indicator's line colours, styles, widths and parameter values in one JSON file per
 * indicator name. IndexProperty_Apply copies a readable file into the indicator's own arrays, or
 * creates the file from the indicator when none exists; IndexProperty_Save writes the current
 * values over whatever is there. Both get the path from FilePath first, and an empty path ends the
 * call before any read or write.
 */
#include "workspace/index_property.h"

#include <json/value.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "json_read.h"
#include "platform/fileio.h"

using namespace workspace_json;

namespace {

// When no target qualifies, nothing is written, so an existing file keeps its old lines and its
// old parameters too.
IndexPropertySave WriteFile(const IndicatorInfo& indicator, const std::string& path) {
  Json::Value lines(Json::arrayValue);
  for (int i = 0; i < indicator.nArryTargetSize; ++i) {
    const IndicatorProperty& t = indicator.arryTarget[i];
    const int style = static_cast<int>(t.lstyle);
    if (static_cast<int>(t.targetStyle) != 1 || (style != 0 && style != 1 && style != 7)) continue;
    const auto colour = static_cast<unsigned long>(t.lcolor);
    Json::Value e;
    // The lowest byte is red: 0x030201 is stored as R 1, G 2, B 3, and ApplyFile rebuilds it as 1
    // + 2*256 + 3*65536.
    e["1-R"] = static_cast<int>(colour & 0xFF);
    e["2-G"] = static_cast<int>((colour >> 8) & 0xFF);
    e["3-B"] = static_cast<int>((colour >> 16) & 0xFF);
    e["lstyle"] = style;
    e["lwidth"] = t.lwidth;
    e["name"] = t.name;
    lines.append(e);
  }
  if (lines.empty()) return IndexPropertySave::NoStyledLine;
  std::string params;
  // Values 5 and 10 become "5.000000|10.000000"; digits past the sixth decimal are lost on a save
  // and reload.
  for (int j = 0; j < indicator.nArryParSize; ++j) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", indicator.arryPar[j].par);
    if (j) params += '|';
    params += text;
  }
  Json::Value root(Json::objectValue);
  root[indicator.name] = lines;
  root["param"] = params;
  if (!Json_WriteFile(path, root)) {
    Log_Default("IndexProperty_Save", "cannot write %s", path.c_str());
    return IndexPropertySave::Refused;
  }
  return IndexPropertySave::Written;
}

// The file's path ("" with a line in the default log for a name that is not
// a plain file name); the folder is made.
std::string FilePath(const std::string& name, const char* caller) {
  if (!plat::IsPlainName(name)) {
    Log_Default(caller, "indicator name is not a file name: %s", name.c_str());
    return {};
  }
  const std::filesystem::path folder = File_GetInstallDir() + "/config/IndexProperty";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return (folder / (name + ".json")).string();
}

// Lines are matched by target name, not by position, and a later entry of the same name overrides
// an earlier one. Targets without an entry keep what they had.
void ApplyFile(IndicatorInfo& indicator, const Json::Value& root) {
  const Json::Value& lines = root[indicator.name];
  for (int i = 0; i < indicator.nArryTargetSize && lines.isArray(); ++i) {
    IndicatorProperty& t = indicator.arryTarget[i];
    for (const Json::Value& e : lines) {
      if (!e.isObject() || TextOf(e["name"]) != t.name) continue;
      t.lcolor = static_cast<long>(IntOf(e["1-R"]) + IntOf(e["2-G"]) * 256 + IntOf(e["3-B"]) * 65536);
      t.lstyle = static_cast<LINE_TYPE>(IntOf(e["lstyle"]));
      t.lwidth = static_cast<unsigned>(IntOf(e["lwidth"]));
    }
  }
  const std::string params = TextOf(root["param"]);
  if (params.empty()) return;
  std::size_t start = 0;
  for (int j = 0; j < indicator.nArryParSize; ++j) {
    // For "5|10" the first round finds the bar at 1 and reads "5"; the second starts at 2, finds
    // no bar and reads to the end, "10". Parameters beyond the last field keep their values, while
    // an empty field reads as 0.
    const std::size_t bar = params.find('|', start);
    indicator.arryPar[j].par = std::strtod(params.substr(start, bar - start).c_str(), nullptr);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
}

}  // namespace

bool IndexProperty_Apply(IndicatorInfo& indicator) {
  const std::string path = FilePath(indicator.name, "IndexProperty_Apply");
  if (path.empty()) return false;
  std::error_code ec;
  // With no file yet, the indicator's present values become the file and the indicator itself is
  // unchanged.
  if (!std::filesystem::exists(path, ec)) return WriteFile(indicator, path) == IndexPropertySave::Written;
  Json::Value root;
  if (!Json_ReadFile(path, root) || !root.isObject()) return false;
  ApplyFile(indicator, root);
  return true;
}

IndexPropertySave IndexProperty_Save(const IndicatorInfo& indicator) {
  const std::string path = FilePath(indicator.name, "IndexProperty_Save");
  if (path.empty()) return IndexPropertySave::Refused;
  return WriteFile(indicator, path);
}
