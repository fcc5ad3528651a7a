// libbrokerlink.so as an outside program uses it: loaded with dlopen, its
// exports looked up by their names, an account logged in at a simfront on
// free ports. What the library reports is compared with what simfront says
// (its account command, its request log, its data folder).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "brokerlink/brokerlink.h"
#include "foundation/text.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"

namespace {

namespace bl = BrokerlinkApi;
using Str = std::string;

// The exports by their C++ names, as a host that loads the library finds them.
struct Api {
  void* lib = nullptr;
  bool (*InitTradeApi)(Str) = nullptr;
  void (*ReleaseTradeApi)() = nullptr;
  bool (*LoginCtp)(const bl::TradeLoginType&) = nullptr;
  void* (*LoginCtpMultiuser)(const bl::TradeLoginType&) = nullptr;
  void (*LogOut)() = nullptr;
  void (*LogOutH)(void*) = nullptr;
  bl::ResponseType (*GetLoginStatus)() = nullptr;
  bl::ResponseType (*GetLoginStatusH)(void*) = nullptr;
  void (*GetTradeMsg)(Str&) = nullptr;
  void (*GetInstrumentTradeMsg)(const Str&, Str&, Str&) = nullptr;
  bool (*GetAccount)(bl::FutureAccountType&) = nullptr;
  bool (*GetAccountH)(void*, bl::FutureAccountType&) = nullptr;
  bl::TradeErrorType (*SendOrder)(const Str&, bl::DirectionType, double, unsigned, unsigned) = nullptr;
  bl::TradeErrorType (*SendOrderH)(void*, const Str&, bl::DirectionType, double, unsigned, unsigned) = nullptr;
  bl::TradeErrorType (*OrderCancel)(const Str&, const Str&) = nullptr;
  bl::TradeErrorType (*OrderCancelH)(void*, const Str&, const Str&) = nullptr;
  bool (*GetOrderData)(std::vector<bl::FutureOrderype>&) = nullptr;
  bool (*GetOrderDataH)(void*, std::vector<bl::FutureOrderype>&) = nullptr;
  bool (*GetOrderRecordData)(std::vector<bl::FutureOrderRecordype>&) = nullptr;
  bool (*GetPositionStatisticsData)(std::vector<bl::FuturePositionStatisticsType>&) = nullptr;
  bool (*GetPositionStatisticsDataH)(void*, std::vector<bl::FuturePositionStatisticsType>&) = nullptr;
  Str (*GetTradeError)(bl::TradeErrorType) = nullptr;
  bl::TradeErrorType (*SendCustomArbitrageOrder)(const bl::CustomOrderType&) = nullptr;
  bl::TradeErrorType (*SpreadOrderCancel)(const Str&, bl::ArbitrageMode) = nullptr;
  bool (*GetPositionDetailData)(std::vector<bl::FuturePositionDetailType>&) = nullptr;
  bool (*GetSpreadEntrustData)(std::vector<bl::FutureSpreadEntrustDataType>&) = nullptr;

