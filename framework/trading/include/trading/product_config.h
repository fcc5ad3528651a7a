// Per-user product configuration: settings kept per user on the
// configuration server, under a configuration name (the contract service's
// custom broker addresses are "自定义期货地址"). A logged-in user's values
// come from the server ("<server>/get_user_product_config/uid=U&config_name=N
// &product_name=P", the server the setting "ProductConfigServer", by default
// the business host on port 2000); without a user they are read from
// "user/public/<name>.json" of the installation. One object per name and
// user, kept for the life of the process (shared pointers in a locked
// cache); every Load asks again. The answer is read as UTF-8 (no GBK step).
//
// A user id or configuration name that is no plain file name (a separator,
// "..") never becomes a folder or a file: such a configuration has only the
// server's values.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "foundation/jsonfile.h"

// The product name the contract service's requests carry with the brand flag.
inline constexpr const char* kBrandProductName = "Quarrix软件";

class ProductConfig {
 public:
  ProductConfig(std::string userId, std::string configName, std::string productName);

  // Refreshes the values (server with a user, file without) and, when there
  // are any, replaces `out` by them. A server that does not answer, or
  // answers nothing or no JSON object, leaves the values and `out` as they were.
  void Load(JsonAnyMap& out);
  // The same, with another product name for this request only.
  void Load(JsonAnyMap& out, const std::string& productName);

  const std::string& FilePath() const { return m_filePath; }
  const std::string& Folder() const { return m_folder; }
  const std::string& UserId() const { return m_userId; }
  const std::string& ConfigName() const { return m_configName; }
  const std::string& ProductName() const { return m_productName; }

 private:
  std::string m_filePath;  // folder + name + ".json"; "" without a folder
  std::mutex m_lock;       // the values
  JsonAnyMap m_values;
  std::string m_userId;
  std::string m_configName;
  std::string m_folder;  // "<install>user/<user or public>/"
  std::string m_productName;
};

// The configuration user and product name of later requests.
void Trade_SetProductConfigUser(const std::string& userId, const std::string& productName);
// The configuration of the name and the current user, created on first use.
std::shared_ptr<ProductConfig> Trade_GetProductConfig(const std::string& configName);
// Trade_GetProductConfig, then Load; with `brand` the request carries
// kBrandProductName instead of the stored product name.
void Trade_LoadProductConfig(JsonAnyMap& out, bool brand, const std::string& configName);
// Forget every cached configuration (tests).
void Trade_ResetProductConfigs();
