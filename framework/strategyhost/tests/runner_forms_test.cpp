// The evaluation runner list as the editor, the evaluation program and the
// optimiser use it: the editor's indicators beside the strategy, the
// automatic-trading settings of a request, the operations by runner index,
// and the answers of every operation without runners.
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>

#include "foundation/indicators.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "foundation/timeutil.h"
#include "host_fixture.h"
#include "marketdata/contracts.h"
#include "strategyhost/evaluation.h"

namespace {

using CFI = CFuturesInstrumentInfo;

// The same code stands in the JSON of LoadContract, both as ZL and in valid_instrument, so a
// change here has to be made there too.
constexpr const char* kCode = "rb2505";
constexpr const char* kSignal = "信号";          // buys on every run
constexpr const char* kStaticSignal = "静态信号";  // buys the N of its first run, kept module-wide
constexpr const char* kSubChart = "曲线";        // an indicator drawn below the chart
constexpr const char* kMainChart = "均线";       // an indicator drawn on the chart

// Where formulas' orders would go: an evaluation must never send one.
std::mutex g_ordersLock;
// Shared by the whole process, so SetUp sets it back to 0 before each test. Reads and writes go
// through g_ordersLock because formulas may run on the runners' worker threads.
int g_orders = 0;
Bool CountOrder(const char*, SIGNAL_KIND, int, double, int) {
  std::lock_guard guard(g_ordersLock);
  ++g_orders;
  return 1;
}

// One trade reduced to the four values the tests compare, so that an expected list can be written
// as plain literals.
struct Fill {
  int kind;
  double price;
  int lots;
  int minuteOfDay;
  // Prices are compared exactly. That works because Fills rounds them to three decimals first,
  // which brings a computed 103 + 0.4 to the same double as the literal 103.4.
  bool operator==(const Fill&) const = default;
};
// GoogleTest prints the two lists with this when they differ. The minute is not padded, so 09:00
// appears as 9:0.
std::ostream& operator<<(std::ostream& os, const Fill& f) {
  return os << "{" << f.kind << ", " << f.price << ", " << f.lots << ", " << f.minuteOfDay / 60 << ":"
            << f.minuteOfDay % 60 << "}";
}

// Keeps the order of the trades, so a comparison checks the sequence as well as the values.
std::vector<Fill> Fills(const std::vector<TradeType>& trades) {
  std::vector<Fill> out;
  for (const TradeType& t : trades) {
    const auto time = static_cast<std::int64_t>(t.tradeTime);
    // Seconds since the start of the trade's day. A trade at 09:31 gives 34260, and 34260 / 60 is
    // 571, the value of At(9, 31).
    const std::int64_t second = time - Time_GetDayStart(time);
    out.push_back({static_cast<int>(t.direction), std::round(t.price * 1000) / 1000, t.vol,
                   static_cast<int>(second / 60)});
  }
  return out;
}

class RunnerForms : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    {
      // The inner block gives the lock back before the rest of the set-up runs.
      std::lock_guard guard(g_ordersLock);
      g_orders = 0;
    }
    Pm_SetTradeOrderFun(CountOrder);
    CFI::Reset();
    File_Init(&File_TerminalDataFiles());
    File_ReleaseIndicators();
    LoadContract();
    // Catalogue and modules have to be in place before Evaluation_Init below, which loads the
    // catalogue.
    Catalogue();
    // The strategies' modules lie in the client folder, the indicators' in
    // the standard folder.
    Install("hostsignal", "system/formula/clientpolicy/hostsignal.so");
    Install("hostsignal_static", "system/formula/clientpolicy/hostsignal_static.so");
    Install("hostcurves", "system/formula/standard/hostcurves.so");
    Install("hostma", "system/formula/standard/hostma.so");
    Evaluation_Init();
    // The lambda reads `served` at the time of the request, not now. A test can therefore fill it
    // after creating its runners, as long as it does so before the start.
    Pm_SetHistorySource([this](const PolicyHistoryRequest&, std::vector<std::string>& files) { files = served; });
    request.strCode = kCode;
    request.strPolicyModel = kSignal;
    request.hrType = HIS_DATA;
    // Mode 1 takes part in an evaluation run; SettingsModesAndDeletionByIndex switches a runner to
    // 7 to have it skipped.
    request.emTradeMode = 1;
    request.nCycle = 1;
    // Together with nCycle 1 this asks for bars of 60 seconds, matching the one-minute bars of
    // BarFile. The same 60 is found again as m_dlt of an added indicator.
    request.emCycleType = 60;
  }
  void TearDown() override {
    // Runners go first, since a run still in progress may ask for history. The source is cleared
    // next because its lambda holds a pointer to this fixture, which is about to be destroyed.
    Evaluation_Release();
    Pm_SetHistorySource(nullptr);
    File_ReleaseIndicators();
    CFI::Reset();
    HostFixture::TearDown();
  }

  void LoadContract() {
    // The minchange of 0.2 is the price step behind addJump: two steps raise a buy by 0.4.
    install.write("update/Instrument.json", R"json({
      "SHFE": {"name": "上海商品", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505"],
               "minchange": "0.2", "unitworth": "10", "margin": "0.1"}}}
    })json");
    CFI::GetAndResolveGoods();
    CFI::CalGoodsAndExchangeData();
    CFI::SetGoodsReady(true);
  }

  // Returns void because the ASSERT macros can be used in void functions only.
  void Catalogue() {
    const std::string db = "system/formula/lib/formula.db";
    std::filesystem::create_directories(install / "system/formula/lib");
    ASSERT_TRUE(ScriptDB::CreateCatalogue(db));
    SQLite s;
    ASSERT_EQ(s.Open(db), 1);
    // `funcname` is the module's name as installed by SetUp, `display` the name by which requests
    // and Evaluation_AddIndicator ask for it. `isMain` decides the chart: 1 leads to numShowRect
    // 0, and 0 to numShowRect 1.
    struct Row { const char* funcname; const char* display; int subType; int isMain; };
    // All rows get the same three parameter names, joined by |||, which fits the three values the
    // tests pass, such as 5, 20, 3.
    for (const Row& r : {Row{"hostsignal", kSignal, 5, 1}, Row{"hostsignal_static", kStaticSignal, 5, 1},
                         Row{"hostcurves", kSubChart, 2, 0}, Row{"hostma", kMainChart, 1, 1}})
      ASSERT_EQ(s.ExecuteDML("insert into Function values(?,?,'',?,'','',4,?,'','','',?,?,?)",
                             {r.funcname, 3, 1, r.display, r.subType, r.isMain, "甲|||乙|||丙"}),
                1);
  }

  // A file of one-minute bars of the contract: one bar per listed minute of
  // the day, closing at `close`, its high one above and its low one below.
  std::string BarFile(const std::string& date, const std::vector<std::pair<int, double>>& minutesAndCloses) {
    // The date must be eight digits in the order year, month, day: "20250303" gives 2025, 3 and 3.
    const int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(4, 2)), d = std::stoi(date.substr(6, 2));
    std::string bytes;
    for (const auto& [minute, close] : minutesAndCloses) {
      TickValue v;
      std::snprintf(v.instrumentCode, sizeof v.instrumentCode, "%s", kCode);
      // Local time, the counterpart of the day start that Fills subtracts. Minute 571 becomes 9
      // hours and 31 minutes.
      v.tradeTime = static_cast<double>(Time_MakeLocal(y, m, d, minute / 60, minute % 60, 0));
      v.open = v.close = close;
      v.high = close + 1;
      v.low = close - 1;
      v.volume = 10;
      // The file is the bare records one after another, without a header, so its format is the
      // memory layout of TickValue.
      bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // The relative path is returned so that it can go straight into `served`.
    const std::string relative = "hisdata/f/" + std::string(kCode) + "-f-" + date + ".dat";
    install.write(relative, bytes);
    return relative;
  }

  // Runs every runner over the served bars and waits for their ends.
  void RunAll() {
    // First and last day are the same and equal the date the tests give to BarFile; bars of
    // another date would need other arguments here.
    Evaluation_StartAll("20250303", "20250303", 1000000, true);
    // Results are read after this wait, so the tests don't depend on how fast the workers are.
    Evaluation_WaitAll();
  }
  int Orders() {
    std::lock_guard guard(g_ordersLock);
    return g_orders;
  }

  // Minutes since midnight, the unit of BarFile and of Fill::minuteOfDay: At(9, 31) is 571.
  static constexpr int At(int hour, int minute) { return hour * 60 + minute; }

  // Filled by SetUp with a plain request for kSignal. Tests change single fields before they pass
  // it to Evaluation_CreatModal.
  AutoTradeParam request;
  // The files handed out for every history request, whichever runner asks.
  std::vector<std::string> served;
};

