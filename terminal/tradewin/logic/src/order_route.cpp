// The road of an order from an order window (see order_route.h).
#include "logic/order_route.h"

#include <cmath>
#include <cstdio>

#include "logic/order_kinds.h"
#include "trading/order_entry.h"

namespace {
constexpr int kEnvReal = 2;
// Prices closer to zero than this count as missing.
constexpr double kZero = 1e-8;
}  // namespace

std::string OrderRoute_DirectionName(int direction) {
  switch (direction) {
    case 1: return "开空";
    case 2: return "平空";
    case 3: return "开多";
    case 4: return "平多";
    case 5: return "警告线";
    default: return "无信号";
  }
}

// Outside environment 2 the run status is ignored. An empty string means the order may go on.
std::string OrderRoute::RunStatusRefusal() {
  if (m_trade.TradeEnv() != kEnvReal) return "";
  switch (m_trade.RunStatus()) {
    case 2: return "已禁止开仓，请和管理员联系";
    case 3: return "已禁止交易，请和管理员联系";
    default: return "";
  }
}

// The log line is written before the order is sent, so an order the port turns down is logged too,
// while one stopped by the run status is not. The lists need a refresh only after an accepted
// order of another type than Normal_Order.
OrderRoute::Result OrderRoute::_TradeOrder(TradeVar& tv) {
  Result result;
  result.message = RunStatusRefusal();
  if (!result.message.empty()) return result;
  const std::string line = std::to_string(m_clock.ThreadId()) + " " + m_clock.NowText() +
                           " <COrderBaseDlg::_TradeOrder>:下单面板操作，交易方向=" +
                           OrderRoute_DirectionName(tv.tradeDirection) + "\r\n";
  m_trade.WriteLog(line);
  if (m_trade.TradeOrder(tv) != kOrderAccepted) {
    result.message = tv.strMemo;
    return result;
  }
  result.accepted = true;
  result.refreshLists = tv.conditionType != Normal_Order;
  return result;
}

std::string OrderRoute::_TradeConditionOrder(TradeVar& tv) {
  std::string refusal = RunStatusRefusal();
  if (refusal.empty()) m_trade.TradeConditionOrder(tv);
  return refusal;
}

// Side 1 buys and so takes the sell price, any other side the buy price. withoutPrice speaks of
// the cache alone: it stays true even when the server quote then supplies the price.
double OrderPanel_CounterPrice(const TickValue& cache, const std::optional<QuoteRecord>& serverQuote, int side,
                               bool& withoutPrice) {
  double price = side == 1 ? cache.sellPrice : cache.buyPrice;
  withoutPrice = std::fabs(price) < kZero;
  if (withoutPrice && serverQuote) price = side == 1 ? serverQuote->askPrice[0] : serverQuote->bidPrice[0];
  return price;
}

// Checks run in a fixed order and the first failure returns with its refusal text. Without a limit
// the order ends up Plain, with one Condition.
PanelOrderBuilder::Order PanelOrderBuilder::Build(const PanelInputs& in, int side, double price, bool withoutPrice,
                                                  const InstrumentDetailInfo* info) {
  Order order;
  TradeVar& tv = order.tv;
  order.refusal = OrderInputCheck::Check(tv, in.contract, in.volumeText, in.slippageText);
  if (!order.refusal.empty()) return order;
  if (!in.open && !in.close) {
    order.refusal = "请选择开仓或平仓！";
    return order;
  }
  std::string directionText;
  // Opening wins when both boxes are set. Side 1 opens long or closes short, the other side opens
  // short or closes long.
  if (in.open) {
    tv.tradeDirection = side == 1 ? LONG_BUY : SHORT_BUY;
    directionText = side == 1 ? "开多" : "开空";
  } else {
    tv.tradeDirection = side == 1 ? SHORT_SELL : LONG_SELL;
    directionText = side == 1 ? "平空" : "平多";
  }
  // NaN fails every comparison, so the finite test has to stand beside the zero test.
  if (!std::isfinite(price) || std::fabs(price) < kZero) {
    order.refusal = "交易价格为0，不能交易！";
    return order;
  }
  tv.price = price;
  if (in.volumeMode == 2) {
    // Margin for one hand: a rate of 0.1, 10 per price point and a price of 3500 give 3500, so an
    // amount of 10000 buys 2 hands. Missing contract details give 0, which is refused before the
    // division.
    const double margin = info ? info->dMargin * info->dOnePriceMoney * price : 0.0;
    if (!std::isfinite(margin) || margin <= kZero) {
      order.refusal = "合约的每手保证金未知，不能按资金下单！";
      return order;
    }
    const double hands = std::floor(OrderText_ToDouble(in.amountText) / margin);
    // An amount below one hand still orders one. The cap comes before the cast because converting
    // a double outside int's range is undefined.
    tv.vol = hands < 1 ? 1 : hands > 1e6 ? 1000000 : static_cast<int>(hands);
  }
  tv.nHedgeFlag = in.hedge ? 1 : 0;
  if (!in.limitEnabled) {
    order.kind = Kind::Plain;
    return order;
  }
  const double limit = OrderText_ToDouble(in.limitText);
  if (std::fabs(limit) < kZero) {
    order.refusal = "请输入限价！";
    return order;
  }
  // This only warns; the order is still built. With no cached price the comparison is skipped.
  if (!withoutPrice && std::fabs(limit - price) < kZero) order.warning = "你输入的限价和现价相等，会立即触发！";
  tv.dVar1 = limit;
  // The texts fill row 0 of the kinds table, giving for example "单向限价开平 限价=3500 追价=1跳 开多". Without
  // a combo selection the memo and the condition type stay untouched.
  DescribeCondition(tv, in.comboSelection, 0, {in.limitText, in.slippageText, directionText, "", ""});
  order.kind = Kind::Condition;
  return order;
}