  template <class F>
  void Bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    ASSERT_NE(f, nullptr) << name;
  }
  void Load() {
    lib = dlopen(BROKERLINK_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    Bind(InitTradeApi, "_ZN13BrokerlinkApi12InitTradeApiENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    Bind(ReleaseTradeApi, "_ZN13BrokerlinkApi15ReleaseTradeApiEv");
    Bind(LoginCtp, "_ZN13BrokerlinkApi8LoginCtpERKNS_14TradeLoginTypeE");
    Bind(LoginCtpMultiuser, "_ZN13BrokerlinkApi17LoginCtpMultiuserERKNS_14TradeLoginTypeE");
    Bind(LogOut, "_ZN13BrokerlinkApi6LogOutEv");
    Bind(LogOutH, "_ZN13BrokerlinkApi6LogOutEPv");
    Bind(GetLoginStatus, "_ZN13BrokerlinkApi14GetLoginStatusEv");
    Bind(GetLoginStatusH, "_ZN13BrokerlinkApi14GetLoginStatusEPv");
    Bind(GetTradeMsg, "_ZN13BrokerlinkApi11GetTradeMsgERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    Bind(GetInstrumentTradeMsg,
         "_ZN13BrokerlinkApi21GetInstrumentTradeMsgERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERS5_S8_");
    Bind(GetAccount, "_ZN13BrokerlinkApi10GetAccountERNS_17FutureAccountTypeE");
    Bind(GetAccountH, "_ZN13BrokerlinkApi10GetAccountEPvRNS_17FutureAccountTypeE");
    Bind(SendOrder,
         "_ZN13BrokerlinkApi9SendOrderERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEENS_13DirectionTypeEdjj");
    Bind(SendOrderH,
         "_ZN13BrokerlinkApi9SendOrderEPvRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEENS_"
         "13DirectionTypeEdjj");
    Bind(OrderCancel,
         "_ZN13BrokerlinkApi11OrderCancelERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES7_");
    Bind(OrderCancelH,
         "_ZN13BrokerlinkApi11OrderCancelEPvRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_");
    Bind(GetOrderData, "_ZN13BrokerlinkApi12GetOrderDataERSt6vectorINS_14FutureOrderypeESaIS1_EE");
    Bind(GetOrderDataH, "_ZN13BrokerlinkApi12GetOrderDataEPvRSt6vectorINS_14FutureOrderypeESaIS2_EE");
    Bind(GetOrderRecordData, "_ZN13BrokerlinkApi18GetOrderRecordDataERSt6vectorINS_20FutureOrderRecordypeESaIS1_EE");
    Bind(GetPositionStatisticsData,
         "_ZN13BrokerlinkApi25GetPositionStatisticsDataERSt6vectorINS_28FuturePositionStatisticsTypeESaIS1_EE");
    Bind(GetPositionStatisticsDataH,
         "_ZN13BrokerlinkApi25GetPositionStatisticsDataEPvRSt6vectorINS_28FuturePositionStatisticsTypeESaIS2_EE");
    Bind(GetTradeError, "_ZN13BrokerlinkApi13GetTradeErrorB5cxx11ENS_14TradeErrorTypeE");
    Bind(SendCustomArbitrageOrder, "_ZN13BrokerlinkApi24SendCustomArbitrageOrderERKNS_15CustomOrderTypeE");
    Bind(SpreadOrderCancel,
         "_ZN13BrokerlinkApi17SpreadOrderCancelERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEENS_"
         "13ArbitrageModeE");
    Bind(GetPositionDetailData,
         "_ZN13BrokerlinkApi21GetPositionDetailDataERSt6vectorINS_24FuturePositionDetailTypeESaIS1_EE");
    Bind(GetSpreadEntrustData,
         "_ZN13BrokerlinkApi20GetSpreadEntrustDataERSt6vectorINS_27FutureSpreadEntrustDataTypeESaIS1_EE");
  }
};

// Texts come out of the library in GBK.
Str Gbk(const Str& utf8) { return Str_Utf8ToGbk(utf8); }

bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

Json::Value Parse(const Str& text) {
  Json::Value v;
  std::istringstream(text) >> v;
  return v;
}

Str Cents(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

const char* const kAccounts = R"({"accounts":[
  {"broker":"9999","user":"u1","password":"x","preBalance":1000000,
   "positions":[{"code":"rb2505","direction":"long","volume":2,"openPrice":3480}]},
  {"broker":"9999","user":"u3","password":"y","preBalance":500000},
  {"broker":"9999","user":"u4","password":"z","preBalance":800000,
   "positions":[{"code":"rb2505","direction":"long","volume":2,"openPrice":3480}]},
  {"broker":"9999","user":"u5","password":"w","preBalance":500000}]})";

// The CTP layer keeps an account's private flow for the process's life, so
// the cases of one process each use accounts of their own.

class BrokerlinkExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every hour is a trading hour here, so the orders go at any time of day.
    const Str path = settings.path() + "/brokerlink.json";
    std::ofstream(path) << R"({"TradingHours":[["000000","235959"]],"LoginTimeoutMs":3000})";
    setenv("BROKERLINK_CONFIG", path.c_str(), 1);
    api.Load();
    folder = "brokerlink_exports_" + std::to_string(::getpid()) + "/";
    ASSERT_TRUE(api.InitTradeApi(folder));
  }
  void TearDown() override {
    if (api.ReleaseTradeApi) api.ReleaseTradeApi();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(BROKERLINK_TESTS_DIR) / folder, ec);
  }

  static bl::TradeLoginType Login(const suitetest::SimFront& front, const Str& user, const Str& password) {
    bl::TradeLoginType login;
    login.strFront = front.front();
    login.strBrokerId = "9999";
    login.strUserId = user;
    login.strPassword = password;
    login.strCompanyName = Gbk("模拟期货");
    return login;
  }

  Json::Value FrontAccount(const suitetest::SimFront& front, const Str& user) const {
    return Parse(front.Control(R"({"cmd":"account","broker":"9999","user":")" + user + R"("})"))["account"];
  }

  suitetest::TempDir settings;
  Api api;
  Str folder;
};

