// MirrordeskRegistry: the accounts of the copy-trading program logged in
// through CTP gateways of their own against simfront (a main and several
// followed accounts), bindings from suitesrv, the rows the window shows, and
// the locks: a call-back never waits for a slow server or for the window.
// MirrordeskServerData's requests as suitesrv logs them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "gateways/factory.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "mirrordesk/logic/account_registry.h"
#include "mirrordesk/logic/server_data.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

using namespace std::chrono_literals;

const char* kAccounts = R"({"accounts":[
  {"broker":"9999","user":"m1","password":"pm","preBalance":1000000},
  {"broker":"9999","user":"f1","password":"p1","preBalance":300000},
  {"broker":"9999","user":"f2","password":"p2","preBalance":200000},
  {"broker":"9999","user":"B900","password":"pb","preBalance":100000}]})";

suitetest::SimFront::Options Front() {
  suitetest::SimFront::Options o;
  o.files["accounts.json"] = kAccounts;
  return o;
}

// A throw-away installation whose server list names simfront for "中信期货"
// and "SimCo", and "无服务器" without trading servers; suitesrv as the
// business server.
struct Road {
  suitetest::TempInstallDir install;
  suitetest::SimFront front{Front()};
  suitetest::SuiteServer server;
  std::mutex lock;
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, TradeRspMsg>> trades;
  std::atomic<bool> listRefresh{false}, detailRefresh{false};
  std::unique_ptr<CMirrordeskServerData> data;
  std::unique_ptr<CAccountRegistry> registry;

  Road() {
    CFuturesInstrumentInfo::Reset();
    File_Init(&File_TerminalDataFiles());
    File_SetLogFilePath("system/error/decumentary.txt");
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
    const std::string group = R"({"name":"%s","brokerid":"9999","jyiplist":[{"ServerName":"电信","ip":"%s"}]})";
    install.write("update/ServerData.json",
                  "{\"CTP\":[" + Str_Format(group.c_str(), "中信期货", front.front().c_str()) + "," +
                      Str_Format(group.c_str(), "SimCo", front.front().c_str()) +
                      R"(,{"name":"无服务器","brokerid":"9999","jyiplist":[]}]})");
    data = std::make_unique<CMirrordeskServerData>(
        [](const std::string& path) {
          std::string answer;
          Data_HttpGetFromServer(path, answer, SERVER_BUSINESS);
          return answer;
        },
        "q1");
    CAccountRegistry::Services s;
    s.makeGateway = [] { return Gateway_Create(GATEWAY_CTP); };
    s.tradeServer = Mirrordesk_TradeServer;
    s.bindAccount = [this](const std::string& id, std::string& ctp, std::string& srv) {
      return data->Qry_GetBindAccount(id, ctp, srv);
    };
    s.companyNames = Mirrordesk_CompanyNames;
    s.onTrade = [this](const std::string& key, const TradeRspMsg& m) {
      std::lock_guard hold(lock);
      trades.emplace_back(key, m);
    };
    s.log = [this](const char* function, const std::string& line) {
      std::lock_guard hold(lock);
      lines.push_back(std::string(function) + ": " + line);
    };
    s.listRefresh = &listRefresh;
    s.detailRefresh = &detailRefresh;
    registry = std::make_unique<CAccountRegistry>(std::move(s), "q1");
    registry->Start();
  }
  ~Road() {
    registry.reset();
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("");
  }

  static UserRow Row(const std::string& company, const std::string& id, const std::string& password) {
    UserRow r;
    r.strFutCom = company;
    r.strId = id;
    r.strPwd = password;
    return r;
  }
  bool LoggedIn(const std::string& key) const {
    UserLoginInfo e;
    return registry->Entry(key, e) && e.bLogin;
  }
  std::vector<std::string> Requests(const std::string& name, const std::string& user) const {
    std::vector<std::string> out;
    for (const std::string& l : front.Requests(name))
      if (l.find("\"" + user + "\"") != std::string::npos) out.push_back(l);
    return out;
  }
  std::string AllLines() {
    std::lock_guard hold(lock);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }
};

