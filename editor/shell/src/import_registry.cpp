// The imported-indicator registry (see import_registry.h).
#include "editor/shell/import_registry.h"

// m_generatedKept is not touched here; EditorGlobals clears it itself on shutdown.
void ImportIndicatorRegistry::ImportInfo_Reset() {
  m_importText.clear();
  m_paramText.clear();
  m_policyImports.clear();
  m_activePolicyName.clear();
  m_generated.clear();
}

bool ImportIndicatorRegistry::ImportInfo_GetActiveList(std::vector<ImportRecord>& out) const {
  const auto it = m_policyImports.find(m_activePolicyName);
  if (it == m_policyImports.end()) return false;
  // An active strategy with an empty list overwrites out and returns false; an unknown one leaves
  // out as it was.
  out = it->second;
  return !out.empty();
}
