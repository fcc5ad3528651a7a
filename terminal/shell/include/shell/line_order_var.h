// A line drawn on a chart as a condition order of the trading core: the
// direction and operation text of each line kind, the price rounded to the
// contract's minimum move, and the whole TradeVar the main window registers
// for a line. Plain functions of plain values: any thread, no errors.
#pragma once

#include <string>

#include "chart/order_marks.h"
#include "tradeapi/records.h"

// What a line kind becomes: the order direction (0: the TradeVar's default
// is kept) and the operation text of the memo ("" for kinds without one).
struct LineOrderKindRow {
  int direction = 0;
  const char* operation = "";
};
// Kinds 2, 3 (open), 4..7 (stop lines), 8 (warning), 11, 12 (close), 14, 15
// (reversal); the generic 10 and 13 and every other kind have no row.
LineOrderKindRow LineOrder_KindRow(int kind);

// Kinds 14 and 15 reverse a position: condition kind 1 and the memo prefix
// "画线反手"; every other kind is a plain limit line (0, "画线下单").
bool LineOrder_IsReversal(int kind);

// `price` rounded half up to a multiple of `minMove` (floor(price / move +
// 0.5) × move in 64 bits, so large ratios and negative spread prices round
// right); unchanged when the move is below 0.00001 or the ratio does not
// fit in 64 bits.
double LineOrder_RoundPrice(double price, double minMove);

// What the contract gives the filling: its display name, minimum move and
// the last price of its latest quote (0: no quote).
struct LineOrderContract {
  std::string name;
  double minMove = 0;
  double lastPrice = 0;
};

// The memo "%s 限价=%.2f 追价=%d跳 %s" of a line at its rounded price.
std::string LineOrder_Memo(int kind, double triggerPrice, int chaseTicks);

// The TradeVar of a line: code and name, condition kind, time stamp `now`
// (seconds), lots, trigger price (dVar1: the rounded line price), list and
// price codes 2 and 2, last price (price: the quote's, or the trigger price
// without one), chase ticks and amount, memo, line kind, direction and the
// line's id as order reference.
TradeVar LineOrder_FillTradeVar(const DrawOrderLine& line, const LineOrderContract& contract, double now);
