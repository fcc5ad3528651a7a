// Strategy objects: creation of their instances, parameters, run modes, the
// worker that runs the strategy on quotes of its contract, destruction.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "host_fixture.h"
#include "strategyhost/runpolicy.h"

namespace {

// Where formulas' orders go in these tests.
struct RecordedOrder {
  std::string code;
  SIGNAL_KIND kind = SIGNAL_NO;
  int lots = 0;
  double price = 0;
  int policyId = 0;
  std::thread::id thread;
};

std::mutex g_ordersLock;
std::vector<RecordedOrder> g_orders;

Bool RecordOrder(const char* code, SIGNAL_KIND kind, int lots, double price, int policyId) {
  std::lock_guard guard(g_ordersLock);
  g_orders.push_back({code, kind, lots, price, policyId, std::this_thread::get_id()});
  return 1;
}

size_t OrderCount() {
  std::lock_guard guard(g_ordersLock);
  return g_orders.size();
}

QuoteRecord Quote(const char* code, double time, double price) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::strncpy(q.instrumentCode, code, sizeof q.instrumentCode - 1);
  q.tradeTime = time;
  q.close = price;
  q.bidPrice[0] = price - 1;
  q.askPrice[0] = price + 1;
  return q;
}

class StrategyWorker : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The strategy name the catalogue does not need: "demo_C_indicator".
    Install("hostsignal", "demo_C_indicator.so");
    {
      std::lock_guard guard(g_ordersLock);
      g_orders.clear();
    }
    Pm_SetTradeOrderFun(RecordOrder);
    param.strCode = "rb2410";
    param.strPolicyModel = "突破";
    param.hrType = REAL_DATA;
    param.emTradeMode = 1;
  }
  void TearDown() override {
    Pm_SetWorkerSettings(StrategyWorkerSettings{});
    HostFixture::TearDown();
  }
  // Starts the object's worker, runs three quotes through it (three orders)
  // and stops it.
  void RunThreeQuotesAndStop(RunPolicyClass& policy) {
    policy.SetAutoTradeParam(param);
    ASSERT_GT(policy.CreateFormula(kDemoIndicatorName, 60, false), 0);
    Kline_AppendKbar(policy.KlineKey(), Bar("rb2410", 1.7e9, 3500));
    ASSERT_TRUE(policy.StartPolicyByTime(0, 0, false));
    for (std::uint64_t n = 1; n <= 3; ++n) {
      policy.PushData(Quote("rb2410", 1.7e9 + static_cast<double>(n), 3500));
      ASSERT_TRUE(suitetest::WaitUntil([&] { return policy.HandledQuotes() == n; }));
    }
    EXPECT_EQ(OrderCount(), 3u);
    policy.StopPolicy();
    EXPECT_FALSE(policy.WorkerRunning());
  }
  AutoTradeParam param;
};

