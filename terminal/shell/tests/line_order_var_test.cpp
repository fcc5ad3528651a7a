// A chart line as a condition order: the kind table, the rounding to the
// minimum move and the TradeVar the main window registers.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/line_order_var.h"

namespace {

// Kinds without a row must still give a usable result: direction 0 and an empty, non-null
// operation text. The reversals share their direction with closing kinds, 14 with 4, 5 and 11, and
// 15 with 6, 7 and 12, so the direction alone does not tell them apart.
TEST(LineOrderVar, KindTableGivesDirectionAndOperation) {
  const struct {
    int kind;
    int direction;
    const char* operation;
  } rows[] = {{2, 3, "开多"},  {3, 1, "开空"},  {4, 4, "平多"},  {5, 4, "平多"}, {6, 2, "平空"}, {7, 2, "平空"},
              {8, 5, "警告"},  {11, 4, "平多"}, {12, 2, "平空"}, {14, 4, "反空"}, {15, 2, "反多"},
              {0, 0, ""},      {1, 0, ""},      {10, 0, ""},     {13, 0, ""},    {16, 0, ""},    {9, 0, ""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    EXPECT_EQ(LineOrder_KindRow(r.kind).direction, r.direction);
    EXPECT_STREQ(LineOrder_KindRow(r.kind).operation, r.operation);
  }
}

TEST(LineOrderVar, ReversalLinesAreConditionKindOneWithTheirPrefix) {
  // Kind 13 is in the list although it has no row in the kind table; it must come out as an
  // ordinary line, not as a reversal.
  for (int kind : {2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15}) {
    SCOPED_TRACE(kind);
    DrawOrderLine line;
    line.kind = kind;
    line.price = 3500;
    line.code = "rb2505";
    const TradeVar tv = LineOrder_FillTradeVar(line, {"螺纹钢2505", 1, 3500}, 1000);
    const bool reversal = kind == 14 || kind == 15;
    EXPECT_EQ(tv.conditionType, reversal ? 1 : 0);
    // rfind with position 0 can match at the very start only, so a result of 0 means that the memo
    // begins with the prefix.
    EXPECT_EQ(tv.strMemo.rfind(reversal ? "画线反手 " : "画线下单 ", 0), 0u) << tv.strMemo;
  }
}

// The price goes to the nearest whole number of moves: 3501.37 / 0.2 = 17506.85 gives 17507 steps,
// or 3501.4, while 3501.29 / 0.2 = 17506.45 gives 17506, or 3501.2. Halves go towards plus
// infinity, so -3.5 becomes -3, where std::round would give -4.
TEST(LineOrderVar, PricesRoundHalfUpToTheMinimumMove) {
  const struct {
    double price, move, expected;
  } rows[] = {
      {3501.37, 0.2, 3501.4},        {3501.37, 0, 3501.37},       {3501.29, 0.2, 3501.2},
      {3501.5, 1, 3502},             {-3.5, 1, -3},                // half way rounds up
      {-12.31, 0.2, -12.4},          {-12.29, 0.2, -12.2},        {123456.78, 0.00001, 123456.78},
      {3501.37, 0.000009, 3501.37},  // below the smallest move: unchanged
      {4.0e9, 1, 4.0e9},             // far beyond 32 bits of steps
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.price << " / " << r.move);
    // The tolerance grows with the price, about 1.2e-4 at 123456.78, and stays at 1e-9 for
    // expected values below one.
    EXPECT_NEAR(LineOrder_RoundPrice(r.price, r.move), r.expected, 1e-9 * std::max(1.0, std::fabs(r.expected)));
  }
}

TEST(LineOrderVar, FillsTheTradeVarOfABuyLine) {
  DrawOrderLine line;
  line.kind = 2;
  line.price = 3501.37;
  line.volume = 3;
  line.id = 77;
  line.code = "rb2505";
  line.chaseTicks = 2;
  const TradeVar tv = LineOrder_FillTradeVar(line, {"螺纹钢2505", 0.2, 3498.0}, 1700000000);
  EXPECT_EQ(tv.strCode, "rb2505");
  EXPECT_EQ(tv.strCodeChName, "螺纹钢2505");
  EXPECT_NEAR(tv.dVar1, 3501.4, 1e-9);
  EXPECT_DOUBLE_EQ(tv.price, 3498.0);
  EXPECT_EQ(tv.vol, 3);
  EXPECT_EQ(tv.tradeListType, 2);
  EXPECT_EQ(tv.trade_price_type, 2);
  EXPECT_EQ(tv.addPrice, 2);
  EXPECT_NEAR(tv.dAddPriceValue, 0.4, 1e-12);
  // The memo shows the rounded trigger with two decimals, 3501.40, not the 3501.37 the line was
  // drawn at.
  EXPECT_EQ(tv.strMemo, "画线下单 限价=3501.40 追价=2跳 开多");
  EXPECT_EQ(tv.drawOrderType, 2);
  EXPECT_EQ(tv.tradeDirection, 3);
  EXPECT_EQ(tv.orderRef, 77);
  EXPECT_DOUBLE_EQ(tv.dQuoteTime, 1700000000);
  EXPECT_EQ(tv.conditionType, 0);
}

TEST(LineOrderVar, ChaseAmountIsTicksTimesTheMove) {
  DrawOrderLine line;
  line.kind = 3;
  line.price = 100;
  line.chaseTicks = 2;
  EXPECT_DOUBLE_EQ(LineOrder_FillTradeVar(line, {"", 0.5, 100}, 0).dAddPriceValue, 1.0);
  line.chaseTicks = 5;
  EXPECT_DOUBLE_EQ(LineOrder_FillTradeVar(line, {"", 0.5, 100}, 0).dAddPriceValue, 2.5);
}

// A last price with integer part 0 counts as no quote, and the rounded trigger stands in for it. A
// real quote is taken as it is: 1.5 stays 1.5 although it is no multiple of 0.2.
TEST(LineOrderVar, LastPriceFallsBackToTheTriggerWithoutAQuote) {
  DrawOrderLine line;
  line.kind = 2;
  line.price = 3501.37;
  EXPECT_NEAR(LineOrder_FillTradeVar(line, {"", 0.2, 0}, 0).price, 3501.4, 1e-9);
  EXPECT_NEAR(LineOrder_FillTradeVar(line, {"", 0.2, 0.7}, 0).price, 3501.4, 1e-9);  // integer part 0
  EXPECT_DOUBLE_EQ(LineOrder_FillTradeVar(line, {"", 0.2, 1.5}, 0).price, 1.5);
}

TEST(LineOrderVar, KindsWithoutARowKeepTheDefaultDirection) {
  DrawOrderLine line;
  line.kind = 13;  // not resolved yet
  // The comparison is with a fresh TradeVar instead of a number, so it keeps holding if the
  // struct's default changes.
  EXPECT_EQ(LineOrder_FillTradeVar(line, {}, 0).tradeDirection, TradeVar().tradeDirection);
  // The test never sets chaseTicks, yet the memo says 2. The empty operation leaves the trailing
  // space in place.
  EXPECT_EQ(LineOrder_FillTradeVar(line, {}, 0).strMemo, "画线下单 限价=0.00 追价=2跳 ");
}

}  // namespace