TEST_F(BrokerlinkExports, OnlyTheApiLeavesTheLibrary) {
  FILE* nm = ::popen("nm -DC --defined-only " BROKERLINK_SO, "r");
  ASSERT_NE(nm, nullptr);
  char line[4096];
  int api_lines = 0;
  std::vector<Str> others;
  while (std::fgets(line, sizeof line, nm)) {
    const Str text = line;
    if (text.find(" BrokerlinkApi::") != Str::npos) {
      ++api_lines;
    } else {
      others.push_back(text);
    }
  }
  ::pclose(nm);
  EXPECT_EQ(api_lines, 43);
  EXPECT_TRUE(others.empty()) << others.front();
}

TEST_F(BrokerlinkExports, WorkFoldersLieInTheHostProgramsFolder) {
  // The argument is appended unchanged: without a closing separator the
  // work folder and its "temp" lie side by side.
  const Str name = "brokerlink_cfg_" + std::to_string(::getpid());
  const std::filesystem::path programFolder(BROKERLINK_TESTS_DIR);
  ASSERT_TRUE(api.InitTradeApi(name));
  EXPECT_TRUE(std::filesystem::is_directory(programFolder / name));
  EXPECT_TRUE(std::filesystem::is_directory(programFolder / (name + "temp")));
  EXPECT_TRUE(std::filesystem::is_directory(programFolder / folder / "temp"));
  std::error_code ec;
  std::filesystem::remove_all(programFolder / name, ec);
  std::filesystem::remove_all(programFolder / (name + "temp"), ec);
  // A work folder whose parent is missing is not made (one level only).
  EXPECT_FALSE(api.InitTradeApi(name + "/missing/level/"));
  EXPECT_FALSE(std::filesystem::exists(programFolder / name));
}

