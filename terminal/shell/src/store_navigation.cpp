// The strategy-store page's navigation hook (see store_navigation.h).
#include "shell/store_navigation.h"

#include <cctype>
#include <ctime>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"

namespace {

// The host of an "http(s)://host[:port]/..." address, lower-cased; "" when
// the address has no such form.
std::string HostOf(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  const auto start = scheme + 3;
  // The host ends at a port, path, query or fragment, whichever comes first; without any of them
  // it runs to the end of the text.
  const auto end = url.find_first_of(":/?#", start);
  std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (host.find('@') != std::string::npos) return {};  // credentials in the address: never ours
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

}  // namespace

std::string Web_GetStoreHost() {
  // A configured value wins; otherwise server entry 1 gives the host and its port is dropped. The
  // result is lower-cased to match what HostOf returns.
  std::string host = File_GetConfigValue("StoreHost");
  if (host.empty()) {
    int port = 0;
    File_GetSeverValue(host, port, 1);
  }
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

// True lets the page follow the link. A download link is dealt with here and answers false whether
// or not the import worked.
bool Web_OnStoreNavigation(const std::string& url, const StoreImportServices& services) {
  if (url == "about:blank") return false;
  if (url.find("CLFile.aspx") == std::string::npos) return true;
  const std::string host = HostOf(url);
  // Both sides can be empty, so the comparison alone would match an address without a host to a
  // store that is not set.
  if (host.empty() || host != Web_GetStoreHost()) {
    Log_Default("Web_OnStoreNavigation", "策略链接不是策略商城的地址,不下载: %s", host.c_str());
    return false;
  }
  std::string packageFile, strategyName;
  // The link is recorded only after download and import have both succeeded; an absent service
  // counts as a failure.
  if (!services.download || !services.download(url, packageFile, strategyName) || packageFile.empty()) return false;
  if (!services.import || !services.import(packageFile)) return false;
  const long long now = services.now ? services.now() : static_cast<long long>(std::time(nullptr));
  // 65001 is the UTF-8 code page.
  File_AddDataToDownloadLink(Str_MultiByteToWide(strategyName, 65001), Str_MultiByteToWide(url, 65001), now,
                             CFuturesInstrumentInfo::GetUserId());
  return false;
}
