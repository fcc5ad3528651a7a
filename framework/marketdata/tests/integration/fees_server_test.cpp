// Fee schedules, commissions, margins and the account summary against
// suitesrv serving mdgen's sample replies.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "../md_fixture.h"
#include "marketdata/fees.h"

namespace {

using CFI = CFuturesInstrumentInfo;

class FeesServerTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    RunMdgen({"--server", server.dataDir()});
    RunMdgen({"--install", install.path()});
    if (HasFatalFailure()) return;
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
    SetToday(2025, 3, 3);
    CFI::Goods_Data_Init();
    CFI::SetUserId("u1001", "", "1.0", 0, "");
  }
  // Fee requests sent for one product.
  int FeeRequests(const std::string& prefix) const {
    int n = 0;
    for (const auto& line : server.requestLines())
      if (line.find("/hy/recfee.ashx") != std::string::npos &&
          line.find("\"appKey\":\"u1001|" + prefix + "\"") != std::string::npos)
        ++n;
    return n;
  }
  static void SetNow(int secondsAfterTen) {
    const std::time_t t = Time_MakeLocal(2025, 3, 3, 10, 0, 0) + secondsAfterTen;
    Md_SetClock([t] { return t; });
  }
  void Serve(const std::string& relative, const std::string& text) {
    std::ofstream(server.dataDir() + "/" + relative, std::ios::binary | std::ios::trunc) << text;
  }

  suitetest::SuiteServer server;
};

TEST_F(FeesServerTest, CommissionsByScheduleKind) {
  // Money per point: rb 10, cu 5, AP 10, SR 10, IF 300 (unit worth over price tick).
  struct Case {
    const char* code;
    double price;
    int lots;
    double open, close;
  };
  const Case cases[] = {
      // {tax 0.00001, fee_k 3, fee_pa 0, fee_pb 3}: turnover 70000; 70000 x 0.00001 + 2 x 3; 2 x 0
      {"rb2505", 3500, 2, 6.7, 0},
      // rates {tax 0, fee_k 0.0001, fee_pa 0.0002, fee_pb 0.0001}: turnover 70000; the close is
      // charged at the close-yesterday rate
      {"cu2505", 1400, 10, 7, 7},
      // fee_k exactly 1 is money per lot: 3 x 1 each way
      {"AP505", 8000, 3, 3, 3},
      // the main-contract alias prices like its product
      {"rbZL", 3500, 2, 6.7, 0},
      // turnover 300 x 4000 = 1,200,000 at 0.000023
      {"IF2503", 4000, 1, 27.6, 27.6},
      // the server names the product "sr": still a schedule of 3 per lot
      {"SR505", 6000, 4, 12, 12},
  };
  for (const auto& c : cases) {
    bool openKnown = false, closeKnown = false;
    EXPECT_NEAR(CFI::CalOpenCommision(c.code, c.price, c.lots, &openKnown), c.open, 1e-9) << c.code;
    EXPECT_NEAR(CFI::CalCloseCommision(c.code, c.price, c.lots, &closeKnown), c.close, 1e-9) << c.code;
    EXPECT_TRUE(openKnown && closeKnown) << c.code;
  }
  // One request per product, also for the one whose reply spells it in lower case.
  EXPECT_EQ(FeeRequests("rb"), 1);
  EXPECT_EQ(FeeRequests("SR"), 1);
  FeeInfo sr;
  ASSERT_TRUE(CFI::GetFeeInfo("SR509", sr));
  EXPECT_EQ(sr.prefix, "sr");
  EXPECT_EQ(FeeRequests("SR"), 1);

  FeeInfo rb;
  ASSERT_TRUE(CFI::GetFeeInfo("rb2510", rb));
  const FeeInfo expected{"rb", "螺纹钢", 0.00001, "元/手", 3, 0, 3, 1.2, 1.2, 1.2};
  EXPECT_EQ(rb, expected);
}

