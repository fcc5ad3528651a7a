// The optimiser's engine over a fake runner pool and a hand-moved clock.
#include "paramtuner/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Paramtuner::OptimizeResult;
using Paramtuner::ParamRange;
using Paramtuner::ParamRanges;
using Paramtuner::ParamtunerClass;
using Paramtuner::RunnerOutcome;
using Paramtuner::WorkerRange;

// Runners run on the engine's threads. A run ends at once unless it is
// held: `holdAll`, or its parameter text listed in `Hold`; a held run ends
// when it is opened or stopped. A deaf runner ignores stops: it ends only
// when opened, the way a late result of an earlier run arrives.
class FakePool final : public Paramtuner::RunnerPool {
 public:
  int createLimit = 1000;
  std::set<int> deaf;  // by creation number (0: the first runner ever created)

  void HoldAll(bool on) {
    {
      std::lock_guard guard(m_lock);
      m_holdAll = on;
    }
    m_wake.notify_all();
  }
  void Hold(const std::string& text) {
    std::lock_guard guard(m_lock);
    m_holds.insert(text);
  }
  void Open(const std::string& text) {
    {
      std::lock_guard guard(m_lock);
      m_holds.erase(text);
      m_opened.insert(text);
    }
    m_wake.notify_all();
  }
  // Waits until `n` runs have started in all.
  void WaitStarted(std::size_t n) {
    std::unique_lock lock(m_lock);
    m_wake.wait(lock, [&] { return m_started.size() >= n; });
  }
  std::vector<std::pair<int, std::string>> Started() {
    std::lock_guard guard(m_lock);
    return m_started;
  }
  int Creates() const { return m_creates; }

  void Release() override {
    std::lock_guard guard(m_lock);
    m_runners.clear();
    m_stop = false;
  }
  bool Create(const AutoTradeParam&, std::string& why) override {
    ++m_creates;
    if (static_cast<int>(m_runners.size()) >= createLimit) {
      why = "module does not load";
      return false;
    }
    m_runners.push_back(std::make_unique<Runner>());
    m_runners.back()->deaf = deaf.count(m_creates - 1) != 0;
    return true;
  }
  int Count() const override { return static_cast<int>(m_runners.size()); }
  std::string SetVar(int index, const std::vector<std::int32_t>& values) override {
    Runner& r = *m_runners.at(static_cast<std::size_t>(index));
    r.values = values;
    r.text.clear();
    for (std::size_t k = 0; k < values.size(); ++k) r.text += (k ? "," : "") + std::to_string(values[k]);
    return r.text;
  }
  bool Run(int index, const std::string&, const std::string&, int, bool) override {
    Runner& r = *m_runners.at(static_cast<std::size_t>(index));
    std::unique_lock lock(m_lock);
    m_started.emplace_back(index, r.text);
    m_wake.notify_all();
    m_wake.wait(lock, [&] {
      const bool held = m_holdAll ? m_opened.count(r.text) == 0 : m_holds.count(r.text) != 0;
      return !held || (!r.deaf && m_stop);
    });
    r.stopped = !r.deaf && m_stop;
    return true;
  }
  RunnerOutcome Outcome(int index) override {
    const Runner& r = *m_runners.at(static_cast<std::size_t>(index));
    RunnerOutcome o;
    o.paramText = r.text;
    TradeType t;
    t.strCode = "rb2510";
    t.direction = LONG_BUY;
    t.price = r.values.empty() ? 0 : r.values[0];
    t.vol = 1;
    o.trades.push_back(t);
    o.complete = !r.stopped;
    if (r.stopped) o.why = "stopped";
    return o;
  }
  void RequestStopAll() override {
    {
      std::lock_guard guard(m_lock);
      m_stop = true;
    }
    m_wake.notify_all();
  }

 private:
  struct Runner {
    std::vector<std::int32_t> values;
    std::string text;
    bool stopped = false;
    bool deaf = false;
  };

  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_holdAll = false;
  bool m_stop = false;  // until Release, as the real pool
  std::set<std::string> m_holds, m_opened;
  std::vector<std::pair<int, std::string>> m_started;
  std::vector<std::unique_ptr<Runner>> m_runners;
  int m_creates = 0;
};

