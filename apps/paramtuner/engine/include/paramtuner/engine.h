// The optimiser's engine: evaluates one strategy once for every combination
// of its parameter values on parallel evaluation runners and hands the trade
// list of every finished evaluation, one by one, to the result step.
//
// The engine talks to the runners through `RunnerPool` (the strategy host's
// runners in the programs, a fake in tests; a pool on other machines would
// sit behind the same seam). Runner i is used only by worker i.
//
// Threads: the caller's (SetCombination, StartOptimize, Stop, progress), one
// worker thread per runner for the whole run (each takes its next
// combination itself, runs it on its own thread and queues the result: no
// thread is made and no hand-over waited for between two combinations) and
// the result thread(s) (GetTradeDataLocal / WaitTradeDataLocal). The result
// lock, the range lock and the running-set lock are never held together.
//
// Each worker starts on its own consecutive range of the list; a worker
// whose range is used up takes the back half of the range with the most
// left (under the range lock), so a slow part of the grid leaves no tail.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "formula/public.h"
#include "settings/strategysettings.h"

namespace Paramtuner {

// One parameter's range; a range whose end or step is 0 stands for the
// parameter's current value.
struct ParamRange {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t step = 0;
};
// By parameter index (0-based, in the strategy's parameter order).
using ParamRanges = std::map<int, ParamRange>;

// Inclusive indexes into the combination list; `current` is the next to hand out.
struct WorkerRange {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t current = 0;
};

struct OptimizeResult {
  std::string paramText;          // the values as "%d" joined by ",", e.g. "5,20,3"
  std::vector<TradeType> trades;  // as the runner found them
  bool partial = false;           // cut short by Stop, or the run failed: the trades found so far
  std::string note;               // why, for a partial result
  std::uint64_t run = 0;          // the run it belongs to (see ParamtunerClass::Run)
};

// What a runner found in its last run.
struct RunnerOutcome {
  std::string paramText;
  std::vector<TradeType> trades;
  bool complete = false;
  std::string why;  // for a run that did not complete
};

// The evaluation runners of one run, addressed by index 0..Count()-1. The
// engine runs them on threads of its own, runner i only ever on worker i's.
class RunnerPool {
 public:
  virtual ~RunnerPool() = default;
  // Destroys every runner (none may be running) and forgets a stop request.
  virtual void Release() = 0;
  // Appends a runner for the settings; false (nothing appended) with the reason.
  virtual bool Create(const AutoTradeParam& settings, std::string& why) = 0;
  // Appends up to `count` runners for the settings, in order, and returns how
  // many; `why` gets the reason of the first that could not be made (the
  // others are still made). By default Create `count` times; a pool may make
  // them side by side. Called while no run of the pool is in progress.
  virtual int CreateRunners(const AutoTradeParam& settings, int count, std::string& why);
  virtual int Count() const = 0;
  // Sets the values into runner `index` (its strategy bound afresh); the
  // parameter text.
  virtual std::string SetVar(int index, const std::vector<std::int32_t>& values) = 0;
  // Runs runner `index` over [start, end] ("YYYYMMDD") on the calling thread
  // and returns once the run has ended; false when it did not start. A stop
  // requested since the last Release cuts it short, also one requested just
  // before it began.
  virtual bool Run(int index, const std::string& start, const std::string& end, int capital, bool kLine) = 0;
  // The last run's parameter text, trades and how it ended.
  virtual RunnerOutcome Outcome(int index) = 0;
  // Tells every run in progress, and every one begun until the next
  // Release, to end early; returns at once.
  virtual void RequestStopAll() = 0;
};

class ParamtunerClass {
 public:
  static constexpr std::uint32_t kMaxCombinations = 200000;
  using Clock = std::function<std::int64_t()>;  // a millisecond count

  // `clock` null: the steady clock.
  explicit ParamtunerClass(RunnerPool& pool, Clock clock = {});
  // Stops a run in progress.
  ~ParamtunerClass();
  ParamtunerClass(const ParamtunerClass&) = delete;
  ParamtunerClass& operator=(const ParamtunerClass&) = delete;

  // The processor count the worker count starts from (0: the system's).
  void SetProcessorCount(int count) { m_processors = count; }

