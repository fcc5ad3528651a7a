// The CTP gateway against simfront, the simulated broker front: the login
// chain, disconnections, the order fields as the front records them, and the
// messages of order states and trades, also in the orders a front may send them.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/scramble.h"
#include "ctp_connection.h"
#include "gateways/ctp/ctp_trader.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "tradeapi/records.h"

namespace fs = std::filesystem;

namespace {

// Both go into the login test's account, and that test then looks for them in the files.
const char* const kPassword = "Pw7-zq8R!k";
const char* const kAuthCode = "AC5c1e77d0b2a4f9";

// The order records the front logged, by OrderRef.
std::map<std::string, Json::Value> Inserts(const suitetest::SimFront& front) {
  // The key is the reference as the front logged it, so a lookup needs the plain decimal text,
  // such as "309". If a reference comes twice, the later record wins.
  std::map<std::string, Json::Value> out;
  for (const auto& line : front.Requests("ReqOrderInsert")) {
    Json::Value f = Parse(line)["f"];
    out[f["OrderRef"].asString()] = f;
  }
  return out;
}

// Compares raw bytes of the whole file, so line ends and binary content don't hide a match.
bool FileHolds(const fs::path& file, const std::string& secret) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find(secret) != std::string::npos;
}

// Returns the paths instead of a yes or no, so a failed comparison with an empty list prints which
// files hold the secret.
std::vector<std::string> FilesHolding(const std::string& root, const std::string& secret) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && FileHolds(e.path(), secret)) found.push_back(e.path());
  return found;
}

// Puts text into the scrambled form in which the auth code file is stored; the login test writes
// its config/testcode.bin with it.
std::string Scrambled(const std::string& text) {
  std::string out;
  Formula_Enciphering(text.data(), text.size(), out);
  return out;
}

// The flow folders below "system/temp/" of the installation.
std::size_t FlowFolders(const suitetest::TempInstallDir& install) {
  // Counts direct subfolders only, each adding 1; plain files add 0. The iterator throws if the
  // folder doesn't exist.
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(install / "system/temp")) n += e.is_directory();
  return n;
}

TEST(CtpGateway, TwoRunningGatewaysOfOneAccountEachKeepAFlowOfTheirOwn) {
  Connection c;
  c.LogIn();
  Messages seen;
  CTPTrader second;
  // Set before Init, so that the login message can't arrive without a receiver.
  second.SetCallBack(seen.Receiver());
  TradeLoginInfo login;
  login.strFrontAddress = c.front.front();
  login.strBrokerId = "9999";
  login.strUserId = "u1";
  login.strPassword = "x";
  second.Init(login);
  ASSERT_TRUE(seen.WaitCount(MSG_LOGIN_SUCCESS, 1));
  // One folder for each gateway, although broker and user are the same. The CTP library keeps the
  // state of its topics in these files, so two sessions must not share them.
  EXPECT_EQ(FlowFolders(c.install), 2u);

  // Both sessions hear the trade on the private topic: each gateway delivers it.
  EXPECT_EQ(c.gateway.SendCommand(Command(COMMAND_LONG_BUY, "rb2505", "SHFE", 1, 3600, 410)), 410);
  ASSERT_TRUE(c.messages.WaitCount(MSG_TRADER, 1, 410));
  ASSERT_TRUE(seen.WaitCount(MSG_TRADER, 1, 410));
  // The second one's folder goes with its stop; the account's stays.
  second.Stop();
  EXPECT_EQ(FlowFolders(c.install), 1u);
  // The waits above only prove at least one message; these counts show that neither gateway
  // delivered the trade twice, also after the stop.
  EXPECT_EQ(c.messages.Count(MSG_TRADER, 410), 1u);
  EXPECT_EQ(seen.Count(MSG_TRADER, 410), 1u);
}

}  // namespace

