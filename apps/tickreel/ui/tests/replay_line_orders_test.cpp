// ReplayLineOrders: the replay window's line-order words over a fake trading
// core and page window, and the worker's queue states turned into chart calls.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "replay_line_orders.h"
#include "trading/trade_env.h"
#include "ui/prompt.h"

namespace {

// Runs ReplayLineOrders over callbacks that record what they are given, and DrawLineOrderThread
// over a plain deque. A chart's line goes in through OnGraphMsgOrderLine or Handle, is registered
// with the core, which writes its order reference into the record, and is then queued; the worker
// turns such queue entries into chart calls. The words and the fake share the one mutex handed to
// the constructor. The callbacks capture the fake's address, so it must outlive the words object
// built from it.
struct Fake {
  bool running = true;
  // boxes takes the texts of plain message boxes, asked those that go through the ask callback,
  // where an answer comes back.
  std::vector<std::string> boxes;
  std::vector<std::string> asked;
  int answer = IDOK;
  // 14 is the answer that counts as accepted: the fake then numbers the order. With another
  // answer, such as 7, the record stays without a number and the line is not queued.
  int registerAnswer = 14;
  std::vector<TradeVar> registered;
  std::vector<TradeVar> queued;
  std::vector<std::string> calls;
  // The side a generic close or reverse line resolves to (the kind as left: nothing held).
  int resolvedTo = 0;
  std::mutex lock;

  ReplayLineOrders::Services Services() {
    ReplayLineOrders::Services s;
    s.running = [this] { return running; };
    s.box = [this](const std::string& t) { boxes.push_back(t); };
    LineOrderServices& w = s.words;
    // The record comes by reference so that the new number reaches the caller. The copy is stored
    // before the number is written, so the reference has to be checked on the queued record; the
    // first accepted order gets 700 + 1 = 701.
    w.registerCondition = [this](TradeVar& tv) {
      registered.push_back(tv);
      if (registerAnswer == 14) tv.orderRef = 700 + static_cast<int>(registered.size());
      return registerAnswer;
    };
    w.pause = [this](int ref) {
      calls.push_back("pause " + std::to_string(ref));
      return true;
    };
    w.modify = [this](const TradeVar& tv) {
      calls.push_back("modify " + std::to_string(tv.orderRef));
      return true;
    };
    w.deleteOne = [this](int ref) { calls.push_back("delete " + std::to_string(ref)); };
    w.deleteAll = [this](const std::string& code) { calls.push_back("deleteall " + code); };
    w.queueLine = [this](const TradeVar& tv) {
      // The words queue under the line-order lock, never holding it across a question.
      EXPECT_FALSE(lock.try_lock());
      queued.push_back(tv);
    };
    w.contract = [](const std::string&) { return LineOrderContract{"螺纹钢", 0.2, 3490}; };
    w.now = [] { return 1741000000.0; };
    w.enterDrawOrderMode = [this](const DrawOrderLine& l) { calls.push_back("mode " + std::to_string(l.kind)); };
    w.deleteFocusedLineOrders = [this] { calls.push_back("deletefocused"); };
    w.armDeleteLineOrder = [this] { calls.push_back("arm"); };
    w.resolveKind = [this](DrawOrderLine& l) {
      if (resolvedTo) l.kind = resolvedTo;
    };
    w.ask = [this](const std::string& text, const std::string&, unsigned type) {
      // No lock is held while the user is asked.
      EXPECT_TRUE(lock.try_lock());
      // The successful try_lock above took the mutex, so it must be released here or the words
      // would block when they next queue a line.
      lock.unlock();
      asked.push_back(text);
      // The low four bits of a message box type hold its button set, so icon bits do not matter.
      // Only an OK/Cancel question gets the configured answer; a plain notice gets IDOK even when
      // answer is IDCANCEL.
      return (type & 0xF) == MB_OKCANCEL ? answer : IDOK;
    };
    s.openTemplatePage = [this](int n) { calls.push_back("template " + std::to_string(n)); };
    return s;
  }
};

// The default price lies off the 0.2 price step, so a test meets the rounding without asking for
// it.
DrawOrderLine Line(int kind, double price = 3500.03, int lots = 2, const std::string& code = "rb2505") {
  DrawOrderLine l;
  l.kind = kind;
  l.price = price;
  l.volume = lots;
  l.code = code;
  l.id = 1741000000;
  l.chaseTicks = 2;
  return l;
}

}  // namespace

