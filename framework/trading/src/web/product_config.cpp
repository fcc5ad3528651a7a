/*
 * Gives out one shared configuration object per config name and user, and loads its values from
 * the config server when a user is set or from a local JSON file when none is.
 * Trade_SetProductConfigUser has to come first, since Trade_GetProductConfig builds a new object
 * from the user and product stored then. A load goes through the object's own value map and copies
 * that to the caller.
 */
#include "trading/product_config.h"

#include <filesystem>
#include <map>
#include <utility>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/sessionclock.h"

namespace {

constexpr int kConfigServerPort = 2000;

struct ConfigState {
  std::mutex lock;
  std::string userId;
  std::string productName;
  std::map<std::string, std::shared_ptr<ProductConfig>> cache;  // by "<name>_<user or public>"
};

ConfigState& State() {
  static ConfigState state;
  return state;
}

}  // namespace

ProductConfig::ProductConfig(std::string userId, std::string configName, std::string productName)
    : m_userId(std::move(userId)), m_configName(std::move(configName)), m_productName(std::move(productName)) {
  const std::string owner = m_userId.empty() ? std::string("public") : m_userId;
  // Both names become parts of a path, so a separator in either could lead outside the user
  // folder. After a refusal m_folder and m_filePath stay empty, and Load for an empty user id then
  // reads no file.
  if (!File_IsPlainName(owner) || !File_IsPlainName(m_configName + ".json")) {
    Log_Default("Trade_GetProductConfig", "用户或配置名不是文件名, 不建文件夹");
    return;
  }
  m_folder = Str_Format("%suser/%s/", File_GetInstallDir().c_str(), owner.c_str());
  std::error_code ec;
  std::filesystem::create_directories(m_folder, ec);
  m_filePath = m_folder + m_configName + ".json";
}

void ProductConfig::Load(JsonAnyMap& out) { Load(out, m_productName); }

void ProductConfig::Load(JsonAnyMap& out, const std::string& productName) {
  std::lock_guard guard(m_lock);
  if (!m_userId.empty()) {
    const std::string url = File_GetServiceAddress("ProductConfigServer", SERVER_BUSINESS, kConfigServerPort) +
                            "/get_user_product_config/uid=" + Str_UrlEncodeComponent(m_userId) +
                            "&config_name=" + Str_UrlEncodeComponent(m_configName) +
                            "&product_name=" + Str_UrlEncodeComponent(productName);
    std::string encoded;
    Data_UrlEncode(url, encoded);
    std::string reply;
    // A failed or empty answer returns before `out` is touched, so the caller keeps the defaults
    // it put there.
    if (!Http_GetWithRetry(encoded, reply, 6) || reply.empty()) return;
    // The answer is UTF-8, as every text inside the terminal.
    if (!Json_ParseValueMap(reply, m_values))
      Log_Default("ProductConfig::Load", "配置%s的回复不是JSON对象", m_configName.c_str());
  } else if (!m_filePath.empty()) {
    JsonValueMap file(m_filePath);
    if (file.LoadFile())
      for (auto& [key, value] : file.Values()) m_values[key] = value;
  }
  // The assignment replaces the whole map, and entries the caller had set beforehand are gone once
  // there are values.
  if (!m_values.empty()) out = m_values;
}

void Trade_SetProductConfigUser(const std::string& userId, const std::string& productName) {
  std::lock_guard guard(State().lock);
  State().userId = userId;
  State().productName = productName;
}

std::shared_ptr<ProductConfig> Trade_GetProductConfig(const std::string& configName) {
  ConfigState& s = State();
  std::lock_guard guard(s.lock);
  // Config "colors" without a user gives the key "colors_public".
  const std::string key = configName + "_" + (s.userId.empty() ? std::string("public") : s.userId);
  auto& slot = s.cache[key];
  if (!slot) slot = std::make_shared<ProductConfig>(s.userId, configName, s.productName);
  return slot;
}

void Trade_LoadProductConfig(JsonAnyMap& out, bool brand, const std::string& configName) {
  const std::shared_ptr<ProductConfig> config = Trade_GetProductConfig(configName);
  if (brand)
    config->Load(out, kBrandProductName);
  else
    config->Load(out);
}

void Trade_ResetProductConfigs() {
  std::lock_guard guard(State().lock);
  // This drops the cache's own references; a caller still holding a shared_ptr keeps its object.
  State().cache.clear();
  State().userId.clear();
  State().productName.clear();
}
