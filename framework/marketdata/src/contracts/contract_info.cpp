// User identity, web-API paths and the clock of the contract information service.
#include <json/json.h>

#include <filesystem>
#include <memory>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "state.h"
#include "platform/json.h"

namespace fs = std::filesystem;

namespace md_detail {

InfoState& State() {
  static InfoState state;
  return state;
}

std::atomic<bool> g_czceYearLogPending{true};

bool DownloadFromBusiness(const std::string& path, const std::string& localFile) {
  std::string host;
  int port = 0;
  if (!File_GetSeverValue(host, port, SERVER_BUSINESS)) return false;
  std::error_code ec;
  fs::create_directories(fs::path(File_GetFullPath(localFile)).parent_path(), ec);
  return HttpDownloadFile(host, port, path, localFile, 6, kHttpShortAnswerBytes);
}

}  // namespace md_detail

using md_detail::State;

namespace {

std::mutex g_clockLock;
std::function<std::time_t()> g_clock;

}  // namespace

std::string md_detail::DefaultAccount() {
  const std::string configured = File_GetConfigValue("DefaultAccount");
  return configured.empty() ? "J791581" : configured;
}

std::time_t Md_Now() {
  std::lock_guard guard(g_clockLock);
  return g_clock ? g_clock() : std::time(nullptr);
}

void Md_SetClock(std::function<std::time_t()> clock) {
  std::lock_guard guard(g_clockLock);
  g_clock = std::move(clock);
}

void Md_FollowServerTime(std::int64_t offsetSeconds) {
  Md_SetClock([offsetSeconds] { return static_cast<std::time_t>(std::time(nullptr) + offsetSeconds); });
}

void CFuturesInstrumentInfo::SetUserId(const std::string& userId, const std::string& password,
                                       const std::string& softVersion, int selectServer,
                                       const std::string& compileTime) {
  Log_Default("CFuturesInstrumentInfo::SetUserId", "%s用户登录了 Duroverovu 软件版本=%s 版本\n",
              userId.c_str(), softVersion.c_str());
  auto& s = State();
  const bool defaultAccount = userId == md_detail::DefaultAccount();
  {
    std::unique_lock guard(s.lock);
    // A registration of the default account never replaces a stored login.
    if (defaultAccount && password.empty() && !s.userId.empty()) return;
    s.userId = userId;
    s.password = password;
    s.softVersion = softVersion;
    s.compileTime = compileTime;
    s.selectServer = selectServer;
  }
  // The user id names a folder: only a plain name does.
  if (!File_IsPlainName(userId)) return;
  std::error_code ec;
  fs::create_directories(File_GetInstallDir() + "system/user/" + userId, ec);
}

std::string CFuturesInstrumentInfo::GetDefaultAccount() { return md_detail::DefaultAccount(); }

std::string CFuturesInstrumentInfo::GetUserId() {
  std::shared_lock guard(State().lock);
  return State().userId;
}

std::string CFuturesInstrumentInfo::GetUserPassword() {
  std::shared_lock guard(State().lock);
  return State().password;
}

std::string CFuturesInstrumentInfo::GetCompileTime() {
  std::shared_lock guard(State().lock);
  return State().compileTime;
}

std::string CFuturesInstrumentInfo::GetSoftVersion() {
  std::shared_lock guard(State().lock);
  return State().softVersion;
}

int CFuturesInstrumentInfo::GetSelectServer() {
  std::shared_lock guard(State().lock);
  return State().selectServer;
}

void CFuturesInstrumentInfo::SetSelectServerName(const std::string& name) {
  std::unique_lock guard(State().lock);
  State().selectServerName = name;
}

std::string CFuturesInstrumentInfo::GetSelectServerName() {
  std::shared_lock guard(State().lock);
  return State().selectServerName;
}

void CFuturesInstrumentInfo::WebApiPaths_Init() {
  const int type = File_GetSystemType();
  std::unique_lock guard(State().lock);
  auto& p = State().webApiPaths;
  p[WEBAPI_GOODS] = Str_Format("hy/RecGoods.ashx?AppKey=%d", type);
  p[WEBAPI_DOMAINLIST] = Str_Format("domain/domainlist.ashx?AppKey=%d", type);
  p[WEBAPI_CONTRACTDAY] = Str_Format("hy/RecContractDay.ashx?AppKey=%%s|%d", type);
  p[WEBAPI_WORKLIST] = Str_Format("hy/RecWorkList.ashx?t=%%s&wtype=0&AppKey=%d", type);
  p[WEBAPI_ORDER] = "Trade/RecOrder.ashx?data=%s";
}

std::string CFuturesInstrumentInfo::GetWebApiPath(WebApiPathIndex index) {
  std::shared_lock guard(State().lock);
  if (index < 0 || static_cast<size_t>(index) >= State().webApiPaths.size()) return {};
  return State().webApiPaths[index];
}

bool CFuturesInstrumentInfo::DownloadUpdateTimeList() {
  // The list replaces the local one only when it reads: a start that took an
  // error page for the list would drop every data file at the next start.
  const std::string target = File_GetFileNameByIndex(3);
  if (target.empty()) return false;
  const std::string staging = target + ".download";
  std::string text;
  Json::Value root;
  std::error_code ec;
  if (md_detail::DownloadFromBusiness("GetUpdateTimeList.ashx", staging) &&
      File_ReadInstallFile(text, staging, kHttpShortAnswerBytes) &&
      plat::ParseJsonObject(text, root)) {
    fs::rename(File_GetFullPath(staging), File_GetFullPath(target), ec);
    if (!ec) return true;
  }
  fs::remove(File_GetFullPath(staging), ec);
  return false;
}

void CFuturesInstrumentInfo::Reset() {
  auto& s = State();
  std::unique_lock guard(s.lock);
  s.userId.clear();
  s.password.clear();
  s.softVersion.clear();
  s.compileTime.clear();
  s.selectServer = 0;
  s.selectServerName.clear();
  for (auto& p : s.webApiPaths) p.clear();
  s.goodsList.clear();
  s.productExchangeMap.clear();
  s.contractMap.clear();
  s.exchangeProducts.clear();
  s.productPropertyMap.clear();
  s.mainAliasMap.clear();
  s.aliasQuoteMap.clear();
  s.goodsReady = false;
  s.tradeTimeCache.clear();
  s.holidayMap.clear();
  s.oneYearGoodsMap.clear();
  s.tradeFileFailures.clear();
  s.codeInfoCache.clear();
  s.contractChanges.fetch_add(1, std::memory_order_release);
  s.mainContracts.clear();
  s.tradeDayCache.clear();
  s.quoteListTree.clear();
  s.feeInfoMap.clear();
  s.feeMisses.clear();
  s.accountSummary = AccountSummary();
  md_detail::g_czceYearLogPending = true;
  md_detail::ResetServerState();
  md_detail::ResetBrokerState();
}
