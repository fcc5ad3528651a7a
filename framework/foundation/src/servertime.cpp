// The server's time as an offset from the computer's clock.
#include "foundation/servertime.h"

#include <ctime>
#include <mutex>
#include <string>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"

namespace {

// Asks the server for its time and keeps the difference to the local clock, in seconds, for others
// to read. An answer not above this bound counts as no time at all and leaves the earlier offset
// in place. The computer's own clock is set only if the configuration allows it. One mutex guards
// the offset and the two replaceable clock functions.
constexpr std::int64_t kPlausibleAbove = 10000;

std::mutex g_lock;
std::optional<std::int64_t> g_offset;
std::function<std::int64_t()> g_now;
std::function<bool(std::int64_t)> g_setClock;

bool ClockSettingAllowed() {
  const std::string v = File_GetConfigValue("AllowSetSystemClock");
  // Just these two spellings allow it; "True" or an empty value does not.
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
  // A failed request may leave part of an answer, which is dropped so that its digits are not
  // taken for a time.
  if (!Http_GetUrl(File_GetServiceAddress("ServerTimeServer", SERVER_HISDATA) +
                       "/market/get_server_current_time",
                   reply, kHttpShortAnswerBytes)) reply.clear();
  const int webNowTime = Str_LeadingDigitsToInt(reply);
  Log_Default("NTP_InitSystemTime", "同步时间 获取LINUX服务器的时间 webNowTime=%d \r\n", webNowTime);
  if (webNowTime <= kPlausibleAbove) return 0;
  std::function<std::int64_t()> now;
  std::function<bool(std::int64_t)> setClock;
  {
    // The functions are copied out and called without the lock, so they may call back into this
    // module without blocking.
    std::lock_guard guard(g_lock);
    now = g_now;
    setClock = g_setClock;
  }
  const std::int64_t local = now ? now() : static_cast<std::int64_t>(std::time(nullptr));
  // Positive when the server is ahead: 1700000100 against 1700000040 gives 60.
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
  // The clock functions stay installed.
  g_offset.reset();
}
