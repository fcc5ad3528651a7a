// The note list's rows over the real trading core in the broker account,
// against simfront and suitesrv: two buys of 2 lots rest below the ask, the
// front fills the first 1 + 1, and after the refresh the core flags the
// lists show what a trader expects: one working order, the 2 lots long at
// the fill price with the totals row, two fills. Outside market hours the
// position profit is the last known quote's, not 0.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "broker_road.h"
#include "rb2505_core.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/instrumentconfig.h"
#include "notelist/bar_commands.h"
#include "notelist/note_rows.h"
#include "notelist/running_strategies.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/callback.h"
#include "trading/fill_upload.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_record.h"

namespace {

constexpr double kLast = 3500, kBid = 3499, kAsk = 3501, kFirstLimit = 3490, kSecondLimit = 3480;
constexpr int kLots = 2, kMultiple = 10;

QuoteRecord Quote(double last, double bid, double ask) { return brokerroad::Rb2505Quote(last, bid, ask); }

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

class NoteListSimFront : public ::testing::Test {
 protected:
  void SetUp() override {
    brokerroad::Rb2505Core("q1001", install, server, Quote(kLast, kBid, kAsk));
  }
  void TearDown() override {
    brokerroad::Rb2505CoreEnd();
  }
  std::string Log() const { return install.read("system/error/formula.txt"); }

  // A limit buy of 2 lots through the trading core; its refusal code or 14.
  static int Buy(double price) {
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = 3;
    tv.vol = kLots;
    tv.price = price;
    return TradeOrder(tv);
  }
  // One tick of timer 1501, then one of 1502, for the active tabs, as the
  // window does them; the tables those ticks fill.
  static void Tick(NoteRows& rows, const std::string& left, const std::string& right) {
    for (int timer : {1501, 1502}) {
      const NoteRefresh r = NoteRows::TimerStep(timer, left, right);
      if (r.fillLeft) rows.BuildLeftRows(left);
      if (r.fillRight) rows.BuildRightRows(right);
    }
  }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
};

// The window's lists as the bar commands see them, over the note list's rows
// of the trading core; what the user selected.
class RowsView : public NoteListView {
 public:
  std::string LeftLabel() const override { return left; }
  std::string RightLabel() const override { return right; }
  const NoteRowTable& LeftRows() const override { return rows.Left(); }
  const NoteRowTable& RightRows() const override { return rows.Right(); }
  std::vector<int> LeftSelection() const override { return {}; }
  std::vector<int> RightSelection() const override { return rightSelected; }
  const std::map<std::string, std::vector<std::string>>& OrderRows() const override { return rows.OrderRows(); }
  const std::vector<int>& ConditionIds() const override { return rows.ConditionIds(); }
  void RemoveConditionId(std::size_t position) override { rows.RemoveConditionId(position); }
  void RefillLeft(const std::string& label) override { rows.BuildLeftRows(label); }
  void ShowLeftTab(int) override {}
  void DeleteLeftRow(int) override {}
  void ClearRightSelection() override { rightSelected.clear(); }

  NoteRows rows{NoteListSources::TradingCore()};
  std::string left = "委托单", right = "持仓明细";
  std::vector<int> rightSelected;
};

// The long position's row of the positions list ("" hands when there is none).
std::string LongHands(const NoteRowTable& positions) {
  for (std::size_t r = 1; r < positions.size(); ++r)
    if (positions[r][1] == "rb2505" && positions[r][3] == "开多") return positions[r][7];
  return "";
}

}  // namespace

TEST_F(NoteListSimFront, CloseAllHandsAndCancelAllFromTheBars) {
  suitetest::SimFront::Options options;
  options.files["accounts.json"] =
      R"({"accounts":[{"broker":"9999","user":"u1","password":"x","preBalance":1000000}]})";
  suitetest::SimFront front(options);
  front.Control(R"({"cmd":"quote","code":"rb2505","last":3500,"bid":3499,"ask":3501})");
  Trade_StartRealTrade(brokerroad::FrontLogin(front, "u1", "x"));
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30))) << Log();

  RunningStrategyServices strategyServices;
  strategyServices.host = StrategyHostPort::Live();
  RunningStrategies strategies(std::move(strategyServices));
  NoStrategyWindows windows;
  std::vector<std::string> shown;
  NoteBarServices services;
  services.trade = NoteTradePort::Live();
  services.prompt = [&](const NoteNotice& n) {
    shown.push_back(n.text);
    return true;
  };
  NoteBarCommands commands(std::move(services), strategies, windows);
  RowsView view;

  // 3 lots bought at the ask: simfront fills them.
  TradeVar buy;
  buy.strCode = "rb2505";
  buy.tradeDirection = 3;
  buy.vol = 3;
  buy.price = kAsk;
  ASSERT_EQ(TradeOrder(buy), 14) << Log();
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        Trade_PushQryCommand(7);
        Tick(view.rows, view.left, view.right);
        view.rows.BuildRightRows(view.right);
        return LongHands(view.rows.Right()) == "3";
      },
      std::chrono::seconds(30)))
      << Log();

  // 平100% of the selected row: a close of the 3 lots at the bid, 3 ticks below, that simfront fills.
  view.rightSelected = {1};
  commands.OnRightBarCommand(23, view);
  EXPECT_TRUE(shown.empty()) << shown.front();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderInsert").size() == 2; },
                                   std::chrono::seconds(30)));
  const std::string close = front.Requests("ReqOrderInsert")[1];
  EXPECT_NE(close.find("\"VolumeTotalOriginal\":3"), std::string::npos) << close;
  EXPECT_NE(close.find("\"LimitPrice\":3496"), std::string::npos) << close;  // 3499 less 3 ticks of 1
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        Trade_PushQryCommand(7);
        Tick(view.rows, view.left, view.right);
        view.rows.BuildRightRows(view.right);
        return LongHands(view.rows.Right()).empty();
      },
      std::chrono::seconds(30)))
      << Log();

  // Two buys resting below the market; 全撤单 cancels both at simfront.
  for (double price : {kFirstLimit, kSecondLimit}) {
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = 3;
    tv.vol = 1;
    tv.price = price;
    ASSERT_EQ(TradeOrder(tv), 14) << Log();
  }
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        view.rows.BuildLeftRows("委托单");
        const NoteRowTable& working = view.rows.Left();
        int numbered = 0;
        for (std::size_t r = 1; r < working.size(); ++r)
          numbered += !Trim(working[r][9]).empty() && (working[r][5] == "3490.00" || working[r][5] == "3480.00");
        return numbered == 2 && working.size() == 3;
      },
      std::chrono::seconds(30)))
      << Log();
  commands.OnLeftBarCommand(4, view);
  EXPECT_TRUE(shown.empty()) << shown.front();
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        view.rows.BuildLeftRows("委托单");
        return view.rows.Left().size() == 1;
      },
      std::chrono::seconds(30)))
      << Log();
  EXPECT_EQ(front.Requests("ReqOrderAction").size(), 2u);
}

