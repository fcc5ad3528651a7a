// FollowRoad: the follow engine over real CTP gateways against simfront, a
// main and two followed accounts (one reverse, one multiple 2): a followed
// order filled 2 + 3 becomes 2 + 3 lots of the main account (not 2 + 5), a
// close of earlier lots on SHFE a plain close, an order simfront refuses is
// recorded as refused; one received and one sent row per fill in
// documentary.db, compared with simfront's own log.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "gateways/factory.h"
#include "marketdata/contracts.h"
#include "mirrordesk/logic/follow_engine.h"
#include "mirrordesk/logic/follow_store.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

// The positions are chosen to match: f2 closes its 1 lot at multiple 2, which asks m1 for exactly
// the 2 earlier lots it holds. Other volumes here change the split of that close and the checks on
// the third order.
const char* kAccounts = R"({"accounts":[
  {"broker":"9999","user":"m1","password":"pm","preBalance":1000000,
   "positions":[{"code":"rb2505","direction":"long","volume":2,"openPrice":3480}]},
  {"broker":"9999","user":"f1","password":"p1","preBalance":500000},
  {"broker":"9999","user":"f2","password":"p2","preBalance":500000,
   "positions":[{"code":"rb2505","direction":"long","volume":1,"openPrice":3480}]}]})";

suitetest::SimFront::Options Front() {
  suitetest::SimFront::Options o;
  o.files["accounts.json"] = kAccounts;
  return o;
}

// jsoncpp's stream operator throws on text that is not JSON, so a malformed reply or log line ends
// the test instead of passing on as an empty value.
Json::Value Parse(const std::string& line) {
  Json::Value v;
  std::istringstream in(line);
  in >> v;
  return v;
}

struct Road {
  suitetest::TempInstallDir install;
  suitetest::SimFront front{Front()};
  // Guards quote and mainFills, which the test body shares with callbacks run by the registry and
  // the engine.
  std::mutex lock;
  // Bid, ask, upper limit, lower limit. A followed sell is priced from the bid.
  FollowQuote quote{3499, 3500, 3745, 3255};
  std::vector<TradeRspMsg> mainFills;
  std::unique_ptr<FollowStore> store;
  std::unique_ptr<CAccountRegistry> registry;
  std::unique_ptr<CFollowEngine> engine;

