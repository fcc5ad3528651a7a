// The numbers of the cloud replies and snapshot files: every integer field
// refuses what is no whole number inside its range, the record holding it is
// dropped with a log line naming the field, and the gateway goes on. And the
// replies of another account: dropped, whatever their type.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gateways/cloud/simnew_trader.h"
#include "platform/json.h"

#include "cloud_replies_fixture.h"

namespace {

using cloudtest::Parse;
using cloudtest::RepliesFixture;

// What no integer field of a cloud record takes: past 64 bits, past 32 bits
// (as a real and as an integer), a huge negative, a numeric string, a
// boolean, null.
const std::vector<std::string> kNoWholeNumber = {"1e20", "3e9", "4294967296", "-1e300", "\"12\"", "true", "null"};

// The JSON value of a text.
Json::Value ValueOf(const std::string& text) {
  Json::Value doc;
  EXPECT_TRUE(plat::ParseJson("[" + text + "]", doc)) << text;
  return doc[0];
}

// `record` with `key` set to the value written as `value`.
std::string With(const std::string& record, const std::string& key, const std::string& value) {
  Json::Value r = Parse(record);
  r[key] = ValueOf(value);
  return RepliesFixture::Record(r);
}

// Sound records of each kind, and their integer fields.
const std::string kReply =
    R"({"rspMsgType":9,"strUserId":"acct1","nRequsetId":4,"direction":3,"orderVolume":7,"tradedVolume":7,)"
    R"("surplusVolume":0,"realTradeVolume":7,"tradeTime":1700000000,"orderRef":41,"tradePrice":3500.5,)"
    R"("strReportNo":"R1","strTradeNo":"T1","isCloseToday":false,"bIsLast":true})";
const std::vector<std::string> kReplyInts = {"rspMsgType",   "nRequsetId",    "direction",
                                             "orderVolume",  "tradedVolume",  "surplusVolume",
                                             "realTradeVolume", "tradeTime", "orderRef"};
const std::string kPosition =
    R"({"strCode":"rb2505","PosiDirection":50,"PositionDate":49,"yesTotalPosition":1,"todayTotalPosition":3,)"
    R"("todayPosition":2,"LongFrozen":1,"ShortFrozen":1,"openVolume":3,"closeVolume":1,"positionCost":10500.0})";
const std::vector<std::string> kPositionInts = {"PosiDirection", "PositionDate", "yesTotalPosition",
                                                "todayTotalPosition", "todayPosition", "LongFrozen",
                                                "ShortFrozen", "openVolume", "closeVolume"};
// An order of a reply 25 and one of entrust.json (other keys for price and time).
const std::string kOrder =
    R"({"strCode":"rb2505","direction":3,"price":3500.0,"orderVolume":3,"tradedVolume":1,"surplusVolume":2,)"
    R"("strReportNo":"E1","openDate":"2025-03-03 09:00:00","strStatusMsg":"未成交","orderRef":41})";
const std::string kFileOrder =
    R"({"strCode":"rb2505","direction":3,"tradePrice":3500.0,"orderVolume":3,"tradedVolume":1,"surplusVolume":2,)"
    R"("strReportNo":"E1","strTradeTime":"2025-03-03 09:00:00","strMsg":"未成交","orderRef":41})";
const std::vector<std::string> kOrderInts = {"direction", "orderVolume", "tradedVolume", "surplusVolume", "orderRef"};

bool AllZero(const CThostFtdcInvestorPositionField& p) {
  CThostFtdcInvestorPositionField zero;
  std::memset(&zero, 0, sizeof zero);
  return std::memcmp(&p, &zero, sizeof p) == 0;
}

// One parser of the gateway: reads a record text, gives the malformed key
// and whether the record came out whole (true) or at its defaults (false).
struct Parser {
  const char* what;
  std::string sound;
  std::vector<std::string> ints;
  std::function<bool(const std::string& text, std::string& bad)> read;
};

std::vector<Parser> Parsers() {
  return {
      {"reply", kReply, kReplyInts,
       [](const std::string& text, std::string& bad) {
         const TradeRspMsg m = SimNewTrader::JsonToTradeRspMsg(text, &bad);
         if (m.rspMsgType == 0 && m.orderRef == -1 && m.orderVolume == 0 && m.strReportNo.empty()) return false;
         EXPECT_EQ(m.rspMsgType, 9);
         EXPECT_EQ(m.nRequsetId, 4);
         EXPECT_EQ(m.direction, 3);
         EXPECT_EQ(m.orderVolume, 7);
         EXPECT_EQ(m.realTradeVolume, 7);
         EXPECT_EQ(m.tradeTime, 1700000000);
         EXPECT_EQ(m.orderRef, 41);
         EXPECT_EQ(m.tradePrice, 3500.5);
         return true;
       }},
      {"position of a reply", kPosition, kPositionInts,
       [](const std::string& text, std::string& bad) {
         const auto p = SimNewTrader::JsonToPositionField(text, &bad);
         if (AllZero(p)) return false;
         EXPECT_EQ(p.PosiDirection, '2');
         EXPECT_EQ(p.PositionDate, '1');
         EXPECT_EQ(p.Position, 3);
         EXPECT_EQ(p.TodayPosition, 2);
         EXPECT_EQ(p.OpenVolume, 3);
         EXPECT_EQ(p.CloseVolume, 1);
         return true;
       }},
      {"allposition.json line", kPosition, kPositionInts,
       [](const std::string& text, std::string& bad) {
         const auto p = SimNewTrader::ParseAllPositionLine(text, &bad);
         if (AllZero(p)) return false;
         EXPECT_EQ(p.Position, 3);
         EXPECT_EQ(p.HedgeFlag, '1');
         return true;
       }},
      {"order of a reply", kOrder, kOrderInts,
       [](const std::string& text, std::string& bad) {
         const EntrustData e = SimNewTrader::JsonToEntrustData(text, &bad);
         if (e.orderRef == -1 && e.orderVolume == 0 && e.strReportNo.empty() && e.openDate == 0) return false;
         EXPECT_EQ(e.direction, 3);
         EXPECT_EQ(e.orderVolume, 3);
         EXPECT_EQ(e.surplusVolume, 2);
         EXPECT_EQ(e.orderRef, 41);
         EXPECT_NE(e.openDate, 0);
         return true;
       }},
      {"entrust.json order", kFileOrder, kOrderInts,
       [](const std::string& text, std::string& bad) {
         // The record between two sound ones: only it may go.
         const Json::Value sound = Parse(kFileOrder);
         Json::Value before = sound, after = sound;
         before["strReportNo"] = "E0";
         after["strReportNo"] = "E9";
         const std::string file = R"({"Entrust":[)" + RepliesFixture::Record(before) + "," + text + "," +
                                  RepliesFixture::Record(after) + "]}";
         int skipped = -1;
         const auto orders = SimNewTrader::ParseEntrustFile(file, &skipped, &bad);
         std::vector<std::string> reports;
         for (const auto& o : orders) reports.push_back(o.strReportNo);
         if (reports == std::vector<std::string>{"E0", "E9"}) {
           EXPECT_EQ(skipped, 1);
           return false;
         }
         EXPECT_EQ(reports, (std::vector<std::string>{"E0", "E1", "E9"}));
         EXPECT_EQ(skipped, 0);
         EXPECT_EQ(orders[1].orderVolume, 3);
         EXPECT_EQ(orders[1].price, 3500.0);
         return true;
       }},
  };
}

}  // namespace

