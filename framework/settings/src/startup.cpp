// The settings start-up and the update-file check.
#include "settings/startup.h"

#include <json/json.h>

#include <map>
#include <memory>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/configrefresh.h"
#include "marketdata/contracts.h"
#include "platform/ini.h"
#include "platform/json.h"

namespace {

// Data-file table entries the check names.
constexpr int kUpdateTimeList = 3;
// The most of the update-time list read (its download's bound): 1 MiB.
constexpr std::uint64_t kUpdateListBytes = std::uint64_t{1} << 20;

// page -> data-file table entry of the file it delivers.
const std::map<std::string, int>& PageFiles() {
  static const std::map<std::string, int> pages = {
      {"RecGoods.ashx", 0}, {"RecWorkList.ashx", 1}, {"RecContractDay.ashx", 10}, {"Domainlist.ashx", 7}};
  return pages;
}

// The history cache folders, emptied at every start ("t", the ticks, is kept).
const std::vector<std::string>& HistoryCacheFolders() {
  static const std::vector<std::string> folders = {"hisdata/d", "hisdata/f", "hisdata/h", "hisdata/m",
                                                   "hisdata/q", "hisdata/s", "hisdata/w", "hisdata/y"};
  return folders;
}

// page -> update time of an update-time list; elements whose members are not
// texts are left out. False when the text does not parse.
bool ReadUpdateTimes(const std::string& text, std::map<std::string, std::string>& out) {
  Json::Value root;
  if (!plat::ParseJsonObject(text, root)) return false;
  const Json::Value& data = root["data"];
  if (!data.isArray()) return true;
  for (const Json::Value& item : data) {
    if (!item.isObject() || !item["page"].isString() || !item["update"].isString()) continue;
    out[item["page"].asString()] = item["update"].asString();
  }
  return true;
}

bool ConfigNamesBusinessServer() {
  const std::string ini = Path_GetConfigIniPath();
  return !ini.empty() && !plat::ReadIniValue(ini, "BusinessServer", "IP").empty();
}

}  // namespace

void UI_FileSettingInit(const std::string& businessHost) {
  Log_Default("UI_FileSettingInit", "UI_FileSettingInit\n");
  File_Init(&File_TerminalDataFiles());
  // A server named in config.ini is the installation's own choice.
  if (!ConfigNamesBusinessServer()) File_SetBusinessServer(businessHost, "80");
  File_InitSysSet();
  File_SetSystemType(0);
  CFuturesInstrumentInfo::WebApiPaths_Init();
}

UpdateFileCheck UI_NeedToUpdateFile() {
  UpdateFileCheck result;
  File_EmptyFolders(HistoryCacheFolders());

  std::map<std::string, std::string> local, net;
  std::string text;
  if (File_IsExistByIndex(kUpdateTimeList) && File_ReadFileByIndex(text, kUpdateTimeList, kUpdateListBytes)) {
    Log_Default("UI_NeedToUpdateFile", "FILE_UPDATE_TIME 本地内容 %s\n", text.c_str());
    ReadUpdateTimes(text, local);
  }
  // A failed download keeps the local list: then the lists agree.
  CFuturesInstrumentInfo::DownloadUpdateTimeList();
  text.clear();
  File_ReadFileByIndex(text, kUpdateTimeList, kUpdateListBytes);
  Log_Default("UI_NeedToUpdateFile", "FILE_UPDATE_TIME 网络内容 %s\n", text.c_str());
  if (ReadUpdateTimes(text, net)) {
    for (const auto& [page, update] : net) {
      const auto mine = local.find(page);
      const std::string localUpdate = mine == local.end() ? std::string() : mine->second;
      if (!(localUpdate < update)) continue;
      const auto file = PageFiles().find(page);
      const std::string name = file == PageFiles().end() ? std::string() : File_GetFileNameByIndex(file->second);
      Log_Default("UI_NeedToUpdateFile", "删除update 文件%s\n", name.c_str());
      if (!name.empty() && File_DeleteFile(name)) result.deleted.push_back(name);
    }
  }
  result.configRefreshed = Data_DownloadConfigFiles();
  return result;
}