TEST_F(StrategyWorker, CreateFormulaNeedsAContractAndMakesTwoInstancesAtMostTwice) {
  RunPolicyClass policy;
  EXPECT_EQ(policy.CreateFormula(kDemoIndicatorName, 60, false), -1);
  EXPECT_FALSE(Pm_HasOwner(policy.OwnerKey()));

  policy.SetAutoTradeParam(param);
  EXPECT_EQ(policy.RunMode(), REAL_DATA);
  const int id = policy.CreateFormula(kDemoIndicatorName, 60, false);
  ASSERT_GT(id, 0);
  EXPECT_EQ(id, policy.GetPolicyId());
  EXPECT_EQ(policy.LastPolicyId(), id);
  const PolicyInstanceInfo* strategy = Pm_GetPolicyInfo(policy.OwnerKey(), 0);
  const PolicyInstanceInfo* kline = Pm_GetPolicyInfo(policy.OwnerKey(), 1);
  ASSERT_NE(kline, nullptr);
  EXPECT_EQ(strategy->policyType, 1);
  EXPECT_EQ(kline->hModule, kPseudoModuleHandle);
  EXPECT_EQ(kline->policyId, policy.KlinePolicyId());
  // Both are bound to the contract and share one K-line store.
  EXPECT_EQ(strategy->formulaDataVec[0]->m_kDataHandle, policy.KlineKey());
  EXPECT_EQ(kline->formulaDataVec[0]->m_kDataHandle, policy.KlineKey());
  const PolicyIndicatorInfo described = policy.GetIndicatorInfo();
  EXPECT_EQ(described.indicatorInfo, strategy->indicatorInfo);
  EXPECT_EQ(described.klineIndicatorInfo, kline->indicatorInfo);
  EXPECT_EQ(described.indicatorInfo->ownerKey, policy.OwnerKey());
  EXPECT_EQ(described.strCode, "rb2410");
  EXPECT_EQ(described.nCycle, 60);

  EXPECT_GT(policy.CreateFormula(kDemoIndicatorName, 60, false), 0);
  EXPECT_EQ(policy.CreateFormula(kDemoIndicatorName, 60, false), -1);
  EXPECT_EQ(policy.CreatedCount(), 2);
}

TEST_F(StrategyWorker, TheKlineAloneIsOneInstanceForBothBlocks) {
  param.strPolicyModel = "K线";
  RunPolicyClass policy;
  policy.SetAutoTradeParam(param);
  const int id = policy.CreateFormula("K线", 300, false);
  ASSERT_GT(id, 0);
  EXPECT_EQ(Pm_GetPolicyInfo(policy.OwnerKey(), 1), nullptr);
  const PolicyIndicatorInfo described = policy.GetIndicatorInfo();
  EXPECT_NE(described.indicatorInfo, nullptr);
  EXPECT_EQ(described.indicatorInfo, described.klineIndicatorInfo);
  EXPECT_EQ(policy.KlinePolicyId(), id);
}

TEST_F(StrategyWorker, AQuoteOfItsContractRunsTheStrategyOnTheWorkerAndItsOrderLeaves) {
  RunPolicyClass policy;
  policy.SetAutoTradeParam(param);
  const int id = policy.CreateFormula(kDemoIndicatorName, 60, false);
  ASSERT_GT(id, 0);
  Kline_AppendKbar(policy.KlineKey(), Bar("rb2410", 1.7e9, 3500));
  EXPECT_TRUE(policy.StartPolicyByTime(0, 0, false));
  EXPECT_TRUE(policy.WorkerRunning());
  EXPECT_EQ(Pm_GetHandleDataType(policy.OwnerKey()), REAL_DATA);

  EXPECT_TRUE(policy.PushData(Quote("cu2412", 1.7e9 + 1, 70000)));
  EXPECT_TRUE(policy.PushData(Quote("rb2410", 1.7e9 + 1, 3500)));
  ASSERT_TRUE(suitetest::WaitUntil([] { return OrderCount() >= 1; }));
  // The worker counts the quotes it ran the strategy on: its own contract's only.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return policy.HandledQuotes() >= 1; }));
  EXPECT_EQ(policy.HandledQuotes(), 1u);
  policy.StopPolicy();
  EXPECT_FALSE(policy.WorkerRunning());
  std::lock_guard guard(g_ordersLock);
  ASSERT_EQ(g_orders.size(), 1u);  // the other contract's quote ran nothing
  const RecordedOrder& o = g_orders[0];
  EXPECT_EQ(o.code, "rb2410");
  EXPECT_EQ(o.kind, LONG_BUY);
  EXPECT_EQ(o.lots, 1);
  EXPECT_EQ(o.price, 3500);
  EXPECT_EQ(o.policyId, id);
  EXPECT_NE(o.thread, std::this_thread::get_id());
}

