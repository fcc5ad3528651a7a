// The server's time as an offset from the computer's clock.
#include "foundation/servertime.h"

#include <cctype>
#include <climits>
#include <ctime>
#include <mutex>
#include <string>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"

namespace {

constexpr std::int64_t kPlausibleAbove = 10000;

std::mutex g_lock;
std::optional<std::int64_t> g_offset;
std::function<std::int64_t()> g_now;
std::function<bool(std::int64_t)> g_setClock;

// "http://host:port" of the market-data server that tells the time.
std::string ServerAddress() {
  std::string server = File_GetConfigValue("ServerTimeServer");
  if (server.empty()) {
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, SERVER_HISDATA);
    server = host + ":" + std::to_string(port);
  }
  if (server.find("://") == std::string::npos) server = "http://" + server;
  while (!server.empty() && server.back() == '/') server.pop_back();
  return server;
}

// The reply's leading decimal digits as a 32-bit number; 0 when there are
// none or they do not fit.
int WebNowTime(const std::string& reply) {
  std::size_t i = 0;
  while (i < reply.size() && std::isspace(static_cast<unsigned char>(reply[i]))) ++i;
  long long value = 0;
  bool any = false;
  for (; i < reply.size() && std::isdigit(static_cast<unsigned char>(reply[i])); ++i) {
    value = value * 10 + (reply[i] - '0');
    if (value > INT_MAX) return 0;
    any = true;
  }
  return any ? static_cast<int>(value) : 0;
}

bool ClockSettingAllowed() {
  const std::string v = File_GetConfigValue("AllowSetSystemClock");
  return v == "1" || v == "true";
}

}  // namespace

bool Sys_SetLocalTimeFromEpoch(std::int64_t secondsSince1970) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(secondsSince1970);
  return ::clock_settime(CLOCK_REALTIME, &t) == 0;
}

int NTP_InitSystemTime(void*) {
  std::string reply;
  if (!Http_GetUrl(ServerAddress() + "/market/get_server_current_time", reply)) reply.clear();
  const int webNowTime = WebNowTime(reply);
  Log_Default("NTP_InitSystemTime", "同步时间 获取LINUX服务器的时间 webNowTime=%d \r\n", webNowTime);
  if (webNowTime <= kPlausibleAbove) return 0;
  std::function<std::int64_t()> now;
  std::function<bool(std::int64_t)> setClock;
  {
    std::lock_guard guard(g_lock);
    now = g_now;
    setClock = g_setClock;
  }
  const std::int64_t local = now ? now() : static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t offset = webNowTime - local;
  {
    std::lock_guard guard(g_lock);
    g_offset = offset;
  }
  Log_Default("NTP_InitSystemTime", "服务器时间与本机时间相差 %lld 秒\r\n",
              static_cast<long long>(offset));
  if (ClockSettingAllowed()) {
    const bool set = setClock ? setClock(webNowTime) : Sys_SetLocalTimeFromEpoch(webNowTime);
    Log_Default("NTP_InitSystemTime", "设置本机时间%s\r\n", set ? "成功" : "失败（无权限）");
  }
  return 0;
}

std::optional<std::int64_t> Sys_GetServerTimeOffset() {
  std::lock_guard guard(g_lock);
  return g_offset;
}

void Sys_SetServerTimeHooks(std::function<std::int64_t()> now,
                            std::function<bool(std::int64_t)> setClock) {
  std::lock_guard guard(g_lock);
  g_now = std::move(now);
  g_setClock = std::move(setClock);
}

void Sys_ResetServerTime() {
  std::lock_guard guard(g_lock);
  g_offset.reset();
}