TEST_F(BrokerlinkExports, AFillARestingOrderCancelledAndTheAccountAsSimfrontHasThem) {
  suitetest::SimFront front(suitetest::SimFront::Options{{}, {{"accounts.json", kAccounts}}, 0, {}});
  ASSERT_TRUE(api.LoginCtp(Login(front, "u1", "x")));
  EXPECT_FALSE(api.LoginCtp(Login(front, "u3", "y")));  // one single engine
  ASSERT_TRUE(WaitFor([&] { return api.GetLoginStatus() == bl::RESPONSE_READY; })) << api.GetLoginStatus();
  Str messages;
  api.GetTradeMsg(messages);
  const Str stages[] = {"开始登陆", "登陆上服务器,获取数据中...", "获取账户信息成功!", "获取账户持仓信息成功!",
                        "获取账户委托信息成功!", "登陆服务器成功!"};
  size_t at = Str::npos;  // newest first: each stage lies before the one above it
  for (const Str& stage : stages) {
    const size_t found = messages.rfind(Gbk(stage), at);
    ASSERT_NE(found, Str::npos) << stage;
    at = found;
  }
  EXPECT_EQ(messages.find("x\r\n"), Str::npos);

  // The account as simfront reckons it.
  bl::FutureAccountType account;
  ASSERT_TRUE(api.GetAccount(account));
  Json::Value a = FrontAccount(front, "u1");
  EXPECT_EQ(account.strAccountId, "u1");
  EXPECT_EQ(account.strPreBalance, Cents(a["PreBalance"].asDouble()));
  EXPECT_EQ(account.strCompanyName, Gbk("模拟期货"));
  EXPECT_EQ(account.strStatus, Gbk("在线"));

  // The 2 lots of the data folder, as yesterday's lots.
  const auto longSide = [&](std::vector<bl::FuturePositionStatisticsType>& rows) {
    rows.clear();
    api.GetPositionStatisticsData(rows);
    for (auto& r : rows) {
      if (r.strCode == "rb2505" && r.strSide == Gbk("多")) return &r;
    }
    return static_cast<bl::FuturePositionStatisticsType*>(nullptr);
  };
  std::vector<bl::FuturePositionStatisticsType> rows;
  ASSERT_TRUE(WaitFor([&] { return longSide(rows) != nullptr; }));
  EXPECT_EQ(longSide(rows)->strVolume, "2");
  EXPECT_EQ(longSide(rows)->strYesterdayVolume, "2");
  EXPECT_EQ(longSide(rows)->strName, Gbk("螺纹钢2505"));

  // A buy at the ask fills.
  ASSERT_EQ(api.SendOrder("rb2505", bl::DIRECTION_OPEN_LONG, 3500, 1, 0), bl::TRADE_ERROR_NONE);
  ASSERT_TRUE(WaitFor([&] {
    auto* r = longSide(rows);
    return r && r->strVolume == "3";
  }));
  EXPECT_EQ(longSide(rows)->strTodayVolume, "1");
  EXPECT_EQ(longSide(rows)->strUsableVolume, "3");
  const auto inserts = front.Requests("ReqOrderInsert");
  ASSERT_EQ(inserts.size(), 1u);
  const Json::Value fill = Parse(inserts[0])["f"];
  EXPECT_EQ(fill["InstrumentID"].asString(), "rb2505");
  EXPECT_EQ(fill["VolumeTotalOriginal"].asInt(), 1);
  EXPECT_DOUBLE_EQ(fill["LimitPrice"].asDouble(), 3500);
  Str first, second;
  api.GetInstrumentTradeMsg("rb2505", first, second);
  EXPECT_NE(first.find(Gbk("委托发出(rb2505,3500.00,1,开多)")), Str::npos) << first;
  EXPECT_NE(first.find(Gbk("成交(rb2505,开多,3500.00,1")), Str::npos) << first;

  // A buy far below the bid rests; its report number cancels it at simfront.
  ASSERT_EQ(api.SendOrder("rb2505", bl::DIRECTION_OPEN_LONG, 3300, 2, 0), bl::TRADE_ERROR_NONE);
  std::vector<bl::FutureOrderype> working;
  ASSERT_TRUE(WaitFor([&] {
    working.clear();
    api.GetOrderData(working);
    return working.size() == 1;
  }));
  EXPECT_EQ(working[0].strCode, "rb2505");
  EXPECT_EQ(working[0].strPrice, "3300.00");
  EXPECT_EQ(working[0].strOrderVolume, "2");
  EXPECT_EQ(working[0].strSurplusVolume, "2");
  EXPECT_EQ(working[0].strDirection, Gbk("开多"));
  const Str reportNo = working[0].strReportNo;
  ASSERT_FALSE(reportNo.empty());
  EXPECT_EQ(api.OrderCancel("rb2505", ""), bl::TRADE_ERROR_NO_ORDER_NUMBER);
  EXPECT_EQ(api.OrderCancel("rb2505", reportNo), bl::TRADE_ERROR_NONE);
  ASSERT_TRUE(WaitFor([&] {
    working.clear();
    api.GetOrderData(working);
    return working.empty();
  }));
  const auto actions = front.Requests("ReqOrderAction");
  ASSERT_EQ(actions.size(), 1u);
  Str sysId = Parse(actions[0])["f"]["OrderSysID"].asString();
  sysId.erase(0, sysId.find_first_not_of(' '));
  EXPECT_EQ(sysId, reportNo);
  EXPECT_EQ(Parse(actions[0])["f"]["ExchangeID"].asString(), "SHFE");

  // Every order since the login, newest first: the cancelled one, the fill.
  std::vector<bl::FutureOrderRecordype> records;
  ASSERT_TRUE(WaitFor([&] {
    records.clear();
    api.GetOrderRecordData(records);
    return records.size() == 2 && records[1].strTradedVolume == "1";
  }));
  EXPECT_EQ(records[0].strReportNo, reportNo);
  EXPECT_EQ(records[0].strPrice, "3300.00");

  // The periodic account query brings the front's figures after the fill.
  ASSERT_TRUE(WaitFor([&] {
    a = FrontAccount(front, "u1");
    return api.GetAccount(account) && account.strCurrMargin == Cents(a["CurrMargin"].asDouble()) &&
           account.strAvailable == Cents(a["Available"].asDouble()) &&
           account.strCommission == Cents(a["Commission"].asDouble());
  }, 40000)) << account.strAvailable << " " << a.toStyledString();
  EXPECT_GT(a["Commission"].asDouble(), 0);

  api.LogOut();
  EXPECT_EQ(api.GetLoginStatus(), bl::RESPONSE_NONE);
  EXPECT_FALSE(api.GetAccount(account));
  // The user folder and the instrument file.
  const std::filesystem::path work = std::filesystem::path(BROKERLINK_TESTS_DIR) / folder;
  EXPECT_TRUE(std::filesystem::is_directory(work / "temp"));
  EXPECT_TRUE(std::filesystem::is_directory(work / "u1"));
  EXPECT_TRUE(std::filesystem::exists(work / "InstrumentConfig_u1.json"));
}