TEST_F(StrategyWorker, AWorkerWatchingItsQueueTakesQuotesAndStillStops) {
  // A spin far longer than any test: the worker must leave it for a quote or a stop.
  RunPolicyClass policy;
  policy.SetWakeSpin(std::chrono::hours(1));
  RunThreeQuotesAndStop(policy);
}

TEST(WorkerWakeSpin, TheWatchIsLearnedFromTheGapThreeQuartersOfRecentQuotesStayWithin) {
  using std::chrono::microseconds;
  auto gaps = [](std::initializer_list<std::pair<int, std::int64_t>> runs) {
    std::vector<std::int64_t> out;
    for (const auto& [count, gap] : runs) out.insert(out.end(), static_cast<size_t>(count), gap);
    return out;
  };
  const struct {
    const char* what;
    std::vector<std::int64_t> gaps;
    std::int64_t limit;
    std::int64_t window;
  } cases[] = {
      {"too few gaps yet", gaps({{3, 300}}), 1000, 0},
      {"four gaps suffice", gaps({{4, 300}}), 1000, 470},  // 300 + 150 + 20
      {"quotes 300 us apart", gaps({{16, 300}}), 1000, 470},
      {"a backlog", gaps({{16, 0}}), 1000, 20},
      {"live ticks half a second apart", gaps({{16, 500000}}), 1000, 0},
      {"watch off", gaps({{16, 300}}), 0, 0},
      {"capped at the limit", gaps({{16, 800}}), 1000, 1000},
      {"a gap just within the limit", gaps({{16, 1000}}), 1000, 1000},
      {"a gap just past the limit", gaps({{16, 1001}}), 1000, 0},
      {"twelve of sixteen close", gaps({{12, 100}, {4, 900000}}), 1000, 170},
      {"eleven of sixteen close", gaps({{11, 100}, {5, 900000}}), 1000, 0},
      {"three of four close", gaps({{3, 100}, {1, 900000}}), 1000, 170},
      {"two of four close", gaps({{2, 100}, {2, 900000}}), 1000, 0},
      {"four of five close", gaps({{4, 100}, {1, 900000}}), 1000, 170},
      {"three of five close", gaps({{3, 100}, {2, 900000}}), 1000, 0},
      // Only the latest sixteen count (all of them would teach no watch).
      {"twelve far gaps forgotten", gaps({{12, 900000}, {16, 300}}), 1000, 470},
      {"the newest sixteen of twenty", gaps({{8, 900000}, {12, 300}}), 1000, 470},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LearnedWakeSpin(c.gaps, microseconds(c.limit)), microseconds(c.window)) << c.what;
}

TEST(WorkerWakeSpin, LearnedWatchesNeedACoreToSpare) {
  const struct {
    double load;
    unsigned cores;
    bool spare;
  } cases[] = {
      {0.0, 15, true},  {14.99, 15, true}, {15.0, 15, false}, {40.0, 15, false},
      {1.0, 1, false},  {0.5, 1, true},    {99.0, 0, true},   {-1.0, 15, true},
  };
  for (const auto& c : cases) EXPECT_EQ(SpareCoresAtLoad(c.load, c.cores), c.spare) << c.load << " " << c.cores;
}

TEST(WorkerWakeSpin, AQueueLearnsFromTheQuotesItsWorkerTakesUnlessItsWatchIsFixed) {
  using std::chrono::microseconds;
  const std::atomic<int> running{1};
  QuoteRecord quote = Quote("rb2410", 1.7e9, 3500);
  QuoteRecord out;
  QuoteQueue queue;
  queue.SetAdaptiveWakeSpin(microseconds(1000));
  // Each quote is there before its wait: a gap of 0, so a 20 us watch once
  // four are known.
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(queue.CurrentSpin(), microseconds(0)) << n;
    queue.Push(quote);
    ASSERT_TRUE(queue.WaitPop(out, running));
  }
  EXPECT_EQ(queue.CurrentSpin(), microseconds(20));
  queue.SetWakeSpin(microseconds(5000));
  queue.Push(quote);
  ASSERT_TRUE(queue.WaitPop(out, running));
  EXPECT_EQ(queue.CurrentSpin(), microseconds(5000));
  queue.SetAdaptiveWakeSpin(microseconds(0));
  EXPECT_EQ(queue.CurrentSpin(), microseconds(0));
}

