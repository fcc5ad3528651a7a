// Keeping optionformula.json current: against an injected fetch (failures
// and what was asked are the test's own), and against a real suitesrv whose
// static files the test writes.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/http.h"
#include "platform/fileio.h"
#include "foundation/log.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;
using namespace AUTO_CREAT_INDICATOR;

namespace {

// Runs UpdateOptionFormulaFile on a temporary install folder that the fixture seeds with an old
// formula file and version "v1", then checks the return code and what both files hold. 1 means the
// files were replaced, 0 that the version was unchanged, and -1 that something failed and the old
// files stayed. Most tests pass the fetch of a Server, which answers from a map and records each
// URL. The last test passes Http_GetUrl instead and counts the requests a running server received.
constexpr const char* kOld = R"({"data": [{"optionName": "旧", "optionVarName": "N:1", "optionFun": "Close[0]>N;"}]})";
constexpr const char* kNew = R"({"data": [{"optionName": "新", "optionVarName": "N:2", "optionFun": "Close[0]<N;"}]})";
// "B" is the base address the tests pass in. Server looks URLs up by exact match, so a change to
// the path the updater appends turns into a failed fetch here.
constexpr const char* kVersionUrl = "B/update/optionformula/update_optionformula.txt";
constexpr const char* kJsonUrl = "B/update/optionformula/optionformula.json";

// The lambda from Fetch() captures this, so a Server must outlive every use of its fetch. A URL
// mapped to "" is a successful fetch with an empty body, which is a different case from a URL
// missing in the map.
struct Server {
  std::map<std::string, std::string> files;  // url -> reply; missing: the fetch fails
  std::vector<std::string> asked;
  OptionFormulaFetch Fetch() {
    return [this](const std::string& url, std::string& reply) {
      asked.push_back(url);
      const auto it = files.find(url);
      if (it == files.end()) return false;
      reply = it->second;
      return true;
    };
  }
};

class OptionFormulaUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    install.write(kOptionFormulaFile, kOld);
    install.write(kOptionFormulaVersionFile, "v1");
    File_SetLogFilePath("system/error/stratforge.txt");
  }
  std::string File() const { return install.read(kOptionFormulaFile); }
  std::string Version() const { return install.read(kOptionFormulaVersionFile); }
  suitetest::TempInstallDir install;
};

TEST_F(OptionFormulaUpdate, TheSameVersionFetchesNothingMore) {
  Server s;
  s.files = {{kVersionUrl, "v1"}, {kJsonUrl, kNew}};
  EXPECT_EQ(UpdateOptionFormulaFile("B", s.Fetch()), 0);
  // The whole list is compared, so a request for the JSON would fail here even though kNew is on
  // offer.
  EXPECT_EQ(s.asked, std::vector<std::string>{kVersionUrl});
  EXPECT_EQ(File(), kOld);
}

TEST_F(OptionFormulaUpdate, ANewVersionReplacesBothFilesTheVersionLast) {
  Server s;
  s.files = {{kVersionUrl, "v2"}, {kJsonUrl, kNew}};
  EXPECT_EQ(UpdateOptionFormulaFile("B", s.Fetch()), 1);
  EXPECT_EQ(File(), kNew);
  EXPECT_EQ(Version(), "v2");
  // A leftover under this name would mean that the temporary copy was not renamed or removed after
  // writing.
  EXPECT_FALSE(install.exists(std::string(kOptionFormulaFile) + ".tmp-write"));
}

