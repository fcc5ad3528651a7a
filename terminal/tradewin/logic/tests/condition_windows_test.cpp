// The condition windows' builders: every refusal of the seven windows and of
// the trailing exit, one filed order per kind with its fields, and the
// windows' start, contract and kind-switch rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "logic/condition_builders.h"
#include "logic/order_fakes.h"
#include "logic/order_kinds.h"

namespace {

// The exchange's clock for the timed window.
struct ShanghaiTime {
  // The C library picks up a changed TZ through tzset; without it local-time conversions could go
  // on using the machine's own zone.
  ShanghaiTime() {
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
  }
};
// Built during static initialisation, so the zone is in place before the first test body runs.
const ShanghaiTime kShanghai;

// 2026-12-28 10:00:00 in Shanghai (UTC+8, no summer time): 02:00:00 UTC.
constexpr std::time_t kNow = 1798423200;

// Inputs that pass the common checks: a contract, volume 2 and one chase tick. What the three
// texts mean depends on the kind: for kind 2 the first is the price to open long, for kind 3 the
// price to open short. The combo value ends up in the order's conditionType.
ConditionInputs Rb(std::array<std::string, 3> texts, int combo, const char* volume = "2") {
  ConditionInputs in;
  in.contract = ContractPair{"rb2505", "螺纹钢2505"};
  in.volumeText = volume;
  in.slippageText = "1";
  in.texts = std::move(texts);
  in.comboSelection = combo;
  return in;
}

// Ask and bid default to 0, which stands for no counter price yet. The digits decide how a price
// is written in messages, so 0 gives "3601" and 1 gives "0.0".
ConditionMarket Market(double last, double ask = 0, double bid = 0, int digits = 0) {
  ConditionMarket m;
  m.last = last;
  m.ask = ask;
  m.bid = bid;
  m.digits = digits;
  m.now = kNow;
  return m;
}

// The date is the day of kNow, so Timed(10, 0, 0) names exactly the current second, and 9:59:59 is
// one second late.
ConditionInputs Timed(int hour, int minute, int second, bool open = true, bool close = false) {
  ConditionInputs in = Rb({"", "", ""}, 7);
  in.year = 2026;
  in.month = 12;
  in.day = 28;
  in.hour = hour;
  in.minute = minute;
  in.second = second;
  in.open = open;
  in.close = close;
  return in;
}

// One build that has to be refused, with the exact text the user sees.
struct RefusalRow {
  int kind;
  int side;
  ConditionInputs in;
  ConditionMarket market;
  const char* message;
};

// The builder reports the first rule broken, so a row must satisfy the rules that come before the
// one it names. A new rule placed earlier in a builder can therefore change the message of rows
// that look unrelated.
TEST(ConditionWindows, EveryRefusalOfTheFailureTables) {
  ConditionInputs noContract = Rb({"3600", "3400", ""}, 2);
  // Prices and volume stay valid here, leaving the missing contract as the only reason to refuse.
  noContract.contract = ContractPair{};
  ConditionInputs trailingModel = Rb({"市价", "", ""}, 8);
  // With a strategy filled in, the build gets past that check and stops at the next empty choice,
  // 叠加.
  trailingModel.modelText = "模型";
  // Several rows sit just past a bound: 3601 and 3399 fall one outside 3400..3600. "abc" is
  // refused like an empty price because unreadable text counts as 0. On side 1 the exits close a
  // short, which gains as prices fall, so take-profit must lie below stop-loss; side 2 is the
  // mirror image.
  const RefusalRow rows[] = {
      // every window: contract and volume
      {2, 1, noContract, Market(3500), "请选择交易合约！"},
      {1, 1, Rb({"3500", "", ""}, 1, "0"), Market(3500), "请输入合约手数！"},
      // breakout
      {2, 1, Rb({"", "3400", ""}, 2), Market(3500), "请输入开多价！"},
      {2, 1, Rb({"abc", "3400", ""}, 2), Market(3500), "请输入开多价！"},
      {2, 1, Rb({"3600", "0", ""}, 2), Market(3500), "请输入开空价！"},
      {2, 1, Rb({"3600", "3600", ""}, 2), Market(3500), "开多价与开空价不能相等！"},
      {2, 1, Rb({"3600", "3400", ""}, 2), Market(3601), "现价=3601，现价在开多价和开空价之间！"},
      {2, 1, Rb({"3600", "3400", ""}, 2), Market(3399), "现价=3399，现价在开多价和开空价之间！"},
      {2, 1, Rb({"3400", "3600", ""}, 2), Market(3601), "现价=3601，现价在开空价和开多价之间！"},
      // reverse breakout
      {3, 1, Rb({"", "3600", ""}, 3), Market(3500), "请输入开空价！"},
      {3, 1, Rb({"3400", "-1", ""}, 3), Market(3500), "请输入开多价！"},
      {3, 1, Rb({"3400", "3400", ""}, 3), Market(3500), "开空价与开多价不能相等！"},
      {3, 1, Rb({"3600", "3400", ""}, 3), Market(3300), "现价=3300，现价在开空价和开多价之间！"},
      {3, 1, Rb({"3400", "3600", ""}, 3), Market(3700), "现价=3700，现价在开多价和开空价之间！"},
      // reversal
      {1, 2, Rb({"0", "", ""}, 1), Market(3500), "请输入反手价！"},
      {1, 1, Rb({"x", "", ""}, 1), Market(3500), "请输入反手价！"},
      // timed
      {7, 1, Timed(10, 0, 0, false, false), Market(3500), "请选择开仓或平仓！"},
      {7, 2, Timed(9, 59, 59), Market(3500), "预定时间已过！"},
      // two-sided exit
      {4, 1, Rb({"-1", "3600", ""}, 4), Market(3500), "请输入止盈价！"},
      {4, 1, Rb({"3400", "-5", ""}, 4), Market(3500), "请输入止损价！"},
      {4, 1, Rb({"", "", ""}, 4), Market(3500), "请输入止盈价或止损价！"},
      {4, 1, Rb({"3500", "3500", ""}, 4), Market(3500), "止盈价与止损价不能相等！"},
      {4, 1, Rb({"3600", "3400", ""}, 4), Market(3500), "买入平空时止盈价需小于止损价！"},
      {4, 2, Rb({"3400", "3600", ""}, 4), Market(3500), "卖出平多时止盈价需大于止损价！"},
      {4, 1, Rb({"3400", "3600", ""}, 4), Market(3601), "现价=3601，现价必须在止盈价和止损价之间！"},
      {4, 2, Rb({"3600", "3400", ""}, 4), Market(3399), "现价=3399，现价必须在止盈价和止损价之间！"},
      {4, 1, Rb({"", "3600", ""}, 4), Market(3601), "现价=3601，现价必须在止盈价和止损价之间！"},
      {4, 2, Rb({"3600", "", ""}, 4), Market(3601), "现价=3601，现价必须在止盈价和止损价之间！"},
      // open with exits
      {5, 1, Rb({"10", "5", "0"}, 5), Market(3500, 3501, 3499), "请输入开仓价格！"},
      {5, 1, Rb({"-1", "5", "对手价"}, 5), Market(3500, 3501, 3499), "请输入止盈跳数！"},
      {5, 2, Rb({"10", "-2", "对手价"}, 5), Market(3500, 3501, 3499), "请输入止损跳数！"},
      {5, 2, Rb({"", "0", "对手价"}, 5), Market(3500, 3501, 3499), "请输入止盈跳数或止损跳数！"},
      // ladder
      {6, 1, Rb({"", "3600", "1"}, 6), Market(3550), "请输入目标价！"},
      {6, 1, Rb({"3500", "0", "1"}, 6), Market(3550), "请输入止损价！"},
      {6, 1, Rb({"3500", "3500", "1"}, 6), Market(3550), "目标价与止损价不能相等！"},
      {6, 1, Rb({"3600", "3500", "1"}, 6), Market(3550), "买入平空时目标价需小于止损价！"},
      {6, 2, Rb({"3500", "3600", "1"}, 6), Market(3550), "卖出平多时目标价需大于止损价！"},
      {6, 1, Rb({"3500", "3600", "1"}, 6), Market(3601), "现价=3601，现价在目标价和止损价之间！"},
      {6, 2, Rb({"3600", "3500", "1"}, 6), Market(3499), "现价=3499，现价在目标价和止损价之间！"},
      {6, 1, Rb({"3500", "3600", "0"}, 6), Market(3550), "梯级不能为0！"},
      // trailing exit
      {8, 1, Rb({"0", "", ""}, 8), Market(3500), "请输入价格！"},
      {8, 1, Rb({"市价", "", ""}, 8), Market(3500, 3501, 3499), "请选择策略！"},
      {8, 2, trailingModel, Market(3500, 3501, 3499), "请选择叠加！"},
  };
  for (const RefusalRow& row : rows) {
    const ConditionOrder order = ConditionOrder_Build(row.kind, row.in, row.side, row.market);
    // The kind is tested apart from the message because a Question carries a message as well.
    EXPECT_EQ(order.kind, ConditionOrder::Kind::Refused) << row.kind << " " << row.message;
    EXPECT_EQ(order.message, row.message) << "kind " << row.kind;
  }
  // The timed window's volume check comes before its own.
  EXPECT_EQ(ConditionOrder_Build(7, Timed(9, 0, 0, false, false), 1, Market(3500)).message, "请选择开仓或平仓！");
  // An empty volume reads as 0. Nine o'clock has also passed by kNow, yet the volume message must
  // win.
  ConditionInputs noVolume = Timed(9, 0, 0);
  noVolume.volumeText = "";
  EXPECT_EQ(ConditionOrder_Build(7, noVolume, 1, Market(3500)).message, "请输入合约手数！");
}

// Pins where each kind puts its numbers, since dVar1 to dVar4 change meaning from kind to kind. A
// swapped pair would still give a filed order, and only these field checks and the memo would show
// it.
TEST(ConditionWindows, OneFiledOrderPerKindWithItsFields) {
  // A zero in a dVar column means that the kind leaves the field unset.
  struct Row {
    int kind;
    int side;
    ConditionInputs in;
    ConditionMarket market;
    int direction;
    double price, dVar1, dVar2, dVar3, dVar4;
    const char* memo;
  };
  // The trigger time travels as seconds since 1970 in a double: 1798423200 + 3600 = 1798426800, a
  // whole number that a double holds exactly.
  const double trigger = static_cast<double>(kNow + 3600);  // 11:00:00
  // Kinds 2 and 3 carry direction 0, as the side is not known until a price is hit. Kind 5 stores
  // the counter price of its side, ask 3501 or bid 3499, in price and the chosen opening price in
  // dVar3, so a typed 3510 leaves price at 3499. Kind 6 repeats the stop-loss in dVar3 and puts
  // the step in dVar4. In the last row both open and close are ticked, and open wins.
  const Row rows[] = {
      {1, 1, Rb({"3450", "", ""}, 1), Market(3500), 2, 3500, 3450, 0, 0, 0, "单向限价反手 反手价=3450 追价=1跳 反多"},
      {1, 2, Rb({"3550", "", ""}, 1), Market(3500), 4, 3500, 3550, 0, 0, 0, "单向限价反手 反手价=3550 追价=1跳 反空"},
      {2, 1, Rb({"3600", "3400", ""}, 2), Market(3500), 0, 3500, 3600, 3400, 0, 0,
       "突破顺势开仓 开多价=3600 开空价=3400 追价=1跳"},
      {3, 2, Rb({"3600", "3400", ""}, 3), Market(3500), 0, 3500, 3600, 3400, 0, 0,
       "突破反向开仓 开空价=3600 开多价=3400 追价=1跳"},
      {4, 1, Rb({"3400", "3600", ""}, 4), Market(3500), 2, 3500, 3400, 3600, 0, 0,
       "双向限制盈损 止盈价=3400 止损价=3600 追价=1跳 平空"},
      {4, 2, Rb({"3600", "3400", ""}, 4), Market(3500), 4, 3500, 3600, 3400, 0, 0,
       "双向限制盈损 止盈价=3600 止损价=3400 追价=1跳 平多"},
      {5, 1, Rb({"20", "10", "对手价"}, 5), Market(3500, 3501, 3499), 3, 3501, 20, 10, 3501, 0,
       "开仓自带盈损 止盈跳数=20 止损跳数=10 开仓=对手价 追价=1跳 开多"},
      {5, 2, Rb({"20", "10", "3510"}, 5), Market(3500, 3501, 3499), 1, 3499, 20, 10, 3510, 0,
       "开仓自带盈损 止盈跳数=20 止损跳数=10 开仓=3510 追价=1跳 开空"},
      {6, 2, Rb({"3600", "3500", "2"}, 6), Market(3550), 4, 3550, 3600, 3500, 3500, 2,
       "梯级自动盈损 目标价=3600 止损价=3500 追价=1跳 梯级=2 平多"},
      {7, 1, Timed(11, 0, 0), Market(3500), 3, 3500, trigger, 0, 0, 0,
       "预定时间发送 时间日期=2026-12-28 11:00:00 追价=1跳 开多"},
      {7, 2, Timed(11, 0, 0, false, true), Market(3500), 4, 3500, trigger, 0, 0, 0,
       "预定时间发送 时间日期=2026-12-28 11:00:00 追价=1跳 平多"},
      {7, 1, Timed(11, 0, 0, false, true), Market(3500), 2, 3500, trigger, 0, 0, 0,
       "预定时间发送 时间日期=2026-12-28 11:00:00 追价=1跳 平空"},
      {7, 2, Timed(11, 0, 0, true, true), Market(3500), 1, 3500, trigger, 0, 0, 0,
       "预定时间发送 时间日期=2026-12-28 11:00:00 追价=1跳 开空"},
  };
  for (const Row& r : rows) {
    const ConditionOrder order = ConditionOrder_Build(r.kind, r.in, r.side, r.market);
    // ASSERT ends the test here, so the fields of an order that was not filed are never compared;
    // the message then tells why.
    ASSERT_EQ(order.kind, ConditionOrder::Kind::Filed) << r.memo << ": " << order.message;
    EXPECT_EQ(order.tv.conditionType, r.kind) << r.memo;
    EXPECT_EQ(order.tv.tradeDirection, r.direction) << r.memo;
    EXPECT_EQ(order.tv.price, r.price) << r.memo;
    EXPECT_EQ(order.tv.dVar1, r.dVar1) << r.memo;
    EXPECT_EQ(order.tv.dVar2, r.dVar2) << r.memo;
    EXPECT_EQ(order.tv.dVar3, r.dVar3) << r.memo;
    EXPECT_EQ(order.tv.dVar4, r.dVar4) << r.memo;
    EXPECT_EQ(order.tv.strMemo, r.memo);
    EXPECT_EQ(order.tv.strCode, "rb2505");
    EXPECT_EQ(order.tv.strCodeChName, "螺纹钢2505");
    // Volume 2 and one chase tick come from the defaults in Rb.
    EXPECT_EQ(order.tv.vol, 2);
    EXPECT_EQ(order.tv.addPrice, 1);
  }
}

// A last price of 0 lies below both breakout prices and so fails the range test. The reversal, the
// timed order and the opening with exits do not compare the last price with their inputs, so they
// file with price 0.
TEST(ConditionWindows, BeforeAnyQuoteBreakoutsRefuseAndTheOthersFileAtZero) {
  // Both price orders are tried because the message names the two prices in a different order for
  // each.
  for (const auto& prices : {std::array<std::string, 3>{"3600", "3400", ""}, {"3400", "3600", ""}}) {
    for (int kind : {2, 3}) {
      const ConditionOrder order = ConditionOrder_Build(kind, Rb(prices, kind), 1, Market(0, 0, 0, 1));
      ASSERT_EQ(order.kind, ConditionOrder::Kind::Refused);
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // prefix test. One digit in the market gives "0.0".
      EXPECT_EQ(order.message.rfind("现价=0.0，", 0), 0u) << order.message;
    }
  }
  const ConditionOrder reversal = ConditionOrder_Build(1, Rb({"3450", "", ""}, 1), 1, Market(0));
  ASSERT_EQ(reversal.kind, ConditionOrder::Kind::Filed);
  EXPECT_EQ(reversal.tv.price, 0);
  // Ten o'clock is the current second, so the time check passes and only the missing price is
  // under test.
  const ConditionOrder timed = ConditionOrder_Build(7, Timed(10, 0, 0), 1, Market(0));
  ASSERT_EQ(timed.kind, ConditionOrder::Kind::Filed);
  EXPECT_EQ(timed.tv.price, 0);
  // 6500 at the counter price before any quote.
  const ConditionOrder open = ConditionOrder_Build(5, Rb({"20", "10", "对手价"}, 5), 1, Market(0));
  ASSERT_EQ(open.kind, ConditionOrder::Kind::Filed);
  EXPECT_EQ(open.tv.price, 0);
  // The opening price follows the counter price, which is 0 as well while there is no ask.
  EXPECT_EQ(open.tv.dVar3, 0);
}

// The bounds are inclusive: 3400 and 3600 file here, while the refusal table turns down 3399 and
// 3601.
TEST(ConditionWindows, BreakoutBoundsAndOrder) {
  // The last price on either bound passes; 开多价 below 开空价 passes between them.
  for (double last : {3400.0, 3600.0, 3500.0}) {
    EXPECT_EQ(ConditionOrder_Build(2, Rb({"3600", "3400", ""}, 2), 1, Market(last)).kind,
              ConditionOrder::Kind::Filed)
        << last;
    EXPECT_EQ(ConditionOrder_Build(3, Rb({"3400", "3600", ""}, 3), 1, Market(last)).kind,
              ConditionOrder::Kind::Filed)
        << last;
  }
  // The two prices are kept as typed and not sorted, so dVar1 holds the lower 3400 and the memo
  // lists it first.
  const ConditionOrder low = ConditionOrder_Build(2, Rb({"3400", "3600", ""}, 2), 1, Market(3500));
  ASSERT_EQ(low.kind, ConditionOrder::Kind::Filed);
  EXPECT_EQ(low.tv.strMemo, "突破顺势开仓 开多价=3400 开空价=3600 追价=1跳");
  EXPECT_EQ(low.tv.dVar1, 3400);
  EXPECT_EQ(low.tv.dVar2, 3600);
}

// Live, only a time before now is refused; playback drops that test altogether.
TEST(ConditionWindows, TimedAcceptsTheCurrentSecondAndAnyTimeInPlayback) {
  EXPECT_EQ(ConditionOrder_Build(7, Timed(10, 0, 0), 1, Market(3500)).kind, ConditionOrder::Kind::Filed);
  EXPECT_EQ(ConditionOrder_Build(7, Timed(9, 59, 59), 1, Market(3500)).message, "预定时间已过！");
  ConditionMarket playback = Market(3500);
  playback.playback = true;
  // Even a time a year back has to file once the playback flag is set.
  ConditionInputs lastYear = Timed(9, 0, 0);
  lastYear.year = 2025;
  const ConditionOrder old = ConditionOrder_Build(7, lastYear, 1, playback);
  ASSERT_EQ(old.kind, ConditionOrder::Kind::Filed);
  // From 28 December 2025 to 28 December 2026 there is no 29 February, hence 365 days, and 9:00 is
  // one hour before kNow.
  EXPECT_EQ(old.tv.dVar1, static_cast<double>(kNow - 3600 - 365 * 86400));
}

// A side left empty shows as 无 in the memo, is stored as 0 and sets no bound, so the last price is
// held against the other side only.
TEST(ConditionWindows, TwoSidedExitWithOneSideOnly) {
  struct Row {
    int side;
    std::array<std::string, 3> texts;
    double last;
    const char* memo;  // "" refused
  };
  // On side 1 the stop-loss is the upper bound and the take-profit the lower one; on side 2 they
  // change places. That is why 3000 passes with only a stop-loss of 3600 on side 1, and 3399 fails
  // with only a stop-loss of 3400 on side 2.
  const Row rows[] = {
      // only 止损价 on the buy side: at or below it
      {1, {"", "3600", ""}, 3600, "双向限制盈损 止盈价=无 止损价=3600 追价=1跳 平空"},
      {1, {"", "3600", ""}, 3000, "双向限制盈损 止盈价=无 止损价=3600 追价=1跳 平空"},
      // only 止盈价 on the buy side, only 止损价 on the sell side (not set = no test)
      {1, {"3400", "", ""}, 3500, "双向限制盈损 止盈价=3400 止损价=无 追价=1跳 平空"},
      {2, {"", "3400", ""}, 3500, "双向限制盈损 止盈价=无 止损价=3400 追价=1跳 平多"},
      {2, {"3600", "", ""}, 3600, "双向限制盈损 止盈价=3600 止损价=无 追价=1跳 平多"},
      {1, {"3400", "", ""}, 3399, ""},
      {2, {"", "3400", ""}, 3399, ""},
  };
  for (const Row& r : rows) {
    const ConditionOrder order = ConditionOrder_Build(4, Rb(r.texts, 4), r.side, Market(r.last));
    if (std::string(r.memo).empty()) {
      EXPECT_EQ(order.kind, ConditionOrder::Kind::Refused) << r.last;
      continue;
    }
    ASSERT_EQ(order.kind, ConditionOrder::Kind::Filed) << r.memo << ": " << order.message;
    EXPECT_EQ(order.tv.strMemo, r.memo);
    // The expected value comes from the same reader as the input, so an empty text stands for 0.
    EXPECT_EQ(order.tv.dVar1, OrderText_ToDouble(r.texts[0]));
    EXPECT_EQ(order.tv.dVar2, OrderText_ToDouble(r.texts[1]));
  }
  // The volume spin of the two-sided and the reversal window reaches 0; filing then is refused.
  EXPECT_EQ(ConditionWindow_VolumeMin(4), 0);
  EXPECT_EQ(ConditionWindow_VolumeMin(1), 0);
  for (int kind : {2, 3, 5, 6, 7, 8}) EXPECT_EQ(ConditionWindow_VolumeMin(kind), 1) << kind;
  // The zero that the spin allows is caught when the order is built.
  EXPECT_EQ(ConditionOrder_Build(4, Rb({"", "3600", ""}, 4, "0"), 1, Market(3500)).message, "请输入合约手数！");
}

// A distance above 500 ticks yields a Question in place of a filed order; exactly 500 still files.
TEST(ConditionWindows, OpenWithExitsAsksAboveFiveHundredTicks) {
  FakeOrderTradePort trade;
  FakeOrderClockPort clock;
  OrderRoute route(trade, clock);
  // The first set exceeds the threshold by take-profit, the second by stop-loss, so either one
  // alone must raise the question. 500.5 shows that the comparison is made on the decimal value.
  for (const auto& texts : {std::array<std::string, 3>{"600", "5", "对手价"}, {"5", "500.5", "对手价"}}) {
    const ConditionOrder asked = ConditionOrder_Build(5, Rb(texts, 5), 1, Market(3500, 3501, 3499));
    ASSERT_EQ(asked.kind, ConditionOrder::Kind::Question);
    EXPECT_EQ(asked.message, "止盈或止损跳数大于500点，请确认是否正确");
    // The order behind the question already has its fields filled in.
    EXPECT_EQ(asked.tv.dVar1, OrderText_ToDouble(texts[0]));
  }
  EXPECT_EQ(ConditionOrder_Build(5, Rb({"500", "5", "对手价"}, 5), 1, Market(3500, 3501, 3499)).kind,
            ConditionOrder::Kind::Filed);
  // Empty 止盈跳数 with 止损跳数 5: no take-profit, "无" in the description.
  const ConditionOrder loss = ConditionOrder_Build(5, Rb({"", "5", "对手价"}, 5), 2, Market(3500, 3501, 3499));
  ASSERT_EQ(loss.kind, ConditionOrder::Kind::Filed);
  EXPECT_EQ(loss.tv.dVar1, 0);
  EXPECT_EQ(loss.tv.dVar2, 5);
  EXPECT_EQ(loss.tv.strMemo, "开仓自带盈损 止盈跳数=无 止损跳数=5 开仓=对手价 追价=1跳 开空");
  // Side 2 opens short, so the counter price is the bid.
  EXPECT_EQ(loss.tv.price, 3499);
}

// The step is a price distance that must not be 0, and a last price equal to the target still
// counts as inside the range.
TEST(ConditionWindows, LadderStepRules) {
  // One tick as the step with the target at the last price.
  const ConditionOrder atTarget = ConditionOrder_Build(6, Rb({"3550", "3600", "1"}, 6), 1, Market(3550));
  ASSERT_EQ(atTarget.kind, ConditionOrder::Kind::Filed) << atTarget.message;
  const ConditionOrder buy = ConditionOrder_Build(6, Rb({"3500", "3600", "1"}, 6), 1, Market(3550));
  ASSERT_EQ(buy.kind, ConditionOrder::Kind::Filed);
  EXPECT_EQ(buy.tv.tradeDirection, 2);
  // Cuts off as many bytes as the expected word has, so this checks that the memo ends with the
  // direction.
  EXPECT_EQ(buy.tv.strMemo.substr(buy.tv.strMemo.size() - std::string("平空").size()), "平空");
  // A chosen contract writes one tick; stepping down from it keeps it.
  const ConditionWindowTexts chosen = ConditionWindow_ContractTexts(6, ConditionWindow_StartTexts(6), 0.2, 1, true);
  EXPECT_EQ(chosen.texts[2], "0.2");
  EXPECT_EQ(chosen.texts[0], "");
  // In units of 0.1 the tick is 2 and the text is 2. Down gives 0, which the ladder flag lifts
  // back to one tick, "0.2"; up gives 4, "0.4".
  EXPECT_EQ(PriceStepper(0.2, 1).StepPrice(chosen.texts[2], -1, true), "0.2");
  EXPECT_EQ(PriceStepper(0.2, 1).StepPrice(chosen.texts[2], 1, true), "0.4");
  // After a kind switch the step reads "0" until a contract is set.
  EXPECT_EQ(ConditionWindow_StartTexts(6).texts[2], "0");
  // Taking the step from the start texts shows that a window without a contract's tick cannot file
  // a ladder.
  ConditionInputs switched = Rb({"3500", "3600", ConditionWindow_StartTexts(6).texts[2]}, 6);
  EXPECT_EQ(ConditionOrder_Build(6, switched, 1, Market(3550)).message, "梯级不能为0！");
}

// The start texts already hold a price the builder accepts, so the empty strategy choice is the
// first thing it stops at, on either side.
TEST(ConditionWindows, TrailingStopsAtItsEmptyStrategyCombo) {
  for (int side : {1, 2}) {
    const ConditionInputs in = Rb(ConditionWindow_StartTexts(8).texts, 8);
    EXPECT_EQ(ConditionOrder_Build(8, in, side, Market(3500, 3501, 3499)).message, "请选择策略！");
  }
}

// Follows the windows' texts through opening, setting a contract and switching to another kind.
TEST(ConditionWindows, StartContractAndKindSwitch) {
  // Fresh windows: empty prices; 6500 at the counter price with "市价" ticked.
  for (int kind : {1, 2, 3, 4, 7}) {
    const ConditionWindowTexts start = ConditionWindow_StartTexts(kind);
    EXPECT_EQ(start.texts, (std::array<std::string, 3>{"", "", ""})) << kind;
    EXPECT_FALSE(start.marketBox);
  }
  EXPECT_EQ(ConditionWindow_StartTexts(5).texts[2], "对手价");
  EXPECT_TRUE(ConditionWindow_StartTexts(5).marketBox);
  // A contract set empties the prices; 6500 writes "对手价" again, a pick ticks its box.
  ConditionWindowTexts typed;
  // All three fields are filled, so what a contract change clears and what it keeps can both be
  // seen.
  typed.texts = {"3600", "3400", "3500"};
  EXPECT_EQ(ConditionWindow_ContractTexts(4, typed, 1, 0, false).texts, (std::array<std::string, 3>{"", "", ""}));
  // The timed window has no prices to clear, so its texts come back unchanged.
  EXPECT_EQ(ConditionWindow_ContractTexts(7, typed, 1, 0, false).texts, typed.texts);
  const ConditionWindowTexts followed = ConditionWindow_ContractTexts(5, typed, 1, 0, false);
  EXPECT_EQ(followed.texts, (std::array<std::string, 3>{"", "", "对手价"}));
  // The last argument says whether the contract was picked by the user: with the same texts, false
  // leaves the box off and true ticks it.
  EXPECT_FALSE(followed.marketBox);
  EXPECT_TRUE(ConditionWindow_ContractTexts(5, typed, 1, 0, true).marketBox);

  // A kind switch carries contract, volume, chase ticks and locks; the return kind stays.
  OrderDlgState state;
  // Nine is a marker set beforehand. It must still be there after saving, which shows that
  // ConditionWindow_SaveState does not touch the return kind.
  state.returnKind = 9;
  state.automaticSelection = 0;
  ConditionWindow_SaveState(state, ContractPair{"rb2505", "螺纹钢2505"}, true, true, "3", "2");
  EXPECT_TRUE(state.valid);
  EXPECT_EQ(state.code, "rb2505");
  EXPECT_EQ(state.name, "螺纹钢2505");
  EXPECT_TRUE(state.contractLocked);
  EXPECT_TRUE(state.volumeLocked);
  // The volume is stored as a number, while the chase ticks stay text.
  EXPECT_EQ(state.volume, 3);
  EXPECT_EQ(state.slippageText, "2");
  EXPECT_EQ(state.returnKind, 9);

  // Choosing the window's own kind, or nothing, stays where it is. Kind 0 is a real choice and
  // does switch, so it must not be mistaken for "no selection".
  EXPECT_FALSE(ConditionWindow_SwitchesKind(4, 4));
  EXPECT_FALSE(ConditionWindow_SwitchesKind(4, OrderKinds::kNoSelection));
  EXPECT_TRUE(ConditionWindow_SwitchesKind(4, 0));
  EXPECT_TRUE(ConditionWindow_SwitchesKind(8, 7));
}

// A filed order still has to pass the run status on its way out. Statuses 2 and 3 block it in
// environment 2 only, so status 3 in environment 1 goes through.
TEST(ConditionWindows, FilingPassesTheRunStatusGuard) {
  const ConditionOrder order = ConditionOrder_Build(2, Rb({"3600", "3400", ""}, 2), 1, Market(3500));
  ASSERT_EQ(order.kind, ConditionOrder::Kind::Filed);
  struct Row {
    int env, status;
    const char* refusal;
  };
  for (const Row& r : {Row{2, 2, "已禁止开仓，请和管理员联系"}, Row{2, 3, "已禁止交易，请和管理员联系"},
                       Row{2, 1, ""}, Row{1, 3, ""}}) {
    // Fresh fakes for each row keep the recorded orders at zero, so the counts below belong to
    // that row alone.
    FakeOrderTradePort trade;
    FakeOrderClockPort clock;
    trade.env = r.env;
    trade.runStatus = r.status;
    OrderRoute route(trade, clock);
    // The route takes the order by non-const reference, so each row sends its own copy.
    TradeVar tv = order.tv;
    EXPECT_EQ(route._TradeConditionOrder(tv), r.refusal);
    // A refusal must stop the order before the port: nothing may be recorded, not just a message
    // returned.
    EXPECT_EQ(trade.conditions.size(), std::string(r.refusal).empty() ? 1u : 0u);
    // Condition orders must not leak onto the road of plain orders.
    EXPECT_TRUE(trade.orders.empty());
  }
}

}  // namespace
