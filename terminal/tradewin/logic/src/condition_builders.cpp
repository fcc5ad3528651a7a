// The condition windows' builders and window rules (see condition_builders.h).
#include "logic/condition_builders.h"

#include <cmath>

#include "foundation/timeutil.h"
#include "logic/order_kinds.h"

namespace {

// Turns a condition window's inputs into a ConditionOrder that is refused with a text, filed, or,
// for kind 5, handed back as a question. ConditionOrder_Build picks the builder by kind; every
// builder first has contract, volume and chase ticks checked, then reads its own texts into the
// TradeVar, applies its price or time rules and writes the description last, so a refused order
// may come back half filled. The functions after it give the windows their texts and keep their
// state. The kZero tolerance keeps rounding noise from deciding a price comparison.
constexpr double kZero = 1e-8;
constexpr double kTickQuestion = 500;

// Direction codes of TradeVar.
constexpr int kOpenShort = 1, kCloseShort = 2, kOpenLong = 3, kCloseLong = 4;

// Takes the order by value and keeps whatever `tv` already holds, so callers must go by `kind` and
// not by filled fields.
ConditionOrder Refuse(ConditionOrder order, std::string message) {
  order.kind = ConditionOrder::Kind::Refused;
  order.message = std::move(message);
  return order;
}

ConditionOrder Filed(ConditionOrder order) {
  order.kind = ConditionOrder::Kind::Filed;
  return order;
}

// A fresh order with the contract, volume and chase ticks checked; the
// refusal in `order.message` when they are not valid.
bool Checked(const ConditionInputs& in, ConditionOrder& order) {
  // The check also fills `order.tv`, so it has to run before a builder sets its own fields. Its
  // text doubles as the verdict, and `kind` is left as a fresh order has it.
  order.message = OrderInputCheck::Check(order.tv, in.contract, in.volumeText, in.slippageText);
  return order.message.empty();
}

// Only an empty text becomes "无"; a typed "0" stays "0" in the description although both exits of
// kind 4 treat 0 as not set.
std::string NoneWhenEmpty(const std::string& text) { return text.empty() ? "无" : text; }

// The closing side of the exit kinds: buy closes a short, sell a long.
int ExitDirection(int side) { return side == 1 ? kCloseShort : kCloseLong; }
const char* ExitWord(int side) { return side == 1 ? "平空" : "平多"; }

// The breakout windows' two prices in the window's order: both positive,
// not equal, and the last price between them, both ends included. The
// range message names the higher price first.
ConditionOrder Breakout(const ConditionInputs& in, const ConditionMarket& market, int kind, const char* firstName,
                        const char* secondName) {
  // No side comes in and no trade direction is set here: the two prices stand for the two
  // directions, and the name passed for each tells which.
  ConditionOrder order;
  if (!Checked(in, order)) return order;
  const double first = OrderText_ToDouble(in.texts[0]);
  if (first <= 0) return Refuse(order, std::string("请输入") + firstName + "！");
  order.tv.dVar1 = first;
  const double second = OrderText_ToDouble(in.texts[1]);
  if (second <= 0) return Refuse(order, std::string("请输入") + secondName + "！");
  order.tv.dVar2 = second;
  if (std::fabs(first - second) < kZero) return Refuse(order, std::string(firstName) + "与" + secondName + "不能相等！");
  order.tv.price = market.last;
  // The prices may come in either order, so they are sorted before the range test. With 3600 and
  // 3500 a last price of 3600 passes, while 3601 is refused with the name of the 3600 field first.
  const double high = first > second ? first : second, low = first > second ? second : first;
  if (market.last > high + kZero || market.last < low - kZero) {
    const char* highName = first > second ? firstName : secondName;
    const char* lowName = first > second ? secondName : firstName;
    return Refuse(order, "现价=" + OrderText_Price(market.last, market.digits) + "，现价在" + highName + "和" + lowName +
                             "之间！");
  }
  // The text follows `kind`, but conditionType takes the combo selection; with kNoSelection
  // neither strMemo nor conditionType is written.
  DescribeCondition(order.tv, in.comboSelection, kind, {in.texts[0], in.texts[1], in.slippageText, "", ""});
  return Filed(order);
}

}  // namespace

