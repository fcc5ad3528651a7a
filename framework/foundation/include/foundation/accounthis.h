// The login account history of the installation: "config/AccountHis.json"
// with "AccountHis" (every account that logged in, in order of first login,
// joined by "|") and "Recent" (the last one). Nothing is kept in memory:
// every call reads the file again; writes replace it whole.
#pragma once

#include <string>
#include <vector>

class AccountHisFile {
 public:
  // Uses install folder + "config/AccountHis.json", creating it when missing.
  AccountHisFile();
  // Stores the path; when no file is there, creates one with both members empty.
  void SetFilePath(const std::string& path);
  // Records a login: appended to the history when no entry equals it, made
  // the recent account. False when the file could not be written.
  bool AddAccount(const std::string& account);
  // "" when the file cannot be read or lacks the member.
  void ReadAccountHis(std::string& out) const;
  void ReadRecent(std::string& out) const;
  // The accounts of the history in order (split at "|"; empty pieces skipped).
  void GetAccountList(std::vector<std::string>& out) const;
  // Deletes the file and creates it again with both members empty.
  void Reset();

 private:
  std::string Member(const char* key) const;
  std::string m_path;
};