TEST(CtpGateway, LoginGivesTheSessionsReferenceAndNeverTakesItBack) {
  suitetest::SimFront::Options options;
  // Fixed numbers make the first reference predictable: the front's largest reference, the session
  // id, the front id and 5 are added up.
  options.scenarios = {"frontId=1", "sessionId=100", "maxOrderRef=12"};
  options.files["accounts.json"] =
      std::string(R"({"accounts":[{"broker":"9999","user":"u3","password":")") + kPassword +
      R"(","appId":"suite_client_1.0","authCode":")" + kAuthCode +
      R"(","name":"认证客户","preBalance":100000}]})";
  Connection c(options);
  // The record holds broker name, product text, auth code and app id, separated by commas. Its
  // broker name is shorter than the one given to LoadAuthCode, and the record must still be found.
  c.install.write("config/testcode.bin",
                  Scrambled(std::string("测试期货,suiteprod,") + kAuthCode + ",suite_client_1.0\r\n"));
  // Has to come before Start: authentication is the first request on the connection, as its id 1
  // below shows, and it needs the code.
  c.gateway.LoadAuthCode("测试期货有限公司");
  c.Start("u3", kPassword);
  ASSERT_TRUE(c.messages.WaitCount(MSG_LOGIN_SUCCESS, 1));
  const TradeRspMsg login = c.messages.All().back();
  EXPECT_EQ(Messages::Types(c.messages.All()), std::vector<int>{MSG_LOGIN_SUCCESS});
  EXPECT_EQ(login.orderRef, 118);  // 12 + 100 + 1 + 5
  EXPECT_EQ(login.strUserId, "u3");
  EXPECT_EQ(login.strMsg, "9999");
  EXPECT_TRUE(c.gateway.IsLogin());
  EXPECT_EQ(c.gateway.GetAccountId(), "");  // the investor text comes with the investor query

  const Json::Value auth = Parse(c.front.Requests("ReqAuthenticate").at(0));
  EXPECT_EQ(auth["id"].asInt(), 1);
  EXPECT_EQ(auth["f"]["UserProductInfo"].asString(), "suiteprod");
  EXPECT_EQ(auth["f"]["AppID"].asString(), "suite_client_1.0");
  // The product text from the file goes only into the authentication; the login sends a different
  // one.
  EXPECT_EQ(Parse(c.front.Requests("ReqUserLogin").at(0))["f"]["UserProductInfo"].asString(), "Quarrix");

  // The front drops the connection: message 20, and the library's new
  // connection logs in again by itself; its smaller reference does not count.
  c.front.Control(R"({"cmd":"scenario","set":{"maxOrderRef":0}})");
  // With front and session as before, the new sum would be 0 + 100 + 1 + 5 = 106. That is below
  // 118, and going back could hand out references already used.
  c.front.Control(R"({"cmd":"disconnect","reason":4097})");
  ASSERT_TRUE(c.messages.WaitCount(MSG_LOGIN_SUCCESS, 2));
  const auto all = c.messages.All();
  // The whole list is compared, so an extra failure or a second disconnection message would show.
  EXPECT_EQ(Messages::Types(all), (std::vector<int>{MSG_LOGIN_SUCCESS, MSG_FRONT_DISCONNECTED, MSG_LOGIN_SUCCESS}));
  EXPECT_EQ(all[1].strMsg, "CTP:断开链接");
  EXPECT_EQ(all[2].orderRef, 118);
  // Each connection authenticates anew before it logs in.
  EXPECT_EQ(c.front.Requests("ReqAuthenticate").size(), 2u);

  // Neither the password nor the auth code reached a file: logs, flow folder, the front's log.
  for (const char* secret : {kPassword, kAuthCode}) {
    EXPECT_EQ(FilesHolding(c.install.path(), secret), std::vector<std::string>{}) << secret;
    EXPECT_FALSE(FileHolds(c.front.logFile(), secret)) << secret;
  }
}

