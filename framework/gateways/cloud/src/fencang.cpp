// The split account's MOM lookup (see gateways/cloud/fencang_trader.h).
#include <cctype>

#include "foundation/http.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "gateways/cloud/fencang_trader.h"

namespace {

// The answer without the line break or blanks a web page may end with.
std::string WithoutOuterBlanks(const std::string& text) {
  const char* const blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::string SimNewTrader::MomKey(const std::string& account) {
  return "A" + (account.size() > 1 ? account.substr(1, 6) : std::string());
}

bool SimNewTrader::IsPlainHost(const std::string& text) {
  if (text.empty() || text.size() > 253) return false;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t dot = text.find('.', start);
    const std::size_t end = dot == std::string::npos ? text.size() : dot;
    const std::size_t length = end - start;
    if (length == 0 || length > 63 || text[start] == '-' || text[end - 1] == '-') return false;
    for (std::size_t i = start; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (!std::isalnum(c) && c != '-') return false;
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return true;
}

bool SimNewTrader::DiscoverMom(std::string& front, const std::string& account) {
  CloudServerSettings settings;
  {
    std::lock_guard lock(m_lock);
    settings = m_settings;
  }
  const std::string key = MomKey(account);
  // The key comes from the account name: encoded as one query value, it can
  // add neither a parameter nor a field.
  const std::string url = "http://" + settings.webHost + ":" + std::to_string(settings.webPort) +
                          "/API/readnormaldata.ashx?AppKey=" + Str_UrlEncodeComponent(key + "|MOM|SERVER");
  std::string answer;
  Http_GetWithRetry(url, answer, 6);
  const std::string host = WithoutOuterBlanks(answer);
  if (host.empty()) {
    Log_Default("SimNewTrader::LoginToTradeServer", "%s 获取MOM服务器地址错误,无法获取,请查看服务器strUrl=%s 是否正确",
                key.c_str(), url.c_str());
    return false;
  }
  // The answer decides where the account's orders and password go: only a
  // plain host name or address becomes a front, a topic and an address.
  if (!IsPlainHost(host)) {
    Log_Default("SimNewTrader::LoginToTradeServer", "%s MOM服务器地址不是主机名或IP地址,不使用 strUrl=%s 长度=%d",
                key.c_str(), url.c_str(), static_cast<int>(answer.size()));
    return false;
  }
  Log_Default("SimNewTrader::LoginToTradeServer", "%s 主账户为正式版本MOM,重新计算Key=%s", key.c_str(), host.c_str());
  front = "tcp://" + host + ":" + std::to_string(settings.momTradePort);
  std::lock_guard lock(m_lock);
  m_strServerTopic = host;
  m_strUrlPath = host + ":" + std::to_string(settings.momSnapshotPort) + "/" + account;
  return true;
}
