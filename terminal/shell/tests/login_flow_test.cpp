// The login's checks against suitesrv's login page and login-information
// service, with a fake process table; the files a passed login writes; the
// order of the pre-loader and loader threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/accounthis.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "shell/login_flow.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error. Checks that a text is absent
// therefore stand beside one that finds an expected text or file.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs LoginFlow against a local suitesrv in a temporary installation. The login page takes its
// accounts from a file in the server's data folder, and the process table is replaced by
// `running`, so a test decides which pids seem alive.
class LoginChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Server addresses and the log path are process-wide settings. They are pointed at this
    // fixture's server and folder here, and reset in TearDown so that the next test does not
    // inherit a port that is gone.
    File_ClearServers();
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
    File_InitSysSet();
    File_SetLogFilePath("system/error/formula.txt");
    // The accounts of the login page, the passwords as they are typed.
    Accounts(R"({"u1":"pw1","K100":"pw","F200":"pw","k300":"pw","blank":"   ",)"
             R"("amp":"a&b=c#d+e%f 密"})");
  }
  void TearDown() override {
    File_SetLogFilePath("");
    File_ClearServers();
  }

  void Accounts(const std::string& json) {
    fs::create_directories(server.dataDir() + "/cloud");
    std::ofstream(server.dataDir() + "/cloud/accounts.json") << json;
  }
  // The text stored under a route's name replaces that page's answer. Writing the same route again
  // truncates the file, so a loop can set one reply after another.
  void Override(const std::string& route, const std::string& text) {
    fs::create_directories(server.dataDir() + "/md/override");
    std::ofstream(server.dataDir() + "/md/override/" + route + ".json") << text;
  }
  // `foreign` is captured by value because the services outlive this call. `this` is captured too,
  // so the fixture must outlive the flow that uses them.
  LoginFlowServices Services(bool foreign = false) {
    LoginFlowServices s;
    s.foreignEdition = [foreign] { return foreign; };
    s.findProcesses = [this](const std::string& name) {
      std::lock_guard guard(lock);
      askedNames.push_back(name);
      return running;
    };
    return s;
  }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  std::mutex lock;
  std::vector<pid_t> running;
  std::vector<std::string> askedNames;
};

// Code 1 is a pass. The refusals tested here are 3 for a login the page did not accept, 6 for the
// name, 7 for the password and 8 for the first-letter rule of the foreign edition.
struct CheckCase {
  const char* name;
  const char* password;
  bool foreign;
  int code;
  const char* message;  // "" when the check passes
};

// An empty name and a name with characters that are not allowed share code 6 and differ in the
// message. The character rule matters because an accepted name becomes a folder name, as the test
// of Accept shows.
TEST_F(LoginChecks, EachInputRuleGivesItsCodeAndMessage) {
  const CheckCase cases[] = {
      {"   ", "pw1", false, 6, "请输入用户名！"},
      {"", "pw1", true, 6, "请输入用户名！"},
      {"u1", "", false, 7, "请输入密码！"},
      {"  u1 ", "pw1", false, 1, ""},       // the name is trimmed
      {"blank", "   ", false, 1, ""},       // blanks are a password as typed
      {"k300", "pw", true, 8, "外盘只允许K开头和F开头的账号登录！"},
      {"K100", "pw", true, 1, ""},
      {"F200", "pw", true, 1, ""},
      {"k300", "pw", false, 1, ""},         // the domestic edition takes any first letter
      {"u1", "wrong", false, 3, "登录失败，请检查用户名和密码！"},
      {"amp", "a&b=c#d+e%f 密", false, 1, ""},  // reserved characters reach the server as typed
      {"../u1", "pw1", false, 6, "账号只能由字母、数字、下划线和减号组成！"},
      {"u1|2", "pw1", false, 6, "账号只能由字母、数字、下划线和减号组成！"},
      {"用户", "pw1", false, 6, "账号只能由字母、数字、下划线和减号组成！"},
  };
  for (const CheckCase& c : cases) {
    // A new flow for each row, since the edition is part of the services it is built with.
    LoginFlow flow(Services(c.foreign));
    const LoginCheckResult r = flow.Check(c.name, c.password);
    EXPECT_EQ(r.code, c.code) << "'" << c.name << "'";
    EXPECT_EQ(r.message, c.message) << "'" << c.name << "'";
  }
  // No refused or merely checked name made a folder.
  EXPECT_FALSE(fs::exists(install / "system/user")) << "checks write nothing";
  EXPECT_FALSE(fs::exists(install / "user"));
  // This is where "user/../u1" would lead if the name "../u1" were used as a folder.
  EXPECT_FALSE(fs::exists(install / "u1"));
}

