// The import registry's list of each strategy's imported indicators: the
// policy indexes, under the registry's own owner key (kImportOwnerKey), of
// the indicators a strategy imports, by the strategy's policy id.
//
// Lock order: the host lock before the registry's lock; every operation
// that reaches the store takes the host lock first.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "strategyhost/host.h"

class RunImportClass {
 public:
  // Records an imported indicator (its index under kImportOwnerKey) of a strategy.
  void AddImport(int policyId, int index);
  // Releases the strategy's imported instances and empties its list; the id
  // stays known with an empty list, so a second call releases nothing.
  void ReleaseImports(int policyId);
  // Releases every instance of the registry's owner and forgets all ids.
  void ReleaseAll();
  // Clears what the strategy's imported instances computed (Pm_ClearImportData).
  void ClearImports(int policyId);
  // The import indexes of a strategy (empty when unknown).
  std::vector<int> GetImports(int policyId) const;

 private:
  mutable std::mutex m_lock;
  std::map<int, std::vector<int>> m_imports;
};

// The process-wide import registry.
RunImportClass& Pm_GetRunImport();
