// Recomputing instances over all bars, loading history files, clearing, the
// history requests of an owner, and the playback step.
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "formula/SysFunction.h"
#include "foundation/timeutil.h"
#include "host_fixture.h"
#include "marketdata/history.h"
#include "strategyhost/runimport.h"
#include "strategyhost/runpolicy.h"

namespace {

class HostRecalc : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ma = Install("hostma", "system/formula/test/hostma.so");
    future = Install("hostma_future", "system/formula/test/hostma_future.so");
    Pm_SetHistorySource([this](const PolicyHistoryRequest& r, std::vector<std::string>& files) {
      requests.push_back(r);
      files = served;
    });
  }
  void TearDown() override {
    Pm_SetHistorySource(nullptr);
    HostFixture::TearDown();
  }
  // A bar file of closes at one-minute steps from `start`; its relative path.
  std::string BarFile(const std::string& name, double start, const std::vector<double>& closes) {
    std::string bytes;
    for (size_t i = 0; i < closes.size(); ++i) {
      TickValue bar = Bar("rb2410", start + 60.0 * static_cast<double>(i), closes[i]);
      bar.buyPrice = closes[i] - 1;
      bar.sellPrice = closes[i] + 1;
      bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
    }
    install.write(name, bytes);
    return name;
  }
  // An instance of `path` on rb2410 one-minute bars; its K-line store key.
  std::string Bound(PolicyOwnerKey key, const std::string& path, int hrType, int& index) {
    index = Pm_CreateIndicator(key, path, hrType, "", -1);
    EXPECT_GE(index, 0);
    return Pm_ModifyDataToPolicy(key, index, 0, "rb2410", 60, NOW_PRICE, 5000);
  }

  std::string ma, future;
  std::vector<PolicyHistoryRequest> requests;
  std::vector<std::string> served;
};

constexpr double kT0 = 1.7e9;

}  // namespace

TEST_F(HostRecalc, AllBarsRunOnceEachWithoutBidAndAskForTheFormula) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  int index = -1;
  const std::string store = Bound(key, ma, HIS_DATA, index);
  ASSERT_TRUE(Pm_GetHisDataToStore(store, true, {BarFile("hisdata/a.dat", kT0, {10, 20, 30, 40, 50})}));
  PolicyInstanceInfo* info = Pm_GetPolicyInfo(key, index);

  EXPECT_EQ(Pm_CalPolicyAllBars(key, index, REAL_DATA), 0);  // made for history data
  EXPECT_TRUE(Curve(info, "MA").empty());
  EXPECT_EQ(Pm_CalPolicyAllBars(key, index, HIS_DATA), kT0 + 240);
  // Averages of the last three closes, fewer at the start.
  EXPECT_EQ(Curve(info, "MA"), (std::vector<double>{10, 15, 20, 30, 40}));
  EXPECT_EQ(Curve(info, "Bid"), (std::vector<double>(5, 0)));
  const FormulaDataFunClass& record = *info->formulaDataVec[0];
  ASSERT_EQ(record.KBarData.size(), 5u);
  EXPECT_EQ(record.KBarData[2].buyPrice, 29);  // the stored bars keep theirs
  EXPECT_EQ(record.m_hisDataNum, 4);  // the store keeps its newest bar as its current one
  EXPECT_TRUE(record.m_IsInsertOneBar);
  // A second run starts from the first bar again.
  EXPECT_EQ(Pm_CalPolicyAllBars(key, index, HIS_DATA), kT0 + 240);
  EXPECT_EQ(Curve(info, "MA").size(), 5u);
  EXPECT_EQ(record.KBarData.size(), 5u);

  // No bars: -1, and what the formula computed is gone.
  Kline_ClearData(store);
  EXPECT_EQ(Pm_CalPolicyAllBars(key, index, HIS_DATA), -1);
  EXPECT_TRUE(Curve(info, "MA").empty());
  EXPECT_TRUE(record.KBarData.empty());
  EXPECT_EQ(Pm_CalPolicyAllBars(Pm_NewOwnerKey(), 0, HIS_DATA), 0);
}

TEST_F(HostRecalc, HistoryFilesAreReadNewestFirstSoBarsArriveOldestFirst) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  int index = -1;
  const std::string store = Bound(key, ma, HIS_DATA, index);
  // The list holds the files oldest first, one day each.
  const std::vector<std::string> files = {BarFile("hisdata/1.dat", kT0, {1, 2}),
                                          BarFile("hisdata/2.dat", kT0 + 86400, {3, 4}),
                                          BarFile("hisdata/3.dat", kT0 + 2 * 86400, {5, 6})};
  ASSERT_TRUE(Pm_GetHisDataToStore(store, true, {files[0], "hisdata/missing.dat", files[1], files[2]}));
  EXPECT_EQ(Pm_CalPolicyAllBars(key, index, HIS_DATA), kT0 + 2 * 86400 + 60);
  std::vector<double> closes;
  for (const TickValue& bar : Pm_GetPolicyInfo(key, index)->formulaDataVec[0]->KBarData) closes.push_back(bar.close);
  EXPECT_EQ(closes, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(Pm_GetHisDataToStore(store, true, {}));
}

TEST_F(HostRecalc, AFileLongerThanOneReadArrivesWhole) {
  // One read takes 40,000 records; the newer file holds 40,003.
  std::vector<double> longer(40003);
  for (size_t i = 0; i < longer.size(); ++i) longer[i] = 100 + static_cast<double>(i);
  const std::vector<std::string> files = {BarFile("hisdata/old.dat", kT0 - 86400, {1, 2}),
                                          BarFile("hisdata/long.dat", kT0, longer)};
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    const PolicyOwnerKey key = Pm_NewOwnerKey();
    int index = -1;
    const std::string store = Bound(key, ma, HIS_DATA, index);
    ASSERT_TRUE(fix ? Pm_GetHisDataToStoreFix(store, true, files) : Pm_GetHisDataToStore(store, true, files));
    EXPECT_EQ(Pm_CalPolicyAllBars(key, index, HIS_DATA), kT0 + 60.0 * 40002);
    const FormulaBars& bars = Pm_GetPolicyInfo(key, index)->formulaDataVec[0]->KBarData;
    ASSERT_EQ(bars.size(), 40005u);
    EXPECT_EQ(bars[0].close, 1);
    EXPECT_EQ(bars[1].close, 2);
    for (size_t i = 0; i < longer.size(); ++i) ASSERT_EQ(bars[i + 2].close, longer[i]) << i;
    Kline_ClearData(store);
  }
}