TEST_F(LoginChecks, ALivePidOfTheTerminalRefusesAStaleOnePasses) {
  // The same file that Accept writes with the pid of the running terminal; here it ends in a
  // newline, which the reader has to accept.
  install.write("system/user/u1/pid.txt", "4242\n");
  running = {17, 4242};
  {
    LoginFlow flow(Services());
    const LoginCheckResult r = flow.Check("u1", "pw1");
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.message, "此帐号已在本地登录!");
  }
  EXPECT_EQ(askedNames, std::vector<std::string>{"dedizirez"});
  // The local check comes first, so a refused login sends no password to the server.
  EXPECT_EQ(server.countRequests("/LoginSer.aspx"), 0) << "refused before the request";
  // The pid file still says 4242. 42420 begins with the same digits, so this row passes only if
  // whole numbers are compared.
  running = {17, 42420};
  LoginFlow flow(Services());
  EXPECT_EQ(flow.Check("u1", "pw1").code, 1);
}

// "True" is looked for anywhere and wins over "False", as "FalseTrue" shows. "False" and "err"
// blame the name or password. A reply with none of these is quoted in the network message, though
// the code is 3 as well.
TEST_F(LoginChecks, TheRepliesOfTheLoginPage) {
  struct ReplyCase {
    const char* reply;
    int code;
    const char* message;
  };
  const ReplyCase cases[] = {
      {"False", 3, "登录失败，请检查用户名和密码！"},
      {"err", 3, "登录失败，请检查用户名和密码！"},
      {"FalseTrue", 1, ""},  // "True" anywhere accepts
      {"<html>502 Bad Gateway</html>", 3, "无法进行登录验证，请检查网络:'<html>502 Bad Gateway</html>'"},
  };
  for (const ReplyCase& c : cases) {
    Override("LoginSer", c.reply);
    LoginFlow flow(Services());
    const LoginCheckResult r = flow.Check("u1", "pw1");
    EXPECT_EQ(r.code, c.code) << c.reply;
    EXPECT_EQ(r.message, c.message) << c.reply;
  }
  // The reply is logged, never the address that carries the password.
  const std::string log = ReadAll(install / "system/error/formula.txt");
  EXPECT_NE(log.find("登陆返回信息'FalseTrue'"), std::string::npos) << log;
  // The password travels in the address as the value of "sign", so neither that parameter nor the
  // password itself may show up in the log.
  EXPECT_EQ(log.find("sign="), std::string::npos) << log;
  EXPECT_EQ(log.find("pw1"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(install / "system/error/login.log"));
}

TEST_F(LoginChecks, AnUnreachableLoginPageCannotBeVerified) {
  suitetest::RefusingLoopbackPort refused;
  File_SetBusinessServer("127.0.0.1", std::to_string(refused.port()));
  LoginFlow flow(Services());
  // Nothing was received, so the quoted reply is empty. The code is the same as for a wrong
  // password; the message tells the two apart.
  const LoginCheckResult r = flow.Check("u1", "pw1");
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.message, "无法进行登录验证，请检查网络:''");
}