// Queues with a worker each that counts the quotes it takes.
struct CountingWorkers {
  explicit CountingWorkers(size_t n) : taken(n) {
    for (size_t i = 0; i < n; ++i) {
      queues.push_back(std::make_shared<QuoteQueue>());
      threads.emplace_back([this, i] {
        QuoteRecord out;
        while (running.load() == 1)
          if (queues[i]->WaitPop(out, running)) ++taken[i];
      });
    }
  }
  ~CountingWorkers() {
    running = 0;
    for (auto& queue : queues) queue->Wake();
    for (auto& thread : threads) thread.join();
  }
  // Pushes quotes to queue i until one finds its worker asleep (each earlier
  // one taken first); the quotes pushed.
  int PushUntilAsleep(size_t i, const QuoteRecord& quote) {
    for (int pushed = 1;; ++pushed) {
      if (queues[i]->PushQuiet(quote)) return pushed;
      if (!suitetest::WaitUntil([&] { return taken[i].load() == pushed; })) return -1;
    }
  }
  std::atomic<int> running{1};
  std::vector<std::atomic<int>> taken;
  std::vector<std::shared_ptr<QuoteQueue>> queues;
  std::vector<std::thread> threads;
};

TEST(QuoteLane, QuotesLeaveInTheOrderTheyCameAcrossBlocksAndEmptiedBlocksAreKeptOnce) {
  // Each step pushes, then pops; the room is that of the blocks of 16 quotes
  // the lane holds, an emptied one kept as its spare (one at most).
  static_assert(QuoteLane::kBlock == 16);
  struct Step {
    int pushes;
    int pops;
    size_t size;
    size_t room;
  };
  const Step steps[] = {
      {3, 2, 1, 16},   // the oldest quote at the block's third place
      {20, 0, 21, 32}, // a second block
      {0, 15, 6, 32},  // the first block emptied: the spare
      {30, 0, 36, 48}, // the spare written again, then a new block
      {0, 36, 0, 32},  // two blocks emptied, one kept; the last one stays
      {5, 5, 0, 32},   // written again from its start
  };
  QuoteLane lane;
  int pushed = 0;
  int popped = 0;
  for (const Step& step : steps) {
    for (int i = 0; i < step.pushes; ++i) lane.push_back(Quote("rb2410", 1.7e9, ++pushed));
    for (int i = 0; i < step.pops; ++i) {
      ASSERT_FALSE(lane.empty());
      EXPECT_EQ(quotefeed::Value(lane.front().close), ++popped);
      lane.pop_front();
    }
    EXPECT_EQ(lane.size(), step.size) << step.pushes << " " << step.pops;
    EXPECT_EQ(lane.empty(), step.size == 0);
    EXPECT_EQ(lane.room(), step.room) << step.pushes << " " << step.pops;
  }
  // Clear: nothing left, one block kept; the next quote is the first out.
  for (const int pushes : {40, 3}) {
    QuoteLane cleared;
    for (int i = 0; i < pushes; ++i) cleared.push_back(Quote("rb2410", 1.7e9, i + 1));
    cleared.clear();
    EXPECT_TRUE(cleared.empty());
    EXPECT_EQ(cleared.room(), 16u) << pushes;
    cleared.push_back(Quote("rb2410", 1.7e9, 99));
    EXPECT_EQ(quotefeed::Value(cleared.front().close), 99);
    EXPECT_EQ(cleared.room(), 16u) << "the spare is written";
  }
}

