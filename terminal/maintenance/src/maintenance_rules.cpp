/*
 * Holds the rules behind the maintenance pages as free functions without widgets: texts, the
 * folders to clean, the mail recipient file and the choice of a rollback version. The pages call
 * them on the window thread. Install directories are joined to names directly, so they must end in
 * a slash.
 */
#include "maintenance/maintenance_rules.h"

#include <json/value.h>

#include <cstdio>

#include "foundation/backup.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/pathutil.h"
#include "foundation/programs.h"
#include "trading/trade_env.h"

// A path such as /opt/suite/Dedizirez_SP gives the text for foreign futures.
std::string About_MarketKindText(const std::string& programPath) {
  return Sys_IsSpProgramPath(programPath) ? "国外期货" : "国内期货";
}

// Built on first use and then shared: nine letters with two folders each, plus one, make 19
// entries.
const std::vector<std::string>& HisData_CleanList() {
  // Each period's folder and the kept joined copies of its long histories.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> folders;
    for (const char letter : {'d', 'f', 'h', 'm', 'q', 's', 't', 'w', 'y'}) {
      folders.push_back(std::string("hisdata/") + letter);
      // Listed on its own because emptying a folder leaves its subfolders alone.
      folders.push_back(std::string("hisdata/") + letter + "/joined");
    }
    folders.push_back("update/code");
    return folders;
  }();
  return list;
}

// The flags go up after the folders are emptied, so whoever sees a flag finds the old files
// already handled. In playback the files go but no flag is raised.
void HisData_Clean(bool inPlayback) {
  File_EmptyFolders(HisData_CleanList());
  if (!inPlayback) {
    bReloadNoteList = true;
    bReloadMoneyCurve = true;
  }
}

std::string MailRecipients_Path(const std::string& installDir, const std::string& userId) {
  return installDir + "user/" + userId + "/MsgCtrlNotifyList.json";
}

std::string MailRecipients_Load(const std::string& installDir, const std::string& userId) {
  // The id becomes a folder name, so it is checked before a path is built from it.
  if (!File_IsPlainName(userId)) return {};
  const std::string path = MailRecipients_Path(installDir, userId);
  Json::Value root;
  if (!Json_ReadFile(path, root)) {
    // Only a missing file is created. One that exists but cannot be read is left as it is, and the
    // list comes back empty.
    if (!File_IsPathExist(path)) {
      File_CreateDirectories(installDir + "user/" + userId);
      Json_CreateEmptyFile(path);
    }
    return {};
  }
  // isObject comes first, because looking up a name in another kind of JSON value throws.
  return root.isObject() && root[userId].isString() ? root[userId].asString() : std::string();
}

// Sets just this user's member, so entries of other users in the file stay.
bool MailRecipients_Save(const std::string& installDir, const std::string& userId, const std::string& text) {
  if (!File_IsPlainName(userId)) return false;
  File_CreateDirectories(installDir + "user/" + userId);
  return JsonConfigFile(MailRecipients_Path(installDir, userId)).SetString(userId, text);
}

// With 1.0.6 installed and backups 1.0.9, 1.0.2 and 1.0.5, the offer is 1.0.5: the newest below
// the installed one.
std::optional<std::string> Rollback_OfferedVersion(const std::string& installDir) {
  const std::string update = installDir + "config/update.json";
  std::string installed;
  if (!File_IsPathExist(update)) Json_CreateEmptyFile(update);
  JsonFileReader(update).GetString(installed, "Ver");
  BackupInterface backup;
  backup.SetRootDir(installDir);
  std::string version;
  const bool found = backup.GetLatestBackup(version, installed) == BackupInterface::kFound;
  backup.Close();
  if (!found || version.empty()) return std::nullopt;
  return version;
}

std::string Rollback_TipText(const std::optional<std::string>& version) {
  return version ? "可以恢复到版本：" + *version : std::string("没有可以恢复的版本！");
}

std::string Rollback_Question(const std::string& version) {
  return "确定恢复到版本" + version + "？相关程序将会关闭，等待期间请不要做任何操作。";
}