ConditionOrder ConditionOrder_Reversal(const ConditionInputs& in, int side, const ConditionMarket& market) {
  ConditionOrder order;
  if (!Checked(in, order)) return order;
  order.tv.price = market.last;
  const double reversal = OrderText_ToDouble(in.texts[0]);
  if (reversal <= 0) return Refuse(order, "请输入反手价！");
  order.tv.dVar1 = reversal;
  // The direction stored is that of the closing leg, while the description names the position
  // after the reversal: side 1 closes the short and reads "反多".
  order.tv.tradeDirection = side == 1 ? kCloseShort : kCloseLong;
  DescribeCondition(order.tv, in.comboSelection, 1, {in.texts[0], in.slippageText, side == 1 ? "反多" : "反空", "", ""});
  return Filed(order);
}

// Shares all checks with kind 3; only the field names swap. Here dVar1 is the price to open long
// and dVar2 the one to open short, in kind 3 the other way round.
ConditionOrder ConditionOrder_Breakout(const ConditionInputs& in, const ConditionMarket& market) {
  return Breakout(in, market, 2, "开多价", "开空价");
}

ConditionOrder ConditionOrder_ReverseBreakout(const ConditionInputs& in, const ConditionMarket& market) {
  return Breakout(in, market, 3, "开空价", "开多价");
}

ConditionOrder ConditionOrder_TwoLimit(const ConditionInputs& in, int side, const ConditionMarket& market) {
  ConditionOrder order;
  if (!Checked(in, order)) return order;
  const double profit = OrderText_ToDouble(in.texts[0]);
  if (profit < 0) return Refuse(order, "请输入止盈价！");
  order.tv.dVar1 = profit;
  const double loss = OrderText_ToDouble(in.texts[1]);
  if (loss < 0) return Refuse(order, "请输入止损价！");
  order.tv.dVar2 = loss;
  // Two unset exits are equal as well, both being 0, so this one test covers both cases and the
  // inner one picks the text.
  if (std::fabs(profit - loss) < kZero)
    return Refuse(order, std::fabs(profit) < kZero ? "请输入止盈价或止损价！" : "止盈价与止损价不能相等！");
  order.tv.price = market.last;
  // A price of 0 is an exit that is not set (the trading core reads it so):
  // its side takes no part in the order and range tests.
  const bool hasProfit = profit > kZero, hasLoss = loss > kZero;
  const std::string range = "现价=" + OrderText_Price(market.last, market.digits) + "，现价必须在止盈价和止损价之间！";
  // Closing a short gains when the price falls, so the profit price lies below the loss price.
  // With profit 3500 and loss 3600 a last price of 3550 passes and 3610 is refused; with the
  // profit left at 0, 3400 passes too, as only the loss side is tested.
  if (side == 1) {
    if (hasProfit && hasLoss && profit >= loss) return Refuse(order, "买入平空时止盈价需小于止损价！");
    if ((hasLoss && market.last > loss + kZero) || (hasProfit && market.last < profit - kZero))
      return Refuse(order, range);
  } else {
    if (hasProfit && hasLoss && loss >= profit) return Refuse(order, "卖出平多时止盈价需大于止损价！");
    if ((hasLoss && market.last < loss - kZero) || (hasProfit && market.last > profit + kZero))
      return Refuse(order, range);
  }
  order.tv.tradeDirection = ExitDirection(side);
  DescribeCondition(order.tv, in.comboSelection, 4,
                    {NoneWhenEmpty(in.texts[0]), NoneWhenEmpty(in.texts[1]), in.slippageText, ExitWord(side), ""});
  return Filed(order);
}

