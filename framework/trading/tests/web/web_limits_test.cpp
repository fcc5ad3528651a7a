// Contract trading limits from the business web server: the include and
// exclude lists, the last good answer when the server fails, and the one
// time-out a question may wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/install.h"
#include "testing/suite_test.h"
#include "trading/web_limits.h"

namespace {

using Clock = std::chrono::steady_clock;

// A server of scripted replies and a clock that moves only when a request
// waits: a silent server uses up the request's whole time-out.
struct FakeServer {
  std::vector<std::string> replies;  // one per request; "" fails, "<silent>" times out
  std::vector<std::string> urls;
  std::vector<int> timeouts;
  Clock::time_point now{};

  FakeServer(int timeoutSeconds = 6) {
    WebLimitsTransport t;
    t.timeoutSeconds = timeoutSeconds;
    t.clock = [this] { return now; };
    t.fetch = [this](const std::string& url, std::string& reply, int timeout) {
      urls.push_back(url);
      timeouts.push_back(timeout);
      const std::string next = replies.empty() ? std::string() : replies.front();
      if (!replies.empty()) replies.erase(replies.begin());
      if (next == "<silent>") {
        now += std::chrono::seconds(timeout);
        return false;
      }
      now += std::chrono::milliseconds(20);
      reply = next;
      return !next.empty();
    };
    Trade_SetWebLimitsTransport(t);
    Trade_ResetWebLimits();
  }
  ~FakeServer() {
    Trade_SetWebLimitsTransport({});
    Trade_ResetWebLimits();
  }
};

constexpr const char* kIncludeList = R"({"bInclude":1,"strInstrumentData":"rb2410|ag2412"})";
constexpr const char* kExcludeList = R"({"bInclude":0,"strInstrumentData":"rb2410|ag2412"})";

}  // namespace

TEST(WebLimits, ListsDecideWhichContractsTrade) {
  suitetest::TempInstallDir install;
  struct Case {
    const char* reply;
    const char* code;
    bool allowed;
  } cases[] = {
      {kIncludeList, "ag2412", true},
      {kIncludeList, "rb2410", true},
      {kIncludeList, "IF2409", false},
      {kExcludeList, "rb2410", false},
      {kExcludeList, "IF2409", true},
      {R"({"bInclude":1,"strInstrumentData":""})", "IF2409", true},
      {R"({"bInclude":0,"strInstrumentData":""})", "IF2409", true},
      // bInclude missing: the list is the allowed one
      {R"({"strInstrumentData":"rb2410"})", "IF2409", false},
      // a code is matched whole, not as part of another
      {kIncludeList, "rb241", false},
  };
  for (const Case& c : cases) {
    FakeServer server;
    server.replies = {c.reply};
    EXPECT_EQ(CWebNormalDataClass::IsCodeLimited("u1", c.code), c.allowed) << c.reply << " " << c.code;
    EXPECT_EQ(server.urls.size(), 1u);
  }
}

TEST(WebLimits, AsksTheBusinessServerWithTheUsersKey) {
  suitetest::TempInstallDir install;
  File_SetBusinessServer("10.0.0.5", "8080");
  FakeServer server;
  server.replies = {kIncludeList, kIncludeList};
  CWebNormalDataClass::IsCodeLimited("u1", "rb2410");
  // UTF-8 bytes of the two fixed fields, percent-encoded
  EXPECT_EQ(server.urls.at(0),
            "http://10.0.0.5:8080/API/readnormaldata.ashx?AppKey=u1|"
            "%E9%A3%8E%E6%8E%A7%E6%95%B0%E6%8D%AE|%E5%90%88%E7%BA%A6%E9%99%90%E5%88%B6");
  // A user id cannot add query keys of its own.
  CWebNormalDataClass::IsCodeLimited("a&AppKey=b", "rb2410");
  EXPECT_NE(server.urls.at(1).find("AppKey=a%26AppKey%3Db|"), std::string::npos) << server.urls.at(1);
}

