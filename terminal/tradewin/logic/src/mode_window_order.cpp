// The semi-automatic and automatic windows' rules (see mode_window_order.h).
#include "logic/mode_window_order.h"

#include <cmath>

#include "logic/order_kinds.h"

namespace {
// Builds the order of a semi-automatic or automatic window and sends it on the shared road. Build
// yields a refusal, a plain order at the counter price or a kind-0 condition order at the typed
// limit; Place hands the result to OrderRoute_Send, which applies the run-status guard.
constexpr double kZero = 1e-8;
}  // namespace

void ModeWindowOrder::SaveState(OrderDlgState& state, const ContractPair& contract, bool contractLocked,
                                bool volumeLocked, const std::string& volumeText, const std::string& slippageText,
                                int tPlusOneSelection) const {
  state.valid = true;
  state.code = contract.code;
  state.name = contract.name;
  state.contractLocked = contractLocked;
  state.volumeLocked = volumeLocked;
  state.volume = OrderText_ToInt(volumeText);
  state.slippageText = slippageText;
  // The window's own kind and its T+1 selection are saved besides the fields the condition windows
  // save.
  state.returnKind = m_kind;
  state.automaticSelection = tPlusOneSelection;
}

ModeWindowOrder::Order ModeWindowOrder::Build(const ModeWindowInputs& in, int side, double counter,
                                              bool withoutPrice, double last) {
  Order order;
  TradeVar& tv = order.tv;
  order.refusal = OrderInputCheck::Check(tv, in.contract, in.volumeText, in.slippageText);
  if (!order.refusal.empty()) return order;
  const char* word = nullptr;
  if (in.open) {
    tv.tradeDirection = side == 1 ? LONG_BUY : SHORT_BUY;
    word = side == 1 ? "开多" : "开空";
  } else {
    tv.tradeDirection = side == 1 ? SHORT_SELL : LONG_SELL;
    word = side == 1 ? "平空" : "平多";
  }
  tv.price = counter;
  // A market order leaves before the limit is read, so a leftover limit text cannot refuse it.
  if (in.market) {
    order.kind = PanelOrderBuilder::Kind::Plain;
    return order;
  }
  const double limit = OrderText_ToDouble(in.limitText);
  tv.dVar1 = limit;
  // The condition order carries the last price in place of the counter price; the limit itself is
  // in dVar1.
  tv.price = last;
  if (std::fabs(limit) < kZero) {
    order.refusal = "请输入限价！";
    return order;
  }
  // Without a live quote the comparison would say nothing, so no warning is given.
  if (!withoutPrice && std::fabs(limit - last) < kZero) order.warning = "你输入的限价和现价相等，会立即触发！";
  // The fixed selection 0 makes conditionType 0 every time.
  DescribeCondition(tv, 0, 0, {in.limitText, in.slippageText, word, "", ""});
  order.kind = PanelOrderBuilder::Kind::Condition;
  return order;
}

PanelClickResult ModeWindowOrder::Place(OrderRoute& route, const ModeWindowInputs& in, int side, double counter,
                                        bool withoutPrice, double last) {
  return OrderRoute_Send(route, Build(in, side, counter, withoutPrice, last));
}
