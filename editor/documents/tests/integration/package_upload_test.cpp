// The package uploads against suitesrv's business web server: the request as
// it arrives (suitesrv's capture), the messages, the phone count's limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "document_fixture.h"
#include "documents/package_upload.h"
#include "foundation/http.h"
#include "foundation/install.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

using namespace editortest;

// A file that cannot be opened gives an empty string instead of a failure, so the comparisons with
// expected content are what catch a missing file. Binary mode keeps package bytes as they are on
// disk.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class PackageUpload : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    // A failed ASSERT in the base SetUp ends just that function, so the failure has to be asked
    // for here before the fixture is used further.
    if (HasFatalFailure()) return;
    // Servers set before are dropped first, so the uploads of this test go to the port its own
    // suitesrv listens on.
    File_ClearServers();
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
  }
  void TearDown() override {
    // The server address is process-wide state. It is cleared before the base teardown so that a
    // later test does not inherit a port that has closed.
    File_ClearServers();
    DocumentFixture::TearDown();
  }
  // The captured request of one path: its head and its body.
  bool Captured(const std::string& path, std::string& head, std::string& body) {
    // Folder order is unspecified, so with two captures of one path either may be returned; the
    // tests look up a path they have requested once. The blank put before the path ties the match
    // to the target in the request line, and a query may follow it. Without a match head and body
    // stay untouched.
    for (const auto& e : fs::directory_iterator(server.captureDir())) {
      if (e.path().extension() != ".headers") continue;
      const std::string text = ReadFile(e.path());
      if (text.find(" " + path) == std::string::npos) continue;
      head = text;
      body = ReadFile(fs::path(e.path()).replace_extension(".body"));
      return true;
    }
    return false;
  }
  // Job and completion both run on the calling thread, so a test can check the results as soon as
  // the document's call returns.
  static void Now(std::function<void()> job, std::function<void()> done) {
    job();
    done();
  }
  // A built user strategy with its phone library in system/temp/.
  std::string BuiltStrategy(const std::string& name) {
    NewStrategy(name);
    ScriptFuncInfo row;
    EXPECT_TRUE(store.UserFormulaDb().GetFuncInfoByName(name, row));
    // Without a where clause this marks the whole user catalogue as built, which is enough here
    // because the tests need no unbuilt strategy beside it.
    EXPECT_EQ(store.UserFormulaDb().ExecuteDML("update Function set compiled=1"), 1);
    // The two libraries share a file name but differ in folder and content: the desktop module
    // lies in the user folder, the phone's in system/temp/.
    dir.write("system/user/u1/" + row.funcname + ".so", "module");
    dir.write("system/temp/" + row.funcname + ".so", "phone library");
    // An indicator list made before this point would still hold the entry as not built, so it is
    // dropped after the row and the files have changed.
    File_ReleaseIndicators();
    return row.funcname;
  }
  suitetest::SuiteServer server;
};

// The file name holds Chinese and a blank so that both encodings show in the query. The policy
// name in it is the file name without folder and extension.
TEST_F(PackageUpload, TheCloudUploadPostsOnePartPicWithTheEncodedQuery) {
  dir.write("system/temp/均线 交叉.CZ", "package bytes");
  ASSERT_TRUE(Cloud_UploadPolicyPackage(dir / "system/temp/均线 交叉.CZ", "u1", storePrompts));
  EXPECT_EQ(storePrompts.messages, std::vector<std::string>{"策略上传成功。"});
  std::string head, body;
  ASSERT_TRUE(Captured("/CLnew/CLUpfile.ashx", head, body));
  // Blanks "+", Chinese as percent-encoded UTF-8, the JSON's signs as they are.
  const std::string query =
      "{\"user\":\"u1\",\"policyname\":\"%E5%9D%87%E7%BA%BF+%E4%BA%A4%E5%8F%89\",\"type\":\"%E7%94%B5%E8%84%91\","
      "\"comments\":\"%E7%94%A8%E6%88%B7%E4%B8%8A%E4%BC%A0\"+}";
  // The whole request line is compared, up to the first line end, so an extra query field or
  // another HTTP version fails too. The plus before the closing brace stands for a blank in the
  // JSON text.
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "POST /CLnew/CLUpfile.ashx?Appkey=" + query + " HTTP/1.1");
  // With an Expect header the client would wait for an interim answer before it sends the body.
  EXPECT_EQ(head.find("Expect:"), std::string::npos) << head;
  EXPECT_NE(head.find("Content-Type: multipart/form-data; boundary="), std::string::npos) << head;
  // Unlike the query, the part's header carries the file name as raw UTF-8 and with its extension.
  EXPECT_NE(body.find("Content-Disposition: form-data; name=\"pic\"; filename=\"均线 交叉.CZ\"\r\n"
                      "Content-Type: application/octet-stream\r\n\r\npackage bytes\r\n"),
            std::string::npos)
      << body;
  // The search starts just after the start of name="pic", which lies behind the first part's own
  // Content-Disposition. A hit could therefore come from a second part alone.
  EXPECT_EQ(body.find("Content-Disposition", body.find("name=\"pic\"") + 1), std::string::npos) << "one part";
  // The server stores the package in the user's folder and with a lower-case extension: .CZ
  // arrives, .cz is kept.
  EXPECT_EQ(ReadFile(server.dataDir() + "/cloudupload/u1/均线 交叉.cz"), "package bytes");
  // The server's log holds the appKey decoded.
  bool logged = false;
  // Path and policy name must stand in the same log line. The log escapes the JSON's quotes with
  // backslashes, hence the tripled signs in the literal.
  for (const std::string& line : server.requestLines())
    logged = logged || (line.find("/CLnew/CLUpfile.ashx") != std::string::npos &&
                        line.find("\\\"policyname\\\":\\\"均线 交叉\\\"") != std::string::npos);
  EXPECT_TRUE(logged);
}

