// The imported-indicator registry: the state of the multi-period indicator
// import (indicators of other periods that a strategy imports). The editor
// has one (EditorGlobals); the strategy tabs set its active strategy and the
// import code of the code library reads and writes the rest. Window thread.
#pragma once

#include <map>
#include <string>
#include <vector>

// One imported indicator of a strategy.
struct ImportIndicatorRecord {
  std::string name;        // the indicator
  std::string paramText;   // one "name=value\r\n" line per input parameter
  std::string usageText;   // how the strategy uses it
  std::string importText;  // the code that imports it
};

class ImportIndicatorRegistry {
 public:
  // Empties the two working texts, the strategies' lists, the active name and
  // the first generator map; the second generator map keeps its entries.
  void ImportInfo_Reset();
  std::string ImportInfo_GetActivePolicyName() const { return m_activePolicyName; }
  void ImportInfo_SetActivePolicyName(const std::string& name) { m_activePolicyName = name; }
  // The active strategy's list into `out` when the strategy has one (true when
  // it is not empty); a strategy without a list leaves `out` as it was: false.
  bool ImportInfo_GetActiveList(std::vector<ImportIndicatorRecord>& out) const;

  std::string m_importText;  // the generator's working texts
  std::string m_paramText;
  std::map<std::string, std::vector<ImportIndicatorRecord>> m_policyImports;  // strategy -> its imports
  std::map<std::string, std::string> m_generated;                            // the generator's maps
  std::map<std::string, std::string> m_generatedKept;

 private:
  std::string m_activePolicyName;
};