  // Decides the worker count, then builds the combination list and the
  // worker ranges when the count is at most kMaxCombinations. Returns the
  // count (saturated at UINT32_MAX); a larger count builds nothing and
  // keeps the last total. A range with start > end or a step below 0 (one
  // with end and step not 0) is refused the same way: returns 0.
  std::uint32_t SetCombination(const std::vector<std::int32_t>& current, const ParamRanges& ranges,
                               bool fullWorkers, bool multiPeriod);
  // Starts a run over the list of the last SetCombination. False, with
  // LastError, when there is nothing to run, a run is in progress, or no
  // runner could be created; fewer runners than workers share the work.
  // Each start empties the queue and tags its results with a new run number;
  // the workers of a run told to stop (RequestStop) are joined here and what
  // they still deliver is dropped.
  bool StartOptimize(const AutoTradeParam& settings, const std::string& startDate, const std::string& endDate,
                     int capital, bool kLine);
  // Ends the run early: no further combination starts, every run in
  // progress is stopped and the workers are joined; the results of the
  // evaluations that were in progress reach the queue marked partial. The
  // queue is kept.
  void Stop();
  // The first half of `Stop`, returning at once: no further combination
  // starts and the runs in progress are told to end (they end cut short even
  // when they could finish before `Stop` joins them).
  void RequestStop();
  // Takes the oldest queued result and counts it; false when none is queued.
  bool GetTradeDataLocal(OptimizeResult& out);
  // The same, waiting for a result; false once the run is over and the queue empty.
  bool WaitTradeDataLocal(OptimizeResult& out);
  // The progress or completion text (lines joined by "\r\n").
  std::string GetProgressText();

  // Called on the runner's thread with every result of the current run
  // before it is queued (statistics computed in parallel, off the result thread).
  void SetResultHook(std::function<void(const OptimizeResult&)> hook) { m_hook = std::move(hook); }

  // --- state, for the window and tests ---
  int WorkerCount() const { return m_workerCount; }
  const std::vector<WorkerRange>& WorkerRanges() const { return m_ranges; }
  const std::vector<std::vector<std::int32_t>>& Combinations() const { return m_combinations; }
  int TotalCount() const { return m_total.load(); }
  int DoneCount() const { return m_done.load(); }
  bool IsRunning() const { return m_running.load(); }
  bool IsFinished() const { return m_finished.load(); }
  std::uint64_t Run() const { return m_run.load(); }
  std::string LastError() const;

  // --- the rules, usable alone ---
  // The values of one parameter (see SetCombination).
  static std::vector<std::int32_t> ValueList(const ParamRange& range, std::int32_t current);
  // Their number without building the list; 0 for a refused range.
  static std::uint64_t ValueCount(const ParamRange& range);
  // The product of the lists' lengths, saturated at UINT64_MAX (1 without parameters, 0 for a refused range).
  static std::uint64_t CountCombinations(std::size_t parameters, const ParamRanges& ranges);
  // The workers of a single-period run over `processors` (0: the system's),
  // halved unless `fullWorkers`, at least 1 (SetCombination's count, which
  // at most the combinations' count of workers take).
  static int WorkersFor(int processors, bool fullWorkers);
  // Consecutive ranges: n <= workers gives one each, else chunks of n / workers, the last takes the rest.
  static std::vector<WorkerRange> SplitRanges(int combinations, int workers);

 private:
  // A worker's thread: waits at the start gate, then runs from its first
  // combination; leaves at once when the gate gives it none (no runner).
  void GatedWorker(int worker, std::uint64_t run);
  // Lets the workers waiting at the gate go (their first combinations set).
  void OpenGate();
  void WorkerLoop(int worker, int first, std::uint64_t run);
  bool TakeNext(int worker, int& index);
  void RunOne(int worker, int index, std::uint64_t run);
  void Queue(OptimizeResult result, std::uint64_t run);
  void JoinWorkers();
  void SetError(const std::string& text);
  std::int64_t Now() const;

  RunnerPool& m_pool;
  Clock m_clock;
  int m_processors = 0;
  std::function<void(const OptimizeResult&)> m_hook;

  std::vector<std::vector<std::int32_t>> m_combinations;
  int m_workerCount = 0;
  std::vector<WorkerRange> m_ranges;  // under m_rangeLock while a run lasts

  AutoTradeParam m_settings;
  std::string m_startDate, m_endDate;
  int m_capital = 0;
  bool m_kLine = true;

  std::atomic<int> m_total{0};
  std::atomic<int> m_done{0};
  std::atomic<int> m_remaining{0};
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_finished{true};
  std::atomic<std::uint64_t> m_run{0};
  std::int64_t m_startTime = 0;
  std::int64_t m_lastProgressTime = 0;
  std::vector<std::thread> m_workers;
  std::atomic<int> m_activeWorkers{0};

  // Where a run's workers wait while its runners are made: each worker's
  // first combination, -1 for a worker without a runner.
  struct StartGate {
    std::mutex lock;
    std::condition_variable wake;
    bool open = false;
    std::vector<int> first;
  };
  StartGate m_gate;

  // The worker ranges while a run lasts.
  std::mutex m_rangeLock;

  std::mutex m_resultLock;
  std::condition_variable m_resultWake;
  std::deque<OptimizeResult> m_queue;
  bool m_settled = true;  // no result of the run can come any more (under m_resultLock)

  std::mutex m_runningLock;
  std::set<std::string> m_runningSet;

  mutable std::mutex m_errorLock;
  std::string m_error;
};

}  // namespace Paramtuner