TEST_F(BrokerlinkExports, ClearErrorsForWrongLoginsAndBadArguments) {
  suitetest::SimFront front(suitetest::SimFront::Options{{}, {{"accounts.json", kAccounts}}, 0, {}});
  // Nothing logged in: not-logged-in answers, texts untouched.
  Str text = "untouched";
  api.GetTradeMsg(text);
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(api.SendOrder("rb2505", bl::DIRECTION_OPEN_LONG, 3500, 1, 0), bl::TRADE_ERROR_NOT_LOGGED_IN);
  EXPECT_EQ(api.OrderCancel("rb2505", ""), bl::TRADE_ERROR_NOT_LOGGED_IN);
  EXPECT_EQ(api.SendCustomArbitrageOrder(bl::CustomOrderType{}), bl::TRADE_ERROR_NOT_LOGGED_IN);
  EXPECT_EQ(api.SpreadOrderCancel("", bl::ARBITRAGE_CANCEL_ONLY), bl::TRADE_ERROR_NOT_LOGGED_IN);
  std::vector<bl::FuturePositionDetailType> details;
  EXPECT_FALSE(api.GetPositionDetailData(details));
  EXPECT_EQ(api.GetTradeError(bl::TRADE_ERROR_NOT_LOGGED_IN), Gbk("没有登陆到交易服务器"));
  EXPECT_EQ(api.GetTradeError(static_cast<bl::TradeErrorType>(9)), Gbk("错误ID不存在,请确认输入错误ID!"));
  // Stray and null handles answer as no engine and touch nothing.
  int stray = 0;
  for (void* handle : {static_cast<void*>(&stray), static_cast<void*>(nullptr)}) {
    EXPECT_EQ(api.GetLoginStatusH(handle), bl::RESPONSE_NONE);
    EXPECT_EQ(api.SendOrderH(handle, "rb2505", bl::DIRECTION_OPEN_LONG, 3500, 1, 0), bl::TRADE_ERROR_NOT_LOGGED_IN);
    EXPECT_EQ(api.OrderCancelH(handle, "rb2505", "1"), bl::TRADE_ERROR_NOT_LOGGED_IN);
    bl::FutureAccountType account;
    EXPECT_FALSE(api.GetAccountH(handle, account));
    std::vector<bl::FutureOrderype> orders;
    EXPECT_FALSE(api.GetOrderDataH(handle, orders));
    api.LogOutH(handle);
  }
  // A user name that would climb out of the folder is refused.
  auto bad = Login(front, "u1", "x");
  bad.strUserName = "../u1";
  EXPECT_FALSE(api.LoginCtp(bad));
  EXPECT_EQ(api.LoginCtpMultiuser(bad), nullptr);
  EXPECT_EQ(api.GetLoginStatus(), bl::RESPONSE_NONE);

  // A wrong password: failed, with the broker's reason.
  ASSERT_TRUE(api.LoginCtp(Login(front, "u1", "wrong")));
  ASSERT_TRUE(WaitFor([&] { return api.GetLoginStatus() == bl::RESPONSE_LOGIN_FAILED; }));
  api.GetTradeMsg(text);
  EXPECT_NE(text.find(Gbk("登陆失败,原因:")), Str::npos) << text;
  EXPECT_EQ(text.find("wrong"), Str::npos);
  api.LogOut();

  // A front nobody listens on: failed after the login time-out.
  bl::TradeLoginType nobody = Login(front, "u1", "x");
  nobody.strFront = "tcp://127.0.0.1:" + std::to_string(FreePort());
  ASSERT_TRUE(api.LoginCtp(nobody));
  EXPECT_EQ(api.GetLoginStatus(), bl::RESPONSE_LOGGING_IN);
  ASSERT_TRUE(WaitFor([&] { return api.GetLoginStatus() == bl::RESPONSE_LOGIN_FAILED; }, 15000));
  api.GetTradeMsg(text);
  EXPECT_NE(text.find(Gbk("连接交易服务器超时")), Str::npos) << text;
  api.LogOut();

  // A front without a port fails at once.
  nobody.strFront = "tcp://127.0.0.1";
  ASSERT_TRUE(api.LoginCtp(nobody));
  EXPECT_EQ(api.GetLoginStatus(), bl::RESPONSE_LOGIN_FAILED);
  api.LogOut();

  // Logged in: bad volumes and prices are refused before anything is sent;
  // an unknown instrument goes to the broker, whose refusal is kept under it.
  ASSERT_TRUE(api.LoginCtp(Login(front, "u3", "y")));
  ASSERT_TRUE(WaitFor([&] { return api.GetLoginStatus() == bl::RESPONSE_READY; }));
  EXPECT_EQ(api.SpreadOrderCancel("", bl::ARBITRAGE_CANCEL_AND_CLOSE), bl::TRADE_ERROR_NO_ORDER_NUMBER);
  EXPECT_EQ(api.SendCustomArbitrageOrder(bl::CustomOrderType{}), bl::TRADE_ERROR_NO_SPREAD_CODE);
  EXPECT_TRUE(api.GetPositionDetailData(details));
  EXPECT_TRUE(details.empty());
  EXPECT_EQ(api.SendOrder("rb2505", bl::DIRECTION_OPEN_LONG, 3500, 0, 0), bl::TRADE_ERROR_BAD_VOLUME);
  EXPECT_EQ(api.SendOrder("rb2505", bl::DIRECTION_OPEN_LONG, 0, 1, 0), bl::TRADE_ERROR_BAD_PRICE);
  EXPECT_EQ(api.SendOrder("rb2505", bl::DIRECTION_CLOSE_LONG, 3500, 3, 0), bl::TRADE_ERROR_NOT_ENOUGH_CLOSABLE);
  EXPECT_TRUE(front.Requests("ReqOrderInsert").empty());
  EXPECT_EQ(api.SendOrder("zz9999", bl::DIRECTION_OPEN_LONG, 100, 1, 0), bl::TRADE_ERROR_NONE);
  Str first, second;
  ASSERT_TRUE(WaitFor([&] {
    api.GetInstrumentTradeMsg("zz9999", first, second);
    return first.find(Gbk("zz9999委托失败(")) != Str::npos;
  })) << first;

  // A combination: the legs get the prices as given; its record comes out in
  // GBK, appended, and the export answers false all the same.
  bl::CustomOrderType spread;
  spread.strSpreadCode = Gbk("价差 rb2505&m2509");
  spread.strLeg1Code = "rb2505";
  spread.strLeg2Code = "m2509";
  spread.dLeg1Price = 3000;
  spread.dLeg2Price = 3100;
  spread.nDirection = bl::DIRECTION_OPEN_LONG;
  spread.nVolume = 1;
  EXPECT_EQ(api.SendCustomArbitrageOrder(spread), bl::TRADE_ERROR_NONE);
  ASSERT_TRUE(WaitFor([&] { return front.Requests("ReqOrderInsert").size() == 3; }));
  const auto inserts = front.Requests("ReqOrderInsert");
  EXPECT_DOUBLE_EQ(Parse(inserts[1])["f"]["LimitPrice"].asDouble(), 3000);
  EXPECT_DOUBLE_EQ(Parse(inserts[2])["f"]["LimitPrice"].asDouble(), 3100);
  std::vector<bl::FutureSpreadEntrustDataType> entrust(1);
  EXPECT_FALSE(api.GetSpreadEntrustData(entrust));
  ASSERT_EQ(entrust.size(), 2u);
  EXPECT_EQ(entrust[1].strSpreadCode, Gbk("价差 rb2505&m2509"));
  EXPECT_EQ(entrust[1].strDirection, Gbk("开多"));
}

