// Orders, fills and cancels from several threads at once: the book stays
// consistent (run under the sanitize preset as well).
#include <gtest/gtest.h>

#include <thread>

#include "bk_fixture.h"

using namespace bookkeeping;
using bktest::Desk;

TEST(BkThreads, OrdersFillsAndCancelsFromFourThreads) {
  Desk desk(ENV_REAL_SIM);
  desk.Quote("rb2605", 3500, 3499, 3501);
  std::vector<bookkeeping::TradeListClass> saved;
  constexpr int kRounds = 150;
  std::atomic<bool> done{false};
  auto worker = [&desk](int id) {
    for (int i = 0; i < kRounds; ++i) {
      TradeVar open = desk.Request("rb2605", DIR_LONG_OPEN, 1, 3500);
      ASSERT_EQ(desk.layer.TradeOrder(open), BK_OK) << open.strMemo;
      desk.layer.Book().OnEntrust(open.orderRef, "E", "2026-03-02 09:01:00", DIR_LONG_OPEN, 3500);
      desk.layer.Book().CreateTradeId(3500, open.orderRef, 1, "2026-03-02 09:01:01", "T", 3500);
      TradeVar close = desk.Request("rb2605", DIR_LONG_CLOSE, 1, 3510);
      ASSERT_EQ(desk.layer.TradeOrder(close), BK_OK) << close.strMemo;
      desk.layer.Book().OnEntrust(close.orderRef, "E", "2026-03-02 09:02:00", DIR_LONG_CLOSE, 3510);
      if ((i + id) % 2 == 0) {
        desk.layer.Book().CreateTradeId(3510, close.orderRef, 1, "2026-03-02 09:02:01", "T", 3510);
      } else {
        // Cancels run under the request manager's lock: sent requests are
        // found there, so the re-send path takes its locks in order too.
        desk.layer.VarManager(ENV_REAL_SIM).AddSentVar(close);
        EXPECT_EQ(desk.layer.Trade_OrderCancel(close.orderRef, "X"), BK_OK);
      }
    }
  };
  // A reader of every environment's figures meanwhile.
  std::thread reader([&] {
    while (!done) {
      for (int e = 0; e < kEnvCount; ++e) {
        desk.layer.Book().RecalcMargin(e);
        (void)desk.layer.Book().Totals(e);
        (void)desk.layer.Book().Positions(e);
      }
      (void)desk.layer.Pm_TradeQuery("rb2605", 1, Last);
    }
  });
  std::vector<std::thread> threads;
  for (int id = 0; id < 3; ++id) threads.emplace_back(worker, id);
  for (auto& t : threads) t.join();
  done = true;
  reader.join();

  // Three threads opened 150 each and closed half of them: 225 held, all closable.
  const PositionClass side = desk.layer.Book().Positions(ENV_REAL_SIM).at("rb2605")[0];
  const int closed = 75 + 75 + 75;
  EXPECT_EQ(side.vol, 3 * kRounds - closed);
  EXPECT_EQ(side.canUseVol, side.vol);
  EXPECT_DOUBLE_EQ(desk.layer.Book().Totals(ENV_REAL_SIM).closeProfit, closed * 10 * 10.0);
  EXPECT_EQ(desk.layer.Book().WorkingOrderCount(ENV_REAL_SIM), 0);
  (void)saved;
}
