/*
 * Fetches a user's contract list and include flag from a web service and answers yes or no for a
 * single code. Trade_GetCodeLimits remembers the last answer it could parse for each user and
 * falls back on it when a request or its parsing fails. The transport and these answers share one
 * state under one lock, which is not held while a request runs.
 */
#include "trading/web_limits.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"

namespace {

constexpr int kAttempts = 4;

struct LastAnswer {
  int include = 1;
  std::vector<std::string> codes;
};

struct LimitsState {
  std::mutex lock;
  WebLimitsTransport transport;
  std::map<std::string, LastAnswer> lastGood;  // by user
};

LimitsState& State() {
  static LimitsState state;
  return state;
}

WebLimitsTransport Transport() {
  WebLimitsTransport t;
  {
    // The transport is copied under the lock, so replacing it does not disturb a request already
    // running.
    std::lock_guard guard(State().lock);
    t = State().transport;
  }
  if (!t.fetch)
    t.fetch = [](const std::string& url, std::string& reply, int timeoutSeconds) {
      reply.clear();
      CHttpClient client;
      return client.GetLocal(url, reply, timeoutSeconds) == 0;
    };
  if (!t.clock) t.clock = [] { return std::chrono::steady_clock::now(); };
  if (t.timeoutSeconds < 1) t.timeoutSeconds = 1;
  return t;
}

}  // namespace

CWebNormalDataClass::CWebNormalDataClass() {
  Register("bInclude", bInclude);
  Register("strInstrumentData", strInstrumentData);
}

std::string CWebNormalDataClass::GetDataFromWeb(const std::string& url) {
  std::string encoded;
  Str_UrlEncode(url, encoded);
  const WebLimitsTransport t = Transport();
  // The attempts share one deadline: with a time-out of 6 seconds and a first try that fails after
  // 2.5, 3.5 seconds remain and the second try gets 3.
  const auto deadline = t.clock() + std::chrono::seconds(t.timeoutSeconds);
  std::string reply;
  for (int i = 0; i < kAttempts; ++i) {
    // Whole seconds left of the one time-out the caller waits.
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - t.clock()).count();
    if (left < 1) break;
    if (i > 0) Log_Default("CWebNormalDataClass::GetDataFromWeb", "重试 i=%d", i - 1);
    if (t.fetch(encoded, reply, static_cast<int>(left))) return reply;
    // Text left by a failed attempt must not mix with the next one's reply.
    reply.clear();
  }
  return {};
}

bool Trade_GetCodeLimits(const std::string& userId, int& include, std::vector<std::string>& codes) {
  const std::string url = File_GetServiceAddress("", SERVER_BUSINESS) + "/API/readnormaldata.ashx?AppKey=" +
                          Str_UrlEncodeComponent(userId) + "|风控数据|合约限制";
  const std::string reply = CWebNormalDataClass::GetDataFromWeb(url);
  CWebNormalDataClass answer;
  LimitsState& s = State();
  if (!reply.empty() && answer.ParseOver(reply)) {
    LastAnswer good;
    good.include = answer.bInclude;
    if (!answer.strInstrumentData.empty()) Str_SplitToVector(answer.strInstrumentData, "|", good.codes);
    // The caller's copies are made before `good` is moved into the map below.
    include = good.include;
    codes = good.codes;
    std::lock_guard guard(s.lock);
    s.lastGood[userId] = std::move(good);
    return true;
  }
  if (!reply.empty()) Log_Default("Trade_GetCodeLimits", "合约限制回复无法解析, 沿用上次的限制");
  std::lock_guard guard(s.lock);
  const auto last = s.lastGood.find(userId);
  // With no earlier answer for this user, `include` and `codes` stay as the caller set them.
  if (last == s.lastGood.end()) return false;
  include = last->second.include;
  codes = last->second.codes;
  return true;
}

bool CWebNormalDataClass::IsCodeLimited(const std::string& userId, const std::string& code) {
  int include = 1;
  std::vector<std::string> codes;
  if (!Trade_GetCodeLimits(userId, include, codes) || codes.empty()) return true;
  // With include 1 a listed code gives true and an unlisted one false; include 0 swaps the two. No
  // answer or an empty list has already given true above.
  const bool listed = std::find(codes.begin(), codes.end(), code) != codes.end();
  return listed ? include != 0 : include == 0;
}

void Trade_SetWebLimitsTransport(WebLimitsTransport transport) {
  std::lock_guard guard(State().lock);
  State().transport = std::move(transport);
}

void Trade_ResetWebLimits() {
  std::lock_guard guard(State().lock);
  State().lastGood.clear();
}
