// The cloud backup of the user's configuration folder.
#include "foundation/configcloud.h"

#include <json/json.h>
#include <stdlib.h>
#include <string.h>

#include <climits>
#include <filesystem>

#include "foundation/debugtrace.h"
#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/text.h"
#include "foundation/upfile.h"
#include "foundation/upload.h"
#include "foundation/userdata.h"
#include "foundation/zipdir.h"
#include "platform/fileio.h"

namespace fs = std::filesystem;

namespace {

// Backs up one user's settings folder to the business server as a zip and brings it back.
// CheckList downloads the server's list, and CloudFileList compares its newest time with the one
// recorded in the user folder; a difference makes DownLoadServerCfg fetch the archive and
// RestoreArchive unpack it. UpLoadLocalCfg goes the other way when the settings-changed flag is
// set: snapshot, zip, send, confirm. Both record the server's time only after success, which keeps
// the same archive from being fetched again. The user id becomes a folder name, so it must be a
// plain name.
constexpr const char* kTradeDatabase = "tradeData.db";
constexpr const char* kUploadName = "qrx_cfg.zip";
// Files of the user folder that describe this computer's own state.
constexpr const char* kLocalStateFiles[] = {"uploadtime.log", "configModify.txt"};

// clear() alone leaves the characters in memory; explicit_bzero overwrites them first and is not
// optimised away.
void Wipe(std::string& text) {
  if (!text.empty()) ::explicit_bzero(text.data(), text.size());
  text.clear();
}

std::string ListPath(const std::string& listFileName) {
  return Path_JoinErrorFilePath(File_GetInstallDir(), listFileName);
}

// A path below "user/<id>/" (relative, '/'-separated) that a restore applies.
bool IsRestorable(const std::string& relative) {
  // The database name is matched anywhere, so "sub/tradeData.db-journal" is held back too. The
  // state files are matched as whole paths, so only those directly in the user folder are.
  if (relative.find(kTradeDatabase) != std::string::npos) return false;
  for (const char* name : kLocalStateFiles)
    if (relative == name) return false;
  return true;
}

// Removes the computer's own state files from a snapshot of the user folder.
void DropLocalStateFiles(const std::string& userFolder) {
  std::error_code ec;
  for (const char* name : kLocalStateFiles) fs::remove(fs::path(userFolder) / name, ec);
}

// A folder of one upload's own beside the user's temporary archive name,
// removed with everything in it when the upload ends: two installations (or
// two programs) uploading at the same time never zip into, send or remove
// each other's archive. `archive` is "" when no folder could be made.
class UploadArchive {
 public:
  UploadArchive() {
    const fs::path shared(Path_GetCloudZipUploadPath());
    std::string folder = (shared.parent_path() / "upload-XXXXXX").string();
    // mkdtemp replaces the six X in the string itself. On failure m_folder stays empty and the
    // destructor removes nothing.
    if (::mkdtemp(folder.data()) == nullptr) return;
    m_folder = folder;
    archive = (fs::path(folder) / shared.filename()).string();
  }
  ~UploadArchive() {
    std::error_code ec;
    if (!m_folder.empty()) fs::remove_all(m_folder, ec);
  }
  // A copy's destructor would remove the folder while the other object still uses it.
  UploadArchive(const UploadArchive&) = delete;
  UploadArchive& operator=(const UploadArchive&) = delete;

  std::string archive;

 private:
  std::string m_folder;
};

}  // namespace

// ---- CloudFileList ----

bool CloudFileList::Load(const std::string& listPath) {
  m_newestFileName.clear();
  m_newestTime = 0;
  Json::Value root;
  if (!Json_ReadFile(listPath, root) || !root.isObject()) return false;
  const Json::Value& list = root["list"];
  if (!list.isArray()) return false;
  for (const Json::Value& item : list) {
    if (!item.isObject()) continue;
    const Json::Value& uptime = item["uptime"];
    // The time may come as text or as a number; other types, and numbers above INT_MAX, count as 0
    // and so cannot become the newest.
    const int time = uptime.isString() ? Str_LeadingDigitsToInt(uptime.asString())
                     : uptime.isIntegral() && uptime.asLargestInt() <= INT_MAX
                         ? static_cast<int>(uptime.asLargestInt())
                         : 0;
    if (time > m_newestTime) {
      m_newestTime = time;
      m_newestFileName = item["clname"].isString() ? item["clname"].asString() : std::string();
    }
  }
  // True when the times differ, not only when the server's is later. An empty list also differs
  // from a recorded time (0 against 500, say), so CheckList tests NewestTime() as well.
  return m_newestTime != Str_LeadingDigitsToInt(ReadUploadTime());
}

// Gives the first word of the log file, so blanks and line ends around the number do not matter;
// "0" when the id is not a plain name or the file is missing or blank.
std::string CloudFileList::ReadUploadTime() const {
  std::string text;
  if (!File_IsPlainName(m_userId) ||
      !File_ReadFileToString(text, Path_JoinUploadTimeLog(File_GetInstallDir(), m_userId)))
    return "0";
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "0";
  return text.substr(start, text.find_first_of(" \t\r\n", start) - start);
}

