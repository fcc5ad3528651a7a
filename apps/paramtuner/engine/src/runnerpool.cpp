// The strategy host's evaluation runners as the engine's pool.
#include "paramtuner/runnerpool.h"

#include <utility>

#include "platform/memory.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"

namespace Paramtuner {

LocalRunnerPool::LocalRunnerPool() {
  // The runners' first runs start side by side, each building its series
  // (tens of MB) on its own thread's heap: grown a little at a time, every
  // growth waited for the others' page faults and they for it (a tenth of a
  // 15-runner grid's time went into that queue).
  plat::SetHeapGrowthStep(std::size_t{64} << 20);
}

LocalRunnerPool::~LocalRunnerPool() { Release(); }

RunModalClass* LocalRunnerPool::At(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_runners.size()) return nullptr;
  return m_runners[static_cast<std::size_t>(index)].get();
}

void LocalRunnerPool::Release() {
  m_runners.clear();
  m_share.reset();
  m_stopRequested = false;
}

bool LocalRunnerPool::Create(const AutoTradeParam& settings, std::string& why) {
  auto runner = std::make_unique<RunModalClass>(settings);
  const int id = runner->PolicyId();
  if (id < 0) {
    why = id == -2 ? "策略 " + settings.strPolicyModel + " 的模块由其他版本的编译引擎生成, 无法加载"
                   : "策略 " + settings.strPolicyModel + " 的模块无法加载";
    return false;
  }
  // A combination's bars and lines are drawn nowhere: only its trades are read.
  runner->SetChartBars(false);
  runner->SetPlotLines(false);
  m_runners.push_back(std::move(runner));
  if (!m_share) m_share = std::make_unique<HistoryShareScope>();
  return true;
}

std::string LocalRunnerPool::SetVar(int index, const std::vector<std::int32_t>& values) {
  RunModalClass* runner = At(index);
  if (runner == nullptr) return {};
  return runner->SetVar(std::vector<double>(values.begin(), values.end()), true);
}

bool LocalRunnerPool::Run(int index, const std::string& start, const std::string& end, int capital, bool kLine) {
  RunModalClass* runner = At(index);
  if (runner == nullptr || !runner->Prepare(start, end, capital, kLine)) return false;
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

}  // namespace Paramtuner
