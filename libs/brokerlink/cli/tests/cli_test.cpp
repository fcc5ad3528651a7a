// brokerlink-cli, the host program built against the public header and the
// library alone, run as a user runs it against simfront on free ports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/simfront.h"
#include "testing/suite_test.h"

namespace {

struct Result {
  // Stays -1 when the program did not end by itself: RunCli puts an exit status here only after a
  // normal exit, so a crash cannot pass for status 1 or 2.
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with its standard input from `input`; waits for it.
Result RunCli(const suitetest::TempDir& dir, const std::vector<std::string>& args, const std::string& input) {
  // Fixed names in the test's folder: a second run in the same test overwrites them, so RunCli
  // returns the texts by value. With output in files rather than pipes, a long output cannot block
  // the child while the parent only waits.
  const std::string in = dir.path() + "/stdin", out = dir.path() + "/stdout", err = dir.path() + "/stderr";
  // The temporary stream closes at the end of this statement, so the whole input is on disk before
  // the fork and the child meets end of file after the last command.
  std::ofstream(in) << input;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int i = ::open(in.c_str(), O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(i, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // The pointers lead into `program` and `args`, which must stay alive and unchanged until
    // execv.
    std::vector<char*> argv;
    const std::string program = suitetest::BuiltSuiteDir() + "/brokerlink-cli";
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // 127 means that execv failed; a child ended by a signal gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

class BrokerlinkCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir.path() + "/pw") << "x\n";
    std::ofstream(dir.path() + "/wrong") << "nope\n";
    std::ofstream(dir.path() + "/brokerlink.json") << R"({"TradingHours":[["000000","235959"]]})";
    ::setenv("BROKERLINK_CONFIG", (dir.path() + "/brokerlink.json").c_str(), 1);
    // The process id keeps test processes that run at the same time out of each other's work
    // folder. TearDown removes this same path below the suite folder.
    work = "brokerlink_cli_" + std::to_string(::getpid()) + "/";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(suitetest::BuiltSuiteDir() + "/" + work, ec);
  }
  // `password` names a file that SetUp wrote, "pw" or "wrong", not the password itself.
  std::vector<std::string> Login(const std::string& password = "pw") const {
    return {"login", "--front", front.front(), "--broker", "9999", "--user", "u1", "--password-file",
            dir.path() + "/" + password, "--work", work};
  }

  suitetest::TempDir dir;
  suitetest::SimFront front;
  std::string work;
};

TEST_F(BrokerlinkCli, LogsInOrdersAndReadsTheAccount) {
  const Result r = RunCli(dir, Login(), "order rb2505 3 1 3300\nsleep\norder rb2505 3 0 3300\naccount\nlogout\n");
  EXPECT_EQ(r.status, 1) << r.err;  // the volume 0 and the unknown word are refused
  std::istringstream lines(r.out);
  std::string line;
  std::vector<std::string> got;
  while (std::getline(lines, line)) got.push_back(line);
  // Stops the test here when lines are missing, since got[0] to got[5] are read below.
  ASSERT_GE(got.size(), 6u) << r.out << r.err;
  EXPECT_EQ(got[0], "logged in 1");
  EXPECT_EQ(got[1], "0");
  EXPECT_EQ(got[2], "unknown command sleep");
  EXPECT_EQ(got[3], "5 下单量错误,请确认!");
  EXPECT_EQ(got[4].rfind("account u1 available ", 0), 0u) << got[4];
  EXPECT_NE(got[4].find(" 在线"), std::string::npos);
  EXPECT_EQ(got[5], "logged out");
  const auto inserts = front.Requests("ReqOrderInsert");
  // Two order commands were typed, but only the one with volume 1 may reach the front; the one
  // with volume 0 is answered locally.
  ASSERT_EQ(inserts.size(), 1u);
  Json::Value f;
  std::istringstream(inserts[0]) >> f;
  EXPECT_EQ(f["f"]["InstrumentID"].asString(), "rb2505");
  EXPECT_DOUBLE_EQ(f["f"]["LimitPrice"].asDouble(), 3300);
}

TEST_F(BrokerlinkCli, AWrongPasswordAFrontWithoutPortAndNoOptions) {
  Result r = RunCli(dir, Login("wrong"), "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("登陆失败,原因:"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("nope"), std::string::npos);

  std::vector<std::string> args = Login();
  // Index 2 is the value after "--front" in the list Login() builds; a change of order there
  // breaks this line.
  args[2] = "tcp://127.0.0.1";
  r = RunCli(dir, args, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the front must be tcp://HOST:PORT"), std::string::npos) << r.err;

  r = RunCli(dir, {"login"}, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("usage:"), std::string::npos);
}

TEST_F(BrokerlinkCli, BankCommandsGoThroughAHandleAndWaitForTheRegister) {
  std::ofstream(dir.path() + "/bankpw") << "b1\n";
  std::ofstream(dir.path() + "/fundpw") << "f1\n";
  std::vector<std::string> args = Login();
  for (const std::string& a : std::vector<std::string>{"--multi", "1", "--bank-password-file", dir.path() + "/bankpw",
                                                      "--fund-password-file", dir.path() + "/fundpw"})
    args.push_back(a);
  const Result r = RunCli(dir, args, "0 bank in 100\n0 bank fund-password\n0 bank register\n0 bank nonsense\n");
  EXPECT_EQ(r.status, 1) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::vector<std::string> got;
  while (std::getline(lines, line)) got.push_back(line);
  // One login line and four more; the exact count also catches an extra line.
  ASSERT_EQ(got.size(), 5u) << r.out << r.err;
  EXPECT_EQ(got[1], "bank 18 -1");  // nothing sent before the register and the bank are known
  EXPECT_EQ(got[2], "bank 21 1");
  EXPECT_EQ(got[3].rfind("bank 13 ", 0), 0u) << got[3];
  EXPECT_NE(got[3], "bank 13 -1");
  EXPECT_EQ(got[4].rfind("bank register|contract|", 0), 0u) << got[4];
  // The request may be recorded a little later, so it is waited for. The transfer and password
  // commands came earlier in the input, so their absence is checked only once this later request
  // has arrived.
  EXPECT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqQryAccountregister").size() == 1; }));
  EXPECT_TRUE(front.Requests("ReqFromBankToFutureByFuture").empty());
  EXPECT_TRUE(front.Requests("ReqTradingAccountPasswordUpdate").empty());
  EXPECT_EQ(r.out.find("b1"), std::string::npos);
  EXPECT_EQ(r.out.find("f1"), std::string::npos);
}

}  // namespace
