// The store's process-wide state, shared by the host's source files.
#pragma once

#include <atomic>
#include <deque>
#include <map>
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
// The entry at a position (null when absent); the live entry (null for an empty slot).
PolicyInstanceInfo* Find(PolicyOwnerKey key, int index);
PolicyInstanceInfo* FindLive(PolicyOwnerKey key, int index);
// New bars of a record's series into the record (a bar replaces the last
// while the inserted flag is 0, else it is appended), then one run per bar
// with `tick` as the latest tick.
// Empties the bars of an instance's records; with `clearStores` also the
// stores of a history instance.
void ClearRecords(PolicyInstanceInfo& e, bool clearStores);
void TakeNewBars(PolicyInstanceInfo& e, FormulaDataFunClass& record, std::vector<TickValue>& bars,
                 const TickValue& tick, bool tickSeries);

}  // namespace host_detail