// A login answer that does not read as one: a 64 MiB answer (past the
// login's bound, not read on), one cut short of its announced length, and
// an error page longer than a message holds. The message quotes at most 200
// characters without control characters; the log has the whole answer
// within the bound.
TEST_F(LoginChecks, AnAnswerThatIsNoLoginAnswerIsQuotedShortAndLoggedWhole) {
  // The newline and the \x07 test the removal of control characters: the expected quote has a
  // space for the first and nothing for the second.
  std::string page = "<html>\n<body>\x07";
  for (int i = 0; i < 300; ++i) page += "错";
  page += "</body></html>";
  std::string quotedPage = "<html> <body>";
  // "<html> <body>" has 13 characters, so 187 more fill the quote to 200, and the ellipsis comes
  // on top. The limit counts characters, not bytes, since each of these takes three bytes in
  // UTF-8.
  for (int i = 0; i < 200 - 13; ++i) quotedPage += "错";
  quotedPage += "…";
  const std::string huge(std::size_t{64} << 20, 'T');
  const struct {
    const char* what;
    std::string answer;
    std::string quoted;
    int requests;  // a too large answer is asked once, a cut one three times
  } cases[] = {
      {"64 MiB", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(huge.size()) + "\r\n\r\n" + huge, "", 1},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nTru", "", 3},
      {"an error page",
       "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) +
           "\r\n\r\n" + page,
       quotedPage, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row has its own server, so the request count starts at zero. It must be declared before
    // the flow, which reaches it through the reference in loginHost and is destroyed first.
    suitetest::CannedHttpServer login(c.answer);
    LoginFlowServices services = Services();
    services.loginHost = [&login] { return login.address(); };
    LoginFlow flow(services);
    const LoginCheckResult r = flow.Check("u1", "pw1");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.message, "无法进行登录验证，请检查网络:'" + c.quoted + "'");
    EXPECT_EQ(login.requests(), c.requests);
  }
  // The log holds the answers of all three rows, so one read serves the checks below.
  const std::string log = ReadAll(install / "system/error/formula.txt");
  EXPECT_NE(log.find("登陆返回信息'" + page + "'"), std::string::npos);
  EXPECT_NE(log.find("应答过大"), std::string::npos);
  EXPECT_LT(log.size(), std::size_t{2} << 20) << "the 64 MiB answer is not in the log";
}

// The name and password are right in both halves. A "login" of 0 refuses with code 5, while a
// service that cannot be reached is no reason to keep the user out.
TEST_F(LoginChecks, TheLoginServiceRefusesOnlyWithZero) {
  fs::create_directories(server.dataDir() + "/md/user/u1");
  std::ofstream(server.dataDir() + "/md/user/u1/logininfo.json") << R"({"login":0,"runstatus":1})";
  {
    LoginFlow flow(Services());
    const LoginCheckResult r = flow.Check("u1", "pw1");
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.message, "此帐号已登录!");
  }
  // The login-information service unreachable: the check passes.
  suitetest::RefusingLoopbackPort refused;
  install.write("config/sysset.json", R"({"LoginInfoServer":"127.0.0.1:)" + std::to_string(refused.port()) + "\"}");
  // The settings file is read here, so the new address counts only after this call.
  File_InitSysSet();
  LoginFlow flow(Services());
  EXPECT_EQ(flow.Check("u1", "pw1").code, 1);
}

TEST_F(LoginChecks, TheLoginAddressCarriesEachValueEncodedAndThePortOfTheServer) {
  std::string seen;
  LoginFlowServices s = Services();
  s.httpGet = [&](const std::string& url, std::string& reply) {
    seen = url;
    reply = "True";
    return true;
  };
  // Without a loginHost service the address is built from the business server, the part this test
  // is about.
  s.loginHost = nullptr;
  LoginFlow flow(s);
  // Unencoded, the "&" in this password would start a new parameter and cut the value to "p".
  // Encoded it arrives as p%26w%3D1.
  ASSERT_EQ(flow.Check("u1", "p&w=1").code, 1);
  const std::string expected = "http://127.0.0.1:" + std::to_string(server.port("web")) +
                               "/LoginSer.aspx?appKey=1&name=u1&sign=p%26w%3D1&soft=";
  // Just the start is compared, so the value after "soft=" is left open.
  EXPECT_EQ(seen.substr(0, expected.size()), expected) << seen;
  // Port 80 is left out of the address.
  File_SetBusinessServer("10.1.2.3", "80");
  // The same flow now uses the new server, so the address is built at each check and not when the
  // flow is made.
  ASSERT_EQ(flow.Check("u1", "pw").code, 1);
  EXPECT_EQ(seen.rfind("http://10.1.2.3/LoginSer.aspx?", 0), 0u) << seen;
}

