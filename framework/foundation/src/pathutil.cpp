// Path, folder, process helpers.
#include "foundation/pathutil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "foundation/http.h"
#include "foundation/install.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/ipc.h"
#include "platform/process.h"

namespace fs = std::filesystem;

std::string Path_GetSystemUserDir() { return "system/user/"; }
std::string Path_JoinSystemUserDir(const std::string& base) { return base + "system/user/"; }
std::string Path_GetSystemTempDir() { return "system/temp/"; }
std::string Path_JoinSystemTempDir(const std::string& base) { return base + "system/temp/"; }
std::string Path_JoinTempUserDir(const std::string& base) { return base + "system/temp/user/"; }
std::string Path_GetSystemErrorDir() { return "system/error/"; }
std::string Path_JoinSystemErrorDir(const std::string& base) { return base + "system/error/"; }
std::string Path_GetErrorFilePath(const std::string& fileName) { return "system/error/" + fileName; }
std::string Path_JoinErrorFilePath(const std::string& base, const std::string& fileName) {
  return base + "system/error/" + fileName;
}
std::string Path_JoinFileSnapDir(const std::string& base) { return base + "system/FileSnap/"; }
std::string Path_JoinFileSnapUserDir(const std::string& base) {
  return base + "system/FileSnap/user/";
}
std::string Path_JoinUserDir(const std::string& base) { return base + "user/"; }
std::string Path_JoinUploadTimeLog(const std::string& base, const std::string& userId) {
  return base + "user/" + userId + "/uploadtime.log";
}

std::string Path_FolderNameOf(const std::string& programPath) {
  const std::string dir = File_GetDirFromPath(programPath);
  return File_GetFileNameFromPath(dir);
}

std::string Path_GetInstallFolderName() {
  // The program folder (or the folder a test or tool made the program folder).
  return File_GetFileNameFromPath(plat::ProgramDir());
}

std::string Path_GetCloudZipTempRelPath() {
  return "system/temp/" + Path_GetInstallFolderName() + ".zip";
}
std::string Path_GetCloudZipTempPath(const std::string& base) {
  return base + Path_GetCloudZipTempRelPath();
}

std::string Path_GetCloudZipUploadPath() { return Path_GetUserTempDir() + "/qrx_cfg.zip"; }

namespace {

// A real folder (no link) of ours, closed to everyone else once we close it.
bool IsOwnFolder(const std::string& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  return (st.st_mode & 077) == 0 || ::chmod(dir.c_str(), 0700) == 0;
}

}  // namespace

std::string Path_GetUserTempDir() {
  // Not fixed names in the shared temporary folder, where another user could
  // plant a link, read the files or make the folder first: a folder of our
  // own, closed to others, that nobody can take from us.
  // 1. The user's own runtime folder of the suite (XDG_RUNTIME_DIR/suite or
  //    "suite-<uid>" in the system's temporary folder, when ours and closed).
  if (auto shared = plat::SharedUserRuntimeDir()) return *shared;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
  const std::string dir = base + "/suite-" + std::to_string(::getuid());
  // 2. Someone else made that name first: a folder with a name nobody can
  //    guess, made once for this process (per temporary folder).
  static std::mutex lock;
  static std::map<std::string, std::string> made;
  std::lock_guard guard(lock);
  auto& fresh = made[base];
  if (fresh.empty() || !IsOwnFolder(fresh)) {
    std::string pattern = dir + "-XXXXXX";
    fresh = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  if (!fresh.empty()) return fresh;
  // 3. Our own tree.
  const std::string own = File_GetInstallDir() + "system/temp";
  File_CreateDirectories(own);
  return own;
}

std::string Path_GetSaveTopCodeFile() { return "SaveTopCode.json"; }

void File_CreateDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(fs::path(path), ec);
  // A data folder that cannot be made (read-only installation, a file in its
  // place) is said once; the write that follows fails with it.
  if (ec) plat::ReportWriteFailure(path.empty() || path.back() == '/' ? path : path + "/", ec.value());
}

bool File_CreateDirectoriesA(const std::string& path) {
  std::error_code ec;
  return fs::create_directories(fs::path(path), ec);
}

void File_CopyDirTree(const std::string& source, const std::string& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  fs::copy(source, target,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing |
               fs::copy_options::copy_symlinks,
           ec);
}

void File_DeleteDirTree(const std::string& folder) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(*it);
  }
  for (const auto& entry : entries) {
    std::error_code e2;
    if (entry.is_directory(e2) && !entry.is_symlink(e2)) {
      File_DeleteDirTree(entry.path().string());
      fs::remove(entry.path(), e2);  // only when it became empty
    } else {
      fs::remove(entry.path(), e2);
    }
  }
}

bool File_IsPathExist(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

namespace {
size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }
}  // namespace

std::string File_GetFileNameFromPath(const std::string& path) {
  const size_t pos = LastSeparator(path);
  return pos == std::string::npos ? std::string() : path.substr(pos + 1);
}

std::string File_GetDirFromPath(const std::string& path) {
  const size_t pos = LastSeparator(path);
  return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

std::string File_GetExtFromPath(const std::string& path) {
  const size_t pos = path.rfind('.');
  return pos == std::string::npos ? std::string() : path.substr(pos + 1);
}

std::vector<std::string> Sys_GetCommandLineArgs() {
  std::vector<std::string> args;
  auto text = plat::ReadWholeFile("/proc/self/cmdline");
  if (!text) return args;
  size_t start = 0;
  while (start < text->size()) {
    const size_t end = text->find('\0', start);
    args.push_back(text->substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

std::vector<pid_t> Sys_FindProcessIds(const std::string& name) {
  return plat::FindProcessesByName(name);
}

bool Sys_RunProgramAndWait(const std::string& file, const std::string& parameters) {
  struct stat st {};
  const bool program = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                       ::access(file.c_str(), X_OK) == 0;
  if (!program) return File_ShellOpen(file, parameters) > 32;
  const plat::SpawnResult started = plat::StartProcess(file, File_SplitCommandLine(parameters));
  if (!started.ok()) return false;
  plat::WaitProcess(started.pid);
  return true;
}

bool Http_GetCStringUrl(const std::u16string& url, std::string& reply) {
  return Http_GetUrlW(url, reply);
}

LogFileStream::LogFileStream(std::string path) : m_path(std::move(path)) {
  m_file = std::fopen(m_path.c_str(), "ae");
}

LogFileStream::~LogFileStream() {
  if (m_file) std::fclose(m_file);
}

LogFileStream& LogFileStream::Write(const std::string& text) {
  if (m_file) {
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fflush(m_file);
  }
  return *this;
}