// The position of the first log line of `name` for `user` (-1 when none).
int LogIndex(const suitetest::SimFront& front, const std::string& name, const std::string& user) {
  const auto all = front.LogLines();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].find(name) != std::string::npos && all[i].find("\"" + user + "\"") != std::string::npos)
      return static_cast<int>(i);
  return -1;
}

TEST(MirrordeskRegistry, FuturesAccountLogsInThroughItsCompanysServerAndShowsItsFunds) {
  Road r;
  ASSERT_TRUE(r.registry->Qry_AddUser(Road::Row("中信期货", "f1", "p1"), false));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return r.LoggedIn("f1"); })) << r.AllLines();
  // Authentication, login, settlement confirmation, then the funds query.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return LogIndex(r.front, "ReqQryTradingAccount", "f1") >= 0; }));
  const int auth = LogIndex(r.front, "ReqAuthenticate", "f1"), login = LogIndex(r.front, "ReqUserLogin", "f1"),
            confirm = LogIndex(r.front, "ReqSettlementInfoConfirm", "f1"),
            account = LogIndex(r.front, "ReqQryTradingAccount", "f1");
  EXPECT_GE(auth, 0);
  EXPECT_LT(auth, login);
  EXPECT_LT(login, confirm);
  EXPECT_LT(confirm, account);
  // The row's funds are the broker's.
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    UserLoginInfo e;
    return r.registry->Entry("f1", e) && e.bFundsUpdated;
  }));
  std::vector<AccountRow> rows;
  r.registry->Qry_GetUserRows(rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells[0], "f1");
  EXPECT_EQ(rows[0].cells[3], "300000.00");
  EXPECT_EQ(rows[0].cells[15], "已登陆");
  EXPECT_EQ(rows[0].cells[16], "未停止");  // a new account is paused
  const std::string reply = r.front.Control(R"({"cmd":"account","broker":"9999","user":"f1"})");
  EXPECT_NE(reply.find("\"Available\":300000"), std::string::npos) << reply;
  EXPECT_EQ(rows[0].cells[1], "300000.00");
  const std::string log = r.AllLines();
  EXPECT_NE(log.find("strQrxUserId= userId=f1 front=" + r.front.front()), std::string::npos) << log;
  EXPECT_NE(log.find("strRealUserId=f1 登陆成功"), std::string::npos) << log;
  EXPECT_EQ(log.find("p1"), std::string::npos) << "no password in the log";
  EXPECT_TRUE(r.listRefresh.load());
}

TEST(MirrordeskRegistry, MainAndFollowedAccountsEachLogInOnTheirOwnGateway) {
  Road r;
  r.registry->Qry_StartMainTrade(r.front.front(), "9999", "m1", "pm");
  ASSERT_TRUE(r.registry->Qry_AddUser(Road::Row("中信期货", "f2", "p2"), false));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return r.registry->Qry_IsLoginByRealId("m1") && r.LoggedIn("f2"); }));
  EXPECT_EQ(r.registry->MainKey(), "q1");
  EXPECT_TRUE(r.registry->MainLoggedIn());
  EXPECT_TRUE(r.registry->Qry_IsLogin("q1"));
  // The main account is in no list and no row.
  UserListData quarrix, futures;
  r.registry->Qry_GetUserLists(quarrix, futures);
  EXPECT_TRUE(quarrix.ids.empty());
  EXPECT_EQ(futures.ids, std::vector<std::string>{"f2"});
  EXPECT_EQ(futures.loggedIn, std::vector<bool>{true});
  // Each its own session: two logins at the front.
  EXPECT_EQ(r.Requests("ReqUserLogin", "m1").size(), 1u);
  EXPECT_EQ(r.Requests("ReqUserLogin", "f2").size(), 1u);
  // A fill of the followed account reaches the follow engine under its key.
  const std::string reply = r.front.Control(
      R"({"cmd":"order","broker":"9999","user":"f2","f":{"InstrumentID":"rb2505","Direction":"0",)"
      R"("CombOffsetFlag":"0","CombHedgeFlag":"1","OrderPriceType":"2","LimitPrice":3510,"VolumeTotalOriginal":1,)"
      R"("OrderRef":"77"}})");
  ASSERT_NE(reply.find("\"ok\":true"), std::string::npos) << reply;
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::lock_guard hold(r.lock);
    return !r.trades.empty();
  }));
  std::lock_guard hold(r.lock);
  EXPECT_EQ(r.trades[0].first, "f2");
  EXPECT_EQ(r.trades[0].second.strCode, "rb2505");
}

