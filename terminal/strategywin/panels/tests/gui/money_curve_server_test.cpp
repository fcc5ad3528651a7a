// The money curve window against suitesrv, the business web server's
// stand-in: in the real account its per-trade curve asks the server for the
// user's stored curve at most once in 120 s (counted in suitesrv's request
// log), in the simulated account never; message 15001/28 refreshes the curve
// and goes on to the window's parent; the process keeps one window.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "foundation/install.h"
#include "panels/account_windows.h"
#include "realtime/curve_rows.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/trade_env.h"
#include "ui/window_bus.h"

namespace {

constexpr const char* kRankDetail = "/LT/RankDetail.ashx";

class MoneyCurveWindowServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string file = server.dataDir() + "/md/user/acct1/RankDetail.json";
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << R"({"data":[{"time":"2024-06-02","amount":1000000},{"time":"2024-06-03","amount":1000250.5}]})";
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
    RankDetailRefresh::Instance().Reset();
    RankDetailRefresh::Instance().SetClock([this] { return nowMs; });
    main.resize(400, 300);
    WindowBus::Instance().Attach(&main, [this](const WindowMessage& m) -> std::intptr_t {
      if (m.message == WND_NOTIFY) parentCodes.push_back(static_cast<int>(m.code));
      return 0;
    });
  }
  void TearDown() override {
    RankDetailRefresh::Instance().Wait();
    RankDetailRefresh::Instance().Reset();
    RankDetailRefresh::Instance().SetClock({});
    WindowBus::Instance().Detach(&main);
    tradeEnv = ENV_HIS_SIM;
  }
  AccountWindowSources Sources() {
    AccountWindowSources s;
    s.account = [] { return AccountShowInfo{}; };
    s.realLogin = [] { return true; };
    s.money = [this]() -> TradeMoneyClass& { return money; };
    s.userKey = [] { return std::string("acct1"); };
    s.scale = [] { return 1.0; };
    return s;
  }
  // Requests the server logged for the stored curve, once the worker ended.
  int Asked() {
    RankDetailRefresh::Instance().Wait();
    return server.countRequests(kRankDetail, "web");
  }
  void Refresh(CMoneyCurveDlg& window) {
    WindowBus::Instance().Send(&window, WindowMessage(WND_NOTIFY, 28, {}, {}));
  }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  TradeMoneyClass money;
  QWidget main;
  std::vector<int> parentCodes;
  std::int64_t nowMs = 10'000'000;
};

}  // namespace

TEST_F(MoneyCurveWindowServer, TheRealAccountAsksTheServerOnceIn120SecondsAndMessage28RefreshesAndGoesOn) {
  tradeEnv = ENV_REAL;
  // Opening shows the per-trade curve: the first request.
  CMoneyCurveDlg& window = CMoneyCurveDlg::ShowShared(&main, Sources());
  EXPECT_EQ(Asked(), 1);
  // Away and back to the per-trade view 119 s later: no new request.
  nowMs += 119'000;
  window.SelectChoice(MoneyCurveModel::kPerDay);
  window.SelectChoice(MoneyCurveModel::kPerTrade);
  EXPECT_EQ(Asked(), 1);
  Refresh(window);
  EXPECT_EQ(Asked(), 1);
  EXPECT_EQ(parentCodes, std::vector<int>{28}) << "15001/28 goes on to the parent";
  // The stored curve came in; the next refresh draws it.
  Refresh(window);
  ASSERT_EQ(window.Model().Curve().size(), 2u);
  EXPECT_DOUBLE_EQ(window.Model().Curve()[1].money, 1000250.5);
  EXPECT_DOUBLE_EQ(window.Model().Curve()[1].time, 1717344000);  // 2024-06-03 00:00 in Shanghai
  // Past 120 s the next refresh asks again.
  nowMs += 1'001;
  Refresh(window);
  EXPECT_EQ(Asked(), 2);
  EXPECT_EQ(parentCodes, (std::vector<int>{28, 28, 28}));
  // The process keeps one window: showing it again gives the same one.
  window.hide();
  EXPECT_EQ(&CMoneyCurveDlg::ShowShared(&main, Sources()), &window);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(MoneyCurveWindowServer, OutsideTheRealAccountTheServerIsNeverAsked) {
  tradeEnv = ENV_REAL_SIM;
  CMoneyCurveDlg window(Sources(), &main);
  window.SelectChoice(MoneyCurveModel::kPerDay);
  nowMs += 200'000;
  window.SelectChoice(MoneyCurveModel::kPerTrade);
  Refresh(window);
  EXPECT_EQ(Asked(), 0);
  EXPECT_EQ(server.countRequests(kRankDetail), 0);
}
