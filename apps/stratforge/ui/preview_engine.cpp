/*
 * Computes what the preview chart shows: it creates a bar series, indicators and a strategy in the
 * policy host, binds them to one code and cycle, and runs them over history. LoadStrategy comes
 * first, as it fills the instance list, the value-text lookup and the parameter links that Rebind,
 * SetParam and Recompute work on. The instances belong to one owner key and live until the next
 * load or the engine's end. LoadStrategy and Recompute report through a PreviewStepResult.
 * PreviewLoader is a separate queue that runs posted steps one after another on its own thread.
 */
#include "preview_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/log.h"
#include "settings/strategysettings.h"
#include "strategyhost/hostlock.h"

PreviewEngine::PreviewEngine() : m_owner(Pm_NewOwnerKey()) {}

PreviewEngine::~PreviewEngine() { ReleaseAll(); }

// The lookup and m_strategyInfo point at the same instances as m_instances, so all of them are
// dropped together; one left behind would dangle. The owner key stays, and the sub-window count
// restarts for the next load.
void PreviewEngine::ReleaseAll() {
  for (IndicatorInfo* info : m_instances) Pm_ReleasePolicy(m_owner, info->indicatorID);
  m_instances.clear();
  m_byValueText.clear();
  m_strategyInfo = nullptr;
  m_paramLinks.clear();
  m_subWindowCount = 0;
}

// Gives null when the name is not in the catalogue, the host refuses, or no info can be had. Only
// a complete instance enters m_instances, so callers just skip a null.
IndicatorInfo* PreviewEngine::Create(const std::string& name, const std::vector<IndicatorEntry>& catalogue) {
  const std::optional<PreviewModule> module = Preview_FindModule(name, catalogue);
  if (!module) {
    Log_Default("CDlgPreViewKline::CreateInstance", "%s 不在指标列表中\n", name.c_str());
    return nullptr;
  }
  const bool kline = name == kKlinePseudoIndicator;
  const int index = kline ? Pm_CreateIndicator(m_owner, kKlinePseudoIndicator, HIS_DATA, kKlinePseudoIndicator, -1)
                          : Pm_CreateIndicator(m_owner, module->path, HIS_DATA, "", -1);
  if (index < 0) {
    Log_Default("CDlgPreViewKline::CreateInstance", "%s 建立失败 (%d)\n", name.c_str(), index);
    return nullptr;
  }
  if (!kline) Pm_SetPolicyAutoFilterTime(m_owner, index, AutoTradeParam{});
  IndicatorInfo* info = Pm_GetIndicatorInfo(m_owner, index);
  if (info == nullptr) {
    // The index is not yet in m_instances, so ReleaseAll would never reach it; it has to be
    // released here.
    Pm_ReleasePolicy(m_owner, index);
    return nullptr;
  }
  info->indicatorID = index;
  info->ownerKey = m_owner;
  // The chart and the styles know an instance by the name it was made by.
  std::snprintf(info->chName, sizeof info->chName, "%s", name.c_str());
  info->numShowRect = Preview_ShowRect(module->isMain, m_subWindowCount);
  Preview_ApplyLineStyles(*info);
  m_instances.push_back(info);
  return info;
}

// Passes the engine's current code and cycle to one instance. Needed after creation, after a
// change of code or cycle, and after each parameter change, there following Pm_SetVar.
void PreviewEngine::Bind(IndicatorInfo& info) {
  info.valCycle = static_cast<unsigned>(m_cycleCount);
  info.unitCycle = static_cast<unsigned>(m_cycleUnit);
  Pm_ModifyDataToPolicy(m_owner, info.indicatorID, 0, m_code, Preview_PeriodSeconds(m_cycleCount, m_cycleUnit),
                        kPreviewPriceType, kPreviewCapital);
}

void PreviewEngine::LoadStrategy(const Load& load, PreviewStepResult& out) {
  ReleaseAll();
  m_code = load.code;
  m_cycleCount = load.cycleCount;
  m_cycleUnit = load.cycleUnit;
  // Created first so that it stands at the front of m_instances, where Recompute looks for the bar
  // series.
  if (IndicatorInfo* kline = Create(kKlinePseudoIndicator, load.catalogue)) Bind(*kline);
  for (const auto& [call, value] : load.indicatorMap) {
    const auto [name, text] = Preview_SplitMapValue(value);
    IndicatorInfo* info = Create(name, load.catalogue);
    if (info == nullptr) continue;
    const std::vector<int> values = Preview_MapParams(text);
    // Bounded by both counts: five values for an indicator with three parameters write the first
    // three, while two values leave the third parameter as it was created.
    for (std::size_t i = 0; i < values.size() && static_cast<int>(i) < info->nArryParSize; ++i)
      info->arryPar[i].par = values[i];
    Pm_SetVar(m_owner, info->indicatorID);
    Bind(*info);
    // Reached only for instances that were made, so a skipped indicator has no entry and no
    // strategy parameter is linked to it. If two calls share a value text, both instances stay and
    // the entry names the later one.
    m_byValueText[value] = info;
  }
  // Comes after the indicators because the parameter links below are tested against the lookup
  // they filled.
  m_strategyInfo = load.strategy.empty() ? nullptr : Create(load.strategy, load.catalogue);
  if (m_strategyInfo) {
    // The chart's title shows the strategy by the name its user gave it, not by its module's.
    const std::optional<PreviewModule> module = Preview_FindModule(load.strategy, load.catalogue);
    if (module && !module->displayName.empty())
      std::snprintf(m_strategyInfo->chName, sizeof m_strategyInfo->chName, "%s", module->displayName.c_str());
    Bind(*m_strategyInfo);
    const std::vector<Parameter> params(m_strategyInfo->arryPar,
                                        m_strategyInfo->arryPar + std::min(m_strategyInfo->nArryParSize,
                                                                           IndicatorInfo::kMaxParams));
    m_paramLinks = Preview_ParamLinks(params, load.indicatorMap,
                                      [this](const std::string& v) { return m_byValueText.count(v) > 0; });
    out.params = params;
  }
  out.loaded = true;
  // These are the engine's own instance pointers; the next LoadStrategy releases them, so the
  // receiver must let go of them by then.
  out.attach = m_instances;
  out.hasStrategy = m_strategyInfo != nullptr;
}