TEST_F(LoginChecks, APassedLoginWritesTheMarkersTheFoldersAndTheHistory) {
  install.write("system/user/u1/userformula.db", "");
  install.write("system/user/u2/userformula.db", "SQLite format 3");
  LoginFlow flow(Services());
  ASSERT_EQ(flow.Check("u1", "pw1").code, 1);
  // Accept trims the name as Check does; with the blanks kept, the folders below would not be
  // those of "u1".
  ASSERT_TRUE(flow.Accept(" u1 ", "pw1", 0, "3.2.1", "build"));
  EXPECT_EQ(CFuturesInstrumentInfo::GetUserId(), "u1");
  EXPECT_TRUE(fs::is_regular_file(install / "system/user/u1/login_stat.mark"));
  EXPECT_EQ(fs::file_size(install / "system/user/u1/login_stat.mark"), 0u);
  // No newline here, just the number. A later check of the same account compares it with the
  // running processes.
  EXPECT_EQ(ReadAll(install / "system/user/u1/pid.txt"), std::to_string(::getpid()));
  EXPECT_TRUE(fs::is_directory(install / "user/u1"));
  EXPECT_FALSE(fs::exists(install / "system/user/u1/userformula.db")) << "a zero-byte database goes";
  EXPECT_TRUE(fs::exists(install / "system/user/u2/userformula.db"));
  const std::string history = ReadAll(install / "config/AccountHis.json");
  EXPECT_NE(history.find("\"Recent\" : \"u1\""), std::string::npos) << history;
  // The password reached no file of the installation.
  for (const auto& entry : fs::recursive_directory_iterator(install.path()))
    if (entry.is_regular_file()) {
      EXPECT_EQ(ReadAll(entry.path()).find("pw1"), std::string::npos) << entry.path();
    }
}

// The steps run on threads of the flow, so the list has its own lock. `release` holds the pre-load
// back long enough to see that the loader waits for it.
TEST_F(LoginChecks, TheLoaderRunsAfterThePreLoadAndCloudRestoreLast) {
  std::mutex order;
  std::vector<std::string> steps;
  const auto step = [&](const std::string& name) {
    std::lock_guard guard(order);
    steps.push_back(name);
  };
  std::atomic<bool> release{false};
  LoginFlowServices s = Services();
  s.preLoad = [&] {
    suitetest::WaitUntil([&] { return release.load(); });
    step("preLoad");
  };
  s.preInit = [&] {
    step("preInit");
    return true;
  };
  s.cloudRestore = [&](const std::string& user, const std::string& password) {
    step("cloud " + user + " " + password);
    return true;
  };
  s.crashReports = [] {};
  s.serverTime = [] {};
  std::atomic<bool> done{false};
  LoginFlow flow(s);
  flow.StartPreLoad();
  EXPECT_FALSE(flow.PreLoadDone());
  flow.StartLoader("u1", "pw1", [&] { step("updating"); }, [&] {
    step("done");
    // Set after the last step is stored, so once the wait below sees it, the list is complete and
    // can be read without the lock.
    done = true;
  });
  {
    std::lock_guard guard(order);
    EXPECT_TRUE(steps.empty()) << "nothing runs before the pre-load ended";
  }
  release = true;
  ASSERT_TRUE(suitetest::WaitUntil([&] { return done.load(); }));
  EXPECT_TRUE(flow.LoginSucceeded());
  EXPECT_EQ(steps, (std::vector<std::string>{"preLoad", "preInit", "updating", "cloud u1 pw1", "done"}));
  const std::string log = ReadAll(install / "system/error/formula.txt");
  const auto start = log.find("预先读取数据操作,这里会先使用默认账号");
  const auto end = log.find("预先读取数据操作结束");
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  EXPECT_LT(start, end);
}

