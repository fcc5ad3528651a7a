// An instance's description block (its lines and parameters), parameter
// values into the formula, and probes that list a module's parameters and
// lines without keeping it.
#include <cstdio>

#include "foundation/indicators.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "store_state.h"

using host_detail::S;

IndicatorInfo* Pm_GetIndicatorInfo(PolicyOwnerKey key, int index) {
  std::lock_guard guard(Pm_HostLock());
  PolicyInstanceInfo* e = host_detail::Find(key, index);
  if (e == nullptr || e->indicatorInfo == nullptr) return nullptr;
  IndicatorInfo* block = e->indicatorInfo;
  // Filled once: later calls keep what windows changed since.
  if (block->name[0] != '\0') return block;
  std::snprintf(block->name, sizeof block->name, "%s", e->strName.c_str());
  std::snprintf(block->chName, sizeof block->chName, "%s", e->strName.c_str());
  Log_Default("Pm_GetIndicatorInfo", "指标名称%s", block->name);
  if (e->formula != nullptr) {
    Pm_FillIndicatorLines(*block, *e->formula, e->policyId);
    Pm_FillIndicatorParams(*block, *e->formula, Pm_ModuleFileOnDisk(e->strPolicyDll));
    if (e->exports.FormulaClear != nullptr) e->exports.FormulaClear(e->formula);
  }
  block->indicatorID = index;
  Log_Default("Pm_GetIndicatorInfo", "重新赋值 pInfo.indicatorInfo->name=%s ptr=%llx, pInfo.indicatorInfo=%p policyIndex=%d",
              block->name, static_cast<long long>(key), static_cast<void*>(block), index);
  return block;
}

void Pm_SetVar(PolicyOwnerKey key, int index) {
  // Only the owner's formula changes: a run of the owner, beside other owners' runs.
  host_detail::OwnerRun ownerRun(key);
  PolicyInstanceInfo* e = host_detail::FindLive(key, index);
  if (e == nullptr || e->IsPseudo() || e->formula == nullptr || e->indicatorInfo == nullptr) return;
  const IndicatorInfo& block = *e->indicatorInfo;
  e->formula->m_VarVec.clear();
  Log_Default("Pm_SetVar", "ptr=%llx  pInfo.indicatorInfo=%p policyIndex=%d", static_cast<long long>(key),
              static_cast<const void*>(&block), index);
  for (int i = 0; i < block.nArryParSize && i < IndicatorInfo::kMaxParams; ++i)
    e->exports.SetFormlaVar(e->formula, block.arryPar[i].par);
}

std::vector<double> Pm_GetFormulaVars(PolicyOwnerKey key, int index) {
  host_detail::OwnerRun ownerRun(key);
  PolicyInstanceInfo* e = host_detail::FindLive(key, index);
  if (e == nullptr || e->IsPseudo() || e->formula == nullptr) return {};
  return e->formula->m_VarVec;
}

void Pm_ReadFormulaParams(PolicyOwnerKey key, const std::string& path, std::vector<Parameter>& params,
                          std::vector<std::string>& lines) {
  std::lock_guard guard(Pm_HostLock());
  // A probe is never run, so it takes no id of the counter (whose every id
  // is written to its file before it is handed out): 0, no strategy's id.
  const int index = Pm_CreateIndicator(key, path, HIS_DATA, kProbeKind, 0);
  if (index < 0) return;
  if (const IndicatorInfo* block = Pm_GetIndicatorInfo(key, index)) {
    for (int i = 0; i < block->nArryParSize && i < IndicatorInfo::kMaxParams; ++i)
      params.push_back(block->arryPar[i]);
    if (path == kKlinePseudoIndicator || File_GetIndicatorNameByPath(path) == kKlinePseudoIndicator) {
      lines.insert(lines.end(), {"Close", "Open", "High", "Low"});
    } else {
      for (int i = 0; i < block->nArryTargetSize && i < IndicatorInfo::kMaxTargets; ++i) {
        const std::string name = block->arryTarget[i].name;
        if (name != "成交数据" && name != "图标") lines.push_back(name);
      }
    }
  }
  Pm_ReleasePolicy(key, index);
}

std::string Pm_GetFormulaInfoByName(const std::string& name, std::vector<Parameter>& params,
                                    std::vector<std::string>& lines) {
  const std::string path = Pm_ModulePathOfName(name);
  if (!path.empty()) Pm_ReadFormulaParams(kProbeOwnerKey, path, params, lines);
  std::string description;
  File_GetIndicatorField(name, description, CFuturesInstrumentInfo::GetUserId());
  return description;
}
