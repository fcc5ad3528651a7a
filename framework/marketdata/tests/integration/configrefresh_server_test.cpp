// The configuration files refreshed from suitesrv's static file server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../md_fixture.h"
#include "marketdata/configrefresh.h"
#include "marketdata/instrumentconfig.h"

namespace {

namespace fs = std::filesystem;

// Eight files from six downloads: the two .zip files are fetched, and the .json files of the same
// names are unpacked from them.
const char* const kConfigFiles[] = {
    "tradingtimerule.json", "InstrumentConfigSim.zip", "InstrumentConfigSim.json", "marginConfig.json",
    "CommissionConfig.json", "broke.zip", "broke.json", "codeTime.txt",
};

// Holds three sets of the configuration: the served files in the server's data folder, the plain
// reference files in sample, and the copies under install that the refresh replaces.
class ConfigRefreshTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    RunMdgen({"--server", server.dataDir()});
    // The plain forms of the same files, written apart for comparison.
    RunMdgen({"--install", sample.path()});
    // Without the generated files there is nothing to serve. The return also leaves the server
    // address unset.
    if (HasFatalFailure()) return;
    Data_SetStaticFileServer("127.0.0.1", server.port("static"));
  }
  void TearDown() override {
    // The address is process-wide. An empty host brings back the fallback to the business server's
    // host, so later tests do not call a server that has gone.
    Data_SetStaticFileServer("", 1316);
    g_pInstrumentClass->Clear();
    MdTest::TearDown();
  }
  std::string Sample(const std::string& name) const {
    std::ifstream in(sample.path() + "/config/" + name, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // mismatch in the comparison and not as an error here.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Serve(const std::string& name, const std::string& bytes) {
    std::ofstream(server.dataDir() + "/www/staticfile/update/" + name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A valid previous copy of every file.
  void WritePreviousCopies() {
    for (const char* name : kConfigFiles) install.write(std::string("config/") + name, previous(name));
  }
  // The texts have the format of their file, apart from the .zip and .txt names, and differ from
  // the sample data, so one comparison tells a kept copy from a refreshed one.
  static std::string previous(const std::string& name) {
    if (name == "tradingtimerule.json" || name == "CommissionConfig.json" || name == "broke.json")
      return R"({"previous":")" + name + "\"}";
    if (name == "InstrumentConfigSim.json") return "rb2401,SHFE,old,rb,10,1,a,b,c,d,e,0.1,0.1,0";
    if (name == "marginConfig.json") return "rb2401,0.1,0,0.1,0";
    return "previous " + name;
  }
  bool NoStagingLeft() const {
    // Iterating throws when the config folder does not exist, so a test must have put files there
    // first. The rfind at position 0 is a "starts with" check.
    for (const auto& entry : fs::directory_iterator(install / "config"))
      if (entry.path().filename().string().rfind(".refresh-", 0) == 0) return false;
    return true;
  }

  std::string Served(const std::string& name) const {
    std::ifstream in(server.dataDir() + "/www/staticfile/update/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  suitetest::SuiteServer server;
  suitetest::TempDir sample;
};

TEST_F(ConfigRefreshTest, EveryFileDownloadedAndTheTwoStreamsUnpacked) {
  WritePreviousCopies();
  ASSERT_TRUE(Data_DownloadConfigFiles());
  for (const char* name : {"tradingtimerule.json", "InstrumentConfigSim.json", "marginConfig.json",
                           "CommissionConfig.json", "broke.json", "codeTime.txt"})
    EXPECT_EQ(install.read(std::string("config/") + name), Sample(name)) << name;
  // The gzip downloads stay beside their unpacked files.
  for (const char* name : {"InstrumentConfigSim.zip", "broke.zip"})
    EXPECT_EQ(install.read(std::string("config/") + name), Served(name)) << name;
  // Exactly one request per download: a good reply is not fetched twice.
  for (const char* name : {"tradingtimerule.json", "InstrumentConfigSim.zip", "marginConfig.json",
                           "CommissionConfig.json", "broke.zip", "codeTime.txt"})
    EXPECT_EQ(server.countRequests(std::string("/staticfile/update/") + name, "static"), 1) << name;
  EXPECT_TRUE(NoStagingLeft());
  // The refreshed contract table is the one the trading core reads.
  g_pInstrumentClass->ReadInstrumentConfigSim();
  InstrumentConfigInfo info;
  EXPECT_TRUE(g_pInstrumentClass->GetInstrumentInfo("rb2505", info));
  EXPECT_EQ(info.nVolumeMultiple, 10);
}

TEST_F(ConfigRefreshTest, ServerDownKeepsEveryPreviousCopy) {
  WritePreviousCopies();
  // Must stay in scope until the download returns, as it provides the port that refuses
  // connections.
  const suitetest::RefusingLoopbackPort noStaticServer;
  Data_SetStaticFileServer("127.0.0.1", noStaticServer.port());
  EXPECT_FALSE(Data_DownloadConfigFiles());
  for (const char* name : kConfigFiles) EXPECT_EQ(install.read(std::string("config/") + name), previous(name)) << name;
  EXPECT_TRUE(NoStagingLeft());
  // One line per failed download, hence six and not eight.
  EXPECT_EQ(Count(Log(), "下载失败,保留原文件"), 6);
}

TEST_F(ConfigRefreshTest, BrokenDownloadsKeepTheirPreviousCopyAndTheOthersRefresh) {
  struct Case {
    const char* remote;
    std::string served;  // empty: not on the server (404)
    const char* kept;    // the file that keeps its previous copy
  };
  std::string truncated = Served("broke.zip");
  // Half of a real stream still begins like gzip, so the damage shows only while unpacking, unlike
  // the plain text in the case after it.
  truncated.resize(truncated.size() / 2);
  // One download is spoiled per case. Replies that arrive complete can be refused too: JSON
  // without a rule, or a margin line with two of its five fields. For a .zip, the kept file named
  // is the unpacked .json.
  const Case cases[] = {
      {"tradingtimerule.json", "<html>maintenance</html>", "tradingtimerule.json"},
      {"tradingtimerule.json", R"({"domestic":{}})", "tradingtimerule.json"},  // parses, holds no rule
      {"CommissionConfig.json", "{\"Commission\":[", "CommissionConfig.json"},
      {"marginConfig.json", "", "marginConfig.json"},
      {"marginConfig.json", "rb2505,0.12\n", "marginConfig.json"},
      {"broke.zip", truncated, "broke.json"},
      {"broke.zip", "not a gzip stream", "broke.json"},
      {"InstrumentConfigSim.zip", "", "InstrumentConfigSim.json"},
      {"codeTime.txt", "", "codeTime.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.remote) + " <- " + c.served.substr(0, 20));
    // The server folder is shared by all passes, so the good bytes are saved here and put back at
    // the end of the pass.
    const std::string original = Served(c.remote);
    if (c.served.empty())
      fs::remove(server.dataDir() + "/www/staticfile/update/" + c.remote);
    else
      Serve(c.remote, c.served);
    // Rewritten in each pass, because the pass before refreshed the other files. If they still
    // held the sample data, a refresh that did nothing would go unnoticed.
    WritePreviousCopies();
    // One failed download makes the whole result false, even though the other five are put in
    // place.
    EXPECT_FALSE(Data_DownloadConfigFiles());
    EXPECT_EQ(install.read(std::string("config/") + c.kept), previous(c.kept));
    // A refused gzip download does not replace the stream either.
    if (std::string(c.kept) != c.remote) {
      EXPECT_EQ(install.read(std::string("config/") + c.remote), previous(c.remote));
    }
    for (const char* name : {"tradingtimerule.json", "marginConfig.json", "CommissionConfig.json", "broke.json",
                             "InstrumentConfigSim.json", "codeTime.txt"}) {
      if (std::string(name) != c.kept) {
        EXPECT_EQ(install.read(std::string("config/") + name), Sample(name)) << name;
      }
    }
    EXPECT_TRUE(NoStagingLeft());
    Serve(c.remote, original);
  }
}

TEST_F(ConfigRefreshTest, OneFileByName) {
  // The second name is the file to unpack into; when empty, the download is stored as it came. The
  // result is 0 on success and -1 on failure.
  EXPECT_EQ(Data_DownloadStaticFile("broke.zip", "broke.json"), 0);
  EXPECT_EQ(install.read("config/broke.json"), Sample("broke.json"));
  EXPECT_EQ(Data_DownloadStaticFile("codeTime.txt", ""), 0);
  EXPECT_EQ(Data_DownloadStaticFile("missing.json", ""), -1);
  EXPECT_FALSE(install.exists("config/missing.json"));
  // Names that would leave the folder are not fetched.
  EXPECT_EQ(Data_DownloadStaticFile("../broke.zip", ""), -1);
  EXPECT_EQ(Data_DownloadStaticFile("broke.zip", "../broke.json"), -1);
  // Where ../broke.json, seen from the config folder, would have ended up.
  EXPECT_FALSE(install.exists("broke.json"));
  // The address: set, or the business web server's host on port 1316.
  EXPECT_EQ(Data_StaticFileServerAddress(), "127.0.0.1:" + std::to_string(server.port("static")));
  Data_SetStaticFileServer("", 1316);
  File_SetBusinessServer("10.1.2.3", "80");
  // The host is the business server's, but its port 80 is not taken over.
  EXPECT_EQ(Data_StaticFileServerAddress(), "10.1.2.3:1316");
}

}  // namespace
