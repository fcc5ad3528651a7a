#include "foundation/install.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <json/json.h>

#include "foundation/indicators.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "platform/fileio.h"
#include "platform/ini.h"
#include "platform/json.h"
#include "platform/installdir.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

struct ServerEntry {
  std::string host;
  std::string port;
};

// Process-wide state of this module: filled at start-up and login, read afterwards.
struct InstallState {
  std::mutex mutex;
  const DataFileTable* table = nullptr;
  ServerEntry servers[4];
  std::string startTime;
  // Read on every order (the contract codes' forms hang on it): no lock.
  std::atomic<int> marketType{0};
  std::map<std::string, std::string> configCache;
  std::string configCacheDir;  // the installation folder the cached values were read from
};

InstallState& State() {
  static InstallState s;
  return s;
}

constexpr const char* kSysSetKey = "config/sysset.json";

}  // namespace

const DataFileTable& File_TerminalDataFiles() {
  static const DataFileTable table = {
      "update/Instrument.json",       "update/holiday.json",       "config/sysset.json",
      "update/FileUpdateTime.json",   "config/test.json",          "update/RiskAssessment.json",
      "config/SaveTopCode.json",      "update/ServerData.json",    "system/error/",
      "config/SettingQuotation.json", "update/OneYearGoods.json",  "update/SpreadInstrument.json",
  };
  return table;
}

std::string File_GetInstallDir() {
  std::string dir = plat::ProgramDir();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::u16string File_GetInstallDirW() { return Str_GbkToWide(File_GetInstallDir()); }

std::string Path_GetConfigDir() {
  const std::string dir = File_GetInstallDir() + "config/";
  std::error_code ec;
  return fs::is_directory(dir, ec) ? dir : std::string();
}

std::string Path_GetConfigIniPath() {
  const std::string dir = Path_GetConfigDir();
  if (dir.empty()) return {};
  const std::string ini = dir + "config.ini";
  std::error_code ec;
  return fs::is_regular_file(ini, ec) ? ini : std::string();
}

bool File_Init(const DataFileTable* table) {
  const std::string start = Time_NowToString(6);
  Log_Default("File_Init", "File_Init 启动时间g_SysStartTime=%s\n", start.c_str());
  auto& s = State();
  const std::string ini = Path_GetConfigIniPath();
  const std::string host = ini.empty() ? std::string() : plat::ReadIniValue(ini, "BusinessServer", "IP");
  const std::string port = ini.empty() ? std::string() : plat::ReadIniValue(ini, "BusinessServer", "Port");
  const std::string builtin = host.empty() ? File_GetBuiltinBusinessHost() : std::string();
  std::lock_guard lock(s.mutex);
  s.startTime = start;
  s.table = table;
  if (!host.empty()) {
    s.servers[SERVER_BUSINESS] = {host, port};
    if (port.empty()) return false;
  } else {
    s.servers[SERVER_BUSINESS] = {builtin, "80"};
  }
  return true;
}

void File_Release() {
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.table = nullptr;
  }
  File_ReleaseIndicators();
}

std::string File_GetSysStartTime() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.startTime;
}

void File_SetSystemType(int marketType) { State().marketType.store(marketType, std::memory_order_relaxed); }

int File_GetSystemType() { return State().marketType.load(std::memory_order_relaxed); }

bool File_GetSeverValue(std::string& host, int& port, int kind) {
  if (kind >= SERVER_HISDATA && kind <= SERVER_TICK) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    host = s.servers[kind].host;
    port = static_cast<int>(Str_ToLong(s.servers[kind].port));
  }
  if (!host.empty() && port != 0) return true;
  Log_Default("File_GetSeverValue", "获取到的服务器数据有误  SERVER_TYPE=%d StrIp=%s Port=%d\n", kind,
              host.c_str(), port);
  return false;
}

std::string File_GetServiceAddress(const std::string& settingKey, int defaultKind, int defaultPort) {
  std::string server = File_GetConfigValue(settingKey);
  if (server.empty()) {
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, defaultKind);
    server = host + ":" + std::to_string(defaultPort > 0 ? defaultPort : port);
  }
  if (server.find("://") == std::string::npos) server = "http://" + server;
  while (!server.empty() && server.back() == '/') server.pop_back();
  return server;
}

bool File_IsPinnedServerHost(const std::string& host) { return host.rfind("192.", 0) == 0; }

