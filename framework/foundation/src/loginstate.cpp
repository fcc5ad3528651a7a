// Login reports to the login-information service and the account's run status.
#include "foundation/loginstate.h"

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <random>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/programs.h"
#include "foundation/text.h"
#include "foundation/tradehooks.h"
#include "foundation/upfile.h"
#include "platform/net.h"

namespace {

constexpr std::int64_t kPeriodicGapMs = 30000;

struct LoginState {
  std::mutex lock;
  std::string adapterAddress;
  std::string version;
  int runStatus = 1;
  std::optional<std::int64_t> lastPeriodic;
  std::function<std::int64_t()> clock;
  std::function<bool(unsigned char*)> adapterReader;
};

LoginState& State() {
  static LoginState s;
  return s;
}

std::int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const std::map<std::string, std::string>& UserTypes() {
  static const std::map<std::string, std::string> types = {
      {"量化", "lh"},   {"通用", "ty"},     {"风控", "fk"},     {"跟单", "gd"},
      {"基金", "jj"},   {"跟单个人", "gdgr"}, {"跟单机构", "gdjg"}, {"通用账号", "tyzh"},
      {"云跟单", "yungd"}, {"服务器管理", "fwqgl"},
  };
  return types;
}

bool IsExempt(const std::string& userId) {
  std::vector<std::string> ids;
  Str_Split("|", File_GetConfigValue("LoginReportExempt"), ids);
  return !userId.empty() && std::find(ids.begin(), ids.end(), userId) != ids.end();
}

int IntMember(const Json::Value& root, const char* key) {
  const Json::Value& v = root[key];
  if (v.isInt() || v.isUInt()) return v.asInt();
  if (v.isDouble()) return static_cast<int>(v.asDouble());
  if (v.isString()) return static_cast<int>(Str_ToLong(v.asString()));
  if (v.isBool()) return v.asBool() ? 1 : 0;
  return 0;
}

}  // namespace

std::string User_GetUserTypeCode(const std::string& typeName) {
  const auto& types = UserTypes();
  const auto it = types.find(typeName);
  return it == types.end() ? typeName : it->second;
}

int GetMac() {
  auto& s = State();
  std::function<bool(unsigned char*)> reader;
  {
    std::lock_guard guard(s.lock);
    if (!s.adapterAddress.empty()) return 1;
    reader = s.adapterReader;
  }
  unsigned char mac[6] = {};
  const bool found = reader ? reader(mac) : plat::FirstAdapterMac(mac);
  if (!found) {
    Log_Default("GetMac", "获得网卡信息失败！\r\n");
    return 0;
  }
  const std::string text = Str_Format("%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2],
                                      mac[3], mac[4], mac[5]);
  std::lock_guard guard(s.lock);
  s.adapterAddress = text;
  return 1;
}

std::string User_GetAdapterAddress() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  return s.adapterAddress;
}

void User_BuildLoginInfoUrl(std::string& url, const std::string& userId,
                            const std::string& userTypeCode, int kind) {
  std::string adapter, version;
  {
    auto& s = State();
    std::lock_guard guard(s.lock);
    adapter = s.adapterAddress;
    version = s.version;
  }
  std::minstd_rand random(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
  const std::string appKey = userId + "|" + std::to_string(kind) + "|" + adapter + "|" +
                             userTypeCode + "|1|" + version + "|" + std::to_string(random());
  // Text beyond printable ASCII (a Chinese type name) travels percent-encoded.
  std::string encoded;
  Str_UrlEncode(appKey, encoded);
  url = File_GetServiceAddress("LoginInfoServer", SERVER_BUSINESS) +
        "/Login/reclogininfoB.ashx?appKey=" + encoded;
}

int User_SendLoginInfo(const std::string& url) {
  std::string reply;
  if (!Http_GetUrl(url, reply, kHttpShortAnswerBytes)) return -1;
  Json::Value root;
  if (!Json_ParseString(reply, root) || !root.isObject()) return -1;
  const int login = IntMember(root, "login");
  auto& s = State();
  std::lock_guard guard(s.lock);
  s.runStatus = IntMember(root, "runstatus");
  return login;
}

int User_ReportLoginStatusAll(const std::vector<std::string>& userIds,
                              const std::string& userTypeName, int kind) {
  const std::string typeCode = User_GetUserTypeCode(userTypeName);
  auto& s = State();
  bool needVersion, needAdapter;
  {
    std::lock_guard guard(s.lock);
    needVersion = s.version.empty();
    needAdapter = s.adapterAddress.empty();
  }
  if (needVersion) {
    std::string version;
    if (JsonFileReader(File_GetInstallDir() + "config/update.json").GetString(version, "Ver")) {
      std::lock_guard guard(s.lock);
      s.version = version;
    }
  }
  if (needAdapter) GetMac();
  int answer = -1;
  for (const std::string& userId : userIds) {
    if (IsExempt(userId)) continue;
    std::string url;
    User_BuildLoginInfoUrl(url, userId, typeCode, kind);
    answer = User_SendLoginInfo(url);
  }
  return answer;
}

int User_ReportLoginStatus(int kind, const std::string& userId, const std::string& userTypeName) {
  if (kind == kLoginReportPeriodic) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    const std::int64_t now = s.clock ? s.clock() : SteadyMs();
    if (s.lastPeriodic && now - *s.lastPeriodic <= kPeriodicGapMs) return -1;
    s.lastPeriodic = now;
  }
  return User_ReportLoginStatusAll({userId}, userTypeName, kind);
}

int User_GetRunStatus() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  return s.runStatus;
}

std::string User_GetOrderRefusal(bool listCommand) {
  if (Foundation_GetTradeEnv() != kTradeEnvReal) return {};
  const int status = User_GetRunStatus();
  if (status == 3) return "已禁止交易，请和管理员联系";
  if (status == 2 && !listCommand) return "已禁止开仓，请和管理员联系";
  return {};
}

void User_BuildLoginUrl(const std::string& host, const std::string& userName,
                        const std::string& password, std::string& url) {
  UpFile_GetLoginUrl(host, url, Sys_IsSpProgram() ? "2" : "1", userName, password,
                     Foundation_GetBrandShortName());
}

void User_SetLoginClock(std::function<std::int64_t()> milliseconds) {
  auto& s = State();
  std::lock_guard guard(s.lock);
  s.clock = std::move(milliseconds);
}

void User_SetAdapterReader(std::function<bool(unsigned char mac[6])> reader) {
  auto& s = State();
  std::lock_guard guard(s.lock);
  s.adapterReader = std::move(reader);
}

void User_ResetLoginState() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  s.adapterAddress.clear();
  s.version.clear();
  s.runStatus = 1;
  s.lastPeriodic.reset();
}
