// The user-data server keeps each user's uploaded fills and answers the
// probe and history forms; the client-address service names the caller.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/suitesrv.h"

namespace {

std::string Fill(const std::string& user, const std::string& code, const std::string& time) {
  return R"({"strQrxAccount":")" + user + R"(","strCode":")" + code + R"(","strTime":")" + time +
         R"(","strDirect":"开多","price":"3500.00"})";
}

Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

TEST(UserDataServer, StoresFillsAndAnswersProbeAndHistory) {
  suitetest::SuiteServer server;
  httplib::Client client("127.0.0.1", server.port("userdata"));
  struct Upload {
    const char* code;
    const char* time;
  };
  for (const Upload& u : {Upload{"rb2505", "2025-03-03 09:01:00"}, Upload{"ag2506", "2025-03-03 09:02:00"},
                          Upload{"m2509", "2025-03-04 21:00:00"}}) {
    auto res = client.Post("/post_add_user_datak", Fill("u1", u.code, u.time), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "1");
  }
  client.Post("/post_add_user_datak", Fill("u2", "IF2503", "2025-03-03 10:00:00"), "application/json");
  // A body that is no fill, or a user that is no plain name, is refused.
  EXPECT_EQ(client.Post("/post_add_user_datak", "{broken", "application/json")->body, "0");
  EXPECT_EQ(client.Post("/post_add_user_datak", Fill("../x", "rb2505", "t"), "application/json")->body, "0");

  const auto probe = client.Get("/get_user_datak/user=u1&max_count=1&ip=1.2.3.4&s=lh");
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->body, "3|2025-03-04 21:00:00");

  // The last fills, newest first, at most max_count.
  const Json::Value last = Parse(client.Get("/get_user_datak/user=u1&max_count=2&t=1741000000")->body);
  ASSERT_EQ(last["data"].size(), 2u);
  EXPECT_EQ(last["data"][0]["strCode"].asString(), "m2509");
  EXPECT_EQ(last["data"][1]["strCode"].asString(), "ag2506");

  // Fills from a time on.
  const Json::Value since =
      Parse(client.Get("/get_user_datak/user=u1&time=2025-03-03 09:02:00&max_count=1000")->body);
  ASSERT_EQ(since["data"].size(), 2u);
  EXPECT_EQ(since["data"][1]["strCode"].asString(), "ag2506");

  // Every POST body is captured as it came.
  int bodies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(server.captureDir()))
    bodies += entry.path().extension() == ".body";
  EXPECT_EQ(bodies, 6);
  EXPECT_EQ(server.countRequests("/post_add_user_datak", "userdata"), 6);
}

TEST(UserDataServer, OverrideReplacesTheUploadAnswer) {
  suitetest::SuiteServer server;
  std::filesystem::create_directories(server.dataDir() + "/md/override");
  std::ofstream(server.dataDir() + "/md/override/post_add_user_datak.json") << "0";
  httplib::Client client("127.0.0.1", server.port("userdata"));
  EXPECT_EQ(client.Post("/post_add_user_datak", Fill("u1", "rb2505", "t"), "application/json")->body, "0");
}

TEST(ClientIpService, AnswersTheCallersAddress) {
  suitetest::SuiteServer server;
  httplib::Client client("127.0.0.1", server.port("clientip"));
  const auto res = client.Get("/clientip");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "127.0.0.1");
  // The services answer on their own ports only.
  EXPECT_EQ(httplib::Client("127.0.0.1", server.port("web")).Get("/clientip")->status, 404);
  EXPECT_EQ(httplib::Client("127.0.0.1", server.port("clientip")).Get("/get_user_datak/user=u1&s=lh")->status, 404);
}

}  // namespace
