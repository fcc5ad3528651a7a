// The CTP gateway's rules that need no front: prices, directions, the login's
// order reference, order times, result texts, and the order states and trades
// that become fill messages, fed in as the library would call them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "gateways/ctp/ctp_trader.h"
#include "gateways/ctp/ctp_trader_spi.h"
#include "testing/suite_test.h"
#include "tradeapi/records.h"

namespace {

// The array size N is deduced from the field, so the text is checked against the room it really
// has, with one place left for the closing zero: a field of 9 takes "20250516" and no more. A
// failed ASSERT_LT records the failure and leaves Set, not the calling test.
template <std::size_t N>
void Set(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::memcpy(field, text.c_str(), text.size() + 1);
}

// Keeps a copy of each message for the checks after the call. The receiver holds a pointer to this
// object, so it must stay where it is and outlive the spi; the tests declare it first for that
// reason.
struct Received {
  std::vector<TradeRspMsg> list;
  TradeMsgCallBack Receiver() {
    return [this](const TradeRspMsg* m) { list.push_back(*m); };
  }
};

}  // namespace

TEST(CtpRules, RoundPriceHalvesAwayFromZero) {
  // 0.0625 and 10.125 are exact in binary, so they are true halves: 62.5 thousandths become 63,
  // and -62.5 become -63. 3512.4999 at three decimals is 3512499.9 thousandths, which round up to
  // 3512.5. The comparison is exact, so the result must be the double nearest to the decimal.
  const struct {
    double value;
    int decimals;
    double rounded;
  } cases[] = {
      {3512.4999, 3, 3512.5}, {0.0625, 3, 0.063}, {-0.0625, 3, -0.063}, {10.125, 2, 10.13},
      {-10.125, 2, -10.13},   {3500, 3, 3500},    {0.0624, 3, 0.062},   {0, 3, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundPrice(c.value, c.decimals), c.rounded) << c.value;
}

TEST(CtpRules, TradeDirectionOfDirectionAndOffset) {
  // Direction '0' buys and '1' sells; offset '0' opens, and '1', '3' and '4' close, close today
  // and close yesterday. All three ways to close give one code, 4 for a sale and 2 for a purchase.
  // Other offsets give 0, as do fields left unset.
  const struct {
    char direction, offset;
    int code;
  } cases[] = {
      {'0', '0', 3}, {'1', '0', 1}, {'1', '1', 4}, {'1', '3', 4}, {'1', '4', 4},
      {'0', '1', 2}, {'0', '3', 2}, {'0', '4', 2}, {'0', '2', 0}, {'1', '5', 0}, {'\0', '\0', 0},
  };
  suitetest::TempInstallDir install;
  for (const auto& c : cases)
    EXPECT_EQ(CalTradeDirection(c.direction, c.offset), c.code) << c.direction << c.offset;
}

TEST(CtpRules, LoginReferenceIsComputedInSixtyFourBits) {
  // The reference is the last one used plus session, front and 5: 12 + 100 + 1 + 5 = 118. An empty
  // text counts as 0, which gives 106.
  EXPECT_EQ(CTPTraderSpi::CalMaxOrderRef("12", 100, 1), 118);
  EXPECT_EQ(CTPTraderSpi::CalMaxOrderRef("", 100, 1), 106);
  // The sum is 4294966659, beyond the range of int, so the terms must be widened before they are
  // added.
  EXPECT_EQ(CTPTraderSpi::CalMaxOrderRef("2147483000", INT_MAX, 7),
            2147483000LL + 2147483647LL + 7 + 5);
  // A session number may be negative and is added with its sign: 5 - 2000000000 + 1 + 5 =
  // -1999999989.
  EXPECT_EQ(CTPTraderSpi::CalMaxOrderRef("5", -2000000000, 1), 5LL - 2000000000 + 1 + 5);
}

TEST(CtpRules, LoginReferenceSaturatesAtTheEndsOfSixtyFourBits) {
  const long long most = LLONG_MAX, least = LLONG_MIN;
  // Both ends are tried on the limit and one step to either side where that matters. At the top,
  // ...800 + 1 + 1 + 5 is exactly LLONG_MAX, and one more must stay there. At the bottom the front
  // of -5 cancels the fixed 5, so session -8 lands on LLONG_MIN, -9 would pass it and is held, and
  // -7 gives least + 1. Signed overflow is undefined in C++, so the limit must be tested before
  // adding.
  const struct {
    const char* maxOrderRef;
    int sessionId, frontId;
    long long reference;
  } cases[] = {
      {"9223372036854775800", 1, 1, most},  // 7 more: exactly the end
      {"9223372036854775801", 1, 1, most},
      {"9223372036854775807", INT_MAX, INT_MAX, most},
      {"99999999999999999999999", 1, 1, most},  // beyond 64 bits as text
      {"-9223372036854775808", INT_MIN, INT_MIN, least},
      {"-9223372036854775800", -8, -5, least},  // 8 less: exactly the end
      {"-9223372036854775800", -9, -5, least},
      {"-9223372036854775800", -7, -5, least + 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CTPTraderSpi::CalMaxOrderRef(c.maxOrderRef, c.sessionId, c.frontId), c.reference) << c.maxOrderRef;
}

TEST(CtpRules, OrderTimesTooFarAheadShowTheClock) {
  suitetest::TempInstallDir install;
  const TimeValue insert = Time_MakeLocal(2025, 5, 16, 9, 10, 0);
  // The insert time may lie up to 600 seconds ahead of the clock. At 600 it is still shown, at 601
  // the clock's own time replaces it. An order an hour old keeps its insert time: only the future
  // is limited.
  const struct {
    TimeValue now;
    TimeValue shown;
  } cases[] = {
      {insert, insert}, {insert - 600, insert}, {insert - 601, insert - 601}, {insert + 3600, insert},
  };
  for (const auto& c : cases) {
    CThostFtdcOrderField order{};
    Set(order.InsertDate, "20250516");
    Set(order.InsertTime, "09:10:00");
    TradeRspMsg msg;
    // The clock is passed in, so the limit can be tested to the second without waiting.
    FillOrderMsg(order, msg, c.now);
    // Just the text for display is replaced; tradeTime keeps the insert time in all four cases.
    EXPECT_EQ(msg.tradeTime, insert);
    EXPECT_EQ(msg.strTradeTime, Time_TimeToString(c.shown, 0)) << c.now - insert;
  }
}

TEST(CtpRules, ResultTextsReplaceTheBrokersForKnownCodes) {
  suitetest::TempInstallDir install;
  // Code 0 on MSG_LOGIN_FAIL means success and delivers nothing, while MSG_IMPORT_MSG is delivered
  // with any of the codes tried here and returns true. A code without a text of its own, such as
  // 15, passes the broker's text through.
  const struct {
    int type, code;
    bool ok;
    const char* text;  // nullptr: nothing delivered
  } cases[] = {
      {MSG_LOGIN_FAIL, 0, true, nullptr},
      {MSG_LOGIN_FAIL, 3, false, "CTP : 不合法的登录.密码错误或者账户错误."},
      {MSG_LOGIN_FAIL, 90, false, "CTP交易服务器无法相应请求,请稍后重试或切换服务器"},
      {MSG_FRONT_DISCONNECTED, 4097, false, "CTP:断开链接"},
      {MSG_ORDER_FAILE, -3, false, "每秒发送请求数量超限。"},
      {MSG_LOGIN_FAIL, 15, false, "the broker's"},
      {MSG_IMPORT_MSG, 0, true, "the broker's"},
      {MSG_IMPORT_MSG, 75, true, "the broker's"},
  };
  for (const auto& c : cases) {
    Received got;
    CTPTraderSpi spi(got.Receiver());
    spi.SetLoginValues({"tcp://x", "9999", "u1", "pw", "", "", ""});
    EXPECT_EQ(spi.CTPResultInfo(c.type, c.code, "the broker's", "test"), c.ok) << c.code;
    // For a silent case an empty list is the whole check; going on would index a message that is
    // not there.
    if (!c.text) {
      EXPECT_TRUE(got.list.empty()) << c.code;
      continue;
    }
    ASSERT_EQ(got.list.size(), 1u) << c.code;
    EXPECT_EQ(got.list[0].rspMsgType, c.type);
    EXPECT_EQ(got.list[0].strMsg, c.text);
    EXPECT_EQ(got.list[0].strUserId, "u1");
  }
}

// Order states and trades in the orders a front may send them, and the messages they give.
TEST(CtpRules, EveryTradeBecomesOneFillMessage) {
  // One step of what the front sends. The status decides which of the library's two call-backs is
  // used, and 0 can stand for a trade because the states are printable characters.
  struct Event {
    char status;  // order state; 0 for a trade
    int volume;   // traded lots of the state, or the trade's lots
  };
  // The part of a message that differs between the cases; the fields that are the same for all of
  // them are checked directly in the loop.
  struct Out {
    int type, realTradeVolume, tradedVolume, surplusVolume;
  };
  // In these rows the traded total is the larger of what the state reported and what the trades
  // add up to. With a state of 3 lots and then trades of 1 and 2, both fills show 3 traded and 0
  // left, with their own lots in realTradeVolume. When a trade of 3 comes before its state, the
  // fill already shows 3 and 0. A trade after the cancellation still gives its fill, with nothing
  // left over.
  const struct {
    const char* name;
    std::vector<Event> events;
    std::vector<Out> messages;
  } cases[] = {
      {"state then trade", {{'a', 0}, {'3', 0}, {'0', 3}, {0, 3}}, {{5, 0, 0, 3}, {7, 0, 0, 3}, {7, 0, 3, 0}, {9, 3, 3, 0}}},
      {"two trades after one state", {{'0', 3}, {0, 1}, {0, 2}}, {{7, 0, 3, 0}, {9, 1, 3, 0}, {9, 2, 3, 0}}},
      {"trade before its state", {{'3', 0}, {0, 3}, {'0', 3}}, {{7, 0, 0, 3}, {9, 3, 3, 0}, {7, 0, 3, 0}}},
      {"partly traded", {{'1', 1}, {0, 1}, {'0', 3}, {0, 2}}, {{7, 0, 1, 2}, {9, 1, 1, 2}, {7, 0, 3, 0}, {9, 2, 3, 0}}},
      {"no state at all", {{0, 2}}, {{9, 2, 2, 0}}},
      {"cancelled after a part", {{'1', 1}, {'5', 1}, {0, 1}}, {{7, 0, 1, 2}, {11, 0, 1, 0}, {9, 1, 1, 0}}},
  };
  suitetest::TempInstallDir install;
  for (const auto& c : cases) {
    Received got;
    CTPTraderSpi spi(got.Receiver());
    spi.SetLoginValues({"tcp://x", "9999", "u1", "pw", "", "", ""});
    for (const Event& e : c.events) {
      // Order and trade share the reference 120 and the system number 77, which is how the two are
      // brought together.
      if (e.status) {
        CThostFtdcOrderField order{};
        Set(order.InstrumentID, "rb2505");
        Set(order.ExchangeID, "SHFE");
        Set(order.OrderRef, "120");
        Set(order.OrderSysID, "77");
        order.Direction = '1';
        // Direction '1' with offset '3' is a sale closing today's lots, hence direction 4 and
        // isCloseToday in every message below.
        order.CombOffsetFlag[0] = '3';
        order.LimitPrice = 3500;
        order.VolumeTotalOriginal = 3;
        order.VolumeTraded = e.volume;
        // A cancelled order has nothing open any more, whatever was traded. With 1 lot of 3
        // traded, state '1' leaves 2 and state '5' leaves 0.
        order.VolumeTotal = e.status == '5' ? 0 : 3 - e.volume;
        order.OrderStatus = e.status;
        // The first state of an order is still being submitted ('0'); the later ones were accepted
        // ('3').
        order.OrderSubmitStatus = e.status == 'a' ? '0' : '3';
        spi.OnRtnOrder(&order);
      } else {
        CThostFtdcTradeField trade{};
        Set(trade.InstrumentID, "rb2505");
        Set(trade.ExchangeID, "SHFE");
        Set(trade.OrderRef, "120");
        Set(trade.OrderSysID, "77");
        // The lots make the trade number, so two trades in one case have different numbers and
        // neither is dropped as a repeat. The check below rebuilds the number from realTradeVolume
        // in the same way.
        Set(trade.TradeID, "T" + std::to_string(e.volume));
        trade.Direction = '1';
        trade.OffsetFlag = '3';
        // Differs from the order's limit of 3500, so a fill that took its price from the order
        // would be noticed.
        trade.Price = 3498;
        trade.Volume = e.volume;
        Set(trade.TradeDate, "20250516");
        Set(trade.TradeTime, "09:10:00");
        spi.OnRtnTrade(&trade);
      }
    }
    // Stops the test on a wrong count, because the loop below indexes both lists together.
    ASSERT_EQ(got.list.size(), c.messages.size()) << c.name;
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      const TradeRspMsg& m = got.list[i];
      const Out& want = c.messages[i];
      EXPECT_EQ(m.rspMsgType, want.type) << c.name << " #" << i;
      EXPECT_EQ(m.tradedVolume, want.tradedVolume) << c.name << " #" << i;
      EXPECT_EQ(m.surplusVolume, want.surplusVolume) << c.name << " #" << i;
      EXPECT_EQ(m.orderRef, 120) << c.name << " #" << i;
      EXPECT_EQ(m.strReportNo, "77") << c.name << " #" << i;
      EXPECT_EQ(m.direction, 4) << c.name << " #" << i;
      EXPECT_TRUE(m.isCloseToday) << c.name << " #" << i;
      // Lots, price, number and time of a trade exist for fills only; the realTradeVolume of 0 in
      // the other rows is not compared.
      if (want.type == MSG_TRADER) {
        EXPECT_EQ(m.realTradeVolume, want.realTradeVolume) << c.name << " #" << i;
        EXPECT_EQ(m.tradePrice, 3498) << c.name << " #" << i;
        EXPECT_EQ(m.strTradeNo, "T" + std::to_string(want.realTradeVolume)) << c.name << " #" << i;
        EXPECT_EQ(m.strTradeTime, "2025-05-16 09:10:00") << c.name << " #" << i;
        EXPECT_EQ(m.strCode, "rb2505") << c.name << " #" << i;
      }
    }
  }
}

TEST(CtpRules, TransferSerialDirectionFollowsTheTradeCode) {
  suitetest::TempInstallDir install;
  std::vector<std::vector<BankTransferRecord>> lists;
  // Copies the whole list while the call-back runs, so that each delivery can be inspected
  // afterwards.
  CTPTraderSpi spi([&](const TradeRspMsg* m) {
    if (m->rspMsgType == MSG_Qry_BF_Record) lists.push_back(*static_cast<const std::vector<BankTransferRecord>*>(m->pData));
  });
  // The direction needs the whole code: 202001 is bank to futures and 202002 futures to bank. A
  // different code, a shortened one and an empty one all give an empty text and not a guess.
  const struct {
    const char* tradeCode;
    const char* direction;
  } cases[] = {{"202001", "银行转期货"}, {"202002", "期货转银行"}, {"204002", ""}, {"", ""}, {"20200", ""}};
  for (const auto& c : cases) {
    CThostFtdcTransferSerialField serial{};
    Set(serial.TradeCode, c.tradeCode);
    spi.OnRspQryTransferSerial(&serial, nullptr, 1, false);
  }
  spi.OnRspQryTransferSerial(nullptr, nullptr, 1, true);  // no record: nothing delivered
  EXPECT_TRUE(lists.empty());
  CThostFtdcTransferSerialField last{};
  Set(last.TradeCode, "202001");
  // This last record is added and then everything gathered is delivered: the five from the loop
  // and this one make six. The empty end before it delivered nothing and also dropped nothing.
  spi.OnRspQryTransferSerial(&last, nullptr, 1, true);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(lists[0][i].strDirection, cases[i].direction) << cases[i].tradeCode;
}

namespace {

// The state of order 77 (ref 120, rb2505 on SHFE, 3 lots) with `traded` lots traded.
CThostFtdcOrderField OrderState(char status, int traded) {
  // The order is an opening purchase, and its three volumes agree: traded and open lots add up to
  // 3. The state itself is not checked against them, so the caller has to pass a status that fits.
  CThostFtdcOrderField order{};
  Set(order.InstrumentID, "rb2505");
  Set(order.ExchangeID, "SHFE");
  Set(order.OrderRef, "120");
  Set(order.OrderSysID, "77");
  order.Direction = '0';
  order.CombOffsetFlag[0] = '0';
  order.LimitPrice = 3500;
  order.VolumeTotalOriginal = 3;
  order.VolumeTraded = traded;
  order.VolumeTotal = 3 - traded;
  order.OrderStatus = status;
  order.OrderSubmitStatus = '3';
  return order;
}

// A trade of order 77, or of `sysId` on `exchange`.
CThostFtdcTradeField TradeOf(const std::string& tradeId, int volume, double price = 3498,
                             const std::string& exchange = "SHFE", const std::string& sysId = "77",
                             const std::string& code = "rb2505") {
  // The defaults make a trade that belongs to the order of OrderState. The reference stays 120 for
  // another system number too, so exchange and system number are what tell such trades apart.
  CThostFtdcTradeField trade{};
  Set(trade.InstrumentID, code);
  Set(trade.ExchangeID, exchange);
  Set(trade.OrderRef, "120");
  Set(trade.OrderSysID, sysId);
  Set(trade.TradeID, tradeId);
  trade.Direction = '0';
  trade.OffsetFlag = '0';
  trade.Price = price;
  trade.Volume = volume;
  Set(trade.TradeDate, "20250516");
  Set(trade.TradeTime, "09:10:00");
  return trade;
}

// A successful login on the given day. The trading day matters here: the record of delivered
// trades starts afresh when it changes. The account comes from SetLoginValues, which must be
// called first.
void LogInOn(CTPTraderSpi& spi, const char* tradingDay) {
  CThostFtdcRspUserLoginField login{};
  Set(login.TradingDay, tradingDay);
  Set(login.MaxOrderRef, "1");
  login.FrontID = 1;
  login.SessionID = 1;
  spi.OnRspUserLogin(&login, nullptr, 1, true);
}

// Reduces the messages to the fills, in the order received, as "SHFE|T1x1": exchange, trade number
// and lots.
std::vector<std::string> Fills(const Received& got) {
  std::vector<std::string> out;
  for (const auto& m : got.list)
    if (m.rspMsgType == MSG_TRADER) out.push_back(m.strExchangeId + "|" + m.strTradeNo + "x" + std::to_string(m.realTradeVolume));
  return out;
}

// Counts separate occurrences in the log of this install folder. The search moves on by the length
// of the text, so the text must not be empty. The path is the one the tests hand to
// File_SetLogFilePath.
std::size_t LogCount(const suitetest::TempInstallDir& install, const std::string& text) {
  const std::string log = install.read("system/error/formula.txt");
  std::size_t n = 0;
  for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
  return n;
}

}  // namespace

TEST(CtpRules, EachTradeIsDeliveredOnceATradingDay) {
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/formula.txt");
  // Shared, so that it outlives the first connection and can be handed to the next.
  auto delivered = std::make_shared<CTPDeliveredTrades>();
  Received got;
  {
    // The inner block destroys the first spi before the second is made, as on a reconnection.
    CTPTraderSpi spi(got.Receiver(), delivered);
    spi.SetLoginValues({"tcp://x", "9999", "u1", "pw", "", "", ""});
    LogInOn(spi, "20250516");
    CThostFtdcOrderField state = OrderState('3', 0);
    spi.OnRtnOrder(&state);
    // Four trades give three fills: the second T1 on SHFE is dropped and logged once, while T1 on
    // DCE passes because the exchange is part of what identifies a trade.
    for (CThostFtdcTradeField t : {TradeOf("T1", 1), TradeOf("T1", 1), TradeOf("T2", 1),
                                   TradeOf("T1", 1, 3498, "DCE", "78", "m2509")})  // another exchange's T1
      spi.OnRtnTrade(&t);
  }
  EXPECT_EQ(Fills(got), (std::vector<std::string>{"SHFE|T1x1", "SHFE|T2x1", "DCE|T1x1"}));
  EXPECT_EQ(LogCount(install, "成交重复"), 1u);

  // The gateway's next connection, same account and day: what was delivered stays delivered.
  CTPTraderSpi next(got.Receiver(), delivered);
  next.SetLoginValues({"tcp://x", "9999", "u1", "pw", "", "", ""});
  LogInOn(next, "20250516");
  CThostFtdcTradeField again = TradeOf("T2", 1);
  next.OnRtnTrade(&again);
  EXPECT_EQ(Fills(got).size(), 3u);
  EXPECT_EQ(LogCount(install, "成交重复"), 2u);

  // A new trading day numbers its trades afresh.
  LogInOn(next, "20250519");
  // The same T2 that was just dropped is delivered now, with no new connection: the new day alone
  // is enough.
  next.OnRtnTrade(&again);
  EXPECT_EQ(Fills(got).size(), 4u);
  // So does another account.
  next.SetLoginValues({"tcp://x", "9999", "u2", "pw", "", "", ""});
  LogInOn(next, "20250519");
  next.OnRtnTrade(&again);
  EXPECT_EQ(Fills(got).size(), 5u);
  // The record does not grow from day to day. It held three trades on the first day and starts
  // again with each new day or account, so just the last T2 is left.
  EXPECT_EQ(delivered->Size(), 1u);
  File_SetLogFilePath("");
}

TEST(CtpRules, TradesTheBooksCannotTakeAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  // An order of 3 lots with 2 delivered has 1 left, so a trade of 2 is refused and a trade of 1 is
  // taken. Prices are taken up to and including 1e9; infinities and NaN are refused as well.
  const struct {
    const char* name;
    int before;  // lots of order 77 (3 lots) delivered before
    std::string code;
    int volume;
    double price;
    bool refused;
  } cases[] = {
      {"no contract", 0, "", 1, 3498, true},
      {"more lots than the order", 0, "rb2505", 2147483647, 3498, true},
      {"more lots than are left", 2, "rb2505", 2, 3498, true},
      {"all that is left", 2, "rb2505", 1, 3498, false},
      {"no lots", 0, "rb2505", 0, 3498, true},
      {"lots below 0", 0, "rb2505", -1, 3498, true},
      {"an infinite price", 0, "rb2505", 1, inf, true},
      {"a price below minus infinity", 0, "rb2505", 1, -inf, true},
      {"a price that is not a number", 0, "rb2505", 1, std::nan(""), true},
      {"a price of 1e308", 0, "rb2505", 1, 1e308, true},
      {"a price just beyond the largest", 0, "rb2505", 1, 1.0000001e9, true},
      {"the largest price", 0, "rb2505", 1, 1e9, false},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so the log count starts at 0 and shows this case's refusal
    // alone.
    suitetest::TempInstallDir install;
    File_SetLogFilePath("system/error/formula.txt");
    Received got;
    CTPTraderSpi spi(got.Receiver());
    spi.SetLoginValues({"tcp://x", "9999", "u1", "pw", "", "", ""});
    // The state has to come first, since it tells the spi that the order has 3 lots. With lots
    // already traded it is '1', otherwise '3'.
    CThostFtdcOrderField state = OrderState(c.before ? '1' : '3', c.before);
    spi.OnRtnOrder(&state);
    if (c.before) {
      // Named T0, so the trade under test, T1, cannot be dropped as a repeat of it.
      CThostFtdcTradeField earlier = TradeOf("T0", c.before);
      spi.OnRtnTrade(&earlier);
    }
    const std::size_t fills = Fills(got).size();
    CThostFtdcTradeField t = TradeOf("T1", c.volume, c.price);
    // Replaces the code after the trade is built; in the first case the contract becomes empty
    // while the rest stays valid.
    Set(t.InstrumentID, c.code);
    spi.OnRtnTrade(&t);
    EXPECT_EQ(Fills(got).size(), fills + (c.refused ? 0 : 1)) << c.name;
    EXPECT_EQ(LogCount(install, "成交被拒绝"), c.refused ? 1u : 0u) << c.name;
    // A refused trade is not taken for delivered: the same trade done right still comes.
    if (c.refused) {
      // Keeps the number T1 and takes 1 lot at the default price, which fits every refused case,
      // even the one with a single lot left. If the refusal had marked T1 as delivered, this trade
      // would be lost.
      CThostFtdcTradeField right = TradeOf("T1", 1);
      spi.OnRtnTrade(&right);
      EXPECT_EQ(Fills(got).size(), fills + 1) << c.name;
    }
    File_SetLogFilePath("");
  }
  // Before its order state a trade may carry up to a million lots.
  suitetest::TempInstallDir install;
  Received got;
  CTPTraderSpi spi(got.Receiver());
  // No order state is sent here, so the order's size is unknown and the general limit applies.
  // 1000001 lots are refused and 1000000 are taken, which leaves one fill in the list.
  for (const int lots : {1000001, 1000000}) {
    CThostFtdcTradeField t = TradeOf("L" + std::to_string(lots), lots);
    spi.OnRtnTrade(&t);
  }
  EXPECT_EQ(Fills(got), std::vector<std::string>{"SHFE|L1000000x1000000"});
}