TEST(QuoteWakeList, TheQuoteThreadWakesEverySleepingWorkerAndWorkersTakeTurnsUntilNoneIsLeft) {
  const QuoteRecord quote = Quote("rb2410", 1.7e9, 3500);
  {
    // No worker helps here (none has the list): the quote thread's wake-ups alone.
    CountingWorkers workers(3);
    std::vector<int> pushed;
    for (size_t i = 0; i < 3; ++i) {
      pushed.push_back(workers.PushUntilAsleep(i, quote));
      ASSERT_GT(pushed.back(), 0);
    }
    QuoteWakeList(workers.queues).WakeRest();
    for (size_t i = 0; i < 3; ++i)
      EXPECT_TRUE(suitetest::WaitUntil([&] { return workers.taken[i].load() == pushed[i]; })) << i;
  }
  // Turns: one per worker of the list, a queue gone meanwhile included.
  auto gone = std::make_shared<QuoteQueue>();
  QuoteWakeList list({std::make_shared<QuoteQueue>(), gone, std::make_shared<QuoteQueue>()});
  gone.reset();
  EXPECT_TRUE(list.WakeNext());
  EXPECT_TRUE(list.WakeNext());
  EXPECT_TRUE(list.WakeNext());
  EXPECT_FALSE(list.WakeNext());
  list.WakeRest();
}

TEST_F(StrategyWorker, AQuoteOfferedToManyObjectsRunsOnceOnEachOfItsContract) {
  // Workers that sleep at once, so the quotes find them asleep and the woken
  // ones wake the others.
  StrategyWorkerSettings settings;
  settings.spinLimit = std::chrono::microseconds(0);
  Pm_SetWorkerSettings(settings);
  constexpr int kQuotes = 20;
  std::vector<std::unique_ptr<RunPolicyClass>> policies;
  for (const char* code : {"rb2410", "rb2410", "rb2410", "rb2410", "rb2410", "cu2412"}) {
    auto policy = std::make_unique<RunPolicyClass>();
    param.strCode = code;
    policy->SetAutoTradeParam(param);
    ASSERT_GT(policy->CreateFormula(kDemoIndicatorName, 60, false), 0);
    Kline_AppendKbar(policy->KlineKey(), Bar(code, 1.7e9, 3500));
    ASSERT_TRUE(policy->StartPolicyByTime(0, 0, false));
    policies.push_back(std::move(policy));
  }
  for (int q = 1; q <= kQuotes; ++q) {
    QuoteFanOut fanOut;
    for (auto& policy : policies) fanOut.Offer(*policy, Quote("rb2410", 1.7e9 + q, 3500));
    fanOut.Wake();
    ASSERT_TRUE(suitetest::WaitUntil([&] {
      return std::all_of(policies.begin(), policies.end() - 1,
                         [&](const auto& p) { return p->HandledQuotes() == static_cast<std::uint64_t>(q); });
    })) << q;
  }
  EXPECT_EQ(policies.back()->HandledQuotes(), 0u);
  EXPECT_EQ(policies.back()->QueuedQuotes(), 0u);
  for (auto& policy : policies) policy->StopPolicy();
  EXPECT_EQ(OrderCount(), 5u * kQuotes);
}

TEST_F(StrategyWorker, AWorkerAskedToRunAheadSaysWhatItGotAndRunsAsBefore) {
  StrategyWorkerSettings settings;
  settings.raisePriority = true;
  Pm_SetWorkerSettings(settings);
  RunPolicyClass policy;
  RunThreeQuotesAndStop(policy);
  const std::string log = Log();
  EXPECT_TRUE(log.find("策略线程调度=realtime") != std::string::npos ||
              log.find("策略线程调度=nice -5") != std::string::npos ||
              log.find("策略线程调度=normal") != std::string::npos)
      << log;
}

// An order function that logs a line of its own on the worker, after the
// module's line about the order and in the same run.
Bool RecordOrderAndLog(const char* code, SIGNAL_KIND kind, int lots, double price, int policyId) {
  Log_Default("RecordOrder", "order placed code=%s", code);
  return RecordOrder(code, kind, lots, price, policyId);
}

