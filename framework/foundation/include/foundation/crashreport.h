// The upload of the error folder after a crash: when "system/error/" holds a
// crash report (".RPT"), the login window zips the folder, sends the archive
// to the business web server's file service and, once the server confirmed
// it, empties the folder, sparing the formula log folder "FormulaLog/" and
// the message centre's database "notify_hub.db" (its queued messages).
// Nothing of it is shown to the user; a folder without a report sends nothing.
#pragma once

#include <string>

class CrashReportPackage {
 public:
  // Reads the most recent login account of the installation.
  CrashReportPackage();
  std::string GetAccount() const { return m_account; }
  // Zips the error folder into "ErrTemp/Dump.zip"; true when the archive exists.
  bool ZipErrorFolder();
  // Renames the archive "Dump<YYYYMMDDhhmmss>.zip" (it stays in "ErrTemp/"),
  // uploads it with appKey "000|<account>|<version>_|000|err" and asks the
  // server about it; true when the upload went out and the reply begins with "ok".
  bool UploadPackage();
  // Deletes everything in the error folder except the spared entries; true.
  bool ClearErrorFolder();

 private:
  std::string m_errorFolder = "system/error";
  std::string m_zipName = "Dump.zip";
  std::string m_tempFolder = "ErrTemp/";
  std::string m_code1;
  std::string m_account;
  std::string m_code2;
  std::string m_kind = "err";
};

// True when the folder (relative to the installation folder) directly holds
// a file whose name ends in ".RPT" (this case exactly).
bool Error_HasDumpFiles(const std::string& folder);

// The login window's sequence: with a report in the error folder, zip,
// upload and, when confirmed, clear it; then make sure "system/error/FormulaLog/"
// exists. True when a package was sent and confirmed.
bool Error_UploadCrashReports();
