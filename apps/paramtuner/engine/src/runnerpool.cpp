// The strategy host's evaluation runners as the engine's pool.
#include "paramtuner/runnerpool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <latch>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/memory.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"

namespace Paramtuner {

LocalRunnerPool::LocalRunnerPool() {
  // The runners' first runs start side by side, each building its series
  // (tens of MB) on its own thread's heap: grown a little at a time, every
  // growth waited for the others' page faults and they for it (a tenth of a
  // 15-runner grid's time went into that queue).
  plat::SetHeapGrowthStep(std::size_t{64} << 20);
}

LocalRunnerPool::~LocalRunnerPool() { Release(); }

RunnerIdsAhead::RunnerIdsAhead(int runners) : m_ids(runners > 0 ? LocalRunnerPool::kIdsPerRunner * runners : 0) {}

RunModalClass* LocalRunnerPool::At(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_runners.size()) return nullptr;
  return m_runners[static_cast<std::size_t>(index)].get();
}

int LocalRunnerPool::PolicyId(int index) const {
  const RunModalClass* runner = At(index);
  return runner != nullptr ? runner->PolicyId() : -1;
}

void LocalRunnerPool::Release() {
  m_runners.clear();
  m_share.reset();
  m_stopRequested = false;
  std::lock_guard guard(m_daysLock);
  m_daysRange.clear();
}

bool LocalRunnerPool::Adopt(std::unique_ptr<RunModalClass> runner, const AutoTradeParam& settings,
                            std::string& why) {
  const int id = runner->PolicyId();
  if (id < 0) {
    why = Evaluation_ModuleLoadFailure(id, settings.strPolicyModel);
    return false;
  }
  // A combination's bars and lines are drawn nowhere: only its trades are read.
  runner->SetChartBars(false);
  runner->SetPlotLines(false);
  m_runners.push_back(std::move(runner));
  if (!m_share) m_share = std::make_unique<HistoryShareScope>();
  return true;
}

bool LocalRunnerPool::Create(const AutoTradeParam& settings, std::string& why) {
  return Adopt(std::make_unique<RunModalClass>(settings), settings, why);
}

int LocalRunnerPool::CreateRunners(const AutoTradeParam& settings, int count, std::string& why) {
  if (count <= 0) return 0;
  std::vector<std::unique_ptr<RunModalClass>> made(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  std::mutex failedLock;
  std::exception_ptr failed;
  const auto make = [&] {
    for (int i; (i = next.fetch_add(1)) < count;) {
      try {
        made[static_cast<std::size_t>(i)] = std::make_unique<RunModalClass>(settings);
      } catch (...) {
        std::lock_guard guard(failedLock);
        if (!failed) failed = std::current_exception();
      }
    }
  };
  {
    // Each runner draws two ids (its strategy and the strategy's K-line): one
    // write and sync of the counter for them all (without the block each id
    // is written on its own, as ever). The helpers start as soon as the block
    // is taken: their module copies and loads go on beside its sync, and their
    // ids wait for it.
    std::latch go(1);
    std::vector<std::jthread> helpers;
    // Lets the helpers go once; also as a failed start unwinds (before they are joined).
    struct Release {
      std::latch& go;
      bool done = false;
      void operator()() {
        if (!std::exchange(done, true)) go.count_down();
      }
      ~Release() { (*this)(); }
    } release{go};
    for (int t = 1; t < std::min(count, kMakers); ++t)
      helpers.emplace_back([&] {
        go.wait();
        make();
      });
    Pm_GetPolicyIdTable().HoldIds(kIdsPerRunner * count, [&] { release(); });
    release();
    make();
  }
  int appended = 0;
  for (std::unique_ptr<RunModalClass>& runner : made) {
    if (!runner) continue;
    std::string one;
    if (Adopt(std::move(runner), settings, one))
      ++appended;
    else if (why.empty())
      why = one;
  }
  if (failed) std::rethrow_exception(failed);
  return appended;
}

std::string LocalRunnerPool::SetVar(int index, const std::vector<std::int32_t>& values) {
  RunModalClass* runner = At(index);
  if (runner == nullptr) return {};
  return runner->SetVar(std::vector<double>(values.begin(), values.end()), true);
}

bool LocalRunnerPool::Run(int index, const std::string& start, const std::string& end, int capital, bool kLine) {
  RunModalClass* runner = At(index);
  if (runner == nullptr) return false;
  if (kLine) {
    // The range's trading days, asked of the contract service by the first
    // run of the range and handed to every runner.
    const std::string range = runner->Code() + '\n' + start + '\n' + end;
    std::lock_guard guard(m_daysLock);
    if (range != m_daysRange) {
      m_rangeDays = RunModalClass::RangeDays(runner->Code(), start, end);
      m_daysRange = range;
    }
    runner->UseRangeDays(start, end, m_rangeDays);
  }
  if (!runner->Prepare(start, end, capital, kLine)) return false;
  // A stop asked for while the run was being armed would have missed it.
  if (m_stopRequested.load()) runner->RequestStop();
  runner->Handle();
  return true;
}

RunnerOutcome LocalRunnerPool::Outcome(int index) {
  RunnerOutcome outcome;
  RunModalClass* runner = At(index);
  if (runner == nullptr) return outcome;
  outcome.paramText = runner->ParamText();
  outcome.trades = std::move(runner->RefillResults());  // the pool reads a run's trades once
  outcome.complete = runner->State() == EvaluationRunState::Complete;
  if (!outcome.complete) outcome.why = runner->State() == EvaluationRunState::Stopped ? "评测被停止" : runner->StateText();
  return outcome;
}

void LocalRunnerPool::RequestStopAll() {
  // The flag first: a run armed after it sees it, one armed before hears the request.
  m_stopRequested = true;
  for (auto& runner : m_runners) runner->RequestStop();
}

std::vector<std::pair<std::string, std::string>> LocalRunnerPool::SkippedFiles() const {
  std::vector<std::pair<std::string, std::string>> files;
  std::set<std::string> seen;
  for (const auto& runner : m_runners)
    for (auto& file : runner->SkippedFiles())
      if (seen.insert(file.first).second) files.push_back(std::move(file));
  return files;
}

}  // namespace Paramtuner