TEST_F(HostRecalc, StoresLoadingTheSameFilesShareOneReadOnlySeries) {
  int index = -1;
  const PolicyOwnerKey a = Pm_NewOwnerKey(), b = Pm_NewOwnerKey(), c = Pm_NewOwnerKey();
  const std::string storeA = Bound(a, ma, HIS_DATA, index);
  const std::string storeB = Bound(b, ma, HIS_DATA, index);
  const std::string storeC = Bound(c, ma, HIS_DATA, index);
  const size_t before = Pm_SharedHistoryCount();
  const std::vector<std::string> files = {BarFile("hisdata/s1.dat", kT0, {10, 20}),
                                          BarFile("hisdata/s2.dat", kT0 + 86400, {30, 40, 50})};
  ASSERT_TRUE(Pm_GetHisDataToStore(storeA, true, files));
  ASSERT_TRUE(Pm_GetHisDataToStore(storeB, true, files));
  const void* first = Kline_ShareHisKbar(storeA).get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Kline_ShareHisKbar(storeB).get(), first);
  EXPECT_EQ(Pm_SharedHistoryCount(), before + 1);
  EXPECT_EQ(Pm_CalPolicyAllBars(b, index, HIS_DATA), kT0 + 86400 + 120);
  EXPECT_EQ(Curve(Pm_GetPolicyInfo(b, index), "MA"), (std::vector<double>{10, 15, 20, 30, 40}));

  // A file that changed is read again, into a series of its own.
  BarFile("hisdata/s2.dat", kT0 + 86400, {30, 40, 50, 60});
  ASSERT_TRUE(Pm_GetHisDataToStore(storeC, true, files));
  EXPECT_NE(Kline_ShareHisKbar(storeC).get(), first);
  EXPECT_EQ(Pm_CalPolicyAllBars(c, index, HIS_DATA), kT0 + 86400 + 180);
  EXPECT_EQ(Curve(Pm_GetPolicyInfo(c, index), "MA"), (std::vector<double>{10, 15, 20, 30, 40, 50}));

  // Without a scope a series lives only while a store or a formula's bars
  // read it: b and c ran over theirs in place.
  Kline_ClearData(storeA);
  Kline_ClearData(storeB);
  Kline_ClearData(storeC);
  EXPECT_EQ(Pm_SharedHistoryCount(), before + 2);
  ASSERT_TRUE(Pm_ClearPolicyBars(b));
  ASSERT_TRUE(Pm_ClearPolicyBars(c));
  EXPECT_EQ(Pm_SharedHistoryCount(), before);
  {
    HistoryShareScope scope;
    ASSERT_TRUE(Pm_GetHisDataToStore(storeA, true, files));
    const void* held = Kline_ShareHisKbar(storeA).get();
    Kline_ClearData(storeA);
    EXPECT_EQ(Pm_SharedHistoryCount(), before + 1) << "the scope holds it";
    ASSERT_TRUE(Pm_GetHisDataToStore(storeA, true, files));
    EXPECT_EQ(Kline_ShareHisKbar(storeA).get(), held) << "bound again, not read again";
    Kline_ClearData(storeA);
    // The scope's loads look at the files once: a file grown since still
    // binds to the series read before, and the sizes read are told.
    BarFile("hisdata/s2.dat", kT0 + 86400, {30, 40, 50, 60, 70});
    ASSERT_TRUE(Pm_GetHisDataToStore(storeA, true, files));
    EXPECT_EQ(Kline_ShareHisKbar(storeA).get(), held) << "not looked at again";
    const std::map<std::string, std::uint64_t> sizes = Pm_HeldHistoryFileSizes();
    EXPECT_EQ(sizes, (std::map<std::string, std::uint64_t>{{Data_AbsolutePath(files[0]), 2 * sizeof(TickValue)},
                                                          {Data_AbsolutePath(files[1]), 4 * sizeof(TickValue)}}));
    Kline_ClearData(storeA);
  }
  EXPECT_EQ(Pm_SharedHistoryCount(), before);
  EXPECT_EQ(Pm_HeldHistoryFileSizes(), (std::map<std::string, std::uint64_t>{}));
  // Outside a scope the grown file is read again.
  ASSERT_TRUE(Pm_GetHisDataToStore(storeA, true, files));
  int his = 0;
  EXPECT_EQ(Kline_JoinKLine(storeA, his), 7u);
  Kline_ClearData(storeA);
  BarFile("hisdata/s2.dat", kT0 + 86400, {30, 40, 50, 60});

  // A store that already holds bars takes the files as before, into its own.
  ASSERT_TRUE(Pm_GetHisDataToStore(storeB, true, {BarFile("hisdata/s3.dat", kT0 + 2 * 86400, {70})}));
  ASSERT_TRUE(Pm_GetHisDataToStore(storeB, true, files));
  EXPECT_EQ(Pm_SharedHistoryCount(), before);
  EXPECT_EQ(Pm_CalPolicyAllBars(b, index, HIS_DATA), kT0 + 2 * 86400);
  EXPECT_EQ(Curve(Pm_GetPolicyInfo(b, index), "MA").size(), 7u);
}