  Road() {
    File_Init(&File_TerminalDataFiles());
    File_SetLogFilePath("system/error/decumentary.txt");
    fs::create_directories(install / "user/q1");
    // The store opens a database that must already be in place, so the template is copied in
    // before Qry_OpenDb.
    fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/documentary.db",
                  install / "user/q1/documentary.db");
    store = std::make_unique<FollowStore>("q1", nullptr);
    EXPECT_EQ(store->Qry_OpenDb(), 1);
    CAccountRegistry::Services r;
    r.makeGateway = [] { return Gateway_Create(GATEWAY_CTP); };
    r.tradeServer = [this](const std::string&, std::string& f, std::string& b) {
      f = front.front();
      b = "9999";
      return true;
    };
    // The lambda reads engine when it is called, not when it is made, so it may be set up here
    // while engine is still null. Nothing may call it before the engine exists.
    r.onTrade = [this](const std::string& key, const TradeRspMsg& m) {
      // The main account goes by the key q1, while its fills carry the user m1. The engine gets
      // these fills too and does not follow them.
      if (key == "q1") {
        std::lock_guard hold(lock);
        mainFills.push_back(m);
      }
      engine->OnTrade(key, m);
    };
    // This is how a broker's refusal of a main order reaches the engine, which finds the sent
    // record by orderRef and changes its state.
    r.onOrderMessage = [this](const std::string& key, const TradeRspMsg& m) {
      if (key == "q1") engine->OnMainOrderMessage(m);
    };
    registry = std::make_unique<CAccountRegistry>(std::move(r), "q1");
    CFollowEngine::Services e;
    e.registry = registry.get();
    e.addRev = [this](const TradeDataRecord& t) { return store->Qry_AddDataToRevTradeData(t); };
    e.addSend = [this](const TradeDataRecord& t) { return store->Qry_AddDataToSendTradeData(t); };
    e.sendStateChanged = [this](const TradeDataRecord& t) { store->Qry_SetSendTradeState(t); };
    e.quote = [this](const std::string&, FollowQuote& q) {
      std::lock_guard hold(lock);
      q = quote;
      return true;
    };
    e.priceTick = [](const std::string&) { return 1.0; };
    // SHFE makes the engine split a close of rb2505 by the main account's earlier and today's
    // lots; with DCE the close would not depend on them.
    e.exchange = [](const std::string& code) { return code.starts_with("rb") ? "SHFE" : "DCE"; };
    // Keeps the periodic check from sending account queries during the test.
    e.tradingTime = [] { return false; };
    engine = std::make_unique<CFollowEngine>(std::move(e));
    // Started after the engine is made, because the callbacks above use it.
    registry->Start();
    engine->Qry_Init({}, {});
  }
  ~Road() {
    engine.reset();
    registry.reset();
    // The log path is set through a free function and outlives this object, so it is cleared
    // before the install folder goes.
    File_SetLogFilePath("");
  }
  // operate 10 keeps the fill's side and 11 reverses it; times multiplies the fill's lots. The
  // account is unpaused at the end because a paused account's fills are dropped.
  void Follow(const std::string& id, const std::string& password, int operate, int times) {
    UserRow row;
    row.strFutCom = "SimCo";
    row.strId = id;
    row.strPwd = password;
    row.emDirection = 18;
    row.emOperate = operate;
    row.emType = 15;
    row.nTimesHandnum = times;
    ASSERT_TRUE(registry->Qry_AddUser(row, true));
    registry->Qry_SetPause(id, false);
  }
  // An order of the followed account's own software at simfront; its OrderSysID.
  std::string Order(const std::string& user, const std::string& direction, const std::string& offset, double price,
                    int lots, int ref) {
    const std::string reply = front.Control(
        R"({"cmd":"order","broker":"9999","user":")" + user + R"(","f":{"InstrumentID":"rb2505","Direction":")" +
        direction + R"(","CombOffsetFlag":")" + offset + R"(","CombHedgeFlag":"1","OrderPriceType":"2","LimitPrice":)" +
        std::to_string(price) + R"(,"VolumeTotalOriginal":)" + std::to_string(lots) + R"(,"OrderRef":")" +
        std::to_string(ref) + R"("}})");
    // EXPECT, since gtest's ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(reply.find("\"ok\":true"), std::string::npos) << reply;
    return Parse(reply)["OrderSysID"].asString();
  }
  std::vector<Json::Value> MainOrders() const {
    std::vector<Json::Value> out;
    for (const std::string& l : front.Requests("ReqOrderInsert")) {
      const Json::Value v = Parse(l);
      // The quotes are part of the search, so a longer id that contains m1 does not match.
      if (l.find("\"m1\"") != std::string::npos) out.push_back(v);
    }
    return out;
  }
  std::vector<TradeDataRecord> Sent() const {
    std::vector<TradeDataRecord> list;
    engine->Qry_GetSendTradeData(list);
    return list;
  }
};

// A field of a logged request, wherever the log puts the request's fields.
std::string Field(const Json::Value& line, const char* name) {
  for (const char* holder : {"f", "fields", "req"})
    if (line.isMember(holder) && line[holder].isMember(name)) return line[holder][name].asString();
  // A missing field gives an empty string, so the comparison fails with a readable message.
  return line.isMember(name) ? line[name].asString() : std::string();
}