std::vector<OptimizeResult> TakeAll(ParamtunerClass& engine) {
  std::vector<OptimizeResult> results;
  OptimizeResult r;
  while (engine.WaitTradeDataLocal(r)) results.push_back(r);
  return results;
}

std::multiset<std::string> Texts(const std::vector<OptimizeResult>& results) {
  std::multiset<std::string> texts;
  for (const OptimizeResult& r : results) texts.insert(r.paramText);
  return texts;
}

std::multiset<std::string> AllTexts(const ParamtunerClass& engine) {
  std::multiset<std::string> texts;
  for (const auto& c : engine.Combinations()) {
    std::string t;
    for (std::size_t k = 0; k < c.size(); ++k) t += (k ? "," : "") + std::to_string(c[k]);
    texts.insert(t);
  }
  return texts;
}

AutoTradeParam Settings() {
  AutoTradeParam p;
  p.strCode = "rb2510";
  p.strPolicyModel = "MaCross";
  return p;
}

TEST(OptimiserEngine, ValueListsOfARange) {
  struct Case {
    ParamRange range;
    std::int32_t current;
    std::vector<std::int32_t> values;
  };
  const Case cases[] = {
      {{5, 12, 5}, 9, {5, 10, 12}},        // the end is appended when the steps miss it
      {{5, 15, 5}, 9, {5, 10, 15}},
      {{7, 7, 3}, 9, {7}},
      {{0, 0, 0}, 9, {9}},                 // no range: the current value
      {{3, 0, 2}, 9, {9}},                 // end 0
      {{3, 8, 0}, 9, {9}},                 // step 0
      {{-6, -2, 3}, 9, {-6, -3, -2}},
      {{2147483640, 2147483647, 5}, 0, {2147483640, 2147483645, 2147483647}},  // no wrap at the top
      {{8, 3, 1}, 9, {}},                  // start above end: refused
      {{3, 8, -1}, 9, {}},                 // negative step: refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.range.start) + ":" + std::to_string(c.range.end) + ":" + std::to_string(c.range.step));
    EXPECT_EQ(ParamtunerClass::ValueList(c.range, c.current), c.values);
    EXPECT_EQ(ParamtunerClass::ValueCount(c.range), c.values.empty() ? 0u : c.values.size());
  }
}

TEST(OptimiserEngine, CombinationsRunFirstParameterSlowest) {
  FakePool pool;
  ParamtunerClass engine(pool);
  engine.SetProcessorCount(8);
  EXPECT_EQ(engine.SetCombination({0, 0}, {{0, {1, 2, 1}}, {1, {10, 30, 10}}}, true, false), 6u);
  const std::vector<std::vector<std::int32_t>> expected{{1, 10}, {1, 20}, {1, 30}, {2, 10}, {2, 20}, {2, 30}};
  EXPECT_EQ(engine.Combinations(), expected);
  // Parameters without a range keep their current values; no parameters: one combination.
  EXPECT_EQ(engine.SetCombination({4, 5, 6}, {{1, {1, 2, 1}}}, true, false), 2u);
  EXPECT_EQ(engine.Combinations(), (std::vector<std::vector<std::int32_t>>{{4, 1, 6}, {4, 2, 6}}));
  EXPECT_EQ(engine.SetCombination({}, {}, true, false), 1u);
  EXPECT_EQ(engine.WorkerCount(), 1);
}

TEST(OptimiserEngine, WorkerCountAndRanges) {
  struct Case {
    int processors;
    bool full, multiPeriod;
    std::int32_t combinations;
    int workers;
    std::vector<std::pair<int, int>> ranges;
  };
  const Case cases[] = {
      {8, true, true, 4, 1, {{0, 3}}},                          // multi-period: one worker
      {1, false, false, 3, 1, {{0, 2}}},                        // half of 1 is 0: one worker
      {8, false, false, 8, 4, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}},  // a tick run takes half
      {8, true, false, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},           // fewer combinations than workers
      {4, true, false, 10, 4, {{0, 1}, {2, 3}, {4, 5}, {6, 9}}},  // the last takes the rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.processors) + " processors, " + std::to_string(c.combinations));
    FakePool pool;
    ParamtunerClass engine(pool);
    engine.SetProcessorCount(c.processors);
    EXPECT_EQ(engine.SetCombination({0}, {{0, {1, c.combinations, 1}}}, c.full, c.multiPeriod),
              static_cast<std::uint32_t>(c.combinations));
    EXPECT_EQ(engine.WorkerCount(), c.workers);
    std::vector<std::pair<int, int>> got;
    for (const WorkerRange& r : engine.WorkerRanges()) {
      got.emplace_back(r.start, r.end);
      EXPECT_EQ(r.current, r.start);
    }
    EXPECT_EQ(got, c.ranges);
  }
}

