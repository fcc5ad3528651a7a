// The strategy report of an instance the strategy host runs: the host's test
// strategy (it buys one lot at every bar's close) over three bars of one
// minute, read back as the report window's run and shown by its model.
#include <cstring>

#include "../../../../framework/strategyhost/tests/host_fixture.h"
#include "panels/report_window_model.h"
#include "reports/contract_facts.h"

namespace {

class ReportOfInstance : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    module = Install("hostsignal", "system/formula/test/hostsignal.so");
  }
  std::string module;
};

constexpr double k0901 = 1740963660;  // 2025-03-03 09:01:00 in Shanghai

}  // namespace

TEST_F(ReportOfInstance, TheRunHoldsTheBarsPeriodTheSignalsTheNameAndTheCycle) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreateIndicator(key, module, HIS_DATA, "", -1), 0);
  // The description a chart pane takes at once and names as it shows it.
  IndicatorInfo* info = Pm_GetIndicatorInfo(key, 0);
  ASSERT_NE(info, nullptr);
  std::snprintf(info->chName, sizeof info->chName, "%s", "均线突破");
  const std::string store = Pm_ModifyDataToPolicy(key, 0, 0, "rb2505", 60, NOW_PRICE, 5000);
  for (int i = 0; i < 3; ++i) Kline_AppendKbar(store, Bar("rb2505", k0901 + 60 * i, 3500 + i));
  ASSERT_EQ(Pm_CalPolicyAllBars(key, 0, HIS_DATA), k0901 + 120);
  // The pane's cycle, as its 策略报告 writes it.
  info->valCycle = 1;
  info->unitCycle = 60;

  const ReportWindowModel::Run run = ReportWindowModel::RunOfInstance(key, 0);
  EXPECT_EQ(run.dataText, "3|2025-03-03 09:01:00|2025-03-03 09:03:00");
  ASSERT_EQ(run.trades.size(), 3u) << "one buy a bar";
  EXPECT_DOUBLE_EQ(run.trades.back().price, 3502);
  EXPECT_EQ(run.strategyName, "均线突破");
  EXPECT_EQ(run.cycleValue, 1);
  EXPECT_EQ(run.cycleUnit, 60);

  // The report shows that run: its name and the bars' period.
  ContractFactsTable facts;
  facts.Add("rb2505", {10, 0, 1, 0.1}, {});
  ReportWindowModel model;
  model.Refill(run, facts);
  EXPECT_EQ(model.Values()[0], "均线突破");
  EXPECT_EQ(model.PeriodLabel(), "数据时间：2025-03-03 09:01:00至2025-03-03 09:03:00    K线数：3");

  // Without a shown name the module's name stands.
  info->chName[0] = '\0';
  EXPECT_EQ(ReportWindowModel::RunOfInstance(key, 0).strategyName,
            std::string(info->name, strnlen(info->name, sizeof info->name)));
  EXPECT_FALSE(ReportWindowModel::RunOfInstance(key, 0).strategyName.empty());
  // An instance the host does not hold gives an empty run.
  const ReportWindowModel::Run none = ReportWindowModel::RunOfInstance(Pm_NewOwnerKey(), 0);
  EXPECT_TRUE(none.dataText.empty());
  EXPECT_TRUE(none.trades.empty());
  EXPECT_TRUE(none.strategyName.empty());
}
