// Combination orders as a user runs them: brokerlink-cli against simfront on
// free ports, commands typed one by one and the front filling the legs.
#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli_session.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"

namespace {

using brokerlink_test::Cli;
using brokerlink_test::Has;
using brokerlink_test::TwoContracts;
using brokerlink_test::Word;

class BrokerlinkSpreadRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir.path() + "/pw") << "x\n";
    std::ofstream(dir.path() + "/brokerlink.json") << R"({"TradingHours":[["000000","235959"]]})";
    ::setenv("BROKERLINK_CONFIG", (dir.path() + "/brokerlink.json").c_str(), 1);
    work = "brokerlink_spread_" + std::to_string(::getpid()) + "/";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(suitetest::BuiltSuiteDir() + "/" + work, ec);
  }
  std::vector<std::string> Login() const {
    return {"login", "--front", front.front(), "--broker", "9999", "--user", "u1", "--password-file",
            dir.path() + "/pw", "--work", work};
  }
  // The working orders' report numbers by code, once there are `count`.
  std::map<std::string, std::string> Working(Cli& cli, size_t count) {
    std::vector<std::string> rows;
    EXPECT_TRUE(cli.WaitRows("orders", [&](const auto& r) { return r.size() == count; }, &rows));
    std::map<std::string, std::string> out;
    for (const std::string& row : rows) out[Word(row, 1)] = Word(row, 0);
    return out;
  }
  void Fill(const std::string& sysId) const {
    const std::string reply = front.Control(R"({"cmd":"fill","orderSysID":")" + sysId + R"("})");
    EXPECT_TRUE(Has(reply, "\"ok\":true")) << reply;
  }

  suitetest::TempDir dir;
  suitetest::SimFront front{TwoContracts()};
  std::string work;
};

TEST_F(BrokerlinkSpreadRoad, BothLegsGoOutAndTheirFillsMakeASpreadPosition) {
  Cli cli(Login());
  std::string line;
  ASSERT_TRUE(cli.Line(line));
  ASSERT_EQ(line, "logged in 1");
  // Away from the market (the buy below the ask, the sell above the bid).
  EXPECT_EQ(cli.Reply(R"(spread "SPD rb2505&rb2510" 3 1 3490 3460 price=30)"), "0");
  auto working = Working(cli, 2);
  ASSERT_EQ(working.size(), 2u);
  const auto inserts = front.Requests("ReqOrderInsert");
  ASSERT_EQ(inserts.size(), 2u);
  Json::Value first, second;
  std::istringstream(inserts[0]) >> first;
  std::istringstream(inserts[1]) >> second;
  EXPECT_EQ(first["f"]["InstrumentID"].asString(), "rb2505");
  EXPECT_EQ(first["f"]["Direction"].asString(), "0");  // buy
  EXPECT_DOUBLE_EQ(first["f"]["LimitPrice"].asDouble(), 3490);
  EXPECT_EQ(second["f"]["InstrumentID"].asString(), "rb2510");
  EXPECT_EQ(second["f"]["Direction"].asString(), "1");  // sell
  EXPECT_DOUBLE_EQ(second["f"]["LimitPrice"].asDouble(), 3460);

  std::vector<std::string> rows = cli.Rows("spreads");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(Has(rows[0], "\"SPD rb2505&rb2510\" 开多 30.00 1 0 挂单中 挂单中 无")) << rows[0];

  Fill(working["rb2505"]);
  Fill(working["rb2510"]);
  ASSERT_TRUE(cli.WaitRows("spread-positions", [](const auto& r) { return r.size() == 1; }, &rows));
  EXPECT_TRUE(Has(rows[0], "\"SPD rb2505&rb2510\" 开多 1 1 30.00 ")) << rows[0];
  EXPECT_TRUE(Has(rows[0], "rb2505:1手,rb2510:1手")) << rows[0];
  EXPECT_TRUE(cli.Rows("spreads").empty());
}

TEST_F(BrokerlinkSpreadRoad, CancelAndCloseCancelsTheWorkingLeg) {
  Cli cli(Login());
  std::string line;
  ASSERT_TRUE(cli.Line(line));
  ASSERT_EQ(line, "logged in 1");
  EXPECT_EQ(cli.Reply(R"(spread "SPD rb2505&rb2510" 3 1 3490 3460)"), "0");
  auto working = Working(cli, 2);
  Fill(working["rb2505"]);
  std::vector<std::string> rows;
  ASSERT_TRUE(cli.WaitRows("spreads", [](const auto& r) { return r.size() == 1 && Has(r[0], " 已成交 挂单中 "); },
                           &rows));
  const std::string key = Word(rows[0], 0);
  EXPECT_EQ(cli.Reply("spread-cancel " + key + " 2"), "0");
  // The working leg is cancelled at the front.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderAction").size() == 1; },
                                   std::chrono::seconds(30)));
  Json::Value action;
  std::istringstream(front.Requests("ReqOrderAction")[0]) >> action;
  std::string cancelled = action["f"]["OrderSysID"].asString();
  cancelled.erase(0, cancelled.find_first_not_of(' '));
  EXPECT_EQ(cancelled, working["rb2510"]);
  // No last tick of rb2505 reaches the library without its market-data
  // client: the filled leg is not sent at price 0; the combination stays
  // listed with the failure, and only the two legs were ever sent.
  ASSERT_TRUE(cli.WaitRows("spreads", [](const auto& r) { return r.size() == 1; }, &rows));
  EXPECT_TRUE(Has(rows[0], "平仓失败:无行情")) << rows[0];
  EXPECT_EQ(front.Requests("ReqOrderInsert").size(), 2u);
}