void PreviewEngine::Rebind(const std::string& code, int cycleCount, int cycleUnit) {
  m_code = code;
  m_cycleCount = cycleCount;
  m_cycleUnit = cycleUnit;
  for (IndicatorInfo* info : m_instances) Bind(*info);
}

// Rows count from 0: with four parameters 0 to 3 are accepted, and anything else is ignored, as is
// a call without a strategy. A parameter linked to an indicator is written to both, so the drawn
// line and the strategy keep using the same value.
void PreviewEngine::SetParam(int row, int value) {
  if (m_strategyInfo == nullptr || row < 0 || row >= m_strategyInfo->nArryParSize) return;
  const std::vector<Parameter> params(m_strategyInfo->arryPar, m_strategyInfo->arryPar + m_strategyInfo->nArryParSize);
  const PreviewParamEdit edit = Preview_EditTarget(params, row, m_paramLinks, [this](const std::string& v) {
    const auto it = m_byValueText.find(v);
    return it == m_byValueText.end() ? 0 : it->second->nArryParSize;
  });
  if (edit.linkedValueText) {
    IndicatorInfo* linked = m_byValueText.at(*edit.linkedValueText);
    linked->arryPar[edit.linkedIndex].par = value;
    Pm_SetVar(m_owner, linked->indicatorID);
    Bind(*linked);
  }
  m_strategyInfo->arryPar[row].par = value;
  Pm_SetVar(m_owner, m_strategyInfo->indicatorID);
  Bind(*m_strategyInfo);
}

void PreviewEngine::ClearData() { Pm_ClearData(m_owner, false, 0); }

void PreviewEngine::Recompute(std::int64_t endTime, PreviewStepResult& out) {
  // The host refuses an owner holding too many bars (and answers -1, as it
  // does for a series without bars): told apart by the count before.
  out.refused = !m_instances.empty() && Pm_GetBarCount(m_owner) >= kMaxShownBars;
  if (!out.refused) Pm_UseHisCalPolicyFromKbarNum(m_owner, endTime, kPreviewBars, HIS_DATA);
  // Left false on a refusal, so the receiver gets one reason and not two.
  out.noBars = !out.refused && Pm_GetBarCount(m_owner) <= 0;
  out.endTime = endTime;
  out.bars = 0;
  out.firstBar = out.lastBar = 0;
  // The name is tested because another instance is at the front when the bar series could not be
  // created; bars then stays 0. This part also runs after a refusal and reports the bars the
  // series still holds.
  if (!m_instances.empty() && std::strcmp(m_instances.front()->chName, kKlinePseudoIndicator) == 0) {
    // The host fills the series on this thread; the chart reads it under the host's lock.
    Pm_Lock();
    if (const std::vector<TickValue>* series = m_instances.front()->arryTarget[0].KBarTypeVecPtr;
        series != nullptr && !series->empty()) {
      out.bars = static_cast<int>(series->size());
      out.firstBar = series->front().tradeTime;
      out.lastBar = series->back().tradeTime;
    }
    Pm_Unlock();
  }
  out.trades.clear();
  // The strategy's own trades; none when the host refused the recomputation
  // (nothing stale) or there is no strategy.
  if (!out.refused && m_strategyInfo != nullptr) Pm_GetPolicyDataText(m_owner, m_strategyInfo->indicatorID, out.trades);
  if (m_strategyInfo != nullptr) {
    out.hasStrategy = true;
    out.params.assign(m_strategyInfo->arryPar, m_strategyInfo->arryPar + m_strategyInfo->nArryParSize);
  }
}

// ---- PreviewLoader ----

PreviewLoader::PreviewLoader() : m_thread([this] { Run(); }) {}

// Steps not yet started are thrown away, but join waits for the one that is running. The stop flag
// is set under the mutex so the waiting thread cannot miss it. A step must not destroy its own
// loader, since a thread cannot join itself.
PreviewLoader::~PreviewLoader() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    m_steps.clear();
  }
  m_wake.notify_all();
  m_thread.join();
}

void PreviewLoader::Post(std::function<void()> step) {
  {
    std::lock_guard lock(m_mutex);
    m_steps.push_back(std::move(step));
    // Counted under the same lock as the push, so the thread cannot finish a step before it has
    // been counted.
    ++m_pending;
  }
  m_wake.notify_one();
}

// Includes the step being run, which has already left the queue: with three posted and the first
// at work, the queue holds two and this gives 3.
int PreviewLoader::Pending() const {
  std::lock_guard lock(m_mutex);
  return m_pending;
}

void PreviewLoader::Run() {
  for (;;) {
    std::function<void()> step;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stop || !m_steps.empty(); });
      // Tested before the queue is touched, so a stop wins over waiting steps.
      if (m_stop) return;
      step = std::move(m_steps.front());
      m_steps.pop_front();
    }
    // Run without the lock, so Post and Pending do not wait for a long step and a step may post
    // another. It must not throw: an exception leaving the thread ends the program.
    step();
    std::lock_guard lock(m_mutex);
    --m_pending;
  }
}