ConditionOrder ConditionOrder_OpenWithExits(const ConditionInputs& in, int side, const ConditionMarket& market) {
  ConditionOrder order;
  if (!Checked(in, order)) return order;
  const double counter = side == 1 ? market.ask : market.bid;
  order.tv.price = counter;
  // dVar3 is the opening price and starts as the counter price, which "对手价" keeps. A typed price
  // replaces dVar3 only; `tv.price` stays the ask or bid.
  order.tv.dVar3 = counter;
  if (in.texts[2] != "对手价") {
    const double open = OrderText_ToDouble(in.texts[2]);
    if (open <= 0) return Refuse(order, "请输入开仓价格！");
    order.tv.dVar3 = open;
  }
  const double profitTicks = OrderText_ToDouble(in.texts[0]);
  if (profitTicks < 0) return Refuse(order, "请输入止盈跳数！");
  const double lossTicks = OrderText_ToDouble(in.texts[1]);
  if (lossTicks < 0) return Refuse(order, "请输入止损跳数！");
  order.tv.dVar1 = profitTicks;
  order.tv.dVar2 = lossTicks;
  // One exit may be 0, but not both. These are distances in ticks and not prices, so they are not
  // compared with each other or with the market.
  if (std::fabs(profitTicks) < kZero && std::fabs(lossTicks) < kZero) return Refuse(order, "请输入止盈跳数或止损跳数！");
  order.tv.tradeDirection = side == 1 ? kOpenLong : kOpenShort;
  DescribeCondition(order.tv, in.comboSelection, 5,
                    {NoneWhenEmpty(in.texts[0]), NoneWhenEmpty(in.texts[1]), in.texts[2], in.slippageText,
                     side == 1 ? "开多" : "开空"});
  // Exactly 500 passes without a question, 501 in either field asks. Direction and description are
  // already set at this point, so the order in the question is complete.
  if (profitTicks > kTickQuestion + kZero || lossTicks > kTickQuestion + kZero) {
    order.kind = ConditionOrder::Kind::Question;
    order.message = "止盈或止损跳数大于500点，请确认是否正确";
    return order;
  }
  return Filed(order);
}

ConditionOrder ConditionOrder_Ladder(const ConditionInputs& in, int side, const ConditionMarket& market) {
  ConditionOrder order;
  if (!Checked(in, order)) return order;
  const double target = OrderText_ToDouble(in.texts[0]);
  if (target <= 0) return Refuse(order, "请输入目标价！");
  const double stop = OrderText_ToDouble(in.texts[1]);
  if (stop <= 0) return Refuse(order, "请输入止损价！");
  if (std::fabs(target - stop) < kZero) return Refuse(order, "目标价与止损价不能相等！");
  order.tv.dVar1 = target;
  // The stop goes into both dVar2 and dVar3; the step follows in dVar4 once the price tests have
  // passed.
  order.tv.dVar2 = order.tv.dVar3 = stop;
  order.tv.price = market.last;
  const std::string range = "现价=" + OrderText_Price(market.last, market.digits) + "，现价在目标价和止损价之间！";
  // Unlike kind 4, both prices are required here, so order and range are tested without
  // exceptions. For side 1, target 3500 and stop 3600 accept a last price from 3500 to 3600, ends
  // included.
  if (side == 1) {
    if (stop <= target) return Refuse(order, "买入平空时目标价需小于止损价！");
    if (market.last > stop + kZero || market.last < target - kZero) return Refuse(order, range);
  } else {
    if (stop >= target) return Refuse(order, "卖出平多时目标价需大于止损价！");
    if (market.last < stop - kZero || market.last > target + kZero) return Refuse(order, range);
  }
  order.tv.tradeDirection = ExitDirection(side);
  const double step = OrderText_ToDouble(in.texts[2]);
  if (step == 0) return Refuse(order, "梯级不能为0！");
  order.tv.dVar4 = step;
  DescribeCondition(order.tv, in.comboSelection, 6,
                    {in.texts[0], in.texts[1], in.slippageText, in.texts[2], ExitWord(side)});
  return Filed(order);
}

ConditionOrder ConditionOrder_Timed(const ConditionInputs& in, int side, const ConditionMarket& market) {
  ConditionOrder order;
  if (!Checked(in, order)) return order;
  if (!in.open && !in.close) return Refuse(order, "请选择开仓或平仓！");
  const char* word = nullptr;
  // Opening wins when both boxes are set; `close` matters only for the refusal above.
  if (in.open) {
    order.tv.tradeDirection = side == 1 ? kOpenLong : kOpenShort;
    word = side == 1 ? "开多" : "开空";
  } else {
    order.tv.tradeDirection = side == 1 ? kCloseShort : kCloseLong;
    word = side == 1 ? "平空" : "平多";
  }
  order.tv.price = market.last;
  const TimeValue trigger = Time_MakeLocal(in.year, in.month, in.day, in.hour, in.minute, in.second);
  // The trigger time travels as a number in the double dVar1, which holds whole seconds exactly.
  order.tv.dVar1 = static_cast<double>(trigger);
  // In playback `market.now` is not compared, so a past time is accepted there. Otherwise a
  // trigger equal to now still passes and one second earlier is refused.
  if (!market.playback && trigger < static_cast<TimeValue>(market.now)) return Refuse(order, "预定时间已过！");
  DescribeCondition(order.tv, in.comboSelection, 7, {Time_TimeToString(trigger, 0), in.slippageText, word, "", ""});
  return Filed(order);
}

