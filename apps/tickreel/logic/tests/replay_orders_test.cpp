// ReplayPositionActions: the close buttons of the position list, close all,
// cancel all, the notification dispatcher and the choice pop-ups' texts,
// over a fake trading core that records what it is handed.
#include <gtest/gtest.h>

#include <map>

#include "tickreel/logic/replay_orders.h"
#include "foundation/curvetip.h"

namespace {

// The tests drive ReplayPositionActions through a fake core that answers its port from plain
// fields and records what arrives: orders, box texts, cancellations and deleted conditions. A test
// sets ticks and answers, builds a position table, presses a button and reads the records back.
// The dispatcher test puts ReplayNoticeDispatcher on top and logs its port calls in one list, so
// their order is checked too. The actions hold callbacks into the fake, so the fake is declared
// first and outlives them.
struct FakeCore {
  std::map<std::string, TickValue> ticks;
  std::vector<TradeVar> orders;
  std::vector<std::string> boxes;
  // 14 stands for an accepted order; any other value makes tradeOrder write refusal into the memo.
  int answer = 14;
  std::string refusal = "资金不足";
  std::vector<EntrustRowInfo> working;
  std::vector<std::string> cancelled;
  std::vector<int> conditions;
  std::vector<int> deleted;

  // The last price lies midway, 3501 for 3500 and 3502, so an order priced from the wrong field
  // shows up. A second call for the same code replaces the tick.
  void Tick(const std::string& code, double bid, double ask) {
    TickValue t;
    t.buyPrice = bid;
    t.sellPrice = ask;
    t.close = (bid + ask) / 2;
    ticks[code] = t;
  }

  // The callbacks capture this and read the fields at call time. A change to answer or working
  // after Port() still takes effect, but the fake has to stay where it is while the port is in
  // use.
  ReplayTradePort Port() {
    ReplayTradePort p;
    p.lastTick = [this](const std::string& code, TickValue& out) {
      const auto it = ticks.find(code);
      // out stays untouched for a contract without a tick; this is how the tests reach the refusal
      // at price zero.
      if (it == ticks.end()) return false;
      out = it->second;
      return true;
    };
    p.contract = [](const std::string& code) {
      InstrumentDetailInfo info;
      info.strInstrumentName = code;
      // With a price step of 10 for cu2505 and 1 for other codes, the same two steps of slippage
      // come to 20 and 2.
      info.dMinChange = code == "cu2505" ? 10 : 1;
      return info;
    };
    p.tradeOrder = [this](TradeVar& tv) {
      // The copy is taken before the refusal memo is written, so a refused order is recorded too,
      // with the memo it came with. The refusal text goes back through the reference.
      orders.push_back(tv);
      if (answer != 14) tv.strMemo = refusal;
      return answer;
    };
    p.box = [this](const std::string& text) { boxes.push_back(text); };
    p.workingOrders = [this] { return working; };
    p.cancelOrder = [this](const EntrustRowInfo& o) { cancelled.push_back(o.strOrderSysID); };
    p.conditionIds = [this] { return conditions; };
    p.deleteCondition = [this](int id) { deleted.push_back(id); };
    return p;
  }
};

std::vector<std::string> Row(const std::string& code, const std::string& side, int lots) {
  std::vector<std::string> row(14);
  row[1] = code;
  row[2] = code + "名";
  row[3] = side;
  row[7] = std::to_string(lots);
  return row;
}

// The title row takes index 0, so the first position is row 1, the numbering of the selected row
// passed to OnCloseButton. There -1 means no selection.
ReplayTable Positions(std::initializer_list<std::vector<std::string>> rows) {
  ReplayTable t{std::vector<std::string>(14, "title")};
  for (const auto& r : rows) t.push_back(r);
  return t;
}

}  // namespace

// A share that comes to zero is refused and not raised to one lot: 2 lots under kReplayClose33 or
// 1 lot under kReplayClose50 send nothing, while 5 lots under kReplayClose50 send 2.
TEST(ReplayPositionActions, ShareButtonsDivideTheAvailableLotsTowardZero) {
  struct Case {
    int button, lots;
    int sent;  // 0: refused with 平仓手数不能为0！
  } cases[] = {{kReplayClose33, 2, 0}, {kReplayClose33, 7, 2}, {kReplayClose50, 1, 0},
               {kReplayClose50, 5, 2}, {kReplayClose100, 5, 5}, {kReplayReverse, 3, 3}};
  for (const Case& c : cases) {
    FakeCore core;
    core.Tick("rb2505", 3500, 3501);
    ReplayPositionActions actions(core.Port());
    actions.OnCloseButton(c.button, kReplayTabPosition, Positions({Row("rb2505", "多", c.lots)}), -1);
    if (c.sent == 0) {
      EXPECT_TRUE(core.orders.empty()) << c.button << " " << c.lots;
      EXPECT_EQ(core.boxes, std::vector<std::string>{"平仓手数不能为0！"});
    } else {
      ASSERT_EQ(core.orders.size(), 1u) << c.button << " " << c.lots;
      EXPECT_EQ(core.orders[0].vol, c.sent);
      EXPECT_TRUE(core.boxes.empty());
    }
  }
}

