// A publication against suitesrv on free ports: the package made in a
// throw-away installation goes up in the form field "fileupload" with the
// offer's query, suitesrv keeps the package and the decoded fields, and its
// confirmation answers "ok" only for a user who published.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/http.h"
#include "foundation/upload.h"
#include "scorecard/logic/publish_request.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Publishing, ThePackageAndTheOfferReachSuitesrvWhichConfirmsThem) {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  install.write("formula/MaCross.so", "module");
  PublishPackage package{install.path() + "/", "formula/MaCross.so", "MaCross", "双均线", "MaCross/3/"};
  std::string path;
  ASSERT_EQ(Publish_MakePackage(package, path), "");

  const auto confirmation = [&](const std::string& user) {
    std::string answer;
    Http_GetHostPath("127.0.0.1", server.port("web"), Publish_ConfirmQuery(user, PublishWords{}).substr(1), answer);
    return answer;
  };
  EXPECT_FALSE(Publish_Confirmed(confirmation("u1")));

  PublishFields offer{"双均线", "rb,ag", "日内", "趋势", "出租", "100", "200", "a&b=c d"};
  const std::string query = Publish_UploadQuery("u1", offer, PublishWords{});
  ASSERT_TRUE(Http_UploadFile({"127.0.0.1", query, path, "双均线.cz"}, static_cast<std::uint16_t>(server.port("web"))));
  EXPECT_EQ(server.countRequests("/CL/CLUpdateFile.ashx", "web"), 1);

  const std::string folder = server.dataDir() + "/upfile/user/u1";
  std::string stored, fields;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".offer")) fields = ReadFile(e.path().string());
    else stored = e.path().string();
  }
  ASSERT_FALSE(stored.empty());
  EXPECT_TRUE(stored.ends_with(".cz")) << stored;
  EXPECT_EQ(ReadFile(stored), ReadFile(path));
  EXPECT_EQ(fields, "双均线\nrb,ag\n日内\n趋势\n出租\n100\n200\na&b=c d\n");
  EXPECT_TRUE(Publish_Confirmed(confirmation("u1"))) << confirmation("u1");
  EXPECT_FALSE(Publish_Confirmed(confirmation("u2")));
}

}  // namespace