// --- the editor's forms and the request's settings ---

TEST_F(RunnerForms, FilterWindowAndLotsOfTheRequestReachTheStrategyAndNoOrderLeavesIt) {
  // 09:00 to 09:30 (both ends inside) is filtered; 2 lots a trade; 2 price
  // steps of 0.2 added to every buy.
  request.isSetFilterTime1 = true;
  // The window is given in seconds of the day, here 32400 to 34200, unlike the minutes used for
  // the bars.
  request.filterTime1 = 9 * 3600;
  request.filterTime2 = 9 * 3600 + 30 * 60;
  request.emBuyType = 5;
  request.nBuyNum = 2;
  request.addJump = 2;
  ASSERT_GE(Evaluation_CreatModal(request), 0);
  // The bars sit on the edges of the window: 09:00 and 09:30 are its two ends and 09:10 lies
  // inside, so all three are dropped. 09:31 is the first minute that trades.
  served = {BarFile("20250303", {{At(9, 0), 100}, {At(9, 10), 101}, {At(9, 30), 102}, {At(9, 31), 103},
                                  {At(9, 45), 104}, {At(10, 0), 105}})};
  RunAll();
  const EvaluationModalResult result = Evaluation_GetModalResult(0);
  // Each price is the bar's close plus 2 steps of 0.2, so 103 becomes 103.4. The 2 lots come from
  // nBuyNum.
  EXPECT_EQ(Fills(result.trades), (std::vector<Fill>{{LONG_BUY, 103.4, 2, At(9, 31)},
                                                     {LONG_BUY, 104.4, 2, At(9, 45)},
                                                     {LONG_BUY, 105.4, 2, At(10, 0)}}));
  EXPECT_EQ(Orders(), 0) << "an evaluation's trades stay in the formula's book";
}