TEST(MirrordeskRegistry, DuplicateAddIsRefusedAndTheRegistryStaysUsable) {
  Road r;
  ASSERT_TRUE(r.registry->Qry_AddUser(Road::Row("中信期货", "f1", "p1"), false));
  EXPECT_FALSE(r.registry->Qry_AddUser(Road::Row("中信期货", "f1", "p1"), false));
  auto other = std::async(std::launch::async, [&] {
    std::vector<AccountRow> rows;
    r.registry->Qry_GetUserRows(rows);
    return rows.size();
  });
  ASSERT_EQ(other.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(other.get(), 1u);
}

TEST(MirrordeskRegistry, PlatformAccountsByTheirBinding) {
  Road r;
  // A B-account bound on SimCo logs in as itself.
  std::filesystem::create_directories(r.server.dataDir() + "/md/user/B900");
  std::filesystem::create_directories(r.server.dataDir() + "/md/user/A500");
  {
    std::ofstream(r.server.dataDir() + "/md/user/B900/firmLogin.txt") << "SimCo|other|1";
  }
  ASSERT_TRUE(r.registry->Qry_AddUser(Road::Row(kQuarrixCompany, "B900", "pb"), false));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return r.LoggedIn("B900"); }));
  UserLoginInfo e;
  ASSERT_TRUE(r.registry->Entry("B900", e));
  EXPECT_EQ(e.strQrxUserId, "B900");
  EXPECT_EQ(e.strRealUserId, "B900");
  EXPECT_TRUE(r.registry->Qry_IsLoginByRealId("B900"));
  // A platform account the server does not bind: no CTP id, no gateway, no login.
  ASSERT_TRUE(r.registry->Qry_AddUser(Road::Row(kQuarrixCompany, "A500", "pa"), false));
  ASSERT_TRUE(r.registry->Entry("A500", e));
  EXPECT_EQ(e.strRealUserId, "");
  EXPECT_EQ(r.registry->Qry_SendCommand(COMMAND_QRY_ACCOUNT, "A500"), -1);
  // A company without trading servers starts nothing either.
  ASSERT_TRUE(r.registry->Qry_AddUser(Road::Row("无服务器", "f2", "p2"), false));
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(r.LoggedIn("f2"));
  EXPECT_TRUE(r.Requests("ReqUserLogin", "f2").empty());
  UserListData quarrix, futures;
  r.registry->Qry_GetUserLists(quarrix, futures);
  EXPECT_EQ(quarrix.ids, (std::vector<std::string>{"A500", "B900"}));
  EXPECT_EQ(futures.ids, std::vector<std::string>{"f2"});
}

TEST(MirrordeskRegistry, DisconnectClearsTheFlagAndTheAutomaticReloginSetsItAgain) {
  Road r;
  ASSERT_TRUE(r.registry->Qry_AddUser(Road::Row("中信期货", "f1", "p1"), false));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return r.LoggedIn("f1"); }));
  r.front.Control(R"({"cmd":"disconnect","user":"f1"})");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !r.LoggedIn("f1"); }));
  EXPECT_NE(r.AllLines().find("strRealUserId=f1 退出登陆"), std::string::npos);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return r.LoggedIn("f1"); }, 20s));
  EXPECT_GE(r.Requests("ReqUserLogin", "f1").size(), 2u);
}