using CloudNumbers = RepliesFixture;

TEST_F(CloudNumbers, EveryIntegerFieldRefusesWhatIsNoWholeNumberInItsRange) {
  for (const Parser& parser : Parsers()) {
    std::string bad = "unset";
    EXPECT_TRUE(parser.read(parser.sound, bad)) << parser.what;
    EXPECT_EQ(bad, "") << parser.what;
    for (const std::string& key : parser.ints) {
      for (const std::string& value : kNoWholeNumber) {
        bad.clear();
        EXPECT_FALSE(parser.read(With(parser.sound, key, value), bad)) << parser.what << " " << key << "=" << value;
        EXPECT_EQ(bad, key) << parser.what << " " << key << "=" << value;
      }
    }
  }
}

TEST_F(CloudNumbers, EachFieldKeepsItsOwnRangeAndType) {
  struct Case {
    std::string key, value;
    std::optional<std::int64_t> read;  // the field's value, or nothing: the record is malformed
  };
  const auto reply = [](const TradeRspMsg& m, const std::string& key) -> std::int64_t {
    if (key == "orderVolume") return m.orderVolume;
    if (key == "direction") return m.direction;
    if (key == "tradeTime") return m.tradeTime;
    if (key == "orderRef") return m.orderRef;
    if (key == "rspMsgType") return m.rspMsgType;
    if (key == "isCloseToday") return m.isCloseToday ? 1 : 0;
    ADD_FAILURE() << key;
    return 0;
  };
  const std::vector<Case> replyCases = {
      {"orderVolume", "2147483647", 2147483647},
      {"orderVolume", "2147483648", std::nullopt},
      {"orderVolume", "-1", std::nullopt},
      {"orderVolume", "7.0", 7},
      {"orderVolume", "7.5", std::nullopt},
      {"direction", "5", 5},
      {"direction", "6", std::nullopt},
      {"direction", "-1", std::nullopt},
      {"tradeTime", "-2147483648", -2147483648LL},  // 32 bits, widened with the sign
      {"tradeTime", "2147483648", std::nullopt},
      {"orderRef", "-2147483648", -2147483648LL},
      {"orderRef", "2147483648", std::nullopt},
      {"rspMsgType", "-1", std::nullopt},
      {"isCloseToday", "1", 1},
      {"isCloseToday", "2", std::nullopt},
      {"isCloseToday", "\"true\"", std::nullopt},
  };
  for (const Case& c : replyCases) {
    std::string bad;
    const TradeRspMsg m = SimNewTrader::JsonToTradeRspMsg(With(kReply, c.key, c.value), &bad);
    if (c.read) {
      EXPECT_EQ(bad, "") << c.key << "=" << c.value;
      EXPECT_EQ(reply(m, c.key), *c.read) << c.key << "=" << c.value;
    } else {
      EXPECT_EQ(bad, c.key) << c.key << "=" << c.value;
      EXPECT_EQ(m.rspMsgType, 0) << c.key << "=" << c.value;
    }
  }
  // Numbers and texts have their types too.
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"tradePrice", "\"3500\""}, {"tradePrice", "null"}, {"openPrice", "true"},
           {"strReportNo", "12"}, {"strUserId", "null"}, {"bIsLast", "null"}}) {
    std::string bad;
    EXPECT_EQ(SimNewTrader::JsonToTradeRspMsg(With(kReply, key, value), &bad).rspMsgType, 0) << key;
    EXPECT_EQ(bad, key) << key << "=" << value;
  }
  // Position fields: character codes up to 127; frozen lots may read negative
  // (a position line holds them at 0), open and close lots may not.
  const std::vector<Case> positionCases = {
      {"PosiDirection", "127", 127}, {"PosiDirection", "128", std::nullopt}, {"LongFrozen", "-2", -2},
      {"openVolume", "-1", std::nullopt}, {"todayTotalPosition", "2147483647", 2147483647},
  };
  for (const Case& c : positionCases) {
    std::string bad;
    const auto p = SimNewTrader::JsonToPositionField(With(kPosition, c.key, c.value), &bad);
    if (!c.read) {
      EXPECT_EQ(bad, c.key) << c.key << "=" << c.value;
      EXPECT_TRUE(AllZero(p)) << c.key;
      continue;
    }
    EXPECT_EQ(bad, "") << c.key << "=" << c.value;
    const std::int64_t got = c.key == "PosiDirection" ? p.PosiDirection
                             : c.key == "LongFrozen"   ? p.LongFrozen
                                                       : p.Position;
    EXPECT_EQ(got, *c.read) << c.key << "=" << c.value;
  }
  EXPECT_EQ(SimNewTrader::ParseAllPositionLine(With(kPosition, "LongFrozen", "-2")).LongFrozen, 0);
  // The account, rate records: numbers only.
  std::string bad;
  EXPECT_EQ(SimNewTrader::JsonToAccountInfo(R"({"AccountID":"acct1","Balance":"12"})", &bad).AccountID, "");
  EXPECT_EQ(bad, "Balance");
  EXPECT_EQ(SimNewTrader::JsonToAccountInfo(R"({"AccountID":"acct1","Balance":12})", &bad).Balance, 12.0);
  EXPECT_EQ(bad, "");
  EXPECT_EQ(SimNewTrader::JsonToCommissionRate(R"({"strCode":"rb","OpenRatioByMoney":null})", &bad).strCode, "");
  EXPECT_EQ(bad, "OpenRatioByMoney");
  EXPECT_EQ(SimNewTrader::JsonToMarginRate(R"({"strCode":"rb","LongMarginRatioByMoney":[0.1]})", &bad).strCode, "");
  EXPECT_EQ(bad, "LongMarginRatioByMoney");
}