TEST_F(RunnerForms, WithoutSettingsEveryTickBuysTheStrategysOwnLotsAtItsPrice) {
  ASSERT_GE(Evaluation_CreatModal(request), 0);
  served = {BarFile("20250303", {{At(9, 0), 100}, {At(9, 10), 101}})};
  RunAll();
  std::string why;
  EXPECT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::Complete) << why;
  // The counterpart of the test above: the 09:00 bar trades too, the price is the bare close and
  // the lot count is 1.
  EXPECT_EQ(Fills(Evaluation_GetModalResult(0).trades),
            (std::vector<Fill>{{LONG_BUY, 100, 1, At(9, 0)}, {LONG_BUY, 101, 1, At(9, 10)}}));
}

TEST_F(RunnerForms, InitEmptiesTheListAndReloadsTheCatalogue) {
  ASSERT_GE(Evaluation_CreatModal(request), 0);
  ASSERT_EQ(Evaluation_RunnerCount(), 1);
  // A strategy added to the catalogue after the first load.
  {
    // The block closes the database before the catalogue is read again.
    SQLite s;
    ASSERT_EQ(s.Open("system/formula/lib/formula.db"), 1);
    ASSERT_EQ(s.ExecuteDML("insert into Function values(?,?,'',?,'','',4,?,'','','',?,?,?)",
                           {"hostma", 3, 1, "新均线", 1, 1, "甲|||乙|||丙"}),
              1);
  }
  // The loaded catalogue is dropped first, so that finding the new row afterwards takes a fresh
  // read of the database.
  File_ReleaseIndicators();
  Evaluation_Init();
  EXPECT_EQ(Evaluation_RunnerCount(), 0);
  // The new row names the hostma module, which SetUp has already installed, so no further file is
  // needed.
  EXPECT_FALSE(File_GetIndicatorPath("新均线").empty());
}

