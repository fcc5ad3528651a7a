// The cloud backup of a user's configuration folder ("user/<id>/") on the
// business web server's file service: uploaded as a zip archive at exit when
// the settings changed, restored at login when the server holds another
// backup than the one this computer is in step with.
//
// "user/<id>/uploadtime.log" holds the server time of the backup the computer
// is in step with (one decimal number; "0" when missing or empty). It is
// written only after a confirmed upload or a complete restore, so a failed
// transfer is tried again next time. A restored archive is unpacked into a
// staging folder first, and only its entries below "user/<id>/" reach the
// installation: an archive with "..", absolute names or links is refused
// whole, and entries elsewhere (programs, modules) are never applied. Files
// whose path contains "tradeData.db" are neither uploaded nor restored, and
// neither are the computer's own state files (uploadtime.log,
// configModify.txt). The credential is never logged or written to disk.
#pragma once

#include <string>

// The parsed backup list ("system/error/ConfigCloud.json"):
// {"list":[{"uptime":"<seconds>","clname":"<file>"}, ...]}.
class CloudFileList {
 public:
  void SetUserId(const std::string& userId) { m_userId = userId; }
  // Reads the list: the newest backup is the first element with the greatest
  // "uptime" above 0. True when the list was read and its newest time differs
  // from the local upload time; false when it cannot be read or is in step.
  bool Load(const std::string& listPath);
  // The local upload time as decimal text ("0" when missing or empty).
  std::string ReadUploadTime() const;
  // Replaces uploadtime.log with the text and a line end (crash-safe).
  bool WriteUploadTime(const std::string& time) const;

  const std::string& NewestFileName() const { return m_newestFileName; }
  int NewestTime() const { return m_newestTime; }

 private:
  std::string m_newestFileName;
  int m_newestTime = 0;
  std::string m_userId;
};

class ConfigCloud {
 public:
  // Reads the business web server from the server table, stores the user and
  // the credential (wiped from memory when the object goes) and creates the
  // staging folders "system/FileSnap/user/<id>/" and "system/temp/user/<id>/".
  ConfigCloud(const std::string& userId, const std::string& credential);
  ~ConfigCloud();
  ConfigCloud(const ConfigCloud&) = delete;
  ConfigCloud& operator=(const ConfigCloud&) = delete;

  // The user, the credential, the two request codes (settings "UpFileCode1",
  // "UpFileCode2" of config/sysset.json, default "000") and the folder kind "user".
  void SetUserInfo(const std::string& userId, const std::string& credential,
                   const std::string& code1, const std::string& code2,
                   const std::string& folderKind);

  // At login: restores the server's newest backup when the computer is out of
  // step. True when it is in step afterwards (nothing to do, or restored);
  // false when the list or the backup could not be had or applied.
  bool DownLoadServerCfg();
  // At exit: when the user's settings are marked modified, uploads them and,
  // once the server confirmed, records the backup's server time and clears
  // the modified mark (which stays set when the upload fails). Empties
  // "system/temp/" in every case. True when nothing was to be sent or the
  // upload was confirmed.
  bool UpLoadLocalCfg();

  // Fetches the backup list (a failed request is no list: an earlier list
  // file is not used). True, with the newest backup's file name and time,
  // when the server's newest backup differs from the local upload time.
  bool CheckNeedUpdate(std::string& fileName, std::string& time);
  // Downloads one backup archive to "system/temp/<installation folder name>.zip".
  bool DownloadConfigZip(const std::string& fileName);
  // True when the server answers that the last upload arrived (a reply
  // beginning with "ok").
  bool ConfirmUpload();

  std::string GetUserId() const { return m_userId; }
  std::string GetCredential() const { return m_credential; }
  std::string GetCode1() const { return m_code1; }
  std::string GetCode2() const { return m_code2; }
  std::string GetFolderKind() const { return m_folderKind; }
  std::string GetServerHost() const { return m_host; }

 private:
  // -1: no list; 0: in step (or nothing stored); 1: the newest backup differs.
  int CheckList(std::string& fileName, std::string& time);
  bool RestoreArchive(const std::string& archive);

  std::string m_listFileName = "ConfigCloud.json";
  std::string m_host;
  int m_port = 0;
  std::string m_userId;
  std::string m_credential;
  std::string m_code1;
  std::string m_code2;
  std::string m_folderKind;
};

// Empties "system/FileSnap/" of the installation folder.
void File_ClearFileSnapDir();
// Empties it and copies "user/<id>/" with its sub-folders into
// "system/FileSnap/user/<id>/"; false for an id that is not a plain name.
bool File_SnapUserConfig(const std::string& userId);
