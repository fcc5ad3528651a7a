// The store of loaded modules: creation and release, description blocks and
// parameters, probes, binding and the live update.
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "host_fixture.h"
#include "platform/fileio.h"
#include "marketdata/dataclass.h"

namespace {

// Orders of the live runs, held while g_holdOrders is set (until g_letGo),
// and the most that were in the call at once.
std::atomic<int> g_inOrder{0}, g_mostInOrder{0};
std::atomic<bool> g_holdOrders{false}, g_letGo{false};
Bool HoldingOrder(const char*, SIGNAL_KIND, int, double, int) {
  const int in = ++g_inOrder;
  for (int most = g_mostInOrder.load(); in > most && !g_mostInOrder.compare_exchange_weak(most, in);) {
  }
  while (g_holdOrders && !g_letGo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  --g_inOrder;
  return 1;
}

class StrategyHost : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    curves = Install("hostcurves", "system/formula/test/hostcurves.so");
  }
  // One more bar for the instance's first record, then one run.
  static void RunOnBar(PolicyInstanceInfo* info, double close) {
    FormulaData_AppendHistoryBar(*info->formulaDataVec[0],
                                 Bar("rb2410", 1.7e9 + 60.0 * info->formulaDataVec[0]->KBarData.size(), close));
    info->exports.Execute(info->formula);
  }
  std::string curves;
};

TEST_F(StrategyHost, InstancesOfOneModuleKeepTheirOwnStaticDataAndNoCopyRemains) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  const int a = Pm_CreateIndicator(key, curves, REAL_DATA, "", -1);
  const int b = Pm_CreateIndicator(key, curves, REAL_DATA, "", -1);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  PolicyInstanceInfo* ia = Pm_GetPolicyInfo(key, a);
  PolicyInstanceInfo* ib = Pm_GetPolicyInfo(key, b);
  EXPECT_NE(ia->formula, ib->formula);
  EXPECT_NE(ia->policyId, ib->policyId);
  EXPECT_EQ(ia->exports.HasFutureData, nullptr);  // loads without it
  EXPECT_EQ(CopiesLeft(), 0);

  // "B" counts the runs of the module's static counter.
  for (double close : {1.0, 2.0, 3.0}) RunOnBar(ia, close);
  RunOnBar(ib, 1.0);
  EXPECT_EQ(Curve(ia, "B"), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Curve(ib, "B"), (std::vector<double>{1}));

  Pm_ReleasePolicy(key, a);
  EXPECT_EQ(ia->hModule, nullptr);
  EXPECT_EQ(ia->formula, nullptr);
  EXPECT_FALSE(Pm_IsRunnable(*ia, 1));
  EXPECT_EQ(Pm_GetIndicatorInfoById(ia->policyId), nullptr);
  ASSERT_TRUE(Pm_IsRunnable(*ib, 2));
  RunOnBar(ib, 2.0);  // the other copy is still mapped and running
  EXPECT_EQ(Curve(ib, "B"), (std::vector<double>{1, 2}));
  // A second release does nothing; the slot keeps its place.
  Pm_ReleasePolicy(key, a);
  EXPECT_EQ(Pm_GetPolicyInfo(key, a), ia);
  EXPECT_EQ(Pm_GetPolicyInfo(key, b), ib);
  EXPECT_EQ(CopiesLeft(), 0);
}

TEST_F(StrategyHost, CreationFailuresLeaveNoEntryAndTheNextCreationTakesTheirIndex) {
  const std::string old = Install("hostcurves_v10", "system/formula/test/old.so");
  const std::string noSet = Install("hostcurves_noset", "system/formula/test/noset.so");
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreateIndicator(key, curves, HIS_DATA, "", -1), 0);
  const struct {
    std::string path;
    int result;
  } cases[] = {{old, -2}, {noSet, -1}, {"system/formula/test/missing.so", -1}, {"", -1}};
  for (const auto& c : cases) {
    int id = -1;
    EXPECT_EQ(Pm_CreateIndicatorFun(key, c.path, HIS_DATA, "", id), c.result) << c.path;
    EXPECT_EQ(Pm_GetPolicyInfo(key, 1), nullptr) << c.path;
  }
  EXPECT_NE(Log().find("比较策略版本错误,formulaBasePtr->m_strCompileEngineVer=V1.0,当前=V1.1"), std::string::npos);
  EXPECT_NE(Log().find("Pm_CreateIndicator 指标路径为空,请确认"), std::string::npos);
  EXPECT_EQ(Pm_CreateIndicator(key, curves, HIS_DATA, "", -1), 1);
  EXPECT_EQ(CopiesLeft(), 0);
}

