// The system password change against suitesrv's "user/ChangeLoginPass.ashx".
#include <gtest/gtest.h>

#include <filesystem>

#include "account/password_rules.h"
#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

// Runs the change through the default services to a local server: first the success case, then
// four replies that must keep the window open, all on one PasswordChange object.
TEST(PasswordChanges, TheSystemPasswordAgainstTheBusinessServer) {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  // The port comes from the running server, so this must follow its construction and precede the
  // first Modify.
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
  CFuturesInstrumentInfo::SetUserId("u1001", "", "", 0, "");
  PasswordChange change(kSystemPassword, Password_DefaultServices());
  // "&" and "#" have meaning in a URL, so both passwords arrive whole only if they are escaped.
  auto out = change.Modify("old&111", "new#111", "new#111");
  EXPECT_TRUE(out.close);
  EXPECT_FALSE(out.message.has_value());
  // The server saw three fields; its log holds neither password.
  ASSERT_EQ(server.countRequests("/user/ChangeLoginPass.ashx"), 1);
  for (const std::string& line : server.requestLines()) {
    EXPECT_EQ(line.find("old"), std::string::npos) << line;
    EXPECT_EQ(line.find("new#"), std::string::npos) << line;
  }
  std::filesystem::create_directories(server.dataDir() + "/md/user");
  const std::map<std::string, std::string> replies = {{"0", "参数错误"}, {"2", "帐户或密码错误"}, {"3", "修改异常"}, {"1\n", ""}};
  for (const auto& [reply, text] : replies) {
    ASSERT_TRUE(plat::WriteFileAtomic(server.dataDir() + "/md/user/changeloginpass.txt", reply));
    out = change.Modify("old111", "new111", "new111");
    EXPECT_FALSE(out.close) << reply;
    // The "none" fallback tells a missing message from an empty one: "1\n" must give a message
    // that is present but empty.
    EXPECT_EQ(out.message.value_or("none"), text) << reply;
  }
  // The id is set on the class, not on an object, so it would otherwise outlast this test.
  CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
}

}  // namespace
