// The commission of a fill by its schedule's kind: a rate of 1 or more is
// money per lot, below 1 a share of the turnover.
#include <gtest/gtest.h>

#include "marketdata/contracts.h"
#include "marketdata/fees.h"

TEST(CommissionRule, ARateOfOneOrMoreIsMoneyPerLot) {
  // 3 lots at 3500, 10 a point: a turnover of 105000.
  constexpr double kOnePoint = 10, kPrice = 3500;
  constexpr int kLots = 3;
  constexpr double kTurnover = kOnePoint * kPrice * kLots;
  const struct {
    double rate, closeRate, open, close;
  } cases[] = {
      {1, 1, 3.0, 3.0},                                       // exactly 1: per lot
      {2.5, 1.5, 7.5, 4.5},                                   // above 1: per lot
      {0.9999, 0.5, kTurnover * 0.9999, kTurnover * 0.0001},  // below 1: of the turnover (close at fee_pb)
  };
  for (const auto& c : cases) {
    FeeInfo fee;
    fee.fee_k = c.rate;
    fee.fee_pa = c.closeRate;
    fee.fee_pb = 0.0001;
    EXPECT_DOUBLE_EQ(CFuturesInstrumentInfo::CalOpenCommision(fee, kOnePoint, kPrice, kLots), c.open) << c.rate;
    EXPECT_DOUBLE_EQ(CFuturesInstrumentInfo::CalCloseCommision(fee, kOnePoint, kPrice, kLots), c.close) << c.rate;
  }
}