TEST_F(StrategyHost, TheKlinePseudoInstanceNeedsNoFileAndKeepsItsId) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  int klineId = -1;
  ASSERT_EQ(Pm_CreateIndicatorFun(key, "K线", REAL_DATA, kPolicyKind, klineId), 0);
  int id = -1;
  ASSERT_EQ(Pm_CreateIndicatorFun(key, curves, REAL_DATA, kPolicyKind, id), 1);
  EXPECT_GT(klineId, 0);
  EXPECT_EQ(id, klineId + 1);
  PolicyInstanceInfo* k = Pm_GetPolicyInfo(key, 0);
  EXPECT_EQ(k->hModule, kPseudoModuleHandle);
  EXPECT_EQ(k->formula, nullptr);
  EXPECT_EQ(k->policyId, klineId);
  // Its block shows its one line, the bars of its record, and is not rebuilt.
  IndicatorInfo* block = Pm_GetIndicatorInfo(key, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block->name, "K线");
  ASSERT_EQ(block->nArryTargetSize, 1);
  EXPECT_EQ(block->arryTarget[0].targetStyle, DRAW_K_LINE);
  EXPECT_EQ(block->arryTarget[0].KBarTypeVecPtr, &k->formulaDataVec[0]->KBarData.Vector());
  EXPECT_EQ(block->indicatorID, 0);
  EXPECT_EQ(block->policyId, klineId);
  Pm_SetVar(key, 0);  // nothing to hand on

  Pm_GetPolicyIdTable().SetRunMode(klineId, 7);
  Pm_GetPolicyIdTable().SetRunMode(id, 7);
  Pm_ReleaseOwner(key);
  EXPECT_EQ(k->hModule, nullptr);
  EXPECT_EQ(Pm_GetPolicyIdTable().RunMode(klineId), 7);  // the K-line keeps its id
  EXPECT_EQ(Pm_GetPolicyIdTable().RunMode(id), 0);       // the module's id is gone
  Pm_ReleasePolicy(key, 0);
  EXPECT_EQ(Pm_GetPolicyInfo(key, 0), k);
}

TEST_F(StrategyHost, AnOwnersRunModeReachesItsLiveInstancesOnly) {
  const PolicyOwnerKey key = Pm_NewOwnerKey(), other = Pm_NewOwnerKey();
  int klineId = -1, id = -1, otherId = -1, goneId = -1;
  ASSERT_EQ(Pm_CreateIndicatorFun(key, "K线", HIS_DATA, "K线", klineId), 0);
  ASSERT_EQ(Pm_CreateIndicatorFun(key, curves, HIS_DATA, "", id), 1);
  ASSERT_EQ(Pm_CreateIndicatorFun(key, curves, HIS_DATA, "", goneId), 2);
  ASSERT_EQ(Pm_CreateIndicatorFun(other, curves, HIS_DATA, "", otherId), 0);
  Pm_ReleasePolicy(key, 2);
  EXPECT_EQ(Pm_SetOwnerRunMode(key, 2), 2);
  EXPECT_EQ(Pm_GetPolicyIdTable().RunMode(klineId), 2);
  EXPECT_EQ(Pm_GetPolicyIdTable().RunMode(id), 2);
  EXPECT_EQ(Pm_GetPolicyIdTable().RunMode(goneId), 0);   // released: left alone
  EXPECT_EQ(Pm_GetPolicyIdTable().RunMode(otherId), 0);  // another owner's
  EXPECT_EQ(Pm_SetOwnerRunMode(Pm_NewOwnerKey(), 2), 0);
  EXPECT_EQ(Pm_SetOwnerRunMode(key, 1), 2);
  EXPECT_EQ(Pm_GetPolicyIdTable().RunMode(id), 1);
  Pm_ReleaseOwner(key);
  Pm_ReleaseOwner(other);
}

