// The engine's runners in a program: the strategy host's evaluation runners
// (`RunModalClass`), one per worker, each with its own loaded copy of the
// strategy module for the whole run, run on the engine's worker threads. The pool owns them; it does not use the
// process's runner list, so a back-test window and an optimisation never
// see each other's runners. While it has runners the pool holds the host's
// history share, so the period's bars are read once (asked of the history
// service once, not once a combination) and every combination's run is bound
// to them read-only. Its runners copy no bars into the strategy's K-line
// instance and plot no lines: no chart draws a combination, only its trades
// are read.
//
// Making a pool sets the process's heap growth step to 64 MiB
// (plat::SetHeapGrowthStep): the runners' first runs grow their threads'
// heaps side by side, and small steps queued them on the memory map.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "paramtuner/engine.h"
#include "strategyhost/policyids.h"

class RunModalClass;
class HistoryShareScope;

namespace Paramtuner {

class LocalRunnerPool final : public RunnerPool {
 public:
  LocalRunnerPool();
  ~LocalRunnerPool() override;
  LocalRunnerPool(const LocalRunnerPool&) = delete;
  LocalRunnerPool& operator=(const LocalRunnerPool&) = delete;

  void Release() override;
  bool Create(const AutoTradeParam& settings, std::string& why) override;
  // The runners made side by side on up to kMakers threads (the caller's and
  // helpers joined before it returns), their ids reserved in one write of
  // the id counter (PolicyIdTable::HoldIds: none when a block taken ahead,
  // RunnerIdsAhead, holds them); appended in order. A making
  // that throws is rethrown once all are made (those made are kept).
  int CreateRunners(const AutoTradeParam& settings, int count, std::string& why) override;
  static constexpr int kMakers = 4;
  // A runner draws two ids: its strategy's and the strategy's K-line's.
  static constexpr int kIdsPerRunner = 2;
  // The policy id of runner `index`'s strategy; -1 for no such runner.
  int PolicyId(int index) const;
  int Count() const override { return static_cast<int>(m_runners.size()); }
  std::string SetVar(int index, const std::vector<std::int32_t>& values) override;
  bool Run(int index, const std::string& start, const std::string& end, int capital, bool kLine) override;
  RunnerOutcome Outcome(int index) override;
  void RequestStopAll() override;
  // The tick day files the runners of the latest run skipped as not to be
  // had (file, what was wrong), each once, in the order first met.
  std::vector<std::pair<std::string, std::string>> SkippedFiles() const;

 private:
  RunModalClass* At(int index) const;
  // Appends a made runner whose strategy was created; false with the reason.
  bool Adopt(std::unique_ptr<RunModalClass> runner, const AutoTradeParam& settings, std::string& why);
  std::vector<std::unique_ptr<RunModalClass>> m_runners;
  std::unique_ptr<HistoryShareScope> m_share;
  std::atomic<bool> m_stopRequested{false};
  // The trading days of the last K-line range run (code, start, end), for every runner.
  std::mutex m_daysLock;
  std::string m_daysRange;
  std::size_t m_rangeDays = 0;
};

// The ids of `runners` runners reserved in one block of the installation's
// id counter on a thread of its own, while the caller goes on: the
// counter's write and sync (milliseconds to a tenth of a second on a busy
// disk) go on beside a run's set-up, and CreateRunners of at most as many
// runners then takes them from the block without a write of its own. The
// installation must be chosen before. Joined when the object goes.
class RunnerIdsAhead {
 public:
  explicit RunnerIdsAhead(int runners);

 private:
  PolicyIdsAhead m_ids;
};

}  // namespace Paramtuner
