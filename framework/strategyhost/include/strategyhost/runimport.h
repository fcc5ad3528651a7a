// The import registry: the hidden indicator instances through which a
// strategy reads indicators of other cycles or contracts. Each strategy's
// import text ("<module>|<cycle>|<alias>|<params>[|<code>]@...") becomes one
// hidden instance per item under the registry's own owner key
// (kImportOwnerKey), bound to its own contract and cycle; the strategy reads
// their lines by alias ("<alias>@<line>", Pm_GetIndicatorValue).
//
// An import is known by its alias and the importing strategy's policy id, so
// two strategies may use one alias, each seeing only its own.
//
// The hidden instances are made when the strategy is created
// (Pm_CreateIndicator), bound again whenever the strategy is bound
// (Pm_ModifyDataToPolicy), run by Pm_UpdateImport (the history playback's
// step) and fed by Pm_UpdateImportForPolicy. Hidden instances of one contract
// and cycle share one bar store (they have one owner key). The registry's
// runs take the host lock whole, never a run's share.
//
// Lock order: the host lock before the registry's lock; every operation
// that reaches the store takes the host lock first. AddImportTick reads the
// registry under its lock but feeds the K-line stores outside it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "formula/public.h"
#include "strategyhost/host.h"

struct ImportIndicatorItem {
  std::string strIndicatorName;  // module name; "K线" imports the plain bars
  int nCycle = 0;                // seconds
  std::string strAlias;
  std::string strParams;         // "5,10"; empty: the module's defaults
  std::string strCode;           // empty: the strategy's contract
};

class RunImportClass {
 public:
  // Items of an import text; pieces of fewer than four fields are skipped,
  // the fifth field counts only in a piece of exactly five.
  static void SplitImportIndicator(const std::string& text, std::vector<ImportIndicatorItem>& out);
  // Creates the hidden instance of every item that loads; true when one did.
  bool AddIndicator(const std::vector<ImportIndicatorItem>& items, int hrType, int policyId, const std::string& kind);
  // Sets the items' parameters (only when their count is the module's) and
  // binds each to its contract (the item's, else `code`) and cycle.
  void ModifyIndicator(const std::vector<ImportIndicatorItem>& items, const std::string& code, int policyId);
  // Runs every hidden instance on a quote (history playback: its playback step).
  void UpdateImports(const TickValue& tick);
  // Feeds a tick to the K-line stores of one strategy's imports.
  void AddImportTick(int policyId, const TickValue& tick);
  // Records an imported indicator (its index under kImportOwnerKey) of a strategy.
  void AddImport(int policyId, int index);
  // Releases the strategy's imported instances and forgets their aliases,
  // lines and bindings: no value of a released instance can be read. The id
  // stays known with an empty list, so a second call releases nothing.
  void ReleaseImports(int policyId);
  // Releases every instance of the registry's owner and forgets all ids.
  void ReleaseAll();
  // Forgets everything without touching the store (the store was emptied).
  void Forget();
  // Clears what the strategy's imported instances computed (Pm_ClearImportData).
  void ClearImports(int policyId);
  // The import indexes of a strategy (empty when unknown).
  std::vector<int> GetImports(int policyId) const;
  // The value `barsBack` bars before the newest of line `line` of the
  // strategy's import `alias` ("Close", "Open", "High", "Low" of a "K线"
  // import); NaN for every miss.
  double GetImportValue(const std::string& line, int barsBack, const std::string& alias, int policyId);

 private:
  static std::string ImportKey(const std::string& alias, int policyId);
  void ForgetIndex(int index);

  mutable std::mutex m_lock;
  std::map<int, std::vector<int>> m_imports;   // importing policy id -> indexes
  std::map<std::string, int> m_indexByKey;     // "<alias>_<policy id>" -> index
  std::map<int, std::string> m_keyByIndex;
  std::map<int, std::string> m_bindings;       // index -> K-line store key
};

// The process-wide import registry.
RunImportClass& Pm_GetRunImport();
// Call-back entry 0: "<alias>@<line>", bars back, the calling strategy's policy id.
double Pm_GetIndicatorValue(const char* text, int barsBack, int policyId);
