// The store's process-wide state, shared by the host's source files.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "strategyhost/host.h"

namespace host_detail {

struct HostStore {
  HostStore();
  // Both guarded by the host lock.
  std::map<PolicyOwnerKey, std::deque<PolicyInstanceInfo>> instanceMap;
  std::map<PolicyOwnerKey, std::vector<int>> runListMap;  // live indexes in creation order
  // Counts the changes of the two maps' owners and run lists (each made under
  // the whole lock): an owner found with nothing to run stays so while it is
  // unchanged (`RunListsChanged`).
  std::atomic<std::uint64_t> runListsChanged{0};
  std::string prefix = "main";
  std::string copyFolder;
  // Modules of this process only (a back-test of a module file or a script
  // built on the fly): name -> absolute module path.
  std::map<std::string, std::string> runModules;
  SysFunction bridge;
  std::atomic<TradeOrderFun> tradeOrder{nullptr};
  std::atomic<TradeHandleFun> tradeHandle{nullptr};
  std::atomic<TradeQueryFun> tradeQuery{nullptr};
  // Owner keys start above the host's fixed keys.
  PolicyOwnerKey nextOwnerKey = PolicyOwnerKey{1} << 24;
  std::atomic<bool> exiting{false};
  std::recursive_mutex modalLock;
};

HostStore& S();
// After a change of the store's owners or run lists, under the whole lock.
inline void RunListsChanged() { S().runListsChanged.fetch_add(1, std::memory_order_release); }

// A run of one owner's formulas: the host lock shared and the owner's run
// lock, so runs of other owners go on beside it (strategyhost/hostlock.h).
// The import registry's instances are read by every strategy's call-backs:
// its runs take the host lock whole (a call-back section inside a run), as
// does a run of another owner asked for inside a run.
class OwnerRun {
 public:
  explicit OwnerRun(PolicyOwnerKey key);
  ~OwnerRun();
  OwnerRun(const OwnerRun&) = delete;
  OwnerRun& operator=(const OwnerRun&) = delete;

 private:
  bool m_whole;
  PolicyOwnerKey m_outer = 0;
  // The owner's run lock, kept alive by the thread's held run lock (which
  // no run of this thread replaces while this one lives).
  std::recursive_mutex* m_lock = nullptr;
};
// Forgets the owners' run locks (the host lock held whole, outside any run).
void ForgetOwnerLocks();
// The entry at a position (null when absent); the live entry (null for an empty slot).
PolicyInstanceInfo* Find(PolicyOwnerKey key, int index);
PolicyInstanceInfo* FindLive(PolicyOwnerKey key, int index);
// While a HistoryShareScope lives (an optimiser run), the files a history
// request of a period (owner left out) was answered with: the runners, which load the
// same period for every combination, ask the history service once, and the
// files they bind to stay the ones the shared series was read from.
// An empty answer is never held.
bool HeldHistoryAnswer(const std::string& request, std::vector<std::string>& files);
void HoldHistoryAnswer(const std::string& request, const std::vector<std::string>& files);
// Empties the bars of an instance's records; with `clearStores` also the
// stores of a history instance.
void ClearRecords(PolicyInstanceInfo& e, bool clearStores);
// New bars of a record's series into the record (a bar replaces the last
// while the inserted flag is 0, else it is appended), then one run per bar
// with `tick` as the latest tick.
void TakeNewBars(PolicyInstanceInfo& e, FormulaDataFunClass& record, std::vector<TickValue>& bars,
                 const TickValue& tick, bool tickSeries);

// A recomputation of one instance over all bars, in two steps. The first
// runs in the owner's run: the reset hook, the checks and the instance's
// state cleared; null when there is nothing to compute (the result 0). The
// second computes and gives the last bar's time (-1 without bars). For an
// instance without a formula (`RecomputeCopiesOnly`: the K-line) it only
// copies the store's bars into the instance's own records, touching nothing
// else of the host, so it may run on another thread beside the owner's other
// instances while the owner's run lasts (`beside`: its copy then faults its
// pages in as it writes them, which takes no lock of the memory map that the
// run's own allocations would wait for).
PolicyInstanceInfo* BeginRecompute(PolicyOwnerKey key, int index, int hrType);
double FinishRecompute(PolicyInstanceInfo& e, bool beside = false);
bool RecomputeCopiesOnly(const PolicyInstanceInfo& e);

}  // namespace host_detail