TEST_F(FeesServerTest, ProductWithoutScheduleIsReportedAndNotAskedAgainForAMinute) {
  FeeInfo fee;
  fee.name = "caller's";
  EXPECT_FALSE(CFI::GetFeeInfo("wr2505", fee));
  EXPECT_EQ(fee.name, "caller's") << "left as the caller put it";
  bool known = true;
  EXPECT_EQ(CFI::CalOpenCommision("wr2505", 3500, 2, &known), 0);
  EXPECT_FALSE(known);
  known = true;
  EXPECT_EQ(CFI::CalCloseCommision("wr2505", 3500, 2, &known), 0);
  EXPECT_FALSE(known);
  // A back-test's trades within the minute send no further request.
  for (int i = 0; i < 50; ++i) CFI::CalOpenCommision("wr2510", 3500, 1);
  EXPECT_EQ(FeeRequests("wr"), 1);
  EXPECT_EQ(Count(Log(), "品种wr没有手续费数据"), 1);
  SetNow(59);
  EXPECT_FALSE(CFI::GetFeeInfo("wr2505", fee));
  EXPECT_EQ(FeeRequests("wr"), 1);
  // A minute later the server is asked again, and a schedule that appeared is used.
  Serve("md/fee/wr.json", R"({"ALLData":{"prefix":"wr","fee_k":"2","fee_pa":"1"}})");
  SetNow(60);
  EXPECT_EQ(CFI::CalCloseCommision("wr2505", 3500, 3, &known), 3);
  EXPECT_TRUE(known);
  EXPECT_EQ(FeeRequests("wr"), 2);
}

TEST_F(FeesServerTest, ScheduleMembersOfOtherFormsAndTheUnreachableServer) {
  // No "tax"; a number sent as a JSON number; a figure that is not a number reads 0.
  Serve("md/fee/m.json", R"({"ALLData":{"prefix":"m","fee_k":2.5,"fee_pa":"x","fee_pb":"1.5"}})");
  FeeInfo m;
  ASSERT_TRUE(CFI::GetFeeInfo("m2505", m));
  EXPECT_EQ(m.tax, 0);
  EXPECT_EQ(m.fee_k, 2.5);
  EXPECT_EQ(m.fee_pa, 0);
  EXPECT_EQ(m.fee_pb, 1.5);
  // An empty "ALLData" is no schedule.
  Serve("md/fee/i.json", R"({"ALLData":{}})");
  EXPECT_FALSE(CFI::GetFeeInfo("i2505", m));
  // Without a server: no schedule, nothing cached but the miss.
  File_SetBusinessServer("127.0.0.1", std::to_string(deadServer.port()));
  bool known = true;
  EXPECT_EQ(CFI::CalOpenCommision("sc2505", 500, 1, &known), 0);
  EXPECT_FALSE(known);
}

TEST_F(FeesServerTest, AScheduleFetchedOnceServesWhenTheServerGivesNoAnswer) {
  FeeInfo rb;
  ASSERT_TRUE(CFI::GetFeeInfo("rb2505", rb));
  EXPECT_TRUE(install.exists("config/fee/rb.json"));
  CFI::GetFeeInfo("wr2505", rb);
  EXPECT_FALSE(install.exists("config/fee/wr.json")) << "no schedule, no copy";
  // A new run without the server: the kept schedule prices the trades
  // (rb: 3500 x 10 x 2 lots x 0.00001 + 2 x 3).
  CFI::Reset();
  File_SetBusinessServer("127.0.0.1", std::to_string(deadServer.port()));
  CFI::Goods_Data_Init();
  bool known = false;
  EXPECT_NEAR(CFI::CalOpenCommision("rb2601", 3500, 2, &known), 6.7, 1e-9);
  EXPECT_TRUE(known);
  EXPECT_EQ(Count(Log(), "使用本地手续费"), 1);
  // A product never fetched still has none.
  EXPECT_FALSE(CFI::GetFeeInfo("cu2505", rb));
}