TEST(MirrordeskRegistry, WrongPasswordKeepsTheBrokersTextAndDoesNotRetry) {
  Road r;
  ASSERT_TRUE(r.registry->Qry_AddUser(Road::Row("中信期货", "f1", "wrong"), false));
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    UserLoginInfo e;
    return r.registry->Entry("f1", e) && !e.strLastMsg.empty();
  }));
  std::this_thread::sleep_for(1500ms);
  UserLoginInfo e;
  ASSERT_TRUE(r.registry->Entry("f1", e));
  EXPECT_FALSE(e.bLogin);
  EXPECT_NE(e.strLastMsg.find("CTP"), std::string::npos) << e.strLastMsg;
  EXPECT_EQ(r.Requests("ReqUserLogin", "f1").size(), 1u);
  std::vector<AccountRow> rows;
  r.registry->Qry_GetUserRows(rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].texts[1], e.strLastMsg);
  EXPECT_EQ(r.AllLines().find("wrong"), std::string::npos);
}

TEST(MirrordeskRegistry, FrontNotListeningLeavesTheAccountLoggedOut) {
  suitetest::RefusingLoopbackPort refusing;
  Road r;
  r.registry->Qry_StartMainTrade("tcp://127.0.0.1:" + std::to_string(refusing.port()), "9999", "m1", "pm");
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(r.registry->MainLoggedIn());
  EXPECT_FALSE(r.registry->Qry_IsLoginByRealId("m1"));
  EXPECT_EQ(r.registry->Qry_SendCommand(COMMAND_QRY_ACCOUNT, "q1"), -1);
}

TEST(MirrordeskRegistry, SlowBindingHoldsUpNoOtherAccountsFills) {
  Road r;
  ASSERT_TRUE(r.registry->Qry_AddUser(Road::Row("中信期货", "f1", "p1"), false));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return r.LoggedIn("f1"); }));
  std::filesystem::create_directories(r.server.dataDir() + "/md/user/A700");
  std::ofstream(r.server.dataDir() + "/md/user/A700/firmLogin.delay") << "5000";
  std::ofstream(r.server.dataDir() + "/md/user/A700/firmLogin.txt") << "SimCo|f2|1";
  auto slow = std::async(std::launch::async,
                         [&] { return r.registry->Qry_AddUser(Road::Row(kQuarrixCompany, "A700", "p2"), false); });
  std::this_thread::sleep_for(300ms);
  const auto started = std::chrono::steady_clock::now();
  r.front.Control(
      R"({"cmd":"order","broker":"9999","user":"f1","f":{"InstrumentID":"rb2505","Direction":"0",)"
      R"("CombOffsetFlag":"0","CombHedgeFlag":"1","OrderPriceType":"2","LimitPrice":3510,"VolumeTotalOriginal":1,)"
      R"("OrderRef":"78"}})");
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::lock_guard hold(r.lock);
    return !r.trades.empty();
  }));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << "the fill waited for the binding";
  EXPECT_EQ(slow.wait_for(0s), std::future_status::timeout) << "the binding is still being asked";
  EXPECT_TRUE(slow.get());
  ASSERT_TRUE(suitetest::WaitUntil([&] { return r.LoggedIn("A700"); }));
}

// The rows and the pause operations over gateways that never connect.
struct Quiet {
  std::atomic<bool> listRefresh{false}, detailRefresh{false};
  std::vector<std::pair<std::string, std::string>> log;
  CAccountRegistry registry{Services(), "q1"};
  CAccountRegistry::Services Services() {
    CAccountRegistry::Services s;
    s.tradeServer = [](const std::string&, std::string&, std::string&) { return false; };
    s.codeInfo = [](const std::string& code, std::string& name, int& decimals) {
      name = code == "rb2505" ? "螺纹钢" : "";
      decimals = 0;
      return true;
    };
    s.companyNames = [] { return std::vector<std::string>{"中信期货", "国泰君安", "海通期货", "SimNow", "123"}; };
    s.listRefresh = &listRefresh;
    s.detailRefresh = &detailRefresh;
    return s;
  }
};

