// The note list's bar commands over a view of lists the test lays out, a
// recording trading core and the running strategies over a recording host:
// the button places, the hands and prices of the close orders, which row a
// command takes, and what the user is told when a command cannot go.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "notelist/bar_commands.h"
#include "notelist/note_column_settings.h"
#include "strategy_fakes.h"
#include "testing/suite_test.h"
#include "trading/trade_window.h"

namespace {

using notetest::Model;

using notetest::FakeView;

// A "持仓明细" row of the trading core's list: code, name, side, hands at 7.
std::vector<std::string> Position(const std::string& code, const std::string& side, int hands) {
  // Fourteen cells, as many as Totals() has. The hands go into columns 4, 6 and 7 with column 5 at
  // "0", and the name is the code with "名" after it, so "rb2505" is named "rb2505名". Column 0 is
  // "1" for every position, so it does not tell two rows apart.
  return {"1", code, code + "名", side, std::to_string(hands), "0", std::to_string(hands), std::to_string(hands),
          "3400.00", "0.00", "0.00", "3400.00", "0.00", "0.00"};
}
// The closing "统计" line of a position list. It can be selected like a position, but a close
// command must not take it for one.
std::vector<std::string> Totals() { return {"", "统计", "", "", "", "", "", "", "", "", "", "", "", ""}; }

// Fixture for the tests that need a whole bar. Host, windows and the two window callbacks all
// write to one journal, so a test can compare the order of events across them. Strategies and
// commands share one prompt, so a notice from either shows up in Shown().
class BarCommandsTest : public ::testing::Test {
 protected:
  // The members below are initialised before this body runs, so the fakes exist when the services
  // are filled in. The strategies have to be made before the commands, which are given a reference
  // to them.
  BarCommandsTest() {
    RunningStrategyServices s;
    s.host = host;
    s.windows = windows;
    s.prompt = prompt.Prompt();
    strategies = std::make_unique<RunningStrategies>(std::move(s));
    NoteBarServices bar;
    bar.trade = trade;
    bar.prompt = prompt.Prompt();
    bar.openRiskSettings = [this] { journal->push_back("risk settings"); };
    bar.openTradeRecords = [this] { journal->push_back("trade records"); };
    commands = std::make_unique<NoteBarCommands>(std::move(bar), *strategies, *windows);
    // Each quote is code, bid, ask. Any code left out here has no price to close at, which the
    // tests use with "ag2506".
    trade->quotes = {{"rb2505", 3499, 3501}, {"m2509", 3010, 3012}};
  }
  // Lays out the right list as header, positions, "统计". Row numbers in rightSelected count the
  // header as 0, so the first position is row 1 and with two positions the totals are row 3.
  void Positions(std::vector<std::vector<std::string>> lines) {
    view.rightRows = {Trade_FuturesPositionTitles()};
    for (auto& line : lines) view.rightRows.push_back(std::move(line));
    view.rightRows.push_back(Totals());
  }
  std::vector<std::string> Shown() const { return prompt.Texts(); }

