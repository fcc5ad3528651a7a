// Each route of suitesrv answers only on the port of the server it belongs
// to: a request sent to another server's port finds nothing, as it would on
// the real servers, so a client that asks the wrong server fails in tests too.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

Json::Value ParsedJson(const std::string& text) {
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

const std::vector<std::string> kServers = {"web", "history", "tick", "latest", "static"};

struct RouteCase {
  const char* target;  // path and query
  const char* server;  // the only server that answers it
};

// Which server answers which request, as the clients reach them.
const RouteCase kRoutes[] = {
    {"/hy/RecGoods.ashx", "web"},
    {"/GetUpdateTimeList.ashx", "web"},
    {"/User/GetUserTime.ashx?AppKey=u1", "web"},
    {"/HY/HyABC.aspx?appKey=rb2410", "web"},
    {"/hy/RecWorkList.ashx?t=2025", "web"},
    {"/hy/RecContractDay.ashx?AppKey=ZL|0", "web"},
    {"/domain/domainlist.ashx?AppKey=0", "web"},
    {"/api/GetIPInfo.ashx", "web"},
    {"/UpFile/UpdateFileList.ashx?appKey=u1|user", "web"},
    {"/UpFile/UpdateReturn.ashx?appKey=u1|user", "web"},
    {"/Login/reclogininfoB.ashx?appKey=u1|1|00-11-22-33-44-55|lh|1|2.1.0|77", "web"},
    {"/InfoMessage/Disclaimer.html", "web"},
    {"/Login/RegB.aspx", "web"},
    {"/Login/RegXV.aspx", "web"},
    {"/market/get_server_current_time", "history"},
    {"/market/get_history_data?code=rb2505&dlt=f", "history"},
    {"/market/get_history_data_path?code=rb2505&dlt=f", "history"},
    {"/market/get_lastest_tick_data?codelist=rb2505", "tick"},
    {"/market/get_today_tick_data?code=rb2505&num=3", "tick"},
    {"/market/get_trade_date_info?code=rb2505", "tick"},
    {"/market/get_lastest_tick_data1?codelist=rb2505", "latest"},
    {"/hisdata/f/rb2505-f.dat", "static"},
    {"/staticfile/update/broke.zip", "static"},
};

class RoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string data = server.dataDir();
    for (const char* file : {"md/Instrument.json", "md/FileUpdateTime.json", "md/holiday.json",
                             "md/code/allzl.json", "md/ServerData.json"})
      Write(data + "/" + file, "{}");
    Write(data + "/md/ipinfo.txt", "127.0.0.1");
    Write(data + "/www/hisdata/f/rb2505-f.dat", std::string(120, '\0'));
    Write(data + "/www/staticfile/update/broke.zip", "zip");
  }
  int Status(const std::string& server, const std::string& target) {
    httplib::Client client("127.0.0.1", this->server.port(server));
    const auto res = client.Get(target);
    return res ? res->status : -1;
  }

  suitetest::SuiteServer server;
};

TEST_F(RoutesTest, EveryRouteAnswersOnlyOnItsServersPort) {
  for (const RouteCase& route : kRoutes) {
    const std::string path = std::string(route.target).substr(0, std::string(route.target).find('?'));
    for (const std::string& port : kServers) {
      const int status = Status(port, route.target);
      if (port == route.server)
        EXPECT_EQ(status, 200) << route.target << " on its own server " << port;
      else
        EXPECT_EQ(status, 404) << route.target << " must not answer on the " << port << " port";
    }
    EXPECT_EQ(server.countRequests(path, route.server), 1) << path;
    EXPECT_EQ(server.countRequests(path), static_cast<int>(kServers.size())) << path;
  }
  // suitesrv's own fault replies serve tests of every server.
  for (const std::string& port : kServers) EXPECT_EQ(Status(port, "/_suitesrv/slow?ms=0"), 200) << port;
}

