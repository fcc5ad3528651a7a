// The broker list and the custom trading addresses.
#include <json/json.h>

#include <mutex>
#include <sstream>

#include "foundation/install.h"
#include "foundation/jsonfile.h"
#include "foundation/log.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "marketdata/brokers.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "platform/json.h"

namespace {

constexpr const char* kBrokerFile = "config/broke.json";
constexpr const char* kCustomCodeFile = "config/customcode.bin";
constexpr const char* kSimulatedServer = "Quarrix模拟";
constexpr const char* kOwnTradeServer = "Quarrix交易";
constexpr const char* kCloudServer = "云策略服务器";

constexpr const char* kShortNames[] = {"新世纪", "方正中期", "东方汇金", "华泰",     "国海良时", "第一创业", "东方财富",
                                      "国泰君安", "国金",   "海航",     "国元",     "混沌天成", "上海金源", "上海中期",
                                      "申万",   "神华",     "首创",     "万达",     "五矿",     "新湖",     "新纪元",
                                      "迅投",   "中国国际", "中融汇信", "中信",     "中银国际", "鑫鼎盛"};

struct BrokerState {
  std::mutex lock;
  std::map<std::string, BrokerInfo> brokerMap;
  std::map<std::string, std::map<std::string, std::string>> customAddressMap;
  bool customCodeFirstCall = true;
  BrokerHooks hooks;
};

BrokerState& B() {
  static BrokerState state;
  return state;
}

std::string Text(const Json::Value& v, const char* key) {
  if (!v.isObject()) return {};
  const Json::Value& m = v[key];
  return m.isString() ? m.asString() : std::string();
}

// One object, or each element of an array; nothing for anything else.
template <class F>
void ForEachObject(const Json::Value& v, F&& f) {
  if (v.isArray()) {
    for (const Json::Value& e : v)
      if (e.isObject()) f(e);
  } else if (v.isObject()) {
    f(v);
  }
}

const Json::Value& Member(const Json::Value& v, const char* key) {
  static const Json::Value kNull;
  return v.isObject() && v.isMember(key) ? v[key] : kNull;
}

// Appends the servers under the label; a label gets an entry only with a server.
void AddServers(const Json::Value& servers, const std::string& group, const std::string& id,
                BrokerServerMap& map, const std::string& label) {
  ForEachObject(servers, [&](const Json::Value& server) {
    const std::vector<std::string> names = server.getMemberNames();  // byte order
    if (names.empty()) return;
    std::vector<std::string>& list = map[label];
    const Json::Value& address = server[names.front()];
    list.push_back(FormatBrokerServer(group, names.front(), address.isString() ? address.asString() : std::string(),
                                      id, static_cast<int>(list.size())));
  });
}

// Lengths of these names were fixed in bytes of their GBK form (a Chinese
// character counts 2).
size_t GbkLength(const std::string& text) { return Str_Utf8ToGbk(text).size(); }

std::string Column(const std::map<std::string, std::string>& row, const char* key) {
  const auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

}  // namespace

bool IsBrokerNameAccepted(const std::string& name) { return name.find('(') == std::string::npos; }

std::string GetBrokerShortName(const std::string& name) {
  const auto futures = name.find("期货");
  if (futures != std::string::npos) {
    const std::string before = name.substr(0, futures);
    return GbkLength(before) < 6 ? before + "期货" : before;
  }
  for (const char* shortName : kShortNames) {
    const std::string s = shortName;
    if (name.find(s) != std::string::npos) return GbkLength(s) == 4 ? s + "期货" : s;
  }
  return name;
}

std::string NormalizeBrokerId(const std::string& id) {
  if (Str_IsNumber(id)) return id;
  if (id.find(',') == std::string::npos) return id;
  std::vector<std::string> items;
  Str_SplitToVector(id, ",", items);
  if (!items.empty() && Str_IsNumber(items[0])) return items[0];
  if (items.size() > 1 && Str_IsNumber(items[1])) return items[1];
  return {};
}

std::string FormatBrokerServer(const std::string& group, const std::string& serverName, const std::string& address,
                               const std::string& brokerId, int index) {
  return group + (serverName == "-address" ? std::string() : serverName) + "服务器" + std::to_string(index + 1) +
         "|" + brokerId + "|" + address;
}

void Data_SetBrokerHooks(BrokerHooks hooks) {
  std::lock_guard guard(B().lock);
  B().hooks = std::move(hooks);
}

namespace md_detail {
void ResetBrokerState() {
  std::lock_guard guard(B().lock);
  B().brokerMap.clear();
  B().customAddressMap.clear();
  B().customCodeFirstCall = true;
}
}  // namespace md_detail

void CFuturesInstrumentInfo::GetCtpBroker() {
  std::string text;
  File_ReadFileToString(text, File_GetInstallDir() + kBrokerFile);
  if (text.empty()) {
    Log_Default("CFuturesInstrumentInfo::GetCtpBroker", "[%s:%d] 获取broker.json错误", "GetCtpBroker", 1);
    return;
  }
  Json::Value root;
  if (!plat::ParseJsonObject(text, root)) return;  // the list stays as it was
  std::map<std::string, BrokerInfo> loaded;
  ForEachObject(Member(root, "broker"), [&](const Json::Value& b) {
    BrokerInfo info;
    info.name = Text(b, "-name");
    if (!IsBrokerNameAccepted(info.name)) return;
    info.id = NormalizeBrokerId(Text(b, "-id"));
    if (info.id.empty()) return;
    const std::string key = GetBrokerShortName(info.name);
    info.defgroup = Text(b, "-defgroup");
    ForEachObject(Member(b, "group"), [&](const Json::Value& g) {
      const std::string group = Text(g, "-name");
      for (const char* line : {"dx", "wt"}) {
        const std::string label = info.name + (std::string(line) == "dx" ? "(电信)" : "(联通)");
        const Json::Value& fronts = Member(g, line);
        AddServers(Member(Member(fronts, "quote"), "server"), group, info.id, info.quote, label);
        AddServers(Member(Member(fronts, "trade"), "server"), group, info.id, info.trade, label);
      }
    });
    auto it = loaded.find(key);
    if (it == loaded.end()) {
      info.name = key;
      loaded.emplace(key, std::move(info));
      return;
    }
    for (auto& [label, list] : info.quote) it->second.quote[label] = list;
    for (auto& [label, list] : info.trade) it->second.trade[label] = list;
  });
  std::lock_guard guard(B().lock);
  for (auto& [key, info] : loaded) {
    auto it = B().brokerMap.find(key);
    if (it == B().brokerMap.end()) {
      B().brokerMap.emplace(key, std::move(info));
      continue;
    }
    for (auto& [label, list] : info.quote) it->second.quote[label] = list;
    for (auto& [label, list] : info.trade) it->second.trade[label] = list;
  }
}

std::map<std::string, BrokerInfo> CFuturesInstrumentInfo::GetBrokerMap() {
  std::lock_guard guard(B().lock);
  return B().brokerMap;
}

void CFuturesInstrumentInfo::GetTradeServerAddresses(const std::string& serverName, BrokerServerMap& addresses) {
  bool empty = false;
  {
    std::lock_guard guard(B().lock);
    empty = B().brokerMap.empty();
  }
  if (empty) GetCtpBroker();
  BrokerHooks hooks;
  {
    std::lock_guard guard(B().lock);
    hooks = B().hooks;
  }
  std::string s = serverName;
  if (serverName == kSimulatedServer) {
    if (hooks.showBrandPicture && hooks.showBrandPicture()) {
      s = kOwnTradeServer;
    } else {
      s = (hooks.softwareShortName ? hooks.softwareShortName() : std::string()) + "模拟";
      if (s == "Duroverovu模拟") s = kOwnTradeServer;
    }
  }
  std::lock_guard guard(B().lock);
  const auto& brokers = B().brokerMap;
  if (serverName == kCloudServer) {
    std::string seat = File_GetConfigValue("OperatorSeatBroker");
    if (seat.empty()) seat = kOwnTradeServer;
    const auto it = brokers.find(seat);
    if (it != brokers.end()) addresses = it->second.trade;
  }
  if (const auto it = brokers.find(s); it != brokers.end()) {
    addresses = it->second.trade;
    return;
  }
  if (serverName == kSimulatedServer) {
    if (const auto it = brokers.find(kOwnTradeServer); it != brokers.end()) {
      addresses = it->second.trade;
      return;
    }
  }
  if (const auto it = B().customAddressMap.find(s); it != B().customAddressMap.end()) {
    const auto& row = it->second;
    const std::string name = Column(row, "地址名称");
    const std::string id = Column(row, "BrokerId");
    BrokerServerMap trade;
    trade[name].push_back(Column(row, "服务器类型") + "服务器|" + id + "|" + Column(row, "交易IP地址"));
    addresses = trade;
  }
}

void CFuturesInstrumentInfo::LoadCustomAddresses() {
  BrokerHooks hooks;
  {
    std::lock_guard guard(B().lock);
    if (!B().customAddressMap.empty()) return;
    hooks = B().hooks;
  }
  if (!hooks.readProductConfig) return;
  const std::map<std::string, std::string> config = hooks.readProductConfig("自定义期货地址", "Quarrix软件");
  const auto data = config.find("data");
  if (data == config.end()) return;
  std::vector<std::string> lines;
  Str_SplitToVector(data->second, "\n", lines);
  std::map<std::string, std::map<std::string, std::string>> rows;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    JsonAnyMap values;
    std::map<std::string, std::string> row;
    if (Json_ParseValueMap(line, values))
      for (const auto& [key, value] : values) row[key] = Json_AnyValueText(value);
    rows[Column(row, "地址名称")] = std::move(row);
  }
  std::lock_guard guard(B().lock);
  B().customAddressMap = std::move(rows);
}

