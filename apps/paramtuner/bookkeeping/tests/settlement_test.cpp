// Commissions, margins, averaging, first-in-first-out closing and the margin totals.
#include <gtest/gtest.h>

#include "bk_fixture.h"

using namespace bookkeeping;
using bktest::Book;

// Two opening fills on one side merge into a single position whose price is weighted by volume,
// not a plain mean of the two prices.
TEST(BkSettlement, AveragingOpeningFills) {
  Book book;
  book.Trade("rb2605", DIR_LONG_OPEN, 2, 3500);
  book.Trade("rb2605", DIR_LONG_OPEN, 1, 3530);
  const PositionClass side = book.Side("rb2605", 0);
  // (2 * 3500 + 1 * 3530) / 3 = 3510; the value is that sum of 10530 times the contract's unit of
  // 10.
  EXPECT_DOUBLE_EQ(side.positionAveragePrice, 3510);
  EXPECT_DOUBLE_EQ(side.positionValue, 105300);
  EXPECT_EQ(side.vol, 3);
  EXPECT_EQ(side.canUseVol, 3);
  // Margin 0.1 and CTP margin 0.08 of each fill's value.
  EXPECT_DOUBLE_EQ(side.margin, 0.1 * 105300);
  EXPECT_DOUBLE_EQ(side.ctpMargin, 0.08 * 105300);
  // Index 0 of a contract's pair is the long side and 1 the short one, so long fills must leave
  // index 1 empty.
  EXPECT_EQ(book.Side("rb2605", 1).vol, 0);
  EXPECT_DOUBLE_EQ(book.manager.Totals(ENV_HIS_SIM).totalMargin, 10530);
}

TEST(BkSettlement, CommissionsOfFeeSchedulesAndBrokerRates) {
  // Fee schedules: per hand (fee_k >= 1) or a rate on the turnover.
  struct Case {
    const char* what;
    FeeInfo fee;
    bool open;
    int vol;
    double turnover;
    // Expected own is the commission times qrx_k when opening or qrx_pa when closing: 6 * 1.5 = 9
    // for the first case, 70 * 3 = 210 for the rate close.
    double commission, own;
  };
  auto fee = [](double tax, double k, double pa, double qk, double qpa) {
    FeeInfo f;
    f.tax = tax;
    f.fee_k = k;
    f.fee_pa = pa;
    f.qrx_k = qk;
    f.qrx_pa = qpa;
    return f;
  };
  // fee_k prices the opening and fee_pa the closing. Tax is a rate on the turnover even when the
  // fee is per hand, and is charged on opening only: 0.0001 * 70000 = 7 on top of 2 * 3 = 6.
  const Case cases[] = {
      {"per hand open", fee(0, 3, 3, 1.5, 1), true, 2, 70000, 6, 9},
      {"per hand close", fee(0, 3, 3, 1.5, 1), false, 2, 70000, 6, 6},
      {"per hand open with tax", fee(0.0001, 3, 3, 0, 0), true, 2, 70000, 6 + 7, 0},
      {"per hand close adds no tax", fee(0.0001, 3, 2, 0, 0), false, 2, 70000, 4, 0},
      {"rate open", fee(0, 0.0001, 0.0002, 2, 3), true, 10, 350000, 35, 70},
      {"rate open with tax", fee(0.00005, 0.0001, 0, 0, 0), true, 10, 350000, 52.5, 0},
      {"rate close", fee(0, 0.0001, 0.0002, 2, 3), false, 10, 350000, 70, 210},
      {"no schedule", FeeInfo{}, true, 10, 350000, 0, 0},
  };
  for (const Case& c : cases) {
    Book book;
    // The "no schedule" case must leave the product without an entry, so that the lookup itself
    // comes up empty rather than finding zero rates.
    if (c.fee.fee_k != 0 || c.fee.fee_pa != 0) book.contracts.fees["rb"] = c.fee;
    // Starts at a value no case expects, so an expected 0 shows that the call wrote it.
    double own = -1;
    const double commission = c.open ? book.manager.CalOpenCommision(ENV_HIS_SIM, "rb2605", c.vol, &own, c.turnover)
                                     : book.manager.CalCloseCommision(ENV_HIS_SIM, "rb2605", c.vol, true, &own,
                                                                      c.turnover);
    EXPECT_NEAR(commission, c.commission, 1e-9) << c.what;
    EXPECT_NEAR(own, c.own, 1e-9) << c.what;
  }

  // The real account uses the broker's rates first: close-today rates for
  // today's hands; a product's rates serve its contracts.
  Book real(ENV_REAL);
  // This schedule would charge 3 for one hand; the 20, 10 and 5 expected below can only come from
  // the broker's rates on a turnover of 100000.
  real.contracts.fees["rb"] = fee(0, 3, 3, 0, 0);
  InstrumentRateInfo rates;
  rates.strCode = "rb";
  rates.OpenRatioByMoney = 0.00005;
  rates.CloseRatioByMoney = 0.0001;
  rates.CloseTodayRatioByMoney = 0.0002;
  real.manager.SetCommissionRate(rates);
  EXPECT_NEAR(real.manager.CalCloseCommision(ENV_REAL, "rb2605", 1, true, nullptr, 100000), 20, 1e-9);
  EXPECT_NEAR(real.manager.CalCloseCommision(ENV_REAL, "rb2605", 1, false, nullptr, 100000), 10, 1e-9);
  EXPECT_NEAR(real.manager.CalOpenCommision(ENV_REAL, "rb2605", 1, nullptr, 100000), 5, 1e-9);
  // The rates were stored under "rb", yet the record handed back carries the contract's own code.
  EXPECT_EQ(real.manager.GetCodeCommission("rb2605").strCode, "rb2605");
  // The record is reused with its by-money ratios still set. The per-hand rates must win and not
  // be added to them: opening 3 hands costs 3 * 4 = 12, without the 50 that 0.00005 of 1e6 would
  // bring.
  rates.strCode = "cu2605";
  rates.OpenRatioByVolume = 4;
  rates.CloseRatioByVolume = 2;
  rates.CloseTodayRatioByVolume = 6;
  real.manager.SetCommissionRate(rates);
  EXPECT_NEAR(real.manager.CalOpenCommision(ENV_REAL, "cu2605", 3, nullptr, 1e6), 12, 1e-9);
  EXPECT_NEAR(real.manager.CalCloseCommision(ENV_REAL, "cu2605", 3, true, nullptr, 1e6), 18, 1e-9);
  EXPECT_NEAR(real.manager.CalCloseCommision(ENV_REAL, "cu2605", 3, false, nullptr, 1e6), 6, 1e-9);
  // Without broker rates the real account falls back to the fee schedule.
  real.contracts.Add("ag2605", 15);
  real.contracts.fees["ag"] = fee(0, 3, 1, 0, 0);
  EXPECT_NEAR(real.manager.CalCloseCommision(ENV_REAL, "ag2605", 2, true, nullptr, 1e6), 2, 1e-9);
}