bool CloudFileList::WriteUploadTime(const std::string& time) const {
  if (!File_IsPlainName(m_userId)) return false;
  return File_WriteTextLine(Path_JoinUploadTimeLog(File_GetInstallDir(), m_userId), time);
}

// ---- folders ----

void File_ClearFileSnapDir() { File_DeleteDirTree(Path_JoinFileSnapDir(File_GetInstallDir())); }

bool File_SnapUserConfig(const std::string& userId) {
  if (!File_IsPlainName(userId)) return false;
  const std::string base = File_GetInstallDir();
  // Without this, files the user has deleted since an earlier snapshot would go into the new
  // archive.
  File_ClearFileSnapDir();
  File_CreateDirectories(Path_JoinFileSnapUserDir(base));
  const std::string source = Path_JoinUserDir(base) + userId;
  if (!File_IsDirectory(source)) return false;
  File_CopyDirTree(source, Path_JoinFileSnapUserDir(base) + userId);
  return true;
}

// ---- ConfigCloud ----

ConfigCloud::ConfigCloud(const std::string& userId, const std::string& credential) {
  File_GetSeverValue(m_host, m_port, SERVER_BUSINESS);
  SetUserInfo(userId, credential, UpFile_GetRequestCode(1), UpFile_GetRequestCode(2), "user");
  if (File_IsPlainName(m_userId)) {
    const std::string base = File_GetInstallDir();
    File_CreateDirectories(Path_JoinFileSnapUserDir(base) + m_userId);
    File_CreateDirectories(Path_JoinTempUserDir(base) + m_userId);
  }
}

ConfigCloud::~ConfigCloud() { Wipe(m_credential); }

void ConfigCloud::SetUserInfo(const std::string& userId, const std::string& credential,
                              const std::string& code1, const std::string& code2,
                              const std::string& folderKind) {
  m_userId = userId;
  // The operations hand in the member itself: wiping it first would send an
  // empty credential.
  if (&credential != &m_credential) {
    // Overwritten before the assignment, which may move to a new buffer and leave the old
    // credential in freed memory.
    Wipe(m_credential);
    m_credential = credential;
  }
  m_code1 = code1;
  m_code2 = code2;
  m_folderKind = folderKind;
}

// Returns -1 when no list could be fetched, 0 when there is nothing to restore, and 1 when the
// newest archive differs from the recorded one; only then are fileName and time set.
int ConfigCloud::CheckList(std::string& fileName, std::string& time) {
  if (!File_IsPlainName(m_userId)) return -1;
  std::string path;
  UpFile_GetUpdateFileListUrl(path, m_userId, m_folderKind);
  // The list file is replaced only by a whole reply; without one there is no list.
  if (!HttpDownloadFile(m_host, m_port, path.substr(1), Path_GetErrorFilePath(m_listFileName), 6,
                        kHttpShortAnswerBytes))
    return -1;
  CloudFileList list;
  list.SetUserId(m_userId);
  if (!list.Load(ListPath(m_listFileName)) || list.NewestTime() <= 0) return 0;
  fileName = list.NewestFileName();
  time = std::to_string(list.NewestTime());
  Debug_OutputLine("qrxdebug:need update config file");
  return 1;
}

bool ConfigCloud::CheckNeedUpdate(std::string& fileName, std::string& time) {
  return CheckList(fileName, time) == 1;
}

bool ConfigCloud::DownloadConfigZip(const std::string& fileName) {
  std::string path;
  UpFile_GetDownFileUrl(path, fileName, m_userId, m_folderKind);
  // UpLoadLocalCfg deletes this folder when it ends, so it is made again here.
  File_CreateDirectories(Path_JoinSystemTempDir(File_GetInstallDir()));
  // An archive holds no more than may be unpacked from it.
  return HttpDownloadFile(m_host, m_port, path.substr(1), Path_GetCloudZipTempRelPath(), 6, File_MaxUnpackedBytes());
}

bool ConfigCloud::ConfirmUpload() {
  std::string path;
  UpFile_GetUpdateReturnUrl(path, m_userId, m_folderKind);
  std::string reply;
  if (!Http_GetHostPath(m_host, m_port, path.substr(1), reply, kHttpShortAnswerBytes)) return false;
  // Only the first two characters count: "ok 1" passes, "OK" or an empty reply does not.
  return reply.compare(0, 2, "ok") == 0;
}

