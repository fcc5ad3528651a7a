// The cloud trade server's protocol: envelopes compared with texts written
// out here, replies and their lists, the today flag on a set clock.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "brokerlink/engine/cloud_protocol.h"

namespace {

using namespace brokerlink;

// Turns plain calendar numbers into a time_t in the machine's own zone. tm counts years from 1900
// and months from 0, so 2025 and 3 become 125 and 2.
std::time_t Local(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // -1 lets mktime decide about daylight saving. The 0 left by tm{} would claim standard time and
  // could move the result by an hour in some zones.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Compares whole texts, so a changed key order, an added space or another number form (0 for 0.0)
// fails here. The detail is JSON text held in a JSON string: its quotes and its own line feed
// arrive escaped, while the envelope ends in a real one.
TEST(BrokerlinkCloudProtocol, EnvelopesAreCompactSortedAndEndInALineFeed) {
  const TradeCommand login = Cloud_LoginCommand("acct1", "pw1");
  // The login puts the password in strCode and the user in strUserName; the other fields show
  // their defaults, with orderRef -1 rather than 0.
  EXPECT_EQ(Cloud_Envelope(login, "acct1", "acct1"),
            "{\"cmd\":11,\"strCmdDetail\":\"{\\\"commandType\\\":22,\\\"isToday\\\":false,\\\"orderRef\\\":-1,"
            "\\\"price\\\":0.0,\\\"strCode\\\":\\\"pw1\\\",\\\"strExchangeId\\\":\\\"\\\",\\\"strOrderSysID\\\":"
            "\\\"\\\",\\\"strUserName\\\":\\\"acct1\\\",\\\"vol\\\":0}\\n\",\"strSenderName\":\"acct1\"}\n");
  TradeCommand order;
  order.commandType = COMMAND_LONG_BUY;
  order.strCode = "rb2505";
  order.strExchangeId = "SHFE";
  order.vol = 2;
  order.price = 3501.5;
  order.orderRef = 7;
  // An int in the command, a JSON true in the detail.
  order.bCloseToday = 1;
  // A name that must not appear in the text: strUserName comes from the argument, \"acct1\".
  order.strAccountId = "someone else";
  // The current user replaces the command's own; every other command is cmd 9.
  EXPECT_EQ(Cloud_CommandDetail(order, "acct1"),
            "{\"commandType\":3,\"isToday\":true,\"orderRef\":7,\"price\":3501.5,\"strCode\":\"rb2505\","
            "\"strExchangeId\":\"SHFE\",\"strOrderSysID\":\"\",\"strUserName\":\"acct1\",\"vol\":2}\n");
  // rfind with start position 0 can match at the front alone, so 0 means the envelope begins with
  // this text and the rest is left unchecked.
  EXPECT_EQ(Cloud_Envelope(order, "acct1", "sender").rfind("{\"cmd\":9,", 0), 0u);
  EXPECT_EQ(Cloud_LogoutCommand("acct1").commandType, 19);
}

// Two kinds of gap are kept apart by orderRef: a parsed object without the key gives 0, while text
// that is no JSON object leaves the message at its defaults, type 0 and orderRef -1.
TEST(BrokerlinkCloudProtocol, RepliesAreReadKeyByKeyAndNonJsonIsTypeZero) {
  // The adjacent raw strings join into one JSON object before the call. Key spellings such as
  // nRequsetId belong to the protocol and have to stay as they are.
  const TradeRspMsg m = Cloud_ReadReply(
      R"({"rspMsgType":9,"strUserId":"u","strCode":"rb2505","nRequsetId":3,"direction":4,"isCloseToday":true,)"
      R"("strMsg":"m","strReportNo":"R1","strTradeNo":"T1","tradePrice":3500.5,"orderVolume":5,"tradedVolume":2,)"
      R"("surplusVolume":3,"realTradeVolume":2,"tradeTime":1735689600123,"strTradeTime":"2025-01-01 09:00:00",)"
      R"("orderRef":12})");
  EXPECT_EQ(m.rspMsgType, 9);
  EXPECT_EQ(m.strUserId, "u");
  EXPECT_EQ(m.nRequsetId, 3);
  EXPECT_EQ(m.direction, 4);
  EXPECT_TRUE(m.isCloseToday);
  EXPECT_EQ(m.strTradeNo, "T1");
  EXPECT_EQ(m.tradePrice, 3500.5);
  EXPECT_EQ(m.surplusVolume, 3);
  // This value does not fit in 32 bits, so the field and the reading of it must both be 64-bit.
  EXPECT_EQ(m.tradeTime, 1735689600123);
  EXPECT_EQ(m.orderRef, 12);
  // Missing keys: 0 (orderRef too).
  EXPECT_EQ(Cloud_ReadReply(R"({"rspMsgType":1})").orderRef, 0);
  // Plain text, valid JSON that is an array, nothing at all, and an object cut off after its
  // colon. None may throw; the text is streamed so that a failure names its input.
  for (const char* bad : {"not json", "[1,2]", "", "{\"rspMsgType\":"}) {
    const TradeRspMsg d = Cloud_ReadReply(bad);
    EXPECT_EQ(d.rspMsgType, 0) << bad;
    EXPECT_EQ(d.orderRef, -1) << bad;
  }
  EXPECT_EQ(Cloud_ReadAccount(R"({"AccountID":"a","Available":12.5,"strCtrlLevel":"2"})").Available, 12.5);
  // Broken text gives a record with an empty AccountID, so a caller learns of the failure from the
  // fields and not from an exception.
  EXPECT_EQ(Cloud_ReadAccount("broken").AccountID, "");
  EXPECT_EQ(Cloud_ReadMargin(R"({"strCode":"rb","ShortMarginRatioByMoney":0.11})").ShortMarginRatioByMoney, 0.11);
  EXPECT_EQ(Cloud_ReadCommission(R"({"strCode":"rb","CloseTodayRatioByVolume":3})").CloseTodayRatioByVolume, 3);
}

// The flag follows trading sessions, not calendar days. A trade of the 4th at 21:30 counts on the
// 5th at 09:00, since last night's session belongs to this morning, while one of the 5th at 10:00
// no longer counts at 22:00 the same day.
TEST(BrokerlinkCloudProtocol, TheTodayFlagTable) {
  // Rows give just the day and time of \"now\"; year and month are fixed to March 2025 in the
  // loop. The trade time stays text, because the function parses it itself.
  const struct {
    const char* tradeTime;
    int nowDay, nowH, nowM;
    bool today;
  } rows[] = {
      {"2025-03-05 21:10:00", 5, 22, 0, true},    // tonight's session, read at 22:00
      {"2025-03-05 10:00:00", 5, 22, 0, false},   // this morning, read at night
      {"2025-03-04 21:30:00", 5, 9, 0, true},     // last night's session, read in the morning
      {"2025-03-04 14:00:00", 5, 9, 0, false},    // yesterday afternoon
      {"2025-03-05 10:00:00", 5, 11, 0, true},    // this morning, read in the morning
      {"2025-03-05 15:59:59", 5, 17, 0, false},   // between the sessions: not today
      {"2025-03-04 15:00:00", 5, 9, 0, false},    // 15:00 itself is not after it
      {"2025-03-03 21:30:00", 5, 9, 0, false},    // two days before
      {"2025-03-05", 5, 9, 0, false},             // no time part
  };
  // EXPECT lets the remaining rows run after a failure, and the streamed time and hour tell which
  // row it was.
  for (const auto& r : rows)
    EXPECT_EQ(Cloud_IsTodayTrade(r.tradeTime, Local(2025, 3, r.nowDay, r.nowH, r.nowM, 0)), r.today)
        << r.tradeTime << " at " << r.nowH;
}

// One CloudReplies goes through login, queries and logout, so each step depends on the state left
// by the ones before it.
TEST(BrokerlinkCloudProtocol, QueryRepliesAreCollectedUntilTheLastAndANewQueryEmptiesTheList) {
  // The clock stands at 22:00 on 5 March. That decides the today flags below: 21:10 is in
  // tonight's session, 10:00 is not.
  CloudReplies replies([] { return Local(2025, 3, 5, 22, 0, 0); });
  replies.SetCurrentUser("acct1");
  std::vector<TradeRspMsg> delivered;
  std::vector<std::vector<PositionDetailRecord>> positions;
  std::vector<size_t> entrusts;
  // Copying a message copies the pData pointer and not the list behind it, so the positions are
  // copied out while the callback runs. pData has no type of its own: the message type decides
  // which cast is right.
  const auto deliver = [&](const TradeRspMsg& m) {
    delivered.push_back(m);
    if (m.rspMsgType == MSG_QRY_POSITION)
      positions.push_back(*static_cast<const std::vector<PositionDetailRecord>*>(m.pData));
    if (m.rspMsgType == MSG_QRY_ENTRUST)
      entrusts.push_back(static_cast<const std::vector<EntrustData>*>(m.pData)->size());
  };
  EXPECT_FALSE(replies.IsLogin());
  replies.Handle(R"({"rspMsgType":1,"strUserId":"acct1"})", deliver);
  EXPECT_TRUE(replies.IsLogin());
  // CommandSent has to come before the replies, as it is what empties the list for the new query.
  replies.CommandSent(COMMAND_QRY_POSITION_DETAIL);
  // nRequsetId 0 means more parts follow and 1 marks the last, so the first two calls collect and
  // the third delivers.
  for (const char* part :
       {R"({"rspMsgType":23,"strCode":"rb2505","direction":3,"tradePrice":3500,"strMsg":"3490.5","realTradeVolume":2,)"
        R"("strTradeNo":"t1","strTradeTime":"2025-03-05 21:10:00","nRequsetId":0})",
        R"({"rspMsgType":23,"strCode":"rb2505","direction":1,"strMsg":"3500","realTradeVolume":1,)"
        R"("strTradeTime":"2025-03-05 10:00:00","nRequsetId":0})",
        R"({"rspMsgType":23,"strCode":"sc2506","strMsg":"520","realTradeVolume":3,"nRequsetId":1})"})
    replies.Handle(part, deliver);
  ASSERT_EQ(positions.size(), 1u);  // one delivery of three
  ASSERT_EQ(positions[0].size(), 3u);
  // The open price is read from strMsg (3490.5) and the cost price from tradePrice (3500); the
  // volume is realTradeVolume.
  EXPECT_EQ(positions[0][0].dOpenPrice, 3490.5);
  EXPECT_EQ(positions[0][0].dCostPrice, 3500);
  EXPECT_EQ(positions[0][0].vol, 2);
  EXPECT_EQ(positions[0][0].nOpenToday, 1);
  EXPECT_EQ(positions[0][1].nOpenToday, 0);
  // These replies name no user and carry a price in strMsg. The delivered message gets the current
  // user and a fixed title instead.
  EXPECT_EQ(delivered.back().strMsg, "持仓查询");
  EXPECT_EQ(delivered.back().strUserId, "acct1");
  // A new query: the list starts empty; "无记录" adds nothing.
  replies.CommandSent(COMMAND_QRY_POSITION_DETAIL);
  replies.Handle(R"({"rspMsgType":23,"strMsg":"无记录","nRequsetId":1})", deliver);
  // A query without records still delivers once, with an empty list, so a caller waiting for the
  // answer is not left waiting.
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_TRUE(positions[1].empty());
  // Orders: a new order query empties what an earlier one collected.
  replies.CommandSent(COMMAND_QRY_ORDER);
  // This part is never followed by a last one, so nothing is delivered and one order stays
  // collected. Without the emptying by the next CommandSent the size below would be 2, not 1.
  replies.Handle(R"({"rspMsgType":25,"strCode":"rb2505","orderVolume":2,"nRequsetId":0})", deliver);
  replies.CommandSent(COMMAND_QRY_ORDER);
  replies.Handle(R"({"rspMsgType":25,"strCode":"rb2505","orderVolume":3,"nRequsetId":1})", deliver);
  EXPECT_EQ(entrusts, (std::vector<size_t>{1}));
  EXPECT_EQ(delivered.back().strMsg, "委托单查询");
  // 26 gets the current user, 27 keeps the server's.
  replies.Handle(R"({"rspMsgType":26,"strUserId":"srv","strMsg":"{\"strCode\":\"rb\"}"})", deliver);
  // The commission record travels as JSON text inside strMsg; after it is read, strMsg is replaced
  // by the title.
  EXPECT_EQ(delivered.back().strUserId, "acct1");
  EXPECT_EQ(delivered.back().strMsg, "手续费查询");
  replies.Handle(R"({"rspMsgType":27,"strUserId":"srv","strMsg":"{}"})", deliver);
  EXPECT_EQ(delivered.back().strUserId, "srv");
  EXPECT_EQ(delivered.back().strMsg, "交易所保证金查询");
  replies.Handle(R"({"rspMsgType":22,"strMsg":"{\"Balance\":100.5}"})", deliver);
  // Read after Handle has returned, so the account record must outlive the callback.
  EXPECT_EQ(static_cast<const TradeAccountInfo*>(delivered.back().pData)->Balance, 100.5);
  EXPECT_EQ(delivered.back().strMsg, "账户资金查询");
  // 20 clears the flag and names the current user.
  replies.Handle(R"({"rspMsgType":20})", deliver);
  EXPECT_FALSE(replies.IsLogin());
  EXPECT_EQ(delivered.back().strUserId, "acct1");
}

// The scheme may be left out, but host and port may not. The refused texts cover a missing or
// empty port, an empty host, ports outside 1 to 65535, and letters after the digits.
TEST(BrokerlinkCloudProtocol, AFrontNeedsAHostAndAPort) {
  std::string host;
  int port = 0;
  EXPECT_TRUE(Cloud_ParseFront("tcp://127.0.0.1:1883", host, port));
  EXPECT_EQ(host, "127.0.0.1");
  EXPECT_EQ(port, 1883);
  EXPECT_TRUE(Cloud_ParseFront("broker:18830", host, port));
  for (const char* bad : {"tcp://127.0.0.1", "127.0.0.1:", ":1883", "h:0", "h:65536", "h:12x", ""})
    EXPECT_FALSE(Cloud_ParseFront(bad, host, port)) << bad;
}

}  // namespace
