// Strategy package download from the business web server (suitesrv): the
// store page's link, the package it names, the refusals and the import.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/policypackage.h"
#include "foundation/userdata.h"
#include "../helpers/package_fixture.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

// "趋势一号" percent-encoded as UTF-8.
constexpr const char* kEncodedName = "%E8%B6%8B%E5%8A%BF%E4%B8%80%E5%8F%B7";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class PackageImportDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    File_ClearServers();
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
    const fs::path templates = fs::path(suitetest::BuiltSuiteDir()) / "resource/Template";
    fs::create_directories(install / "resource/Template");
    for (const auto& entry : fs::directory_iterator(templates))
      fs::copy_file(entry.path(), install / ("resource/Template/" + entry.path().filename().string()));
    File_InitUserDatabases("u1");
    fs::create_directories(server.dataDir() + "/web/CL");
    stored = server.dataDir() + "/web/CL/趋势一号.cz";
    ASSERT_TRUE(packagetest::WritePackage(stored, packagetest::StrategyEntries("TrendOne", "趋势一号")));
  }
  void TearDown() override { File_ClearServers(); }

  std::string Link(const std::string& folder, const std::string& name) const {
    return server.url() + folder + "CLFile.aspx?id=7&name=" + name;
  }
  std::string Download(const std::string& link, std::string& name) {
    return Policy_DownloadPackage(link, name, [this](const std::string& text) { messages.push_back(text); });
  }

  suitetest::SuiteServer server;
  suitetest::TempInstallDir install;
  std::string stored;
  std::vector<std::string> messages;
};

TEST_F(PackageImportDownload, TheStoreLinkBringsThePackageUnderEitherFolderCase) {
  for (const std::string folder : {"/CL/", "/cl/"}) {
    std::string name;
    EXPECT_EQ(Download(Link(folder, kEncodedName), name), kPolicyImportPackage) << folder;
    EXPECT_EQ(name, "趋势一号");
    EXPECT_EQ(ReadFile(install / kPolicyImportPackage), ReadFile(stored)) << folder;
  }
  EXPECT_TRUE(messages.empty());
  std::string name;
  ASSERT_EQ(Download(Link("/CL/", kEncodedName), name), kPolicyImportPackage);
  EXPECT_TRUE(Policy_ImportPackage(1, kPolicyImportPackage, name, "u1",
                                   [this](const std::string& text) { messages.push_back(text); }));
  EXPECT_EQ(messages, std::vector<std::string>{"策略导入成功!"});
  EXPECT_EQ(install.read("system/user/u1/TrendOne.so"), "module");
}

TEST_F(PackageImportDownload, TheStorePageLinksEachPackageByItsEncodedName) {
  std::string page;
  ASSERT_EQ(CHttpClient().GetLocal(server.url() + "/CL/CLlist.aspx?appKey=u1|secret2&type=Quarrix|12345", page, 5),
            0);
  EXPECT_NE(page.find("/CL/CLFile.aspx?id=1&amp;name=" + std::string(kEncodedName)), std::string::npos) << page;
  // The second credential never reaches the request log; the rest stays.
  bool logged = false;
  for (const auto& line : server.requestLines()) {
    EXPECT_EQ(line.find("secret2"), std::string::npos) << line;
    if (line.find("Quarrix|12345") != std::string::npos && line.find("u1|***") != std::string::npos) logged = true;
  }
  EXPECT_TRUE(logged);
}

TEST_F(PackageImportDownload, AFailedOrRefusedDownloadFetchesNothingAndSaysSo) {
  struct Case {
    std::string link;
    bool asked;  // the server sees the request
  };
  const Case cases[] = {
      {Link("/CL/", "%E6%B2%A1%E6%9C%89"), true},  // a package the server does not hold
      {Link("/CL/", "..%2F..%2Fmd"), true},        // a name that is no file name
      {"http://evil.example:" + std::to_string(server.port()) + "/CL/CLFile.aspx?name=" + kEncodedName, false},
      {server.url() + "/CL/CLFile.aspx?id=7", false},  // no "name="
  };
  for (const auto& c : cases) {
    install.write(kPolicyImportPackage, "an earlier package");
    const int before = server.countRequests("/CL/CLFile.aspx");
    messages.clear();
    std::string name = "old";
    EXPECT_EQ(Download(c.link, name), "") << c.link;
    EXPECT_EQ(name, "") << c.link;
    EXPECT_EQ(messages, std::vector<std::string>{"下载策略失败！"}) << c.link;
    EXPECT_EQ(server.countRequests("/CL/CLFile.aspx") > before, c.asked) << c.link;
    if (c.asked) {
      EXPECT_FALSE(install.exists(kPolicyImportPackage)) << c.link;
    }
  }
}

}  // namespace
