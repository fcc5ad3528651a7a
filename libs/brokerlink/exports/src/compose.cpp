// The library's composition: every gateway, clock and setting an engine
// uses, in one list.
#include "compose.h"

#include <json/json.h>

#include <chrono>
#include <cstdlib>

#include "brokerlink/engine/bank_gateway.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "brokerlink/engine/cloud_trader.h"
#include "brokerlink/engine/ctp_hq.h"
#include "brokerlink/engine/socket_server.h"
#include "gateways/factory.h"

namespace brokerlink {

namespace {

// Declared ahead because MakeGateway calls it; the body sits in a later unnamed namespace of this
// file, after SettingsRoot and SettingText, which it needs.
CloudTrader::Options CloudOptions();

// Login types of the library -> gateway types of the factory. The cloud
// trader (type 2) speaks its own protocol and comes with its own class.
std::unique_ptr<TradeBaseClass> MakeGateway(int loginType) {
  switch (loginType) {
    case 0:
      // The factory's gateway moves into the wrapper, which then owns it. A null from the factory
      // is not wrapped, so the caller has one test for both failures: null here means the same as
      // null for an unknown login type.
      if (auto ctp = Gateway_Create(GATEWAY_CTP)) return std::make_unique<BankTransferGateway>(std::move(ctp));
      return nullptr;
    case 1:
      return Gateway_Create(GATEWAY_SP);
    case 2:
      return std::make_unique<CloudTrader>(CloudOptions());
    default:
      return nullptr;
  }
}

// The values `env` arrives with are the defaults, and a missing key leaves its own in place. A
// file that cannot be read ends the call without a log line, while one that cannot be parsed is
// logged.
void ReadSettings(const std::string& path, EngineEnvironment& env) {
  std::string text;
  if (!File_ReadFileToString(text, path, 1 << 20)) return;
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject()) {
    Log_Default("Brokerlink_ComposeEngine", "设置文件无法解析,使用默认设置 文件=%s", path.c_str());
    return;
  }
  const Json::Value& hours = root["TradingHours"];
  if (hours.isArray()) {
    std::vector<TradingHours::Period> periods;
    for (const Json::Value& p : hours) {
      // One bad entry drops the whole list, not just itself: with [["093000","113000"],["130000"]]
      // the second entry has size 1, `periods` is cleared, and the default hours stay instead of a
      // morning-only day.
      if (p.isArray() && p.size() == 2 && p[0].isString() && p[1].isString()) {
        periods.emplace_back(p[0].asString(), p[1].asString());
      } else {
        Log_Default("Brokerlink_ComposeEngine", "交易时间段格式不对,使用默认时间 文件=%s", path.c_str());
        periods.clear();
        break;
      }
    }
    // Replaces the whole object, so it has to come before UseService below, which acts on the
    // object that is kept.
    if (!periods.empty()) env.hours = TradingHours(std::move(periods));
  }
  const Json::Value& timeout = root["LoginTimeoutMs"];
  // 1000 is the smallest value taken; 999 leaves the default.
  if (timeout.isInt() && timeout.asInt() >= 1000) env.loginTimeoutMs = timeout.asInt();
  // Orders by the contracts' sessions of the trading-time rules
  // (config/tradingtimerule.json of the host's folder) instead of the periods.
  if (root["TradingTimeService"].asBool()) env.hours.UseService(Trade_RulesService());
  const Json::Value& lines = root["MessageLogLines"];
  if (lines.isInt() && lines.asInt() >= 1) env.messageLogLines = static_cast<size_t>(lines.asInt());
}

}  // namespace

std::string Brokerlink_SettingsPath(const std::string& programFolder) {
  // A variable that is set but empty counts as unset. The fallback is plain joining, so
  // `programFolder` must end with its separator: "C:/app/" gives "C:/app/config/brokerlink.json".
  if (const char* path = std::getenv("BROKERLINK_CONFIG"); path && *path) return path;
  return programFolder + "config/brokerlink.json";
}

EngineEnvironment Brokerlink_ComposeEngine(TradeConfigClass* config, const LastTickStore* lastTicks) {
  EngineEnvironment env;
  env.makeGateway = MakeGateway;
  // Milliseconds of a clock that never goes back, fit for measuring intervals; the wall-clock
  // functions below jump when the system time is changed.
  env.steadyMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  env.timeOfDay = [] { return Time_NowToString(5); };
  env.nowText = [] { return Time_NowToString(0); };
  // Both pointers are borrowed, so the two objects must outlive the engine that gets this
  // environment.
  env.config = config;
  env.lastTicks = lastTicks;
  // Read anew on each call, so an edited file counts from the next engine on.
  ReadSettings(Brokerlink_SettingsPath(File_GetInstallDir()), env);
  return env;
}

namespace {

Json::Value SettingsRoot() {
  std::string text;
  Json::Value root;
  if (!File_ReadFileToString(text, Brokerlink_SettingsPath(File_GetInstallDir()), 1 << 20)) return root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // A failed parse can leave `root` partly filled or holding an array. The fresh null value
  // returned instead yields null for any key, which sends each caller to its default.
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
    return Json::Value();
  return root;
}

}  // namespace

std::string Brokerlink_MarketDataFront() {
  // Copied, not bound by reference: the root is a temporary that is gone after this statement.
  const Json::Value front = SettingsRoot()["MarketDataFront"];
  return front.isString() && !front.asString().empty() ? front.asString() : std::string("tcp://127.0.0.1:41206");
}

std::size_t Brokerlink_QuoteQueueCap() {
  const Json::Value cap = SettingsRoot()["MarketDataQueueCap"];
  return cap.isInt() && cap.asInt() >= 1000 ? static_cast<std::size_t>(cap.asInt()) : CtpHq::kDefaultQueueCap;
}

namespace {

std::string SettingText(const Json::Value& root, const char* key) {
  // The type test matters because asString would also turn a number into text: an unquoted 1001
  // gives an empty string here, not "1001".
  return root[key].isString() ? root[key].asString() : std::string();
}

// The cloud trader's broker access: "CloudBrokerUser", "CloudBrokerPasswordFile"
// (its first line; the password is in no settings file itself), "CloudBrokerCaFile".
CloudTrader::Options CloudOptions() {
  const Json::Value root = SettingsRoot();
  CloudTrader::Options options;
  options.broker.user = SettingText(root, "CloudBrokerUser");
  options.broker.caFile = SettingText(root, "CloudBrokerCaFile");
  const std::string file = SettingText(root, "CloudBrokerPasswordFile");
  std::string text;
  if (!file.empty() && File_ReadFileToString(text, file, 4096)) {
    // Without a line break find_first_of gives npos and the whole text is taken; "one\r\ntwo"
    // gives "one".
    options.broker.password = text.substr(0, text.find_first_of("\r\n"));
    Str_SecureClear(text);
  }
  return options;
}

}  // namespace

int Brokerlink_SocketServerMaxConnections() {
  const Json::Value cap = SettingsRoot()["SocketServerMaxConnections"];
  return cap.isInt() && cap.asInt() >= 1 ? cap.asInt() : SocketServer::kDefaultMaxConnections;
}

}  // namespace brokerlink