// A run over history alone reads the shared series in place (nothing is
// copied per bar); a live instance keeps bars of its own for what follows.
// Either way a live bar after the run follows the bars so far.
TEST_F(HostRecalc, AHistoryRunReadsTheSharedSeriesInPlaceALiveOneKeepsItsOwnBars) {
  const std::vector<std::string> files = {BarFile("hisdata/p1.dat", kT0, {10, 20}),
                                          BarFile("hisdata/p2.dat", kT0 + 86400, {30, 40, 50})};
  const auto closes = [](const FormulaBars& bars) {
    std::vector<double> out;
    for (const TickValue& bar : bars) out.push_back(bar.close);
    return out;
  };
  for (const int hrType : {HIS_DATA, REAL_DATA}) {
    SCOPED_TRACE(hrType);
    int index = -1;
    const PolicyOwnerKey key = Pm_NewOwnerKey();
    const std::string store = Bound(key, ma, hrType, index);
    ASSERT_TRUE(Pm_GetHisDataToStore(store, true, files));
    const HistoryBars::Shared shared = Kline_ShareHisKbar(store);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(Pm_CalPolicyAllBars(key, index, hrType), kT0 + 86400 + 120);
    const PolicyInstanceInfo* info = Pm_GetPolicyInfo(key, index);
    const FormulaBars& bars = info->formulaDataVec[0]->KBarData;
    EXPECT_EQ(bars.IsShared(), hrType == HIS_DATA);
    EXPECT_EQ(bars.data() == shared->data(), hrType == HIS_DATA);
    EXPECT_EQ(closes(bars), (std::vector<double>{10, 20, 30, 40, 50}));
    EXPECT_EQ(Curve(info, "MA"), (std::vector<double>{10, 15, 20, 30, 40}));

    // A history instance takes the bar as a playback step, a live one as a live update.
    const TickValue next = Bar("rb2410", kT0 + 86400 + 180, 60);
    Kline_AppendKbar(store, next);
    EXPECT_TRUE(hrType == HIS_DATA ? Pm_PlayBackCalPolicy(key, next) : Pm_UpdatePolicy(key, next));
    EXPECT_FALSE(bars.IsShared());
    EXPECT_EQ(closes(bars), (std::vector<double>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(Curve(info, "MA"), (std::vector<double>{10, 15, 20, 30, 40, 50}));
    EXPECT_EQ((*shared)[4].close, 50) << "the shared series is never written";
    Pm_ReleaseOwner(key);
  }
}

TEST_F(HostRecalc, TheKlineOfASharedHistoryHoldsItsBarsOldestFirstWithItsHistoryCount) {
  const std::vector<std::string> files = {BarFile("hisdata/k1.dat", kT0, {10, 20}),
                                          BarFile("hisdata/k2.dat", kT0 + 86400, {30, 40, 50})};
  HistoryShareScope scope;
  struct Case {
    bool liveBar;                  // a bar added to the store after the load
    std::vector<double> closes;    // of the K-line's record, oldest first
    int history;                   // bars of the store's history part
  };
  for (const Case& c : {Case{false, {10, 20, 30, 40, 50}, 4}, Case{true, {10, 20, 30, 40, 50, 60}, 5}}) {
    SCOPED_TRACE(c.liveBar ? "with a live bar" : "history only");
    for (int owner = 0; owner < 2; ++owner) {  // the first reads the files, the second binds to its series
      const PolicyOwnerKey key = Pm_NewOwnerKey();
      int index = -1;
      ASSERT_EQ(Pm_CreateIndicatorFun(key, "K线", HIS_DATA, kPolicyKind, index), 0);
      const std::string store = Pm_ModifyDataToPolicy(key, 0, 0, "rb2410", 60, NOW_PRICE, 5000);
      ASSERT_TRUE(Pm_GetHisDataToStore(store, true, files));
      ASSERT_NE(Kline_ShareHisKbar(store), nullptr);
      if (c.liveBar) {
        ASSERT_TRUE(Kline_AppendKbar(store, Bar("rb2410", kT0 + 86400 + 180, 60)));
      }
      const FormulaDataFunClass& record = *Pm_GetPolicyInfo(key, 0)->formulaDataVec[0];
      for (int run = 0; run < 2; ++run) {  // the second into the room the first kept
        EXPECT_EQ(Pm_CalPolicyAllBars(key, 0, HIS_DATA), kT0 + 86400 + (c.liveBar ? 180 : 120));
        std::vector<double> closes;
        for (const TickValue& bar : record.KBarData) closes.push_back(bar.close);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(record.m_hisDataNum, c.history);
      }
      Kline_ClearData(store);
      Pm_ReleasePolicy(key, 0);
    }
  }
}

TEST_F(HostRecalc, AnOwnerWhoseBarsNoChartDrawsLeavesItsKlineEmptyAtRecomputation) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  int klineId = -1, id = -1;
  ASSERT_EQ(Pm_CreateIndicatorFun(key, "K线", HIS_DATA, kPolicyKind, klineId), 0);
  ASSERT_EQ(Pm_CreateIndicatorFun(key, ma, HIS_DATA, kPolicyKind, id), 1);
  Pm_ModifyDataToPolicy(key, 0, 0, "rb2410", 60, NOW_PRICE, 5000);
  Pm_ModifyDataToPolicy(key, 1, 0, "rb2410", 60, NOW_PRICE, 5000);
  served = {BarFile("hisdata/c.dat", kT0, {10, 20, 30, 40, 50})};
  struct Case {
    bool fill;
    size_t klineBars;
  };
  // Off after on empties what the last recomputation copied; on again fills it.
  for (const Case& c : {Case{true, 5}, Case{false, 0}, Case{true, 5}}) {
    SCOPED_TRACE(c.fill);
    ASSERT_TRUE(Pm_SetKlineFillOnRecompute(key, c.fill));
    Pm_ClearData(key, false, HIS_DATA);
    EXPECT_EQ(Pm_UseHisCalPolicy(key, "20231114", "20231114", HIS_DATA, 0), kT0 + 240);
    EXPECT_EQ(Pm_GetPolicyInfo(key, 0)->formulaDataVec[0]->KBarData.size(), c.klineBars);
    EXPECT_EQ(Curve(Pm_GetPolicyInfo(key, 1), "MA"), (std::vector<double>{10, 15, 20, 30, 40}));
    EXPECT_EQ(Pm_GetBarCount(key), 5) << "the strategy's bars";
  }
  EXPECT_FALSE(Pm_SetKlineFillOnRecompute(Pm_NewOwnerKey(), false));
}

TEST_F(HostRecalc, ALongKlineCopiedBesideTheStrategysRunHoldsEveryBarInOrder) {
  // Long enough for the K-line's copy to go beside the strategy's run, in
  // both orders of the two in the owner's list.
  constexpr int kBars = 70000;
  std::vector<double> closes;
  for (int i = 0; i < kBars; ++i) closes.push_back(1000 + i % 97);
  served = {BarFile("hisdata/long.dat", kT0, closes)};
  const double lastTime = kT0 + 60.0 * (kBars - 1);
  const double lastMa = (closes[kBars - 1] + closes[kBars - 2] + closes[kBars - 3]) / 3;
  for (const bool klineFirst : {true, false}) {
    SCOPED_TRACE(klineFirst ? "K-line first" : "K-line second");
    const PolicyOwnerKey key = Pm_NewOwnerKey();
    int kline = -1, strategy = -1;
    if (klineFirst) {
      ASSERT_EQ(Pm_CreateIndicatorFun(key, "K线", HIS_DATA, kPolicyKind, kline), 0);
    }
    strategy = Pm_CreateIndicator(key, ma, HIS_DATA, "", -1);
    ASSERT_GE(strategy, 0);
    if (!klineFirst) {
      ASSERT_EQ(Pm_CreateIndicatorFun(key, "K线", HIS_DATA, kPolicyKind, kline), 1);
    }
    kline = klineFirst ? 0 : 1;
    Pm_ModifyDataToPolicy(key, kline, 0, "rb2410", 60, NOW_PRICE, 5000);
    Pm_ModifyDataToPolicy(key, strategy, 0, "rb2410", 60, NOW_PRICE, 5000);
    for (int run = 0; run < 2; ++run) {  // the second into the room the first kept
      Pm_ClearData(key, false, HIS_DATA);
      EXPECT_EQ(Pm_UseHisCalPolicy(key, "20231114", "20231114", HIS_DATA, 0), lastTime);
      const FormulaDataFunClass& record = *Pm_GetPolicyInfo(key, kline)->formulaDataVec[0];
      ASSERT_EQ(record.KBarData.size(), static_cast<size_t>(kBars));
      bool inOrder = true;
      for (int i = 0; i < kBars && inOrder; ++i)
        inOrder = record.KBarData[i].close == closes[i] && record.KBarData[i].tradeTime == kT0 + 60.0 * i;
      EXPECT_TRUE(inOrder);
      EXPECT_EQ(record.m_hisDataNum, kBars - 1) << "the newest bar is the store's live one";
      const std::vector<double> curve = Curve(Pm_GetPolicyInfo(key, strategy), "MA");
      ASSERT_EQ(curve.size(), static_cast<size_t>(kBars));
      EXPECT_DOUBLE_EQ(curve.back(), lastMa);
    }
    Pm_ReleasePolicy(key, 1);
    Pm_ReleasePolicy(key, 0);
  }
}

TEST_F(HostRecalc, NewParametersOnTheSameSeriesDoNotWaitForOtherOwnersRuns) {
  int index = -1;
  const PolicyOwnerKey running = Pm_NewOwnerKey(), rebound = Pm_NewOwnerKey();
  Bound(running, ma, HIS_DATA, index);
  const std::string store = Bound(rebound, ma, HIS_DATA, index);
  served = {BarFile("hisdata/r.dat", kT0, {10, 20, 30})};
  // The running owner's history request waits, inside its run, until released.
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  Pm_SetHistorySource([&](const PolicyHistoryRequest&, std::vector<std::string>& files) {
    entered.set_value();
    released.wait();
    files = served;
  });
  std::thread run([&] { Pm_UseHisCalPolicy(running, "20240101", "20240131", HIS_DATA, 0); });
  entered.get_future().wait();

  auto rebind = std::async(std::launch::async, [&] {
    Pm_SetVar(rebound, index);
    return Pm_ModifyDataToPolicyFun(rebound, index, 0, "rb2410", 60, NOW_PRICE, 5000);
  });
  const bool done = rebind.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  EXPECT_TRUE(done) << "the rebind waited for another owner's run";
  release.set_value();
  run.join();
  EXPECT_EQ(rebind.get(), "") << "the same series: no new store";
  EXPECT_EQ(Pm_ModifyDataToPolicyFun(rebound, index, 0, "rb2410", 60, NOW_PRICE, 5000), "");
  // Another series still makes a new store.
  const std::string moved = Pm_ModifyDataToPolicyFun(rebound, index, 0, "rb2410", 300, NOW_PRICE, 5000);
  EXPECT_FALSE(moved.empty());
  EXPECT_NE(moved, store);
}

TEST_F(HostRecalc, ClearingKeepsOrEmptiesTheStoresAndDrawingRecords) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  int index = -1;
  const std::string store = Bound(key, ma, HIS_DATA, index);
  Pm_GetHisDataToStore(store, true, {BarFile("hisdata/a.dat", kT0, {10, 20, 30})});
  PolicyInstanceInfo* info = Pm_GetPolicyInfo(key, index);
  Pm_CalPolicyAllBars(key, index, HIS_DATA);
  Pm_GetDrawStore().GetLines(info->policyId);
  Pm_AddDrawRecord("1|1|2|3|1|0|7", info->policyId, kT0);
  ASSERT_EQ(Pm_GetDrawStore().GetLines(info->policyId).size(), 1u);

  EXPECT_TRUE(Pm_ClearData(key, false, 0));
  EXPECT_TRUE(info->formulaDataVec[0]->KBarData.empty());
  EXPECT_TRUE(Curve(info, "MA").empty());
  EXPECT_TRUE(Pm_GetDrawStore().GetLines(info->policyId).empty());
  // The store still holds the history: a recalculation finds it.
  EXPECT_EQ(Pm_CalPolicyAllBars(key, index, HIS_DATA), kT0 + 120);

  EXPECT_TRUE(Pm_ClearPolicyBars(key));
  EXPECT_TRUE(info->formulaDataVec[0]->KBarData.empty());
  EXPECT_EQ(Pm_CalPolicyAllBars(key, index, HIS_DATA), kT0 + 120);
  EXPECT_TRUE(Pm_ClearData(key, true, 0));
  EXPECT_EQ(Pm_CalPolicyAllBars(key, index, HIS_DATA), -1);
  EXPECT_FALSE(Pm_ClearPolicyBars(Pm_NewOwnerKey()));
  EXPECT_FALSE(Pm_ClearImportData(Pm_NewOwnerKey(), 0));
}