TEST(CtpGateway, RefusedLoginStopsAutomaticAuthentication) {
  Connection c(Scenario("login-error"));
  c.Start();
  ASSERT_TRUE(c.messages.WaitCount(MSG_LOGIN_FAIL, 1));
  EXPECT_EQ(c.messages.All().back().strMsg, "CTP : 不合法的登录.密码错误或者账户错误.");

  // Drops the connection after the refusal. The library reconnects by itself, and the second
  // "connected" line in the log marks that moment.
  c.front.Control(R"({"cmd":"disconnect"})");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return c.LogCount("前置已连接") >= 2; }));
  // Only the second connection logs automatic authentication as off; the first one still had it
  // on.
  EXPECT_EQ(c.LogCount("自动认证=0"), 1u);
  // A login request on the new connection reaches the front after anything
  // the reconnection would have sent.
  EXPECT_EQ(c.gateway.SendCommand(Command(COMMAND_REQ_LOGIN)), 1);
  ASSERT_TRUE(c.messages.WaitCount(MSG_LOGIN_FAIL, 2));
  // One authentication from the first connection, and two logins: the automatic one that was
  // refused and the one commanded here. Retrying a wrong password on each reconnection could lock
  // an account.
  EXPECT_EQ(c.front.Requests("ReqAuthenticate").size(), 1u);
  EXPECT_EQ(c.front.Requests("ReqUserLogin").size(), 2u);
  EXPECT_FALSE(c.gateway.IsLogin());
}

TEST(CtpGateway, RefusedSettlementConfirmationStaysLoggedOut) {
  Connection c(Scenario("settlement-refused"));
  c.Start();
  // The log is the only sign to wait for, as no message is delivered: the front accepted the
  // login, but the gateway counts as logged in only after the settlement confirmation.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return c.LogCount("结算结果确认未通过") >= 1; }));
  EXPECT_TRUE(c.messages.All().empty());
  EXPECT_FALSE(c.gateway.IsLogin());

  // Not logged in: no order leaves.
  EXPECT_EQ(c.gateway.SendCommand(Command(COMMAND_LONG_BUY, "rb2505", "SHFE", 1, 3500, 200)), kGatewayOrderFailed);
  EXPECT_EQ(c.gateway.SendCommand(Command(COMMAND_REQ_LOGIN)), 1);  // the front: already logged in
  // The front's answer to this later request also shows that an order sent before it would have
  // been logged by now, which gives the empty list below its meaning.
  ASSERT_TRUE(c.messages.WaitCount(MSG_LOGIN_FAIL, 1));
  EXPECT_TRUE(c.front.Requests("ReqOrderInsert").empty());
}

TEST(CtpGateway, BrokersNoticeAtLoginComesFirst) {
  Connection c(Scenario("loginNotice=明日停盘，请注意"));
  c.LogIn();
  const auto all = c.messages.All();
  // The notice has a message of its own, ahead of the login's, and its text is passed on without
  // the "CTP:" prefix that errors carry.
  ASSERT_EQ(Messages::Types(all), (std::vector<int>{MSG_IMPORT_MSG, MSG_LOGIN_SUCCESS}));
  EXPECT_EQ(all[0].strMsg, "明日停盘，请注意");
}

TEST(CtpGateway, DisconnectionBeforeTheConfirmationSaysNothing) {
  // The front hangs up after the first login, and LogIn succeeds on the connection that follows.
  Connection c(Scenario("disconnectAfter=login"));
  c.LogIn();
  EXPECT_EQ(Messages::Types(c.messages.All()), std::vector<int>{MSG_LOGIN_SUCCESS});
  // The front saw two logins while the user saw one success and no disconnection. A drop is
  // reported only once a login has been announced, as in the test of the session's reference.
  EXPECT_EQ(c.front.Requests("ReqUserLogin").size(), 2u);
}

