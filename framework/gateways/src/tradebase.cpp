// The gateway base: account and user texts, and the broker authentication
// codes shared by the CTP-interface gateways and the Sharp Point gateway.
#include "gateways/tradebase.h"

#include <map>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "marketdata/instrumentconfig.h"

namespace {

// One authentication-code file, descrambled into UTF-8; "" when it cannot be read.
std::string ReadAuthCodeFile(const char* relativePath) {
  std::string scrambled;
  if (!File_ReadInstallFile(scrambled, relativePath) || scrambled.empty()) return {};
  std::string text;
  if (!Formula_Deciphering(scrambled.data(), scrambled.size(), text)) return {};
  return Str_ToInternal(text);
}

}  // namespace

std::string TradeBaseClass::GetAccountId() const { return m_strAccountId; }

void TradeBaseClass::SetUserName(const std::string& name) { m_strUserName = name; }

void TradeBaseClass::SetLoginInfo(InstrumentConfigInfo& info) { info = InstrumentConfigInfo{}; }

void TradeBaseClass::LoadAuthCode(const std::string& brokerName) {
  std::string name = brokerName.substr(0, brokerName.find('|'));
  // This broker's entry is listed under a name of its own.
  if (name == "和合期货") name = "和合期货2";

  const std::string table = ReadAuthCodeFile("config/testcode.bin") + "\r\n" +
                            ReadAuthCodeFile("config/customcode.bin");
  // Lines end in "\r\n"; a bare "\n" is read the same way.
  std::map<std::string, std::vector<std::string>> entries;
  std::vector<std::string> lines;
  Str_SplitToVector(table, "\n", lines);
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields;
    Str_SplitToVector(line, ",", fields);
    const std::string key = fields.front();
    fields.erase(fields.begin());
    entries[key] = std::move(fields);  // a later line of the same broker replaces an earlier one
  }

  auto found = entries.find(name);
  if (found == entries.end()) {
    // "XX期货有限公司" is listed as "XX期货".
    const std::size_t futures = name.find("期货");
    const std::string shortName = (futures == std::string::npos ? name : name.substr(0, futures)) + "期货";
    found = entries.find(shortName);
  }
  if (found == entries.end()) {
    Log_Default("TradeBaseClass::LoadAuthCode", "经纪公司%s没有认证码", name.c_str());
    return;
  }
  const std::vector<std::string>& values = found->second;
  m_strProductInfo = values.size() > 0 ? values[0] : std::string();
  m_strAuthCode = values.size() > 1 ? values[1] : std::string();
  m_strAppId = values.size() > 2 ? values[2] : std::string();
  Log_Default("TradeBaseClass::LoadAuthCode", "经纪公司%s的认证码已读取 AppID=%s", found->first.c_str(),
              m_strAppId.c_str());
}
