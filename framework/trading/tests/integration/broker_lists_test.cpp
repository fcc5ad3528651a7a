// The lists of the broker account follow simfront: a position closed at the
// front leaves the position list with the next position answer, even after a
// late answer put the old lots back; the fills listed are the gateway's own
// (its trade query at the login and its trade notices), each once, with no
// user-data server running, and the list's status line says the server is
// not there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "broker_road.h"
#include "ctpapi/trader_fields.h"
#include "foundation/install.h"
#include "rb2505_core.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/callback.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_record.h"
#include "trading/trade_window.h"

namespace {

constexpr double kLast = 3500, kBid = 3499, kAsk = 3501;
constexpr const char* kPositionAnswer = "MSG_QRY_CODE_POSITION_INFO  持仓单数据个数=";

suitetest::SimFront::Options OneAccount() {
  suitetest::SimFront::Options options;
  options.files["accounts.json"] =
      R"({"accounts":[{"broker":"9999","user":"u1","password":"x","preBalance":1000000}]})";
  return options;
}

class BrokerLists : public ::testing::Test {
 protected:
  void SetUp() override { brokerroad::Rb2505Core("q1001", install, server, brokerroad::Rb2505Quote(kLast, kBid, kAsk)); }
  void TearDown() override { brokerroad::Rb2505CoreEnd(); }

  std::string Log() const { return install.read("system/error/formula.txt"); }
  int PositionAnswers() const {
    const std::string log = Log();
    int n = 0;
    for (auto at = log.find(kPositionAnswer); at != std::string::npos; at = log.find(kPositionAnswer, at + 1)) ++n;
    return n;
  }
  // Asks for the positions; true once the answer has been taken.
  bool OnePositionAnswer() {
    const int before = PositionAnswers();
    Trade_PushQryCommand(COMMAND_QRY_POSITION);
    return suitetest::WaitUntil([&] { return PositionAnswers() > before; }, std::chrono::seconds(30));
  }
  void LogIn(const suitetest::SimFront& front) {
    front.Control(R"({"cmd":"quote","code":"rb2505","last":3500,"bid":3499,"ask":3501})");
    Trade_StartRealTrade(brokerroad::FrontLogin(front, "u1", "x"));
    ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30))) << Log();
    ASSERT_EQ(tradeEnv.load(), ENV_REAL);
  }
  // An order of `lots` rb2505 through the trading core (3 buys long, 4 sells it).
  static int Order(int direction, int lots, double price) {
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = direction;
    tv.vol = lots;
    tv.price = price;
    return TradeOrder(tv);
  }
  // The position list's data rows (titles and "统计" left out).
  static std::vector<std::vector<std::string>> PositionRows(bool& totals) {
    PositionTable table;
    Trade_GetFuturesPositionList(table);
    std::vector<std::vector<std::string>> rows;
    totals = false;
    for (std::size_t r = 1; r < table.size(); ++r) {
      if (table[r][1] == "统计") totals = true;
      else rows.push_back(table[r]);
    }
    return rows;
  }
  static std::string LongLots() {
    bool totals = false;
    for (const auto& row : PositionRows(totals))
      if (row[1] == "rb2505" && row[3] == "开多") return row[4];
    return "";
  }
  // The fill list's rows of rb2505 at `price` ("序号" ... "条件").
  static std::vector<std::vector<std::string>> FillsAt(const std::string& price) {
    TradeTable table;
    Trade_GetTradeTable(table);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t r = 1; r < table.size(); ++r)
      if (table[r][1] == "rb2505" && table[r][4] == price) rows.push_back(table[r]);
    return rows;
  }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
};

}  // namespace

