// Login reports against suitesrv's login-information service.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/loginstate.h"
#include "foundation/tradehooks.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPath = "/Login/reclogininfoB.ashx";

class LoginStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    install.write("config/sysset.json",
                  "{\"LoginInfoServer\":\"127.0.0.1:" + std::to_string(server.port("web")) +
                      "\",\"LoginReportExempt\":\"admin|ops\"}");
    install.write("config/update.json", R"({"Ver":"3.2.1"})");
    File_InitSysSet();
    User_ResetLoginState();
    User_SetAdapterReader([](unsigned char mac[6]) {
      const unsigned char value[6] = {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xE5};
      std::memcpy(mac, value, 6);
      return true;
    });
  }
  void TearDown() override {
    User_SetAdapterReader({});
    User_SetLoginClock({});
    Foundation_SetTradeEnvSource({});
    User_ResetLoginState();
    File_SetLogFilePath("");
    File_InitSysSet();
  }
  // What the service answers for a user.
  void Reply(const std::string& user, const std::string& text) {
    const fs::path path = fs::path(server.dataDir()) / "md/user" / user / "logininfo.json";
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // The appKey fields of the last login report that reached the server.
  std::vector<std::string> LastFields() {
    std::string appKey;
    for (const auto& line : server.requestLines()) {
      Json::Value v;
      std::istringstream in(line);
      if (Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr) &&
          v["path"].asString() == kPath)
        appKey = v["query"]["appKey"].asString();
    }
    std::vector<std::string> fields;
    std::stringstream ss(appKey);
    for (std::string f; std::getline(ss, f, '|');) fields.push_back(f);
    return fields;
  }
  int Reports() { return server.countRequests(kPath, "web"); }

  suitetest::SuiteServer server;
  suitetest::TempInstallDir install;
};

TEST_F(LoginStateTest, RepliesGiveTheLoginAnswerAndTheRunStatus) {
  Reply("u1", R"({"login":0,"runstatus":3})");
  Reply("u2", R"({"login":1})");
  Reply("u3", "<html><body>Server Error</body></html>");
  struct Case {
    const char* user;
    int answer;
    int runStatus;  // after the reply
  } cases[] = {
      {"u1", 0, 3},   // refused, trading forbidden
      {"u2", 1, 0},   // no "runstatus": 0
      {"u3", -1, 0},  // not JSON: no answer, the run status stays
      {"u4", 1, 1},   // the service's usual answer
  };
  int sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    EXPECT_EQ(User_ReportLoginStatus(kLoginReportLogin, c.user, "量化"), c.answer);
    EXPECT_EQ(User_GetRunStatus(), c.runStatus);
    EXPECT_EQ(Reports(), ++sent);
    const auto f = LastFields();
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[0], c.user);
    EXPECT_EQ(f[1], "1");
    EXPECT_EQ(f[2], "00-1A-2B-C3-D4-E5");
    EXPECT_EQ(f[3], "lh");
    EXPECT_EQ(f[4], "1");
    EXPECT_EQ(f[5], "3.2.1");
    EXPECT_FALSE(f[6].empty());
    EXPECT_EQ(f[6].find_first_not_of("0123456789"), std::string::npos) << f[6];
  }
}

TEST_F(LoginStateTest, TheRunStatusRestrictsOrdersOnlyInTheRealEnvironment) {
  struct Case {
    const char* reply;
    int environment;
    const char* orderRefusal;
    const char* listRefusal;
  } cases[] = {
      {R"({"login":1,"runstatus":3})", 2, "已禁止交易，请和管理员联系", "已禁止交易，请和管理员联系"},
      {R"({"login":1,"runstatus":2})", 2, "已禁止开仓，请和管理员联系", ""},
      {R"({"login":1,"runstatus":1})", 2, "", ""},
      {R"({"login":1,"runstatus":3})", 1, "", ""},  // simulated trading
      {R"({"login":1,"runstatus":3})", 0, "", ""},  // trading core not started
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reply) + " environment " + std::to_string(c.environment));
    Reply("u5", c.reply);
    const int environment = c.environment;
    Foundation_SetTradeEnvSource([environment] { return environment; });
    ASSERT_EQ(User_ReportLoginStatus(kLoginReportLogin, "u5", "量化"), 1);
    EXPECT_EQ(User_GetOrderRefusal(false), c.orderRefusal);
    EXPECT_EQ(User_GetOrderRefusal(true), c.listRefusal);
  }
}

