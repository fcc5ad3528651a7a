// The optimiser's engine.
#include "paramtuner/engine.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "foundation/log.h"
#include "foundation/text.h"

namespace Paramtuner {

namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

bool IsRange(const ParamRange& r) { return r.end != 0 && r.step != 0; }
bool IsRefused(const ParamRange& r) { return IsRange(r) && (r.start > r.end || r.step < 0); }

}  // namespace

int RunnerPool::CreateRunners(const AutoTradeParam& settings, int count, std::string& why) {
  int made = 0;
  for (int i = 0; i < count; ++i) {
    std::string one;
    if (Create(settings, one))
      ++made;
    else if (why.empty())
      why = one;
  }
  return made;
}

ParamtunerClass::ParamtunerClass(RunnerPool& pool, Clock clock) : m_pool(pool), m_clock(std::move(clock)) {}

ParamtunerClass::~ParamtunerClass() {
  if (!m_workers.empty() || m_running.load()) Stop();
}

std::int64_t ParamtunerClass::Now() const {
  if (m_clock) return m_clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string ParamtunerClass::LastError() const {
  std::lock_guard guard(m_errorLock);
  return m_error;
}

void ParamtunerClass::SetError(const std::string& text) {
  std::lock_guard guard(m_errorLock);
  m_error = text;
}

// --- the rules ---

std::uint64_t ParamtunerClass::ValueCount(const ParamRange& r) {
  if (!IsRange(r)) return 1;
  if (IsRefused(r)) return 0;
  const std::int64_t span = static_cast<std::int64_t>(r.end) - r.start;
  const std::uint64_t stepped = static_cast<std::uint64_t>(span / r.step) + 1;
  return stepped + (span % r.step != 0 ? 1 : 0);
}

std::vector<std::int32_t> ParamtunerClass::ValueList(const ParamRange& r, std::int32_t current) {
  if (!IsRange(r)) return {current};
  if (IsRefused(r)) return {};
  std::vector<std::int32_t> values;
  values.reserve(static_cast<std::size_t>(ValueCount(r)));
  // 64-bit steps: a value near INT32_MAX plus the step must not wrap.
  for (std::int64_t v = r.start; v <= r.end; v += r.step) values.push_back(static_cast<std::int32_t>(v));
  if (values.back() != r.end) values.push_back(r.end);
  return values;
}

std::uint64_t ParamtunerClass::CountCombinations(std::size_t parameters, const ParamRanges& ranges) {
  std::uint64_t count = 1;
  for (std::size_t i = 0; i < parameters; ++i) {
    const auto it = ranges.find(static_cast<int>(i));
    const std::uint64_t n = it == ranges.end() ? 1 : ValueCount(it->second);
    if (n == 0) return 0;
    count = count > kSaturated / n ? kSaturated : count * n;
  }
  return count;
}

std::vector<WorkerRange> ParamtunerClass::SplitRanges(int n, int w) {
  std::vector<WorkerRange> ranges;
  if (n <= 0 || w <= 0) return ranges;
  if (n <= w) {
    for (int i = 0; i < n; ++i) ranges.push_back({i, i, i});
    return ranges;
  }
  const int chunk = n / w;
  for (int i = 0; i < w; ++i) {
    const int start = i * chunk;
    const int end = i == w - 1 ? n - 1 : start + chunk - 1;
    ranges.push_back({start, end, start});
  }
  return ranges;
}

int ParamtunerClass::WorkersFor(int processors, bool fullWorkers) {
  int workers = processors > 0 ? processors : static_cast<int>(std::thread::hardware_concurrency());
  if (!fullWorkers) workers /= 2;
  return std::max(workers, 1);
}

// --- SetCombination ---

std::uint32_t ParamtunerClass::SetCombination(const std::vector<std::int32_t>& current, const ParamRanges& ranges,
                                              bool fullWorkers, bool multiPeriod) {
  const char* origin = "Paramtuner::ParamtunerClass::SetCombination";
  int workers = 1;
  if (multiPeriod) {
    Log_Default(origin, "多周期策略使用一条线程来优化");
  } else {
    workers = WorkersFor(m_processors, fullWorkers);
  }
  Log_Default(origin, "优化线程数=%d", workers);

  // The count first, from the lists' lengths: a refused or too large grid
  // builds nothing.
  const std::uint64_t count = CountCombinations(current.size(), ranges);
  if (count == 0) {
    Log_Default(origin, "参数范围无效");
    return 0;
  }
  if (count > kMaxCombinations) {
    Log_Default(origin, "组合数%llu超过%u", static_cast<unsigned long long>(count), kMaxCombinations);
    return count > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                              : static_cast<std::uint32_t>(count);
  }
  m_combinations.clear();
  m_ranges.clear();
  std::vector<std::vector<std::int32_t>> lists;
  for (std::size_t i = 0; i < current.size(); ++i) {
    const auto it = ranges.find(static_cast<int>(i));
    lists.push_back(ValueList(it == ranges.end() ? ParamRange{} : it->second, current[i]));
  }
  // The cartesian product, the first parameter varying slowest.
  m_combinations.reserve(static_cast<std::size_t>(count));
  std::vector<std::size_t> at(lists.size(), 0);
  for (std::uint64_t k = 0; k < count; ++k) {
    std::vector<std::int32_t> one(lists.size());
    for (std::size_t p = 0; p < lists.size(); ++p) one[p] = lists[p][at[p]];
    m_combinations.push_back(std::move(one));
    for (std::size_t p = lists.size(); p-- > 0;) {
      if (++at[p] < lists[p].size()) break;
      at[p] = 0;
    }
  }
  const int n = static_cast<int>(m_combinations.size());
  m_workerCount = std::min(workers, n);
  m_ranges = SplitRanges(n, workers);
  m_total = n;
  return static_cast<std::uint32_t>(n);
}

// --- a run ---

bool ParamtunerClass::StartOptimize(const AutoTradeParam& settings, const std::string& startDate,
                                    const std::string& endDate, int capital, bool kLine) {
  const char* origin = "Paramtuner::ParamtunerClass::StartOptimize";
  if (m_running.load()) {
    SetError("优化正在进行");
    return false;
  }
  if (m_combinations.empty()) {
    SetError("没有优化的数据");
    return false;
  }
  Log_Default(origin, "开始优化");
  // A new run: whatever an earlier run still delivers is dropped by its tag.
  const std::uint64_t run = m_run.fetch_add(1) + 1;
  m_startTime = Now();
  m_lastProgressTime = m_startTime;
  // The workers of a run told to stop end here (what they still deliver is dropped).
  JoinWorkers();
  {
    std::lock_guard guard(m_runningLock);
    m_runningSet.clear();
  }
  m_pool.Release();
  {
    std::lock_guard guard(m_resultLock);
    m_queue.clear();
    m_settled = false;
  }
  const int n = static_cast<int>(m_combinations.size());
  m_total = n;
  m_remaining = n;
  m_done = 0;
  m_finished = false;
  SetError({});
  // The ranges cut afresh: a worker that took over part of another's range
  // in an earlier run left its own range used up, and those ranges no longer
  // cover the list.
  m_ranges = SplitRanges(n, m_workerCount);

  m_settings = settings;
  m_startDate = startDate;
  m_endDate = endDate;
  m_capital = capital;
  m_kLine = kLine;
  // The workers' threads first, waiting at the gate: made while no run is in
  // progress, they do not queue behind the first runs' page faults for the
  // process's memory map, and they all start once the runners are made.
  {
    std::lock_guard guard(m_gate.lock);
    m_gate.open = false;
    m_gate.first.assign(static_cast<std::size_t>(m_workerCount), -1);
  }
  // A start that ends early (a runner or a thread that could not be made
  // throws) opens the gate with no first combinations: its workers leave
  // instead of waiting for ever, and Stop can join them.
  struct OpensTheGate {
    ParamtunerClass& engine;
    ~OpensTheGate() { engine.OpenGate(); }
  } opensTheGate{*this};
  for (int i = 0; i < m_workerCount; ++i) m_workers.emplace_back([this, i, run] { GatedWorker(i, run); });

  // One runner per worker.
  std::string why;
  m_pool.CreateRunners(settings, m_workerCount, why);
  const int created = m_pool.Count();
  if (created == 0) {
    SetError(why.empty() ? std::string("没有可用的评测器") : why);
    Log_Default(origin, "没有可用的评测器: %s", LastError().c_str());
    OpenGate();  // every worker leaves at once: none has a runner
    JoinWorkers();
    std::lock_guard guard(m_resultLock);
    m_settled = true;
    m_finished = true;
    return false;
  }
  if (created < m_workerCount) {
    // The runners there are share the whole list.
    Log_Default(origin, "只创建了%d个评测器(需要%d个): %s", created, m_workerCount, why.c_str());
    m_workerCount = created;
    m_ranges = SplitRanges(n, created);
  }
  m_running = true;
  m_activeWorkers = m_workerCount;
  // Each worker's first combination is the first of its own range, whichever
  // thread gets going first.
  {
    std::lock_guard guard(m_rangeLock);
    for (int i = 0; i < m_workerCount; ++i) {
      WorkerRange& r = m_ranges[static_cast<std::size_t>(i)];
      r.current = r.start + 1;
      m_gate.first[static_cast<std::size_t>(i)] = r.start;
    }
  }
  return true;  // the gate opens as the start ends
}

void ParamtunerClass::OpenGate() {
  {
    std::lock_guard guard(m_gate.lock);
    m_gate.open = true;
  }
  m_gate.wake.notify_all();
}

void ParamtunerClass::GatedWorker(int worker, std::uint64_t run) {
  int first = -1;
  {
    std::unique_lock lock(m_gate.lock);
    m_gate.wake.wait(lock, [this] { return m_gate.open; });
    first = m_gate.first[static_cast<std::size_t>(worker)];
  }
  if (first >= 0) WorkerLoop(worker, first, run);
}

bool ParamtunerClass::TakeNext(int worker, int& index) {
  WorkerRange& own = m_ranges[static_cast<std::size_t>(worker)];
  if (own.current > own.end) {
    // Its own range is used up: it takes the back half of the range with the
    // most left, so a slow part of the grid does not leave the others idle.
    // Ranges stay consecutive and never overlap.
    int from = -1;
    std::int32_t most = 0;
    for (std::size_t j = 0; j < m_ranges.size(); ++j) {
      const std::int32_t left = m_ranges[j].end - m_ranges[j].current + 1;
      if (left > most) {
        most = left;
        from = static_cast<int>(j);
      }
    }
    if (from < 0) return false;
    WorkerRange& other = m_ranges[static_cast<std::size_t>(from)];
    const std::int32_t split = other.current + most / 2;  // `other` keeps [current, split)
    own = {split, other.end, split};
    other.end = split - 1;
  }
  index = own.current++;
  return true;
}

void ParamtunerClass::WorkerLoop(int worker, int index, std::uint64_t run) {
  for (;;) {
    RunOne(worker, index, run);
    std::lock_guard guard(m_rangeLock);
    if (!m_running.load() || !TakeNext(worker, index)) break;
  }
  if (--m_activeWorkers == 0) m_finished = true;
}

void ParamtunerClass::RunOne(int worker, int index, std::uint64_t run) {
  const char* origin = "Paramtuner::ParamtunerClass::RunOptimize";
  const std::vector<std::int32_t>& values = m_combinations[static_cast<std::size_t>(index)];
  Log_Default(origin, "i=%d oneVarData.size()=%d", worker, static_cast<int>(values.size()));
  const std::string text = m_pool.SetVar(worker, values);
  Log_Default(origin, "评测 i=%d 设置参数组合=%s", worker, text.c_str());
  {
    std::lock_guard guard(m_runningLock);
    m_runningSet.insert(text);
  }
  OptimizeResult result;
  const bool ran = m_pool.Run(worker, m_startDate, m_endDate, m_capital, m_kLine);
  if (run != m_run.load()) {
    // A run that is over: never counted.
  } else if (ran) {
    RunnerOutcome outcome = m_pool.Outcome(worker);
    result.paramText = std::move(outcome.paramText);
    result.trades = std::move(outcome.trades);
    result.partial = !outcome.complete;
    result.note = std::move(outcome.why);
  } else {
    // A runner that would not start still yields a result, so the run ends.
    Log_Default(origin, "评测 i=%d 无法开始 %s", worker, text.c_str());
    result.paramText = text;
    result.partial = true;
    result.note = "评测器无法开始";
  }
  if (run == m_run.load()) Queue(std::move(result), run);
  std::lock_guard guard(m_runningLock);
  m_runningSet.erase(text);
}

void ParamtunerClass::Queue(OptimizeResult result, std::uint64_t run) {
  result.run = run;
  if (m_hook) m_hook(result);
  {
    std::lock_guard guard(m_resultLock);
    if (run != m_run.load()) return;
    m_queue.push_back(std::move(result));
  }
  m_resultWake.notify_all();
}

bool ParamtunerClass::GetTradeDataLocal(OptimizeResult& out) {
  {
    std::lock_guard guard(m_resultLock);
    if (m_queue.empty()) return false;
    out = std::move(m_queue.front());
    m_queue.pop_front();
  }
  Log_Default("GetTradeDataLocal", "获取参数%s的成交数据,交易次数=%d", out.paramText.c_str(),
              static_cast<int>(out.trades.size()));
  const int done = ++m_done;
  m_remaining = m_total.load() - done;
  if (done == m_total.load()) {
    m_running = false;
    std::size_t inWork = 0;
    {
      std::lock_guard guard(m_runningLock);
      inWork = m_runningSet.size();
    }
    Log_Default("GetTradeDataLocal", "完毕 %s 交易次数=%d 正在运行个数=%d  剩余个数=%d", out.paramText.c_str(),
                static_cast<int>(out.trades.size()), static_cast<int>(inWork), m_remaining.load());
    {
      std::lock_guard guard(m_resultLock);
      m_settled = true;
    }
    m_resultWake.notify_all();
  }
  return true;
}

bool ParamtunerClass::WaitTradeDataLocal(OptimizeResult& out) {
  {
    std::unique_lock lock(m_resultLock);
    m_resultWake.wait(lock, [this] { return !m_queue.empty() || m_settled; });
    if (m_queue.empty()) return false;
  }
  return GetTradeDataLocal(out);
}

void ParamtunerClass::JoinWorkers() {
  for (std::thread& worker : m_workers) worker.join();
  m_workers.clear();
}

void ParamtunerClass::RequestStop() {
  m_running = false;
  m_pool.RequestStopAll();
}

void ParamtunerClass::Stop() {
  Log_Default("Stop", "停止优化");
  RequestStop();
  // Every run in progress ends; its result arrives partial.
  JoinWorkers();
  m_finished = true;
  {
    std::lock_guard guard(m_resultLock);
    m_settled = true;
  }
  m_resultWake.notify_all();
}

std::string ParamtunerClass::GetProgressText() {
  const int total = m_total.load();
  const int done = m_done.load();
  if (total == 0) return "没有优化的数据";
  if (done < total) {
    m_lastProgressTime = Now();
    const std::int64_t elapsed = (m_lastProgressTime - m_startTime) / 1000;
    const double average = done > 0 ? static_cast<double>(elapsed) / done : static_cast<double>(elapsed);
    const double left = total * average - static_cast<double>(elapsed);
    return Str_Format(
        "当前共有%d组数据需要计算优化.\r\n目前已经完成%d组数据\r\n平均每组完成时间%.2f秒\r\n预计还需要%d秒(%.2f小时)完成",
        total, done, average, static_cast<int>(left), left / 3600);
  }
  const std::int64_t elapsed = (m_lastProgressTime - m_startTime) / 1000;
  return Str_Format("优化已完成,共优化%d组数据.\r\n平均每组完成时间%.2f秒\r\n共耗时%d秒(%.2f小时)完成优化", total,
                    static_cast<double>(elapsed) / done, static_cast<int>(elapsed), static_cast<double>(elapsed) / 3600);
}

}  // namespace Paramtuner