  // Declared first because the host and the windows take it in their own initialisers. Likewise
  // commands stands after strategies and is destroyed before them.
  notetest::Journal journal = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<notetest::RecordingHost> host = std::make_shared<notetest::RecordingHost>(journal);
  std::shared_ptr<notetest::RecordingWindows> windows = std::make_shared<notetest::RecordingWindows>(journal);
  std::shared_ptr<notetest::RecordingTrade> trade = std::make_shared<notetest::RecordingTrade>();
  notetest::RecordingPrompt prompt;
  std::unique_ptr<RunningStrategies> strategies;
  std::unique_ptr<NoteBarCommands> commands;
  FakeView view;
};

TEST(BarCommands, ButtonsLieInTwoRowsTwoPixelsApartAtScaleOne) {
  const std::vector<int> leftWidths{50, 50, 50, 60, 50, 50, 50, 80, 70};
  const std::vector<int> rightWidths{70, 60, 60, 60, 70, 60, 60, 90};
  const std::vector<BarButton> buttons = BarLayout::Buttons(1.0);
  ASSERT_EQ(buttons.size(), leftWidths.size() + rightWidths.size());
  // The left row starts at 220 and each button begins 2 pixels after the one before: 220, 272, 324
  // and so on. The nine widths add up to 510, and eight gaps make the row 526 wide.
  int x = 220;
  for (std::size_t i = 0; i < leftWidths.size(); ++i) {
    const BarButton& b = buttons[i];
    // Left ids run from 1 to 9 and right ids from 20 to 27. The rest of the tests press buttons by
    // these numbers.
    EXPECT_EQ(b.id, static_cast<int>(i) + 1);
    EXPECT_TRUE(b.left);
    EXPECT_EQ(b.x, x) << b.text;
    EXPECT_EQ(b.width, leftWidths[i]) << b.text;
    EXPECT_EQ(b.y, 1);
    EXPECT_EQ(b.y + b.height, 21);
    x += leftWidths[i] + 2;
  }
  x = 250;
  for (std::size_t i = 0; i < rightWidths.size(); ++i) {
    const BarButton& b = buttons[leftWidths.size() + i];
    EXPECT_EQ(b.id, static_cast<int>(i) + 20);
    EXPECT_FALSE(b.left);
    EXPECT_EQ(b.x, x) << b.text;
    EXPECT_EQ(b.width, rightWidths[i]) << b.text;
    EXPECT_EQ(b.y + b.height, 21);
    x += rightWidths[i] + 2;
  }
  // Index 8 is id 9, the end of the left row. Index 16 is id 27, the end of the right row, since
  // the right buttons follow the nine left ones in the same vector.
  EXPECT_EQ(buttons[8].text, "智能加载");
  EXPECT_EQ(buttons[16].text, "详细成交记录");
  // At 1.5 the places are truncated after each step: 330, then 330 + 75 + 3.
  const std::vector<BarButton> scaled = BarLayout::Buttons(1.5);
  EXPECT_EQ(scaled[0].x, 330);
  EXPECT_EQ(scaled[0].width, 75);
  EXPECT_EQ(scaled[1].x, 408);
  // The lower edge is 21 at scale one. At 1.5 that would be 31.5, and the truncated places end at
  // 31.
  EXPECT_EQ(scaled[0].y + scaled[0].height, 31);
  // Buttons 1 and 4 read "撤单" and "全撤单" on "委托单".
  EXPECT_EQ(BarLayout::LeftText(1, kNoteTabEntrust), "撤单");
  EXPECT_EQ(BarLayout::LeftText(4, kNoteTabEntrust), "全撤单");
  // The text depends on the tab as well as the id: on the condition and strategy tabs the same two
  // buttons delete.
  EXPECT_EQ(BarLayout::LeftText(1, kNoteTabCondition), "删除");
  EXPECT_EQ(BarLayout::LeftText(4, kNoteTabPolicy), "全删除");
}

// A row on a narrow tab control: as laid while it ends inside, else moved
// left to end 2 pixels inside (never nearer the labels than 2), else the
// buttons that fit before a 24-pixel "»" stay and the rest fold into it.
TEST(BarCommands, ARowOnANarrowTabControlMovesLeftThenFoldsIntoAMoreButton) {
  std::vector<BarButton> row;
  for (const BarButton& b : BarLayout::Buttons(1.0))
    if (b.left) row.push_back(b);
  ASSERT_EQ(row.size(), 9u);
  // The cases below rest on this end. A control 746 wide still holds the row as laid, without the
  // 2 pixels that a moved row keeps free.
  ASSERT_EQ(row.back().x + row.back().width, 746);  // 220 + 526
  struct Case {
    int width;
    int firstX;                // where button 1 lies
    std::vector<int> folded;   // ids in the "»" menu
    int moreX;                 // -1: no "»"
  };
  // With the labels ending at 190, no button may start before 192.
  const int tabsEnd = 190;
  // At 740 the 526-pixel row moves to 740 - 2 - 526 = 212, and at 720 to exactly 192, the furthest
  // left it can go. At 700 it would need 172, so it stays at 192 and folds: button 8 ends at 646
  // and "»" lies at 648 in place of button 9. At 500 button 5 ends at 460 and "»" lies at 462. At
  // 150 nothing fits, and "»" still keeps to 192 although that is past the control's edge.
  for (const Case& c : {Case{800, 220, {}, -1}, Case{746, 220, {}, -1}, Case{740, 212, {}, -1},
                        Case{720, 192, {}, -1}, Case{700, 192, {9}, 648}, Case{500, 192, {6, 7, 8, 9}, 462},
                        Case{150, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 192}}) {
    const BarRow fit = BarLayout::Fit(row, tabsEnd, c.width, 1.0);
    std::vector<int> folded;
    for (const BarButton& b : fit.folded) folded.push_back(b.id);
    EXPECT_EQ(folded, c.folded) << c.width;
    // No button may be lost or doubled between bar and menu. As an ASSERT it also keeps the row[i]
    // lookups below within the row.
    ASSERT_EQ(fit.shown.size() + fit.folded.size(), row.size()) << c.width;
    if (!fit.shown.empty()) {
      EXPECT_EQ(fit.shown.front().x, c.firstX) << c.width;
      // The gaps stay those of the row as laid.
      for (std::size_t i = 1; i < fit.shown.size(); ++i)
        EXPECT_EQ(fit.shown[i].x - fit.shown[i - 1].x, row[i].x - row[i - 1].x) << c.width;
      if (!fit.more) {
        EXPECT_LE(fit.shown.back().x + fit.shown.back().width, c.width) << c.width;
      }
    }
    ASSERT_EQ(fit.more.has_value(), c.moreX >= 0) << c.width;
    if (fit.more) {
      EXPECT_EQ(fit.more->x, c.moreX) << c.width;
      EXPECT_EQ(fit.more->width, 24) << c.width;
      EXPECT_EQ(fit.more->text, "»");
      // The "»" carries the side of the row it was folded from, and the y of that row.
      EXPECT_TRUE(fit.more->left);
      EXPECT_EQ(fit.more->y, row.front().y);
      if (!fit.shown.empty()) {
        EXPECT_GE(fit.more->x, fit.shown.back().x + fit.shown.back().width + 2) << c.width;
      }
    }
  }
}

TEST(BarCommands, HandsOfEachCloseCommand) {
  struct Case {
    int id, held, hands;
  };
  // Parts are rounded down: a third of 10 is 3, half of 7 is 3, a third of 2 and half of 1 are 0.
  // 平100% and 反手 take all hands. 一键全平 (25) gives 0 here because it has no share of a single row;
  // it works through the list instead.
  for (const Case& c : {Case{21, 10, 3}, Case{22, 7, 3}, Case{21, 2, 0}, Case{22, 1, 0}, Case{23, 7, 7},
                        Case{24, 5, 5}, Case{25, 5, 0}})
    EXPECT_EQ(CloseOrderBuilder::Hands(c.id, c.held), c.hands) << c.id << " of " << c.held;
}

TEST_F(BarCommandsTest, ALongClosesAtTheBidAShortAtTheAskThreeTicksAway) {
  // The long is row 1 and the short row 2, with different hands, so a mixed-up row would show in
  // both direction and volume.
  Positions({Position("rb2505", "开多", 10), Position("m2509", "开空", 7)});
  view.rightSelected = {1};
  commands->OnRightBarCommand(21, view);  // 平33% of 10 long
  view.rightSelected = {2};
  commands->OnRightBarCommand(22, view);  // 平50% of 7 short
  ASSERT_EQ(trade->orders.size(), 2u) << ::testing::PrintToString(Shown());
  const TradeVar& a = trade->orders[0];
  EXPECT_EQ(a.strCode, "rb2505");
  EXPECT_EQ(a.strCodeChName, "rb2505名");
  // The direction names the closing order, not the position: 4 closes a long and 2 closes a short.
  EXPECT_EQ(a.tradeDirection, 4);
  EXPECT_EQ(a.vol, 3);
  // The price is the plain bid. The three ticks travel apart from it in addPrice, so 3499 must not
  // already have them taken off.
  EXPECT_DOUBLE_EQ(a.price, 3499);
  EXPECT_EQ(a.addPrice, 3);
  EXPECT_EQ(a.conditionType, 14);
  const TradeVar& b = trade->orders[1];
  EXPECT_EQ(b.tradeDirection, 2);
  EXPECT_EQ(b.vol, 3);
  EXPECT_DOUBLE_EQ(b.price, 3012);
  EXPECT_EQ(b.addPrice, 3);
  // 反手: all hands, kind 11, remembered by its memo.
  view.rightSelected = {1};
  commands->OnRightBarCommand(24, view);
  ASSERT_EQ(trade->orders.size(), 3u);
  EXPECT_EQ(trade->orders[2].vol, 10);
  EXPECT_EQ(trade->orders[2].conditionType, 11);
  EXPECT_EQ(trade->orders[2].strMemo, "反手开仓");
  EXPECT_TRUE(Shown().empty());
  // "平33%" on 2 hands sends nothing.
  Positions({Position("rb2505", "开多", 2), Position("m2509", "开空", 7)});
  // A third of 2 hands rounds down to 0. The order count stays at the 3 sent above, and the user
  // gets a notice instead of an order for nothing.
  view.rightSelected = {1};
  commands->OnRightBarCommand(21, view);
  EXPECT_EQ(trade->orders.size(), 3u);
  EXPECT_EQ(Shown(), std::vector<std::string>{"平仓手数不能为0！"});
}

TEST_F(BarCommandsTest, OnePositionIsTakenWhateverIsSelectedSeveralNeedAPick) {
  Positions({Position("rb2505", "开多", 4)});
  // With a single position there is no doubt what is meant, so even a selection on the totals row
  // closes it.
  view.rightSelected = {2};  // "统计"
  commands->OnRightBarCommand(23, view);
  ASSERT_EQ(trade->orders.size(), 1u);
  EXPECT_EQ(trade->orders[0].vol, 4);
  Positions({Position("rb2505", "开多", 4), Position("m2509", "开空", 1)});
  // Row 3 is "统计" and the empty vector is no selection. Neither names one of the two positions, so
  // the command has to ask rather than guess.
  for (const std::vector<int>& selected : {std::vector<int>{3}, std::vector<int>{}}) {
    prompt.shown.clear();
    view.rightSelected = selected;
    commands->OnRightBarCommand(23, view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"请先点击列表选择持仓！"});
  }
  // Still the one order from the single-position step: neither of the two asks sent anything.
  EXPECT_EQ(trade->orders.size(), 1u);
  // An option position reads its side from column 2 and its hands from column 6, without a name.
  view.right = kNoteTabOption;
  trade->quotes.emplace_back("IO2409-C-3500", 41.2, 41.6);
  // The option row is shorter than a futures row and has no name cell, so its side stands one
  // column further left. Reading it with the futures columns would take "2" for the side.
  view.rightRows = {Trade_OptionPositionTitles(), {"1", "IO2409-C-3500", "开空", "2", "0", "2", "2", "1.00"}, Totals()};
  commands->OnRightBarCommand(23, view);
  ASSERT_EQ(trade->orders.size(), 2u);
  EXPECT_EQ(trade->orders[1].tradeDirection, 2);
  EXPECT_EQ(trade->orders[1].vol, 2);
  EXPECT_EQ(trade->orders[1].strCodeChName, "");
  // The option position is short, so it closes at the ask like a futures short.
  EXPECT_DOUBLE_EQ(trade->orders[1].price, 41.6);
}

