// Two steps of every program start, before any window and before login:
// the data-file table, business web server and web-API paths
// (`UI_FileSettingInit`), then the update-file check that empties the history
// cache, drops every downloaded data file the server reports as changed and
// refreshes the configuration files (`UI_NeedToUpdateFile`).
#pragma once

#include <string>
#include <vector>

// Register the data-file table, the business web server, market type 0 and
// the web-API paths. `businessHost` (on port 80) is used only when
// config/config.ini names no business web server.
void UI_FileSettingInit(const std::string& businessHost);

// What the update-file check did.
struct UpdateFileCheck {
  std::vector<std::string> deleted;  // data files dropped as outdated
  bool configRefreshed = false;      // every configuration file refreshed
};

// Empty the history cache folders, compare the local update-time list with
// the server's, delete the data files of every page that changed since, and
// refresh the configuration files. Never stops the start: a server that does
// not answer leaves every file as it was.
UpdateFileCheck UI_NeedToUpdateFile();