TEST_F(HostRecalc, DataTextGivesTheBarCountAndTheFirstAndLastBarTimes) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  int index = -1;
  const std::string store = Bound(key, ma, HIS_DATA, index);
  std::vector<TradeType> trades;
  EXPECT_EQ(Pm_GetPolicyDataText(key, index, trades), "0|");
  // 250 bars from 2 January 2024 09:00 to 29 March 2024 15:00, exchange time.
  const double first = 1704157200, last = 1711695600;
  for (int i = 0; i < 250; ++i) Kline_AppendKbar(store, Bar("rb2410", first + (last - first) * i / 249, 3500));
  EXPECT_EQ(Pm_CalPolicyAllBars(key, index, HIS_DATA), last);
  EXPECT_EQ(Pm_GetPolicyDataText(key, index, trades), "250|2024-01-02 09:00:00|2024-03-29 15:00:00");
  EXPECT_EQ(Pm_GetBarCount(key), 250);
  EXPECT_EQ(Pm_GetBarCount(Pm_NewOwnerKey()), -1);
}

TEST_F(HostRecalc, LogicPositionIsWrittenAndReadBack) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  int index = -1;
  Bound(key, ma, REAL_DATA, index);
  EXPECT_TRUE(Pm_SynPolicyLogicPosition(key, index, 3, 3500.5, 2, 3600.25));
  int longCount = -1, shortCount = -1;
  double longAvg = -1, shortAvg = -1;
  EXPECT_TRUE(Pm_ReadPolicyLogicPosition(key, index, longCount, longAvg, shortCount, shortAvg));
  EXPECT_EQ(longCount, 3);
  EXPECT_EQ(longAvg, 3500.5);
  EXPECT_EQ(shortCount, 2);
  EXPECT_EQ(shortAvg, 3600.25);
  // An instance without formula leaves the caller's values.
  int unchanged = 9;
  Pm_ReadPolicyLogicPosition(key, 99, unchanged, longAvg, shortCount, shortAvg);
  EXPECT_EQ(unchanged, 9);

  std::vector<std::string> opened;
  Pm_SetPolicyLogOpener([&opened](const std::string& file) { opened.push_back(file); });
  EXPECT_EQ(Pm_OpenPolicyLog(key, index), "");
  Pm_SetPolicyLogOpener(nullptr);
  const int id = Pm_GetPolicyId(key, index);
  EXPECT_EQ(opened, (std::vector<std::string>{install.path() + "/system/error/FormulaLog/" + std::to_string(id) +
                                              ".log"}));
}