TEST_F(BarCommandsTest, CloseAllSendsEveryQuotedRowAndNamesTheOthers) {
  Positions({Position("rb2505", "开多", 3), Position("ag2506", "开空", 2)});
  // Nothing is selected: this command goes through the positions itself. The missing quote of
  // "ag2506" must not hold back the order for "rb2505".
  commands->OnRightBarCommand(25, view);
  ASSERT_EQ(trade->orders.size(), 1u);
  EXPECT_EQ(trade->orders[0].strCode, "rb2505");
  EXPECT_EQ(trade->orders[0].vol, 3);
  EXPECT_EQ(Shown(), std::vector<std::string>{"ag2506 平仓价格为0不能交易"});
  // Refused rows: one line each with the reason, after a line end.
  prompt.shown.clear();
  // Now both rows have a price, so both get as far as the core and the refusal is the only reason
  // left.
  trade->quotes.emplace_back("ag2506", 5000, 5001);
  trade->refuseOrders = true;
  commands->OnRightBarCommand(25, view);
  // One notice for the whole command: the lines are joined by "\n" with none after the last, and
  // each starts with its code.
  EXPECT_EQ(Shown(), std::vector<std::string>{"rb2505 资金不足\nag2506 资金不足"});
}

TEST_F(BarCommandsTest, EachRefusalTellsTheUserWhy) {
  struct Case {
    const char* what;
    std::function<void(FakeView&, notetest::RecordingTrade&)> setUp;
    bool left;
    int id;
    const char* text;
  };
  const std::vector<std::string> header{"序号", "合约"};
  // Fills the left list with a header and the given number of working orders. The order number
  // sits in column 9 with its leading spaces, and orderRows is keyed by that same padded string,
  // so a lookup with a trimmed number would miss.
  const auto entrusts = [](FakeView& v, int rows) {
    v.left = kNoteTabEntrust;
    v.leftRows = {std::vector<std::string>(11, "h")};
    for (int r = 1; r <= rows; ++r) {
      std::vector<std::string> row(11, "x");
      row[9] = "  10" + std::to_string(r);
      v.orderRows[row[9]] = row;
      v.leftRows.push_back(row);
    }
  };
  const std::vector<Case> cases{
      {"delete without a row", [&](FakeView& v, auto&) { entrusts(v, 3); }, true, 1,
       "请先选择策略运行、委托单或条件单列表！"},
      {"生效 on 委托单", [&](FakeView& v, auto&) { entrusts(v, 1); }, true, 2, "请先选择策略运行或条件单列表！"},
      {"无效 without a row", [](FakeView& v, auto&) { v.leftRows = {{"h"}, {"a"}, {"b"}}; }, true, 3,
       "请先选择策略运行或条件单列表！"},
      {"全生效 on 委托单", [&](FakeView& v, auto&) { entrusts(v, 2); }, true, 5, "请先点击策略运行或条件单！"},
      {"全无效 on an empty list", [](FakeView& v, auto&) { v.leftRows = {{"h"}}; }, true, 6, "没有可修改的！"},
      {"全删除 on an empty list", [](FakeView& v, auto&) { v.leftRows = {{"h"}}; }, true, 4, "没有可删除的！"},
      {"a refused single cancel",
       [&](FakeView& v, notetest::RecordingTrade& t) {
         // One row is enough for the cancel to go ahead without a selection, so the core's refusal
         // is what the user hears about.
         entrusts(v, 1);
         t.refuseCancels = true;
       },
       true, 1, "撤单失败！"},
      {"a refused cancel of 全撤单",
       [&](FakeView& v, notetest::RecordingTrade& t) {
         // Two orders are refused, yet a single notice is expected. Its text differs from that of
         // the single cancel.
         entrusts(v, 2);
         t.refuseCancels = true;
       },
       true, 4, "撤单！"},
      {"智能加载 without a real login", [](FakeView&, notetest::RecordingTrade& t) { t.realLogin = false; }, true, 9,
       "请先登录实盘！"},
      {"a close while trading is forbidden", [](FakeView&, notetest::RecordingTrade& t) { t.forbidden = true; },
       false, 23, "已禁止交易，请和管理员联系"},
      {"a close on 成交记录", [](FakeView& v, auto&) { v.right = kNoteTabTrade; }, false, 22,
       "请先点击持仓明细或期权持仓！"},
      {"no quote to close at", [](FakeView& v, auto&) { v.rightRows = {{"h"}, Position("ag2506", "开多", 3), Totals()}; },
       false, 23, "平仓价格为0不能交易！"},
      {"the core refuses the close",
       [](FakeView& v, notetest::RecordingTrade& t) {
         v.rightRows = {{"h"}, Position("rb2505", "开多", 3), Totals()};
         t.refuseOrders = true;
         // The core's own reason is shown to the user word for word.
         t.refusal = "超出可平手数";
       },
       false, 23, "超出可平手数"},
      {"一键全平 without positions", [](FakeView& v, auto&) { v.rightRows = {{"h"}}; }, false, 25, "没有持仓单！"},
  };
  for (const Case& c : cases) {
    // View, core and prompt are new for each case, so no notice or selection carries over into the
    // next one.
    FakeView v;
    notetest::RecordingTrade t;
    t.quotes = {{"rb2505", 3499, 3501}};
    c.setUp(v, t);
    notetest::RecordingPrompt p;
    NoteBarServices bar;
    // The core lives on the stack, so the pointer gets a deleter that does nothing. The commands
    // are declared after it and are gone before it is.
    bar.trade = std::shared_ptr<NoteTradePort>(&t, [](NoteTradePort*) {});
    bar.prompt = p.Prompt();
    // The strategies are the fixture's and speak through the fixture's prompt. Hence p holds just
    // what the bar itself said.
    NoteBarCommands cmd(std::move(bar), *strategies, *windows);
    c.left ? cmd.OnLeftBarCommand(c.id, v) : cmd.OnRightBarCommand(c.id, v);
    // Comparing the whole vector also checks that each refusal is told once, with no second notice
    // after it.
    EXPECT_EQ(p.Texts(), std::vector<std::string>{c.text}) << c.what;
  }
  // 风控设置 opens while trading is forbidden; the forbidden check comes first for the rest.
  trade->forbidden = true;
  commands->OnRightBarCommand(20, view);
  commands->OnRightBarCommand(27, view);
  // The press of 27 left no entry while trading was forbidden; 20 did.
  EXPECT_EQ(*journal, std::vector<std::string>{"risk settings"});
  trade->forbidden = false;
  commands->OnRightBarCommand(27, view);
  EXPECT_EQ(journal->back(), "trade records");
}

