// Contract trading limits of a user, set by the administrator on the business
// web server: before a manual or chart-line order goes out, and when a
// contract is picked, the terminal asks whether the user may trade it.
//
// The question is "/API/readnormaldata.ashx?AppKey=<user>|风控数据|合约限制"
// of the business web server. It answers {"bInclude": 1|0,
// "strInstrumentData": "rb2410|ag2412"}: with bInclude 1 only the listed
// contracts may be traded, with 0 the listed ones are refused (a missing
// bInclude counts as 1); an empty list allows every contract. Each question asks
// the server again. When the server does not answer, or answers something
// that is no JSON object, the user's last good answer decides (every contract
// is allowed until one came), so a server fault neither blocks the user nor
// opens contracts the administrator closed. The whole question waits at most
// one time-out (`WebLimitsTransport::timeoutSeconds`), retries included: it
// runs on the window thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "foundation/jsonfile.h"

class CWebNormalDataClass : public JsonFileClass {
 public:
  int bInclude = 1;               // 1: only the listed contracts; 0: all but the listed ones
  std::string strInstrumentData;  // contract codes separated by "|"

  CWebNormalDataClass();

  // True when the user may trade the contract.
  static bool IsCodeLimited(const std::string& userId, const std::string& code);
  // The answer of the server to the URL (URL-encoded first); "" when every
  // attempt failed. Up to four attempts, all within one time-out; each retry
  // is logged.
  static std::string GetDataFromWeb(const std::string& url);
};

// The limits of a user: the server's answer, or the last good one when the
// server gave none or an unusable one. False (outputs untouched) when there
// is neither.
bool Trade_GetCodeLimits(const std::string& userId, int& include, std::vector<std::string>& codes);

// How the limits are fetched; tests put in their own server and clock.
struct WebLimitsTransport {
  // One GET with the given time-out; true with the body on success.
  std::function<bool(const std::string& url, std::string& reply, int timeoutSeconds)> fetch;
  std::function<std::chrono::steady_clock::time_point()> clock;
  int timeoutSeconds = 6;
};
// Empty members fall back to the HTTP GET and the steady clock.
void Trade_SetWebLimitsTransport(WebLimitsTransport transport);
// Forget every user's last good answer.
void Trade_ResetWebLimits();
