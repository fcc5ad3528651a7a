// The import registry's lists of imported indicators per strategy.
#include "strategyhost/runimport.h"

void RunImportClass::AddImport(int policyId, int index) {
  std::lock_guard host(Pm_HostLock());
  std::lock_guard guard(m_lock);
  m_imports[policyId].push_back(index);
}

void RunImportClass::ReleaseImports(int policyId) {
  std::lock_guard host(Pm_HostLock());
  std::lock_guard guard(m_lock);
  const auto it = m_imports.find(policyId);
  if (it == m_imports.end()) return;
  for (int index : it->second) Pm_ReleasePolicyFun(kImportOwnerKey, index);
  it->second.clear();
}

void RunImportClass::ReleaseAll() {
  std::lock_guard host(Pm_HostLock());
  std::lock_guard guard(m_lock);
  Pm_ReleaseOwner(kImportOwnerKey);
  m_imports.clear();
}

void RunImportClass::ClearImports(int policyId) {
  std::lock_guard host(Pm_HostLock());
  std::lock_guard guard(m_lock);
  const auto it = m_imports.find(policyId);
  if (it == m_imports.end()) return;
  for (int index : it->second) Pm_ClearImportData(kImportOwnerKey, index);
}

std::vector<int> RunImportClass::GetImports(int policyId) const {
  std::lock_guard guard(m_lock);
  const auto it = m_imports.find(policyId);
  return it == m_imports.end() ? std::vector<int>{} : it->second;
}

RunImportClass& Pm_GetRunImport() {
  static RunImportClass registry;
  return registry;
}