TEST(OptimiserEngine, LimitIsCheckedBeforeAnyListIsBuilt) {
  FakePool pool;
  ParamtunerClass engine(pool);
  engine.SetProcessorCount(4);
  // 400 x 500 = 200000: accepted.
  EXPECT_EQ(engine.SetCombination({0, 0}, {{0, {1, 400, 1}}, {1, {1, 500, 1}}}, true, false), 200000u);
  EXPECT_EQ(engine.TotalCount(), 200000);
  // 200001 (one list of 200001 values): refused, nothing built, the total kept.
  EXPECT_EQ(engine.SetCombination({0}, {{0, {1, 200001, 1}}}, true, false), 200001u);
  EXPECT_EQ(engine.TotalCount(), 200000);
  EXPECT_EQ(engine.Combinations().size(), 200000u);
  // 10^9 combinations from one range, and a product beyond 32 bits: refused
  // at once (building either would exhaust memory).
  EXPECT_EQ(engine.SetCombination({0}, {{0, {1, 1000000000, 1}}}, true, false), 1000000000u);
  EXPECT_EQ(engine.SetCombination({0, 0, 0}, {{0, {1, 100000, 1}}, {1, {1, 100000, 1}}, {2, {1, 100000, 1}}}, true,
                                  false),
            4294967295u);
  EXPECT_EQ(ParamtunerClass::CountCombinations(3, {{0, {1, 100000, 1}}, {1, {1, 100000, 1}}, {2, {1, 100000, 1}}}),
            1000000000000000ull);
  EXPECT_EQ(engine.TotalCount(), 200000);
  EXPECT_EQ(engine.Combinations().size(), 200000u);
  // A refused range builds nothing either.
  EXPECT_EQ(engine.SetCombination({0}, {{0, {9, 3, 1}}}, true, false), 0u);
  EXPECT_EQ(engine.TotalCount(), 200000);
}

TEST(OptimiserEngine, EveryCombinationEvaluatedOnceAndTheRunEnds) {
  FakePool pool;
  ParamtunerClass engine(pool);
  engine.SetProcessorCount(4);
  std::atomic<int> hooked{0};
  engine.SetResultHook([&](const OptimizeResult&) { ++hooked; });
  ASSERT_EQ(engine.SetCombination({0, 0}, {{0, {1, 3, 1}}, {1, {10, 50, 10}}}, true, false), 15u);
  ASSERT_TRUE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
  EXPECT_TRUE(engine.IsRunning());
  const std::vector<OptimizeResult> results = TakeAll(engine);
  EXPECT_EQ(Texts(results), AllTexts(engine));
  for (const OptimizeResult& r : results) {
    EXPECT_FALSE(r.partial);
    EXPECT_EQ(r.run, engine.Run());
    ASSERT_EQ(r.trades.size(), 1u);
    EXPECT_EQ(r.trades[0].price, std::stoi(r.paramText));  // the runner's own result travelled
  }
  EXPECT_EQ(hooked.load(), 15);
  EXPECT_EQ(engine.DoneCount(), 15);
  EXPECT_FALSE(engine.IsRunning());
  EXPECT_EQ(pool.Creates(), 4);
  EXPECT_EQ(pool.Started().size(), 15u);
  for (const auto& [runner, text] : pool.Started()) EXPECT_LT(runner, 4);
}