// The login's pages: a stored page is sent as it is, a missing one is the
// server's own page under the page's title.
TEST_F(RoutesTest, TheLoginPagesComeFromTheWebFolderElseTheirOwnTitle) {
  Write(server.dataDir() + "/web/Login/RegB.aspx", "<p>stored sign-up</p>");
  httplib::Client client("127.0.0.1", server.port("web"));
  const auto stored = client.Get("/Login/RegB.aspx");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->body, "<p>stored sign-up</p>");
  const auto own = client.Get("/InfoMessage/Disclaimer.html");
  ASSERT_TRUE(own);
  EXPECT_NE(own->body.find("<title>免责声明</title>"), std::string::npos) << own->body;
  EXPECT_NE(own->get_header_value("Content-Type").find("text/html"), std::string::npos);
}

// The user time: the user's own text, else the shared one, else empty; sent as stored.
TEST_F(RoutesTest, TheUserTimeIsTheUsersTextElseTheSharedOneElseEmpty) {
  httplib::Client client("127.0.0.1", server.port("web"));
  const auto body = [&](const std::string& target) {
    const auto res = client.Get(target);
    return res && res->status == 200 ? res->body : std::string("<failed>");
  };
  EXPECT_EQ(body("/User/GetUserTime.ashx?AppKey=u1"), "");
  Write(server.dataDir() + "/md/user/usertime.txt", "到期 2027-01-01");
  Write(server.dataDir() + "/md/user/u2/usertime.txt", "<b>剩余30天</b>");
  EXPECT_EQ(body("/User/GetUserTime.ashx?AppKey=u1"), "到期 2027-01-01");
  EXPECT_EQ(body("/User/GetUserTime.ashx?AppKey=u2"), "<b>剩余30天</b>");
  EXPECT_EQ(body("/User/GetUserTime.ashx?AppKey=..%2Fu2"), "到期 2027-01-01");
}

TEST_F(RoutesTest, UploadsGoToTheBusinessWebServerOnly) {
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"fileupload\"; filename=\"a.zip\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\nabc\r\n--XyZ--\r\n";
  for (const std::string& port : kServers) {
    httplib::Client client("127.0.0.1", server.port(port));
    const auto res = client.Post("/UpFile/UpdateFile.ashx?appKey=000|u1|c|000|user", body,
                                 "multipart/form-data; boundary=XyZ");
    ASSERT_TRUE(res) << port;
    EXPECT_EQ(res->status, port == "web" ? 200 : 404) << port;
  }
  EXPECT_EQ(server.countRequests("/UpFile/UpdateFile.ashx", "web"), 1);
}

TEST_F(RoutesTest, AnUploadIsStoredOnlyWithTheUsersPassword) {
  Write(server.dataDir() + "/cloud/accounts.json", R"({"u1":"pw1"})");
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"fileupload\"; filename=\"qrx_cfg.zip\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\nabc\r\n--XyZ--\r\n";
  httplib::Client client("127.0.0.1", server.port("web"));
  const auto stored = [&] {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(server.dataDir() + "/upfile/user/u1", ec))
      n += e.is_regular_file() && e.path().filename().string().front() != '.' ? 1 : 0;
    return n;
  };
  for (const char* credential : {"c", "", "pw1x"}) {
    const auto res = client.Post(std::string("/UpFile/UpdateFile.ashx?appKey=000|u1|") + credential + "|000|user",
                                 body, "multipart/form-data; boundary=XyZ");
    ASSERT_TRUE(res) << credential;
    EXPECT_EQ(res->status, 403) << credential;
  }
  EXPECT_EQ(stored(), 0u);
  const auto res = client.Post("/UpFile/UpdateFile.ashx?appKey=000|u1|pw1|000|user", body,
                               "multipart/form-data; boundary=XyZ");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "ok");
  EXPECT_EQ(stored(), 1u);
}

TEST(RoutesSharedPortTest, TheLatestTickServerSharesTheHistoryPortUnlessGivenItsOwn) {
  // Without its own port the latest-tick server answers on the history-data
  // server's port (both 9010 by default) beside that server's routes.
  suitetest::SuiteServer::Options options;
  options.ownLatestPort = false;
  suitetest::SuiteServer server(options);
  httplib::Client history("127.0.0.1", server.port("history"));
  for (const char* target : {"/market/get_lastest_tick_data1?codelist=rb2505",
                             "/market/get_history_data_path?code=rb2505&dlt=f"}) {
    const auto res = history.Get(target);
    ASSERT_TRUE(res) << target;
    EXPECT_EQ(res->status, 200) << target;
  }
  EXPECT_EQ(server.countRequests("/market/get_lastest_tick_data1", "latest"), 1);
  EXPECT_EQ(server.countRequests("/market/get_history_data_path", "history"), 1);
  httplib::Client tick("127.0.0.1", server.port("tick"));
  const auto res = tick.Get("/market/get_lastest_tick_data1?codelist=rb2505");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

}  // namespace

