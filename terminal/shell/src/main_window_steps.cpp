#include "shell/main_window_steps.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "foundation/install.h"
#include "foundation/loginstate.h"
#include "foundation/programs.h"
#include "foundation/text.h"
#include "platform/ini.h"
#include "platform/ipc.h"
#include "platform/fileio.h"
#include "marketdata/contracts.h"
#include "settings/groups.h"
#include "settings/setfiletojson.h"
#include "settings/strategysettings.h"
#include "shell/login_flow.h"
#include "shell/startup.h"

namespace {
constexpr int kCapitalDefault = 100000;
constexpr int kCapitalMax = 1000000000;
constexpr int kCapitalFileIndex = 7;  // "CapitalManage.json"
std::atomic<int> g_playbackCapital{kCapitalDefault};
}  // namespace

int Shell_GetPlaybackInitCapital() { return g_playbackCapital.load(); }
void Shell_SetPlaybackInitCapital(int capital) { g_playbackCapital = capital; }

int Shell_ClampPlaybackCapital(long long capital) {
  return capital < kCapitalDefault || capital > kCapitalMax ? kCapitalDefault : static_cast<int>(capital);
}

int Shell_ReadPlaybackInitCapital() {
  int capital = 0;
  CCapitalManageFileToJson file;
  const std::string path = UI_GetUserSettingFile(kCapitalFileIndex);
  if (!path.empty()) file.LoadFile(CapitalManageKeyTable, path, &capital);
  capital = Shell_ClampPlaybackCapital(capital);
  Shell_SetPlaybackInitCapital(capital);
  return capital;
}

bool SavePlaybackCapital() {
  int capital = 0;
  CCapitalManageFileToJson file;
  const std::string path = UI_GetUserSettingFile(kCapitalFileIndex);
  if (path.empty() || !file.LoadFile(CapitalManageKeyTable, path, &capital)) return false;
  capital = Shell_GetPlaybackInitCapital();
  return file.SaveData();
}

std::string Shell_ColorSchemePath() {
  const std::string config = File_GetInstallDir() + "config/";
  const std::string type = plat::ReadIniValue(config + "schemeType.ini", "SchemeType", "type", "0");
  // Read as the ini reader of the old terminal did: the leading whole number, 0 for none.
  const bool second = std::strtoll(type.c_str(), nullptr, 10) != 0;
  return config + (second ? "colorScheme2.ini" : "colorScheme1.ini");
}

std::string Shell_MessageCentreTitle() {
  return Sys_MessageCentreTitle(UI_CustomBrandInfo().strSoftName);
}

bool MsgCenter_SendUserName() {
  return plat::IpcSend(Shell_MessageCentreTitle(), kMsgCenterUserNotice,
                       Str_Utf8ToGbk(CFuturesInstrumentInfo::GetUserId()));
}

void Shell_DeleteOldDebugLogs(const std::string& userId) {
  if (!userId.empty() && !plat::IsPlainName(userId)) return;
  const std::string folder = File_GetInstallDir() + "system/error/";
  for (const std::string& name : {std::string("debug_notify_hub.log"), std::string("debug_policy_sync.log"),
                                 std::string("update_api_release_log.log"), "OnlineReqeust" + userId + ".log"})
    std::remove((folder + name).c_str());
}

bool Shell_NormaliseAutoTradeFile() {
  AutoTradeParam param;
  CAutoTradeFileToJson file;
  const std::string path = UI_GetAutoTradeGlobalConfigFile();
  if (path.empty() || !file.LoadFile(AutoTradeKeyTable, path, &param)) return false;
  return file.SaveData();
}

int Shell_ReportLogout(const std::string& userId) { return User_ReportLoginStatus(-1, userId, UI_BrandAppName()); }

void Shell_DeleteLoginMarkers(const std::string& userId) {
  if (!plat::IsPlainName(userId)) return;  // an id is one folder name, never a path
  std::remove(Login_GetMarkFilePath(userId).c_str());
  std::remove(Login_GetPidFilePath(userId).c_str());
}
