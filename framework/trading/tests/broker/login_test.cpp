// The broker login record: gateway type, override file, readiness marks,
// closing the connection.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "trading/login.h"
#include "trading/trade_init.h"
#include "trading_fixture.h"
#include "testing/write_faults.h"

namespace {

TEST(LoginInfo, GatewayTypeOfAnAccount) {
  struct Case {
    const char* broker;
    const char* company;
    int type;
  } cases[] = {
      {"0000", "融航期货", GATEWAY_SIM_NEW},  // the broker id comes first
      {"0000", "", GATEWAY_SIM_NEW},
      {"9998", "金牛资管", GATEWAY_FEN_CANG},
      {"RohonReal", "金牛资管", GATEWAY_RONG_HANG},
      {"RohonReal", "", GATEWAY_RONG_HANG},
      {"9999", "金牛资管", GATEWAY_JIN_NIU},
      {"9999", "融航资管牛资管", GATEWAY_JIN_NIU},  // its marker is tested before the type-4 one
      {"9999", "上海融航", GATEWAY_RONG_HANG},
      {"9999", "某某期货", GATEWAY_CTP},
      {"00000", "", GATEWAY_CTP},      // exact broker ids only
      {"rohonreal", "", GATEWAY_CTP},
  };
  for (const Case& c : cases) EXPECT_EQ(Trade_GatewayTypeOf(c.broker, c.company), c.type) << c.broker << " " << c.company;
}

class LoginInfoTest : public TradingTest {
 protected:
  static TradeLoginInfo Login(const std::string& user, const std::string& password) {
    TradeLoginInfo l;
    l.strFrontAddress = "tcp://10.0.0.1:41205";
    l.strBrokerId = "9999";
    l.strUserId = user;
    l.strPassword = password;
    l.strBrokerName = "某某期货";
    return l;
  }
  std::string OverridePath() const { return install.path() + "/config/ LocalUserConfig.json"; }
};

TEST_F(LoginInfoTest, AnOverrideFileCutOffAnywhereIsTheEarlierOneAndTheOwnersOnly) {
  install.write("config/.keep", "");
  ASSERT_TRUE(LocalUserConfig_Write(OverridePath(), Login("u9", "earlier")));
  suitetest::RunWriteFaults({[&] { return LocalUserConfig_Write(OverridePath(), Login("u10", "later")); },
                             {OverridePath()},
                             [&](long long at) {
                               struct stat st {};
                               ASSERT_EQ(::stat(OverridePath().c_str(), &st), 0);
                               EXPECT_EQ(st.st_mode & 0777, 0600u) << at;
                             }});
  trade.SetCtpLoginInfo(Login("u1", "typed-secret"));
  EXPECT_EQ(trade.GetLoginInfo().strUserId, "u10");
}

TEST_F(LoginInfoTest, OverrideFileReplacesTheLoginOnlyWhenItIsUsable) {
  TradeLoginInfo o = Login("u9", "override-secret");
  o.strFrontAddress = "tcp://127.0.0.1:5000";
  o.strBrokerName = "融航";
  install.write("config/.keep", "");
  ASSERT_TRUE(LocalUserConfig_Write(OverridePath(), o));
  struct stat st {};
  ASSERT_EQ(::stat(OverridePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(install.read("config/ LocalUserConfig.json").find("override-secret"), std::string::npos);

  trade.SetCtpLoginInfo(Login("u1", "typed-secret"));
  TradeLoginInfo used = trade.GetLoginInfo();
  EXPECT_EQ(used.strUserId, "u9");
  EXPECT_EQ(used.strPassword, "override-secret");
  EXPECT_EQ(used.strFrontAddress, "tcp://127.0.0.1:5000");
  EXPECT_EQ(trade.GetTradeType(), GATEWAY_RONG_HANG);
  EXPECT_NE(Log().find("使用本地登录配置文件"), std::string::npos);

  // Writable by others: not used, and the log says why.
  ASSERT_EQ(::chmod(OverridePath().c_str(), 0622), 0);
  trade.SetCtpLoginInfo(Login("u1", "typed-secret"));
  EXPECT_EQ(trade.GetLoginInfo().strUserId, "u1");
  EXPECT_NE(Log().find("其他用户可以修改该文件"), std::string::npos);

  // An empty front: ignored as a whole.
  o.strFrontAddress.clear();
  ASSERT_TRUE(LocalUserConfig_Write(OverridePath(), o));
  ASSERT_EQ(::chmod(OverridePath().c_str(), 0600), 0);
  trade.SetCtpLoginInfo(Login("u1", "typed-secret"));
  used = trade.GetLoginInfo();
  EXPECT_EQ(used.strUserId, "u1");
  EXPECT_EQ(used.strPassword, "typed-secret");
  EXPECT_EQ(trade.GetTradeType(), GATEWAY_CTP);

  // A password in clear text is no scrambled one: the file is not used.
  install.write("config/ LocalUserConfig.json",
                R"({"strFront":"tcp://1.2.3.4:1","strUserId":"u7","strPassword":"plain!"})");
  ASSERT_EQ(::chmod(OverridePath().c_str(), 0600), 0);
  trade.SetCtpLoginInfo(Login("u1", "typed-secret"));
  EXPECT_EQ(trade.GetLoginInfo().strUserId, "u1");

  // No password ever reaches the log.
  for (const char* secret : {"override-secret", "typed-secret"})
    EXPECT_EQ(Log().find(secret), std::string::npos) << secret;
}

TEST_F(LoginInfoTest, MarksMakeTheAccountReady) {
  struct Case {
    std::vector<int> marks;
    bool ready;
  } cases[] = {{{1}, false}, {{4}, false}, {{1, 4}, true}, {{4, 4}, true}, {{}, false}};
  for (const Case& c : cases) {
    trade.SetCtpLoginInfo(Login("u1", "x"));
    EXPECT_EQ(trade.GetLoginFlag(), 0);
    for (int m : c.marks) trade.SetLoginFlag(m);
    EXPECT_EQ(trade.GetLoginFlag() > 4, c.ready);
  }
  EXPECT_NE(Log().find("原m_loginFlag=4 加入flag=4"), std::string::npos);
  EXPECT_NE(Log().find("计算后m_loginFlag=8 加入flag=4"), std::string::npos);
  trade.DelTradeObj();
  EXPECT_EQ(trade.GetLoginFlag(), 0);
}

// The process-wide manager's readiness as the login window asks for it.
class RealLoginReady : public OrderTest {};

TEST_F(RealLoginReady, ReadyOnlyAfterBothAnswersWithTheGatewayLoggedIn) {
  Manager().SetRealLoginDone(false);
  Manager().ResetLoginFlag();
  Manager().SetLoginFlag(4);
  EXPECT_FALSE(Trade_IsRealLogin());  // 4 is not past 4
  Manager().SetLoginFlag(1);
  Manager().GetTradeObj();
  gatewayObj->loggedIn = false;
  EXPECT_FALSE(Trade_IsRealLogin());
  gatewayObj->loggedIn = true;
  EXPECT_TRUE(Trade_IsRealLogin());
  EXPECT_TRUE(Manager().IsRealLoginDone());
  EXPECT_EQ(Count(Log(), "登录成功了!"), 1);
  gatewayObj->loggedIn = false;
  EXPECT_TRUE(Trade_IsRealLogin());  // complete once, until a logout
  EXPECT_EQ(Count(Log(), "登录成功了!"), 1);
}

TEST_F(RealLoginReady, ReloginKeepsWhatOrdersWerePlacedForAnEnvironmentChangeClearsIt) {
  TradeLoginInfo login;
  login.strFrontAddress = "tcp://127.0.0.1:1";
  login.strBrokerId = "9999";
  login.strUserId = "u1";
  login.strPassword = "x";
  Trade_StartRealTrade(login);
  Manager().SetOrderPolicyId(Manager().NewOrderRef(), 7);
  const std::int32_t ref = Manager().GetNextOrderRef() - 1;
  Trade_ReLogin();
  EXPECT_EQ(Manager().GetOrderPolicyId(ref), 7);
  EXPECT_EQ(Trade_GetLoginAccount(), "u1");
  // A new login of the user clears them, as does leaving the broker account.
  Trade_StartRealTrade(login);
  EXPECT_EQ(Manager().GetOrderPolicyId(ref), 0);
  Manager().SetOrderPolicyId(ref, 7);
  Trade_CloseTrade();
  TradeSetEnv(ENV_REAL_SIM);
  EXPECT_EQ(Manager().GetOrderPolicyId(ref), 0);
}

// A gateway that counts its stops.
class StopCounter : public RecordingGateway {
 public:
  StopCounter(std::vector<SentCommand>& sent, const std::int64_t& now, int& stops)
      : RecordingGateway(sent, now), m_stops(stops) {}
  void Stop() override { ++m_stops; }

 private:
  int& m_stops;
};

TEST_F(LoginInfoTest, ClosingBeforeAnyGatewayWasUsedStopsAFreshOneAndEmptiesTheBooks) {
  int stops = 0, made = 0;
  trade.SetGatewayFactory([&](int) {
    ++made;
    return std::make_unique<StopCounter>(sent, now, stops);
  });
  ASSERT_TRUE(trade.PositionDataToPositionStatistics(
      {Record("rb2505", true, 2, 0), Record("m2509-C-3000", true, 1, 0)}));
  trade.SetOrderPolicyId(11, 3);
  trade.PushQryCommand(COMMAND_QRY_ACCOUNT, "");
  trade.SetRealLoginDone(true);
  trade.CloseTradeFun();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(trade.IsRealLoginDone());
  std::vector<PositionData> futures, options;
  trade.GetAllPositions(futures);
  trade.GetAllOptionPositions(options);
  EXPECT_TRUE(futures.empty());
  EXPECT_FALSE(options.empty());  // until the next position answer
  EXPECT_EQ(trade.GetOrderPolicyId(11), 0);
  EXPECT_TRUE(Waiting().empty());
  // The next use makes a new gateway.
  trade.GetTradeObj();
  EXPECT_EQ(made, 2);

  // A relogin of the same account keeps what its orders were placed for.
  trade.SetOrderPolicyId(12, 4);
  trade.CloseTradeFun(true);
  EXPECT_EQ(trade.GetOrderPolicyId(12), 4);

  // A gateway type without a gateway: nothing to stop.
  trade.SetTradeType(9);
  trade.CloseTradeFun();
  EXPECT_EQ(stops, 2);
  EXPECT_NE(Log().find("删除链接,DelTradeObj"), std::string::npos);
}

TEST_F(LoginInfoTest, ClearTradeDataKeepsTheOptionMap) {
  ASSERT_TRUE(trade.PositionDataToPositionStatistics(
      {Record("rb2505", true, 2, 0), Record("m2509-C-3000", true, 1, 0)}));
  trade.ClearTradeData();
  std::vector<PositionData> futures, options;
  trade.GetAllPositions(futures);
  trade.GetAllOptionPositions(options);
  EXPECT_TRUE(futures.empty());
  ASSERT_FALSE(options.empty());
  EXPECT_EQ(options[0].strCode, "m2509-C-3000");
}

}  // namespace