namespace {

Json::Value GetJson(int port, const std::string& target) {
  httplib::Client client("127.0.0.1", port);
  const auto res = client.Get(target);
  Json::Value value;
  if (!res || res->status != 200) return value;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  reader->parse(res->body.data(), res->body.data() + res->body.size(), &value, nullptr);
  return value;
}

std::string DateOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

std::int64_t Midnight(int y, int m, int d) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// A day file of `n` minute bars of rb2505 for a date.
void WriteDayFile(const std::string& data, const std::string& date, int n) {
  std::string bytes(static_cast<size_t>(n) * 120, '\0');
  for (int i = 0; i < n; ++i) {
    const double t = 1741000000.0 + 60 * i;
    std::memcpy(bytes.data() + i * 120 + 32, &t, sizeof t);
  }
  Write(data + "/www/hisdata/f/" + date.substr(0, 4) + "/" + date + "/rb2505-f-" + date + ".dat", bytes);
}

}  // namespace

TEST(SuitesrvDataTest, TodayIsTheClocksDateUnlessGiven) {
  const std::string fixed = "20250307";
  for (bool given : {false, true}) {
    suitetest::SuiteServer::Options options;
    if (given) options.extraArgs = {"--today", fixed};
    suitetest::SuiteServer server(options);
    const std::string before = DateOf(std::time(nullptr));
    WriteDayFile(server.dataDir(), before, 2);
    WriteDayFile(server.dataDir(), fixed, 1);
    const Json::Value reply = GetJson(server.port("history"), "/market/get_history_data?code=rb2505&dlt=f");
    if (!given && DateOf(std::time(nullptr)) != before) continue;  // midnight passed meanwhile
    ASSERT_EQ(reply["ret"].asInt(), 0);
    EXPECT_EQ(reply["data_list"].size(), given ? 1u : 2u) << (given ? fixed : before);
  }
}

// --clock-start sets the servers' clock: the server time runs on from it, and
// "today" is its date.
TEST(SuitesrvDataTest, TheClockSetAtStartRunsOnAndGivesToday) {
  const std::int64_t start = 1741932000;  // 2025-03-14 14:00:00 in Shanghai
  suitetest::SuiteServer::Options options;
  options.extraArgs = {"--clock-start", std::to_string(start)};
  suitetest::SuiteServer server(options);
  WriteDayFile(server.dataDir(), "20250314", 3);
  httplib::Client http("127.0.0.1", server.port("history"));
  const auto time = http.Get("/market/get_server_current_time");
  ASSERT_TRUE(time);
  const long long now = std::stoll(time->body);
  EXPECT_GE(now, start);
  EXPECT_LT(now, start + 120);
  const Json::Value reply = GetJson(server.port("history"), "/market/get_history_data?code=rb2505&dlt=f");
  ASSERT_EQ(reply["ret"].asInt(), 0);
  EXPECT_EQ(reply["data_list"].size(), 3u);
}

TEST(SuitesrvDataTest, TradeDateIndexFollowsTheMainContractDayByDay) {
  suitetest::SuiteServer server;
  const std::string data = server.dataDir();
  Write(data + "/md/tradedates.txt", "20250131 20250303 20250304 20250305\n");
  Write(data + "/md/Instrument.json", R"({"SHFE":{"instrument":{"rb":{"ZL":"rb2510"}}}})");
  Write(data + "/md/code/allzl.json",
        R"({"alldata":[{"prefix":"cuZL","data":[{"hy":"cu2503","starttime":0,"endtime":1900000000}]},)"
        R"({"prefix":"rbZL","data":[{"hy":"rb2501","starttime":)" + std::to_string(Midnight(2025, 2, 3)) +
            R"(,"endtime":)" + std::to_string(Midnight(2025, 3, 3)) + R"(},{"hy":"rb2505","starttime":)" +
            std::to_string(Midnight(2025, 3, 4)) + R"(,"endtime":)" + std::to_string(Midnight(2025, 4, 28)) +
            "}]}]}");
  struct Case {
    const char* code;
    std::vector<std::string> contracts;
  };
  for (const Case& c : {Case{"rbZL", {"rb2510", "rb2501", "rb2505", "rb2505"}},
                        Case{"cu2505", {"cu2505", "cu2505", "cu2505", "cu2505"}}}) {
    const Json::Value reply = GetJson(server.port("tick"), std::string("/market/get_trade_date_info?code=") + c.code);
    std::vector<std::string> dates, codes;
    for (const auto& d : reply["dataTime"]) dates.push_back(d.asString());
    for (const auto& d : reply["dataCode"]) codes.push_back(d.asString());
    EXPECT_EQ(dates, (std::vector<std::string>{"20250131", "20250303", "20250304", "20250305"})) << c.code;
    EXPECT_EQ(codes, c.contracts) << c.code;
  }
}