// The module's own line about an order (its copy of the log code hands it to
// the host's log queue, whose thread may write it at once) stands in its place
// among the worker's lines of the run: once, before the line the order
// function logs after it (which waits in the worker's gathered lines).
TEST_F(StrategyWorker, AModulesOrderLineIsWrittenWithTheWorkersLines) {
  Pm_SetTradeOrderFun(RecordOrderAndLog);
  RunPolicyClass policy;
  policy.SetAutoTradeParam(param);
  ASSERT_GT(policy.CreateFormula(kDemoIndicatorName, 60, false), 0);
  Kline_AppendKbar(policy.KlineKey(), Bar("rb2410", 1.7e9, 3500));
  ASSERT_TRUE(policy.StartPolicyByTime(0, 0, false));
  policy.PushData(Quote("rb2410", 1.7e9 + 1, 3500));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return policy.HandledQuotes() == 1; }));
  policy.StopPolicy();
  ASSERT_EQ(OrderCount(), 1u);
  Log_Flush();
  const std::string log = Log();
  const std::string moduleLine = "策略内部成功发单  count=1,price=3500.00";
  const std::size_t module = log.find(moduleLine);
  ASSERT_NE(module, std::string::npos) << log;
  EXPECT_EQ(log.find(moduleLine, module + 1), std::string::npos) << "written once\n" << log;
  const std::size_t order = log.find("<RecordOrder>:order placed code=rb2410");
  ASSERT_NE(order, std::string::npos) << log;
  EXPECT_LT(module, order) << log;
}

TEST_F(StrategyWorker, OnlyQuotesOfItsOwnContractAreQueued) {
  RunPolicyClass policy;
  policy.SetAutoTradeParam(param);
  EXPECT_TRUE(policy.PushData(Quote("cu2412", 1.7e9, 70000)));
  EXPECT_EQ(policy.QueuedQuotes(), 0u);
  EXPECT_TRUE(policy.PushData(Quote("rb2410", 1.7e9, 3500)));
  EXPECT_EQ(policy.QueuedQuotes(), 1u);
}