TEST_F(HostRecalc, ReleasingAStrategysImportsReleasesThemOnce) {
  RunImportClass& imports = Pm_GetRunImport();
  const int a = Pm_CreateIndicator(kImportOwnerKey, ma, REAL_DATA, "", -1);
  const int b = Pm_CreateIndicator(kImportOwnerKey, ma, REAL_DATA, "", -1);
  const int other = Pm_CreateIndicator(kImportOwnerKey, ma, REAL_DATA, "", -1);
  imports.AddImport(4701, a);
  imports.AddImport(4701, b);
  imports.AddImport(4702, other);
  imports.ReleaseImports(4701);
  EXPECT_EQ(Pm_GetPolicyInfo(kImportOwnerKey, a)->hModule, nullptr);
  EXPECT_EQ(Pm_GetPolicyInfo(kImportOwnerKey, b)->hModule, nullptr);
  EXPECT_TRUE(imports.GetImports(4701).empty());
  // A new instance takes no released slot; a second release leaves it alone.
  const int later = Pm_CreateIndicator(kImportOwnerKey, ma, REAL_DATA, "", -1);
  imports.ReleaseImports(4701);
  EXPECT_NE(Pm_GetPolicyInfo(kImportOwnerKey, later)->hModule, nullptr);
  EXPECT_NE(Pm_GetPolicyInfo(kImportOwnerKey, other)->hModule, nullptr);
  imports.ReleaseAll();
  EXPECT_EQ(Pm_GetPolicyInfo(kImportOwnerKey, other)->hModule, nullptr);
  EXPECT_TRUE(imports.GetImports(4702).empty());
}

TEST(HostRecalcCounts, BarsAskedForByCycleAndRequestedCount) {
  const struct {
    int cycle, requested, asked;
  } cases[] = {
      {300, 200, 600},    {900, 200, 1200},   {1800, 200, 1800}, {3600, 200, 200}, {300, 1000, 3000},
      {30, 200, 600},     {60, 200, 200},     {240, 200, 200},   {540, 200, 600},  {600, 200, 1200},
      {1740, 200, 1200},  {300, 300, 600},    {300, 301, 903},   {30, 1000, 2000}, {86400, 200, 200},
      {7200, 500, 500},   {1800, 1000, 9000}, {900, 1000, 6000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pm_HisBarRequestCount(c.cycle, c.requested), c.asked) << c.cycle << " " << c.requested;
}

TEST_F(HostRecalc, OneOwnerLoadsASeriesOncePerCallAndChoosesItsRequest) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  int first = -1, second = -1;
  const std::string store = Bound(key, ma, HIS_DATA, first);
  EXPECT_EQ(Bound(key, ma, HIS_DATA, second), store);
  served = {BarFile("hisdata/a.dat", kT0, {10, 20, 30})};
  EXPECT_EQ(Pm_UseHisCalPolicy(key, "20231110", "20231115", HIS_DATA, 200), kT0 + 120);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, PolicyHistoryRequest::UpTo);
  EXPECT_EQ(requests[0].code, "rb2410");
  EXPECT_EQ(requests[0].end, "20231115");
  EXPECT_EQ(requests[0].unit, 'f');
  EXPECT_EQ(requests[0].unitCount, 1);
  EXPECT_EQ(requests[0].count, 200);
  EXPECT_EQ(Pm_GetPolicyInfo(key, second)->formulaDataVec[0]->KBarData.size(), 3u);

  // Without a count the whole period is asked for.
  requests.clear();
  Pm_UseHisCalPolicy(key, "20231110", "20231115", HIS_DATA, 0);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, PolicyHistoryRequest::Period);
  EXPECT_EQ(requests[0].start, "20231110");

  // A live instance asked for one day takes the newest bars, unless the
  // store already holds bars from before that day.
  const PolicyOwnerKey live = Pm_NewOwnerKey();
  int liveIndex = -1;
  const std::string liveStore = Bound(live, ma, REAL_DATA, liveIndex);
  requests.clear();
  served = {BarFile("hisdata/b.dat", kT0, {10, 20, 30})};
  EXPECT_EQ(Pm_UseHisCalPolicy(live, "20231116", "20231116", REAL_DATA, 200), kT0 + 120);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, PolicyHistoryRequest::Newest);
  requests.clear();
  Pm_UseHisCalPolicy(live, "20231116", "20231116", REAL_DATA, 200);
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(Pm_UseHisCalPolicy(Pm_NewOwnerKey(), "20231116", "20231116", REAL_DATA, 200), -1);
}