// The history of an alias is the series of its main contracts: each bar from
// the contract that was the main one at its time (a night session belongs to
// the next day), in time order, whatever other bars the contracts' files hold.
TEST(SuitesrvDataTest, AnAliasHistoryIsItsMainContractsBarsPeriodByPeriod) {
  suitetest::SuiteServer::Options options;
  options.extraArgs = {"--today", "20250305"};
  suitetest::SuiteServer server(options);
  const std::string data = server.dataDir();
  Write(data + "/md/Instrument.json", R"({"SHFE":{"instrument":{"rb":{"ZL":"rb2510"}}}})");
  Write(data + "/md/code/allzl.json",
        R"({"alldata":[{"prefix":"rbZL","data":[{"hy":"rb2501","starttime":)" + std::to_string(Midnight(2025, 2, 3)) +
            R"(,"endtime":)" + std::to_string(Midnight(2025, 3, 3)) + R"(},{"hy":"rb2505","starttime":)" +
            std::to_string(Midnight(2025, 3, 4)) + R"(,"endtime":)" + std::to_string(Midnight(2025, 4, 28)) +
            "}]}]}");
  // Bars as (time, open): the open tells the contract a bar came from.
  auto bars = [](std::vector<std::pair<std::int64_t, double>> list) {
    std::string bytes(list.size() * 120, '\0');
    for (size_t i = 0; i < list.size(); ++i) {
      const double t = static_cast<double>(list[i].first);
      std::memcpy(bytes.data() + i * 120 + 32, &t, sizeof t);
      std::memcpy(bytes.data() + i * 120 + 40, &list[i].second, sizeof(double));
    }
    return bytes;
  };
  const std::int64_t mar3 = Midnight(2025, 3, 3), mar4 = Midnight(2025, 3, 4), mar5 = Midnight(2025, 3, 5);
  const std::int64_t night = mar3 + 21 * 3600, dayEnd = mar3 + 14 * 3600;
  const std::string h = data + "/www/hisdata/h/";
  Write(h + "rb2501-h.dat", bars({{dayEnd, 2501}, {night, 2501}, {mar4 + 10 * 3600, 2501}}));
  Write(h + "rb2505-h.dat", bars({{dayEnd, 2505}, {night, 2505}, {mar4 + 10 * 3600, 2505}}));
  Write(h + "2025/20250305/rb2505-h-20250305.dat", bars({{mar5 + 10 * 3600, 2505}}));
  Write(h + "2025/20250305/rb2501-h-20250305.dat", bars({{mar5 + 10 * 3600, 2501}}));
  Write(h + "rb2510-h.dat", bars({{mar3 - 86400 * 60, 2510}}));  // before every period: the contract file's
  Write(h + "part/rb2505_1-h.dat.qrx", "x");
  Write(h + "part/rb2505_2-h.dat.qrx", "x");
  Write(h + "part/rbZL_1-h.dat.qrx", "x");

  auto series = [](const Json::Value& reply) {
    std::vector<std::pair<std::int64_t, double>> out;
    for (const auto& item : reply["data_list"]) {
      const std::string text = item["data"].asString();
      const size_t bar = text.find('|');
      out.push_back({std::atoll(text.c_str()), std::atof(text.c_str() + bar + 1)});
    }
    return out;
  };
  const std::string before = std::to_string(mar5 + 86400);
  const Json::Value whole =
      GetJson(server.port("history"), "/market/get_history_data?code=rbZL&dlt=h&endtime=" + before + "&num=100");
  ASSERT_EQ(whole["ret"].asInt(), 0);
  EXPECT_EQ(series(whole), (std::vector<std::pair<std::int64_t, double>>{{mar3 - 86400 * 60, 2510},
                                                                        {dayEnd, 2501},
                                                                        {night, 2505},
                                                                        {mar4 + 10 * 3600, 2505},
                                                                        {mar5 + 10 * 3600, 2505}}));
  const Json::Value lastTwo = GetJson(server.port("history"),
                                      "/market/get_history_data?code=rbZL&dlt=h&endtime=" + std::to_string(mar5) + "&num=2");
  EXPECT_EQ(series(lastTwo), (std::vector<std::pair<std::int64_t, double>>{{night, 2505}, {mar4 + 10 * 3600, 2505}}));

  // Today's bars: today's main contract's, which also names the part files.
  const Json::Value todays = GetJson(server.port("history"), "/market/get_history_data?code=rbZL&dlt=h&is_zip=1");
  EXPECT_EQ(series(todays), (std::vector<std::pair<std::int64_t, double>>{{mar5 + 10 * 3600, 2505}}));
  EXPECT_EQ(todays["filename"].asString(), "rb2505");
  EXPECT_EQ(todays["last_index"].asInt(), 2);
  // A contract's own history stays its own.
  const Json::Value own = GetJson(server.port("history"), "/market/get_history_data?code=rb2501&dlt=h&is_zip=1");
  EXPECT_EQ(series(own), (std::vector<std::pair<std::int64_t, double>>{{mar5 + 10 * 3600, 2501}}));
  EXPECT_EQ(own["filename"].asString(), "rb2501");
  EXPECT_EQ(own["last_index"].asInt(), 0);

  // The static file server's whole-history file of the alias (the days before
  // today), raw and as gzip: the same series, each record with its contract.
  httplib::Client files("127.0.0.1", server.port("static"));
  const auto raw = files.Get("/hisdata/h/rbZL-h.dat");
  ASSERT_TRUE(raw);
  ASSERT_EQ(raw->status, 200);
  const std::vector<std::pair<std::int64_t, double>> wholeBefore = {
      {mar3 - 86400 * 60, 2510}, {dayEnd, 2501}, {night, 2505}, {mar4 + 10 * 3600, 2505}};
  ASSERT_EQ(raw->body.size(), wholeBefore.size() * 120);
  for (size_t i = 0; i < wholeBefore.size(); ++i) {
    double t = 0, open = 0;
    std::memcpy(&t, raw->body.data() + i * 120 + 32, sizeof t);
    std::memcpy(&open, raw->body.data() + i * 120 + 40, sizeof open);
    EXPECT_EQ(std::make_pair(static_cast<std::int64_t>(t), open), wholeBefore[i]) << i;
    EXPECT_EQ(std::string(raw->body.data() + i * 120), "rb" + std::to_string(static_cast<int>(open))) << i;
  }
  const auto packed = files.Get("/hisdata/h/rbZL-h.dat.qrx");
  ASSERT_TRUE(packed);
  ASSERT_EQ(packed->status, 200);
  std::string unpacked(raw->body.size() + 16, '\0');
  z_stream z{};
  ASSERT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed->body.data()));
  z.avail_in = static_cast<uInt>(packed->body.size());
  z.next_out = reinterpret_cast<Bytef*>(unpacked.data());
  z.avail_out = static_cast<uInt>(unpacked.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  unpacked.resize(z.total_out);
  inflateEnd(&z);
  EXPECT_EQ(unpacked, raw->body);
  // A contract's file as it lies; an alias with no bars anywhere is not found.
  const auto contract = files.Get("/hisdata/h/rb2505-h.dat");
  ASSERT_TRUE(contract);
  EXPECT_EQ(contract->body, bars({{dayEnd, 2505}, {night, 2505}, {mar4 + 10 * 3600, 2505}}));
  const auto none = files.Get("/hisdata/h/cuZL-h.dat");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
}