// With the library's market-data client on simfront's market-data front,
// the held leg's quotes reach the last-tick store: a mode-2 cancel closes the
// filled leg three ticks past the market (a sell of leg 1's long at the bid
// less three ticks) and cancels the working leg.
TEST_F(BrokerlinkSpreadRoad, CancelAndCloseSellsTheFilledLegThreeTicksBelowTheBid) {
  std::ofstream(dir.path() + "/brokerlink.json")
      << R"({"TradingHours":[["000000","235959"]],"MarketDataFront":")" << front.mdFront() << R"("})";
  Cli cli(Login());
  std::string line;
  ASSERT_TRUE(cli.Line(line));
  ASSERT_EQ(line, "logged in 1");
  EXPECT_EQ(cli.Reply(R"(spread "SPD rb2505&rb2510" 3 1 3490 3460)"), "0");
  auto working = Working(cli, 2);
  Fill(working["rb2505"]);
  // The held leg is asked for at the market-data front; its quote shows in
  // the position's last price and profit: u1 held 2 lots long at 3500 from
  // yesterday, the leg added 1 at 3490, so (3 x 3506 - 10490) x 10 = 280.00.
  std::vector<std::string> rows, seen;
  ASSERT_TRUE(cli.WaitRows("positions", [&](const auto& r) {
    front.Control(R"({"cmd":"quote","code":"rb2505","last":3506,"bid":3505,"ask":3507})");
    seen = r;
    for (const std::string& row : r)
      if (row.rfind("rb2505 多 3 ", 0) == 0 && Has(row, " 3506.00 280.00")) return true;
    return false;
  }, &rows)) << [&] {
    std::string all;
    for (const std::string& row : seen) all += row + "\n";
    return all;
  }();
  ASSERT_TRUE(cli.WaitRows("spreads", [](const auto& r) { return r.size() == 1 && Has(r[0], " 已成交 挂单中 "); },
                           &rows));
  EXPECT_EQ(cli.Reply("spread-cancel " + Word(rows[0], 0) + " 2"), "0");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderInsert").size() == 3; },
                                   std::chrono::seconds(30)));
  Json::Value close;
  std::istringstream(front.Requests("ReqOrderInsert")[2]) >> close;
  EXPECT_EQ(close["f"]["InstrumentID"].asString(), "rb2505");
  EXPECT_EQ(close["f"]["Direction"].asString(), "1");  // a sell
  EXPECT_NE(close["f"]["CombOffsetFlag"].asString(), "0") << "a close, not an open";
  EXPECT_DOUBLE_EQ(close["f"]["LimitPrice"].asDouble(), 3505 - 3 * 1.0);  // the bid less three ticks of 1
  EXPECT_EQ(close["f"]["VolumeTotalOriginal"].asInt(), 1);
  // And the working leg is cancelled at the front.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderAction").size() == 1; },
                                   std::chrono::seconds(30)));
  Json::Value action;
  std::istringstream(front.Requests("ReqOrderAction")[0]) >> action;
  std::string cancelled = action["f"]["OrderSysID"].asString();
  cancelled.erase(0, cancelled.find_first_not_of(' '));
  EXPECT_EQ(cancelled, working["rb2510"]);
}

TEST_F(BrokerlinkSpreadRoad, WhatANewUserTypesWrong) {
  Cli cli(Login());
  std::string line;
  ASSERT_TRUE(cli.Line(line));
  EXPECT_EQ(cli.Reply(R"(spread "" 3 1 3490 3460)"), "4 没有套利交易合约,请确认");
  EXPECT_EQ(cli.Reply("spread rb2505 3 1 3490"),
            R"(spread: "rb2505" names 1 leg(s); a combination has 2 or 3 legs joined by &, e.g. "SPD rb2505&rb2510")");
  EXPECT_EQ(cli.Reply("spread-cancel"), "6 撤单报单号为空");
  EXPECT_EQ(cli.Reply(R"(spread "SPD rb2505&rb2510" 3 1 3490)").rfind("spread NAME DIR VOL", 0), 0u);
  EXPECT_TRUE(front.Requests("ReqOrderInsert").empty());
}

}  // namespace
