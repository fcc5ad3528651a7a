// Combination orders as a user runs them: brokerlink-cli against simfront on
// free ports, commands typed one by one and the front filling the legs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "testing/simfront.h"
#include "testing/suite_test.h"

namespace {

using Clock = std::chrono::steady_clock;

// brokerlink-cli with its standard input and output on pipes.
class Cli {
 public:
  explicit Cli(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int err = ::open("/dev/null", O_WRONLY);
      ::dup2(err, 2);
      ::close(in[1]);
      ::close(out[0]);
      std::vector<char*> argv;
      const std::string program = suitetest::BuiltSuiteDir() + "/brokerlink-cli";
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
  }
  ~Cli() {
    if (m_in >= 0) ::close(m_in);  // end of input: the program logs out and ends
    if (m_pid > 0) {
      const auto end = Clock::now() + std::chrono::seconds(30);
      int status = 0;
      while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
          ::kill(m_pid, SIGKILL);
          ::waitpid(m_pid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    if (m_out >= 0) ::close(m_out);
  }

  void Send(const std::string& line) const {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(m_in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // The next line of output; false after 30 s without one.
  bool Line(std::string& line) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    for (;;) {
      const size_t at = m_buffer.find('\n');
      if (at != std::string::npos) {
        line = m_buffer.substr(0, at);
        m_buffer.erase(0, at + 1);
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{m_out, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(m_out, chunk, sizeof chunk);
      if (n <= 0) return false;
      m_buffer.append(chunk, static_cast<size_t>(n));
    }
  }

  // A command whose answer is a line "<header> N" and N rows: the rows.
  std::vector<std::string> Rows(const std::string& command) {
    Send(command);
    std::string line;
    while (Line(line)) {
      if (line.rfind(command + " ", 0) != 0) continue;
      const int count = std::atoi(line.c_str() + command.size() + 1);
      std::vector<std::string> rows;
      for (int i = 0; i < count && Line(line); ++i) rows.push_back(line);
      return rows;
    }
    return {};
  }

  // Runs `command` until `done` holds for its rows (60 s at most).
  bool WaitRows(const std::string& command, const std::function<bool(const std::vector<std::string>&)>& done,
                std::vector<std::string>* rows = nullptr) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      const std::vector<std::string> got = Rows(command);
      if (done(got)) {
        if (rows) *rows = got;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The reply line of a one-line command.
  std::string Reply(const std::string& command) {
    Send(command);
    std::string line;
    return Line(line) ? line : std::string();
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_buffer;
};

std::string Word(const std::string& row, size_t n) {
  std::istringstream in(row);
  std::string word;
  for (size_t i = 0; i <= n; ++i) in >> word;
  return word;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

suitetest::SimFront::Options TwoContracts() {
  suitetest::SimFront::Options o;
  o.files["instruments.json"] = R"({"instruments":[
    {"code":"rb2505","exchange":"SHFE","name":"螺纹钢2505","product":"rb","multiple":10,"tick":1,
     "preSettlement":3500,"upperLimit":3745,"lowerLimit":3255,"longMargin":0.1,"shortMargin":0.1,
     "expireDate":"20250515","commission":{"openByMoney":0.0001,"closeByMoney":0.0001,"closeTodayByMoney":0.0001}},
    {"code":"rb2510","exchange":"SHFE","name":"螺纹钢2510","product":"rb","multiple":10,"tick":1,
     "preSettlement":3450,"upperLimit":3690,"lowerLimit":3210,"longMargin":0.1,"shortMargin":0.1,
     "expireDate":"20251015","commission":{"openByMoney":0.0001,"closeByMoney":0.0001,"closeTodayByMoney":0.0001}},
    {"code":"m2509","exchange":"DCE","name":"豆粕2509","product":"m","multiple":10,"tick":1,
     "preSettlement":2900,"longMargin":0.08,"shortMargin":0.08,"expireDate":"20250914",
     "commission":{"openByVolume":1.5,"closeByVolume":1.5,"closeTodayByVolume":0}}]})";
  o.files["quotes.json"] = R"({"quotes":[
    {"code":"rb2505","last":3500,"bid":3499,"ask":3500},
    {"code":"rb2510","last":3450,"bid":3449,"ask":3450},
    {"code":"m2509","last":2905,"bid":2904,"ask":2905}]})";
  return o;
}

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