TEST_F(LoginStateTest, PeriodicReportsAreAtLeastThirtySecondsApart) {
  std::int64_t now = 5'000'000;
  User_SetLoginClock([&now] { return now; });
  EXPECT_EQ(User_ReportLoginStatus(kLoginReportPeriodic, "u4", "量化"), 1);
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(LastFields().at(1), "2");
  now += 29'000;
  EXPECT_EQ(User_ReportLoginStatus(kLoginReportPeriodic, "u4", "量化"), -1);
  EXPECT_EQ(Reports(), 1) << "29 s after the last periodic report nothing is sent";
  EXPECT_EQ(User_ReportLoginStatus(kLoginReportClose, "u4", "量化"), 1) << "other kinds always go";
  EXPECT_EQ(LastFields().at(1), "-1");
  now += 2'000;  // 31 s after the first
  EXPECT_EQ(User_ReportLoginStatus(kLoginReportPeriodic, "u4", "量化"), 1);
  EXPECT_EQ(Reports(), 3);
  now += 30'000;  // exactly 30 s: still too early
  EXPECT_EQ(User_ReportLoginStatus(kLoginReportPeriodic, "u4", "量化"), -1);
  EXPECT_EQ(Reports(), 3);
}

TEST_F(LoginStateTest, ExemptUsersAreNeverReportedAndUnknownTypesAreTheirOwnCode) {
  EXPECT_EQ(User_ReportLoginStatus(kLoginReportLogin, "admin", "量化"), -1);
  EXPECT_EQ(Reports(), 0);
  EXPECT_EQ(User_ReportLoginStatusAll({"ops", "u4", "admin"}, "跟单机构", kLoginReportLogin), 1);
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(LastFields().at(0), "u4");
  EXPECT_EQ(LastFields().at(3), "gdjg");
  EXPECT_EQ(User_ReportLoginStatus(kLoginReportLogin, "u4", "测试"), 1);
  EXPECT_EQ(LastFields().at(3), "测试");
}

TEST_F(LoginStateTest, WithoutAnAdapterTheReportGoesWithAnEmptyAddressAndTheFailureIsLogged) {
  User_SetAdapterReader([](unsigned char*) { return false; });
  install.write("config/update.json", "");  // no version either
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(User_ReportLoginStatus(kLoginReportLogin, "u4", "量化"), 1);
    const auto f = LastFields();
    EXPECT_EQ(f.at(2), "");
    EXPECT_EQ(f.at(5), "");
    const std::string log = install.read("system/error/formula.txt");
    int failures = 0;
    for (auto p = log.find("<GetMac>:获得网卡信息失败！"); p != std::string::npos;
         p = log.find("<GetMac>:获得网卡信息失败！", p + 1))
      ++failures;
    EXPECT_EQ(failures, i) << "tried again, and logged once, at every report";
  }
}

TEST_F(LoginStateTest, NoServiceGivesNoAnswerAndKeepsTheRunStatus) {
  Reply("u1", R"({"login":0,"runstatus":3})");
  ASSERT_EQ(User_ReportLoginStatus(kLoginReportLogin, "u1", "量化"), 0);
  const suitetest::RefusingLoopbackPort noService;
  install.write("config/sysset.json",
                "{\"LoginInfoServer\":\"127.0.0.1:" + std::to_string(noService.port()) + "\"}");
  File_InitSysSet();
  EXPECT_EQ(User_ReportLoginStatus(kLoginReportLogin, "u1", "量化"), -1);
  EXPECT_EQ(User_GetRunStatus(), 3);
}

}  // namespace
