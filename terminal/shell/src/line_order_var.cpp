// The line kind table, the price rounding and the TradeVar of a line.
#include "shell/line_order_var.h"

#include <cmath>
#include <cstdio>

// Turns a drawn chart line into the TradeVar of a conditional order. LineOrder_FillTradeVar takes
// the line and its contract, rounds the line's price to the contract's tick, and uses the kind
// table for the direction and the memo's wording. The functions share no state.
LineOrderKindRow LineOrder_KindRow(int kind) {
  switch (kind) {
    case kLineBuy: return {3, "开多"};
    case kLineSell: return {1, "开空"};
    case kLineLongTakeProfit:
    case kLineLongStopLoss: return {4, "平多"};
    case kLineShortTakeProfit:
    case kLineShortStopLoss: return {2, "平空"};
    case kLineWarning: return {5, "警告"};
    case kLineCloseLong: return {4, "平多"};
    case kLineCloseShort: return {2, "平空"};
    case kLineLongToShort: return {4, "反空"};
    case kLineShortToLong: return {2, "反多"};
    default: return {};
  }
}

bool LineOrder_IsReversal(int kind) { return kind == kLineLongToShort || kind == kLineShortToLong; }

double LineOrder_RoundPrice(double price, double minMove) {
  // Written as a negated >= so that a NaN tick is caught along with zero, negative and tiny ones;
  // the price then comes back unrounded.
  if (!(minMove >= 0.00001) || !std::isfinite(price)) return price;
  // Halves round up: price 3501.3 with tick 2 gives floor(1750.65 + 0.5) = 1751 steps, so 3502.
  const double steps = std::floor(price / minMove + 0.5);
  // Beyond 2^62 steps the double holds no finer multiple anyway.
  if (!(std::fabs(steps) < 4.6e18)) return price;
  return static_cast<double>(static_cast<long long>(steps)) * minMove;
}

std::string LineOrder_Memo(int kind, double triggerPrice, int chaseTicks) {
  const char* prefix = LineOrder_IsReversal(kind) ? "画线反手" : "画线下单";
  char text[256];
  std::snprintf(text, sizeof text, "%s 限价=%.2f 追价=%d跳 %s", prefix, triggerPrice, chaseTicks,
                LineOrder_KindRow(kind).operation);
  return text;
}

TradeVar LineOrder_FillTradeVar(const DrawOrderLine& line, const LineOrderContract& contract, double now) {
  TradeVar tv;
  tv.strCode = line.code;
  tv.strCodeChName = contract.name;
  // A reversal has the same direction number as the plain close (4 or 2), so this type tells the
  // two apart.
  tv.conditionType = LineOrder_IsReversal(line.kind) ? Oneway_Limit_FanShou : Oneway_Limit_Kaiping;
  tv.dQuoteTime = now;
  tv.createTime = now;
  tv.vol = line.volume;
  // Set before the price fallback and the memo, which both read the rounded value.
  tv.dVar1 = LineOrder_RoundPrice(line.price, contract.minMove);
  tv.tradeListType = 2;
  tv.trade_price_type = 2;
  // Without a quote (integer part 0) the line's own price stands for the last one.
  tv.price = static_cast<long long>(contract.lastPrice) == 0 ? tv.dVar1 : contract.lastPrice;
  tv.addPrice = line.chaseTicks;
  // The chase distance in price units: 3 ticks of 0.2 give 0.6.
  tv.dAddPriceValue = line.chaseTicks * contract.minMove;
  tv.strMemo = LineOrder_Memo(line.kind, tv.dVar1, line.chaseTicks);
  tv.drawOrderType = line.kind;
  if (const LineOrderKindRow row = LineOrder_KindRow(line.kind); row.direction != 0) tv.tradeDirection = row.direction;
  tv.orderRef = line.id;
  return tv;
}
