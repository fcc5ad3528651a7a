// The condition-order windows' rules without Qt: one pure builder per kind
// turns the inputs as typed, the contract's quote, tick and decimals, the
// trading environment and a clock into a condition order (`TradeVar`), a
// refusal text or a question that must be answered Yes first; and the
// windows' start, contract and state rules that a kind switch and a
// contract choice follow.
//
// Kinds: 1 reversal (单向限价反手), 2 breakout (突破顺势开仓), 3 reverse
// breakout (突破反向开仓), 4 two-sided exit (双向限价盈损), 5 open with exits
// (开仓自带盈损), 6 ladder exit (梯级自动盈损), 7 timed (预定时间发送), 8
// trailing exit (跟踪自动盈损; only its builder: no window asks for it).
// Sides: 1 buy (反多 for kind 1), 2 sell (反空). Plain values; any thread.
#pragma once

#include <array>
#include <ctime>
#include <string>

#include "logic/order_base.h"
#include "tradeapi/records.h"

// The inputs of a condition window at a click, as typed. The three texts
// are the window's own edits, in the window's order:
//   kind 1: 反手价;  kind 2: 开多价, 开空价;  kind 3: 开空价, 开多价;
//   kind 4: 止盈价, 止损价;  kind 5: 止盈跳数, 止损跳数, 开仓 ("对手价" or a price);
//   kind 6: 目标价, 止损价, 梯级;  kind 8: 价格 ("市价" or a price).
struct ConditionInputs {
  ContractPair contract;
  std::string volumeText;
  std::string slippageText;
  std::array<std::string, 3> texts;
  int comboSelection = 0;  // the kind combo's selection (OrderKinds::kNoSelection: none)
  // Kind 7: open or close, and the trigger's date and time of day (local time).
  bool open = true;
  bool close = false;
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  // Kind 8: the texts of its 模型 and 叠加 combos.
  std::string modelText;
  std::string overlayText;
};

// What a builder reads of the market and the terminal at the click.
struct ConditionMarket {
  double last = 0;  // close of the trading core's latest quote (0 before any quote)
  double ask = 0;   // its sellPrice
  double bid = 0;   // its buyPrice
  int digits = 0;   // the contract's decimals
  bool playback = false;  // history playback (ENV_HIS_SIM)
  std::time_t now = 0;    // the clock, seconds since 1970
};

struct ConditionOrder {
  enum class Kind { Refused, Question, Filed };
  Kind kind = Kind::Refused;
  // Refused: the text to show. Question: the Yes/No question; the order in
  // `tv` is filed only after Yes.
  std::string message;
  TradeVar tv;
};

// Kind 1: reverses to long (side 1, direction 2) or to short (side 2,
// direction 4) at the 反手价; `price` the last price (0 before any quote).
ConditionOrder ConditionOrder_Reversal(const ConditionInputs& in, int side, const ConditionMarket& market);
// Kind 2: opens long at the 开多价 (dVar1) or short at the 开空价 (dVar2);
// the last price must lie between them, both ends included.
ConditionOrder ConditionOrder_Breakout(const ConditionInputs& in, const ConditionMarket& market);
// Kind 3: as kind 2 with the rows exchanged: 开空价 (dVar1), 开多价 (dVar2).
ConditionOrder ConditionOrder_ReverseBreakout(const ConditionInputs& in, const ConditionMarket& market);
// Kind 4: closes a short (buy, direction 2) or a long (sell, 4) at the
// 止盈价 (dVar1) or the 止损价 (dVar2). A price that reads 0 (an empty edit)
// is not set: the order and range tests of its side are skipped; both
// unset is refused.
ConditionOrder ConditionOrder_TwoLimit(const ConditionInputs& in, int side, const ConditionMarket& market);
// Kind 5: opens long (buy, 3) or short (sell, 1) at the counter price or
// the typed 开仓 price (dVar3) with exits in ticks (dVar1, dVar2); a
// distance above 500 ticks is a question.
ConditionOrder ConditionOrder_OpenWithExits(const ConditionInputs& in, int side, const ConditionMarket& market);
// Kind 6: closes a short (buy, 2) or a long (sell, 4) at the 目标价 (dVar1)
// or the stop (dVar2, kept in dVar3), moved by 梯级 steps (dVar4).
ConditionOrder ConditionOrder_Ladder(const ConditionInputs& in, int side, const ConditionMarket& market);
// Kind 7: an open or close order at the market at the trigger time (dVar1,
// seconds since 1970); outside playback a time before `market.now` is refused.
ConditionOrder ConditionOrder_Timed(const ConditionInputs& in, int side, const ConditionMarket& market);
// Kind 8: the trailing exit; it stops at its empty 模型 and 叠加 combos.
ConditionOrder ConditionOrder_Trailing(const ConditionInputs& in, int side, const ConditionMarket& market);
// The builder of `kind` (1 to 8; side ignored by kinds 2 and 3); any other
// kind is refused with an empty message.
ConditionOrder ConditionOrder_Build(int kind, const ConditionInputs& in, int side, const ConditionMarket& market);

// What a condition window shows at its start, or after a contract was set.
struct ConditionWindowTexts {
  std::array<std::string, 3> texts;  // the window's own edits, as ConditionInputs
  bool marketBox = false;            // kinds 5 and 8: the "市价" box ticked, the price edit disabled
};
// The lowest volume of a kind's volume spin: 0 for kinds 1 and 4, else 1.
int ConditionWindow_VolumeMin(int kind);
// The edits at the window's start: empty prices; kind 5 "对手价" with the
// box ticked; kind 6 梯级 "0"; kind 8 "市价" with the box ticked.
ConditionWindowTexts ConditionWindow_StartTexts(int kind);
// The edits once a contract is set or chosen (`texts` the current ones):
// kinds 1-4 and 6 empty their prices, kind 5 empties its tick distances and
// writes "对手价", kind 8 writes "市价", kind 6 writes one tick into 梯级
// (`tick` with `digits` decimals), kind 7 has none. `picked` (a choice with
// the contract picker) ticks the "市价" box of kinds 5 and 8.
ConditionWindowTexts ConditionWindow_ContractTexts(int kind, const ConditionWindowTexts& texts, double tick,
                                                   int digits, bool picked);
// The state a condition window hands over at its close or kind switch: the
// contract, the locks, the volume and chase-tick texts; the return kind and
// the automatic selection stay as they were handed in.
void ConditionWindow_SaveState(OrderDlgState& state, const ContractPair& contract, bool contractLocked,
                               bool volumeLocked, const std::string& volumeText, const std::string& slippageText);
// Whether a new selection of a condition window's kind combo replaces it:
// any entry but none (-1) and the window's own kind.
bool ConditionWindow_SwitchesKind(int ownKind, int selection);