// In the real environment the configured long margin applies until a broker margin rate is set,
// which then takes precedence: 0.12 of 70000 gives 8400, then 0.15 gives 10500.
TEST(BkSettlement, MarginsOfEnvironments) {
  Book book(ENV_REAL);
  double ctp = -1, value = -1;
  book.contracts.configLongMargin["rb2605"] = 0.12;
  EXPECT_NEAR(book.manager.CalMargin(ENV_REAL, "rb2605", 2, &ctp, &value, 3500), 0.12 * 70000, 1e-9);
  EXPECT_DOUBLE_EQ(value, 70000);
  InstrumentRateInfo margin;
  margin.strCode = "rb2605";
  margin.LongMarginRatioByMoney = 0.15;
  book.manager.SetMarginRate(margin);
  EXPECT_NEAR(book.manager.CalMargin(ENV_REAL, "rb2605", 2, &ctp, nullptr, 3500), 0.15 * 70000, 1e-9);
  // The simulated account ignores both the configured and the broker margin and stays at the
  // contract's 0.1; the CTP figure is 0.08 of the same 70000.
  EXPECT_NEAR(book.manager.CalMargin(ENV_REAL_SIM, "rb2605", 2, &ctp, nullptr, 3500), 7000, 1e-9);
  EXPECT_NEAR(ctp, 5600, 1e-9);
}