TEST_F(BrokerlinkExports, TwoAccountsSideBySideSeeOnlyTheirOwn) {
  suitetest::SimFront front(suitetest::SimFront::Options{{}, {{"accounts.json", kAccounts}}, 0, {}});
  void* a = api.LoginCtpMultiuser(Login(front, "u4", "z"));
  void* b = api.LoginCtpMultiuser(Login(front, "u5", "w"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(WaitFor([&] {
    return api.GetLoginStatusH(a) == bl::RESPONSE_READY && api.GetLoginStatusH(b) == bl::RESPONSE_READY;
  }));
  ASSERT_EQ(api.SendOrderH(a, "rb2505", bl::DIRECTION_OPEN_LONG, 3500, 1, 0), bl::TRADE_ERROR_NONE);
  ASSERT_EQ(api.SendOrderH(b, "rb2505", bl::DIRECTION_OPEN_SHORT, 3700, 3, 0), bl::TRADE_ERROR_NONE);
  std::vector<bl::FutureOrderype> ordersA, ordersB;
  ASSERT_TRUE(WaitFor([&] {
    ordersB.clear();
    api.GetOrderDataH(b, ordersB);
    return ordersB.size() == 1;
  })) << ordersB.size() << " " << api.GetLoginStatusH(b);
  EXPECT_EQ(ordersB[0].strOrderVolume, "3");
  std::vector<bl::FuturePositionStatisticsType> rowsA, rowsB;
  ASSERT_TRUE(WaitFor([&] {
    rowsA.clear();
    api.GetPositionStatisticsDataH(a, rowsA);
    return !rowsA.empty() && rowsA[0].strVolume == "3";
  })) << rowsA.size() << " " << (rowsA.empty() ? "" : rowsA[0].strVolume);
  api.GetOrderDataH(a, ordersA);
  EXPECT_TRUE(ordersA.empty());
  api.GetPositionStatisticsDataH(b, rowsB);
  EXPECT_TRUE(rowsB.empty() || (rowsB[0].strVolume == "0" && rowsB[1].strVolume == "0"));
  // Each account's figures are its own at simfront.
  bl::FutureAccountType accountA, accountB;
  ASSERT_TRUE(WaitFor([&] {
    return api.GetAccountH(a, accountA) && api.GetAccountH(b, accountB) &&
           accountA.strCurrMargin == Cents(FrontAccount(front, "u4")["CurrMargin"].asDouble()) &&
           accountB.strAvailable == Cents(FrontAccount(front, "u5")["Available"].asDouble());
  }, 40000)) << accountA.strCurrMargin << " " << accountB.strAvailable;
  EXPECT_EQ(accountA.strAccountId, "u4");
  EXPECT_EQ(accountB.strAccountId, "u5");
  EXPECT_EQ(accountB.strPreBalance, "500000.00");

  api.LogOutH(a);
  EXPECT_EQ(api.GetLoginStatusH(a), bl::RESPONSE_LOGGING_IN);
  EXPECT_FALSE(api.GetAccountH(a, accountA));
  EXPECT_EQ(api.GetLoginStatusH(b), bl::RESPONSE_READY);
  api.ReleaseTradeApi();
  EXPECT_EQ(api.GetLoginStatusH(b), bl::RESPONSE_NONE);
  // Set up again: a fresh engine logs in.
  ASSERT_TRUE(api.InitTradeApi(folder));
  ASSERT_TRUE(api.LoginCtp(Login(front, "u5", "w")));
  EXPECT_TRUE(WaitFor([&] { return api.GetLoginStatus() == bl::RESPONSE_READY; }));
}

}  // namespace

namespace {

// An SHFE account holding yesterday's lots, through the library as a host
// program drives it.
class BrokerlinkPositionsRoad : public BrokerlinkExports {
 protected:
  // The long side of rb2505 (null while there is none).
  const bl::FuturePositionStatisticsType* Long(std::vector<bl::FuturePositionStatisticsType>& rows) const {
    rows.clear();
    api.GetPositionStatisticsData(rows);
    for (const auto& r : rows) {
      if (r.strCode == "rb2505" && r.strSide == Gbk("多")) return &r;
    }
    return nullptr;
  }
  bool LongReads(const Str& volume, const Str& usable, int ms = 30000) const {
    std::vector<bl::FuturePositionStatisticsType> rows;
    return WaitFor([&] {
      const auto* r = Long(rows);
      return r && r->strVolume == volume && r->strUsableVolume == usable;
    }, ms);
  }
  // (offset flag, lots) of simfront's order requests from the `from`th on.
  static std::vector<std::pair<Str, int>> Inserts(const suitetest::SimFront& front, size_t from) {
    std::vector<std::pair<Str, int>> out;
    const auto lines = front.Requests("ReqOrderInsert");
    for (size_t i = from; i < lines.size(); ++i) {
      const Json::Value f = Parse(lines[i])["f"];
      out.emplace_back(f["CombOffsetFlag"].asString().substr(0, 1), f["VolumeTotalOriginal"].asInt());
    }
    return out;
  }
};

TEST_F(BrokerlinkPositionsRoad, AnShfeCloseTakesYesterdaysLotsThenTodaysAtSimfront) {
  suitetest::SimFront front(suitetest::SimFront::Options{
      {},
      {{"accounts.json", R"({"accounts":[{"broker":"9999","user":"u6","password":"v","preBalance":1000000,
         "positions":[{"code":"rb2505","direction":"long","volume":3,"openPrice":3480}]}]})"}},
      0,
      {}});
  ASSERT_TRUE(api.LoginCtp(Login(front, "u6", "v")));
  ASSERT_TRUE(WaitFor([&] { return api.GetLoginStatus() == bl::RESPONSE_READY; }));
  ASSERT_TRUE(LongReads("3", "3"));
  // 2 lots today at the ask: 3 yesterday + 2 today.
  ASSERT_EQ(api.SendOrder("rb2505", bl::DIRECTION_OPEN_LONG, 3500, 2, 0), bl::TRADE_ERROR_NONE);
  ASSERT_TRUE(LongReads("5", "5"));
  std::vector<bl::FuturePositionStatisticsType> rows;
  EXPECT_EQ(Long(rows)->strYesterdayVolume, "3");
  EXPECT_EQ(Long(rows)->strTodayVolume, "2");
  // The first message of an order is stored under its code.
  Str first, second;
  api.GetInstrumentTradeMsg("rb2505", first, second);
  EXPECT_NE(first.find(Gbk("委托发出(rb2505,3500.00,2,开多)")), Str::npos) << first;

  // A close of 5 above the bid rests: close-yesterday 3, close-today 2; nothing
  // is usable while they work.
  EXPECT_EQ(api.SendOrder("rb2505", bl::DIRECTION_CLOSE_LONG, 3600, 6, 0), bl::TRADE_ERROR_NOT_ENOUGH_CLOSABLE);
  ASSERT_EQ(api.SendOrder("rb2505", bl::DIRECTION_CLOSE_LONG, 3600, 5, 0), bl::TRADE_ERROR_NONE);
  ASSERT_TRUE(WaitFor([&] { return Inserts(front, 1).size() >= 2; }));
  EXPECT_EQ(Inserts(front, 1), (std::vector<std::pair<Str, int>>{{"4", 3}, {"3", 2}}));
  ASSERT_TRUE(LongReads("5", "0"));
  EXPECT_EQ(api.SendOrder("rb2505", bl::DIRECTION_CLOSE_LONG, 3600, 1, 0), bl::TRADE_ERROR_NOT_ENOUGH_CLOSABLE);
  std::vector<bl::FutureOrderype> working;
  ASSERT_TRUE(WaitFor([&] {
    working.clear();
    api.GetOrderData(working);
    return working.size() == 2;
  }));
  // Cancelled, the lots are usable again.
  for (const auto& o : working) EXPECT_EQ(api.OrderCancel("rb2505", o.strReportNo), bl::TRADE_ERROR_NONE);
  ASSERT_TRUE(LongReads("5", "5"));

  // At the bid the close fills: the side is flat, simfront holds nothing.
  ASSERT_EQ(api.SendOrder("rb2505", bl::DIRECTION_CLOSE_LONG, 3499, 5, 0), bl::TRADE_ERROR_NONE);
  ASSERT_TRUE(WaitFor([&] { return Inserts(front, 3).size() >= 2; }));
  EXPECT_EQ(Inserts(front, 3), (std::vector<std::pair<Str, int>>{{"4", 3}, {"3", 2}}));
  ASSERT_TRUE(LongReads("0", "0"));
  api.GetInstrumentTradeMsg("rb2505", first, second);
  EXPECT_NE(first.find(Gbk("委托发出(rb2505,3499.00,3,平多)")), Str::npos) << first;
  EXPECT_NE(first.find(Gbk("委托发出(rb2505,3499.00,2,平多)")), Str::npos) << first;
  EXPECT_NE(first.find(Gbk("成交(rb2505,平多,3499.00,3")), Str::npos) << first;
}

}  // namespace