TEST_F(StrategyWorker, ParameterTextsMustGiveOneNumberPerParameter) {
  RunPolicyClass policy;
  policy.SetAutoTradeParam(param);
  ASSERT_GT(policy.CreateFormula(kDemoIndicatorName, 60, false), 0);
  const IndicatorInfo* block = policy.GetIndicatorInfo().indicatorInfo;
  const FormulaBase* formula = Pm_GetPolicyInfo(policy.OwnerKey(), 0)->formula;
  ASSERT_EQ(block->nArryParSize, 3);
  for (const char* refused : {"5/20", "5/20/1/2", "", "5/x/1", "5//1"}) {
    EXPECT_FALSE(policy.SetVar(refused)) << refused;
    EXPECT_EQ(block->arryPar[0].par, 5);
    EXPECT_EQ(block->arryPar[1].par, 20);
    EXPECT_EQ(block->arryPar[2].par, 1);
  }
  EXPECT_EQ(formula->m_VarVec, (std::vector<double>{5, 20, 1}));
  EXPECT_TRUE(policy.SetVar("7/30/2.5"));
  EXPECT_EQ(block->arryPar[1].par, 30);
  EXPECT_EQ(formula->m_VarVec, (std::vector<double>{7, 30, 2.5}));
  EXPECT_EQ(Pm_GetFormulaVars(policy.OwnerKey(), 0), (std::vector<double>{7, 30, 2.5}));
  EXPECT_TRUE(Pm_GetFormulaVars(policy.OwnerKey(), 5).empty());
  EXPECT_NE(Log().find("智能加载策略参数和指标的个数不一致 外部参数=5/20 nParam=3"), std::string::npos);
  // The log names what the formula took, parameter by parameter; a refused text logs none.
  EXPECT_NE(Log().find("策略" + param.strPolicyModel + "参数生效 N=7 M=30 Lots=2.5"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("参数生效 N=5"), std::string::npos) << Log();
}

TEST_F(StrategyWorker, RunModesSwitchTheFormulasBetweenLiveAndHistoryData) {
  RunPolicyClass policy;
  policy.SetAutoTradeParam(param);
  const int id = policy.CreateFormula(kDemoIndicatorName, 60, false);
  ASSERT_GT(id, 0);
  const FormulaBase* formula = Pm_GetPolicyInfo(policy.OwnerKey(), 0)->formula;
  const struct {
    int mode;
    int handled;  // m_handleDatahrType afterwards
  } cases[] = {{1, REAL_DATA}, {7, HIS_DATA}, {2, REAL_DATA}, {5, REAL_DATA}, {7, HIS_DATA}};
  for (const auto& c : cases) {
    policy.ChangeRunMode(c.mode);
    EXPECT_EQ(formula->m_handleDatahrType, c.handled) << c.mode;
    EXPECT_EQ(Pm_GetPolicyIdTable().RunMode(id), c.mode);
    EXPECT_EQ(policy.GetAutoTradeParam().emTradeMode, c.mode);
    EXPECT_EQ(policy.RequestedMode(), c.mode);
  }
  EXPECT_NE(Log().find("切换状态 REAL_DATA"), std::string::npos);
}

TEST_F(StrategyWorker, OnHistoryDataNoWorkerStartsAndQuotesWait) {
  param.hrType = HIS_DATA;
  RunPolicyClass policy;
  policy.SetAutoTradeParam(param);
  ASSERT_GT(policy.CreateFormula(kDemoIndicatorName, 60, false), 0);
  EXPECT_EQ(Pm_GetPolicyInfo(policy.OwnerKey(), 0)->hrType, HIS_DATA);
  EXPECT_FALSE(policy.StartPolicyByTime(0, 0, false));
  EXPECT_FALSE(policy.WorkerRunning());
  EXPECT_EQ(Pm_GetHandleDataType(policy.OwnerKey()), REAL_DATA);  // the requested mode 1 still applies
  EXPECT_TRUE(policy.PushData(Quote("rb2410", 1.7e9 + 1, 3500)));
  EXPECT_EQ(policy.QueuedQuotes(), 1u);
  EXPECT_EQ(OrderCount(), 0u);
}

TEST_F(StrategyWorker, DestructionStopsTheWorkerAndReleasesTheInstances) {
  auto policy = std::make_unique<RunPolicyClass>();
  policy->SetAutoTradeParam(param);
  ASSERT_GT(policy->CreateFormula(kDemoIndicatorName, 60, false), 0);
  const PolicyOwnerKey key = policy->OwnerKey();
  const std::string store = policy->KlineKey();
  Kline_AppendKbar(store, Bar("rb2410", 1.7e9, 3500));
  ASSERT_TRUE(policy->StartPolicyByTime(0, 0, false));
  for (int i = 0; i < 50; ++i) policy->PushData(Quote("rb2410", 1.7e9 + i, 3500));
  policy.reset();
  for (int index : {0, 1}) {
    ASSERT_NE(Pm_GetPolicyInfo(key, index), nullptr);
    EXPECT_EQ(Pm_GetPolicyInfo(key, index)->hModule, nullptr);
  }
  EXPECT_EQ(Kline_GetKLinePtr(store), nullptr);
}

TEST_F(StrategyWorker, StrategiesOnOneContractRunSideBySideEachOnItsOwnInstance) {
  // Each strategy buys its own lots at the close of its own bar on every quote.
  constexpr int kStrategies = 6;
  constexpr int kQuotes = 200;
  std::vector<std::unique_ptr<RunPolicyClass>> policies;
  std::vector<int> ids;
  for (int i = 0; i < kStrategies; ++i) {
    auto policy = std::make_unique<RunPolicyClass>();
    policy->SetAutoTradeParam(param);
    ids.push_back(policy->CreateFormula(kDemoIndicatorName, 60, false));
    ASSERT_GT(ids.back(), 0);
    ASSERT_TRUE(policy->SetVar("5/20/" + std::to_string(i + 1)));
    Kline_AppendKbar(policy->KlineKey(), Bar("rb2410", 1.7e9, 3500 + 10 * i));
    ASSERT_TRUE(policy->StartPolicyByTime(0, 0, false));
    policies.push_back(std::move(policy));
  }
  for (int q = 0; q < kQuotes; ++q)
    for (auto& policy : policies) policy->PushData(Quote("rb2410", 1.7e9 + 1 + q, 3500));
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        return std::all_of(policies.begin(), policies.end(),
                           [](const auto& p) { return p->HandledQuotes() == static_cast<std::uint64_t>(kQuotes); });
      },
      std::chrono::seconds(60)));
  for (auto& policy : policies) policy->StopPolicy();

  std::lock_guard guard(g_ordersLock);
  for (int i = 0; i < kStrategies; ++i) {
    int count = 0;
    for (const RecordedOrder& o : g_orders) {
      if (o.policyId != ids[static_cast<size_t>(i)]) continue;
      ++count;
      EXPECT_EQ(o.lots, i + 1) << i;
      EXPECT_EQ(o.price, 3500 + 10 * i) << i;
      EXPECT_EQ(o.kind, LONG_BUY);
      EXPECT_NE(o.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(count, kQuotes) << "strategy " << i;
  }
  EXPECT_EQ(g_orders.size(), static_cast<size_t>(kStrategies * kQuotes));
}

// The files this process holds open, by the path they were opened on.
std::vector<std::string> OpenFiles() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec) out.push_back(target.string());
  }
  return out;
}