// The calls share one core, so the order count runs 1, 1, 2, 2, 2: each refusal has to leave it as
// it was.
TEST(ReplayPositionActions, RowChoiceSidePriceAndSlippage) {
  FakeCore core;
  core.Tick("rb2505", 3500, 3502);
  core.Tick("cu2505", 70000, 70010);
  ReplayPositionActions actions(core.Port());
  // One or two positions without a selection: the first; three: a selection is asked for.
  actions.OnCloseButton(kReplayClose100, kReplayTabPosition, Positions({Row("rb2505", "多", 4), Row("cu2505", "空", 1)}),
                        -1);
  ASSERT_EQ(core.orders.size(), 1u);
  EXPECT_EQ(core.orders[0].strCode, "rb2505");
  EXPECT_EQ(core.orders[0].strCodeChName, "rb2505名");
  EXPECT_EQ(core.orders[0].tradeDirection, 4);
  EXPECT_DOUBLE_EQ(core.orders[0].price, 3500);  // a long closes at the bid
  EXPECT_DOUBLE_EQ(core.orders[0].dAddPriceValue, 2);
  EXPECT_EQ(core.orders[0].conditionType, Normal_Order);
  const ReplayTable three = Positions({Row("rb2505", "多", 4), Row("cu2505", "空", 1), Row("ag2506", "多", 2)});
  actions.OnCloseButton(kReplayClose100, kReplayTabPosition, three, -1);
  EXPECT_EQ(core.orders.size(), 1u);
  EXPECT_EQ(core.boxes.back(), "请先点击持仓列表选择持仓！");
  // The selected short closes at the ask, slippage 2 × 10.
  actions.OnCloseButton(kReplayClose100, kReplayTabPosition, three, 2);
  ASSERT_EQ(core.orders.size(), 2u);
  EXPECT_EQ(core.orders[1].tradeDirection, 2);
  EXPECT_DOUBLE_EQ(core.orders[1].price, 70010);
  EXPECT_DOUBLE_EQ(core.orders[1].dAddPriceValue, 20);
  // No tick of the contract yet: price 0, refused.
  actions.OnCloseButton(kReplayClose100, kReplayTabPosition, three, 3);
  EXPECT_EQ(core.orders.size(), 2u);
  EXPECT_EQ(core.boxes.back(), "平仓价格为0不能交易！");
  // Another tab than 持仓.
  actions.OnCloseButton(kReplayClose100, kReplayTabTrade, three, 1);
  EXPECT_EQ(core.orders.size(), 2u);
  EXPECT_EQ(core.boxes.back(), "请先点击持仓列表选择持仓！");
}

// A reversal goes out as one closing order for all the lots, marked by conditionType 11 and its
// memo, with no second order for the opening. Its slippage is 3 steps where a plain close has 2.
TEST(ReplayPositionActions, ReversalAndRefusalMemo) {
  FakeCore core;
  core.Tick("rb2505", 3500, 3502);
  ReplayPositionActions actions(core.Port());
  actions.OnCloseButton(kReplayReverse, kReplayTabPosition, Positions({Row("rb2505", "多", 3)}), 1);
  ASSERT_EQ(core.orders.size(), 1u);
  // The reference points into core.orders and holds only until the next push_back, which may move
  // the elements. The last read through it comes before the second click.
  const TradeVar& tv = core.orders[0];
  EXPECT_EQ(tv.tradeDirection, 4);
  EXPECT_EQ(tv.vol, 3);
  EXPECT_EQ(tv.conditionType, 11);
  EXPECT_EQ(tv.strMemo, "反手开仓");
  EXPECT_DOUBLE_EQ(tv.dAddPriceValue, 3);
  EXPECT_TRUE(core.boxes.empty());
  // A refusal shows the memo the core left.
  core.answer = 7;
  actions.OnCloseButton(kReplayClose100, kReplayTabPosition, Positions({Row("rb2505", "多", 3)}), 1);
  EXPECT_EQ(core.boxes, std::vector<std::string>{"资金不足"});
}