TEST_F(StrategyHost, TheBlockListsTheFormulasLinesInOrderAndIsFilledOnce) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreateIndicator(key, curves, REAL_DATA, "", -1), 0);
  PolicyInstanceInfo* info = Pm_GetPolicyInfo(key, 0);
  IndicatorInfo* block = Pm_GetIndicatorInfo(key, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block->name, "hostcurves");
  EXPECT_STREQ(block->chName, "hostcurves");
  const std::pair<const char*, DRAW_TYPE> lines[] = {
      {"A", DRAW_CURVE},         {"B", DRAW_CURVE},          {"C", DRAW_CURVE},          {"图标", DRAW_ICON},
      {"成交数据", DRAW_TRADE}, {"字符串数据", DRAW_IMAGE}, {"画线数据", DRAW_IMAGE}, {"变色K线", DRAW_IMAGE}};
  ASSERT_EQ(block->nArryTargetSize, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(block->arryTarget[i].name, lines[i].first);
    EXPECT_EQ(block->arryTarget[i].targetStyle, lines[i].second) << i;
  }
  EXPECT_EQ(block->arryTarget[1].CurveTypeVecPtr, &info->formula->time_Value_type_map["B"]);
  EXPECT_EQ(block->arryTarget[4].TradeDataVecPtr, &info->formula->m_tradeDataVec);
  EXPECT_EQ(Pm_GetIndicatorInfoById(info->policyId), block);

  // A second call touches neither the block nor the formula.
  block->arryPar[0].par = 99;
  RunOnBar(info, 3500);
  EXPECT_EQ(Pm_GetIndicatorInfo(key, 0), block);
  EXPECT_EQ(block->arryPar[0].par, 99);
  EXPECT_EQ(Curve(info, "A"), (std::vector<double>{3500}));

  // The block's values go to the formula in block order.
  block->arryPar[0].par = 7;
  block->arryPar[1].par = 30;
  Pm_SetVar(key, 0);
  EXPECT_EQ(info->formula->m_VarVec, (std::vector<double>{7, 30}));
  RunOnBar(info, 3501);
  EXPECT_EQ(Curve(info, "C").back(), 7030);
  EXPECT_EQ(Pm_GetIndicatorInfo(Pm_NewOwnerKey(), 0), nullptr);
}

TEST_F(StrategyHost, ParameterValuesComeFromThePropertyFileWhenItFillsEveryParameter) {
  const struct {
    const char* file;  // nullptr: no property file
    double n, m;
  } cases[] = {{R"({"strParam":"10/30"})", 10, 30}, {R"({"strParam":"5"})", 5, 20},
               {R"({"strParam":""})", 5, 20},       {nullptr, 5, 20}};
  for (const auto& c : cases) {
    if (c.file != nullptr)
      install.write("system/formula/test/hostcurves.json", c.file);
    else
      std::filesystem::remove(install / "system/formula/test/hostcurves.json");
    const PolicyOwnerKey key = Pm_NewOwnerKey();
    ASSERT_EQ(Pm_CreateIndicator(key, curves, REAL_DATA, "", -1), 0);
    const IndicatorInfo* block = Pm_GetIndicatorInfo(key, 0);
    ASSERT_EQ(block->nArryParSize, 2);
    EXPECT_STREQ(block->arryPar[0].name, "N");
    EXPECT_STREQ(block->arryPar[1].name, "M");
    EXPECT_EQ(block->arryPar[0].par, c.n) << (c.file ? c.file : "none");
    EXPECT_EQ(block->arryPar[1].par, c.m) << (c.file ? c.file : "none");
  }
}