PanelClickResult OrderRoute_Send(OrderRoute& route, PanelOrderBuilder::Order order) {
  PanelClickResult result;
  result.kind = order.kind;
  if (order.kind == PanelOrderBuilder::Kind::Refused) {
    result.messages.push_back(order.refusal);
    return result;
  }
  if (order.kind == PanelOrderBuilder::Kind::Plain) {
    OrderRoute::Result r = route._TradeOrder(order.tv);
    if (!r.message.empty()) result.messages.push_back(r.message);
    result.sent = r.accepted;
    result.refreshLists = r.refreshLists;
    result.tv = std::move(order.tv);
    return result;
  }
  // The limit road passes the same run-status guard as the plain one.
  if (std::string refusal = route.RunStatusRefusal(); !refusal.empty()) {
    result.messages.push_back(refusal);
    return result;
  }
  if (!order.warning.empty()) result.messages.push_back(order.warning);
  route._TradeConditionOrder(order.tv);
  result.sent = true;
  result.tv = std::move(order.tv);
  return result;
}

// Builds the order, then holds it against the contract's limits. A breach turns it into Refused,
// so OrderRoute_Send reports the text and nothing reaches the port.
PanelClickResult OrderPanel_PlaceOrder(OrderRoute& route, OrderTradePort& trade, const PanelInputs& in, int side,
                                       double price, bool withoutPrice) {
  InstrumentDetailInfo info;
  const bool known = !in.contract.code.empty() && trade.CodeInfo(in.contract.code, info);
  PanelOrderBuilder::Order order = PanelOrderBuilder::Build(in, side, price, withoutPrice, known ? &info : nullptr);
  if (order.kind != PanelOrderBuilder::Kind::Refused) {
    const OrderLimits limits = OrderLimits::Of(trade.MaxOrderVolume(in.contract.code), in.upperLimit, in.lowerLimit,
                                               known ? info.dMinChange : 0, known ? info.nReserveNum : 2);
    // The typed volume is read again in the wide type, so the limit is compared with the number
    // entered and not with one clamped to int. Volume by amount has no typed count, so the
    // computed hands are used.
    const long long volume = in.volumeMode == 2 ? order.tv.vol : OrderText_ToWide(in.volumeText);
    // A condition order trades around its limit price, so that price is tested and not the current
    // one.
    const double checked = order.kind == PanelOrderBuilder::Kind::Condition ? order.tv.dVar1 : order.tv.price;
    std::string refusal =
        OrderLimits_Refusal(limits, order.tv.tradeDirection, volume, OrderText_ToWide(in.slippageText), checked);
    if (!refusal.empty()) {
      order.kind = PanelOrderBuilder::Kind::Refused;
      order.refusal = std::move(refusal);
    }
  }
  return OrderRoute_Send(route, std::move(order));
}
