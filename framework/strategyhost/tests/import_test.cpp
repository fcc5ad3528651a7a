// Imported indicators of other cycles and contracts: the import text, the
// hidden instances of each importing strategy, their binding, parameters and
// values as the strategy reads them through call-back entry 0.
#include <cmath>

#include "foundation/tradehooks.h"
#include "host_fixture.h"
#include "marketdata/kline.h"
#include "strategyhost/runimport.h"

namespace {

class ImportIndicators : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The imports name "demo_C_indicator": the moving average (parameter N, 3).
    Install("hostma", "demo_C_indicator.so");
    importing = Install("hostma_import", "imports.so");
    Foundation_SetTradeEnvSource([] { return 1; });  // live quotes
  }
  void TearDown() override {
    Foundation_SetTradeEnvSource(nullptr);
    HostFixture::TearDown();
  }
  // Creates an importing strategy bound to rb2505 one-minute bars; its policy id.
  int CreateImporting(PolicyOwnerKey key) {
    const int index = Pm_CreatePolicyIndicator(key, importing, REAL_DATA);
    EXPECT_EQ(index, 0);
    Pm_ModifyDataToPolicy(key, index, 0, "rb2505", 60, NOW_PRICE, 100000000);
    return Pm_GetPolicyId(key, index);
  }
  // The hidden instance of an alias of a strategy, or null.
  static PolicyInstanceInfo* Hidden(int policyId, size_t n) {
    const std::vector<int> list = Pm_GetRunImport().GetImports(policyId);
    return n < list.size() ? Pm_GetPolicyInfo(kImportOwnerKey, list[n]) : nullptr;
  }
  // Puts closes into a hidden instance's bar store and runs the imports on them.
  static void Feed(PolicyInstanceInfo* hidden, const char* code, int cycle, std::initializer_list<double> closes) {
    const std::string store = hidden->formulaDataVec[0]->m_kDataHandle;
    double t = 1.7e9;
    for (double c : closes) {
      Kline_AppendKbar(store, Bar(code, t, c));
      t += cycle;
    }
    Pm_UpdateImport(Bar(code, t - cycle, *(closes.end() - 1)));
  }
  static double Value(const char* text, int back, int policyId) {
    return Pm_GetBuiltinFunTable().getIndicatorValue(text, back, policyId);
  }
  std::string importing;
};

TEST_F(ImportIndicators, TheImportTextGivesOneItemPerPieceOfFourOrFiveFields) {
  std::vector<ImportIndicatorItem> items;
  RunImportClass::SplitImportIndicator("MA|86400|ma1|5,10|@", items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].strIndicatorName, "MA");
  EXPECT_EQ(items[0].nCycle, 86400);
  EXPECT_EQ(items[0].strAlias, "ma1");
  EXPECT_EQ(items[0].strParams, "5,10");
  EXPECT_EQ(items[0].strCode, "");
  RunImportClass::SplitImportIndicator("a|60|x||hc2505@b|300|y|@c|5|z@d|1|w|2|e|f@", items);
  ASSERT_EQ(items.size(), 3u);  // "c" has three fields
  EXPECT_EQ(items[0].strCode, "hc2505");
  EXPECT_EQ(items[1].strCode, "");
  EXPECT_EQ(items[2].strAlias, "w");
  EXPECT_EQ(items[2].strCode, "");  // six fields: no code
}

TEST_F(ImportIndicators, HiddenInstancesFollowTheStrategysContractOrTheirOwnAndTheirCycles) {
  const int id = CreateImporting(Pm_NewOwnerKey());
  ASSERT_EQ(Pm_GetRunImport().GetImports(id).size(), 4u);
  struct Expect {
    const char* code;
    int cycle;
  };
  // ma1 (own contract, 60), ma9 (own, 60), k5 (own, 300), hc (hc2505, 60).
  const Expect expect[] = {{"rb2505", 60}, {"rb2505", 60}, {"rb2505", 300}, {"hc2505", 60}};
  for (size_t i = 0; i < 4; ++i) {
    PolicyInstanceInfo* hidden = Hidden(id, i);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->formulaDataVec[0]->m_Exchange_Code, expect[i].code) << i;
    EXPECT_EQ(hidden->formulaDataVec[0]->m_dlt, expect[i].cycle) << i;
  }
}