TEST(CtpGateway, OrdersCarryTheFieldsTheFrontRecords) {
  Connection c;
  c.LogIn();
  struct Row {
    TradeCommand command;
    bool closeToday, hedge;
    // Expected flags as CTP writes them: direction 0 buys and 1 sells; offset 0 opens, 1 closes, 3
    // closes today's and 4 yesterday's position. An arbitrage order has one offset and one hedge
    // character for each of its two legs, and an empty exchange although the command names DCE.
    const char *direction, *offset, *hedgeFlag, *exchange;
    // Prices are rounded to three decimals, halves away from zero: 3512.4999 becomes 3512.5,
    // 0.0625 becomes 0.063 and -0.0625 becomes -0.063. The arbitrage order gets two: 10.125
    // becomes 10.13. These halves are exact in binary, so rounding to even would give 0.062 and
    // 10.12 and be noticed.
    double price;
  };
  // Closing a long position sells and closing a short one buys, hence "0" for COMMAND_SHORT_SELL.
  // Only the SHFE and INE rows tell today's position from yesterday's: with closeToday set, SHFE
  // gives 3 and DCE the plain 1; INE without it gives 4.
  const Row rows[] = {
      {Command(COMMAND_LONG_SELL, "rb2505", "SHFE", 1, 3500, 200), true, false, "1", "3", "1", "SHFE", 3500},
      {Command(COMMAND_LONG_SELL, "m2509", "DCE", 1, 2900, 201), true, false, "1", "1", "1", "DCE", 2900},
      {Command(COMMAND_SHORT_SELL, "sc2506", "INE", 1, 521.3, 202), false, false, "0", "4", "1", "INE", 521.3},
      {Command(COMMAND_LONG_BUY, "rb2505", "SHFE", 1, 3512.4999, 203), false, true, "0", "0", "3", "SHFE", 3512.5},
      {Command(COMMAND_SHORT_BUY, "m2509", "DCE", 1, 0.0625, 204), false, false, "1", "0", "1", "DCE", 0.063},
      {Command(COMMAND_SHORT_BUY, "m2509", "DCE", 1, -0.0625, 205), false, false, "1", "0", "1", "DCE", -0.063},
      {Command(COMMAND_ARBITRAGE_ORDER, "SP m2509&m2601", "DCE", 1, 10.125, 206), false, false, "1", "00", "22", "",
       10.13},
  };
  // Works on a copy, because the rows are const and the two flags aren't among the arguments of
  // Command.
  for (Row row : rows) {
    row.command.bCloseToday = row.closeToday;
    row.command.nHedgeFlag = row.hedge;
    c.gateway.SendCommand(row.command);
  }
  // The references 200 to 206 are distinct, so the map reaches the size of the table only when
  // every order has arrived.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Inserts(c.front).size() >= std::size(rows); }));
  const auto inserts = Inserts(c.front);
  for (const Row& row : rows) {
    // at() throws for a reference that isn't there, which fails the test instead of comparing
    // against an empty record.
    const Json::Value& f = inserts.at(std::to_string(row.command.orderRef));
    const std::string ref = "ref " + std::to_string(row.command.orderRef);
    EXPECT_EQ(f["Direction"].asString(), row.direction) << ref;
    EXPECT_EQ(f["CombOffsetFlag"].asString(), row.offset) << ref;
    EXPECT_EQ(f["CombHedgeFlag"].asString(), row.hedgeFlag) << ref;
    EXPECT_EQ(f["ExchangeID"].asString(), row.exchange) << ref;
    EXPECT_EQ(f["LimitPrice"].asDouble(), row.price) << ref;
    EXPECT_EQ(f["InstrumentID"].asString(), row.command.strCode) << ref;
    EXPECT_EQ(f["VolumeTotalOriginal"].asInt(), 1) << ref;
    EXPECT_EQ(f["BrokerID"].asString(), "9999") << ref;
    EXPECT_EQ(f["InvestorID"].asString(), "u1") << ref;
    // From here on the values are the same for every order: a limit price, valid for the day, any
    // volume from 1 lot, active at once and no forced close.
    EXPECT_EQ(f["OrderPriceType"].asString(), "2") << ref;
    EXPECT_EQ(f["TimeCondition"].asString(), "3") << ref;
    EXPECT_EQ(f["VolumeCondition"].asString(), "1") << ref;
    EXPECT_EQ(f["MinVolume"].asInt(), 1) << ref;
    EXPECT_EQ(f["ContingentCondition"].asString(), "1") << ref;
    EXPECT_EQ(f["ForceCloseReason"].asString(), "0") << ref;
  }
}

