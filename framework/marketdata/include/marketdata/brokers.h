// The broker list ("config/broke.json": each broker's quote and trade
// fronts per network line and server group) and the user's custom trading
// addresses, which answer the trade login's question for a server's fronts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// Label ("<broker full name>(电信)" / "(联通)") -> entries "<group><server>服务器<n>|<broker id>|<address>".
using BrokerServerMap = std::map<std::string, std::vector<std::string>>;

struct BrokerInfo {
  std::string name;  // after loading: the broker's short name
  std::string id;
  std::string defgroup;
  BrokerServerMap trade;
  BrokerServerMap quote;
};

bool IsBrokerNameAccepted(const std::string& name);
std::string GetBrokerShortName(const std::string& name);
std::string NormalizeBrokerId(const std::string& id);
std::string FormatBrokerServer(const std::string& group, const std::string& serverName, const std::string& address,
                               const std::string& brokerId, int index);

// What the broker list needs of the trading core's product configuration and
// branding; the programs set these, tests set their own.
struct BrokerHooks {
  // The configuration `name` of the software product `product` as flat members (UserProductConfig_Read).
  std::function<std::map<std::string, std::string>(const std::string& name, const std::string& product)>
      readProductConfig;
  // Prepare the configuration store for no user and a product (UserProductConfig_SetUser).
  std::function<void(const std::string& user, const std::string& product)> setProductConfigUser;
  // The software's short name (Trade_GetSysDataJianCheng) and the brand-picture flag.
  std::function<std::string()> softwareShortName;
  std::function<bool()> showBrandPicture;
};
void Data_SetBrokerHooks(BrokerHooks hooks);
