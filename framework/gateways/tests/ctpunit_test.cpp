// The CTP gateway's rules that need no front: prices, directions, the login's
// order reference, order times, result texts, and the order states and trades
// that become fill messages, fed in as the library would call them.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/timeutil.h"
#include "gateways/ctp/ctp_trader.h"
#include "gateways/ctp/ctp_trader_spi.h"
#include "testing/suite_test.h"
#include "tradeapi/records.h"

namespace {

template <std::size_t N>
void Set(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::memcpy(field, text.c_str(), text.size() + 1);
}

struct Received {
  std::vector<TradeRspMsg> list;
  TradeMsgCallBack Receiver() {
    return [this](const TradeRspMsg* m) { list.push_back(*m); };
  }
};

}  // namespace

TEST(CtpRules, RoundPriceHalvesAwayFromZero) {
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
  EXPECT_EQ(CTPTraderSpi::CalMaxOrderRef("12", 100, 1), 118);
  EXPECT_EQ(CTPTraderSpi::CalMaxOrderRef("", 100, 1), 106);
  EXPECT_EQ(CTPTraderSpi::CalMaxOrderRef("2147483000", INT_MAX, 7),
            2147483000LL + 2147483647LL + 7 + 5);
  EXPECT_EQ(CTPTraderSpi::CalMaxOrderRef("5", -2000000000, 1), 5LL - 2000000000 + 1 + 5);
}

TEST(CtpRules, OrderTimesTooFarAheadShowTheClock) {
  suitetest::TempInstallDir install;
  const TimeValue insert = Time_MakeLocal(2025, 5, 16, 9, 10, 0);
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
    FillOrderMsg(order, msg, c.now);
    EXPECT_EQ(msg.tradeTime, insert);
    EXPECT_EQ(msg.strTradeTime, Time_TimeToString(c.shown, 0)) << c.now - insert;
  }
}

TEST(CtpRules, ResultTextsReplaceTheBrokersForKnownCodes) {
  suitetest::TempInstallDir install;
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
  struct Event {
    char status;  // order state; 0 for a trade
    int volume;   // traded lots of the state, or the trade's lots
  };
  struct Out {
    int type, realTradeVolume, tradedVolume, surplusVolume;
  };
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
      if (e.status) {
        CThostFtdcOrderField order{};
        Set(order.InstrumentID, "rb2505");
        Set(order.ExchangeID, "SHFE");
        Set(order.OrderRef, "120");
        Set(order.OrderSysID, "77");
        order.Direction = '1';
        order.CombOffsetFlag[0] = '3';
        order.LimitPrice = 3500;
        order.VolumeTotalOriginal = 3;
        order.VolumeTraded = e.volume;
        order.VolumeTotal = e.status == '5' ? 0 : 3 - e.volume;
        order.OrderStatus = e.status;
        order.OrderSubmitStatus = e.status == 'a' ? '0' : '3';
        spi.OnRtnOrder(&order);
      } else {
        CThostFtdcTradeField trade{};
        Set(trade.InstrumentID, "rb2505");
        Set(trade.ExchangeID, "SHFE");
        Set(trade.OrderRef, "120");
        Set(trade.OrderSysID, "77");
        Set(trade.TradeID, "T" + std::to_string(e.volume));
        trade.Direction = '1';
        trade.OffsetFlag = '3';
        trade.Price = 3498;
        trade.Volume = e.volume;
        Set(trade.TradeDate, "20250516");
        Set(trade.TradeTime, "09:10:00");
        spi.OnRtnTrade(&trade);
      }
    }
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
  CTPTraderSpi spi([&](const TradeRspMsg* m) {
    if (m->rspMsgType == MSG_Qry_BF_Record) lists.push_back(*static_cast<const std::vector<BankTransferRecord>*>(m->pData));
  });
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
  spi.OnRspQryTransferSerial(&last, nullptr, 1, true);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(lists[0][i].strDirection, cases[i].direction) << cases[i].tradeCode;
}