TEST_F(PackageUpload, AnUploadTheServerRefusesFailsAndLeavesThePackage) {
  dir.write("system/temp/x.CZ", "package bytes");
  // suitesrv answers 400 to a user that is no plain name.
  EXPECT_FALSE(Cloud_UploadPolicyPackage(dir / "system/temp/x.CZ", "../u1", storePrompts));
  // The second failure is of another sort: the first got an HTTP error status, this one gets no
  // connection at all. The user is seen as the same plain failure in both cases.
  File_ClearServers();
  File_SetBusinessServer("127.0.0.1", "1");  // nobody listens
  EXPECT_FALSE(Cloud_UploadPolicyPackage(dir / "system/temp/x.CZ", "u1", storePrompts));
  // The messages are not cleared in between, so two equal texts mean one message for each failed
  // call.
  EXPECT_EQ(storePrompts.messages, (std::vector<std::string>{"策略上传失败。", "策略上传失败。"}));
  EXPECT_TRUE(dir.exists("system/temp/x.CZ"));
}

TEST_F(PackageUpload, TheDocumentsCloudUploadSendsItsPackageWithoutSource) {
  const std::string cls = BuiltStrategy("均线");
  // Now makes the upload finish inside this call, so the server's copy can be read directly after
  // it.
  doc.OnUploadPolicy(Now);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"策略上传成功。"});
  EXPECT_TRUE(dir.exists("system/temp/均线.CZ")) << "the package stays in system/temp/";
  const std::string stored = ReadFile(server.dataDir() + "/cloudupload/u1/均线.cz");
  EXPECT_EQ(stored, dir.read("system/temp/均线.CZ"));
  // A zip archive keeps its entry names uncompressed, so a source entry would show in the raw
  // bytes without unpacking.
  EXPECT_EQ(stored.find(cls + ".qrx"), std::string::npos) << "no source in it";
}

TEST_F(PackageUpload, ThePhoneUploadGoesOnBelowTenAndNamesTheStrategyEncoded) {
  struct Case {
    const char* count;
    bool uploaded;
  };
  // The counts sit on both sides of the limit: 9 still uploads, while 10 is refused like 11, so
  // the limit itself already counts as full.
  for (const Case c : {Case{"9", true}, Case{"10", false}, Case{"11", false}}) {
    SCOPED_TRACE(c.count);
    File_ReleaseIndicators();
    const std::string name = std::string("手机") + c.count;
    BuiltStrategy(name);
    fs::create_directories(server.dataDir() + "/md/override");
    // The override file makes the server answer the count request with this text, which saves
    // storing nine or more real packages.
    std::ofstream(server.dataDir() + "/md/override/CLByUser.json") << c.count;
    // Messages of the previous round would otherwise stand before the one compared below.
    prompts.messages.clear();
    doc.UploadPhonePolicy(Now);
    if (c.uploaded) {
      EXPECT_EQ(prompts.messages, std::vector<std::string>{"指标策略上传成功,请到手机上\"策略下载\"下载"});
      std::string head, body;
      // The round with 9 is the one that uploads, so there is a single capture of this path to
      // find.
      ASSERT_TRUE(Captured("/CL/CLUpdateFileM.ashx", head, body));
      // The appkey is the user, a colon and the encoded name. The two Chinese characters become
      // six percent codes and the digit 9 stays plain.
      EXPECT_EQ(head.substr(0, head.find("\r\n")),
                "POST /CL/CLUpdateFileM.ashx?appkey=u1:%E6%89%8B%E6%9C%BA9 HTTP/1.1");
      EXPECT_NE(body.find("name=\"pic\""), std::string::npos);
      EXPECT_TRUE(fs::exists(server.dataDir() + "/phoneupload/u1/手机9.cz"));
    } else {
      EXPECT_EQ(prompts.messages, std::vector<std::string>{"上传的策略超过10个,不能继续上传!"});
      // The count is checked before the package is made, so a refusal leaves no file behind.
      EXPECT_FALSE(dir.exists("system/temp/" + name + ".CZ")) << "no package";
    }
  }
}

TEST_F(PackageUpload, TheCountIsReadFromTheServer) {
  // No phone folder exists for the user yet; that counts as zero and is different from the -1 for
  // an unusable answer.
  EXPECT_EQ(Phone_CountUserPolicies("u1"), 0);
  fs::create_directories(server.dataDir() + "/phoneupload/u1");
  std::ofstream(server.dataDir() + "/phoneupload/u1/a.cz") << "x";
  std::ofstream(server.dataDir() + "/phoneupload/u1/b.cz") << "x";
  EXPECT_EQ(Phone_CountUserPolicies("u1"), 2);
  // The server takes the path in any letter case.
  std::string reply;
  ASSERT_TRUE(Http_GetUrl(server.url("web") + "/CL/clbyuser.ASHX?Appkey=u1:count", reply));
  EXPECT_EQ(reply, "2");
  fs::create_directories(server.dataDir() + "/md/override");
  // An answer that is not a number must not pass for zero, since zero would let the upload go on.
  std::ofstream(server.dataDir() + "/md/override/CLByUser.json") << "many";
  EXPECT_EQ(Phone_CountUserPolicies("u1"), -1) << "no number: no answer";
}

}  // namespace
