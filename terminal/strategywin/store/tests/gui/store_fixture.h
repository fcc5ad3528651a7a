// Test fixture of the store windows: a throw-away installation with the
// user's databases, the logged-in user and the business web server.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/text.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "testing/suite_test.h"

namespace storetest {

class StoreInstall {
 public:
  StoreInstall(const std::string& host, int port) {
    namespace fs = std::filesystem;
    File_ClearServers();
    File_SetBusinessServer(host, std::to_string(port));
    CFuturesInstrumentInfo::SetUserId("u1", "second-credential", "", 0, "");
    const fs::path templates = fs::path(suitetest::BuiltSuiteDir()) / "resource/Template";
    fs::create_directories(install / "resource/Template");
    for (const auto& entry : fs::directory_iterator(templates))
      fs::copy_file(entry.path(), install / ("resource/Template/" + entry.path().filename().string()));
    File_InitUserDatabases("u1");
    fs::create_directories(install / "system/temp");
  }
  ~StoreInstall() { File_ClearServers(); }
  // The names of the user's download-link rows.
  std::vector<std::string> LinkNames() const {
    std::vector<std::u16string> names, links;
    std::vector<std::int64_t> times;
    File_GetDataFromDownloadLink(names, links, times, "u1");
    std::vector<std::string> out;
    for (const auto& name : names) out.push_back(Str_WideToMultiByte(name, 65001));
    return out;
  }

  suitetest::TempInstallDir install;
};

}  // namespace storetest