TEST_F(RunnerForms, AddedIndicatorsGetTheirChartAndAreBoundToTheStrategysContract) {
  ASSERT_GE(Evaluation_CreatModal(request), 0);
  IndicatorInfo* sub = Evaluation_AddIndicator(kSubChart);
  IndicatorInfo* main = Evaluation_AddIndicator(kMainChart);
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(sub->numShowRect, 1);
  EXPECT_EQ(main->numShowRect, 0);
  PolicyIndicatorInfo info;
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  // Compares addresses: the list holds the very descriptions that Evaluation_AddIndicator
  // returned, in the order they were added.
  EXPECT_EQ(info.indicatorList, (std::vector<IndicatorInfo*>{sub, main}));
  // An instance is found by this key together with its indicatorID, so the key serves for every
  // instance of the runner below.
  const PolicyOwnerKey key = info.indicatorInfo->ownerKey;
  {
    // The instance pointer is used only while the host lock is held; the block ends before the
    // next evaluation call.
    std::lock_guard guard(Pm_HostLock());
    const PolicyInstanceInfo* e = Pm_GetPolicyInfo(key, sub->indicatorID);
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->formulaDataVec.empty());
    EXPECT_EQ(e->formulaDataVec.front()->m_Exchange_Code, kCode);
    EXPECT_EQ(e->formulaDataVec.front()->m_dlt, 60);
  }
  EXPECT_EQ(Evaluation_AddIndicator("没有的指标"), nullptr);

  // Removing takes it off the list and releases its instance; one that is
  // not on the list is released all the same; the strategy's own stay.
  const int subIndex = sub->indicatorID;
  Evaluation_RemoveIndicator(sub);  // its description goes with it
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  EXPECT_EQ(info.indicatorList, (std::vector<IndicatorInfo*>{main}));
  // Created directly at the host under the runner's key, so it exists as an instance but is not in
  // the runner's indicator list.
  const int stray = Pm_CreateIndicator(key, "system/formula/standard/hostma.so", HIS_DATA, "", -1);
  ASSERT_GE(stray, 0);
  // Only the ID is filled in, which has to be enough to find the instance. The block lives on the
  // stack, so the removal must not delete it.
  IndicatorInfo strayBlock;
  strayBlock.indicatorID = stray;
  Evaluation_RemoveIndicator(&strayBlock);
  Evaluation_RemoveIndicator(info.indicatorInfo);
  Evaluation_RemoveIndicator(info.klineIndicatorInfo);
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  EXPECT_EQ(info.indicatorList, (std::vector<IndicatorInfo*>{main}));
  std::lock_guard guard(Pm_HostLock());
  // An instance counts as released either when its entry is gone or when the entry remains without
  // a module. The caller holds the host lock, taken just above.
  auto live = [&](int index) {
    const PolicyInstanceInfo* e = Pm_GetPolicyInfo(key, index);
    return e != nullptr && e->hModule != nullptr;
  };
  EXPECT_FALSE(live(subIndex));
  EXPECT_FALSE(live(stray));
  EXPECT_TRUE(live(main->indicatorID));
  EXPECT_TRUE(live(info.indicatorInfo->indicatorID));
  EXPECT_TRUE(live(info.klineIndicatorInfo->indicatorID));
}