TEST_F(CloudNumbers, AMalformedReplyIsDroppedWithALogLineAndTheNextIsTaken) {
  LogIn();
  TradeCommand order;
  order.commandType = COMMAND_LONG_BUY;
  order.strCode = "rb2505";
  order.vol = 7;
  order.price = 3500.5;
  order.orderRef = 41;
  gateway.SendCommand(order);
  for (const std::string& key : kReplyInts)
    for (const std::string& value : kNoWholeNumber) gateway.HandCloudCallBack(With(kReply, key, value));
  EXPECT_TRUE(seen.empty());
  for (const std::string& key : kReplyInts)
    EXPECT_EQ(LogCount("回报字段不合格 字段=" + key + " "), static_cast<int>(kNoWholeNumber.size())) << key;
  // The field's name, never the text.
  EXPECT_EQ(Log().find("3000000000"), std::string::npos);
  EXPECT_EQ(Log().find("4294967296"), std::string::npos);
  // The gateway goes on: the sound fill is booked.
  gateway.HandCloudCallBack(kReply);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].msg.rspMsgType, MSG_TRADER);
  EXPECT_EQ(seen[0].msg.tradedVolume, 7);
  EXPECT_EQ(seen[0].msg.tradePrice, 3500.5);
}

TEST_F(CloudNumbers, AMalformedRecordOfAnAnswerIsDroppedAndTheAnswerCompletes) {
  LogIn();
  int requestId = 100;
  // One part per record; the first and the last are sound.
  auto answer = [&](int type, const std::string& sound, const std::vector<std::string>& ints,
                    const std::string& firstCode, const std::string& lastCode) {
    std::vector<std::string> records;
    records.push_back(With(sound, "strCode", "\"" + firstCode + "\""));
    for (const std::string& key : ints)
      for (const std::string& value : kNoWholeNumber) records.push_back(With(sound, key, value));
    records.push_back(With(sound, "strCode", "\"" + lastCode + "\""));
    for (std::size_t i = 0; i < records.size(); ++i) {
      Json::Value r = Msg(type);
      r["strMsg"] = records[i];
      r["nRequsetId"] = ++requestId;
      r["tradeTime"] = 1700000000;
      r["bIsLast"] = i + 1 == records.size();
      Reply(r);
    }
  };
  answer(MSG_QRY_CODE_POSITION_INFO, kPosition, kPositionInts, "rb2505", "cu2505");
  answer(MSG_QRY_ENTRUST, kOrder, kOrderInts, "ag2506", "au2506");
  answer(MSG_QRY_POSITION, kReply, {"direction", "realTradeVolume"}, "ni2505", "sn2505");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].positionCodes, (std::vector<std::string>{"rb2505", "cu2505"}));
  ASSERT_EQ(seen[1].all.size(), 2u);
  EXPECT_EQ(seen[1].all[0].strCode, "ag2506");
  EXPECT_EQ(seen[1].all[1].strCode, "au2506");
  ASSERT_EQ(seen[2].details.size(), 2u);
  EXPECT_EQ(seen[2].details[0].strCode, "ni2505");
  EXPECT_EQ(seen[2].details[1].vol, 7);
  for (const std::string& key : kPositionInts)
    EXPECT_EQ(LogCount("type=24 记录字段不合格 字段=" + key + "\n"), static_cast<int>(kNoWholeNumber.size())) << key;
  EXPECT_EQ(LogCount("type=25 记录字段不合格 字段=orderVolume\n"), static_cast<int>(kNoWholeNumber.size()));
  EXPECT_EQ(LogCount("type=23 记录字段不合格 字段=realTradeVolume\n"), static_cast<int>(kNoWholeNumber.size()));
  // A malformed last part still completes its answer.
  Json::Value last = Msg(MSG_QRY_ENTRUST);
  last["strMsg"] = With(kOrder, "orderVolume", "3e9");
  last["bIsLast"] = true;
  Reply(last);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3].msg.rspMsgType, MSG_QRY_ENTRUST);
  EXPECT_EQ(seen[3].all.size(), 2u);  // the list of this query so far, without the malformed order
  seen.pop_back();
  // Single-record answers with a malformed record are dropped whole.
  Json::Value account = Msg(MSG_QRY_ACCOUNT, false);
  account["strMsg"] = R"({"AccountID":"acct1","Balance":"104900"})";
  Reply(account);
  Json::Value rate = Msg(MSG_QRY_COMMISION);
  rate["strMsg"] = R"({"strCode":"rb2505","OpenRatioByMoney":true})";
  Reply(rate);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(LogCount("type=22 记录字段不合格 字段=Balance"), 1);
  EXPECT_EQ(LogCount("type=26 记录字段不合格 字段=OpenRatioByMoney"), 1);
}