TEST(CtpGateway, OrderStatesBecomeMessages) {
  Connection c;
  c.LogIn();

  // Filled at once: submitted, queueing, all traded, the trade.
  EXPECT_EQ(c.gateway.SendCommand(Command(COMMAND_LONG_BUY, "rb2505", "SHFE", 1, 3600, 300)), 300);
  ASSERT_TRUE(c.messages.WaitCount(MSG_TRADER, 1, 300));
  auto filled = c.messages.Of(300);
  ASSERT_EQ(Messages::Types(filled), (std::vector<int>{MSG_SUBMIT_SUCCESS, MSG_ENTRUST, MSG_ENTRUST, MSG_TRADER}));
  EXPECT_FALSE(filled[0].strReportNo.empty());
  // The report number links the trade to its order.
  EXPECT_EQ(filled[3].strReportNo, filled[0].strReportNo);
  EXPECT_EQ(filled[3].realTradeVolume, 1);
  EXPECT_EQ(filled[3].tradePrice, 3500);  // the ask
  // The message has its own numbering for direction, not the front's "0" and "1": 3 for this long
  // buy, 2 for the short sell further down.
  EXPECT_EQ(filled[3].direction, 3);
  EXPECT_EQ(filled[3].strCode, "rb2505");
  EXPECT_FALSE(filled[3].strTradeNo.empty());

  // Resting, then cancelled; the cancel command answers -1 though it was sent.
  EXPECT_EQ(c.gateway.SendCommand(Command(COMMAND_LONG_BUY, "rb2505", "SHFE", 1, 3300, 301)), 301);
  ASSERT_TRUE(c.messages.WaitCount(MSG_ENTRUST, 1, 301));
  TradeCommand cancel = Command(COMMAND_CANCEL_ORDER, "rb2505", "SHFE", 0, 0, 301);
  // The cancel names the order by the number that came with the submit message, so that message
  // must have arrived first.
  cancel.strOrderSysID = c.messages.Of(301).front().strReportNo;
  EXPECT_EQ(c.gateway.SendCommand(cancel), -1);
  ASSERT_TRUE(c.messages.WaitCount(MSG_CANCEL_ORDER_SUCCESS, 1, 301));
  EXPECT_EQ(Messages::Types(c.messages.Of(301)),
            (std::vector<int>{MSG_SUBMIT_SUCCESS, MSG_ENTRUST, MSG_CANCEL_ORDER_SUCCESS}));
  // The lot left when cancelled: what a re-send after the cancel orders again.
  EXPECT_EQ(c.messages.Of(301).back().surplusVolume, 1);

  // Refused by the front: the broker's text, the whole volume left.
  TradeCommand closeToday = Command(COMMAND_SHORT_SELL, "sc2506", "INE", 2, 521, 302);
  closeToday.bCloseToday = 1;
  c.gateway.SendCommand(closeToday);
  ASSERT_TRUE(c.messages.WaitCount(MSG_SUBMIT_FAIL, 1, 302));
  const TradeRspMsg refused = c.messages.Of(302).at(0);
  EXPECT_EQ(refused.strMsg, "CTP:平今仓位不足");
  EXPECT_EQ(refused.orderVolume, 2);
  EXPECT_EQ(refused.surplusVolume, 2);
  EXPECT_EQ(refused.direction, 2);

  // Refused by the exchange (submit state '4').
  c.gateway.SendCommand(Command(COMMAND_LONG_BUY, "rb2505", "SHFE", 1, 3800, 303));
  ASSERT_TRUE(c.messages.WaitCount(MSG_SUBMIT_FAIL, 1, 303));
  EXPECT_EQ(c.messages.Of(303).at(0).strMsg, "交易所拒绝: 价格超出涨跌停板");

  // A reference below the last one is logged and still sent.
  EXPECT_EQ(c.gateway.SendCommand(Command(COMMAND_LONG_BUY, "rb2505", "SHFE", 1, 3300, 310)), 310);
  // Checked between the two orders: 310 follows 303 and is in order, so the one line counted after
  // it belongs to 309.
  EXPECT_EQ(c.LogCount("OrderRef顺序错乱了"), 0u);
  EXPECT_EQ(c.gateway.SendCommand(Command(COMMAND_LONG_BUY, "rb2505", "SHFE", 1, 3300, 309)), 309);
  EXPECT_EQ(c.LogCount("OrderRef顺序错乱了"), 1u);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Inserts(c.front).count("309") == 1; }));

  // Command 22 sends nothing: the next request is the only one the front sees.
  auto requests = [&] {
    std::size_t n = 0;
    for (const auto& line : c.front.LogLines()) n += line.find("\"event\":\"request\"") != std::string::npos;
    return n;
  };
  // Waits until the order before is done, so that the count taken next is no longer moving.
  ASSERT_TRUE(c.messages.WaitCount(MSG_ENTRUST, 1, 309));
  const std::size_t before = requests();
  EXPECT_EQ(c.gateway.SendCommand(Command(COMMAND_QRY_LOGIN)), -1);
  // The order doesn't exist, so the front answers with a failure. That answer marks the point by
  // which a request from COMMAND_QRY_LOGIN would have been counted.
  TradeCommand unknown = Command(COMMAND_CANCEL_ORDER, "rb2505", "SHFE", 0, 0, 999);
  unknown.strOrderSysID = "999999";
  EXPECT_EQ(c.gateway.SendCommand(unknown), -1);
  ASSERT_TRUE(c.messages.WaitCount(MSG_CANCEL_ORDER_FAIL, 1, 999));
  EXPECT_EQ(requests(), before + 1);
}