TEST(WebLimits, AFailedOrUnusableAnswerFallsBackToTheLastGoodOne) {
  suitetest::TempInstallDir install;
  FakeServer server;
  // Nothing good yet: allowed.
  server.replies = {"not json"};
  EXPECT_TRUE(CWebNormalDataClass::IsCodeLimited("u1", "IF2409"));
  int include = -1;
  std::vector<std::string> codes{"x"};
  server.replies = {"", "", "", ""};
  EXPECT_FALSE(Trade_GetCodeLimits("u1", include, codes));
  EXPECT_EQ(include, -1);
  EXPECT_EQ(codes, std::vector<std::string>{"x"});

  server.replies = {kIncludeList};
  EXPECT_FALSE(CWebNormalDataClass::IsCodeLimited("u1", "IF2409"));
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"not json"}, {"null"}, {"[1,2]"}, {"", "", "", ""}, {"<silent>"}}) {
    server.replies = bad;
    EXPECT_FALSE(CWebNormalDataClass::IsCodeLimited("u1", "IF2409")) << bad.front();
    EXPECT_TRUE(CWebNormalDataClass::IsCodeLimited("u1", "ag2412")) << bad.front();
  }
  // The last good answer is the user's own.
  server.replies = {"not json"};
  EXPECT_TRUE(CWebNormalDataClass::IsCodeLimited("u2", "IF2409"));
  // A newer good answer replaces it.
  server.replies = {kExcludeList, "not json"};
  EXPECT_TRUE(CWebNormalDataClass::IsCodeLimited("u1", "IF2409"));
  EXPECT_TRUE(CWebNormalDataClass::IsCodeLimited("u1", "IF2409"));
  server.replies = {"not json"};
  EXPECT_FALSE(CWebNormalDataClass::IsCodeLimited("u1", "rb2410"));
}

TEST(WebLimits, OneTimeOutAtMostRetriesIncluded) {
  suitetest::TempInstallDir install;
  {
    // A silent server: one request, which gets the whole time-out.
    FakeServer server(5);
    server.replies = {"<silent>", kIncludeList};
    EXPECT_EQ(CWebNormalDataClass::GetDataFromWeb("http://h/x"), "");
    EXPECT_EQ(server.timeouts, std::vector<int>{5});
  }
  {
    // Quick failures: four attempts, each with what is left of the time-out.
    FakeServer server(5);
    server.replies = {"", "", "", ""};
    EXPECT_EQ(CWebNormalDataClass::GetDataFromWeb("http://h/x"), "");
    ASSERT_EQ(server.timeouts.size(), 4u);
    EXPECT_EQ(server.timeouts.front(), 5);
    EXPECT_EQ(server.timeouts.back(), 4);
  }
  {
    // A retry that answers is used.
    FakeServer server(5);
    server.replies = {"", "", kIncludeList};
    EXPECT_EQ(CWebNormalDataClass::GetDataFromWeb("http://h/x"), kIncludeList);
    EXPECT_EQ(server.urls.size(), 3u);
  }
  {
    // A server that stalls part of the time leaves only what is left, and no
    // attempt once less than a second is left.
    FakeServer server(3);
    server.replies = {"<silent>"};
    server.now = {};
    WebLimitsTransport t;
    t.timeoutSeconds = 3;
    int calls = 0;
    Clock::time_point now{};
    t.clock = [&now] { return now; };
    t.fetch = [&](const std::string&, std::string&, int timeout) {
      ++calls;
      now += std::chrono::milliseconds(timeout * 1000 - 300);  // fails just before its time-out
      return false;
    };
    Trade_SetWebLimitsTransport(t);
    EXPECT_EQ(CWebNormalDataClass::GetDataFromWeb("http://h/x"), "");
    // 3 s: the first attempt fails after 2.7 s; 0.3 s left is too little
    EXPECT_EQ(calls, 1);
  }
}
