// The strategy-store page's navigation hook: what the view may open, what is
// fetched and imported, and when the link is recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "shell/store_navigation.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

// Runs the hook against an installation with real user databases, while download, import and clock
// are replaced by the spies, so that no network is needed and each call can be counted.
class StoreNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    File_ClearServers();
    // Makes store.example the store's host for the tests that write no StoreHost setting.
    File_SetBusinessServer("store.example", "8080");
    File_InitSysSet();
    CFuturesInstrumentInfo::SetUserId("u1", "", "", 0, "");
    // The user's databases, made at login from the installation's templates.
    const fs::path templates = fs::path(suitetest::BuiltSuiteDir()) / "resource/Template";
    // The templates must be in place before File_InitUserDatabases makes the user's databases from
    // them; without these no link could be recorded or read.
    fs::create_directories(install / "resource/Template");
    for (const auto& entry : fs::directory_iterator(templates))
      fs::copy_file(entry.path(), install / ("resource/Template/" + entry.path().filename().string()));
    File_InitUserDatabases("u1");
  }
  void TearDown() override { File_ClearServers(); }

  // The services capture the fixture and look at its flags when called, so a test can change
  // downloadWorks or importWorks between two navigations. They must not outlive the fixture.
  StoreImportServices Spy() {
    StoreImportServices s;
    s.download = [this](const std::string& url, std::string& file, std::string& name) {
      // Noted before the flag is looked at, so a failed download counts as an attempt too.
      downloads.push_back(url);
      if (!downloadWorks) return false;
      file = "system/temp/PolicyImport.cz";
      name = "趋势一号";
      return true;
    };
    s.import = [this](const std::string& file) {
      imports.push_back(file);
      return importWorks;
    };
    s.now = [] { return 1700000000LL; };
    return s;
  }
  // Answers the names and not the links: the name is what the download gave, so it shows which
  // download was recorded.
  std::vector<std::u16string> Links() {
    std::vector<std::u16string> names, links;
    std::vector<std::int64_t> times;
    File_GetDataFromDownloadLink(names, links, times, "u1");
    return names;
  }

  suitetest::TempInstallDir install;
  std::vector<std::string> downloads;
  std::vector<std::string> imports;
  bool downloadWorks = true;
  bool importWorks = true;
};

TEST_F(StoreNavigation, TheTableOfAddresses) {
  struct Case {
    const char* url;
    bool opens;
    size_t downloads;
  };
  const Case cases[] = {
      {"about:blank", false, 0},
      {"http://store.example/shop/list.aspx?page=2", true, 0},
      {"http://store.example:8080/UpFile/CLFile.aspx?name=a.cz", false, 1},
      {"http://STORE.example/UpFile/CLFile.aspx?name=a.cz", false, 1},
      // Another host is never fetched, whatever its path says.
      {"http://evil.example/UpFile/CLFile.aspx?name=a.cz", false, 0},
      {"http://store.example@evil.example/UpFile/CLFile.aspx?name=a.cz", false, 0},
      {"file:///etc/CLFile.aspx", false, 0},
  };
  for (const Case& c : cases) {
    downloads.clear();
    // The answer tells whether the view itself opens the address. A download link answers false
    // although it is accepted, because the hook fetches it.
    EXPECT_EQ(Web_OnStoreNavigation(c.url, Spy()), c.opens) << c.url;
    EXPECT_EQ(downloads.size(), c.downloads) << c.url;
  }
}

TEST_F(StoreNavigation, TheLinkIsRecordedOnlyAfterASuccessfulImport) {
  const std::string link = "http://store.example/UpFile/CLFile.aspx?name=a.cz";
  downloadWorks = false;
  // All three attempts answer false, so success and failure differ only in what was imported and
  // recorded.
  EXPECT_FALSE(Web_OnStoreNavigation(link, Spy()));
  EXPECT_TRUE(imports.empty());
  downloadWorks = true;
  importWorks = false;
  EXPECT_FALSE(Web_OnStoreNavigation(link, Spy()));
  EXPECT_EQ(imports, std::vector<std::string>{"system/temp/PolicyImport.cz"});
  EXPECT_TRUE(Links().empty());
  importWorks = true;
  EXPECT_FALSE(Web_OnStoreNavigation(link, Spy()));
  // One name after three attempts: the two that failed left no record behind.
  EXPECT_EQ(Links(), std::vector<std::u16string>{u"趋势一号"});
}

TEST_F(StoreNavigation, TheStoreHostIsASetting) {
  install.write("config/sysset.json", R"({"StoreHost":"shop.example"})");
  // SetUp has already read the settings, so they are read again for the new host to count.
  File_InitSysSet();
  EXPECT_EQ(Web_GetStoreHost(), "shop.example");
  EXPECT_FALSE(Web_OnStoreNavigation("http://shop.example/CLFile.aspx?name=b.cz", Spy()));
  EXPECT_FALSE(Web_OnStoreNavigation("http://store.example/CLFile.aspx?name=b.cz", Spy()));
  // One download for two navigations: the setting replaces the business server's host and does not
  // add to it.
  EXPECT_EQ(downloads, std::vector<std::string>{"http://shop.example/CLFile.aspx?name=b.cz"});
}

}  // namespace