ConditionOrder ConditionOrder_Trailing(const ConditionInputs& in, int side, const ConditionMarket& market) {
  ConditionOrder order;
  if (!Checked(in, order)) return order;
  order.tv.tradeDirection = ExitDirection(side);
  if (in.texts[0] == "市价") {
    // A closing buy pays the ask and a closing sell gets the bid; this price is taken as quoted,
    // without the test for a positive value that a typed one gets.
    order.tv.price = side == 1 ? market.ask : market.bid;
  } else {
    order.tv.price = OrderText_ToDouble(in.texts[0]);
    if (order.tv.price <= 0) return Refuse(order, "请输入价格！");
  }
  // Strategy and overlay are only required to be chosen; neither text is put into the order here,
  // and the description carries the literal "NULL" in their places.
  if (in.modelText.empty()) return Refuse(order, "请选择策略！");
  if (in.overlayText.empty()) return Refuse(order, "请选择叠加！");
  DescribeCondition(order.tv, in.comboSelection, 8, {"NULL", "NULL", in.texts[0], in.slippageText, ExitWord(side)});
  return Filed(order);
}

ConditionOrder ConditionOrder_Build(int kind, const ConditionInputs& in, int side, const ConditionMarket& market) {
  switch (kind) {
    case 1: return ConditionOrder_Reversal(in, side, market);
    case 2: return ConditionOrder_Breakout(in, market);
    case 3: return ConditionOrder_ReverseBreakout(in, market);
    case 4: return ConditionOrder_TwoLimit(in, side, market);
    case 5: return ConditionOrder_OpenWithExits(in, side, market);
    case 6: return ConditionOrder_Ladder(in, side, market);
    case 7: return ConditionOrder_Timed(in, side, market);
    case 8: return ConditionOrder_Trailing(in, side, market);
    // Kind 0 and unknown kinds run no check and get a default order with no text from here.
    default: return ConditionOrder{};
  }
}

int ConditionWindow_VolumeMin(int kind) { return kind == 1 || kind == 4 ? 0 : 1; }

ConditionWindowTexts ConditionWindow_StartTexts(int kind) {
  ConditionWindowTexts start;
  if (kind == 5) start.texts[2] = "对手价";
  // A step of "0" is refused by ConditionOrder_Ladder, so it must be replaced before filing;
  // ConditionWindow_ContractTexts does that with the contract's tick.
  if (kind == 6) start.texts[2] = "0";
  if (kind == 8) start.texts[0] = "市价";
  start.marketBox = kind == 5 || kind == 8;
  return start;
}

ConditionWindowTexts ConditionWindow_ContractTexts(int kind, const ConditionWindowTexts& texts, double tick,
                                                   int digits, bool picked) {
  ConditionWindowTexts out = texts;
  // Prices of the former contract mean nothing for the new one, so they are cleared. Kind 7 keeps
  // its texts, and kind 8 resets only the first.
  switch (kind) {
    case 1: case 2: case 3: case 4: out.texts = {"", "", ""}; break;
    case 5: out.texts = {"", "", "对手价"}; break;
    case 6: out.texts = {"", "", OrderText_Price(tick, digits)}; break;
    case 8: out.texts[0] = "市价"; break;
    default: break;
  }
  // The box is only ever switched on here; without a pick it keeps the state passed in.
  if (picked && (kind == 5 || kind == 8)) out.marketBox = true;
  return out;
}

void ConditionWindow_SaveState(OrderDlgState& state, const ContractPair& contract, bool contractLocked,
                               bool volumeLocked, const std::string& volumeText, const std::string& slippageText) {
  state.valid = true;
  state.code = contract.code;
  state.name = contract.name;
  state.contractLocked = contractLocked;
  state.volumeLocked = volumeLocked;
  // The volume is stored as a number, the slippage as typed. Fields of `state` not named here keep
  // their earlier values.
  state.volume = OrderText_ToInt(volumeText);
  state.slippageText = slippageText;
}

// Choosing the window's own kind again, or clearing the selection, must not replace the window.
bool ConditionWindow_SwitchesKind(int ownKind, int selection) {
  return selection != OrderKinds::kNoSelection && selection != ownKind;
}