TEST_F(StrategyHost, AProbeListsParametersAndLinesAndLeavesNothingLoaded) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  std::vector<Parameter> params;
  std::vector<std::string> lines;
  // The installation's counter, as the table keeps it.
  PolicyIdTable& ids = Pm_GetPolicyIdTable();
  install.write("config/policyid.dat", "7");
  ids.nLastId = 7;
  const int lastId = ids.nLastId;
  const std::string counter = plat::ReadWholeFile(ids.strPath).value_or("");
  ASSERT_EQ(counter, "7");
  Pm_ReadFormulaParams(key, curves, params, lines);
  // A probe takes no id of the counter, and leaves its file as it was.
  EXPECT_EQ(Pm_GetPolicyIdTable().nLastId, lastId);
  EXPECT_EQ(plat::ReadWholeFile(Pm_GetPolicyIdTable().strPath).value_or("-"), counter);
  ASSERT_EQ(params.size(), 2u);
  EXPECT_STREQ(params[0].name, "N");
  EXPECT_EQ(params[1].par, 20);
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B", "C", "字符串数据", "画线数据", "变色K线"}));
  ASSERT_NE(Pm_GetPolicyInfo(key, 0), nullptr);
  EXPECT_EQ(Pm_GetPolicyInfo(key, 0)->hModule, nullptr);
  EXPECT_EQ(Pm_GetPolicyInfo(key, 0)->strKind, kProbeKind);

  params.clear();
  lines.clear();
  Pm_GetFormulaInfoByName("K线", params, lines);
  EXPECT_TRUE(params.empty());
  EXPECT_EQ(lines, (std::vector<std::string>{"Close", "Open", "High", "Low"}));

  // A module that cannot be created leaves the lists as they were.
  Pm_ReadFormulaParams(key, "system/formula/test/missing.so", params, lines);
  EXPECT_EQ(lines.size(), 4u);
}

// Subscriptions reach the quote adapter through its binding; these count them.
struct SubscriptionCounter {
  SubscriptionCounter() {
    Hq_SetBinding({[this](const std::string& code) { return subs[code]++, true; },
                   [this](const std::string& code) { return unsubs[code]++, true; }});
  }
  ~SubscriptionCounter() { Hq_SetBinding({}); }
  std::map<std::string, int> subs, unsubs;
};

TEST_F(StrategyHost, MovingAnInstanceFollowsSubscriptionsByTypeAndResetsTheFormula) {
  SubscriptionCounter adapter;
  DataClass& data = DataClass_Instance();
  const PolicyOwnerKey strategy = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreatePolicyIndicator(strategy, curves, REAL_DATA), 0);
  const PolicyOwnerKey chart = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreateIndicator(chart, curves, REAL_DATA, "", -1), 0);

  const std::string key = Pm_ModifyDataToPolicy(strategy, 0, 0, "rb2410", 60, NOW_PRICE, 100000000);
  EXPECT_FALSE(key.empty());
  EXPECT_EQ(Pm_ModifyDataToPolicy(chart, 0, 0, "ag2412", 60, NOW_PRICE, 5000), Kline_MakeKey("ag2412", 60, NOW_PRICE, REAL_DATA, chart));
  EXPECT_EQ(data.GetSubTypes("rb2410") & (SUB_MODAL | SUB_POLICY), SUB_MODAL);
  EXPECT_EQ(data.GetSubTypes("ag2412") & (SUB_MODAL | SUB_POLICY), SUB_POLICY);
  PolicyInstanceInfo* info = Pm_GetPolicyInfo(strategy, 0);
  EXPECT_EQ(info->formula->m_initMoney, 100000000);
  EXPECT_EQ(info->indicatorInfo->valCycle, 60u);
  EXPECT_EQ(info->formulaDataVec[0]->m_Exchange_Code, "rb2410");

  // The same series again: the subscription stays, the formula starts afresh.
  RunOnBar(info, 3500);
  const int count = data.GetSubCount("rb2410");
  EXPECT_EQ(Pm_ModifyDataToPolicy(strategy, 0, 0, "rb2410", 60, NOW_PRICE, 100000000), "");
  EXPECT_EQ(data.GetSubCount("rb2410"), count);
  EXPECT_EQ(adapter.unsubs["rb2410"], 0);
  EXPECT_TRUE(Curve(info, "A").empty());

  // Cycle 0 (ticks) gives the subscription up and takes it again every time.
  EXPECT_EQ(Pm_ModifyDataToPolicy(chart, 0, 0, "cu2412", 0, NOW_PRICE, 5000), "");
  EXPECT_EQ(Pm_ModifyDataToPolicy(chart, 0, 0, "cu2412", 0, NOW_PRICE, 5000), "");
  EXPECT_EQ(adapter.subs["cu2412"], 2);
  EXPECT_EQ(adapter.unsubs["cu2412"], 1);
  EXPECT_EQ(adapter.unsubs["ag2412"], 1);
  EXPECT_EQ(Pm_GetPolicyInfo(chart, 0)->formulaDataVec[0]->m_kDataHandle, "");

  // Release gives every subscription and store back.
  Pm_ReleaseOwner(strategy);
  Pm_ReleaseOwner(chart);
  EXPECT_EQ(adapter.unsubs["rb2410"], 1);
  EXPECT_EQ(adapter.unsubs["cu2412"], 2);
  EXPECT_EQ(Kline_GetKLinePtr(key), nullptr);
}

