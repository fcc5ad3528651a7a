// ReplayLineOrderThreads: the engine's sender, the line-order worker and the
// window thread together. While the replay runs at speed 99 the test draws,
// moves and deletes lines the way the charts report them (1136 words on the
// window bus); the trading core fires the lines the ticks reach and queues
// their removal; the worker mirrors every queue entry onto the charts through
// the program's chart adapter, whose calls run on the window thread only
// (counted when one does not). Bounded to 10 s; the worker stops within a turn.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "line_words.h"
#include "replay_run_window.h"
#include "../src/compose.h"
#include "chart/order_marks.h"
#include "trading/condition.h"
#include "trading/order_entry.h"
#include "trading/trade_window.h"
#include "ui/window_bus.h"

namespace {

std::set<int> LineIdsOnChart(const std::string& code) {
  DRAWORDREALTIME& marks = DRAWORDREALTIME::Instance();
  const auto held = marks.Lock();
  std::set<int> ids;
  if (const OrderMarkEntry* e = marks.Find(code, held))
    for (const DrawOrderLine& l : e->arryDraworderdata) ids.insert(l.id);
  return ids;
}

std::set<int> ConditionIds() {
  std::vector<ConditionRowInfo> rows;
  Trade_GetConditionRows(rows);
  std::set<int> ids;
  for (const ConditionRowInfo& r : rows) ids.insert(r.orderRef);
  return ids;
}

}  // namespace

TEST(ReplayLineOrderThreads, SenderWorkerAndWindowRunTogetherWithoutDeadlockOrWidgetCallsOffTheWindowThread) {
  RunWindow w;
  w.UseTradingCore();
  DRAWORDREALTIME::Instance().clearAll();
  std::atomic<int> offThread{0};
  w.Open([&offThread](CTickreelDlg::Services& s) {
    s.lineWorker = [&offThread] { return DrawLineOrderThread_TradingCore(Tickreel_QueuedLineChart(nullptr, &offThread)); };
  });
  ASSERT_NE(w.dlg->LineWorker(), nullptr);
  ASSERT_TRUE(w.dlg->LineWorker()->Running());
  ASSERT_EQ(w.TwoRbPanes().size(), 2u);
  w.SetDays(QDate(2025, 3, 3), QDate(2025, 3, 7));
  w.SetSpeed(99);
  w.gate.sleeps = true;  // 1 ms after each tick: the week takes about a fifth of a second and more
  w.Click(IDC_BTN_START);
  ASSERT_TRUE(w.engine.IsRunning());
  const auto send = [](const char* word, int kind, double price, int id) { Replay_SendLineWord(word, kind, price, id); };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int rounds = 0;
  while (w.engine.IsRunning() && std::chrono::steady_clock::now() < deadline) {
    // A sell line the day's climb reaches, a buy line it never does, moved, then deleted.
    send("LINE_ORDER", kLineSell, 3530, 1);
    send("LINE_ORDER", kLineBuy, 3480, 2);
    const std::set<int> standing = ConditionIds();
    if (!standing.empty()) {
      const int last = *standing.rbegin();
      send("LINE_ORDER_MODIFY_PLAY", kLineBuy, 3485, last);
      send("LINE_ORDER_DELETE", kLineBuy, 3485, last);
    }
    QTest::qWait(5);
    ++rounds;
  }
  ASSERT_FALSE(w.engine.IsRunning()) << "the replay did not end in 10 s";
  EXPECT_GT(rounds, 3);
  // Once the queue is drained the charts show exactly the condition orders left.
  ASSERT_TRUE(suitetest::WaitForGui([] { return LineIdsOnChart("rb2505") == ConditionIds(); }, 3000))
      << LineIdsOnChart("rb2505").size() << " lines, " << ConditionIds().size() << " conditions";
  EXPECT_EQ(offThread.load(), 0);
  // Some lines fired on the ticks: fills on the short side.
  std::vector<PositionStatistics> lines;
  Trade_GetPositionStatistics(lines);
  int shortVol = 0;
  for (const PositionStatistics& l : lines)
    if (!l.strCode.empty() && l.strDirection != "多") shortVol += std::stoi(l.strVol);
  EXPECT_GT(shortVol, 0);
  const auto before = std::chrono::steady_clock::now();
  w.dlg->LineWorker()->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
}