TEST_F(RunnerForms, NewValuesOfADescriptionRestartWhatItsInstanceComputed) {
  ASSERT_GE(Evaluation_CreatModal(request), 0);
  served = {BarFile("20250303", {{At(9, 0), 100}, {At(9, 1), 101}})};
  RunAll();
  PolicyIndicatorInfo info;
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  const PolicyOwnerKey key = info.indicatorInfo->ownerKey;
  // Takes the host lock for each reading, so it is called without the lock held.
  auto closes = [&] {
    std::lock_guard guard(Pm_HostLock());
    return Curve(Pm_GetPolicyInfo(key, 0), "Close");
  };
  ASSERT_EQ(closes(), (std::vector<double>{100, 101}));
  // The third value is the lots per trade of this strategy. The empty answer proves little, since
  // an empty list gives it too; the cleared curve and trades below show that the values arrived.
  EXPECT_EQ(Evaluation_SetParamValues({5, 20, 2}, info.indicatorInfo), "");
  EXPECT_TRUE(closes().empty());
  EXPECT_TRUE(Evaluation_GetModalResult(0).trades.empty());
  // The next run computes with the new values: two lots a bar.
  RunAll();
  EXPECT_EQ(Fills(Evaluation_GetModalResult(0).trades),
            (std::vector<Fill>{{LONG_BUY, 100, 2, At(9, 0)}, {LONG_BUY, 101, 2, At(9, 1)}}));
  // The bars' description is left as it is.
  EXPECT_EQ(Evaluation_SetParamValues({1}, info.klineIndicatorInfo), "");
  ASSERT_TRUE(Evaluation_GetResultList() != nullptr);
  // The two trades of the second run are still there, whereas the same call with the strategy's
  // description cleared them.
  EXPECT_EQ(Evaluation_GetResultList()->size(), 2u);
}

TEST_F(RunnerForms, ParameterTextsOfTheFirstRunnerAndOfARunnerByIndex) {
  ASSERT_GE(Evaluation_CreatModal(request), 0);
  // The two forms write numbers differently: without an index every value gets two decimals, with
  // an index whole numbers stay plain, as in "5,20,3".
  EXPECT_EQ(Evaluation_SetVar({5, 20.5, 1}), "5.00,20.50,1.00");
  EXPECT_EQ(Evaluation_SetVar({5, 20, 3}, 0), "5,20,3");
  EXPECT_EQ(Evaluation_GetModalResult(0).strParam, "5,20,3");
  PolicyIndicatorInfo info;
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  EXPECT_EQ(info.strText, "5,20,3");

  // The plain K-line has no parameters: no text.
  Evaluation_Release();
  // This name has no row in Catalogue, yet a runner must be created for it.
  request.strPolicyModel = "K线";
  ASSERT_GE(Evaluation_CreatModal(request), 0);
  EXPECT_EQ(Evaluation_SetVar({5}), "");
  EXPECT_EQ(Evaluation_SetVar({5}, 0), "");
}

// --- the empty list ---

TEST_F(RunnerForms, EveryOperationAnswersTheEmptyList) {
  ASSERT_EQ(Evaluation_RunnerCount(), 0);
  EXPECT_TRUE(Evaluation_IsAllStopped());
  EXPECT_FALSE(Evaluation_DeleteFirst());
  EXPECT_FALSE(Evaluation_DelModal(0));
  EXPECT_TRUE(Evaluation_GetAllParam().empty());
  // Gives no answer to check; the test is that the call returns without harm.
  Evaluation_ChangeRunMode(0, 7);
  EXPECT_EQ(Evaluation_SetVar({1, 2}), "");
  EXPECT_EQ(Evaluation_SetVar({1, 2}, 0), "");
  EXPECT_EQ(Evaluation_IsLoaded(kSignal), -1);
  EXPECT_EQ(Evaluation_AddIndicator(kSubChart), nullptr);
  IndicatorInfo block;
  Evaluation_RemoveIndicator(&block);
  EXPECT_EQ(Evaluation_SetParamValues({1}, &block), "");
  // Holds one entry beforehand, so that a refused call can be seen to leave the caller's list
  // alone.
  std::vector<std::pair<std::string, std::string>> params{{"a", "1"}};
  EXPECT_FALSE(Evaluation_GetParams(params));
  EXPECT_EQ(params.size(), 1u);
  PolicyIndicatorInfo info;
  info.strName = "untouched";
  EXPECT_FALSE(Evaluation_GetIndicatorInfo(info));
  EXPECT_EQ(info.strName, "untouched");
  EXPECT_EQ(Evaluation_GetResultList(), nullptr);
  const EvaluationModalResult result = Evaluation_GetModalResult(0);
  EXPECT_TRUE(result.strName.empty());
  EXPECT_TRUE(result.strParam.empty());
  EXPECT_TRUE(result.trades.empty());
  EXPECT_EQ(result.indicatorInfo, nullptr);
  EXPECT_FALSE(Evaluation_SetEndCallback(0, [](int) {}, 0));
  // Values other than 0 show that the counts are written even without runners, while the text
  // keeps what it held.
  int done = 7, total = 7;
  WideString text = u"不变";
  Evaluation_GetProgress(done, total, text);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(text, u"不变");
  // Starting, stopping and releasing must all return although there is no worker to wait for.
  Evaluation_StartAll("20250303", "20250303", 1000000, false);
  Evaluation_StopAll();
  Evaluation_Release();
  EXPECT_TRUE(Evaluation_IsAllStopped());
}