// Unpacks into a staging folder, then copies only this user's files over the live ones; files the
// archive lacks are kept. A file that fails does not stop the others, and nothing is rolled back.
// The false result keeps the caller from recording the time, so a later call can restore again.
bool ConfigCloud::RestoreArchive(const std::string& archive) {
  const std::string base = File_GetInstallDir();
  const std::string tempDir = Path_JoinSystemTempDir(base);
  File_CreateDirectories(tempDir);
  std::string staging = tempDir + "restore-XXXXXX";
  if (!::mkdtemp(staging.data())) return false;
  bool complete = false;
  const int unzipped = File_UnzipToDir(archive, staging);
  if (unzipped != UNZIP_OK) {
    Log_Default("ConfigCloud::DownLoadServerCfg", "备份文件无法解压 result=%d\r\n", unzipped);
  } else {
    complete = true;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string relative = fs::relative(it->path(), staging, ec).generic_string();
      // The closing slash matters: for id "12" the prefix "user/12/" does not match
      // "user/123/a.ini".
      const std::string ownPrefix = "user/" + m_userId + "/";
      if (relative == "user" || relative == "user/" + m_userId) continue;
      if (relative.compare(0, ownPrefix.size(), ownPrefix) != 0) {
        Log_Default("ConfigCloud::DownLoadServerCfg", "备份文件中的 %s 不属于用户文件夹，未恢复\r\n",
                    relative.c_str());
        // Passing over the whole folder gives one log line instead of one for each file in it.
        if (it->is_directory(ec)) it.disable_recursion_pending();
        continue;
      }
      const std::string inUser = relative.substr(ownPrefix.size());
      const std::string target = base + relative;
      if (it->is_directory(ec)) {
        File_CreateDirectories(target);
      } else if (it->is_regular_file(ec) && IsRestorable(inUser)) {
        File_CreateDirectories(fs::path(target).parent_path().string());
        const auto data = plat::ReadWholeFile(it->path().string());
        if (!data || !plat::WriteFileAtomic(target, *data)) complete = false;
      }
    }
    if (ec) complete = false;
  }
  // This error code is separate from `complete`: a staging folder that cannot be removed does not
  // make the restore fail.
  std::error_code ec;
  fs::remove_all(staging, ec);
  return complete;
}

bool ConfigCloud::DownLoadServerCfg() {
  SetUserInfo(m_userId, m_credential, m_code1, m_code2, m_folderKind);
  std::string fileName, time;
  const int state = CheckList(fileName, time);
  // State 0 is a success with nothing to do, -1 a failure.
  if (state <= 0) return state == 0;
  {
    ExecTimeTrace trace("_DownloadConfigZipFileFromSrv");
    if (!DownloadConfigZip(fileName)) {
      Log_Default("ConfigCloud::DownLoadServerCfg", "下载配置备份失败\r\n");
      return false;
    }
  }
  const std::string archive = Path_GetCloudZipTempPath(File_GetInstallDir());
  bool restored;
  {
    ExecTimeTrace trace("ReleasePackage");
    restored = RestoreArchive(archive);
    std::error_code ec;
    fs::remove(archive, ec);
    Debug_OutputLine("qrxdebug:UnZipBackupFileToTmpDir");
  }
  if (!restored) return false;
  CloudFileList list;
  list.SetUserId(m_userId);
  // Written last and with the time from the list, so the next check finds no difference.
  return list.WriteUploadTime(time);
}

bool ConfigCloud::UpLoadLocalCfg() {
  SetUserInfo(m_userId, m_credential, m_code1, m_code2, m_folderKind);
  const std::string base = File_GetInstallDir();
  bool ok = true;
  // Without the changed flag nothing is sent and the result is true.
  if (File_IsPlainName(m_userId) && File_IsConfigModified(m_userId)) {
    Debug_OutputLine("qrxdebug:config file has been modified.preparing upload...");
    File_ClearFileSnapDir();
    const UploadArchive upload;
    const std::string& archive = upload.archive;
    ok = !archive.empty() && File_SnapUserConfig(m_userId);
    if (ok) {
      // Only the snapshot loses these files; the user's own folder keeps them.
      DropLocalStateFiles(Path_JoinFileSnapUserDir(base) + m_userId);
      ok = File_ZipDir(Path_JoinFileSnapDir(base), archive, kTradeDatabase);
    }
    if (ok) {
      std::string path;
      UpFile_GetUpdateFileUrl(path, m_code1, m_userId, m_credential, m_code2, m_folderKind);
      UploadFileRequest request;
      request.host = m_host;
      request.objectPath = path;
      request.localFile = archive;
      request.announcedName = kUploadName;
      const bool sent = Http_UploadFile(request, static_cast<std::uint16_t>(m_port));
      Debug_OutputLine("qrxdebug:upload url" + path.substr(0, path.find('?')));
      // The path was built with the credential, so this string and its copy in the request are
      // both overwritten.
      Wipe(path);
      Wipe(request.objectPath);
      ok = sent && ConfirmUpload();
    }
    if (ok) {
      Debug_OutputLine("qrxdebug:upload success.");
      std::string fileName, time;
      // The list is fetched again to learn the newest time after the upload. Without recording it,
      // the next download check would fetch this computer's own archive.
      if (CheckNeedUpdate(fileName, time)) {
        CloudFileList list;
        list.SetUserId(m_userId);
        list.WriteUploadTime(time);
      }
      Debug_OutputLine("qrxdebug:upload success. ");
      // A failed upload leaves the flag set, so the next call tries again.
      File_ClearConfigModify(m_userId);
    } else {
      Log_Default("ConfigCloud::UpLoadLocalCfg", "*************上传配置文件失败************\r\n");
    }
    File_ClearFileSnapDir();
  }
  File_DeleteDirTree(Path_JoinSystemTempDir(base));
  return ok;
}