void File_SetMqttAndHisServer(const std::string& mqttHost, const std::string& mqttPort,
                              const std::string& hisHost, const std::string& hisPort) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!File_IsPinnedServerHost(s.servers[SERVER_MQTT].host) && !mqttHost.empty()) {
    s.servers[SERVER_MQTT] = {mqttHost, mqttPort};
  }
  if (File_IsPinnedServerHost(s.servers[SERVER_HISDATA].host)) return;
  if (!hisHost.empty()) s.servers[SERVER_HISDATA] = {hisHost, hisPort};
}

void File_ClearServers() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  for (ServerEntry& entry : s.servers) entry = ServerEntry();
}

void File_SetTickServer(const std::string& host, const std::string& port) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.servers[SERVER_TICK] = {host, port};
}

void File_SetBusinessServer(const std::string& host, const std::string& port) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.servers[SERVER_BUSINESS] = {host, port};
}

namespace {
// A built-in server's host: its setting in config/sysset.json, else this computer.
std::string BuiltinHost(const char* settingKey) {
  const std::string host = File_GetConfigValue(settingKey);
  return host.empty() ? std::string("127.0.0.1") : host;
}
}  // namespace

std::string File_GetBuiltinBusinessHost() { return BuiltinHost("BusinessServerHost"); }

std::string File_GetBuiltinTickServerHost() { return BuiltinHost("TickServerHost"); }

std::string File_GetLaunchArgs(const std::string& userId) {
  std::string mqttHost, hisHost;
  int mqttPort = 0, hisPort = 0;
  File_GetSeverValue(mqttHost, mqttPort, SERVER_MQTT);
  File_GetSeverValue(hisHost, hisPort, SERVER_HISDATA);
  return Str_Format("%s|%s|%d|%s|%d", userId.c_str(), mqttHost.c_str(), mqttPort, hisHost.c_str(), hisPort);
}

std::string File_BuildLaunchArgument(const std::string& userId, const std::string& extra) {
  std::string arg = File_GetLaunchArgs(userId);
  if (!extra.empty()) {
    arg += "|" + extra;
    Str_ReplaceAllInPlace(arg, " ", "&&&");
  }
  return arg;
}

bool File_ParseLaunchArgs(const std::string& argument, ProgramLaunchArgs& out) {
  std::vector<std::string> f;
  Str_Split("|", Str_ReplaceAll(argument, "&&&", " "), f);
  if (f.size() < 5) return false;
  out.userId = f[0];
  out.mqttHost = f[1];
  out.mqttPort = static_cast<int>(Str_ToLong(f[2]));
  out.hisHost = f[3];
  out.hisPort = static_cast<int>(Str_ToLong(f[4]));
  out.extra.assign(f.begin() + 5, f.end());
  return true;
}

bool File_SetServersFromLaunchArgs(const std::string& argument) {
  ProgramLaunchArgs a;
  if (!File_ParseLaunchArgs(argument, a)) return false;
  File_SetMqttAndHisServer(a.mqttHost, std::to_string(a.mqttPort), a.hisHost, std::to_string(a.hisPort));
  return true;
}