std::string CFuturesInstrumentInfo::BuildCustomAuthCodeText() {
  LoadCustomAddresses();
  std::lock_guard guard(B().lock);
  std::string text;
  for (const auto& [key, row] : B().customAddressMap) {
    if (key.empty()) continue;
    text += key + ",Quarrix," + Column(row, "验证码") + "," + Column(row, "AppId") + "\r\n";
  }
  return text;
}

void CFuturesInstrumentInfo::SaveCustomAuthCodes() {
  BrokerHooks hooks;
  bool first = false;
  {
    std::lock_guard guard(B().lock);
    first = B().customCodeFirstCall;
    B().customCodeFirstCall = false;
    hooks = B().hooks;
  }
  if (first && hooks.setProductConfigUser) hooks.setProductConfigUser("", "Quarrix量化版");
  const std::string text = BuildCustomAuthCodeText();
  if (text.empty()) return;
  std::string scrambled;
  if (!Formula_Enciphering(text.data(), text.size(), scrambled)) return;
  // The authentication codes are secrets of the user: readable by the user only.
  if (!plat::WriteFileAtomic(File_GetInstallDir() + kCustomCodeFile, scrambled, 0600))
    Log_Default("CFuturesInstrumentInfo::SaveCustomAuthCodes", "无法写入 %s", kCustomCodeFile);
}