TEST_F(FeesServerTest, MarginAndTickDistance) {
  // 10 per point x 3500 x 2 lots x margin 0.12
  EXPECT_NEAR(CFI::CalMargin("rb2505", 3500.0, 2), 8400, 1e-9);
  EXPECT_NEAR(CFI::CalJumpPrice("IF2503", 3), 0.6, 1e-12);
  EXPECT_NEAR(CFI::CalJumpPrice("IF2503", -3), -0.6, 1e-12);
  EXPECT_NEAR(CFI::CalJumpPrice("T2506", 2), 0.01, 1e-12);
  EXPECT_EQ(server.countRequests("/hy/recfee.ashx"), 0) << "margins need no fee schedule";
}

TEST_F(FeesServerTest, ConcurrentPricingSharesOneCache) {
  std::vector<std::thread> threads;
  std::vector<double> results(8);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &results] {
      const char* code = t % 2 ? "rb2505" : "cu2505";
      double sum = 0;
      for (int i = 0; i < 20; ++i) sum += CFI::CalOpenCommision(code, t % 2 ? 3500.0 : 1400.0, t % 2 ? 2 : 10);
      results[t] = sum;
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_NEAR(results[t], 20 * (t % 2 ? 6.7 : 7.0), 1e-9) << t;
  EXPECT_LE(FeeRequests("rb"), 4);
  FeeInfo fee;
  const int before = FeeRequests("rb") + FeeRequests("cu");
  CFI::GetFeeInfo("rb2505", fee);
  CFI::GetFeeInfo("cu2505", fee);
  EXPECT_EQ(FeeRequests("rb") + FeeRequests("cu"), before) << "both schedules are cached";
}

TEST_F(FeesServerTest, AccountSummaryKeepsEveryKey) {
  ASSERT_TRUE(CFI::ReadAccuntInfoInit());
  const AccountSummary a = CFI::GetAccountSummary();
  AccountSummary expected;
  expected.dBuyingPower = 850000.5;
  expected.dNetAssetValue = 1000000.25;
  expected.dTotalAssetValue = 1012000.75;
  expected.dMarginCall = 0;
  expected.dCommodityProfit = -1250.5;
  expected.dBaseMargin = 150000;
  expected.dMaintenanceMargin = 120000;
  expected.dMarginLevel = 6.67;
  expected.dCashBalance = 998000;
  expected.dTotalCharges = 345.6;
  expected.dCreditLimit = 50000;
  expected.dCommission = 123.4;
  expected.strMaxMargin = "200000";
  expected.strPeriod = "日盘";
  expected.strMarginClass = "A";
  expected.strBroker = "模拟经纪";
  expected.strCompany = "Quarrix";
  expected.strQrxId = "QRX0001";
  expected.strTitle = "模拟账户";
  expected.strShowVersion = "1.0";
  expected.strShowName = "样例用户";
  expected.strIsShown = "1";
  expected.strMarketType = "0";
  expected.nControlLevel = 3;
  expected.bSubAccount = true;
  EXPECT_EQ(a, expected);
  EXPECT_EQ(server.countRequests("/Settlement/UserAmount.ashx"), 1);

  // A reply without a summary: false, the summary kept.
  Serve("md/UserAmount.json", R"({"ALLData":{}})");
  EXPECT_FALSE(CFI::ReadAccuntInfoInit());
  // Members of other forms; a missing member reads 0 or empty.
  Serve("md/UserAmount.json", R"({"ALLData":{"购买力":"12.5","控制级数":-2,"子帐户":"","显示名称":7}})");
  ASSERT_TRUE(CFI::ReadAccuntInfoInit());
  AccountSummary odd;
  odd.dBuyingPower = 12.5;
  EXPECT_EQ(CFI::GetAccountSummary(), odd);
  // No answer at all: true, logged, the summary kept.
  File_SetBusinessServer("127.0.0.1", std::to_string(deadServer.port()));
  EXPECT_TRUE(CFI::ReadAccuntInfoInit());
  EXPECT_EQ(CFI::GetAccountSummary(), odd);
  EXPECT_EQ(Count(Log(), "无法获取服务器的用户数据信息  Settlement/UserAmount.ashx?appKey=u1001"), 1);
}

}  // namespace