// Bars up to a past day come from the market-data service's day files, the
// end day's first: a trading day's file holds its night session (the evening
// before) and its day session, so the bars end at the end day's close however
// many were asked for, oldest first, each once; the day after the end (its
// night session on the end day's evening) is never read.
TEST_F(HostRecalc, BarsUpToAPastDayEndAtThatDaysClose) {
  Pm_SetHistorySource(nullptr);
  // The tick server that would give the trade-date index does not answer:
  // the installation's kept copy serves.
  std::string tickHost;
  int tickPort = 0;
  File_GetSeverValue(tickHost, tickPort, SERVER_TICK);
  File_SetTickServer("127.0.0.1", "1");
  install.write("hisdata/index/rb2410.json",
                R"({"dataTime":["20231110","20231113","20231114","20231115"],)"
                R"("dataCode":["rb2410","rb2410","rb2410","rb2410"]})");
  // A trading day's four bars: 21:00 and 22:59 of the evening before (the
  // Friday's for a Monday), 09:00 and 14:59 of the day.
  const auto dayBars = [](int day, int eveningDay) {
    return std::vector<double>{static_cast<double>(Time_MakeLocal(2023, 11, eveningDay, 21, 0, 0)),
                               static_cast<double>(Time_MakeLocal(2023, 11, eveningDay, 22, 59, 0)),
                               static_cast<double>(Time_MakeLocal(2023, 11, day, 9, 0, 0)),
                               static_cast<double>(Time_MakeLocal(2023, 11, day, 14, 59, 0))};
  };
  const std::map<std::string, std::vector<double>> days = {
      {"20231110", dayBars(10, 9)}, {"20231113", dayBars(13, 10)},
      {"20231114", dayBars(14, 13)}, {"20231115", dayBars(15, 14)}};
  for (const auto& [day, times] : days) {
    std::string bytes;
    for (const double t : times) {
      const TickValue bar = Bar("rb2410", t, 3500);
      bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
    }
    install.write("hisdata/f/rb2410-f-" + day + ".dat", bytes);
  }
  const struct {
    const char* end;
    int count;
    std::vector<const char*> days;  // the trading days loaded, oldest first
  } cases[] = {
      {"20231114", 1000, {"20231110", "20231113", "20231114"}},
      {"20231114", 4, {"20231114"}},               // the end day alone holds enough
      {"20231114", 5, {"20231113", "20231114"}},   // one bar more: one day further back
      {"20231112", 1000, {"20231110"}},            // a Sunday: the Friday before it
      {"20231109", 1000, {}},                      // before the first day: nothing
  };
  for (const auto& c : cases) {
    const PolicyOwnerKey key = Pm_NewOwnerKey();
    int index = -1;
    Bound(key, ma, HIS_DATA, index);
    // From a start time: the day before it is the end.
    const std::int64_t start = Time_ParseCompactDate(c.end) + 86400 + 3600;
    Pm_UseHisCalPolicyFromKbarNum(key, start, c.count, HIS_DATA);
    std::vector<double> expected;
    for (const char* day : c.days) expected.insert(expected.end(), days.at(day).begin(), days.at(day).end());
    std::vector<double> loaded;
    for (const TickValue& bar : Pm_GetPolicyInfo(key, index)->formulaDataVec[0]->KBarData)
      loaded.push_back(bar.tradeTime);
    EXPECT_EQ(loaded, expected) << c.end << " " << c.count;
    Pm_ReleaseOwner(key);
  }
  File_SetTickServer(tickHost, tickPort != 0 ? std::to_string(tickPort) : std::string());
}

