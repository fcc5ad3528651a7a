// User web requests and the account the user is bound to.
#include <cstdlib>

#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "state.h"

namespace {

constexpr const char* kSimulatedServer = "Quarrix模拟";

// The request path of a report type with the user id and the data in it.
std::string ReportPath(int type, const std::string& user, const std::string& data) {
  switch (type) {
    case 1: return "Settlement/userwin.ashx?appKey=" + user + "|" + data;
    case 3: return "trade/RecOrderMA.ashx?data=" + user + "|" + data;
    case 4: return "trade/UpdateOrderMA.ashx?data=" + user + "|" + data;
    case 5: return "Trade/RecOrder.ashx?data=" + data;
    case 6: return "trade/ModifyOrderMA.ashx?data=" + user + "|" + data;
    case 7: return "trade/DelOrderMA.ashx?data=" + user + "|" + data;
    default: return {};
  }
}

// Fills the first "%s" of a pattern with `first` and a second with `second`;
// every other character stays as it is.
std::string FillPattern(const std::string& pattern, const std::string& first, const std::string& second) {
  std::string out;
  int filled = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && filled < 2) {
      out += filled++ == 0 ? first : second;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string Ask(const std::string& path) {
  std::string encoded;
  Str_UrlEncode(path, encoded);
  std::string answer;
  Data_HttpGetFromServer(encoded, answer, SERVER_BUSINESS);
  return answer;
}

}  // namespace

int CFuturesInstrumentInfo::RequestWebApi(int type, const std::string& data) {
  // The user id and the data travel encoded as query values, so a "&" or "|"
  // in them can neither add a parameter nor a field.
  const std::string path =
      ReportPath(type, Str_UrlEncodeComponent(GetUserId()), Str_UrlEncodeComponent(data));
  if (path.empty()) return -1;
  const std::string answer = Ask(path);
  if (answer.empty()) return -1;
  return std::atoi(answer.c_str());
}

std::string CFuturesInstrumentInfo::RequestWebText(const std::string& pattern, const std::string& data) {
  return Ask(FillPattern(pattern, Str_UrlEncodeComponent(GetUserId()), Str_UrlEncodeComponent(data)));
}

bool CFuturesInstrumentInfo::GetFirmBinding(std::string& account, std::string& server) {
  const std::string user = GetUserId();
  std::string answer;
  Data_HttpGetFromServer("login/firmLogin.ashx?appKey=" + Str_UrlEncodeComponent(user), answer, SERVER_BUSINESS);
  if (answer.empty()) return false;
  std::vector<std::string> fields;
  Str_Split("|", answer, fields);
  account = !user.empty() && user[0] == 'B' ? user : (fields.size() > 1 ? fields[1] : std::string());
  server = fields[0];
  return fields.size() == 3 && std::atoi(fields[2].c_str()) != 0;
}

bool CFuturesInstrumentInfo::GetBindAccount(std::string& account, std::string& server) {
  const std::string user = GetUserId();
  // "M" ids and the account registered before login are simulated accounts.
  if ((!user.empty() && user[0] == 'M') || user == md_detail::DefaultAccount()) {
    account = user;
    server = kSimulatedServer;
    return true;
  }
  return GetFirmBinding(account, server);
}
