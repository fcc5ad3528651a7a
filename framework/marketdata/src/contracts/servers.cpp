// Server lists ("update/ServerData.json"), the data-server address of
// "config/hqip.txt" or the IP-information service, and the history download
// address of each contract and cycle letter.
#include <json/json.h>

#include <arpa/inet.h>

#include <memory>
#include <mutex>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "marketdata/dataserver.h"
#include "state.h"
#include "platform/json.h"

namespace {

constexpr int kServerDataFile = 7;  // "update/ServerData.json"

struct ServerState {
  std::mutex lock;
  std::vector<std::string> groupNames;
  ServerGroupMap groups;
  std::vector<std::string> quoteNames, quoteAddrs;
  std::map<std::string, DownloadAddress> downloadAddrs;
};

ServerState& Servers() {
  static ServerState state;
  return state;
}

bool Parse(const std::string& text, Json::Value& out) {
  return plat::ParseJsonObject(text, out);
}

std::string Text(const Json::Value& v, const char* name) {
  if (!v.isObject()) return {};
  const Json::Value& m = v[name];
  return m.isString() ? m.asString() : std::string();
}

void ReadSection(const Json::Value& section, bool simulation, ServerState& s) {
  if (!section.isArray()) return;
  for (const Json::Value& entry : section) {
    const std::string name = Text(entry, "name");
    const std::string broker = simulation ? "0000" : Text(entry, "brokerid");
    s.groupNames.push_back(name);
    auto& lists = s.groups[name];
    for (const char* kind : {"hqiplist", "jyiplist"}) {
      const Json::Value& list = entry.isObject() ? entry[kind] : Json::Value();
      auto& out = lists[kind];
      if (!list.isArray()) continue;
      for (const Json::Value& a : list) out.push_back({Text(a, "ServerName"), Text(a, "ip"), broker});
    }
  }
}

std::string Trim(const std::string& text) {
  const auto a = text.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return text.substr(a, text.find_last_not_of(" \t\r\n") - a + 1);
}

// The name of the operator's own entry of the server list (a setting).
std::string OperatorGroupName() {
  const std::string name = File_GetConfigValue("OperatorServerGroup");
  return name.empty() ? "Quarrix" : name;
}

}  // namespace

namespace md_detail {

void ResetServerState() {
  auto& s = Servers();
  std::lock_guard guard(s.lock);
  s.groupNames.clear();
  s.groups.clear();
  s.quoteNames.clear();
  s.quoteAddrs.clear();
  s.downloadAddrs.clear();
}

}  // namespace md_detail

bool Md_IsHostName(const std::string& text) {
  if (text.empty() || text.size() > 253) return false;
  unsigned char buf[16];
  if (inet_pton(AF_INET, text.c_str(), buf) == 1 || inet_pton(AF_INET6, text.c_str(), buf) == 1) return true;
  // Host name: labels of letters, digits and '-', not starting or ending with '-'.
  size_t label = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      if (label == 0 || label > 63 || text[i - 1] == '-' || text[i - label] == '-') return false;
      label = 0;
      continue;
    }
    const char c = text[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    ++label;
  }
  return true;
}

bool CFuturesInstrumentInfo::GetServerJsonData() {
  constexpr const char* kOrigin = "CFuturesInstrumentInfo::GetServerJsonData";
  std::string text;
  Json::Value root;
  bool ok = false;
  if (File_IsExistByIndex(kServerDataFile)) {
    Log_Default(kOrigin, "ServerData.json服务器列表已经存在!!!");
    ok = File_ReadFileByIndex(text, kServerDataFile, kHttpShortAnswerBytes) && Parse(text, root);
  }
  if (!ok) {
    Log_Default(kOrigin, "ServerData.json重新下载服务器列表");
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, SERVER_BUSINESS);
    text.clear();
    const std::string local = File_GetFileNameByIndex(kServerDataFile);
    File_CreateDirectories(File_GetFullPath(local.substr(0, local.rfind('/'))));
    ok = HttpDownloadFile(host, port, GetWebApiPath(WEBAPI_DOMAINLIST), File_GetFileNameByIndex(kServerDataFile), 6,
                          kHttpShortAnswerBytes) &&
         File_ReadFileByIndex(text, kServerDataFile, kHttpShortAnswerBytes) && Parse(text, root);
    if (!ok) {
      Log_Default(kOrigin, "ServerData.json重新后,还是错误,可能和业务服务器有关系");
      return false;
    }
  }
  const bool sp = File_GetSystemType() != 0;
  auto& s = Servers();
  std::lock_guard guard(s.lock);
  ReadSection(root[sp ? "SP" : "CTP"], false, s);
  ReadSection(root[sp ? "SP模拟" : "CTP模拟"], true, s);
  return true;
}

void CFuturesInstrumentInfo::GetServerList(std::vector<std::string>& names, ServerGroupMap& groups) {
  bool empty;
  {
    std::lock_guard guard(Servers().lock);
    empty = Servers().groupNames.empty();
  }
  if (empty) GetServerJsonData();
  std::lock_guard guard(Servers().lock);
  if (&names != &Servers().groupNames) names = Servers().groupNames;
  if (&groups != &Servers().groups) groups = Servers().groups;
}

