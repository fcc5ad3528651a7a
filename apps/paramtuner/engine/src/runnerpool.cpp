// The strategy host's evaluation runners as the engine's pool.
#include "paramtuner/runnerpool.h"

#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"

namespace Paramtuner {

LocalRunnerPool::LocalRunnerPool() = default;

LocalRunnerPool::~LocalRunnerPool() { Release(); }

RunModalClass* LocalRunnerPool::At(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_runners.size()) return nullptr;
  return m_runners[static_cast<std::size_t>(index)].get();
}

void LocalRunnerPool::Release() {
  // Each runner stops and joins its worker as it is destroyed.
  m_runners.clear();
  m_share.reset();
}

bool LocalRunnerPool::Create(const AutoTradeParam& settings, std::string& why) {
  auto runner = std::make_unique<RunModalClass>(settings);
  const int id = runner->PolicyId();
  if (id < 0) {
    why = id == -2 ? "策略 " + settings.strPolicyModel + " 的模块由其他版本的编译引擎生成, 无法加载"
                   : "策略 " + settings.strPolicyModel + " 的模块无法加载";
    return false;
  }
  runner->SetChartBars(false);  // a combination's bars are drawn nowhere
  m_runners.push_back(std::move(runner));
  if (!m_share) m_share = std::make_unique<HistoryShareScope>();
  return true;
}

std::string LocalRunnerPool::SetVar(int index, const std::vector<std::int32_t>& values) {
  RunModalClass* runner = At(index);
  if (runner == nullptr) return {};
  runner->Wait();  // the last run's thread has ended (its end call-back included)
  return runner->SetVar(std::vector<double>(values.begin(), values.end()), true);
}

bool LocalRunnerPool::Start(int index, const std::string& start, const std::string& end, int capital, bool kLine,
                            std::function<void()> done) {
  RunModalClass* runner = At(index);
  if (runner == nullptr) return false;
  runner->Wait();
  runner->SetEndCallback([done = std::move(done)](int) { done(); }, index);
  return runner->Start(start, end, capital, kLine);
}

RunnerOutcome LocalRunnerPool::Outcome(int index) {
  RunnerOutcome outcome;
  RunModalClass* runner = At(index);
  if (runner == nullptr) return outcome;
  outcome.paramText = runner->ParamText();
  outcome.trades = runner->RefillResults();
  outcome.complete = runner->State() == EvaluationRunState::Complete;
  if (!outcome.complete) outcome.why = runner->State() == EvaluationRunState::Stopped ? "评测被停止" : runner->StateText();
  return outcome;
}

void LocalRunnerPool::StopAll() {
  RequestStopAll();  // all at once, then each joined
  for (auto& runner : m_runners) runner->Stop();
}

void LocalRunnerPool::RequestStopAll() {
  for (auto& runner : m_runners) runner->RequestStop();
}

}  // namespace Paramtuner
