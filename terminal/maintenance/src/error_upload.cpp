#include "maintenance/error_upload.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/upfile.h"
#include "foundation/upload.h"
#include "foundation/zipdir.h"
#include "marketdata/dataserver.h"

namespace fs = std::filesystem;

void File_DeleteCrashDumps(const std::string& folder) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code fec;
    if (it->is_symlink(fec)) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(fec)) continue;
    const std::string name = it->path().filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".rpt" || ext == ".dmp") fs::remove(it->path(), fec);
  }
}

std::string ErrorUpload_StagingFolder(const std::string& installDir) { return installDir + "ErrTemp/user_error_info"; }

std::string ErrorUpload_ArchivePath(const std::string& installDir, const std::string& userId) {
  return installDir + "ErrTemp/user_err_info_" + userId + ".zip";
}

ErrorUploadServices ErrorUpload_DefaultServices(const std::string& userId) {
  ErrorUploadServices s;
  s.installDir = File_GetInstallDir();
  s.userId = userId;
  s.upload = [](const std::string& objectPath, const std::string& archive, const std::string& name) {
    std::string host;
    int port = 0;
    if (!File_GetSeverValue(host, port, SERVER_BUSINESS) || host.empty() || port <= 0 || port > 65535) return false;
    return Http_UploadFile({host, objectPath, archive, name}, static_cast<std::uint16_t>(port));
  };
  s.confirm = [](const std::string& objectPath) {
    std::string answer;
    Data_HttpGetFromServer(objectPath.size() > 0 && objectPath.front() == '/' ? objectPath.substr(1) : objectPath,
                           answer, SERVER_BUSINESS);
    return answer;
  };
  return s;
}

bool UploadUserErrorInfo(const ErrorUploadServices& services) {
  const std::string& base = services.installDir;
  const std::string& user = services.userId;
  if (!File_IsPlainName(user) || base.empty()) return false;
  // A fresh staging folder: what an earlier attempt left goes first.
  const std::string staging = ErrorUpload_StagingFolder(base);
  File_DeleteDirTree(staging);
  std::error_code ec;
  fs::remove(staging, ec);
  File_CreateDirectories(staging);
  // The user's settings folder and the error folder; a missing one only
  // makes the archive smaller.
  if (File_IsPathExist(base + "system/user/" + user))
    File_CopyDirTree(base + "system/user/" + user, staging + "/" + user);
  if (File_IsPathExist(base + "system/error")) File_CopyDirTree(base + "system/error", staging + "/error");
  const std::string archive = ErrorUpload_ArchivePath(base, user);
  if (!File_ZipDir(staging, archive)) {
    Log_Default("UploadUserErrorInfo", "错误信息压缩失败");
    return false;
  }
  std::string version;
  JsonFileReader(base + "config/update.json").GetString(version, "Ver");
  const std::string code1 = UpFile_GetRequestCode(1), code2 = UpFile_GetRequestCode(2);
  std::string uploadPath, confirmPath;
  UpFile_GetUpdateFileUrlEx(uploadPath, code1, user, version, code2, "err");
  UpFile_GetUpdateReturnUrl(confirmPath, user, "err");
  if (!services.upload || !services.upload(uploadPath, archive, fs::path(archive).filename().string())) {
    Log_Default("UploadUserErrorInfo", "错误信息上传失败");
    return false;
  }
  const std::string answer = services.confirm ? services.confirm(confirmPath) : std::string();
  if (answer.rfind("ok", 0) != 0) {
    Log_Default("UploadUserErrorInfo", "错误信息上传未确认");
    return false;
  }
  File_DeleteDirTree(staging);
  fs::remove(staging, ec);
  File_DeleteCrashDumps(base + "system/error");
  return true;
}