TEST_F(CloudNumbers, TradeAndTransferCellsAreOneNumberEach) {
  const std::string head = "2025-03-03 09:01:02,acct1,rb2505,开多,,";
  const std::string tail = ",SHFE,上期所,x,y,R16,T16";
  auto line = [&](const std::string& price, const std::vector<std::string>& lots) {
    return head + price + "," + lots[0] + "," + lots[1] + "," + lots[2] + "," + lots[3] + tail;
  };
  TradeRspMsg t;
  std::string bad = "unset";
  ASSERT_TRUE(SimNewTrader::ParseTodayVecLine(line("3500.5", {"3", "2147483647", "0", "3"}), false, t, &bad));
  EXPECT_EQ(bad, "");
  EXPECT_EQ(t.tradePrice, 3500.5);
  EXPECT_EQ(t.tradedVolume, 2147483647);
  const char* const lotNames[] = {"orderVolume", "tradedVolume", "surplusVolume", "realTradeVolume"};
  for (const std::string cell : {"1e20", "3e9", "4294967296", "-1e300", "2147483648", "-1", "2.5", "12abc", "abc", "",
                                 "0x10", "1e400", "nan", "inf"}) {
    for (int column = 0; column < 4; ++column) {
      std::vector<std::string> lots = {"3", "3", "0", "3"};
      lots[column] = cell;
      TradeRspMsg out;
      out.strCode = "untouched";
      EXPECT_FALSE(SimNewTrader::ParseTodayVecLine(line("3500", lots), false, out, &bad)) << cell << " " << column;
      EXPECT_EQ(bad, lotNames[column]) << cell;
      EXPECT_EQ(out.strCode, "untouched");
    }
  }
  for (const std::string cell : {"abc", "", "3500abc", "1e400", "nan", "inf"}) {
    EXPECT_FALSE(SimNewTrader::ParseTodayVecLine(line(cell, {"3", "3", "0", "3"}), false, t, &bad)) << cell;
    EXPECT_EQ(bad, "tradePrice") << cell;
  }
  // Transfers: a line whose amount is not one number is skipped and counted.
  const std::string file =
      "时间,x,y,入金金额,出金金额,余额\r"
      "2025-03-01 10:00:00,a,b,5000.00,0.00,105000.00\r"
      "2025-03-02 10:00:00,a,b,1e400,0.00,1\r"
      "2025-03-03 10:00:00,a,b,0.00,abc,1\r"
      "2025-03-04 11:00:00,a,b,0.00,1234.50,103765.50\r";
  int skipped = -1;
  const auto records = SimNewTrader::ParseTransferFile(file, &skipped);
  EXPECT_EQ(skipped, 2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].strTime, "2025-03-04 11:00:00");
  EXPECT_EQ(records[0].nSerial, 1);
  EXPECT_EQ(records[0].dAmount, 1234.5);
  EXPECT_EQ(records[1].strTime, "2025-03-01 10:00:00");
  EXPECT_EQ(records[1].nSerial, 2);
}

