// The import registry: hidden instances of imported indicators, their
// binding, feeding and values.
#include "strategyhost/runimport.h"

#include <cstdlib>
#include <limits>

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/tradehooks.h"
#include "marketdata/kline.h"

namespace {

constexpr int kEnvHistory = 0;
constexpr std::int64_t kImportCapital = 100000000;

// NaN compares unequal even to itself, so a caller has to test for a missing value with isnan, not
// with ==.
double Missing() { return std::numeric_limits<double>::quiet_NaN(); }

// Empty pieces are kept and the result holds at least one piece: "a||b" gives "a", "" and "b", and
// an empty text gives one empty string. Pm_GetIndicatorValue relies on this when it takes the
// first piece unchecked.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string::size_type from = 0;
  for (;;) {
    const auto at = text.find(separator, from);
    out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

}  // namespace

// The policy id keeps equal aliases of different policies apart: alias "fast" of policy 12 is
// filed as "fast_12".
std::string RunImportClass::ImportKey(const std::string& alias, int policyId) {
  return alias + "_" + std::to_string(policyId);
}

// Items are parted by '@' and their fields by '|'. "MA|5|fast|10,20@" gives one item with name MA,
// cycle 5, alias fast and parameters "10,20"; the empty piece after the '@' has a single field and
// is skipped.
void RunImportClass::SplitImportIndicator(const std::string& text, std::vector<ImportIndicatorItem>& out) {
  Log_Default("SplitImportIndicator", " 多周期指标strImportData=%s", text.c_str());
  out.clear();
  for (const std::string& piece : Split(text, '@')) {
    const std::vector<std::string> fields = Split(piece, '|');
    if (fields.size() < 4) continue;
    ImportIndicatorItem item;
    item.strIndicatorName = fields[0];
    item.nCycle = std::atoi(fields[1].c_str());
    item.strAlias = fields[2];
    item.strParams = fields[3];
    // Without a code of its own an item keeps strCode empty, and ModifyIndicator then uses the
    // code it was called with.
    if (fields.size() == 5) item.strCode = fields[4];
    out.push_back(std::move(item));
  }
}

// An item whose module is not found or whose instance cannot be created is passed over and the
// rest still go in; the result is true once at least one was added.
bool RunImportClass::AddIndicator(const std::vector<ImportIndicatorItem>& items, int hrType, int policyId,
                                  const std::string& kind) {
  // Methods here that need both locks take the host lock first and m_lock second; the opposite
  // order in a new method could deadlock against them.
  std::lock_guard host(Pm_HostLock());
  std::lock_guard guard(m_lock);
  bool any = false;
  for (const ImportIndicatorItem& item : items) {
    const std::string path = Pm_ModulePathOfName(item.strIndicatorName);
    int id = -1;
    const int index = path.empty() ? -1 : Pm_CreateIndicatorFun(kImportOwnerKey, path, hrType, kind, id);
    Log_Default("AddIndicator", "加入多周期指标 strIndicatorName=%s strDllPath=%s", item.strIndicatorName.c_str(),
                path.c_str());
    if (index < 0) continue;
    const std::string key = ImportKey(item.strAlias, policyId);
    // An alias given twice: the later import answers, the earlier is released.
    if (const auto old = m_indexByKey.find(key); old != m_indexByKey.end() && old->second != index) {
      Pm_ReleasePolicyFun(kImportOwnerKey, old->second);
      ForgetIndex(old->second);
      auto& list = m_imports[policyId];
      std::erase(list, old->second);
    }
    // The two maps mirror each other: values are looked up by key, while ForgetIndex starts from
    // the index and needs the way back.
    m_indexByKey[key] = index;
    m_keyByIndex[index] = key;
    m_imports[policyId].push_back(index);
    Pm_GetIndicatorInfo(kImportOwnerKey, index);  // describes its lines and parameters
    Log_Default("AddIndicator", "加入多周期指标 strIndicatorName=%s strDllPath=%s 成功", item.strIndicatorName.c_str(),
                path.c_str());
    any = true;
  }
  return any;
}

// Works on imports AddIndicator has already registered; an item whose alias is unknown for this
// policy is skipped.
void RunImportClass::ModifyIndicator(const std::vector<ImportIndicatorItem>& items, const std::string& code,
                                     int policyId) {
  std::lock_guard host(Pm_HostLock());
  std::lock_guard guard(m_lock);
  for (const ImportIndicatorItem& item : items) {
    const auto found = m_indexByKey.find(ImportKey(item.strAlias, policyId));
    if (found == m_indexByKey.end()) continue;
    const int index = found->second;
    if (!item.strParams.empty()) {
      Log_Default("ModifyIndicator", "设置多周期指标的参数%s", item.strParams.c_str());
      const std::vector<std::string> values = Split(item.strParams, ',');
      IndicatorInfo* block = Pm_GetIndicatorInfo(kImportOwnerKey, index);
      // Parameters are taken all together or not at all. Split keeps empty pieces, so "10," counts
      // as two values and fits an indicator with two parameters, the second becoming 0.
      if (block != nullptr && static_cast<int>(values.size()) == block->nArryParSize) {
        for (size_t i = 0; i < values.size(); ++i) block->arryPar[i].par = std::atoi(values[i].c_str());
        Pm_SetVar(kImportOwnerKey, index);
      }
      Log_Default("ModifyIndicator", "设置多周期指标的参数%s 结束", item.strParams.c_str());
    }
    const std::string& target = item.strCode.empty() ? code : item.strCode;
    const std::string klineKey =
        Pm_ModifyDataToPolicyFun(kImportOwnerKey, index, 0, target, item.nCycle, NOW_PRICE, kImportCapital);
    // An empty key leaves the earlier binding in place. AddImportTick feeds the series recorded
    // here.
    if (!klineKey.empty()) m_bindings[index] = klineKey;
  }
}

// Reaches the imports of all policies at once, since they share one owner key; the trade
// environment picks between playback and live update.
void RunImportClass::UpdateImports(const TickValue& tick) {
  if (Foundation_GetTradeEnv() != kEnvHistory)
    Pm_UpdatePolicy(kImportOwnerKey, tick);
  else
    Pm_PlayBackCalPolicy(kImportOwnerKey, tick);
}

void RunImportClass::AddImportTick(int policyId, const TickValue& tick) {
  std::vector<std::string> keys;
  {
    // The keys are collected under m_lock and the ticks added after it is released, so the
    // registry is not held during the K-line work. Imports without a binding are left out.
    std::lock_guard guard(m_lock);
    const auto it = m_imports.find(policyId);
    if (it == m_imports.end()) return;
    for (int index : it->second)
      if (const auto b = m_bindings.find(index); b != m_bindings.end()) keys.push_back(b->second);
  }
  for (const std::string& key : keys) {
    // Each series gets a fresh copy, so a change made to one cannot carry over to the next.
    TickValue copy = tick;
    Kline_AddTick(key, copy);
  }
}

// The index is listed without a key or binding: it is released and cleared with its policy, but
// GetImportValue cannot reach it by alias.
void RunImportClass::AddImport(int policyId, int index) {
  std::lock_guard host(Pm_HostLock());
  std::lock_guard guard(m_lock);
  m_imports[policyId].push_back(index);
}

// The caller holds m_lock. The index stays in m_imports for the caller to remove, because
// ReleaseImports is walking that list when it calls here.
void RunImportClass::ForgetIndex(int index) {
  if (const auto key = m_keyByIndex.find(index); key != m_keyByIndex.end()) {
    m_indexByKey.erase(key->second);
    m_keyByIndex.erase(key);
  }
  m_bindings.erase(index);
}

void RunImportClass::ReleaseImports(int policyId) {
  std::lock_guard host(Pm_HostLock());
  std::lock_guard guard(m_lock);
  const auto it = m_imports.find(policyId);
  if (it == m_imports.end()) return;
  for (int index : it->second) {
    Pm_ReleasePolicyFun(kImportOwnerKey, index);
    ForgetIndex(index);
  }
  // The policy keeps an empty list, to which later imports can be added.
  it->second.clear();
}

void RunImportClass::ReleaseAll() {
  std::lock_guard host(Pm_HostLock());
  std::lock_guard guard(m_lock);
  Pm_ReleaseOwner(kImportOwnerKey);
  m_imports.clear();
  m_indexByKey.clear();
  m_keyByIndex.clear();
  m_bindings.clear();
}

// Drops the registry's records only; unlike ReleaseAll it does not release the instances.
void RunImportClass::Forget() {
  std::lock_guard guard(m_lock);
  m_imports.clear();
  m_indexByKey.clear();
  m_keyByIndex.clear();
  m_bindings.clear();
}

void RunImportClass::ClearImports(int policyId) {
  std::lock_guard host(Pm_HostLock());
  std::lock_guard guard(m_lock);
  const auto it = m_imports.find(policyId);
  if (it == m_imports.end()) return;
  // Pm_ClearImportData takes the host lock again on this thread, so that lock has to be recursive.
  // Keys and bindings survive the clearing.
  for (int index : it->second) Pm_ClearImportData(kImportOwnerKey, index);
}

// Returns a copy, which the caller can walk after the lock is gone.
std::vector<int> RunImportClass::GetImports(int policyId) const {
  std::lock_guard guard(m_lock);
  const auto it = m_imports.find(policyId);
  return it == m_imports.end() ? std::vector<int>{} : it->second;
}

// Counts back from the newest value: with 10 values, barsBack 0 reads position 9 and barsBack 2
// reads position 7. An unknown alias or line, a negative barsBack or one beyond the series gives
// NaN. The host lock is held throughout, so ReleaseImports cannot release the instance during the
// read.
double RunImportClass::GetImportValue(const std::string& line, int barsBack, const std::string& alias, int policyId) {
  std::lock_guard host(Pm_HostLock());
  std::lock_guard guard(m_lock);
  const auto found = m_indexByKey.find(ImportKey(alias, policyId));
  if (found == m_indexByKey.end() || barsBack < 0) return Missing();
  const PolicyInstanceInfo* e = Pm_GetPolicyInfo(kImportOwnerKey, found->second);
  if (e == nullptr || e->hModule == nullptr) return Missing();
  // A pseudo instance answers from its bars, and only for these four names, spelled exactly so.
  if (e->IsPseudo()) {
    if (e->formulaDataVec.empty()) return Missing();
    const FormulaBars& bars = e->formulaDataVec.front()->KBarData;
    if (static_cast<size_t>(barsBack) >= bars.size()) return Missing();
    const TickValue& bar = bars[bars.size() - 1 - static_cast<size_t>(barsBack)];
    if (line == "Close") return bar.close;
    if (line == "Open") return bar.open;
    if (line == "High") return bar.high;
    if (line == "Low") return bar.low;
    return Missing();
  }
  const std::vector<CurveType>* series = nullptr;
  if (const IndicatorInfo* block = e->indicatorInfo) {
    for (int i = 0; i < block->nArryTargetSize && i < IndicatorInfo::kMaxTargets; ++i)
      if (line == block->arryTarget[i].name) series = block->arryTarget[i].CurveTypeVecPtr;
  }
  // The formula's own map is asked only when the described lines gave no series, either because no
  // name matched or because the match had no series pointer.
  if (series == nullptr && e->formula != nullptr) {
    const auto it = e->formula->time_Value_type_map.find(line);
    if (it != e->formula->time_Value_type_map.end()) series = &it->second;
  }
  if (series == nullptr || static_cast<size_t>(barsBack) >= series->size()) return Missing();
  return (*series)[series->size() - 1 - static_cast<size_t>(barsBack)].m_value;
}

RunImportClass& Pm_GetRunImport() {
  static RunImportClass registry;
  return registry;
}

// The text is alias, '@', line: "fast@Close" asks for line Close of alias fast. A null text is
// treated as empty, and without an '@' the line name is empty.
double Pm_GetIndicatorValue(const char* text, int barsBack, int policyId) {
  const std::vector<std::string> pieces = Split(text != nullptr ? text : "", '@');
  const std::string line = pieces.size() > 1 ? pieces[1] : std::string();
  return Pm_GetRunImport().GetImportValue(line, barsBack, pieces[0], policyId);
}
