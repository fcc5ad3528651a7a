// The trading API library end to end, through brokerlink-cli alone: simfront's
// trading and market-data fronts, a mosquitto broker with suitesrv's cloud
// trade responder behind it. Quotes of rb2505, an order at the last ask that
// fills, the position's profit following the quotes, a combination placed and
// cancelled, a cloud account logged in and its positions read; each program
// releases the library at the end of its input and ends with 0.
#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_session.h"
#include "platform/fileio.h"
#include "quotefeed/mosquitto_broker.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

using brokerlink_test::Cli;
using brokerlink_test::Has;
using brokerlink_test::Word;

// A fresh account of the simulated broker: no positions, 1,000,000 of funds.
suitetest::SimFront::Options RoadFront() {
  suitetest::SimFront::Options o = brokerlink_test::TwoContracts();
  o.files["accounts.json"] =
      R"({"accounts":[{"broker":"9999","user":"road","password":"x","name":"路测","preBalance":1000000}]})";
  return o;
}

// What a program run left on its standard error that a sanitizer would have written.
bool SanitizerReport(const std::string& err) {
  return Has(err, "AddressSanitizer") || Has(err, "LeakSanitizer") || Has(err, "runtime error:") ||
         Has(err, "ThreadSanitizer");
}

std::string Lines(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  return all;
}

// The row of `rows` that starts with `prefix` ("" when none does).
std::string Row(const std::vector<std::string>& rows, const std::string& prefix) {
  for (const std::string& row : rows)
    if (row.rfind(prefix, 0) == 0) return row;
  return {};
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

class BrokerlinkRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir.path() + "/pw") << "x\n";
    // Every hour a trading hour; the library's own quote client on simfront's market-data front.
    std::ofstream(dir.path() + "/brokerlink.json")
        << R"({"TradingHours":[["000000","235959"]],"MarketDataFront":")" << front.mdFront() << R"("})";
    ::setenv("BROKERLINK_CONFIG", (dir.path() + "/brokerlink.json").c_str(), 1);
    work = "brokerlink_road_" + std::to_string(::getpid()) + "/";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(suitetest::BuiltSuiteDir() + "/" + work, ec);
  }
  void Quote(const std::string& code, double last) const {
    const std::string reply = front.Control(R"({"cmd":"quote","code":")" + code + R"(","last":)" +
                                            std::to_string(last) + R"(,"bid":)" + std::to_string(last - 1) +
                                            R"(,"ask":)" + std::to_string(last + 1) + "}");
    EXPECT_TRUE(Has(reply, "\"ok\":true")) << reply;
  }
  // simfront's own account of the road account.
  Json::Value FrontAccount() const {
    Json::Value reply;
    std::istringstream(front.Control(R"({"cmd":"account","broker":"9999","user":"road"})")) >> reply;
    return reply["account"];
  }
  std::string Err(const std::string& name) const {
    return plat::ReadWholeFile(dir.path() + "/" + name).value_or("");
  }

  suitetest::TempDir dir;
  suitetest::SimFront front{RoadFront()};
  std::string work;
};

