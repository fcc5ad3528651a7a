// Trade records: the request's text form, fresh defaults, message and direction names.
#include "tradeapi/records.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>

namespace {

TradeVar Request(const std::string& code, const std::string& name, int direction, double price,
                 const std::string& memo, const std::string& var1, const std::string& var2) {
  TradeVar v;
  v.strCode = code;
  v.strCodeChName = name;
  v.tradeDirection = direction;
  v.vol = 3;
  v.price = price;
  v.addPrice = 2;
  v.tradeListType = 4;
  v.trade_price_type = 1;
  v.conditionType = 6;
  v.strMemo = memo;
  v.dVar1 = -1.25;
  v.dVar2 = 3500.5;
  v.dVar3 = 0;
  v.dVar4 = 1709514000;
  v.strVar1 = var1;
  v.strVar2 = var2;
  v.bIsValid = 0;
  v.createTime = 1709514000.25;
  v.drawOrderType = 3;
  return v;
}

void ExpectTextFieldsEqual(const TradeVar& a, const TradeVar& b) {
  EXPECT_EQ(a.strCode, b.strCode);
  EXPECT_EQ(a.strCodeChName, b.strCodeChName);
  EXPECT_EQ(a.tradeDirection, b.tradeDirection);
  EXPECT_EQ(a.vol, b.vol);
  EXPECT_DOUBLE_EQ(a.price, b.price);
  EXPECT_EQ(a.addPrice, b.addPrice);
  EXPECT_EQ(a.tradeListType, b.tradeListType);
  EXPECT_EQ(a.trade_price_type, b.trade_price_type);
  EXPECT_EQ(a.conditionType, b.conditionType);
  EXPECT_EQ(a.strMemo, b.strMemo);
  EXPECT_DOUBLE_EQ(a.dVar1, b.dVar1);
  EXPECT_DOUBLE_EQ(a.dVar2, b.dVar2);
  EXPECT_DOUBLE_EQ(a.dVar3, b.dVar3);
  EXPECT_DOUBLE_EQ(a.dVar4, b.dVar4);
  EXPECT_EQ(a.strVar1, b.strVar1);
  EXPECT_EQ(a.strVar2, b.strVar2);
  EXPECT_EQ(a.bIsValid, b.bIsValid);
  EXPECT_DOUBLE_EQ(a.createTime, b.createTime);
  EXPECT_EQ(a.drawOrderType, b.drawOrderType);
}

}  // namespace

TEST(TradeRecords, TextFormRoundTrips) {
  const TradeVar cases[] = {
      Request("", "", 0, 0, "", "", ""),
      Request("rb2505", "螺纹钢2505", 3, 3512.5, "手动开仓", "止盈", "条件二"),
      Request("IF2503", "沪深300", 1, -12.125, "策略A", "a b", "last"),
  };
  for (const TradeVar& original : cases) {
    SCOPED_TRACE(original.strCode);
    TradeVar back;
    back.policyId = 42;
    back.orderRef = 7;
    back.dAddPriceValue = 2.5;
    back.dQuoteTime = 99;
    back.strPolicyId = "keep";
    back.nHedgeFlag = 1;
    const std::string guid = back.strGuid;
    ASSERT_TRUE(back.FromText(original.ToText()));
    ExpectTextFieldsEqual(back, original);
    // Fields outside the text form keep their values.
    EXPECT_EQ(back.policyId, 42);
    EXPECT_EQ(back.orderRef, 7);
    EXPECT_EQ(back.dAddPriceValue, 2.5);
    EXPECT_EQ(back.dQuoteTime, 99);
    EXPECT_EQ(back.strPolicyId, "keep");
    EXPECT_EQ(back.nHedgeFlag, 1);
    EXPECT_EQ(back.strGuid, guid);
  }
}

TEST(TradeRecords, TextFormLayout) {
  const TradeVar v = Request("rb2505", "螺纹", 3, 3512.5, "m", "x", "y");
  EXPECT_EQ(v.ToText(),
            "rb2505|螺纹|3|3|3512.500| \t\t\t2|4|1|6|m| \t\t\t-1.250|3500.500|0.000|1709514000.000|x|\t\t\ty|0|"
            "1709514000.25|3");
  // A "|" inside a text cannot shift the later fields.
  TradeVar piped = v;
  piped.strMemo = "a|b";
  TradeVar back;
  ASSERT_TRUE(back.FromText(piped.ToText()));
  EXPECT_EQ(back.strMemo, "a｜b");
  EXPECT_EQ(back.drawOrderType, 3);
  EXPECT_EQ(back.strVar2, "y");
}

TEST(TradeRecords, ShortLinesAreRefused) {
  TradeVar v = Request("rb2505", "螺纹", 3, 3512.5, "m", "x", "y");
  const std::string text = v.ToText();
  const std::string cut = text.substr(0, text.rfind('|'));  // 18 pieces
  TradeVar back = Request("keep", "keep", 1, 1, "keep", "keep", "keep");
  EXPECT_FALSE(back.FromText(cut));
  EXPECT_FALSE(back.FromText(""));
  EXPECT_EQ(back.strCode, "keep");
  EXPECT_EQ(back.vol, 3);
  // Numbers that do not read become 0; any non-zero validity reads as 1.
  ASSERT_TRUE(back.FromText("c|n|x|2|y|0|0|0|0|m|0|0|0|0|a|b|7|0|9"));
  EXPECT_EQ(back.tradeDirection, 0);
  EXPECT_EQ(back.price, 0);
  EXPECT_EQ(back.bIsValid, 1);
}