TEST(ReplayLineOrders, KindTableAndRoundedLevel) {
  // Several kinds share a direction: 4, 5, 11 and 14 give 4, and 6, 7, 12 and 15 give 2. The end
  // of the memo and the condition type tell a reversal from a close.
  struct Case {
    int kind, direction;
    const char* memoEnd;
  } cases[] = {{2, 3, "开多"}, {3, 1, "开空"}, {4, 4, "平多"}, {5, 4, "平多"}, {6, 2, "平空"}, {7, 2, "平空"},
               {8, 5, "警告"}, {11, 4, "平多"}, {12, 2, "平空"}, {14, 4, "反空"}, {15, 2, "反多"}};
  for (const Case& c : cases) {
    // A new fake for each kind keeps the counts at one and the order reference at 701.
    Fake f;
    ReplayLineOrders words(f.Services(), f.lock);
    // The record lives only until the end of this statement, so what is checked below must be
    // copies taken during the call.
    words.OnGraphMsgOrderLine("LINE_ORDER", std::make_unique<DrawOrderLine>(Line(c.kind)).get());
    ASSERT_EQ(f.registered.size(), 1u) << c.kind;
    const TradeVar& tv = f.registered[0];
    EXPECT_EQ(tv.tradeDirection, c.direction) << c.kind;
    // 3500.03 on a move of 0.2: the line and its order at 3500.0.
    EXPECT_DOUBLE_EQ(tv.dVar1, 3500.0) << c.kind;
    const bool reversal = c.kind == 14 || c.kind == 15;
    // Kind 2, for example, gives "画线下单 限价=3500.00 追价=2跳 开多": the rounded level with two decimals,
    // then the two chase ticks set by Line.
    EXPECT_EQ(tv.strMemo, std::string(reversal ? "画线反手" : "画线下单") + " 限价=3500.00 追价=2跳 " + c.memoEnd);
    EXPECT_EQ(tv.conditionType, reversal ? 1 : 0);
    ASSERT_EQ(f.queued.size(), 1u);
    EXPECT_EQ(f.queued[0].tradeListType, kLineDrawCondition);
    // The queued record carries the number given at registration, which shows that a line is
    // registered first and queued after.
    EXPECT_EQ(f.queued[0].orderRef, 701);
    EXPECT_DOUBLE_EQ(f.queued[0].dVar1, 3500.0);
  }
}