// The server's time is asked of the market-data server, whose address the
// pre-load reads: never before the pre-load ended.
TEST_F(LoginChecks, TheServerTimeIsAskedOnceThePreLoadReadTheServers) {
  // The atomics are declared before the flow because its threads write to them until its
  // destructor has joined them.
  std::atomic<bool> release{false}, preLoaded{false}, asked{false}, askedAfterPreLoad{false};
  LoginFlowServices s = Services();
  s.preLoad = [&] {
    suitetest::WaitUntil([&] { return release.load(); });
    preLoaded = true;
  };
  s.crashReports = [] {};
  s.serverTime = [&] {
    // Stored before `asked`, so the test reads a settled value as soon as it sees `asked` become
    // true.
    askedAfterPreLoad = preLoaded.load();
    asked = true;
  };
  LoginFlow flow(s);
  flow.StartPreLoad();
  EXPECT_FALSE(asked.load());
  release = true;
  ASSERT_TRUE(suitetest::WaitUntil([&] { return asked.load(); }));
  EXPECT_TRUE(askedAfterPreLoad.load());
  ASSERT_TRUE(suitetest::WaitUntil([&] { return flow.Idle(); }));
}

TEST_F(LoginChecks, ALoaderOfAWindowThatWentDoesNothing) {
  std::atomic<bool> release{false};
  std::atomic<int> later{0};
  LoginFlowServices s = Services();
  s.preLoad = [&] { suitetest::WaitUntil([&] { return release.load(); }); };
  s.preInit = [&] {
    ++later;
    return true;
  };
  s.cloudRestore = [&](const std::string&, const std::string&) {
    ++later;
    return true;
  };
  s.crashReports = [] {};
  s.serverTime = [] {};
  {
    // The inner block ends the flow's life before the count is read. Its destructor joins the
    // threads, so the 0 is final and not just early.
    LoginFlow flow(s);
    flow.StartPreLoad();
    flow.StartLoader("u1", "pw1", nullptr, [&] { ++later; });
    // Cancelled while the loader still waits for the pre-load. When that ends, the loader must
    // skip the pre-initialisation, the cloud restore and the final callback, each of which would
    // raise the count.
    flow.Cancel();
    release = true;
  }  // joined here
  EXPECT_EQ(later.load(), 0);
}

// A built-in account applies while the settings name none. The file's value replaces it once
// File_InitSysSet has read the file again.
TEST_F(LoginChecks, ThePreLoadAccountIsASettingWithTheHouseDefault) {
  EXPECT_EQ(CFuturesInstrumentInfo::GetDefaultAccount(), "J791581");
  install.write("config/sysset.json", R"({"DefaultAccount":"D77"})");
  File_InitSysSet();
  EXPECT_EQ(CFuturesInstrumentInfo::GetDefaultAccount(), "D77");
}

// The status is stored as text, "1", and returned as a number, with 0 when there is no file.
// Setting it must change that one key and write the others back, so the chosen server has to
// survive.
TEST_F(LoginChecks, TheDisclaimerStatusKeepsTheOtherSettings) {
  EXPECT_EQ(Disclaimer_GetStatus(), 0) << "no file";
  ASSERT_TRUE(Disclaimer_SetStatus(1));
  EXPECT_EQ(Disclaimer_GetStatus(), 1);
  install.write("config/sysset.json", R"({"SelectedServer":"电信一","DisclaimerStatus":"0"})");
  ASSERT_TRUE(Disclaimer_SetStatus(1));
  const std::string text = ReadAll(install / "config/sysset.json");
  EXPECT_NE(text.find("\"DisclaimerStatus\" : \"1\""), std::string::npos) << text;
  EXPECT_NE(text.find("电信一"), std::string::npos) << text;
}

}  // namespace
