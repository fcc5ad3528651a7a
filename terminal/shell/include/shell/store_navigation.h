// The strategy-store page's navigation hook: a link to a strategy file
// ("CLFile.aspx") is downloaded and imported instead of being opened, and
// recorded in the user's download-link table after a successful import.
// No Qt: the strategy windows hand in their download and import.
#pragma once

#include <functional>
#include <string>

struct StoreImportServices {
  // Downloads the package of `url`; true with the package file and the
  // strategy name (the link's "name=" part).
  std::function<bool(const std::string& url, std::string& packageFile, std::string& strategyName)> download;
  // Imports the package into the user's strategy folder; true on success.
  std::function<bool(const std::string& packageFile)> import;
  // Seconds since 1970 for the link record (the system clock when empty).
  std::function<long long()> now;
};

// The store's host: the setting "StoreHost" of config/sysset.json, else the
// business web server's host (server kind 1).
std::string Web_GetStoreHost();

// The hook for the address being opened; true lets the view open it.
// "about:blank": false. No "CLFile.aspx": true. A strategy link: false after
// downloading and importing it when its host is the store's host (a link to
// any other host is refused with a log line and nothing is fetched); the
// link (strategy name, full address, time, user id) is recorded only after
// the import succeeded. Window thread; blocks for the download.
bool Web_OnStoreNavigation(const std::string& url, const StoreImportServices& services);