TEST(ReplayLineOrders, QuestionsAndRefusals) {
  Fake f;
  ReplayLineOrders words(f.Services(), f.lock);
  // A generic close has no side of its own. With resolvedTo at 0 the kind stays generic, and the
  // line ends in a notice instead of an order.
  DrawOrderLine close = Line(kLineClose);
  // A close line with nothing held.
  words.OnGraphMsgOrderLine("LINE_ORDER", &close);
  DrawOrderLine reverse = Line(kLineReverse);
  words.OnGraphMsgOrderLine("LINE_ORDER", &reverse);
  EXPECT_EQ(f.asked, (std::vector<std::string>{"没有持仓单,无法画平仓线,请确认!", "没有持仓单,无法画反手线,请确认!"}));
  // Held on the short side: the chart's choice makes it 12.
  f.resolvedTo = kLineCloseShort;
  // The word takes a pointer to a const record, so close still has its generic kind from the first
  // send and is resolved afresh, now to the short side.
  words.OnGraphMsgOrderLine("LINE_ORDER", &close);
  ASSERT_EQ(f.registered.size(), 1u);
  EXPECT_EQ(f.registered[0].tradeDirection, 2);
  // Stop lines ask first; Cancel leaves no order and no line.
  f.asked.clear();
  f.answer = IDCANCEL;
  DrawOrderLine longStop = Line(kLineLongStopLoss), shortStop = Line(kLineShortTakeProfit);
  words.OnGraphMsgOrderLine("LINE_ORDER", &longStop);
  words.OnGraphMsgOrderLine("LINE_ORDER", &shortStop);
  EXPECT_EQ(f.asked, (std::vector<std::string>{"确定建立多单止盈止损条件单吗?", "确定建立空单止盈止损条件单吗?"}));
  // Both counts still stand at one from the close line above: Cancel stops a stop line before it
  // is registered.
  EXPECT_EQ(f.registered.size(), 1u);
  EXPECT_EQ(f.queued.size(), 1u);
  // A refused line is not queued.
  f.registerAnswer = 7;
  DrawOrderLine buy = Line(kLineBuy);
  words.OnGraphMsgOrderLine("LINE_ORDER", &buy);
  // The core was asked a second time, but its refusal kept the line out of the queue, so the
  // charts would show no line without an order.
  EXPECT_EQ(f.registered.size(), 2u);
  EXPECT_EQ(f.queued.size(), 1u);
  // Records that cannot be an order: nothing reaches the core.
  const DrawOrderLine bad[] = {Line(1), Line(16), Line(kLineBuy, 3500, 0), Line(kLineBuy, 0), Line(kLineBuy, 3500, 1, "")};
  // In turn: a kind below the range, one above it, no lots, no price and no contract code. The
  // null record after the loop must be ignored as well.
  for (const DrawOrderLine& l : bad) words.OnGraphMsgOrderLine("LINE_ORDER", &l);
  words.OnGraphMsgOrderLine("LINE_ORDER", nullptr);
  // The fake records a request even when it refuses it, so an unchanged count proves that none of
  // these got that far.
  EXPECT_EQ(f.registered.size(), 2u);
}

TEST(ReplayLineOrders, WordsOfTheBarAndTheCharts) {
  Fake f;
  ReplayLineOrders words(f.Services(), f.lock);
  // Outside a replay the bar's words are refused.
  f.running = false;
  DrawOrderLine buy = Line(kLineBuy);
  EXPECT_EQ(words.Handle(WindowMessage(WND_DRAW_ORDER, 0, "DRAWORDER", buy)), 0);
  words.Handle(WindowMessage(WND_DRAW_ORDER, 0, "LINE_ORDER_DELETE"));
  EXPECT_EQ(f.boxes, (std::vector<std::string>{"请先运行回放！", "请先运行回放！"}));
  EXPECT_TRUE(f.calls.empty());
  f.running = true;
  // The word refused above now passes and shows up as "mode 2", the kind of the buy line.
  words.Handle(WindowMessage(WND_DRAW_ORDER, 0, "DRAWORDER", buy));
  words.Handle(WindowMessage(WND_DRAW_ORDER, 0, "LINE_ORDER_DELETEALL"));
  words.Handle(WindowMessage(WND_DRAW_ORDER, 0, "LINE_ORDER_DELETE"));
  words.Handle(WindowMessage(WND_DRAW_ORDER, 0, "DRAWORDER2"));  // compared exactly: nothing
  DrawOrderLine placed = Line(kLineBuy);
  placed.id = 42;
  // The line's id serves as the order reference, hence "pause 42". PLAY and MODIFY_PLAY both end
  // in modify, and the lower-case word does nothing. The same delete word differs by message: from
  // the bar it arms deleting on the chart, here it deletes order 42.
  for (const char* w : {"LINE_ORDER_PASE", "LINE_ORDER_PLAY", "LINE_ORDER_MODIFY_PLAY", "LINE_ORDER_DELETE",
                        "LINE_ORDER_DELETEALL", "line_order"})
    EXPECT_EQ(words.Handle(WindowMessage(WND_MAIN_WORDS, 0, w, placed)), 0);
  // The message's number is the page to open. A template message returns 1 even when its word is
  // unknown and opens nothing, unlike the 0 of the line words.
  EXPECT_EQ(words.Handle(WindowMessage(WND_TEMPLATE_PICKED, 3, "ADDTEMPLATE")), 1);
  EXPECT_EQ(words.Handle(WindowMessage(WND_TEMPLATE_PICKED, 4, "ADDTEMPLATE2")), 1);
  EXPECT_EQ(words.Handle(WindowMessage(WND_TEMPLATE_PICKED, 5, "OTHER")), 1);
  EXPECT_EQ(f.calls, (std::vector<std::string>{"mode 2", "deletefocused", "arm", "pause 42", "modify 42", "modify 42",
                                               "delete 42", "deleteall rb2505", "template 3", "template 4"}));
}