TEST_F(BrokerLists, AClosedPositionLeavesTheListWithTheNextAnswer) {
  suitetest::SimFront front(OneAccount());
  LogIn(front);
  ASSERT_EQ(Order(3, 2, kAsk), 14) << Log();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return OnePositionAnswer() && LongLots() == "2"; }, std::chrono::seconds(30)))
      << Log();

  // 平仓 of the whole long at the bid: simfront fills it and holds nothing.
  ASSERT_EQ(Order(4, 2, kBid), 14) << Log();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderInsert").size() == 2; },
                                   std::chrono::seconds(30)));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return OnePositionAnswer() && LongLots().empty(); }, std::chrono::seconds(30)))
      << Log();

  // An answer taken before the close arrives late and puts the 2 lots back.
  CThostFtdcInvestorPositionField stale{};
  std::snprintf(stale.InstrumentID, sizeof stale.InstrumentID, "%s", "rb2505");
  stale.PosiDirection = '2';
  stale.PositionDate = '1';
  stale.Position = stale.TodayPosition = 2;
  stale.PositionCost = stale.OpenCost = 2 * kAsk * 10;
  ASSERT_TRUE(Trade_GetPolicyTrade().PositionDataToPositionStatistics({stale}));
  ASSERT_EQ(LongLots(), "2");

  // The next answer of the front, which holds nothing, empties the list and its totals row.
  ASSERT_TRUE(OnePositionAnswer()) << Log();
  bool totals = true;
  EXPECT_TRUE(PositionRows(totals).empty());
  EXPECT_FALSE(totals);
  EXPECT_EQ(Trade_GetPolicyTrade().GetCanUseVol("rb2505", 4), 0);
  PositionData line;
  Trade_GetPolicyTrade().GetPosition("rb2505", 3, line);
  EXPECT_EQ(line.vol, 0);  // what the chart's position mark shows
  EXPECT_NE(Log().find("持仓查询没有持仓数据,持仓清零"), std::string::npos);
}

TEST_F(BrokerLists, TheGatewaysFillsAreListedWithoutTheUserDataServer) {
  // Nothing answers where the user-data server would be.
  const suitetest::RefusingLoopbackPort noUserData;
  install.write("config/sysset.json", R"({"UserDataServer":"127.0.0.1:)" + std::to_string(noUserData.port()) +
                                          R"(","ClientIpServer":"127.0.0.1:)" + std::to_string(noUserData.port()) +
                                          R"("})");
  File_InitSysSet();  // the settings are read again
  suitetest::SimFront front(OneAccount());
  // Other software of the investor bought 1 lot at 3495 before the login.
  const std::string placed = front.Control(
      R"({"cmd":"order","broker":"9999","user":"u1","f":{"InstrumentID":"rb2505","Direction":"0",)"
      R"("CombOffsetFlag":"0","CombHedgeFlag":"1","OrderPriceType":"2","LimitPrice":3495,)"
      R"("VolumeTotalOriginal":1,"OrderRef":"900"}})");
  ASSERT_NE(placed.find("\"OrderSysID\":\"1\""), std::string::npos) << placed;
  ASSERT_NE(front.Control(R"({"cmd":"fill","orderSysID":"1"})").find("\"ok\":true"), std::string::npos);

  LogIn(front);
  // The login's trade query lists it (and its notice, if the front sends one, not again).
  ASSERT_TRUE(suitetest::WaitUntil([] { return FillsAt("3495.00").size() == 1; }, std::chrono::seconds(30))) << Log();
  EXPECT_FALSE(front.Requests("ReqQryTrade").empty());
  const auto earlier = FillsAt("3495.00")[0];
  EXPECT_EQ(earlier[5], "1");
  EXPECT_EQ(earlier[3], "开多");
  EXPECT_EQ(earlier[8], "外部软件操作(量化版)");

  // A fill at the front now: listed once the core has it, from the trade notice.
  ASSERT_EQ(Order(3, 2, kAsk), 14) << Log();
  ASSERT_TRUE(suitetest::WaitUntil([] { return !FillsAt("3501.00").empty(); }, std::chrono::seconds(30))) << Log();
  const auto now = FillsAt("3501.00");
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0][2], "螺纹钢2505");
  EXPECT_EQ(now[0][5], "2");
  EXPECT_EQ(now[0][7].substr(0, 2), "20");  // a date and a time
  EXPECT_EQ(now[0][7].size(), 19u);
  // A later trade query brings both again: nothing is listed twice.
  const std::size_t queries = front.Requests("ReqQryTrade").size();
  Trade_PushQryCommand(COMMAND_QRY_TRADE);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqQryTrade").size() > queries; },
                                   std::chrono::seconds(30)));
  ASSERT_TRUE(OnePositionAnswer());  // the front answers in order: the trade answer came before
  EXPECT_EQ(FillsAt("3495.00").size(), 1u);
  EXPECT_EQ(FillsAt("3501.00").size(), 1u);

  // The list's status line says why the earlier days are missing.
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_GetTradeListStatus() == "历史成交服务器未连接"; },
                                   std::chrono::seconds(30)))
      << Log();
}