TEST_F(OptionFormulaUpdate, AnyFailureKeepsTheOldFilesAndTheNextStartTriesAgain) {
  const struct {
    const char* what;
    std::map<std::string, std::string> files;
  } cases[] = {
      {"the file cannot be fetched", {{kVersionUrl, "v2"}}},
      {"an empty file", {{kVersionUrl, "v2"}, {kJsonUrl, ""}}},
      {"no JSON", {{kVersionUrl, "v2"}, {kJsonUrl, "<html>404</html>"}}},
      {"an order in the expression",
       {{kVersionUrl, "v2"}, {kJsonUrl, R"({"data": [{"optionName": "x", "optionVarName": "N:1", "optionFun": "Buy(1);"}]})"}}},
      {"a file in the statements",
       {{kVersionUrl, "v2"},
        {kJsonUrl, R"({"data": [{"optionName": "x", "optionVarName": "N:1", "optionUserFun": "FileAppend(\"a\",\"b\");"}]})"}}},
      {"two statements", {{kVersionUrl, "v2"}, {kJsonUrl, R"({"data": [{"optionName": "x", "optionVarName": "N:1", "optionFun": "a>1; b>2;"}]})"}}},
      {"a wrong checksum", {{kVersionUrl, "v2 sha256=00ff"}, {kJsonUrl, kNew}}},
  };
  // Every case announces a version other than "v1", so the updater cannot stop early with 0. The
  // install folder is shared by all cases, so a file changed by one case also shows up in those
  // after it.
  for (const auto& c : cases) {
    Server s;
    s.files = c.files;
    EXPECT_EQ(UpdateOptionFormulaFile("B", s.Fetch()), -1) << c.what;
    EXPECT_EQ(File(), kOld) << c.what;
    EXPECT_EQ(Version(), "v1") << c.what << ": the old version stays, so the next start fetches again";
  }
  // The server gone altogether: nothing changes.
  Server none;
  // With an empty map even the version request fails, and that gives -1 as well, not 0.
  EXPECT_EQ(UpdateOptionFormulaFile("B", none.Fetch()), -1);
  EXPECT_EQ(File(), kOld);
  EXPECT_NE(install.read("system/error/stratforge.txt").find("保留原文件"), std::string::npos);
}

TEST_F(OptionFormulaUpdate, ARightChecksumIsTaken) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  const std::string json = kNew;
  // The digest covers the same bytes the fake server hands out. A failed digest ends the test,
  // since the hex built from it would mean nothing.
  ASSERT_EQ(EVP_Digest(json.data(), json.size(), digest, &size, EVP_sha256(), nullptr), 1);
  std::string hex;
  for (unsigned i = 0; i < size; ++i) {
    char two[3];
    // Two digits per byte, zero-padded: 0x0a becomes "0A", so SHA-256's 32 bytes give 64 digits.
    // The capitals show that upper-case hex is accepted.
    std::snprintf(two, sizeof two, "%02X", digest[i]);
    hex += two;
  }
  Server s;
  s.files = {{kVersionUrl, "v3 sha256=" + hex}, {kJsonUrl, kNew}};
  EXPECT_EQ(UpdateOptionFormulaFile("B", s.Fetch()), 1);
  EXPECT_EQ(File(), kNew);
}

TEST_F(OptionFormulaUpdate, FromSuitesrvsStaticFiles) {
  suitetest::SuiteServer server;
  // The URL path /staticfile/... is served from www/staticfile under the data directory, so these
  // folders must mirror the path the updater appends to base.
  const fs::path folder = fs::path(server.dataDir()) / "www/staticfile/update/optionformula";
  fs::create_directories(folder);
  plat::WriteFileAtomic((folder / "update_optionformula.txt").string(), "v9");
  plat::WriteFileAtomic((folder / "optionformula.json").string(), kNew);
  const std::string base = server.url("static") + "/staticfile";
  const OptionFormulaFetch fetch = [](const std::string& url, std::string& reply) { return Http_GetUrl(url, reply); };
  EXPECT_EQ(UpdateOptionFormulaFile(base, fetch), 1);
  EXPECT_EQ(File(), kNew);
  EXPECT_EQ(Version(), "v9");
  EXPECT_EQ(server.countRequests("/staticfile/update/optionformula/optionformula.json"), 1);
  // Again: only the version is asked.
  EXPECT_EQ(UpdateOptionFormulaFile(base, fetch), 0);
  // The counts run on over both calls: two version requests, one per call, but still one for the
  // JSON, because the first call stored "v9".
  EXPECT_EQ(server.countRequests("/staticfile/update/optionformula/update_optionformula.txt"), 2);
  EXPECT_EQ(server.countRequests("/staticfile/update/optionformula/optionformula.json"), 1);
}

}  // namespace