// Without the service's trading days the bars up to a day end at the close
// of the last weekday on or before it: a Saturday's or a Sunday's cut is the
// Friday's 15:15, so the Friday evening's bars (the Monday's trading) stay out.
TEST(HostHistoryCut, AWeekendDayCutsAtTheFridayBefore) {
  const struct {
    const char* day;
    const char* cut;
  } cases[] = {
      {"20231110", "20231110"},  // a Friday: itself
      {"20231111", "20231110"},  // Saturday
      {"20231112", "20231110"},  // Sunday
      {"20231113", "20231113"},  // Monday
      {"20231115", "20231115"},  // a Wednesday
      {"20250301", "20250228"},  // a Saturday after the month's end
      {"20240302", "20240301"},  // and in a leap year
      {"20240303", "20240301"},
      {"20230101", "20221230"},  // a Sunday after the year's end
      {"20250101", "20250101"},  // a weekday holiday is not known without the service
      {"20231131", "20231131"},  // no date: as it is
      {"2023111", "2023111"},
      {"2023111x", "2023111x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Pm_HistoryCutFallbackDay(c.day), c.cut) << c.day;
}

TEST_F(HostRecalc, WhileAShareScopeLivesAPeriodIsAskedForOnce) {
  int index = -1;
  std::vector<PolicyOwnerKey> owners;
  for (int i = 0; i < 3; ++i) {
    owners.push_back(Pm_NewOwnerKey());
    Bound(owners.back(), ma, HIS_DATA, index);
  }
  served = {BarFile("hisdata/p1.dat", kT0, {10, 20, 30})};
  const auto runAll = [&](const char* start, const char* end) {
    for (PolicyOwnerKey key : owners) {
      Pm_ClearData(key, true, HIS_DATA);
      EXPECT_EQ(Pm_UseHisCalPolicy(key, start, end, HIS_DATA, 0), kT0 + 120);
      EXPECT_EQ(Pm_GetBarCount(key), 3);
    }
  };
  runAll("20231110", "20231115");
  EXPECT_EQ(requests.size(), 3u) << "without a scope every owner asks";
  {
    HistoryShareScope scope;
    requests.clear();
    runAll("20231110", "20231115");
    runAll("20231110", "20231115");
    EXPECT_EQ(requests.size(), 1u) << "one answer for every owner and run";
    runAll("20231110", "20231116");
    EXPECT_EQ(requests.size(), 2u) << "another period is asked for";
    // Requests by bar count are always asked; so is an empty answer.
    requests.clear();
    for (int run = 0; run < 2; ++run) Pm_UseHisCalPolicy(owners[0], "20231110", "20231115", HIS_DATA, 200);
    EXPECT_EQ(requests.size(), 2u);
    requests.clear();
    served.clear();
    for (int run = 0; run < 2; ++run) Pm_UseHisCalPolicy(owners[0], "20231201", "20231205", HIS_DATA, 0);
    EXPECT_EQ(requests.size(), 2u);
    served = {BarFile("hisdata/p1.dat", kT0, {10, 20, 30})};
  }
  requests.clear();
  runAll("20231110", "20231115");
  EXPECT_EQ(requests.size(), 3u) << "the answers went with the scope";
}

TEST_F(HostRecalc, OwnersWithTooManyBarsAreNotRecomputedFromABarCount) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  int index = -1;
  const std::string store = Bound(key, ma, HIS_DATA, index);
  for (int i = 0; i < 16888; ++i) Kline_AppendKbar(store, Bar("rb2410", kT0 + 60.0 * i, 3500));
  Pm_CalPolicyAllBars(key, index, HIS_DATA);
  ASSERT_EQ(Pm_GetBarCount(key), 16888);
  EXPECT_EQ(Pm_UseHisCalPolicyFromKbarNum(key, 0, 100, HIS_DATA), -1);
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(Pm_GetBarCount(key), 16888);  // left as it was

  PolicyInstanceInfo* info = Pm_GetPolicyInfo(key, index);
  info->formulaDataVec[0]->KBarData.pop_back();  // 16887 bars
  EXPECT_EQ(Pm_UseHisCalPolicyFromKbarNum(key, 0, 100, HIS_DATA), static_cast<std::int64_t>(kT0 + 60.0 * 16887));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].end, Time_NowToString(4));
  // A start time moves one day back for history data.
  requests.clear();
  info->formulaDataVec[0]->KBarData.clear();
  Pm_UseHisCalPolicyFromKbarNum(key, 1704157200, 100, HIS_DATA);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].start, "20240101");
  EXPECT_EQ(Pm_UseHisCalPolicyFromKbarNum(key, 0, 0, HIS_DATA), 0);
  EXPECT_EQ(Pm_UseHisCalPolicyFromKbarNum(0, 0, 100, HIS_DATA), -1);
}

TEST_F(HostRecalc, AFormulaThatReadsAheadIsRecomputedAtEveryPlaybackTick) {
  for (const bool readsAhead : {false, true}) {
    const PolicyOwnerKey key = Pm_NewOwnerKey();
    int index = -1;
    const std::string store = Bound(key, readsAhead ? future : ma, HIS_DATA, index);
    for (int i = 0; i < 3; ++i) Kline_AppendKbar(store, Bar("rb2410", kT0 + 60.0 * i, 10.0 * (i + 1)));
    Pm_CalPolicyAllBars(key, index, HIS_DATA);
    PolicyInstanceInfo* info = Pm_GetPolicyInfo(key, index);
    const double runsBefore = Curve(info, "Runs").back();
    Kline_AppendKbar(store, Bar("rb2410", kT0 + 180, 40));
    EXPECT_TRUE(Pm_PlayBackCalPolicy(key, Bar("rb2410", kT0 + 180, 40)));
    const double runs = Curve(info, "Runs").back() - runsBefore;
    // Reading ahead: four bars again and the new bar's run; else one run.
    EXPECT_EQ(runs, readsAhead ? 5 : 1) << readsAhead;
    EXPECT_EQ(Curve(info, "MA").back(), 30) << readsAhead;
    EXPECT_EQ(info->formulaDataVec[0]->KBarData.size(), 4u) << readsAhead;
    const auto& published = Pm_GetHostBridge().m_namedSeriesMap;
    const auto closes = published.find("C_" + std::to_string(info->policyId));
    if (readsAhead) {
      ASSERT_NE(closes, published.end());
      EXPECT_EQ(closes->second, (std::vector<double>{10, 20, 30, 40}));
    } else {
      EXPECT_EQ(closes, published.end());
    }
  }
  EXPECT_FALSE(Pm_PlayBackCalPolicy(Pm_NewOwnerKey(), Bar("rb2410", kT0, 1)));
}