TEST(OptimiserEngine, AFreeRunnerTakesOverPartOfASlowOnesRange) {
  FakePool pool;
  ParamtunerClass engine(pool);
  engine.SetProcessorCount(2);
  ASSERT_EQ(engine.SetCombination({0}, {{0, {1, 10, 1}}}, true, false), 10u);  // ranges [1..5] and [6..10]
  pool.Hold("6");  // worker 1's first run stays busy
  ASSERT_TRUE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
  // Everything but "6" is done while worker 1 still holds it: worker 0 did
  // its own five and four of worker 1's.
  std::vector<OptimizeResult> results;
  OptimizeResult r;
  while (results.size() < 9 && engine.WaitTradeDataLocal(r)) results.push_back(r);
  ASSERT_EQ(results.size(), 9u);
  for (const OptimizeResult& one : results) EXPECT_NE(one.paramText, "6");
  pool.Open("6");
  ASSERT_TRUE(engine.WaitTradeDataLocal(r));
  EXPECT_EQ(r.paramText, "6");
  EXPECT_FALSE(engine.WaitTradeDataLocal(r));
  int onRunner1 = 0;
  for (const auto& [runner, text] : pool.Started()) onRunner1 += runner == 1;
  EXPECT_EQ(onRunner1, 1);
}

TEST(OptimiserEngine, ASecondRunOverTheSameListEvaluatesEveryCombinationOnce) {
  FakePool pool;
  ParamtunerClass engine(pool);
  engine.SetProcessorCount(2);
  ASSERT_EQ(engine.SetCombination({0}, {{0, {1, 10, 1}}}, true, false), 10u);  // ranges [1..5] and [6..10]
  // The first run: worker 0 takes over the back of worker 1's range while "6" holds it.
  pool.Hold("6");
  ASSERT_TRUE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
  std::vector<OptimizeResult> first;
  OptimizeResult r;
  while (first.size() < 9 && engine.WaitTradeDataLocal(r)) first.push_back(r);
  pool.Open("6");
  while (engine.WaitTradeDataLocal(r)) first.push_back(r);
  ASSERT_EQ(Texts(first), AllTexts(engine));
  // The second start, without a new SetCombination, runs the whole list
  // again (taken until its workers have ended: a missed combination would
  // leave a wait for its result unanswered).
  ASSERT_TRUE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
  std::vector<OptimizeResult> second;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!engine.IsFinished() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(engine.IsFinished());
  while (engine.GetTradeDataLocal(r)) second.push_back(r);
  EXPECT_EQ(Texts(second), AllTexts(engine));
  EXPECT_EQ(engine.DoneCount(), 10);
}

// Runners that are made one at a time and record, as each is made, how many
// runs had started: the host takes its lock whole to make one, which would
// wait for every run in progress.
class MadeBeforeRunsPool final : public Paramtuner::RunnerPool {
 public:
  std::vector<int> runsSeenAtCreate;
  int throwAt = -1;  // the runner whose making throws, as a failed allocation would

