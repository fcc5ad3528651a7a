// The business web server's data services of the trading core: the MOM
// server lookup, the stored money curve and the captured money points.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class WebDataTest : public ::testing::Test {
 protected:
  // The body of a GET on the business web server ("<status>" when not 200).
  std::string Get(const std::string& path, const httplib::Params& query) {
    httplib::Client client("127.0.0.1", server.port("web"));
    const auto res = client.Get(path, query, httplib::Headers());
    if (!res) return "<none>";
    return res->status == 200 ? res->body : "<" + std::to_string(res->status) + ">";
  }
  suitetest::SuiteServer server;
};

}  // namespace

TEST_F(WebDataTest, MomLookupAnswersTheStoredAddressOfTheKey) {
  Write(server.dataDir() + "/cloud/mom/Abcdefg.txt", "10.1.2.3");
  struct Case {
    const char* appKey;
    const char* answer;
  };
  for (const Case& c : {Case{"Abcdefg|MOM|SERVER", "10.1.2.3"},
                        Case{"Ab|MOM|SERVER", ""},           // no address stored
                        Case{"../mom/Abcdefg|MOM|SERVER", ""},  // no way out of the folder
                        Case{"Abcdefg|MOM", ""},              // another kind
                        Case{"Abcdefg", ""}}) {
    EXPECT_EQ(Get("/API/readnormaldata.ashx", {{"AppKey", c.appKey}}), c.answer) << c.appKey;
  }
  // Only the business web server knows the path.
  httplib::Client other("127.0.0.1", server.port("static"));
  const auto res = other.Get("/API/readnormaldata.ashx?AppKey=Abcdefg%7CMOM%7CSERVER");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

TEST_F(WebDataTest, RankDetailIsTheUsersStoredCurve) {
  const std::string curve = R"({"data":[{"time":"2025-03-03","amount":1000}]})";
  Write(server.dataDir() + "/md/user/u1/RankDetail.json", curve);
  EXPECT_EQ(Get("/LT/RankDetail.ashx", {{"AppKey", "u1"}, {"typec", "资金"}}), curve);
  EXPECT_EQ(Get("/LT/RankDetail.ashx", {{"AppKey", "u2"}, {"typec", "资金"}}), R"({"data":[]})");
}

TEST_F(WebDataTest, MoneyPointsAreCapturedInArrivalOrder) {
  const std::string first = "acct1|4|2|1741000000|1000100.00|1000100.000|1000100.000|1000100.000";
  const std::string second = "资金|4|2|1741086400|999.50|1.000|1.000|999.500";
  EXPECT_EQ(Get("/trade/RecOrderMA.ashx", {{"data", first}}), "0");
  Write(server.dataDir() + "/md/user/report.txt", "1");
  EXPECT_EQ(Get("/trade/RecOrderMA.ashx", {{"data", second}}), "1");
  EXPECT_EQ(Read(server.dataDir() + "/captured/RecOrderMA.txt"), first + "\n" + second + "\n");
}
