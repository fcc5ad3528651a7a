// The configuration files of "config/", fetched from the static file server
// at every start.
//
// Each download lands in a staging file of its own beside the target; a
// gzip download is unpacked into a second staging file. Only when the file
// arrived whole and reads as the file it should be are the staging files
// renamed over the previous copies, so a start with the servers down (or a
// server sending an error page or a truncated stream) keeps every session
// rule, contract and broker front the previous start had.
#include "marketdata/configrefresh.h"

#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "marketdata/tradingtime.h"
#include "platform/json.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_serverLock;
std::string g_staticHost;
int g_staticPort = 1316;

// Every non-empty line holds at least `fields` comma-separated fields, and
// there is at least one such line.
bool IsTable(const std::string& text, size_t fields) {
  std::vector<std::string> lines;
  Str_Split("\n", text, lines);
  size_t rows = 0;
  for (std::string line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> f;
    Str_Split(",", line, f);
    if (f.size() < fields || f.front().empty()) return false;
    ++rows;
  }
  return rows > 0;
}

bool IsJsonObject(const std::string& text) {
  Json::Value root;
  return plat::ParseJsonObject(text, root);
}

// Whether a downloaded file reads as what its reader expects.
bool IsUsable(const std::string& name, const std::string& text) {
  if (text.empty() || text.find('\0') != std::string::npos) return false;
  if (name == "tradingtimerule.json") {
    const auto rules = TradingTimeRule_Parse(text);
    return rules && !rules->empty();
  }
  if (name == "InstrumentConfigSim.json") return IsTable(text, 13);
  if (name == "marginConfig.json") return IsTable(text, 5);
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) return IsJsonObject(text);
  return true;
}

std::string Staging(const std::string& name) { return "config/.refresh-" + name; }

void Discard(const std::vector<std::string>& relativePaths) {
  std::error_code ec;
  for (const auto& p : relativePaths) fs::remove(File_GetFullPath(p), ec);
}

bool Check(const std::string& relativePath, const std::string& name) {
  std::string text;
  if (File_ReadInstallFile(text, relativePath) && IsUsable(name, text)) return true;
  Log_Default("Data_DownloadStaticFile", "配置文件%s内容无效,保留原文件\n", name.c_str());
  return false;
}

}  // namespace

void Data_SetStaticFileServer(const std::string& host, int port) {
  std::lock_guard guard(g_serverLock);
  g_staticHost = host;
  g_staticPort = port;
}

std::string Data_StaticFileServerAddress() {
  std::string host;
  int port = 0;
  {
    std::lock_guard guard(g_serverLock);
    host = g_staticHost;
    port = g_staticPort;
  }
  if (host.empty()) {
    host = File_GetConfigValue("StaticFileServerHost");
    const std::string configuredPort = File_GetConfigValue("StaticFileServerPort");
    if (!configuredPort.empty()) port = std::atoi(configuredPort.c_str());
  }
  if (host.empty()) {
    int businessPort = 0;
    File_GetSeverValue(host, businessPort, SERVER_BUSINESS);
  }
  return host + ":" + std::to_string(port);
}

int Data_DownloadStaticFile(const std::string& remoteName, const std::string& unpackedName) {
  if (!File_IsPlainName(remoteName) || (!unpackedName.empty() && !File_IsPlainName(unpackedName))) return -1;
  const std::string address = Data_StaticFileServerAddress();
  const std::string host = address.substr(0, address.rfind(':'));
  if (!Md_IsHostName(host)) {
    Log_Default("Data_DownloadStaticFile", "静态文件服务器地址无效 %s\n", host.c_str());
    return -1;
  }
  std::error_code ec;
  fs::create_directories(File_GetFullPath("config"), ec);
  const std::string download = Staging(remoteName);
  if (!HttpDownloadFile_AllIp(address + "/staticfile/update/" + remoteName, download, kHttpShortAnswerBytes)) {
    Discard({download});
    Log_Default("Data_DownloadStaticFile", "配置文件%s下载失败,保留原文件\n", remoteName.c_str());
    return -1;
  }
  std::vector<std::pair<std::string, std::string>> moves;  // staging -> target
  if (unpackedName.empty()) {
    if (!Check(download, remoteName)) return Discard({download}), -1;
  } else {
    const std::string unpacked = Staging(unpackedName);
    if (File_GunzipFile(File_GetFullPath(unpacked), File_GetFullPath(download)) != 0) {
      Log_Default("Data_DownloadStaticFile", "配置文件%s解压失败,保留原文件\n", remoteName.c_str());
      return Discard({download, unpacked}), -1;
    }
    if (!Check(unpacked, unpackedName)) return Discard({download, unpacked}), -1;
    moves.emplace_back(unpacked, "config/" + unpackedName);
  }
  moves.emplace_back(download, "config/" + remoteName);
  for (const auto& [from, to] : moves) {
    fs::rename(File_GetFullPath(from), File_GetFullPath(to), ec);
    if (ec) {
      Log_Default("Data_DownloadStaticFile", "配置文件%s替换失败 %s\n", to.c_str(), ec.message().c_str());
      std::vector<std::string> left;
      for (const auto& m : moves) left.push_back(m.first);
      Discard(left);
      return -1;
    }
  }
  return 0;
}

bool Data_DownloadConfigFiles() {
  static const std::pair<const char*, const char*> files[] = {
      {"tradingtimerule.json", ""}, {"InstrumentConfigSim.zip", "InstrumentConfigSim.json"},
      {"marginConfig.json", ""},    {"CommissionConfig.json", ""},
      {"broke.zip", "broke.json"},  {"codeTime.txt", ""},
  };
  bool ok = true;
  for (const auto& [remote, unpacked] : files) ok &= Data_DownloadStaticFile(remote, unpacked) == 0;
  return ok;
}