// The trading core's own list: sides "开多" / "开空" and a totals row "统计" last.
TEST(ReplayPositionActions, TheCoreListsSidesAndTotalsRow) {
  FakeCore core;
  core.Tick("rb2505", 3500, 3502);
  core.Tick("cu2505", 70000, 70010);
  ReplayPositionActions actions(core.Port());
  const ReplayTable two = Positions({Row("rb2505", "开多", 2), Row("cu2505", "开空", 1), Row("统计", "", 3)});
  // Two positions and the totals: the first acts without a selection.
  actions.OnCloseButton(kReplayClose100, kReplayTabPosition, two, -1);
  ASSERT_EQ(core.orders.size(), 1u);
  EXPECT_EQ(core.orders[0].tradeDirection, 4);  // 开多: sold to close at the bid
  EXPECT_DOUBLE_EQ(core.orders[0].price, 3500);
  // The totals row is never closed.
  actions.OnCloseButton(kReplayClose100, kReplayTabPosition, two, 3);
  // Choosing the totals row outright asks for a selection; it does not fall back to the first
  // position as -1 did above.
  EXPECT_EQ(core.boxes, std::vector<std::string>{"请先点击持仓列表选择持仓！"});
  core.orders.clear();
  actions.CloseAllPositions(kReplayTabPosition, two);
  ASSERT_EQ(core.orders.size(), 2u);
  EXPECT_EQ(core.orders[1].strCode, "cu2505");
  EXPECT_EQ(core.orders[1].tradeDirection, 2);
  EXPECT_DOUBLE_EQ(core.orders[1].price, 70010);
  // Still the one box from the click on the totals row: close all passes over 统计 without reporting
  // it.
  EXPECT_EQ(core.boxes.size(), 1u);
  // Only the totals: nothing held.
  actions.CloseAllPositions(kReplayTabPosition, Positions({Row("统计", "", 0)}));
  EXPECT_EQ(core.boxes.back(), "没有持仓单！");
}

// CloseAllPositions goes on after a row it cannot send and gathers the problems, so a contract
// without a price does not keep the others open.
TEST(ReplayPositionActions, CloseAllReportsEveryProblemInOneBox) {
  FakeCore core;
  core.Tick("rb2505", 3500, 3502);
  ReplayPositionActions actions(core.Port());
  // Two rows without a price, one empty code skipped, one sent.
  actions.CloseAllPositions(kReplayTabPosition, Positions({Row("ag2506", "多", 2), Row("", "多", 1),
                                                           Row("rb2505", "空", 4), Row("cu2505", "空", 1)}));
  ASSERT_EQ(core.orders.size(), 1u);
  EXPECT_EQ(core.orders[0].strCode, "rb2505");
  EXPECT_EQ(core.orders[0].vol, 4);
  EXPECT_DOUBLE_EQ(core.orders[0].price, 3502);
  // The lines follow the table order, joined by a newline with none at the end. The row with the
  // empty code leaves no line.
  EXPECT_EQ(core.boxes, std::vector<std::string>{"ag2506 平仓价格为0不能交易\ncu2505 平仓价格为0不能交易"});
  // A refused row reports "code memo"; nothing to report, no box.
  core.boxes.clear();
  core.answer = 0;
  actions.CloseAllPositions(kReplayTabPosition, Positions({Row("rb2505", "多", 1)}));
  EXPECT_EQ(core.boxes, std::vector<std::string>{"rb2505 资金不足"});
  core.boxes.clear();
  core.answer = 14;
  actions.CloseAllPositions(kReplayTabPosition, Positions({Row("rb2505", "多", 1)}));
  EXPECT_TRUE(core.boxes.empty());
  actions.CloseAllPositions(kReplayTabTrade, Positions({Row("rb2505", "多", 1)}));
  actions.CloseAllPositions(kReplayTabPosition, Positions({}));
  // The wrong tab is reported although a position is in the table, and a table of only the title
  // row counts as holding nothing.
  EXPECT_EQ(core.boxes, (std::vector<std::string>{"请先点击持仓！", "没有持仓单！"}));
}