TEST(CtpGateway, EveryTradeGivesOneFillMessageWhateverTheOrder) {
  Connection c;
  c.LogIn();
  // Both cases buy 2 lots. The first sends the trade ahead of the order's state and as one fill of
  // 2; the second sends it after, split into 1 and 1.
  const struct {
    const char* scenario;
    int orderRef;
    std::vector<int> fills;
  } cases[] = {
      {R"({"tradeBeforeOrder":true,"tradesPerState":1})", 400, {2}},
      {R"({"tradeBeforeOrder":false,"tradesPerState":2})", 401, {1, 1}},
  };
  for (const auto& k : cases) {
    c.front.Control(std::string(R"({"cmd":"scenario","set":)") + k.scenario + "}");
    EXPECT_EQ(c.gateway.SendCommand(Command(COMMAND_LONG_BUY, "rb2505", "SHFE", 2, 3600, k.orderRef)), k.orderRef);
    // The order's last state: all traded.
    ASSERT_TRUE(suitetest::WaitUntil([&] {
      for (const auto& m : c.messages.Of(k.orderRef))
        if (m.rspMsgType == MSG_ENTRUST && m.tradedVolume == 2) return true;
      return false;
    })) << k.scenario;
    // Waited for separately, because depending on the case either the last state or the last trade
    // arrives at the end.
    ASSERT_TRUE(c.messages.WaitCount(MSG_TRADER, k.fills.size(), k.orderRef)) << k.scenario;
    std::vector<int> fills;
    for (const auto& m : c.messages.Of(k.orderRef))
      if (m.rspMsgType == MSG_TRADER) fills.push_back(m.realTradeVolume);
    // The exact list is compared: a fill reported twice, once from the state and once from the
    // trade, would add an entry.
    EXPECT_EQ(fills, k.fills) << k.scenario;
  }
}

TEST(CtpGateway, LoginReferenceTooCloseToTheLargestIsRefused) {
  // With FrontID 1 and SessionID 1: 2147483640 + 7 is INT32_MAX itself; the
  // 64-bit largest reaches the gateway as its field holds it, 12 digits.
  for (const char* maxOrderRef : {"2147483640", "9223372036854775807"}) {
    // The 7 is the front id 1, the session id 1 and the fixed 5. The second value is cut to
    // 922337203685, still far beyond 32 bits, so both ends of the refused range are tried.
    Connection c(Scenario(std::string("maxOrderRef=") + maxOrderRef));
    c.LogIn();
    const TradeRspMsg login = c.messages.All().back();
    EXPECT_EQ(login.rspMsgType, MSG_LOGIN_SUCCESS) << maxOrderRef;
    // Only the reference is refused, not the login: -1 tells the receiver that there is none to
    // adopt.
    EXPECT_EQ(login.orderRef, -1) << maxOrderRef << ": the core keeps its own counter";
    EXPECT_EQ(c.LogCount("不采用"), 1u) << maxOrderRef;
    // The core's own reference goes out as it is.
    EXPECT_EQ(c.gateway.SendCommand(Command(COMMAND_LONG_BUY, "rb2505", "SHFE", 1, 3300, 1750000000)), 1750000000);
    ASSERT_TRUE(suitetest::WaitUntil([&] { return Inserts(c.front).count("1750000000") == 1; })) << maxOrderRef;
  }
}