TEST_F(StrategyHost, TheLiveUpdateRunsOnNewBarsOfItsOwnContractOnly) {
  const PolicyOwnerKey chart = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreateIndicator(chart, curves, REAL_DATA, "", -1), 0);
  const std::string store = Pm_ModifyDataToPolicy(chart, 0, 0, "rb2410", 60, NOW_PRICE, 5000);
  for (int i = 0; i < 3; ++i) Kline_AppendKbar(store, Bar("rb2410", 1.7e9 + 60 * i, 3500 + i));
  PolicyInstanceInfo* info = Pm_GetPolicyInfo(chart, 0);
  FormulaDataFunClass& record = *info->formulaDataVec[0];

  EXPECT_TRUE(Pm_UpdatePolicy(chart, Bar("cu2412", 1.7e9 + 120, 70000)));
  EXPECT_TRUE(Curve(info, "A").empty());  // another contract: no run
  EXPECT_TRUE(Pm_UpdatePolicy(chart, Bar("rb2410", 1.7e9 + 120, 3502)));
  ASSERT_EQ(record.KBarData.size(), 3u);  // all three new: appended, one run each
  EXPECT_EQ(Curve(info, "A"), (std::vector<double>{3500, 3501, 3502}));
  EXPECT_EQ(record.m_tv.close, 3502);

  // Nothing new: the store's current bar replaces the third.
  record.KBarData.MutableBack().close = 0;
  Pm_UpdatePolicy(chart, Bar("rb2410", 1.7e9 + 125, 3502));
  ASSERT_EQ(record.KBarData.size(), 3u);
  EXPECT_EQ(record.KBarData.back().close, 3502);
  // A fourth bar in the store is appended as the fourth.
  Kline_AppendKbar(store, Bar("rb2410", 1.7e9 + 180, 3510));
  Pm_UpdatePolicy(chart, Bar("rb2410", 1.7e9 + 180, 3510));
  ASSERT_EQ(record.KBarData.size(), 4u);
  EXPECT_EQ(record.KBarData.back().close, 3510);

  EXPECT_FALSE(Pm_UpdatePolicy(Pm_NewOwnerKey(), Bar("rb2410", 1.7e9, 1)));
}

