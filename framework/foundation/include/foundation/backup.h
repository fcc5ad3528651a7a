// Kept versions of the installation and the version comparison.
//
// Before an update the installation keeps copies of earlier versions in
// folders named by version ("2.1.9") under "backup/" beside the programs.
// `BackupInterface` finds the newest kept version older than the installed
// one; the roll-back window offers it and hands it to the roll-back tool.
// Copies of a handle share one implementation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BackupInterface {
 public:
  enum : std::uint8_t { kFound = 0, kNoneOlder = 255, kNoBackup = 254 };

  BackupInterface();
  // The folder that holds "backup/" (the installation folder).
  void SetRootDir(const std::string& folder);
  // 0 with `version` filled; 254 when no backup folder exists (`version`
  // emptied); 255 when none is older than `installed` (`version` unchanged).
  std::uint8_t GetLatestBackup(std::string& version, const std::string& installed);
  // Logs "关闭日志文件" and releases the handle. The logging of the rest of
  // the process goes on.
  void Close();

  struct Impl;

 private:
  std::shared_ptr<Impl> m_impl;
};

// 1 when a is the higher version, 255 when lower, 0 when equal, 3 when either
// is empty or not of the form number.number.number.
std::uint8_t Sys_CompareVersion(const std::string& a, const std::string& b);
// Names of the folders matching a pattern "<folder>/<glob>" ("." and ".."
// excluded, files not listed), in the order the system lists them.
std::vector<std::string> File_FindFiles(const std::string& pattern);
// The canonical absolute form of an existing path; the path unchanged when
// the system gives none.
std::string Path_GetLongPath(const std::string& path);