TEST_F(StrategyWorker, AnUnloadedModuleLeavesNoFileOpen) {
  // A module writes its own log in the application folder the host names
  // (one apart from the host's own log, which stays open).
  suitetest::TempDir moduleApp;
  Pm_SetModuleAppFolder(moduleApp.path());
  const std::string moduleLog = moduleApp.path() + "/system/error/formula.txt";
  const auto holdsModuleLog = [&] {
    const std::vector<std::string> open = OpenFiles();
    return std::find(open.begin(), open.end(), moduleLog) != open.end();
  };

  auto policy = std::make_unique<RunPolicyClass>();
  policy->SetAutoTradeParam(param);
  ASSERT_GT(policy->CreateFormula(kDemoIndicatorName, 60, false), 0);
  Kline_AppendKbar(policy->KlineKey(), Bar("rb2410", 1.7e9, 3500));
  ASSERT_TRUE(policy->StartPolicyByTime(0, 0, false));
  policy->PushData(Quote("rb2410", 1.7e9 + 1, 3500));
  ASSERT_TRUE(suitetest::WaitUntil([] { return OrderCount() >= 1; }));
  policy->StopPolicy();
  EXPECT_TRUE(holdsModuleLog());  // the module keeps its log open while it is loaded
  policy.reset();
  EXPECT_FALSE(holdsModuleLog());
}

TEST_F(StrategyWorker, ObjectsMadeInOneMillisecondHaveTheirOwnKeys) {
  std::vector<std::unique_ptr<RunPolicyClass>> policies;
  std::set<PolicyOwnerKey> keys;
  for (int i = 0; i < 64; ++i) {
    policies.push_back(std::make_unique<RunPolicyClass>());
    keys.insert(policies.back()->OwnerKey());
  }
  EXPECT_EQ(keys.size(), 64u);
  EXPECT_EQ(keys.count(kImportOwnerKey) + keys.count(kProbeOwnerKey), 0u);
}

}  // namespace
