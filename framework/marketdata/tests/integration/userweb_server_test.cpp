// User web requests and the bound account against suitesrv.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../md_fixture.h"

namespace {

using CFI = CFuturesInstrumentInfo;

// The tests write the server's answers as files under its data folder and read its request log to
// see what was really sent. Only the business server address is set here, as the sample market
// data is not needed.
class UserWebTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
  }
  void Serve(const std::string& relative, const std::string& text) {
    const std::string path = server.dataDir() + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // The query of the last request logged for a path.
  std::string LastRequest(const std::string& path) const {
    // Later matches overwrite earlier ones, so the newest request wins, and a path never asked for
    // gives an empty text. The closing quote in the pattern keeps a longer path with the same
    // beginning from matching.
    std::string last;
    for (const auto& line : server.requestLines())
      if (line.find("\"path\":\"" + path + "\"") != std::string::npos) last = line;
    return last;
  }
  suitetest::SuiteServer server;
};

TEST_F(UserWebTest, BindingTable) {
  // The third field decides whose account counts: with 1 the user's own id B123 is the account and
  // the result is true, without it 888 gets the 999 of the file and false. The server name S1 is
  // taken in both cases.
  Serve("md/user/B123/firmLogin.txt", "S1|999|1");
  Serve("md/user/888/firmLogin.txt", "S1|999");
  struct Case {
    const char* user;
    const char* account;
    const char* server;
    bool result;
    int requests;  // firmLogin requests sent for the case
  };
  const Case cases[] = {
      {"M1001", "M1001", "Quarrix模拟", true, 0},
      {"J791581", "J791581", "Quarrix模拟", true, 0},  // the account registered before login
      {"B123", "B123", "S1", true, 1},
      {"888", "999", "S1", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    CFI::SetUserId(c.user, "pw", "1.0", 0, "");
    const int before = server.countRequests("/login/firmLogin.ashx", "web");
    // Filled beforehand, so the checks show that the call wrote both texts, even where it returns
    // false.
    std::string account = "old", srv = "old";
    EXPECT_EQ(CFI::GetBindAccount(account, srv), c.result);
    EXPECT_EQ(account, c.account);
    EXPECT_EQ(srv, c.server);
    EXPECT_EQ(server.countRequests("/login/firmLogin.ashx", "web") - before, c.requests);
  }
  // No binding: false and both texts kept.
  CFI::SetUserId("777", "pw", "1.0", 0, "");
  std::string account = "old", srv = "old";
  EXPECT_FALSE(CFI::GetBindAccount(account, srv));
  EXPECT_EQ(account, "old");
  EXPECT_EQ(srv, "old");
}

TEST_F(UserWebTest, ReportAnswersAndEncoding) {
  CFI::SetUserId("u1", "pw", "1.0", 0, "");
  // The leading digits of the answer are the result, so "12abc" gives 12 and a text without any
  // gives 0. An empty answer gives -1, the same as a server that cannot be reached.
  const std::pair<const char*, int> answers[] = {{"0", 0}, {"12abc", 12}, {"abc", 0}, {"", -1}};
  for (const auto& [text, result] : answers) {
    Serve("md/user/report.txt", text);
    EXPECT_EQ(CFI::RequestWebApi(5, "a b"), result) << text;
  }
  // The data arrives as the caller wrote it: a blank, "&x=y" and Chinese stay
  // inside the one parameter.
  Serve("md/user/report.txt", "0");
  EXPECT_EQ(CFI::RequestWebApi(5, "a b&x=y|中"), 0);
  const std::string line = LastRequest("/Trade/RecOrder.ashx");
  EXPECT_NE(line.find("\"data\":\"a b&x=y|中\""), std::string::npos) << line;
  // Had the data been split at its "&", the log would show a second parameter named x.
  EXPECT_EQ(line.find("\"x\""), std::string::npos) << line;
  EXPECT_EQ(CFI::RequestWebApi(4, "k=v"), 0);
  const std::string update = LastRequest("/trade/UpdateOrderMA.ashx");
  // Report 4 puts the user id and "|" before the data, whereas report 5 above sends the data
  // alone.
  EXPECT_NE(update.find("\"data\":\"u1|k=v\""), std::string::npos) << update;
  EXPECT_EQ(CFI::RequestWebApi(2, "x"), -1);  // no such report

  Serve("md/user/userfag.txt", "1");
  EXPECT_EQ(CFI::RequestWebText("user/UserFag.ashx?AppKey=%s", "1"), "1");
  // The user id of the login fills the %s of the address.
  EXPECT_NE(LastRequest("/user/UserFag.ashx").find("\"AppKey\":\"u1\""), std::string::npos);
}

TEST_F(UserWebTest, AnUnreachableServerAnswersNothing) {
  File_SetBusinessServer("127.0.0.1", std::to_string(deadServer.port()));
  CFI::SetUserId("888", "pw", "1.0", 0, "");
  EXPECT_EQ(CFI::RequestWebApi(5, "x"), -1);
  // The "1" passed in is not handed back as a fallback when nobody answers.
  EXPECT_EQ(CFI::RequestWebText("user/UserFag.ashx?AppKey=%s", "1"), "");
  std::string account = "old", srv = "old";
  // Without a reply the call reports false and leaves the caller's account as it was.
  EXPECT_FALSE(CFI::GetFirmBinding(account, srv));
  EXPECT_EQ(account, "old");
}

}  // namespace