TEST(FollowRoad, FollowedFillsBecomeTheMainAccountsOrders) {
  Road r;
  r.registry->Qry_StartMainTrade(r.front.front(), "9999", "m1", "pm");
  r.Follow("f1", "p1", 11, 1);  // reverse
  r.Follow("f2", "p2", 10, 2);  // same side, twice the lots
  // Fills that arrive before the main account is logged in are dropped, not queued, and the SHFE
  // close needs its lots. Ordering earlier would make the test depend on timing.
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    UserLoginInfo main;
    return r.registry->MainLoggedIn() && r.registry->Qry_IsLogin("f1") && r.registry->Qry_IsLogin("f2") &&
           r.registry->Entry("q1", main) && main.bPositionsUpdated;
  }));

  // f1 buys 5 lots, filled 2 + 3: the main account sells 2, then 3 (reverse).
  const std::string sysId = r.Order("f1", "0", "0", 3490, 5, 11);
  // Two partial fills of one order: the running total goes 2, then 5, while the fills' own lots
  // are 2 and 3. An engine that took the total would send 2 + 5.
  r.front.Control(R"({"cmd":"fill","orderSysID":")" + sysId + R"(","volume":2,"price":3490})");
  r.front.Control(R"({"cmd":"fill","orderSysID":")" + sysId + R"(","volume":3,"price":3490})");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return r.MainOrders().size() >= 2; }));
  auto orders = r.MainOrders();
  EXPECT_EQ(Field(orders[0], "OrderRef"), "920334");
  EXPECT_EQ(Field(orders[1], "OrderRef"), "920335");
  // In CTP's codes Direction 1 is sell and offset 0 is open: a buy to open, reversed, becomes a
  // sell to open, not a close.
  EXPECT_EQ(Field(orders[0], "Direction"), "1");
  EXPECT_EQ(Field(orders[0], "CombOffsetFlag"), "0");
  EXPECT_EQ(Field(orders[0], "VolumeTotalOriginal"), "2");
  EXPECT_EQ(Field(orders[1], "VolumeTotalOriginal"), "3") << "each fill's own lots: 5 in all, not 7";
  // A sell takes the bid, 3499, with no ticks added. Four characters are compared so that decimals
  // in the log do not matter.
  EXPECT_EQ(Field(orders[0], "LimitPrice").substr(0, 4), "3499");

  // f2 closes its earlier long lot on SHFE: the main account closes 2 earlier lots, a plain close.
  r.Order("f2", "1", "1", 3499, 1, 12);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return r.MainOrders().size() >= 3; }));
  orders = r.MainOrders();
  EXPECT_EQ(Field(orders[2], "OrderRef"), "920336");
  EXPECT_EQ(Field(orders[2], "Direction"), "1");
  // Offset 1 is the plain close. Had m1 held one earlier lot and one of today, the engine would
  // have sent two orders, the second with the close-today flag.
  EXPECT_EQ(Field(orders[2], "CombOffsetFlag"), "1");
  EXPECT_EQ(Field(orders[2], "VolumeTotalOriginal"), "2");
  // Simfront filled it: the main account's fill of 920336 came back.
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    // Taken anew on each poll and released in between, so the callback can add the fill being
    // waited for.
    std::lock_guard hold(r.lock);
    for (const TradeRspMsg& m : r.mainFills)
      if (m.orderRef == 920336) return true;
    return false;
  }));

  // A price outside the limits: simfront refuses, the record says so.
  {
    std::lock_guard hold(r.lock);
    // f1's buy at 3510 is reversed to a sell at the bid, so the main order goes out at 100, far
    // below the lower limit of 3255. The followed order itself keeps a valid price and fills.
    r.quote.bid = 100;
  }
  r.Order("f1", "0", "0", 3510, 1, 13);
  // Polls the database, not the engine's list: rows are written on a separate thread, and the
  // refusal may change the row after it was stored.
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::vector<TradeDataRecord> rows;
    r.store->Qry_ReadTradeData(rows, "SendTradeData");
    return rows.size() == 4 && rows[3].strState.starts_with("已拒绝");
  })) << (r.Sent().size() == 4 ? r.Sent()[3].strState : "");
  const auto sent = r.Sent();
  EXPECT_EQ(sent[0].strState, "已报");
  EXPECT_EQ(sent[2].strState, "已报");
  EXPECT_EQ(sent[0].strUserId, "f1");
  EXPECT_EQ(sent[2].strUserId, "f2");
  // 4 is a sell that closes a long.
  EXPECT_EQ(sent[2].direction, 4);

  // One received and one sent row a fill, in documentary.db.
  std::vector<TradeDataRecord> rev, snd;
  ASSERT_EQ(r.store->Qry_ReadTradeData(rev, "RevTradeData"), 0);
  ASSERT_EQ(r.store->Qry_ReadTradeData(snd, "SendTradeData"), 0);
  ASSERT_EQ(rev.size(), 4u);
  ASSERT_EQ(snd.size(), 4u);
  EXPECT_EQ(rev[0].tradedVolume, 2);
  EXPECT_EQ(rev[1].tradedVolume, 3);
  EXPECT_EQ(snd[1].tradedVolume, 3);
  // A sent row holds the main order's lots, here 1 x 2, where the received row holds the fill's
  // own.
  EXPECT_EQ(snd[2].tradedVolume, 2);
  EXPECT_TRUE(snd[3].strState.starts_with("已拒绝")) << snd[3].strState;
  // Four fills, four orders: the refused one was not sent again, and the main account's own fills
  // led to no further orders.
  EXPECT_EQ(r.MainOrders().size(), 4u);
}

}  // namespace