namespace {

int StartResultCode(const plat::SpawnResult& r) {
  if (r.ok()) return kOpenProgramStarted;
  switch (r.error) {
    case ENOENT:
    case ENOTDIR: return 2;
    case EACCES:
    case EPERM: return 5;
    case ENOEXEC: return 11;
    default: return 0;
  }
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

int File_OpenProgram(const std::string& program, const std::string& userId, const std::string& extra) {
  const std::string path = File_GetInstallDir() + Path_ToNative(program);
  const std::string argument = File_BuildLaunchArgument(userId, extra);
  const int code = StartResultCode(plat::StartDetached(path, {argument}));
  Log_Default("File_OpenProgram", "打开外部程序 %s %d\n", program.c_str(), code);
  return code;
}

std::vector<std::string> File_SplitCommandLine(const std::string& text) {
  std::vector<std::string> args;
  std::string cur;
  bool inQuotes = false, have = false;
  for (const char c : text) {
    if (c == '"') {
      inQuotes = !inQuotes;
      have = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (have) args.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) args.push_back(cur);
  return args;
}

int File_ShellOpen(const std::string& file, const std::string& parameters) {
  if (IsExecutableFile(file)) {
    return StartResultCode(plat::StartDetached(file, File_SplitCommandLine(parameters)));
  }
  // Documents and addresses go to the desktop's opener, as one argument.
  for (const char* opener : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"}) {
    if (IsExecutableFile(opener)) return StartResultCode(plat::StartDetached(opener, {file}));
  }
  return 31;  // nothing can open it
}

bool File_InitSysSet() {
  Log_Default("File_InitSysSet", "File_InitSysSet\n");
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.configCache.clear();
  return true;
}

std::string File_GetConfigValue(const std::string& key) {
  auto& s = State();
  const std::string installDir = File_GetInstallDir();
  {
    std::lock_guard lock(s.mutex);
    // The cache holds the settings of one installation: another program
    // folder reads its own.
    if (s.configCacheDir != installDir) {
      s.configCache.clear();
      s.configCacheDir = installDir;
    }
    auto it = s.configCache.find(key);
    if (it != s.configCache.end()) return it->second;
  }
  std::string text;
  if (!File_ReadFileToString(text, installDir + kSysSetKey)) return {};
  Json::Value root;
  if (!plat::ParseJson(text, root)) return {};
  std::string value;
  if (root.isObject() && root.isMember(key)) {
    const Json::Value& v = root[key];
    if (v.isString() || v.isNumeric() || v.isBool()) value = v.asString();
  }
  std::lock_guard lock(s.mutex);
  if (s.configCacheDir == installDir) s.configCache[key] = value;
  return value;
}

std::string File_GetFullPath(const std::string& relativePath) {
  return File_GetInstallDir() + Path_ToNative(relativePath);
}

bool File_IsExist(const std::string& relativePath) {
  std::error_code ec;
  return fs::exists(File_GetFullPath(relativePath), ec);
}

std::string File_GetFileNameByIndex(int index) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.table || index < 0 || static_cast<size_t>(index) >= s.table->size()) return {};
  return (*s.table)[static_cast<size_t>(index)];
}

bool File_IsExistByIndex(int index) {
  const std::string name = File_GetFileNameByIndex(index);
  return !name.empty() && File_IsExist(name);
}

std::string File_GetFilePathByIndex(int index) {
  const std::string name = File_GetFileNameByIndex(index);
  return name.empty() ? std::string() : File_GetFullPath(name);
}

std::optional<std::string> File_ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
  auto text = plat::ReadWholeFile(path, maxBytes);
  if (!text) {
    const int error = errno;
    if (error == EINVAL || error == EISDIR || error == EFBIG) {
      const auto why = plat::RefusedDataFile(path, maxBytes);
      Log_DefaultText("File_ReadWholeFile", "文件未读取 " + (why ? *why : path + ": " + plat::ErrorText(error)));
    }
    errno = error;
  }
  return text;
}

bool File_ReadFileToString(std::string& out, const std::string& path, std::uint64_t maxBytes) {
  const auto text = File_ReadWholeFile(path, maxBytes);
  if (!text) return false;
  out.assign(text->c_str());  // a file holding NUL bytes ends there
  return true;
}

bool File_ReadInstallFile(std::string& out, const std::string& relativePath, std::uint64_t maxBytes) {
  return File_ReadFileToString(out, File_GetFullPath(relativePath), maxBytes);
}

bool File_ReadFileByIndex(std::string& out, int index, std::uint64_t maxBytes) {
  const std::string path = File_GetFilePathByIndex(index);
  return !path.empty() && File_ReadFileToString(out, path, maxBytes);
}

bool File_WriteStringToFile(const std::string& text, const std::string& path) {
  return plat::WriteFileAtomic(path, text);
}

bool File_WriteInstallFile(const std::string& text, const std::string& relativePath) {
  return File_WriteStringToFile(text, File_GetFullPath(relativePath));
}

bool File_AppendStringToFile(const std::string& path, const std::string& text) {
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "ae");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

bool File_DeleteFile(const std::string& relativePath) {
  return ::unlink(File_GetFullPath(relativePath).c_str()) == 0;
}

bool File_IsPlainName(const std::string& name) {
  return plat::IsPlainName(name);
}

bool File_IsAccountName(const std::string& name) {
  if (name.empty()) return false;
  for (const unsigned char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

bool File_IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

void File_EmptyFolders(const std::vector<std::string>& relativePaths) {
  for (const auto& rel : relativePaths) {
    const std::string full = File_GetFullPath(rel);
    std::error_code ec;
    const auto status = fs::symlink_status(full, ec);
    if (ec || !fs::exists(status)) continue;
    if (fs::is_directory(status)) {
      for (const auto& entry : fs::directory_iterator(full, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code fec;
        if (!entry.is_directory(fec)) fs::remove(entry.path(), fec);
      }
    } else {
      fs::remove(full, ec);
    }
  }
}