// Given no trading core, the bar reaches none: orders are refused with their
// text, cancels fail, a close finds no price, no real login is seen.
TEST_F(BarCommandsTest, WithoutATradingCoreEveryCommandIsRefused) {
  TradeVar order;
  order.strCode = "rb2505";
  order.price = 3500;
  // The port that stands for no core refuses and writes its reason into the order's memo, where
  // the caller finds it.
  EXPECT_NE(NoteTradePort::None()->Order(order), Normal_Order);
  EXPECT_EQ(order.strMemo, "没有交易服务,不能下单");
  struct Case {
    const char* what;
    bool left;
    int id;
    const char* text;
  };
  const Case cases[] = {
      {"a cancel", true, 1, "撤单失败！"},
      {"智能加载", true, 9, "请先登录实盘！"},
      {"a close", false, 23, "平仓价格为0不能交易！"},
  };
  for (const Case& c : cases) {
    FakeView v;
    // All three cases get the same working order and the same long position, so each command has a
    // row to act on and fails for want of a core, not of a row.
    v.left = kNoteTabEntrust;
    std::vector<std::string> row(11, "x");
    row[9] = "  101";
    v.leftRows = {std::vector<std::string>(11, "h"), row};
    v.orderRows[row[9]] = row;
    v.rightRows = {{"h"}, Position("rb2505", "开多", 3), Totals()};
    notetest::RecordingPrompt p;
    // bar.trade is left unset on purpose: the commands must take that as having no core and answer
    // with the usual refusal texts.
    NoteBarServices bar;
    bar.prompt = p.Prompt();
    NoteBarCommands cmd(std::move(bar), *strategies, *windows);
    c.left ? cmd.OnLeftBarCommand(c.id, v) : cmd.OnRightBarCommand(c.id, v);
    EXPECT_EQ(p.Texts(), std::vector<std::string>{c.text}) << c.what;
  }
}