TEST_F(HostRecalc, PlaybackReachesTheInstancesAnOwnerGainsAfterTicksFoundItWithout) {
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  // Unknown twice (the second answer without a look at the store), then nine
  // instances on one store: each takes the next bar once.
  EXPECT_FALSE(Pm_PlayBackCalPolicy(key, Bar("rb2410", kT0, 1)));
  EXPECT_FALSE(Pm_PlayBackCalPolicy(key, Bar("rb2410", kT0, 1)));
  std::vector<int> indexes(9);
  std::string store;
  for (int& index : indexes) store = Bound(key, ma, HIS_DATA, index);
  for (int i = 0; i < 3; ++i) Kline_AppendKbar(store, Bar("rb2410", kT0 + 60.0 * i, 10.0 * (i + 1)));
  std::vector<double> runsBefore;
  for (int index : indexes) {
    Pm_CalPolicyAllBars(key, index, HIS_DATA);
    runsBefore.push_back(Curve(Pm_GetPolicyInfo(key, index), "Runs").back());
  }
  Kline_AppendKbar(store, Bar("rb2410", kT0 + 180, 40));
  EXPECT_TRUE(Pm_PlayBackCalPolicy(key, Bar("rb2410", kT0 + 180, 40)));
  for (size_t i = 0; i < indexes.size(); ++i) {
    const PolicyInstanceInfo* info = Pm_GetPolicyInfo(key, indexes[i]);
    EXPECT_EQ(Curve(info, "Runs").back() - runsBefore[i], 1) << i;
    EXPECT_EQ(Curve(info, "MA").back(), 30) << i;
    EXPECT_EQ(info->formulaDataVec[0]->KBarData.size(), 4u) << i;
  }
  // Released, the owner is known with nothing to run; an instance it gains then runs.
  Pm_ReleaseOwner(key);
  EXPECT_TRUE(Pm_PlayBackCalPolicy(key, Bar("rb2410", kT0 + 240, 50)));
  EXPECT_TRUE(Pm_PlayBackCalPolicy(key, Bar("rb2410", kT0 + 240, 50)));
  int index = -1;
  store = Bound(key, ma, HIS_DATA, index);
  for (int i = 0; i < 3; ++i) Kline_AppendKbar(store, Bar("rb2410", kT0 + 60.0 * i, 10.0 * (i + 1)));
  Pm_CalPolicyAllBars(key, index, HIS_DATA);
  const PolicyInstanceInfo* info = Pm_GetPolicyInfo(key, index);
  const double runs = Curve(info, "Runs").back();
  Kline_AppendKbar(store, Bar("rb2410", kT0 + 180, 40));
  EXPECT_TRUE(Pm_PlayBackCalPolicy(key, Bar("rb2410", kT0 + 180, 40)));
  EXPECT_EQ(Curve(info, "Runs").back() - runs, 1);
  EXPECT_EQ(info->formulaDataVec[0]->KBarData.size(), 4u);
}

TEST_F(HostRecalc, OneTickForSeveralOwnersReachesEachOwnersInstancesOnce) {
  // Two owners on their own stores, an unknown key and the import owner (no imports) between them.
  const std::vector<PolicyOwnerKey> owners = {Pm_NewOwnerKey(), Pm_NewOwnerKey()};
  std::vector<std::string> stores;
  std::vector<int> indexes;
  for (const PolicyOwnerKey key : owners) {
    int index = -1;
    stores.push_back(Bound(key, ma, HIS_DATA, index));
    indexes.push_back(index);
  }
  ASSERT_NE(stores[0], stores[1]);
  std::vector<double> runsBefore;
  for (size_t o = 0; o < owners.size(); ++o) {
    for (int i = 0; i < 3; ++i) Kline_AppendKbar(stores[o], Bar("rb2410", kT0 + 60.0 * i, 10.0 * (i + 1)));
    Pm_CalPolicyAllBars(owners[o], indexes[o], HIS_DATA);
    runsBefore.push_back(Curve(Pm_GetPolicyInfo(owners[o], indexes[o]), "Runs").back());
    Kline_AppendKbar(stores[o], Bar("rb2410", kT0 + 180, 40));
  }
  Pm_PlayBackCalPolicies({owners[0], Pm_NewOwnerKey() + 7, kImportOwnerKey, owners[1]}, Bar("rb2410", kT0 + 180, 40));
  for (size_t o = 0; o < owners.size(); ++o) {
    const PolicyInstanceInfo* info = Pm_GetPolicyInfo(owners[o], indexes[o]);
    EXPECT_EQ(Curve(info, "Runs").back() - runsBefore[o], 1) << o;
    EXPECT_EQ(Curve(info, "MA").back(), 30) << o;
    EXPECT_EQ(info->formulaDataVec[0]->KBarData.size(), 4u) << o;
  }
  // The lock is free again: a whole holder takes it at once.
  EXPECT_TRUE(Pm_HostLock().try_lock());
  Pm_HostLock().unlock();
}

TEST_F(HostRecalc, AStrategyStartedOnHistoryDataComputesItAndStartsNoWorker) {
  Install("hostsignal", "demo_C_indicator.so");
  RunPolicyClass policy;
  AutoTradeParam param;
  param.strCode = "rb2410";
  param.hrType = HIS_DATA;
  policy.SetAutoTradeParam(param);
  ASSERT_GT(policy.CreateFormula(kDemoIndicatorName, 60, false), 0);
  served = {BarFile("hisdata/a.dat", kT0, {10, 20, 30, 40, 50})};
  EXPECT_FALSE(policy.StartPolicy("300", "20231115", true));
  EXPECT_FALSE(policy.WorkerRunning());
  EXPECT_EQ(Pm_GetBarCount(policy.OwnerKey()), 5);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].count, 300);
  policy.Reset();
}

namespace {
std::vector<int> g_resetIds;
void RecordReset(int policyId) { g_resetIds.push_back(policyId); }
}  // namespace

TEST_F(HostRecalc, AStrategysCommentaryStartsAgainBeforeEveryRecalculation) {
  g_resetIds.clear();
  Pm_SetPolicyResetFun(RecordReset);
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  const int strategy = Pm_CreatePolicyIndicator(key, ma, HIS_DATA);
  const int indicator = Pm_CreateIndicator(key, ma, HIS_DATA, "", -1);
  Pm_CalPolicyAllBars(key, indicator, HIS_DATA);
  EXPECT_TRUE(g_resetIds.empty());  // not a strategy
  Pm_CalPolicyAllBars(key, strategy, REAL_DATA);  // even when it computes nothing
  Pm_CalPolicyAllBars(key, strategy, HIS_DATA);
  Pm_SetPolicyResetFun(nullptr);
  const int id = Pm_GetPolicyId(key, strategy);
  EXPECT_EQ(g_resetIds, (std::vector<int>{id, id}));
}
