// The error folder's upload after a crash.
#include "foundation/crashreport.h"

#include <filesystem>

#include "foundation/accounthis.h"
#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/pathutil.h"
#include "foundation/timeutil.h"
#include "foundation/upfile.h"
#include "foundation/upload.h"
#include "foundation/zipdir.h"

namespace fs = std::filesystem;

namespace {

// What the clear-out leaves in the error folder: the formula logs and the
// message centre's database with its journal files.
bool IsSpared(const std::string& name) {
  return name == "FormulaLog" || name == "notify_hub.db" || name == "notify_hub.db-journal" ||
         name == "notify_hub.db-wal" || name == "notify_hub.db-shm";
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

CrashReportPackage::CrashReportPackage()
    : m_code1(UpFile_GetRequestCode(1)), m_code2(UpFile_GetRequestCode(2)) {
  AccountHisFile().ReadRecent(m_account);
}

bool Error_HasDumpFiles(const std::string& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(File_GetInstallDir() + folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec) && EndsWith(it->path().filename().string(), ".RPT")) return true;
  }
  return false;
}

bool CrashReportPackage::ZipErrorFolder() {
  const std::string base = File_GetInstallDir();
  const std::string target = base + m_tempFolder;
  File_CreateDirectories(target);
  return File_ZipDir(base + m_errorFolder, target + m_zipName);
}

bool CrashReportPackage::UploadPackage() {
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, SERVER_BUSINESS);
  std::string version;
  JsonFileReader(File_GetInstallDir() + "config/update.json").GetString(version, "Ver");
  std::string path;
  UpFile_GetUpdateFileUrlEx(path, m_code1, m_account, version, m_code2, m_kind);

  const std::string folder = File_GetInstallDir() + m_tempFolder;
  const std::string name = "Dump" + Time_NowToString(3) + ".zip";
  std::error_code ec;
  fs::rename(folder + m_zipName, folder + name, ec);
  UploadFileRequest request;
  request.host = host;
  request.objectPath = path;
  request.localFile = folder + name;
  request.announcedName = name;
  const bool sent = Http_UploadFile(request, static_cast<std::uint16_t>(port));

  std::string confirm, reply;
  UpFile_GetUpdateReturnUrl(confirm, m_account, m_kind);
  if (!sent || !Http_GetHostPath(host, port, confirm.substr(1), reply, kHttpShortAnswerBytes)) return false;
  return reply.compare(0, 2, "ok") == 0;
}

bool CrashReportPackage::ClearErrorFolder() {
  std::error_code ec;
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(File_GetInstallDir() + m_errorFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!IsSpared(it->path().filename().string())) doomed.push_back(it->path());
  }
  for (const auto& p : doomed) fs::remove_all(p, ec);  // links are removed, never followed
  return true;
}

bool Error_UploadCrashReports() {
  CrashReportPackage package;
  bool sent = false;
  if (Error_HasDumpFiles(Path_GetSystemErrorDir())) {
    sent = package.ZipErrorFolder() && package.UploadPackage();
    if (sent) package.ClearErrorFolder();
  }
  File_CreateDirectories(File_GetInstallDir() + Path_GetErrorFilePath("FormulaLog"));
  return sent;
}