TEST(ReplayLineOrders, WorkerTurnsQueueStatesIntoChartCalls) {
  std::mutex lock;
  std::deque<TradeVar> queue;
  std::vector<PositionData> positions;
  std::vector<std::string> calls;
  DrawLineOrderThread::Services s;
  s.pop = [&](TradeVar& out) {
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
  };
  s.positions = [&] { return positions; };
  s.chart.removeLine = [&](const std::string& code, int ref) {
    EXPECT_FALSE(lock.try_lock());
    calls.push_back("remove " + code + " " + std::to_string(ref));
  };
  s.chart.addLine = [&](const DrawOrderLine& l) {
    char text[128];
    std::snprintf(text, sizeof text, "add %s %d kind %d vol %d at %.1f ticks %d", l.code.c_str(), l.id, l.kind,
                  l.volume, l.price, l.chaseTicks);
    calls.push_back(text);
  };
  s.chart.positionLines = [&](const std::string& code, int lv, double lp, int sv, double sp) {
    char text[128];
    std::snprintf(text, sizeof text, "positions %s %d@%.0f %d@%.0f", code.c_str(), lv, lp, sv, sp);
    calls.push_back(text);
  };
  s.chart.removeAll = [&] { calls.push_back("removeall"); };
  // Declared after the queue, positions and calls that its callbacks hold by reference, so it is
  // destroyed before them.
  DrawLineOrderThread worker(s, lock);
  // The chart line is built from this record: orderRef becomes its id, drawOrderType its kind and
  // addPrice its chase ticks. Its price must be the level 3520 in dVar1, not the 3490 in price.
  TradeVar add;
  add.tradeListType = kLineDrawCondition;
  add.strCode = "rb2505";
  add.orderRef = 701;
  add.drawOrderType = kLineSell;
  add.vol = 3;
  add.price = 3490;  // the last price when registered
  add.dVar1 = 3520;  // the line's level
  add.addPrice = 2;
  TradeVar remove = add;
  remove.tradeListType = kLineErase;
  TradeVar pos;
  pos.tradeListType = 0;
  TradeVar all;
  all.tradeListType = kLineEraseAll;
  TradeVar other;
  // A type the worker does not know: it is taken off the queue and leads to no chart call.
  other.tradeListType = 9;
  queue = {add, remove, pos, all, other};
  // Direction 3 is the long side and 1 the short. The cu2505 pair is given short first, yet must
  // come out as long 4@69900, then short 1@70000; ag2506 has no partner and gives no call.
  const auto record = [](const char* code, int direction, int vol, double avg) {
    PositionData p;
    p.strCode = code;
    p.direction = direction;
    p.vol = vol;
    p.dPositionAvgPrice = avg;
    return p;
  };
  // Two pairs and an unpaired last record.
  positions = {record("rb2505", 3, 2, 3500), record("rb2505", 1, 0, 0), record("cu2505", 1, 1, 70000),
               record("cu2505", 3, 4, 69900), record("ag2506", 3, 1, 8000)};
  // Emptied by hand on the test's own thread before Start, so the calls come in queue order
  // without any timing.
  while (worker.HandleOne()) {
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"add rb2505 701 kind 3 vol 3 at 3520.0 ticks 2", "remove rb2505 701",
                                             "positions rb2505 2@3500 0@0", "positions cu2505 4@69900 1@70000",
                                             "removeall"}));
  // The thread ends within a turn of the flag.
  worker.Start();
  // The queue is empty by now, so this checks only starting and stopping: the thread stays up with
  // nothing to do, and after Stop it no longer counts as running.
  EXPECT_TRUE(worker.Running());
  worker.Stop();
  EXPECT_FALSE(worker.Running());
}