TEST_F(BarCommandsTest, CancelAllCancelsEveryWorkingOrderByItsNumber) {
  view.left = kNoteTabEntrust;
  view.leftRows = {std::vector<std::string>(11, "h")};
  for (const char* number : {"   2001", "   2002"}) {
    std::vector<std::string> row(11, "x");
    row[9] = number;
    view.orderRows[number] = row;
    view.leftRows.push_back(row);
  }
  // No row is selected. The numbers reach the core with their leading spaces as they stand in the
  // list, and the list is refilled once for the whole command, not once per order.
  commands->OnLeftBarCommand(4, view);
  EXPECT_EQ(trade->cancels, (std::vector<std::string>{"   2001", "   2002"}));
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(view.refills, std::vector<std::string>{kNoteTabEntrust});
  // A row whose number is no working order any more: nothing to cancel, no complaint.
  view.orderRows.erase("   2002");
  view.leftSelected = {2};
  commands->OnLeftBarCommand(1, view);
  EXPECT_EQ(trade->cancels.size(), 2u);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(BarCommandsTest, ResetAllWithoutStrategiesDoesNothing) {
  commands->OnLeftBarCommand(7, view);
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(view.refills.empty());
  EXPECT_TRUE(journal->empty());
  // The strategy is put both into the fake host and into the running list. The reset then goes to
  // the host by index 0, and the user gets one notice, in the application's own box.
  host->models = {Model("A", "IF2409")};
  strategies->AddRunningStrategy(host->models[0]);
  commands->OnLeftBarCommand(7, view);
  EXPECT_EQ(*journal, std::vector<std::string>{"reset 0"});
  EXPECT_EQ(Shown(), std::vector<std::string>{"复位成功！"});
  EXPECT_EQ(prompt.shown[0].kind, NoteNotice::kAppBox);
}

TEST_F(BarCommandsTest, DeleteTakesTheOnlyConditionRowButNotOneOfTwo) {
  view.left = kNoteTabCondition;
  view.leftRows = {{"h"}, {"c1"}};
  // conditionIds has no entry for the header, so list row r belongs to conditionIds[r - 1].
  view.conditionIds = {51};
  commands->OnLeftBarCommand(1, view);
  EXPECT_EQ(trade->deletedConditions, std::vector<int>{51});
  EXPECT_TRUE(view.conditionIds.empty());
  EXPECT_TRUE(Shown().empty());
  view.leftRows = {{"h"}, {"c1"}, {"c2"}};
  view.conditionIds = {52, 53};
  commands->OnLeftBarCommand(1, view);
  // Still only 51: with two rows and no selection nothing is deleted, and the user is asked to
  // pick.
  EXPECT_EQ(trade->deletedConditions, std::vector<int>{51});
  EXPECT_EQ(Shown(), std::vector<std::string>{"请先选择策略运行、委托单或条件单列表！"});
  // The lowest selected row's condition goes; the ids after it move up.
  prompt.shown.clear();
  // Row 2 is conditionIds[1], that is 53. Once it is erased, 52 remains and belongs to row 1.
  view.leftSelected = {2};
  commands->OnLeftBarCommand(1, view);
  EXPECT_EQ(trade->deletedConditions, (std::vector<int>{51, 53}));
  EXPECT_EQ(view.conditionIds, std::vector<int>{52});
  // 生效 and 无效 of a condition order.
  view.leftSelected = {1};
  // 无效 is pressed before 生效, so the recorded pairs are false, then true, both for 52.
  commands->OnLeftBarCommand(3, view);
  commands->OnLeftBarCommand(2, view);
  EXPECT_EQ(trade->validity, (std::vector<std::pair<int, bool>>{{52, false}, {52, true}}));
}

TEST_F(BarCommandsTest, ValidSwitchesAStrategysRunMode) {
  host->models = {Model("A", "IF2409"), Model("B", "rb2505")};
  for (const AutoTradeParam& m : host->models) strategies->AddRunningStrategy(m);
  NoteListSources sources;
  sources.models = [this](std::vector<AutoTradeParam>& out) { out = host->models; };
  // The left rows come from the real row builder rather than from hand-written cells, so the
  // commands read them in the layout the list really has.
  NoteRows rows(sources);
  rows.BuildLeftRows(kNoteTabPolicy);
  view.leftRows = rows.Left();
  // Row 2 is the second strategy, index 1 in the host, because the header is row 0.
  view.leftSelected = {2};
  commands->OnLeftBarCommand(2, view);
  commands->OnLeftBarCommand(3, view);
  commands->OnLeftBarCommand(6, view);
  // The first number is the strategy's index and the second its run mode: 1 for 生效, 7 for 无效. The
  // last two entries come from the one press of 全无效, which goes through both strategies in order.
  EXPECT_EQ(*journal, (std::vector<std::string>{"change 1 1 1", "change 1 7 1", "change 0 7 1", "change 1 7 1"}));
  EXPECT_EQ(view.refills.size(), 3u);
  // 删除 of the selected strategy: its row goes from the list.
  journal->clear();
  commands->OnLeftBarCommand(1, view);
  EXPECT_EQ(*journal, std::vector<std::string>{"del 1"});
  // The host is told index 1 and the view row 2, the same strategy counted without and with the
  // header.
  EXPECT_EQ(view.deletedRows, std::vector<int>{2});
}

TEST_F(BarCommandsTest, RefreshAsksForTheRightListsSource) {
  for (const char* tab : {kNoteTabOption, kNoteTabPosition, kNoteTabTrade}) {
    view.right = tab;
    commands->OnRightBarCommand(26, view);
  }
  // Three presses leave one position query and one fill refresh, so the option and position tabs
  // do not both count as a position query.
  EXPECT_EQ(trade->positionQueries, 1);
  EXPECT_EQ(trade->tradeRefreshes, 1);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(BarCommandsTest, ClosingTheLastPositionRowClearsTheSelection) {
  Positions({Position("rb2505", "开多", 4), Position("m2509", "开空", 2)});
  view.rightSelected = {1};
  commands->OnRightBarCommand(23, view);
  // Row 1 is not the last position, so the selection stays where it was.
  EXPECT_EQ(view.rightSelected, std::vector<int>{1});
  view.rightSelected = {2};
  commands->OnRightBarCommand(23, view);
  // Row 2 is the last position before "统计". If it left the list, a selection kept at 2 would fall
  // on the totals row.
  EXPECT_TRUE(view.rightSelected.empty());
  EXPECT_EQ(trade->orders.size(), 2u);
}

TEST_F(BarCommandsTest, TheSmartLoadShowsTheStrategyTab) {
  view.left = kNoteTabEntrust;
  // Stands for the user confirming the set-up: it hands back a model and its index 0 in the host.
  windows->onAutoTrade = [] { return AutoTradeResult{Model("A", "IF2409"), 0}; };
  commands->OnLeftBarCommand(9, view);
  // The load is pressed on "委托单", but the new strategy is listed under "策略运行", so the command
  // changes the tab and fills that list alone.
  EXPECT_EQ(view.left, kNoteTabPolicy);
  EXPECT_EQ(view.refills, std::vector<std::string>{kNoteTabPolicy});
  EXPECT_EQ(strategies->ModalSeq(), 1);
  commands->OnLeftBarCommand(8, view);
  EXPECT_EQ(journal->back(), "resend settings");
}

TEST(BarCommands, ADraggedWidthIsKeptAtItsColumnAndPastTheListAsAutomatic) {
  suitetest::TempInstallDir install;
  NoteColumnSettings settings(install / "w.json", install / "h.json");
  settings.Widths(kNoteTabEntrust) = {40, 50, 60};
  settings.ColumnResized(kNoteTabEntrust, 1, 95, false);
  EXPECT_EQ(settings.Widths(kNoteTabEntrust), (std::vector<int>{40, 95, 60}));
  settings.ColumnResized(kNoteTabEntrust, 5, 120, false);
  // Column 5 lies past the three known widths. The dragged 120 is not kept: one automatic width,
  // -1, is added at the end, and the gap up to column 5 is not filled.
  EXPECT_EQ(settings.Widths(kNoteTabEntrust), (std::vector<int>{40, 95, 60, -1}));
}

TEST(BarCommands, TheFillTableIsBuiltAgainOnlyWhenTheFillsChanged) {
  std::uint64_t version = 7;
  int builds = 0;
  NoteListSources sources;
  // Counts how often the table is really built. The return value is the number of rows in out,
  // here the header alone.
  sources.trades = [&](NoteRowTable& out) {
    ++builds;
    out = {{"序号"}};
    return 1;
  };
  // Captured by reference, so raising version below is seen as new fills at the next question.
  sources.tradesVersion = [&] { return version; };
  NoteRows rows(sources);
  EXPECT_TRUE(rows.TradesChanged(kNoteTabTrade));  // never built
  rows.BuildRightRows(kNoteTabTrade);
  EXPECT_FALSE(rows.TradesChanged(kNoteTabTrade));
  // The version only holds back the fill table. The position tab reports a change although nothing
  // moved.
  EXPECT_TRUE(rows.TradesChanged(kNoteTabPosition));
  ++version;
  EXPECT_TRUE(rows.TradesChanged(kNoteTabTrade));
  rows.BuildRightRows(kNoteTabTrade);
  EXPECT_FALSE(rows.TradesChanged(kNoteTabTrade));
  rows.ActivateRightTab(kNoteTabTrade);
  // Activating the tab asks for a new build even though the version is the same as at the last
  // one.
  EXPECT_TRUE(rows.TradesChanged(kNoteTabTrade));
  // Only the two BuildRightRows calls built the table. Asking TradesChanged and activating the tab
  // cost no build.
  EXPECT_EQ(builds, 2);
}

}  // namespace