// A tick chart's series (cycle 0) has no store behind it: each quote of its
// contract becomes its next record, the volume the lots traded since the
// quote before (a quote carries the day's running total, which a new day
// starts again).
TEST_F(StrategyHost, TheLiveUpdateAppendsEachQuoteToATickSeriesWithTheLotsItTraded) {
  const PolicyOwnerKey chart = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreateIndicator(chart, curves, REAL_DATA, "", -1), 0);
  EXPECT_EQ(Pm_ModifyDataToPolicy(chart, 0, 0, "rb2410", 0, NOW_PRICE, 5000), "");
  PolicyInstanceInfo* info = Pm_GetPolicyInfo(chart, 0);
  FormulaDataFunClass& record = *info->formulaDataVec[0];
  const struct {
    const char* code;
    double close, dayVolume, lots;  // lots: what the record keeps, -1 for a quote left out
  } quotes[] = {
      {"rb2410", 3500, 1000, 0}, {"rb2410", 3502, 1003, 3}, {"cu2412", 70000, 9000, -1},
      {"rb2410", 3501, 1010, 7}, {"rb2410", 3504, 5, 5},  // a new day's first quote
  };
  std::vector<double> closes, lots;
  double time = 1.7e9;
  for (const auto& q : quotes) {
    TickValue tick = Bar(q.code, time += 2, q.close);
    tick.volume = q.dayVolume;
    EXPECT_TRUE(Pm_UpdatePolicy(chart, tick));
    if (q.lots < 0) continue;
    closes.push_back(q.close);
    lots.push_back(q.lots);
  }
  ASSERT_EQ(record.KBarData.size(), closes.size());
  for (size_t i = 0; i < closes.size(); ++i) {
    EXPECT_EQ(record.KBarData[i].close, closes[i]) << i;
    EXPECT_EQ(record.KBarData[i].volume, lots[i]) << i;
  }
  EXPECT_EQ(Curve(info, "A"), closes);  // one run a quote
}

TEST_F(StrategyHost, TheDataThreadUpdatesNeitherTheImportRegistryNorStrategies) {
  const PolicyOwnerKey chart = Pm_NewOwnerKey();
  const PolicyOwnerKey strategy = Pm_NewOwnerKey();
  const PolicyOwnerKey failed = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreateIndicator(chart, curves, REAL_DATA, "", -1), 0);
  ASSERT_EQ(Pm_CreatePolicyIndicator(strategy, curves, REAL_DATA), 0);
  ASSERT_EQ(Pm_CreateIndicator(strategy, curves, REAL_DATA, "", -1), 1);  // its first instance decides
  ASSERT_EQ(Pm_CreateIndicator(kImportOwnerKey, curves, REAL_DATA, "", -1), 0);
  ASSERT_EQ(Pm_CreateIndicator(failed, "system/formula/test/missing.so", REAL_DATA, "", -1), -1);
  EXPECT_TRUE(Pm_HasOwner(failed));
  std::vector<PolicyOwnerKey> keys;
  Pm_GetPolicyAddrVec(keys);
  EXPECT_EQ(keys, std::vector<PolicyOwnerKey>{chart});
}

TEST_F(StrategyHost, AutomaticTradingSettingsReachTheFormula) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreatePolicyIndicator(key, curves, REAL_DATA), 0);
  const FormulaAutoTradeParam& f = Pm_GetPolicyInfo(key, 0)->formula->m_formulaAutoTradeParam;
  AutoTradeParam p;
  p.nBuyNum = 4;
  p.addJump = 2;
  p.dAddPrice = 0.5;
  p.isCloseEveryDay = true;
  p.sellTime = 53700;
  p.isCloseEndDay = true;
  p.endCloseTime = 1718035200 + 50400;  // 2024-06-11 14:00 in Shanghai
  p.isSetTradeTime = false;
  p.tradeTime1 = 1;
  for (const auto& [buyType, lots] : {std::pair{3, 0}, std::pair{5, 4}}) {
    p.emBuyType = buyType;
    Pm_SetPolicyAutoFilterTime(key, 0, p);
    EXPECT_TRUE(f.isSetParam);
    EXPECT_EQ(f.nBuyNum, lots) << buyType;
  }
  EXPECT_EQ(f.addJump, 2);
  EXPECT_EQ(f.dAddPrice, 0.5);
  EXPECT_TRUE(f.isCloseEveryDay);
  EXPECT_EQ(f.sellTime, 53700);
  EXPECT_EQ(f.sellTimeEnd, 54000);
  EXPECT_EQ(f.endCloseTimeEnd, 1718035200 + 54000);  // that day's 15:00
  EXPECT_FALSE(f.isSetTradeTime);
  EXPECT_EQ(f.tradeTime1, 0);  // a window that is off is not written
}