TEST_F(BrokerlinkRoad, QuotesAFillTheProfitACombinationAndACloudAccount) {
  // 1. Quotes of rb2505 from the market-data front, as the front sent them.
  {
    Cli quotes({"quotes", "--front", front.mdFront(), "--sub", "rb2505", "--count", "3", "--timeout", "60"},
               dir.path() + "/quotes.err");
    std::set<double> sent;
    std::vector<std::string> ticks;
    std::thread feeder;
    std::atomic<bool> stop{false};
    feeder = std::thread([&] {
      for (double last = 3501; !stop && last < 3501 + 600; last += 1) {
        Quote("rb2505", last);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    std::string line;
    while (ticks.size() < 3 && quotes.Line(line))
      if (line.rfind("tick ", 0) == 0) ticks.push_back(line);
    stop = true;
    feeder.join();
    ASSERT_EQ(ticks.size(), 3u) << Err("quotes.err");
    double previous = 0;
    for (const std::string& tick : ticks) {
      // tick CODE LAST BID ASK VOLUME TIME: a quote the feeder sent, in order.
      EXPECT_EQ(Word(tick, 1), "rb2505") << tick;
      const double last = Number(Word(tick, 2));
      EXPECT_GE(last, 3501) << tick;
      EXPECT_EQ(last, static_cast<long>(last)) << tick;
      EXPECT_GT(last, previous) << tick;
      EXPECT_EQ(Number(Word(tick, 3)), last - 1) << tick;
      EXPECT_EQ(Number(Word(tick, 4)), last + 1) << tick;
      previous = last;
    }
    EXPECT_EQ(quotes.Finish(), std::optional<int>(0)) << Err("quotes.err");
    EXPECT_FALSE(SanitizerReport(Err("quotes.err"))) << Err("quotes.err");
  }

  // 2. The CTP account: an order at the last ask fills.
  {
    Quote("rb2505", 3510);  // bid 3509, ask 3511
    Cli cli({"login", "--front", front.front(), "--broker", "9999", "--user", "road", "--password-file",
             dir.path() + "/pw", "--work", work},
            dir.path() + "/ctp.err");
    std::string line;
    ASSERT_TRUE(cli.Line(line)) << Err("ctp.err");
    ASSERT_EQ(line, "logged in 1") << Err("ctp.err");
    EXPECT_EQ(cli.Reply("order rb2505 3 1 3511"), "0");
    std::vector<std::string> rows, seen;
    ASSERT_TRUE(cli.WaitRows("positions", [&](const auto& r) {
      seen = r;
      return !Row(r, "rb2505 多 1 ").empty();
    }, &rows)) << Lines(seen) << Lines(front.Requests("ReqOrderInsert")) << Err("ctp.err");
    // code, side, volume, usable, yesterday, today, average price, margin (10% of 3511 x 10).
    EXPECT_EQ(Row(rows, "rb2505 多 1 1 0 1 3511.00 3511.00 ").empty(), false) << Lines(rows);
    const auto inserts = front.Requests("ReqOrderInsert");
    ASSERT_EQ(inserts.size(), 1u);
    Json::Value insert;
    std::istringstream(inserts[0]) >> insert;
    EXPECT_DOUBLE_EQ(insert["f"]["LimitPrice"].asDouble(), 3511);

    // 3. The position's profit follows the quotes, as simfront reckons it:
    // (3520 - 3511) x 10 = 90.00, then (3505 - 3511) x 10 = -60.00.
    for (const auto& [last, profit] : std::vector<std::pair<double, std::string>>{{3520, "90.00"}, {3505, "-60.00"}}) {
      char expected[64];
      std::snprintf(expected, sizeof expected, " %.2f %s", last, profit.c_str());
      EXPECT_TRUE(cli.WaitRows("positions", [&](const auto& r) {
        Quote("rb2505", last);  // until the library's quote client has the held code
        seen = r;
        return Has(Row(r, "rb2505 多 1 "), expected);
      })) << expected << "\n" << Lines(seen);
      EXPECT_NEAR(FrontAccount()["PositionProfit"].asDouble(), Number(profit), 0.001) << profit;
    }

    // 4. A combination placed away from the market (the buy below rb2505's
    // ask, the sell above rb2510's bid) and cancelled: both legs withdrawn.
    EXPECT_EQ(cli.Reply(R"(spread "SPD rb2505&rb2510" 3 1 3490 3460)"), "0");
    ASSERT_TRUE(cli.WaitRows("orders", [](const auto& r) { return r.size() == 2; }, &rows));
    std::set<std::string> legs;
    for (const std::string& row : rows) legs.insert(Word(row, 0));
    ASSERT_TRUE(cli.WaitRows("spreads", [](const auto& r) { return r.size() == 1; }, &rows));
    EXPECT_TRUE(Has(rows[0], "\"SPD rb2505&rb2510\" 开多 ")) << rows[0];
    EXPECT_EQ(cli.Reply("spread-cancel " + Word(rows[0], 0)), "0");
    ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderAction").size() == 2; },
                                     std::chrono::seconds(30)));
    std::set<std::string> cancelled;
    for (const std::string& text : front.Requests("ReqOrderAction")) {
      Json::Value action;
      std::istringstream(text) >> action;
      std::string id = action["f"]["OrderSysID"].asString();
      cancelled.insert(id.erase(0, id.find_first_not_of(' ')));
    }
    EXPECT_EQ(cancelled, legs);
    EXPECT_TRUE(cli.WaitRows("orders", [](const auto& r) { return r.empty(); }));
    EXPECT_EQ(front.Requests("ReqOrderInsert").size(), 3u) << "the order and the two legs, nothing more";
    // The filled position stands as it was.
    EXPECT_TRUE(cli.WaitRows("positions", [](const auto& r) { return !Row(r, "rb2505 多 1 ").empty(); }));

    EXPECT_EQ(cli.Reply("logout"), "logged out");
    EXPECT_EQ(cli.Finish(), std::optional<int>(0)) << Err("ctp.err");
    EXPECT_FALSE(SanitizerReport(Err("ctp.err"))) << Err("ctp.err");
  }

  // 5. A cloud account: the library's cloud trader at a mosquitto broker,
  // suitesrv's responder as the cloud trade server.
  mqtttest::MosquittoBroker broker;
  suitetest::SuiteServer::Options o;
  o.extraArgs = {"--mqtt-host", "127.0.0.1", "--trade-mqtt-port", std::to_string(broker.port())};
  suitetest::SuiteServer srv(o);
  // The responder subscribes its topics right after its start; a login that
  // came before it is tried again by a new run.
  bool loggedIn = false;
  for (int attempt = 0; attempt < 5 && !loggedIn; ++attempt) {
    Cli cli({"login", "--type", "2", "--front", "tcp://127.0.0.1:" + std::to_string(broker.port()), "--broker",
             "cloud", "--user", "acct1", "--password-file", dir.path() + "/pw", "--work", work, "--timeout", "20"},
            dir.path() + "/cloud.err");
    std::string line;
    if (!cli.Line(line) || line != "logged in 1") continue;
    loggedIn = true;
    EXPECT_EQ(cli.Reply("order rb2505 3 2 3500"), "0");
    std::vector<std::string> rows;
    EXPECT_TRUE(cli.WaitRows("positions", [&](const auto& r) {
      rows = r;
      return !Row(r, "rb2505 多 2 ").empty();
    })) << Lines(rows) << Err("cloud.err");
    EXPECT_EQ(cli.Reply("logout"), "logged out");
    EXPECT_EQ(cli.Finish(), std::optional<int>(0)) << Err("cloud.err");
    EXPECT_FALSE(SanitizerReport(Err("cloud.err"))) << Err("cloud.err");
  }
  EXPECT_TRUE(loggedIn) << Err("cloud.err");
}

}  // namespace