  void Release() override { m_count = 0; }
  bool Create(const AutoTradeParam&, std::string&) override {
    if (m_count == throwAt) throw std::runtime_error("no memory for the runner");
    std::unique_lock lock(m_lock);
    // After the first, each waits a little for a run to start: one started
    // by a worker of the runners made before would be seen.
    if (m_count > 0) m_wake.wait_for(lock, std::chrono::milliseconds(20), [&] { return m_runs > 0; });
    runsSeenAtCreate.push_back(m_runs);
    ++m_count;
    return true;
  }
  int Count() const override { return m_count; }
  std::string SetVar(int, const std::vector<std::int32_t>& values) override { return std::to_string(values[0]); }
  bool Run(int, const std::string&, const std::string&, int, bool) override {
    {
      std::lock_guard guard(m_lock);
      ++m_runs;
    }
    m_wake.notify_all();
    return true;
  }
  RunnerOutcome Outcome(int) override { return {}; }
  void RequestStopAll() override {}
  int Runs() {
    std::lock_guard guard(m_lock);
    return m_runs;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_wake;
  int m_runs = 0;
  std::atomic<int> m_count{0};
};

TEST(OptimiserEngine, EveryRunnerIsMadeBeforeAnyRunStarts) {
  MadeBeforeRunsPool pool;
  ParamtunerClass engine(pool);
  engine.SetProcessorCount(6);
  ASSERT_EQ(engine.SetCombination({0}, {{0, {1, 30, 1}}}, true, false), 30u);
  ASSERT_TRUE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
  EXPECT_EQ(TakeAll(engine).size(), 30u);
  EXPECT_EQ(pool.runsSeenAtCreate, std::vector<int>(6, 0));
  EXPECT_EQ(pool.Runs(), 30);
}

TEST(OptimiserEngine, AStartThatThrowsLeavesNoWorkerWaiting) {
  MadeBeforeRunsPool pool;
  pool.throwAt = 2;
  auto engine = std::make_unique<ParamtunerClass>(pool);
  engine->SetProcessorCount(4);
  ASSERT_EQ(engine->SetCombination({0}, {{0, {1, 8, 1}}}, true, false), 8u);
  EXPECT_THROW(engine->StartOptimize(Settings(), "20250102", "20250110", 1000000, true), std::runtime_error);
  // Its workers' threads leave: the engine's end joins them.
  std::atomic<bool> ended{false};
  std::thread ender([&] {
    engine.reset();
    ended = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ended.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(ended.load());
  if (ended.load())
    ender.join();
  else
    ender.detach();  // a worker waits for ever: reported above
  EXPECT_EQ(pool.Runs(), 0);
}

TEST(OptimiserEngine, FewerRunnersThanWorkersShareTheWorkAndNoneIsAClearError) {
  {
    FakePool pool;
    pool.createLimit = 2;
    ParamtunerClass engine(pool);
    engine.SetProcessorCount(4);
    ASSERT_EQ(engine.SetCombination({0}, {{0, {1, 10, 1}}}, true, false), 10u);
    ASSERT_TRUE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
    EXPECT_EQ(engine.WorkerCount(), 2);
    EXPECT_EQ(Texts(TakeAll(engine)), AllTexts(engine));
    EXPECT_EQ(engine.DoneCount(), 10);
    for (const auto& [runner, text] : pool.Started()) EXPECT_LT(runner, 2);
  }
  {
    FakePool pool;
    pool.createLimit = 0;
    ParamtunerClass engine(pool);
    engine.SetProcessorCount(4);
    ASSERT_EQ(engine.SetCombination({0}, {{0, {1, 10, 1}}}, true, false), 10u);
    EXPECT_FALSE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
    EXPECT_NE(engine.LastError().find("module does not load"), std::string::npos);
    EXPECT_FALSE(engine.IsRunning());
    OptimizeResult r;
    EXPECT_FALSE(engine.WaitTradeDataLocal(r));  // returns at once: nothing will come
  }
}

TEST(OptimiserEngine, StopDeliversTheRunsInProgressAsPartial) {
  FakePool pool;
  pool.HoldAll(true);
  ParamtunerClass engine(pool);
  engine.SetProcessorCount(3);
  ASSERT_EQ(engine.SetCombination({0}, {{0, {1, 9, 1}}}, true, false), 9u);
  ASSERT_TRUE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
  pool.WaitStarted(3);
  engine.Stop();
  EXPECT_FALSE(engine.IsRunning());
  EXPECT_TRUE(engine.IsFinished());
  const std::vector<OptimizeResult> results = TakeAll(engine);
  EXPECT_EQ(Texts(results), (std::multiset<std::string>{"1", "4", "7"}));  // the first of each range
  for (const OptimizeResult& r : results) EXPECT_TRUE(r.partial);
  EXPECT_EQ(pool.Started().size(), 3u);  // nothing handed out after the stop
}

TEST(OptimiserEngine, ARequestedStopCutsTheRunsShortThoughTheyCouldFinishFirst) {
  FakePool pool;
  pool.HoldAll(true);
  ParamtunerClass engine(pool);
  engine.SetProcessorCount(3);
  ASSERT_EQ(engine.SetCombination({0}, {{0, {1, 9, 1}}}, true, false), 9u);
  ASSERT_TRUE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
  pool.WaitStarted(3);
  engine.RequestStop();  // returns while the runs are held
  pool.HoldAll(false);   // they could now finish before the stop joins them
  engine.Stop();
  const std::vector<OptimizeResult> results = TakeAll(engine);
  EXPECT_EQ(Texts(results), (std::multiset<std::string>{"1", "4", "7"}));
  for (const OptimizeResult& r : results) EXPECT_TRUE(r.partial) << r.paramText;
  EXPECT_EQ(pool.Started().size(), 3u);  // and no runner came free for another
}

TEST(OptimiserEngine, ALateResultOfAStoppedRunNeverCountsInTheNext) {
  FakePool pool;
  pool.deaf = {0};
  pool.Hold("7");
  ParamtunerClass engine(pool);
  std::mutex hookLock;
  std::multiset<std::string> hooked;
  engine.SetResultHook([&](const OptimizeResult& r) {
    std::lock_guard guard(hookLock);
    hooked.insert(r.paramText);
  });
  engine.SetProcessorCount(1);
  ASSERT_EQ(engine.SetCombination({7}, {}, true, false), 1u);
  ASSERT_TRUE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
  pool.WaitStarted(1);
  engine.RequestStop();  // runner 0 does not hear it: its run goes on
  ASSERT_EQ(engine.SetCombination({8, 1}, {{1, {1, 2, 1}}}, true, false), 2u);
  pool.Hold("8,1");
  // The next start waits for the earlier run's worker, whose result arrives
  // only once the new run has begun.
  std::atomic<bool> started{false};
  std::thread starter([&] { started = engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true); });
  while (engine.Run() != 2) std::this_thread::yield();
  pool.Open("7");
  starter.join();
  ASSERT_TRUE(started.load());
  pool.WaitStarted(2);
  pool.Open("8,1");
  const std::vector<OptimizeResult> results = TakeAll(engine);
  EXPECT_EQ(Texts(results), (std::multiset<std::string>{"8,1", "8,2"}));
  EXPECT_EQ(engine.DoneCount(), 2);
  for (const OptimizeResult& r : results) EXPECT_FALSE(r.partial);
  std::lock_guard guard(hookLock);
  EXPECT_EQ(hooked, (std::multiset<std::string>{"8,1", "8,2"}));  // nor reaches the result step
}

TEST(OptimiserEngine, ProgressTexts) {
  std::atomic<std::int64_t> now{1000};
  FakePool pool;
  pool.HoldAll(true);
  ParamtunerClass engine(pool, [&] { return now.load(); });
  EXPECT_EQ(engine.GetProgressText(), "没有优化的数据");
  engine.SetProcessorCount(1);
  ASSERT_EQ(engine.SetCombination({0}, {{0, {1, 100, 1}}}, true, false), 100u);
  ASSERT_TRUE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
  now = 8000;  // 7 s, nothing done: 100 x 7 - 7 = 693 s left
  EXPECT_EQ(engine.GetProgressText(),
            "当前共有100组数据需要计算优化.\r\n目前已经完成0组数据\r\n平均每组完成时间7.00秒\r\n"
            "预计还需要693秒(0.19小时)完成");
  engine.Stop();

  ASSERT_EQ(engine.SetCombination({0}, {{0, {1, 4, 1}}}, true, false), 4u);
  now = 0;
  ASSERT_TRUE(engine.StartOptimize(Settings(), "20250102", "20250110", 1000000, true));
  now = 2500;
  OptimizeResult r;
  pool.Open("1");
  ASSERT_TRUE(engine.WaitTradeDataLocal(r));
  now = 9999;  // 9 s, 1 done: 4 x 9 - 9 = 27 s left
  EXPECT_EQ(engine.GetProgressText(),
            "当前共有4组数据需要计算优化.\r\n目前已经完成1组数据\r\n平均每组完成时间9.00秒\r\n"
            "预计还需要27秒(0.01小时)完成");
  for (const char* t : {"2", "3", "4"}) pool.Open(t);
  EXPECT_EQ(TakeAll(engine).size(), 3u);
  now = 60000;  // the completion time is that of the last unfinished text
  EXPECT_EQ(engine.GetProgressText(),
            "优化已完成,共优化4组数据.\r\n平均每组完成时间2.25秒\r\n共耗时9秒(0.00小时)完成优化");
}

}  // namespace