TEST_F(StrategyHost, ClearingEmptiesTheBarsAndWhatTheFormulasComputed) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreateIndicator(key, curves, HIS_DATA, "", -1), 0);
  const std::string store = Pm_ModifyDataToPolicy(key, 0, 0, "rb2410", 60, NOW_PRICE, 5000);
  Kline_AppendKbar(store, Bar("rb2410", 1.7e9, 3500));
  PolicyInstanceInfo* info = Pm_GetPolicyInfo(key, 0);
  RunOnBar(info, 3500);
  RunOnBar(info, 3501);
  std::vector<TradeType> trades;
  EXPECT_EQ(Pm_GetPolicyDataText(key, 0, trades), "2|2023-11-15 06:13:20|2023-11-15 06:14:20");

  EXPECT_TRUE(Pm_ClearData(key, false, REAL_DATA));  // another type: kept
  EXPECT_EQ(info->formulaDataVec[0]->KBarData.size(), 2u);
  EXPECT_TRUE(Pm_ClearData(key, false, 0));
  EXPECT_TRUE(info->formulaDataVec[0]->KBarData.empty());
  EXPECT_TRUE(Curve(info, "A").empty());
  EXPECT_EQ(Kline_GetKLinePtr(store)->size(), 1u);  // the store stays
  EXPECT_EQ(Pm_GetPolicyDataText(key, 0, trades), "0|");
  EXPECT_TRUE(Pm_ClearData(key, true, 0));
  EXPECT_TRUE(Kline_GetKLinePtr(store)->empty());
  EXPECT_FALSE(Pm_ClearData(Pm_NewOwnerKey(), true, 0));
}

// Two runs of one owner never go on at once, also when one of the threads ran
// the owner before the host started again (its owners' run locks forgotten).
TEST_F(StrategyHost, RunsOfOneOwnerTakeTurnsAlsoAcrossAStartOfTheHost) {
  const std::string signal = Install("hostsignal", "system/formula/test/hostsignal.so");
  Pm_SetTradeOrderFun(HoldingOrder);
  g_inOrder = 0;
  g_mostInOrder = 0;
  g_holdOrders = false;
  g_letGo = false;
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  int bars = 0;
  const auto make = [&] {
    ASSERT_EQ(Pm_CreateIndicator(key, signal, REAL_DATA, "", -1), 0);
    Pm_SetHandleDataType(key, REAL_DATA);  // its orders go to the host
    const std::string store = Pm_ModifyDataToPolicy(key, 0, 0, "rb2410", 60, NOW_PRICE, 5000);
    Kline_AppendKbar(store, Bar("rb2410", 1.7e9 + 60 * bars, 3500));
    ++bars;
  };
  // As a strategy worker runs its owner: beside runs of other owners.
  const auto run = [&] { Pm_UpdatePolicyOfKey(key, Bar("rb2410", 1.7e9 + 60 * (bars - 1), 3500)); };
  make();
  // The thread that ran the owner once waits for its second run.
  std::atomic<bool> ranOnce{false}, again{false}, inSecond{false};
  std::thread early([&] {
    run();
    ranOnce = true;
    while (!again) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    inSecond = true;
    run();
  });
  while (!ranOnce) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(g_mostInOrder.load(), 1) << "the first run sent its order";
  // The host ends and starts again.
  Pm_Release();
  Pm_Init("main", nullptr);
  make();
  g_holdOrders = true;
  std::thread holder(run);  // its run holds in its order
  while (g_inOrder.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  again = true;
  // The second run has begun: it has 100 ms to go past the held one.
  while (!inSecond) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  g_letGo = true;
  holder.join();
  early.join();
  EXPECT_EQ(g_mostInOrder.load(), 1) << "two runs of the owner went on at once";
}

}  // namespace
