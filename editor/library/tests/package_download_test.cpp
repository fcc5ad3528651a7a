// The import of a package link against suitesrv's business web server: the
// package served as a file of the web folder (its path in any letter case),
// the texts of a failed download, an unreadable package and one without source.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/install.h"
#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "library/package_import.h"
#include "package_fixture.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;
using importtest::Description;

namespace {

// Runs the import against a temporary install folder and a local web server. Serve() puts a
// package under the web folder's CL directory, and Url("/CL/...") addresses the same file.
class PackageDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "resource/Template");
    ASSERT_TRUE(ScriptDB::CreateCatalogue("resource/Template/userformula.db"));
    // The server list is global to the process: cleared before the local address is set, and again
    // in TearDown so that later tests do not inherit it.
    File_ClearServers();
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
    fs::create_directories(server.dataDir() + "/web/CL");
  }
  void TearDown() override { File_ClearServers(); }
  std::string Url(const std::string& path) { return server.url("web") + path; }
  void Serve(const std::string& name, const std::vector<importtest::Entry>& entries) {
    ASSERT_TRUE(importtest::WritePackage(server.dataDir() + "/web/CL/" + name, entries));
  }
  suitetest::TempInstallDir dir;
  suitetest::SuiteServer server;
};

TEST_F(PackageDownload, ALinkIsDownloadedAndImportedOrTellsWhyNot) {
  // Three packages for three outcomes: one complete with its description in GBK, one with a module
  // but no .qrx source, and one without a description text.
  Serve("full.cz", {{"MaCross.qrx", "container"},
                    {"MaCross.so", "module"},
                    {"MaCross.txt", Str_Utf8ToGbk(Description("MaCross", "均线交叉"))}});
  Serve("bare.cz", {{"Bare.so", "module"}, {"Bare.txt", Description("Bare", "裸模块")}});
  Serve("notext.cz", {{"X.qrx", "container"}});
  std::string imported;
  // The order of the calls matters: this import creates the strategy, which the second call with
  // the same link then finds already there.
  EXPECT_EQ(PolicyImport_DownloadAndImport(Url("/CL/full.cz"), "u1", &imported), "均线交叉策略导入成功!");
  EXPECT_EQ(imported, "均线交叉");
  EXPECT_TRUE(dir.exists("system/user/u1/MaCross.qrx"));
  EXPECT_TRUE(dir.exists("system/temp/PolicyImport.cz")) << "left in place";
  EXPECT_EQ(PolicyImport_DownloadAndImport(Url("/CL/full.cz"), "u1"), "均线交叉策略已存在！");
  EXPECT_EQ(PolicyImport_DownloadAndImport(Url("/CL/bare.cz"), "u1"), "策略包不含源码，无法导入");
  // A refused package must leave nothing in the user's folder.
  EXPECT_FALSE(dir.exists("system/user/u1/Bare.so"));
  EXPECT_EQ(PolicyImport_DownloadAndImport(Url("/CL/notext.cz"), "u1"), "策略文件解压错误！");
  EXPECT_EQ(PolicyImport_DownloadAndImport(Url("/CL/missing.cz"), "u1"), "下载策略失败!");
  // The previous package had been downloaded to this path; were it still there, a failed download
  // could import old content.
  EXPECT_FALSE(dir.exists("system/temp/PolicyImport.cz")) << "deleted before each download";
  EXPECT_EQ(PolicyImport_DownloadAndImport("http://elsewhere.example/CL/full.cz", "u1"), "下载策略失败!")
      << "packages come from the suite's web server only";
  // The bare download gives a short result; the import above turns the same failure into the text
  // for the user.
  EXPECT_EQ(PolicyImport_Download(Url("/CL/missing.cz")), "失败");
}

}  // namespace
