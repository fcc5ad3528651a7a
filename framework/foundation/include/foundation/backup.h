// Kept versions of the installation and the version comparison.
//
// Before an update the installation keeps copies of earlier versions in
// folders named by version ("2.1.9") under "backup/" beside the programs.
// `BackupInterface` finds the newest kept version older than the installed
// one; the roll-back window offers it and hands it to the roll-back tool,
// which prunes the backup folder (`CleanBackupDir`) and copies the version
// back (`CopyTree`). Copies of a handle share one implementation.
//
// Paths compare by whole components: an exclusion "P/system/temp" leaves out
// P/system/temp and what is under it, never P/system/temperature.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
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
  // Where the lines of the operations go; unset, to the "backup" log category.
  void SetLogSink(std::function<void(const std::string&)> sink);
  // The configuration file `LoadConfig` reads; empty (the default) for the
  // built-in one.
  void SetConfigFile(const std::string& path);
  // Fills the source, destination, limits and exclusions: built-in (source the
  // root, destination root/backup) or from the file ("backup_src",
  // "backup_dest", "backup_vol_limited", "backup_count_limited",
  // "backup_exclude" texts "folder|name|..."). 0, or -2 when the file cannot be
  // read, -3 when it is no JSON object.
  int LoadConfig();
  // Keeps in the destination only the newest version older than `installed`
  // and `alsoKeep` when it is there. A "backup0" left by an interrupted run is
  // recovered first: its versions go back into the destination. 0 pruned; -1
  // nothing to prune or a step failed (what is on disk stays).
  int CleanBackupDir(const std::string& installed, const std::string& alsoKeep = {});
  // Copies `source` over `destination` depth first, every folder made and
  // every file replaced; an entry in `exclusions` (or under one) and the
  // destination itself (or a folder holding it) are left out. No failure stops
  // the copy: each is logged and counted. Returns the failures.
  int CopyTree(const std::string& source, const std::string& destination, const std::set<std::string>& exclusions);
  std::string Source() const;
  std::string Destination() const;
  std::set<std::string> Exclusions() const;
  int VolumeLimit() const;
  int CountLimit() const;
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
// A version the roll-back tool may be given: three whole numbers of digits
// joined by two dots ("2.1.14"), the names of the kept version folders.
bool Rollback_IsPlainVersion(const std::string& version);
// Names of the folders matching a pattern "<folder>/<glob>" ("." and ".."
// excluded, files not listed), in the order the system lists them.
std::vector<std::string> File_FindFiles(const std::string& pattern);
// The canonical absolute form of an existing path; the path unchanged when
// the system gives none.
std::string Path_GetLongPath(const std::string& path);