// --- three runners by index ---

class RunnerIndexForms : public RunnerForms {
 protected:
  void SetUp() override {
    RunnerForms::SetUp();
    served = {BarFile("20250303", {{At(9, 0), 100}, {At(9, 1), 101}, {At(9, 2), 102}})};
    for (int i = 0; i < 3; ++i) {
      // The first parameter tells the runners apart: "1/20/1", "2/20/1" and "3/20/1". Slashes
      // separate the values here, commas in the texts that Evaluation_SetVar returns.
      request.strPolicyVar = std::to_string(i + 1) + "/20/1";
      ASSERT_GE(Evaluation_CreatModal(request), 0);
      // The address identifies a runner even after a deletion has moved it to another index.
      ids.push_back(Evaluation_GetModalResult(i).indicatorInfo);
    }
  }
  std::vector<IndicatorInfo*> ids;  // the strategy descriptions, in runner order
};

TEST_F(RunnerIndexForms, SettingsModesAndDeletionByIndex) {
  const std::vector<AutoTradeParam> all = Evaluation_GetAllParam();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].strPolicyVar, "3/20/1");
  // 1 and 0 tell loaded from not loaded; the empty list is answered with -1 instead.
  EXPECT_EQ(Evaluation_IsLoaded(kSignal), 1);
  EXPECT_EQ(Evaluation_IsLoaded(kStaticSignal), 0);

  // Runner 1 is switched off for evaluation: the start skips it.
  Evaluation_ChangeRunMode(1, 7);
  // No runner has index 9, so this must change nothing.
  Evaluation_ChangeRunMode(9, 7);
  EXPECT_EQ(Evaluation_GetAllParam()[1].emTradeMode, 7);
  RunAll();
  // One trade for each of the three served bars.
  EXPECT_EQ(Evaluation_GetModalResult(0).trades.size(), 3u);
  EXPECT_TRUE(Evaluation_GetModalResult(1).trades.empty());
  EXPECT_EQ(Evaluation_GetModalResult(2).trades.size(), 3u);

  // Deleting runner 0 closes the gap; an index out of range answers nothing.
  EXPECT_TRUE(Evaluation_DelModal(0));
  // After the first deletion the valid indices are 0 and 1, so the former last index 2 is refused.
  EXPECT_FALSE(Evaluation_DelModal(2));
  ASSERT_EQ(Evaluation_RunnerCount(), 2);
  // The former runner 1 has moved down to index 0 and runner 2 to index 1, with their descriptions
  // unchanged.
  EXPECT_EQ(Evaluation_GetModalResult(0).indicatorInfo, ids[1]);
  EXPECT_EQ(Evaluation_GetModalResult(1).indicatorInfo, ids[2]);
  const EvaluationModalResult none = Evaluation_GetModalResult(5);
  EXPECT_TRUE(none.strName.empty());
  EXPECT_TRUE(none.trades.empty());
  EXPECT_EQ(none.klineIndicatorInfo, nullptr);
}