TEST(TradeRecords, FreshRecordDefaults) {
  const std::time_t before = std::time(nullptr);
  const TradeVar a, b;
  EXPECT_EQ(a.conditionType, 14);
  EXPECT_EQ(a.orderRef, -1);
  EXPECT_EQ(a.trade_price_type, 2);
  EXPECT_EQ(a.bIsValid, 1);
  EXPECT_EQ(a.drawOrderType, 9);
  EXPECT_TRUE(std::regex_match(a.strGuid, std::regex("[0-9A-Fa-f]{32}"))) << a.strGuid;
  EXPECT_NE(a.strGuid, b.strGuid);
  EXPECT_GE(a.createTime, static_cast<double>(before));
  EXPECT_LE(a.createTime, static_cast<double>(std::time(nullptr)));

  const TradeAccountInfo account;
  EXPECT_EQ(account.CurrencyID, "CNY");
  EXPECT_EQ(account.strCtrlLevel, "0");
  const TradeCommand command;
  EXPECT_EQ(command.orderRef, -1);
  const TradeRspMsg reply;
  EXPECT_EQ(reply.orderRef, -1);
}

TEST(TradeRecords, MessageAndDirectionNames) {
  EXPECT_EQ(Trade_GetMsgTypeName(0), "MSG_NO ");
  EXPECT_EQ(Trade_GetMsgTypeName(9), "MSG_TRADER");
  EXPECT_EQ(Trade_GetMsgTypeName(39), "MSG_CTP_USER_LOGIN_SUCCESS ");
  EXPECT_EQ(Trade_GetMsgTypeName(41), "MSG_SERVER_HEARTBEAT");
  EXPECT_EQ(Trade_GetMsgTypeName(42), "消息不在列表中");
  EXPECT_EQ(Trade_GetMsgTypeName(-1), "消息不在列表中");
  EXPECT_EQ(Trade_GetSignalName(5), "预警");
  EXPECT_EQ(Trade_GetDirectionLabel(5), "撤单");
  EXPECT_EQ(Trade_GetSignalName(3), "开多");
  EXPECT_EQ(Trade_GetDirectionLabel(2), "平空");
  EXPECT_EQ(Trade_GetSignalName(7), "");
  EXPECT_EQ(Trade_GetSignalName(-1), "");
  EXPECT_EQ(Trade_GetPolicyName(-1), "策略自动开仓");
}

TEST(TradeRecords, FillRecordJsonKeys) {
  TradeJsonRecord r;
  r.strCode = "rb2505";
  r.direct = 3;
  r.price = "3500.00";
  TradeJsonRecord back;
  ASSERT_TRUE(back.ParseString(r.ToJsonString()));
  EXPECT_EQ(back.strCode, "rb2505");
  EXPECT_EQ(back.direct, 3);
  EXPECT_EQ(back.price, "3500.00");
  EXPECT_EQ(r.Keys().size(), 15u);
  EXPECT_EQ(r.Keys().front(), "strQrxAccount");
  EXPECT_EQ(r.Keys().back(), "strTime");
}

// The 状态 of an order: words from the broker's status codes, carried from
// the order message into the working order; without a code the gateway's
// text when it is a state word, else what the lots say. The message field
// (the broker id "9999" of an order state, "SHFE" of a query) never shows.
TEST(TradeRecords, OrderStateInWordsFromTheStatusCodes) {
  struct Case {
    char status, submit;
    const char* message;
    int traded, left;
    const char* words;
  };
  const Case cases[] = {
      {'0', '3', "9999", 2, 0, "全部成交"},
      {'1', '3', "9999", 1, 1, "部分成交"},
      {'2', '3', "9999", 1, 0, "部成部撤"},
      {'3', '3', "SHFE", 0, 2, "未成交"},
      {'4', '3', "9999", 0, 2, "未排队"},
      {'5', '1', "9999", 0, 0, "已撤单"},
      {'5', '4', "9999", 0, 0, "错单"},
      {'a', '0', "9999", 0, 2, "已提交"},
      {'b', '0', "9999", 0, 2, "未触发"},
      {'c', '0', "9999", 0, 2, "已触发"},
      {'z', '0', "9999", 0, 2, "未知"},
      // No code: a state word of the gateway stands, anything else is read from the lots.
      {0, 0, "未成交", 0, 2, "未成交"},
      {0, 0, "全部成交", 2, 0, "全部成交"},
      {0, 0, "9999", 0, 2, "未成交"},
      {0, 0, "SHFE", 1, 1, "部分成交"},
      {0, 0, "", 2, 0, "全部成交"},
  };
  for (const Case& c : cases) {
    TradeRspMsg reply;
    reply.rspMsgType = MSG_ENTRUST;
    reply.strMsg = c.message;
    reply.orderStatus = c.status;
    reply.orderSubmitStatus = c.submit;
    reply.orderVolume = c.traded + c.left;
    reply.tradedVolume = c.traded;
    reply.surplusVolume = c.left;
    const EntrustData order(reply);
    EXPECT_EQ(order.orderStatus, c.status);
    EXPECT_EQ(Trade_OrderStatusText(order), c.words)
        << "status " << (c.status ? c.status : '-') << " submit " << (c.submit ? c.submit : '-') << " " << c.message;
  }
}