// Port callbacks log into calls, while cancellations and deletions pass through actions into the
// fake core and are checked there.
TEST(ReplayPositionActions, DispatcherEvents) {
  FakeCore core;
  ReplayPositionActions actions(core.Port());
  core.working = {EntrustRowInfo{}, EntrustRowInfo{}};
  core.working[0].strOrderSysID = "11";
  core.working[1].strOrderSysID = "12";
  core.conditions = {5, 9};
  bool running = true;
  std::int64_t now = 1000;
  std::vector<std::string> calls;
  ReplayNoticePort port;
  // The lambdas capture locals by reference, so changing running or now below reaches the
  // dispatcher without building it again.
  port.running = [&] { return running; };
  port.box = [&](const std::string& t) { calls.push_back("box " + t); };
  port.nowSeconds = [&] { return now; };
  port.changeCycle = [&](int u, int v) { calls.push_back("cycle " + std::to_string(u) + "/" + std::to_string(v)); };
  port.changeContract = [&](const std::string& c) { calls.push_back("contract " + c); };
  port.refreshContractChoices = [&] { calls.push_back("choices"); };
  port.setCurveTip = [&](const std::string& t) { calls.push_back("tip " + t); };
  port.openProfitWindow = [&] { calls.push_back("profit"); };
  port.upperShowsPolicies = [] { return true; };
  // Ten units make a cell, given as row and then column: the click at x 25, y 15 is row 1, column
  // 2, hence "run 1,2".
  port.upperCellAt = [](int x, int y) { return std::pair{y / 10, x / 10}; };
  port.openRunWindow = [&](int r, int c) { calls.push_back("run " + std::to_string(r) + "," + std::to_string(c)); };
  port.lowerTab = [] { return std::string(kReplayTabPosition); };
  port.cursorInLower = [] { return true; };
  port.lowerRowAt = [](int, int y) { return y / 10; };
  port.lowerRowCount = [] { return 3; };
  port.clearLowerSelection = [&] { calls.push_back("clear"); };
  port.clearConditionIds = [&] { calls.push_back("ids"); };
  port.refreshUpperList = [&] { calls.push_back("upper"); };
  port.replayEnded = [&] { calls.push_back("end"); };
  ReplayNoticeDispatcher d(port, actions);
  const auto notice = [](int event) {
    ReplayNotice n;
    n.event = event;
    return n;
  };
  ReplayNotice cycle = notice(1);
  cycle.cycleUnit = 60;
  cycle.cycleValue = 5;
  ReplayNotice contract = notice(22);
  contract.code = "cu2505";
  EXPECT_EQ(d.OnNotify15001(cycle), 0);
  EXPECT_EQ(d.OnNotify15001(contract), 0);  // silently refused while running
  running = false;
  d.OnNotify15001(cycle);
  d.OnNotify15001(contract);
  ReplayNotice hover = notice(3);
  hover.value = 1234.6;
  hover.time = 0;
  d.OnNotify15001(hover);
  hover.value = 99;
  d.OnNotify15001(hover);  // the same clock second: no update
  now = 1001;
  // The value 99 gets through one second later, so the list holds two tips and not three.
  d.OnNotify15001(hover);
  d.OnNotify15001(notice(4));
  ReplayNotice click = notice(8);
  click.x = 25;
  click.y = 15;
  d.OnNotify15001(click);
  click.y = 5;  // the header: nothing
  d.OnNotify15001(click);
  ReplayNotice release = notice(11);
  release.y = 25;  // row 2 of 3: the last
  d.OnNotify15001(release);
  release.y = 15;
  // The two releases differ only in their row, 2 and then 1, and together leave a single "clear"
  // in the list.
  d.OnNotify15001(release);
  for (const int ignored : {9, 10, 2, 99}) EXPECT_EQ(d.OnNotify15001(notice(ignored)), 0);
  d.OnNotify15001(notice(18));
  d.OnNotify15001(notice(17));
  // The expected tips come from Curve_TipText itself, so the list checks routing and timing. The
  // wording is checked once below, where 1234.6 shows rounded as 1235.
  const std::string tip0 = Curve_TipText(1234.6, 0), tip1 = Curve_TipText(99, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"box 回放中不可以设置K线周期！", "cycle 60/5", "contract cu2505", "choices",
                                             "tip " + tip0, "tip " + tip1, "profit", "run 1,2", "clear", "ids",
                                             "upper", "end"}));
  EXPECT_EQ(tip0.substr(0, tip0.find('\n')), "数值 : 1235");
  EXPECT_EQ(core.cancelled, (std::vector<std::string>{"11", "12"}));
  EXPECT_EQ(core.deleted, (std::vector<int>{5, 9}));
}

TEST(ReplayPositionActions, ChoiceTexts) {
  EXPECT_EQ(Replay_SplitContractChoice("螺纹钢    rb2505"), (std::pair<std::string, std::string>{"螺纹钢", "rb2505"}));
  // Without a separator the one word serves as both name and code; blanks alone give two empty
  // strings.
  EXPECT_EQ(Replay_SplitContractChoice("rb2505"), (std::pair<std::string, std::string>{"rb2505", "rb2505"}));
  EXPECT_EQ(Replay_SplitContractChoice("   "), (std::pair<std::string, std::string>{}));
  EXPECT_EQ(Replay_PriceTypeOfWord("排队价"), 5);
  EXPECT_EQ(Replay_PriceTypeOfWord("对手价"), 2);
  EXPECT_EQ(Replay_PriceTypeOfWord("市价"), 0);
  EXPECT_EQ(Replay_PriceTypeOfWord("最新价"), 4);
  // A typed number is not a price word and gives an empty result, which lets a caller tell the two
  // apart.
  EXPECT_FALSE(Replay_PriceTypeOfWord("3512"));
}