TEST_F(ImportIndicators, ValuesByBarsBackWithParametersOfTheRightCountOnly) {
  const int id = CreateImporting(Pm_NewOwnerKey());
  Feed(Hidden(id, 0), "rb2505", 60, {10, 20, 30, 40});
  Feed(Hidden(id, 1), "rb2505", 60, {10, 20, 30, 40});
  ASSERT_EQ(Hidden(id, 0)->formulaDataVec[0]->KBarData.size(), 4u);
  // ma1 takes "2": averages of two closes, computed by hand.
  EXPECT_DOUBLE_EQ(Value("ma1@MA", 0, id), 35.0);
  EXPECT_DOUBLE_EQ(Value("ma1@MA", 1, id), 25.0);
  EXPECT_DOUBLE_EQ(Value("ma1@MA", 3, id), 10.0);  // length - 1: the oldest
  EXPECT_TRUE(std::isnan(Value("ma1@MA", 4, id)));  // length
  // ma9's "5,10" does not fit one parameter: the default 3 stays, and it runs.
  EXPECT_DOUBLE_EQ(Value("ma9@MA", 0, id), 30.0);
  // Misses: no "@", an unknown line, alias or id.
  for (const char* text : {"ma1MA", "ma1@Nothing", "mb@MA", "@MA", ""})
    EXPECT_TRUE(std::isnan(Value(text, 0, id))) << text;
  EXPECT_TRUE(std::isnan(Value("ma1@MA", 0, id + 1000)));
}

TEST_F(ImportIndicators, APlainBarImportAnswersTheFourPricesOfItsOwnCycle) {
  const int id = CreateImporting(Pm_NewOwnerKey());
  PolicyInstanceInfo* k5 = Hidden(id, 2);
  const std::string store = k5->formulaDataVec[0]->m_kDataHandle;
  TickValue a = Bar("rb2505", 1.7e9, 3500), b = Bar("rb2505", 1.7e9 + 300, 3510);
  b.open = 3505;
  b.high = 3520;
  b.low = 3490;
  Kline_AppendKbar(store, a);
  Kline_AppendKbar(store, b);
  Pm_UpdateImport(b);
  EXPECT_DOUBLE_EQ(Value("k5@Close", 0, id), 3510);
  EXPECT_DOUBLE_EQ(Value("k5@Open", 0, id), 3505);
  EXPECT_DOUBLE_EQ(Value("k5@High", 0, id), 3520);
  EXPECT_DOUBLE_EQ(Value("k5@Low", 0, id), 3490);
  EXPECT_DOUBLE_EQ(Value("k5@Close", 1, id), 3500);
  EXPECT_TRUE(std::isnan(Value("k5@Close", 2, id)));
  EXPECT_TRUE(std::isnan(Value("k5@Volume", 0, id)));
}

TEST_F(ImportIndicators, TwoStrategiesWithOneAliasAreBlindToEachOther) {
  const PolicyOwnerKey keyA = Pm_NewOwnerKey(), keyB = Pm_NewOwnerKey();
  const int a = CreateImporting(keyA);
  const int b = CreateImporting(keyB);
  ASSERT_NE(a, b);
  EXPECT_NE(Pm_GetRunImport().GetImports(a)[0], Pm_GetRunImport().GetImports(b)[0]);
  // Both read one bar store (one contract and cycle); B's ma1 averages four closes.
  std::vector<ImportIndicatorItem> items;
  RunImportClass::SplitImportIndicator("demo_C_indicator|60|ma1|4|@", items);
  Pm_GetRunImport().ModifyIndicator(items, "rb2505", b);
  Feed(Hidden(a, 0), "rb2505", 60, {10, 20, 30, 40});
  EXPECT_DOUBLE_EQ(Value("ma1@MA", 0, a), 35.0);
  EXPECT_DOUBLE_EQ(Value("ma1@MA", 0, b), 25.0);
  // Released with its strategy: A's alias answers nothing, B's still does.
  Pm_ReleaseOwner(keyA);
  EXPECT_TRUE(Pm_GetRunImport().GetImports(a).empty());
  EXPECT_TRUE(std::isnan(Value("ma1@MA", 0, a)));
  EXPECT_TRUE(std::isnan(Value("k5@Close", 0, a)));
  EXPECT_DOUBLE_EQ(Value("ma1@MA", 0, b), 25.0);
}

}  // namespace