TEST(BkSettlement, FirstInFirstOutClosing) {
  Book book;
  book.contracts.fees["rb"] = [] {
    FeeInfo f;
    f.fee_k = 2;
    f.fee_pa = 1;
    return f;
  }();
  book.Trade("rb2605", DIR_LONG_OPEN, 2, 3500, "2026-03-02 09:01:00");
  book.Trade("rb2605", DIR_LONG_OPEN, 2, 3520, "2026-03-02 09:02:00");
  book.Trade("rb2605", DIR_LONG_CLOSE, 3, 3550, "2026-03-02 09:05:00");

  // The closing fill is kept in the list as well, and closing reduces the TradedVolume of the
  // opening fills in place instead of removing them.
  const auto fills = book.manager.Fills(ENV_HIS_SIM);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].TradedVolume, 0);  // used up
  EXPECT_EQ(fills[1].TradedVolume, 1);  // one hand still open
  const PositionClass side = book.Side("rb2605", 0);
  // todayStart is the index of the first fill that still has open hands, here moved past the
  // used-up fill 0.
  EXPECT_EQ(side.todayStart, 1);
  EXPECT_EQ(side.vol, 1);
  // The remaining hand keeps its own fill's price; the average of 3510 from before the close no
  // longer applies.
  EXPECT_DOUBLE_EQ(side.positionAveragePrice, 3520);
  EXPECT_DOUBLE_EQ(side.positionValue, 35200);
  EXPECT_DOUBLE_EQ(side.margin, 3520);
  // Profit of 2 hands at +50 and 1 at +30, unit 10; commissions per hand:
  // 2 to open, 1 to close, for the three matched hands.
  const double profit = (2 * 50 + 30) * 10.0;
  const auto totals = book.manager.Totals(ENV_HIS_SIM);
  EXPECT_DOUBLE_EQ(totals.closeProfit, profit);
  // The money and the close profit are both before commission; only the equity entry below has it
  // deducted.
  EXPECT_DOUBLE_EQ(book.manager.GetMoney(), profit);
  const auto stats = book.manager.Stats(ENV_HIS_SIM).at("rb2605");
  EXPECT_EQ(stats.closedVolume, 3);
  EXPECT_EQ(stats.longClosedVolume, 3);
  EXPECT_DOUBLE_EQ(stats.profit, profit);
  // The opening commission of the fourth hand, still held, is not counted until that hand is
  // closed.
  EXPECT_DOUBLE_EQ(stats.commission, 3 * (2 + 1));
  EXPECT_NEAR(stats.longAverageOpenPrice, (2 * 3500 + 3520) / 3.0, 1e-9);
  const auto equity = book.manager.CloseEquity();
  ASSERT_EQ(equity.size(), 1u);
  EXPECT_DOUBLE_EQ(equity[0].first, profit - 9);

  // Closing short: profit is open minus close.
  book.Trade("rb2605", DIR_SHORT_OPEN, 1, 3600);
  book.Trade("rb2605", DIR_SHORT_CLOSE, 1, 3580);
  // (3600 - 3580) * 10 = 200. The long hand still open at 3520 must not be matched by the short
  // close.
  EXPECT_DOUBLE_EQ(book.manager.Totals(ENV_HIS_SIM).closeProfit, profit + 200);
  EXPECT_EQ(book.manager.Stats(ENV_HIS_SIM).at("rb2605").shortClosedVolume, 1);
  const PositionClass shortSide = book.Side("rb2605", 1);
  EXPECT_EQ(shortSide.vol, 0);
  EXPECT_DOUBLE_EQ(shortSide.positionAveragePrice, 0);
  EXPECT_DOUBLE_EQ(shortSide.margin, 0);
}

// The fill goes straight to the manager, and a close that finds no open hands is reported by a
// false return, with no profit booked.
TEST(BkSettlement, ClosingWithoutPositionChangesNothing) {
  Book book;
  TradeListClass fill;
  fill.strCode = "rb2605";
  fill.m_tradeVar.tradeDirection = DIR_LONG_CLOSE;
  fill.TradedVolume = 1;
  EXPECT_FALSE(book.manager.AddPositionToMap(ENV_HIS_SIM, fill, 0));
  EXPECT_FALSE(book.manager.AddPositionToMap(ENV_NONE, fill, 0));
  EXPECT_DOUBLE_EQ(book.manager.Totals(ENV_HIS_SIM).closeProfit, 0);
}

TEST(BkSettlement, MarginTotalsTakeTheLargerSideOfAProduct) {
  Book book;
  book.Trade("rb2605", DIR_LONG_OPEN, 2, 3500);   // margin 7000
  book.Trade("rb2610", DIR_SHORT_OPEN, 1, 3600);  // margin 3600, same product
  book.Trade("cu2605", DIR_LONG_OPEN, 1, 70000);  // margin 35000
  auto totals = book.manager.Totals(ENV_HIS_SIM);
  // Long and short margins of one product are not summed: rb counts max(7000, 3600) = 7000
  // although the sides are in different contracts, and cu is added in full.
  EXPECT_DOUBLE_EQ(totals.totalMargin, 7000 + 35000);
  EXPECT_DOUBLE_EQ(totals.totalCtpMargin, 5600 + 28000);
  // A working (entrusted) order adds the margin of its working volume.
  const int ref = book.File("rb2605", DIR_LONG_OPEN, 1, 3000);
  // The order counts at its own price, 1 * 3000 * 10 * 0.1 = 3000, and joins the long side of rb,
  // which was already the larger one.
  book.manager.OnEntrust(ref, "R", "2026-03-02 09:00:00", DIR_LONG_OPEN, 3000);
  // `totals` is a copy, so it has to be read again after each change to the book.
  totals = book.manager.Totals(ENV_HIS_SIM);
  EXPECT_DOUBLE_EQ(totals.totalMargin, 7000 + 35000 + 3000);
  // Cancelling releases the order's margin, which brings the total back to what the held positions
  // need.
  book.manager.OrderCancel(ref);
  EXPECT_DOUBLE_EQ(book.manager.Totals(ENV_HIS_SIM).totalMargin, 42000);
}