void CFuturesInstrumentInfo::GetHqServerList(std::vector<std::string>& names, std::vector<std::string>& addresses) {
  bool empty;
  {
    std::lock_guard guard(Servers().lock);
    empty = Servers().quoteNames.empty();
  }
  if (empty) {
    std::vector<std::string> groupNames;
    ServerGroupMap groups;
    GetServerList(groupNames, groups);
    const auto g = groups.find(OperatorGroupName());
    if (g != groups.end()) {
      const auto list = g->second.find("hqiplist");
      std::lock_guard guard(Servers().lock);
      if (list != g->second.end() && Servers().quoteNames.empty())
        for (const auto& a : list->second) {
          Servers().quoteNames.push_back(a.ServerName);
          Servers().quoteAddrs.push_back(a.ip);
        }
    }
  }
  {
    std::lock_guard guard(Servers().lock);
    names = Servers().quoteNames;
    addresses = Servers().quoteAddrs;
  }
  // A list read anew voids an index into an older one. A list already read
  // keeps the server the login chose from it: the pages that show the
  // servers later must not lose that choice.
  if (!empty) return;
  std::unique_lock guard(md_detail::State().lock);
  md_detail::State().selectServer = -1;
}

bool CFuturesInstrumentInfo::QrxMqttAndHisServerInit() {
  constexpr const char* kOrigin = "CFuturesInstrumentInfo::QrxMqttAndHisServerInit";
  Log_Default(kOrigin, "QrxMqttAndHisServerInit");
  std::string text;
  File_ReadFileToString(text, File_GetFullPath("config/hqip.txt"));
  if (Trim(text).empty()) {
    text.clear();
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, SERVER_BUSINESS);
    Http_GetUrl(host + ":" + std::to_string(port) + "/api/GetIPInfo.ashx", text, kHttpShortAnswerBytes);
  }
  // The address names every data server: only a host name or an IP address
  // is taken (blanks and line ends around it are dropped).
  const std::string address = Trim(text);
  if (address.empty()) return true;
  if (!Md_IsHostName(address)) {
    Log_Default(kOrigin, "数据服务器IP无效,未使用");
    return true;
  }
  Log_Default(kOrigin, "数据服务器IP=%s", address.c_str());
  // The data servers' ports: the settings "MqttServerPort", "HisServerPort"
  // and "TickServerPort" of config/sysset.json, 1883, 9010 and 9018 unless set.
  const auto port = [](const char* key, const char* fallback) {
    const std::string value = File_GetConfigValue(key);
    const bool digits = !value.empty() && value.size() <= 5 && value.find_first_not_of("0123456789") == std::string::npos;
    return digits && std::stoi(value) > 0 && std::stoi(value) < 65536 ? value : std::string(fallback);
  };
  File_SetMqttAndHisServer(address, port("MqttServerPort", "1883"), address, port("HisServerPort", "9010"));
  File_SetTickServer(address, port("TickServerPort", "9018"));
  return true;
}

void CFuturesInstrumentInfo::GetCodeDownloadAddr(const std::string& code, char c, std::string& path,
                                                 std::string& path1, std::string& ip, int& port,
                                                 std::string& filename) {
  const std::string key = code + c;
  {
    std::lock_guard guard(Servers().lock);
    const DownloadAddress& a = Servers().downloadAddrs[key];
    path = a.path, path1 = a.path1, ip = a.ip, port = a.port, filename = a.filename;
  }
  if (!path.empty()) return;
  const std::string request = "market/get_history_data_path?code=" + ToOriginalCode(code) + "&dlt=" +
                              std::string(1, c) + "&exchangeCode=" + GetExchangeCode(code);
  std::string answer;
  Data_HttpGetFromServer(request, answer, SERVER_HISDATA);
  Json::Value root;
  if (!Parse(answer, root) || !root["ret"].isInt() || root["ret"].asInt() != 0) {
    // A failed request is noted by the client; an answer that says nothing usable, here.
    if (!answer.empty()) {
      std::string host;
      int hostPort = 0;
      File_GetSeverValue(host, hostPort, SERVER_HISDATA);
      Http_NoteBadAnswer(host + ":" + std::to_string(hostPort) + "/" + request, "gave no download address");
    }
    return;
  }
  const Json::Value& p = root["port"];
  const int newPort = p.isIntegral() ? p.asInt() : 0;
  const std::string newIp = Text(root, "ip");
  if (newIp.empty()) Log_Default("CFuturesInstrumentInfo::GetCodeDownloadAddr", "获取数据服务器IP地址出错 %s",
                                 request.c_str());
  // Later downloads go to this address: it must be a host with a port.
  if (!newIp.empty() && (!Md_IsHostName(newIp) || newPort <= 0 || newPort > 65535)) {
    Log_Default("CFuturesInstrumentInfo::GetCodeDownloadAddr", "下载地址无效 %s:%d", newIp.c_str(), newPort);
    return;
  }
  path = Text(root, "path"), path1 = Text(root, "path1"), ip = newIp, port = newPort;
  filename = Text(root, "filename");
  SetCodeDownloadAddr(code, c, path, path1, ip, port, filename);
}

void CFuturesInstrumentInfo::SetCodeDownloadAddr(const std::string& code, char c, const std::string& path,
                                                 const std::string& path1, const std::string& ip, int port,
                                                 const std::string& filename) {
  std::lock_guard guard(Servers().lock);
  Servers().downloadAddrs[code + c] = {path, path1, ip, filename, port};
}