TEST_F(RunnerIndexForms, SetVarByIndexChangesThatRunnerOnly) {
  EXPECT_EQ(Evaluation_SetVar({5, 20, 3}, 2), "5,20,3");
  // Index 3 is one past the last runner.
  EXPECT_EQ(Evaluation_SetVar({5, 20, 3}, 3), "");
  RunAll();
  const std::vector<int> lots = [] {
    std::vector<int> out;
    // at() throws when a runner has no trade, so a missing run fails the test instead of reading
    // past the end.
    for (int i = 0; i < 3; ++i) out.push_back(Evaluation_GetModalResult(i).trades.at(0).vol);
    return out;
  }();
  EXPECT_EQ(lots, (std::vector<int>{1, 1, 3}));
  // The first parameters of runners 0 and 1 are still those from SetUp; only runner 2 went from 3
  // to 5.
  EXPECT_EQ(ids[0]->arryPar[0].par, 1);
  EXPECT_EQ(ids[1]->arryPar[0].par, 2);
  EXPECT_EQ(ids[2]->arryPar[0].par, 5);
  const EvaluationModalResult result = Evaluation_GetModalResult(2);
  EXPECT_EQ(result.strParam, "5,20,3");
  EXPECT_EQ(result.strName, kSignal);
  EXPECT_EQ(result.strFormulaName, "hostsignal");
  EXPECT_NE(result.klineIndicatorInfo, nullptr);
}

TEST_F(RunnerIndexForms, TwoRunnersOfOneModuleKeepTheirOwnStaticDataAndTrades) {
  // Drops the three runners of SetUp, so that the two created below get the indices 0 and 1.
  Evaluation_Release();
  request.strPolicyModel = kStaticSignal;
  // This strategy buys as many lots as its first parameter says and keeps that number module-wide.
  // If both runners shared one copy of the module's data, they would buy the same lots instead of
  // 5 and 20.
  for (const char* n : {"5/20/1", "20/20/1"}) {
    request.strPolicyVar = n;
    ASSERT_GE(Evaluation_CreatModal(request), 0);
  }
  RunAll();
  for (int i = 0; i < 2; ++i) {
    const EvaluationModalResult r = Evaluation_GetModalResult(i);
    ASSERT_EQ(r.trades.size(), 3u) << i;
    for (const TradeType& t : r.trades) EXPECT_EQ(t.vol, i == 0 ? 5 : 20) << i;
  }
}

TEST_F(RunnerIndexForms, EachEndCallbackRunsOnceWithItsIndexAfterItsRunnersLastWrite) {
  // Guards the two lists below, as the call-backs may come from several workers at once. They
  // capture these locals by reference, which holds because RunAll waits for all runs before the
  // test goes on.
  std::mutex lock;
  std::vector<std::pair<int, size_t>> calls;  // index, trades at the call
  std::vector<bool> countedRunning;
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(Evaluation_SetEndCallback(i, [&](int index) {
      // Result and state are read before the test's own lock is taken, so it is not held during
      // calls into the evaluation.
      const size_t trades = Evaluation_GetModalResult(index).trades.size();
      const bool running = !Evaluation_IsAllStopped();
      std::lock_guard guard(lock);
      calls.emplace_back(index, trades);
      countedRunning.push_back(running);
    }, i));
  RunAll();
  // The runners may end in any order. The flags need no sorting, as all three are expected to be
  // true.
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::pair<int, size_t>>{{0, 3}, {1, 3}, {2, 3}}));
  EXPECT_EQ(countedRunning, (std::vector<bool>{true, true, true}))
      << "a runner counts as running until its call-back has returned";
}

TEST_F(RunnerIndexForms, DeletingARunningRunnerStopsAndJoinsItsWorkerFirst) {
  // Enough ticks that the runs are still going when the deletions come.
  std::vector<std::pair<int, double>> many;
  // The times repeat every 300 bars, from 09:00 to 13:59, and the closes run from 100 to 106. The
  // bars serve as load alone; no trade is checked.
  for (int i = 0; i < 40000; ++i) many.emplace_back(At(9, 0) + i % 300, 100 + i % 7);
  served = {BarFile("20250303", many)};
  // Started without RunAll, because waiting for the ends would leave no running worker to delete.
  Evaluation_StartAll("20250303", "20250303", 1000000, true);
  EXPECT_TRUE(Evaluation_DelModal(1));
  // Runner 1 is gone by now and this takes runner 0, which leaves one runner for
  // Evaluation_Release to stop. Deletion by index, deletion of the first and release are thus each
  // tried after one start.
  EXPECT_TRUE(Evaluation_DeleteFirst());
  Evaluation_Release();
  EXPECT_EQ(Evaluation_RunnerCount(), 0);
  EXPECT_TRUE(Evaluation_IsAllStopped());
}

}  // namespace
