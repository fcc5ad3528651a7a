// The imported-indicator registry: the state of the multi-period indicator
// import (indicators of other periods or contracts that a strategy imports).
// The editor has one (EditorGlobals); the strategy tabs set its active
// strategy, the import code (editor/library/import_code.h) and the tab
// "多周期指标" read and write the rest. Window thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// One imported indicator of a strategy.
struct ImportRecord {
  std::string name;      // the indicator's formula name
  int cycle = 0;         // its period in seconds (300: 5 minutes)
  std::string refName;   // the identifier the strategy uses it by
  std::string params;    // "(5,10)", "无参数" or "错误"
  std::string contract;  // a contract code, or "合约和指标一致" (the strategy's own)
  bool operator==(const ImportRecord&) const = default;
};

// An indicator's input parameters (name, default value) and output lines.
struct ImportIndicatorMeta {
  std::vector<std::pair<std::string, double>> params;
  std::vector<std::string> outputs;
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
  bool ImportInfo_GetActiveList(std::vector<ImportRecord>& out) const;

  std::string m_importText;  // the last generated block
  std::string m_paramText;   // the last generated assignment line
  std::map<std::string, std::vector<ImportRecord>> m_policyImports;  // strategy -> its imports
  std::map<std::string, std::string> m_generated;                    // the generator's maps
  std::map<std::string, std::string> m_generatedKept;
  // The indicators' parameters and outputs, asked of `m_metaSource` once a name.
  std::map<std::string, ImportIndicatorMeta> m_meta;
  std::function<bool(const std::string& name, ImportIndicatorMeta& meta)> m_metaSource;

 private:
  std::string m_activePolicyName;
};
