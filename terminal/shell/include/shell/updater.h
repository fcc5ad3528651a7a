// The updater client: before the login window opens, the start asks whether
// another version is published and, when one is, starts the installation's
// updater program and ends its own start.
//
// Files below the installation folder:
//   config/preupdate.json  "download_update_list_url" (the published list's
//                          address), "updater_module" (the updater program,
//                          a plain file name in the installation folder)
//   config/updater.json    the downloaded list, "strVer" the published version
//   config/update.json     written by the updater, "Ver" the installed version
//
// Only a list that was downloaded and names another version counts as an
// update: a missing list address, an unreadable file or a failed or timed-out
// download lets the start go on. All functions run on the calling thread and
// never throw.
#pragma once

#include <json/value.h>

#include <string>

// Time allowed for the whole download of the update list.
inline constexpr int kUpdaterTimeoutSeconds = 10;

class UpdaterInteface {
 public:
  virtual ~UpdaterInteface() = default;
  // 0: another version is published; 1: none (the same version, or the list
  // could not be had); 2: no update-list address is configured.
  virtual int CheckUpdate() = 0;
  // Starts the updater program; true when it was NOT started.
  virtual bool RunUpdater() = 0;
};

class UpdaterImpl : public UpdaterInteface {
 public:
  explicit UpdaterImpl(int timeoutSeconds = kUpdaterTimeoutSeconds) : m_timeoutSeconds(timeoutSeconds) {}
  int CheckUpdate() override;
  bool RunUpdater() override;

 private:
  int m_timeoutSeconds;
};

// Reads config/preupdate.json (written as "{}" and a line end when missing)
// and, when it names a list address, downloads the list into
// config/updater.json. True when no address is configured. `downloaded` (when
// given) says whether a fresh list was stored; a failed download keeps the
// previous file.
bool Updater_DownloadUpdateList(bool* downloaded = nullptr, int timeoutSeconds = kUpdaterTimeoutSeconds);

// True when the published "strVer" and the installed "Ver" differ (a file that
// cannot be read gives an empty text; two empty texts are equal).
bool Updater_IsNewVersion();

// One HTTP GET of `url` into `path` (replaced whole on success, kept on
// failure), at most 1 MiB (kHttpShortAnswerBytes). 0 on success, -1 on failure.
int Updater_DownloadFile(const std::string& url, const std::string& path,
                         int timeoutSeconds = kUpdaterTimeoutSeconds);

// 0 when the whole file (a regular file of at most 1 MiB) was read and parsed
// as a JSON object into `value`, non-zero otherwise (`value` then unchanged).
int Updater_ReadJsonFile(const std::string& path, Json::Value& value);
