// The contract information sentences and the futures calculator, against
// values worked out by hand.
#include <gtest/gtest.h>

#include "ticker/contract_info.h"

namespace {

InstrumentDetailInfo Rebar() {
  InstrumentDetailInfo info;
  info.strInstrumentNameCh = "螺纹钢2505";
  info.strExchangeName = "上海商品";
  info.strTimeremarks = "0900-1130|1330-1500";
  info.dMargin = 0.12;
  info.strMinChange = "1";
  info.dOnePriceMoney = 10;
  info.strUpDownLimit = "7%";
  return info;
}

FeeInfo Fee(double k, double pa, double pb) {
  FeeInfo fee;
  fee.fee_k = k;
  fee.fee_pa = pa;
  fee.fee_pb = pb;
  return fee;
}

TEST(ContractInfo, TradingTimesGetTheirColons) {
  const std::pair<const char*, const char*> table[] = {
      {"0900-1130|1330-1500", "09:00-11:30|13:30-15:00"},
      {"2100-2300|0900-1015", "21:00-23:00|09:00-10:15"},
      {"210000-230000", "21:00:00-23:00:00"},
      {"", ""},
      {"09", "09"},
  };
  for (const auto& [in, out] : table) EXPECT_EQ(ContractInfo_FormatTradingTime(in), out) << in;
}

TEST(ContractInfo, ThePriceLimitTextIsShownAsTheContractFileHasIt) {
  for (const char* limit : {"0.08", "0.035", "7%", "8", ""}) {
    InstrumentDetailInfo info = Rebar();
    info.strUpDownLimit = limit;
    EXPECT_EQ(ContractInfo_Texts("m2505", info, Fee(3, 1.5, 0), 0).priceLimit, std::string("涨跌停：") + limit);
  }
}

TEST(ContractInfo, FixedFeesPerLot) {
  const ContractInfoTexts t = ContractInfo_Texts("rb2505", Rebar(), Fee(3, 1.5, 0), 3512.6);
  EXPECT_EQ(t.caption, "rb2505 基本信息");
  EXPECT_EQ(t.priceText, "3512.60");
  EXPECT_EQ(t.name, "中文名称：螺纹钢2505");
  EXPECT_EQ(t.exchange, "交易所：上海商品");
  EXPECT_EQ(t.tradingTime, "交易时间：09:00-11:30|13:30-15:00");
  EXPECT_EQ(t.margin, "保证金率：12%");
  EXPECT_EQ(t.feeKind, "手续费：固定手续费");
  EXPECT_EQ(t.openFee, "开仓手续费：1手3.00元");
  EXPECT_EQ(t.closeTodayFee, "平今手续费：1手1.50元");
  EXPECT_EQ(t.closeYesterdayFee, "平昨手续费：1手0.00元");
  EXPECT_EQ(t.minChange, "最小变动单位：1点，即价格跳动一下是1个点，交易的滑点用跳做单位");
  EXPECT_EQ(t.pointMoney, "每点的价格：10.00元（RMB），如果价格是100点，价格就是100*10.00=1000.00");
  EXPECT_EQ(t.priceLimit, "涨跌停：7%");
  // 2 lots at 3500: total 2 * 3500 * 10 = 70000, margin 12 % of it = 8400.
  const auto c = FuturesCalculator("3500", 2, Rebar(), Fee(3, 1.5, 0));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->total, "总金额=当前价格*手数*每点价格：3500*2*10.00=70000.00");
  EXPECT_EQ(c->margin, "保证金=总金额*保证金率：70000.00*12%=8400.00");
  EXPECT_EQ(c->openFee, "开仓手续费=开仓每手手续费*手数：3.00*2=6.00");
  EXPECT_EQ(c->closeTodayFee, "平今手续费=平今每手手续费*手数：1.50*2=3.00");
  EXPECT_EQ(c->closeYesterdayFee, "平昨手续费=平昨每手手续费*手数：0.00*2=0.00");
}

TEST(ContractInfo, FeesAsRatesOfTheTurnover) {
  const ContractInfoTexts t = ContractInfo_Texts("rb2505", Rebar(), Fee(0.0001, 0.00023, 0.00005), 0);
  EXPECT_EQ(t.feeKind, "手续费：可变手续费");
  EXPECT_EQ(t.openFee, "开仓手续费：0.0100%");
  EXPECT_EQ(t.closeTodayFee, "平今手续费：0.0230%");
  EXPECT_EQ(t.closeYesterdayFee, "平昨手续费：0.0050%");
  EXPECT_EQ(t.priceText, "0.00");
  // 1 lot at 10000 with 10 a point: total 100000.00; 0.01 % of it is 10.00.
  const auto c = FuturesCalculator("10000", 1, Rebar(), Fee(0.0001, 0.00023, 0.00005));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->total, "总金额=当前价格*手数*每点价格：10000*1*10.00=100000.00");
  EXPECT_EQ(c->openFee, "开仓手续费=总金额*可变手续费：100000.00*0.0100%=10.00");
  EXPECT_EQ(c->closeTodayFee, "平今手续费=总金额*可变手续费：100000.00*0.0230%=23.00");
  EXPECT_EQ(c->closeYesterdayFee, "平昨手续费=总金额*可变手续费：100000.00*0.0050%=5.00");
}

TEST(ContractInfo, OneIsTheFirstFixedFee) {
  const std::pair<double, const char*> table[] = {
      {1, "开仓手续费：1手1.00元"}, {0.99, "开仓手续费：99.0000%"}, {0, "开仓手续费：0.0000%"}};
  for (const auto& [k, text] : table) EXPECT_EQ(ContractInfo_Texts("x", Rebar(), Fee(k, 0, 0), 0).openFee, text) << k;
}

TEST(ContractInfo, AnEmptyPriceOrNoLotsIsRefused) {
  EXPECT_FALSE(FuturesCalculator("", 2, Rebar(), Fee(3, 3, 3)));
  EXPECT_FALSE(FuturesCalculator("3500", 0, Rebar(), Fee(3, 3, 3)));
  // A price that is no number computes as 0.
  const auto c = FuturesCalculator("abc", 1, Rebar(), Fee(3, 3, 3));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->total, "总金额=当前价格*手数*每点价格：abc*1*10.00=0.00");
  EXPECT_STREQ(ContractInfo_kBadInput, "当前合约价格或买入手数输入有误！");
}

}  // namespace