TEST(MirrordeskRegistry, DisplayRowTable) {
  Quiet q;
  UserRow row = Road::Row("中信期货", "f1", "p1");
  row.emDirection = 18;
  ASSERT_TRUE(q.registry.Qry_AddUser(row, false));
  TradeRspMsg login;
  login.rspMsgType = MSG_LOGIN_SUCCESS;
  login.strUserId = "f1";
  q.registry.Trade_CallBack1(login);
  q.registry.Start();
  TradeAccountInfo funds;
  funds.Available = 1234.567;
  funds.PreBalance = 1000;
  funds.PositionProfit = 50;
  funds.CloseProfit = 30;
  funds.Commission = 5.5;
  funds.CurrMargin = 400;
  TradeRspMsg account;
  account.rspMsgType = MSG_QRY_ACCOUNT;
  account.strUserId = "f1";
  account.pData = &funds;
  q.registry.Trade_CallBack1(account);
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    UserLoginInfo e;
    return q.registry.Entry("f1", e) && e.bFundsUpdated;
  }));
  std::vector<AccountRow> rows;
  q.registry.Qry_GetUserRows(rows);
  ASSERT_EQ(rows.size(), 1u);
  const AccountRow& a = rows[0];
  EXPECT_EQ(a.cells[0], "f1");
  EXPECT_EQ(a.cells[1], "1234.57");
  EXPECT_EQ(a.cells[2], "1074.50");  // 1000 + 50 + 30 - 5.5
  EXPECT_EQ(a.cells[3], "1000.00");
  EXPECT_EQ(a.cells[5], "80.00");
  EXPECT_EQ(a.cells[6], "400.00");
  EXPECT_EQ(a.cells[11], "1000.00");
  EXPECT_EQ(a.cells[12], "5.50");
  EXPECT_EQ(a.cells[15], "已登陆");
  EXPECT_EQ(a.cells[16], "未停止");
  EXPECT_EQ(a.cells[17], "开平全跟");
  EXPECT_EQ(a.texts[2], "30.00");
  EXPECT_EQ(a.texts[3], "50.00");
  q.registry.Qry_SetPause("f1", false);
  q.registry.Qry_UpdateUserRow("f1");
  rows.clear();
  q.registry.Qry_GetUserRows(rows);
  EXPECT_EQ(rows[0].cells[16], "已启动");

  // Position details merged per contract and side, today's apart.
  std::vector<PositionDetailRecord> details(3);
  details[0] = {"rb2505", 3, 3500, 3500, 2, "t1", "", 1};
  details[1] = {"rb2505", 3, 3450, 3400, 1, "t2", "", 0};
  details[2] = {"rb2505", 1, 3600, 3600, 1, "t3", "", 1};
  TradeRspMsg positions;
  positions.rspMsgType = MSG_QRY_POSITION;
  positions.strUserId = "f1";
  positions.pData = &details;
  q.detailRefresh = false;
  q.registry.Trade_CallBack1(positions);
  EXPECT_TRUE(q.detailRefresh.load());
  std::vector<PositionRow> pos;
  q.registry.Qry_GetPositionRows(pos, "f1");
  ASSERT_EQ(pos.size(), 2u);
  EXPECT_EQ(pos[0].strSide, "多");  // "rb2505LONG" before "rb2505SHORT"
  EXPECT_EQ(pos[0].strName, "螺纹钢");
  EXPECT_EQ(pos[0].vol, 3);
  EXPECT_EQ(pos[0].todayVol, 2);
  EXPECT_EQ(pos[0].ydVol, 1);
  EXPECT_EQ(pos[0].strOpenAvg, "3466.67");      // (2 x 3500 + 3400) / 3
  EXPECT_EQ(pos[0].strPositionAvg, "3483.33");  // (2 x 3500 + 3450) / 3
  EXPECT_EQ(pos[1].strSide, "空");
  EXPECT_EQ(pos[1].strOpenAvg, "3600");  // one detail: the contract's decimals
  q.registry.Qry_GetPositionRows(pos, "");
  EXPECT_EQ(pos.size(), 2u);
}