TEST_F(NoteListSimFront, FillsAtTheFrontReachTheLists) {
  suitetest::SimFront::Options options;
  options.files["accounts.json"] =
      R"({"accounts":[{"broker":"9999","user":"u1","password":"x","preBalance":1000000}]})";
  suitetest::SimFront front(options);
  front.Control(R"({"cmd":"quote","code":"rb2505","last":3500,"bid":3499,"ask":3501})");
  Trade_StartRealTrade(brokerroad::FrontLogin(front, "u1", "x"));
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30))) << Log();
  ASSERT_EQ(tradeEnv.load(), ENV_REAL);

  NoteRows rows(NoteListSources::TradingCore());
  ASSERT_EQ(Buy(kFirstLimit), 14) << Log();
  ASSERT_EQ(Buy(kSecondLimit), 14) << Log();
  // Both rest at the front: the working orders carry their order numbers.
  std::string firstSysId, secondSysId;
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        rows.BuildLeftRows("委托单");
        firstSysId.clear();
        secondSysId.clear();
        for (std::size_t r = 1; r < rows.Left().size(); ++r) {
          const auto& row = rows.Left()[r];
          if (Trim(row[9]).empty()) continue;
          if (row[5] == "3490.00") firstSysId = Trim(row[9]);
          if (row[5] == "3480.00") secondSysId = Trim(row[9]);
        }
        return !firstSysId.empty() && !secondSysId.empty();
      },
      std::chrono::seconds(30)))
      << Log();
  ASSERT_EQ(rows.Left().size(), 3u);
  EXPECT_EQ(rows.Left()[1][5], "3480.00");  // newest first
  EXPECT_EQ(rows.Left()[1][2], "螺纹钢2505");
  EXPECT_EQ(front.Requests("ReqOrderInsert").size(), 2u);

  for (int part = 0; part < 2; ++part)
    EXPECT_NE(front.Control(R"({"cmd":"fill","orderSysID":")" + firstSysId + R"(","volume":1})").find("\"ok\":true"),
              std::string::npos);
  Trade_PushQryCommand(7);  // the broker's position answer

  // The periodic refresh, as the window's timers run it over "委托单" and
  // "持仓明细", until the core's books have taken both fills.
  NoteRows view(NoteListSources::TradingCore());
  view.BuildLeftRows("委托单");
  view.ActivateRightTab("持仓明细");
  view.BuildRightRows("持仓明细");
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        Tick(view, "委托单", "持仓明细");
        return view.Left().size() == 2 && view.Right().size() == 3 && view.Right()[1][4] == "2" &&
               view.Right()[1][9] != "0.00";
      },
      std::chrono::seconds(30)))
      << Log();
  const NoteRowTable entrusts = view.Left();
  const NoteRowTable positions = view.Right();
  // The user looks at "成交记录": empty at first; the ticks fill it every
  // second from the fills the core has taken down from the user-data
  // server after its uploads.
  EXPECT_FALSE(view.ActivateRightTab("成交记录"));
  EXPECT_TRUE(view.Right().empty());
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        Tick(view, "委托单", "成交记录");
        return view.Right().size() == 3;
      },
      std::chrono::seconds(30)))
      << Log();
  const NoteRowTable trades = view.Right();
  // "委托单": only the second order.
  EXPECT_EQ(Trim(entrusts[1][9]), secondSysId);
  EXPECT_EQ(entrusts[1][5], "3480.00");
  // "持仓明细": 2 long at the fill price, then "统计".
  const auto& line = positions[1];
  EXPECT_EQ(line[1], "rb2505");
  EXPECT_EQ(line[3], "开多");
  EXPECT_EQ(line[4], "2");
  EXPECT_EQ(line[8], "3490.00");
  const std::string profit = Str_Format("%.2f", (kLast - kFirstLimit) * kLots * kMultiple);
  EXPECT_EQ(line[9], profit);   // 浮动盈亏 from the last known quote
  EXPECT_EQ(line[12], profit);  // 持仓盈亏
  const auto& totals = positions[2];
  EXPECT_EQ(totals[1], "统计");
  EXPECT_EQ(totals[4], "2");
  EXPECT_EQ(totals[9], profit);
  // "成交记录": the two fills of 1 lot at the limit.
  for (std::size_t r = 1; r <= 2; ++r) {
    EXPECT_EQ(trades[r][1], "rb2505");
    EXPECT_EQ(trades[r][4], "3490.00");
    EXPECT_EQ(trades[r][5], "1");
  }
}