// --- replies of another account ---

using CloudReplyAccount = RepliesFixture;

TEST_F(CloudReplyAccount, RepliesNamingAnotherAccountAreDroppedWhateverTheirType) {
  // A sound reply of each type this login would take.
  auto reply = [&](int type, const std::string& account) {
    Json::Value r = Msg(type);
    r["strUserId"] = account;
    switch (type) {
      case MSG_SUBMIT_FAIL:
      case MSG_ENTRUST:
      case MSG_TRADER:
      case MSG_ORDER_FAILE:
        r["orderRef"] = 41;
        r["orderVolume"] = 5;
        break;
      case MSG_QRY_ACCOUNT:
        r["strMsg"] = R"({"AccountID":"acct2","Balance":5.0})";
        break;
      case MSG_QRY_POSITION:
        r["strMsg"] = Record(Parse(kReply));
        r["bIsLast"] = true;
        break;
      case MSG_QRY_CODE_POSITION_INFO:
        r["strMsg"] = kPosition;
        r["bIsLast"] = true;
        break;
      case MSG_QRY_ENTRUST:
        r["strMsg"] = kOrder;
        r["bIsLast"] = true;
        break;
      case MSG_QRY_COMMISION:
      case MSG_QRY_MARGIN:
        r["strMsg"] = R"({"strCode":"rb2505"})";
        break;
      default:
        break;
    }
    Reply(r);
  };
  // Taken while logged in (the logouts last: they end the login), and the
  // login answers before it.
  const std::vector<int> loggedIn = {MSG_SUBMIT_FAIL,  MSG_ENTRUST,        MSG_TRADER,
                                     MSG_ORDER_FAILE,  MSG_QRY_ACCOUNT,    MSG_QRY_POSITION,
                                     MSG_QRY_CODE_POSITION_INFO, MSG_QRY_ENTRUST, MSG_QRY_COMMISION,
                                     MSG_QRY_MARGIN,   8,                  kCloudHeartbeatReply,
                                     MSG_FRONT_DISCONNECTED, MSG_LOGOUT};
  const std::vector<std::string> others = {"acct2", "", "acct1 ", "ACCT1", "acct"};
  for (const std::string& other : others)
    for (int type : {MSG_LOGIN_FAIL, MSG_LOGIN_SUCCESS}) reply(type, other);
  EXPECT_FALSE(gateway.IsLogin());
  EXPECT_TRUE(seen.empty());
  // A gateway that has started no login takes no reply, not even one naming no account.
  SimNewTrader fresh;
  fresh.HandCloudCallBack(R"({"rspMsgType":1,"strUserId":""})");
  EXPECT_FALSE(fresh.IsLogin());
  LogIn();
  TradeCommand order;
  order.commandType = COMMAND_LONG_BUY;
  order.strCode = "rb2505";
  order.vol = 5;
  order.orderRef = 41;
  gateway.SendCommand(order);
  for (const std::string& other : others)
    for (int type : loggedIn) reply(type, other);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(gateway.IsLogin());
  EXPECT_EQ(gateway.KeepAlivesAnswered(), 0);
  EXPECT_EQ(LogCount("不是本账户的回报"), static_cast<int>(others.size() * (loggedIn.size() + 2) + 1));
  EXPECT_EQ(LogCount("strUserId=acct2 不是本账户的回报"), static_cast<int>(loggedIn.size() + 2));

  // The same replies for this account are taken: each is delivered (the
  // heartbeat only ends the wait), and the logout ends the login.
  std::vector<int> delivered;
  for (int type : loggedIn) {
    if (type == MSG_FRONT_DISCONNECTED) continue;  // would end the login before the logout
    reply(type, "acct1");
    if (type != kCloudHeartbeatReply) delivered.push_back(type);
  }
  std::vector<int> types;
  for (const auto& s : seen) types.push_back(s.msg.rspMsgType);
  EXPECT_EQ(types, delivered);
  EXPECT_EQ(gateway.KeepAlivesAnswered(), 1);
  EXPECT_FALSE(gateway.IsLogin());
  // The account answer carries the reply's account.
  for (const auto& s : seen) {
    if (s.msg.rspMsgType == MSG_QRY_ACCOUNT) {
      EXPECT_EQ(s.account.AccountID, "acct1");
    }
  }
}