TEST(MirrordeskRegistry, StopAllOfOneKindLeavesTheOtherAndDeleteRemovesTheEntry) {
  Quiet q;
  ASSERT_TRUE(q.registry.Qry_AddUser(Road::Row("中信期货", "f1", "p1"), false));
  ASSERT_TRUE(q.registry.Qry_AddUser(Road::Row(kQuarrixCompany, "A1", "p"), false));
  q.registry.Qry_SetPauseQuarrixUsers(false);
  UserListData quarrix, futures;
  q.registry.Qry_GetUserLists(quarrix, futures);
  EXPECT_EQ(quarrix.paused, std::vector<bool>{false});
  EXPECT_EQ(futures.paused, std::vector<bool>{true});
  q.registry.Qry_SetPauseFutureUsers(false);
  q.registry.Qry_SetPauseQuarrixUsers(true);
  quarrix = {};
  futures = {};
  q.registry.Qry_GetUserLists(quarrix, futures);
  EXPECT_EQ(quarrix.paused, std::vector<bool>{true});
  EXPECT_EQ(futures.paused, std::vector<bool>{false});
  q.registry.Qry_DelUser("f1");
  UserLoginInfo e;
  EXPECT_FALSE(q.registry.Entry("f1", e));
  EXPECT_EQ(q.registry.Qry_SendCommand(COMMAND_QRY_ACCOUNT, "f1"), -1);
}

TEST(MirrordeskRegistry, CompanyGroupsByPinyinInitial) {
  Quiet q;
  std::map<std::string, std::vector<std::string>> groups;
  ASSERT_TRUE(q.registry.Qry_GetCompanyGroups(groups));
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups.begin()->first, " Quarrix账号");
  EXPECT_EQ(groups.begin()->second, std::vector<std::string>{"Quarrix账号"});
  EXPECT_EQ(groups["Z"], std::vector<std::string>{"中信期货"});
  EXPECT_EQ(groups["G"], std::vector<std::string>{"国泰君安"});
  EXPECT_EQ(groups["H"], std::vector<std::string>{"海通期货"});
  EXPECT_EQ(groups["S"], std::vector<std::string>{"SimNow"});
  EXPECT_EQ(groups.size(), 5u);  // "123" has no initial
}

TEST(MirrordeskServerData, AskedOfTheBusinessServer) {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
  std::filesystem::create_directories(server.dataDir() + "/md/user/U1");
  std::ofstream(server.dataDir() + "/md/user/U1/GetOrderMa_4.json") << R"({"data":["0|0|0|1767000000|88"]})";
  CMirrordeskServerData data(
      [](const std::string& path) {
        std::string answer;
        Data_HttpGetFromServer(path, answer, SERVER_BUSINESS);
        return answer;
      },
      "U1");
  std::vector<ServerTradeRow> trades;
  data.Qry_ParseTrades(trades, "U1");
  EXPECT_TRUE(trades.empty());
  data.Qry_ParseCurve();
  ASSERT_EQ(data.Curve().size(), 1u);
  EXPECT_EQ(data.Curve()[0].amount, 88);
  bool trade = false, curve = false;
  for (const std::string& l : server.requestLines()) {
    trade |= l.find("/trade/getorder.ashx") != std::string::npos && l.find("\"appKey\":\"U1|2|50\"") != std::string::npos;
    curve |= l.find("/trade/GetOrderMa.ashx") != std::string::npos && l.find("\"appkey\":\"U1|4\"") != std::string::npos;
  }
  EXPECT_TRUE(trade);
  EXPECT_TRUE(curve);
}

}  // namespace