// The market-radar server answers its one path from the data folder, on its
// own port only.
TEST_F(RoutesTest, TheRadarServesItsEventsOnItsOwnPort) {
  httplib::Client radar("127.0.0.1", server.port("radar"));
  auto empty = radar.Get("/market/get_leida_info?startTime=1741312800");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 200);
  EXPECT_EQ(empty->body, "{\"data_list\":[]}");
  const std::string events = "{\"data_list\":[\"1|rb2505|上海商品|创今日新高\"]}";
  Write(server.dataDir() + "/radar/leida_info.json", events);
  auto stored = radar.Get("/market/get_leida_info?startTime=1741312800");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->body, events);
  for (const char* bad : {"", "abc", "-3", "12.5"}) {
    auto res = radar.Get(std::string("/market/get_leida_info?startTime=") + bad);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << bad;
  }
  EXPECT_EQ(Status("web", "/market/get_leida_info?startTime=1"), 404);
  EXPECT_EQ(Status("history", "/market/get_leida_info?startTime=1"), 404);
}

// The editor server: its routes on its own port only, the snippet table
// per user with the later time winning, and the fault switch of a route.
TEST_F(RoutesTest, TheEditorServerKeepsSnippetsPerUserOnItsOwnPort) {
  httplib::Client editor("127.0.0.1", server.port("editor"));
  auto alive = editor.Get("/api/v2/usercode/serveralive/?format=json");
  ASSERT_TRUE(alive);
  EXPECT_EQ(alive->body, "yes");
  for (const std::string& other : kServers)
    EXPECT_EQ(Status(other, "/api/v2/usercode/serveralive/?format=json"), 404) << other;
  auto added = editor.Post("/api/c/", R"({"user":"u1","title":"A","code":"x;","description":"d","update_time":""})",
                           "application/json");
  ASSERT_TRUE(added);
  const std::string time = ParsedJson(added->body)["update_time"].asString();
  EXPECT_EQ(time.size(), 19u);
  // The client holds A older and B the server lacks: each side misses one.
  const std::string ids = R"({"client_ids":[{"user":"u1","title":"A","update_time":"2000-01-01 00:00:00"},)"
                          R"({"user":"u1","title":"B","update_time":"2000-01-01 00:00:00"}]})";
  auto clientMissed = editor.Post("/api/v2/usercode/getclientmissedids/", ids, "application/json");
  ASSERT_TRUE(clientMissed);
  EXPECT_EQ(clientMissed->body, R"({"client_missed_ids":["A"]})");
  auto serverMissed = editor.Post("/api/v2/usercode/getservermissedids/", ids, "application/json");
  ASSERT_TRUE(serverMissed);
  EXPECT_EQ(serverMissed->body, R"({"server_missed_ids":["B"]})");
  auto data = editor.Post("/api/v2/usercode/getclientmisseddata/", R"({"client_missed_data":[{"title":"A"}]})",
                          "application/json");
  ASSERT_TRUE(data);
  EXPECT_EQ(ParsedJson(data->body)[0]["code"].asString(), "x;");
  EXPECT_EQ(ParsedJson(data->body)[0]["update_time"].asString(), time);
  // Another user's table is apart.
  auto stranger = editor.Post("/api/v2/usercode/getclientmissedids/",
                              R"({"client_ids":[{"user":"u2","title":"Z","update_time":""}]})", "application/json");
  ASSERT_TRUE(stranger);
  EXPECT_EQ(stranger->body, R"({"client_missed_ids":[]})");
  EXPECT_EQ(editor.Post("/api/c/", R"({"user":"../x","title":"A"})", "application/json")->status, 400);
  // A switch: an error status with its body, then the route answers again.
  httplib::Client web("127.0.0.1", server.port("web"));
  ASSERT_EQ(web.Post("/_suitesrv/editor/fault?route=commoncode&status=502", "[1]", "application/json")->status, 200);
  auto refused = editor.Get("/api/v1/commoncode/?format=json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 502);
  EXPECT_EQ(refused->body, "[1]");
  ASSERT_EQ(web.Post("/_suitesrv/editor/fault?route=commoncode&clear=1", "", "text/plain")->status, 200);
  EXPECT_EQ(editor.Get("/api/v1/commoncode/?format=json")->body, "[]");
  EXPECT_EQ(web.Post("/_suitesrv/editor/fault?route=nosuch", "", "text/plain")->status, 400);
}
