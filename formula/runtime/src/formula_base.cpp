// FormulaBase, FormulaTemplate: containers, sharing, series and the run cycle.
#include <algorithm>

#include "formula/formula.h"
#include "platform/memory.h"

// Runs one formula over containers it reaches through pointers: the constructor aims them at its
// own members, and SetMap can aim the curves, K bars, data sources, update flag and pass record at
// another holder's. Binding, unbinding and releasing a source, like ClearSelf, first close the
// pass, because its record is built from the front source. Bound and released sources belong to
// the formula and are deleted with it. A template's run starts from Init and ends in ReturnHandle,
// which drops the indicator values GetIndicatorValue has kept meanwhile.
FormulaBase::FormulaBase()
    : formula_data_fun_class_Vec_ptr(&formula_data_fun_class_Vec),
      time_Value_type_map_ptr(&time_Value_type_map),
      kbar_type_map_ptr(&kbar_type_map),
      string_type_map_ptr(&string_type_map),
      m_isUpdate_ptr(&m_isUpdate) {}

// ClearSelf comes first because it calls Clear on the bound sources, which must still exist. The
// lists deleted here are the formula's own, not the one behind formula_data_fun_class_Vec_ptr, so
// a source must stand only once across the two.
FormulaBase::~FormulaBase() {
  ClearSelf();
  for (FormulaDataFunClass* data : formula_data_fun_class_Vec) delete data;
  formula_data_fun_class_Vec.clear();
  for (FormulaDataFunClass* data : m_unboundData) delete data;
}

void FormulaBase::SetMap(StringTypeMap1* commentary, StringTypeMap* strings, TimeValueTypeMap* curves,
                         KBarTypeMap* kbars, FormulaDataFunClassVec* data, bool* isUpdate, SysFunction* sys,
                         IconTypeVec* icons) {
  SetMap(commentary, strings, curves, kbars, data, isUpdate, sys, icons, &m_pass.own);
}

void FormulaBase::SetMap(StringTypeMap1* commentary, StringTypeMap* strings, TimeValueTypeMap* curves,
                         KBarTypeMap* kbars, FormulaDataFunClassVec* data, bool* isUpdate, SysFunction* sys,
                         IconTypeVec* icons, FormulaPass* pass) {
  time_Value_type_map_ptr = curves;
  kbar_type_map_ptr = kbars;
  // The compare has to come before the next line stores data, or the two would always be equal.
  if (data != formula_data_fun_class_Vec_ptr) m_pass.own.bars = nullptr;  // the next pass looks data source 0 up
  formula_data_fun_class_Vec_ptr = data;
  m_isUpdate_ptr = isUpdate;
  m_CommentaryMap_ptr = commentary;
  m_SysFunPtr = sys;
  m_iconTypeVecPtr = icons;
  m_pass.read = pass;
  // Called last, so an override finds the pointers above already set.
  UserSetMap(commentary, strings, curves, kbars, data, isUpdate, sys, icons, pass);
}

// Const only for the formula itself: the record written may belong to another holder, and the next
// call overwrites what the returned reference shows.
const FormulaPass& FormulaBase::FreshPass() const {
  const auto& vec = *formula_data_fun_class_Vec_ptr;
  FormulaPass& record = *m_pass.read;
  record = FormulaPass::Of(vec.empty() ? nullptr : vec.front(), *m_isUpdate_ptr, false);
  return record;
}

void FormulaBase::KDataBind(FormulaDataFunClass* data) {
  m_pass.Close();
  formula_data_fun_class_Vec.push_back(data);
}

// Hands the source back without deleting it, so the caller has to free it. An unknown source
// changes nothing but the closed pass.
void FormulaBase::KDataUBind(FormulaDataFunClass* data) {
  m_pass.Close();
  auto it = std::find(formula_data_fun_class_Vec.begin(), formula_data_fun_class_Vec.end(), data);
  if (it != formula_data_fun_class_Vec.end()) formula_data_fun_class_Vec.erase(it);
}

// Takes the source off the list but keeps it alive until the destructor. Later sources move down
// one index. A second release finds nothing and returns, so no source is queued for deletion
// twice.
void FormulaBase::ReleaseData(FormulaDataFunClass* data) {
  m_pass.Close();
  auto it = std::find(formula_data_fun_class_Vec.begin(), formula_data_fun_class_Vec.end(), data);
  if (it == formula_data_fun_class_Vec.end()) return;
  formula_data_fun_class_Vec.erase(it);
  if (data != nullptr) m_unboundData.push_back(data);
}

void FormulaBase::SetInitMoney(double money) {
  m_initMoney = money;
  m_useMoney = money;
}

// Offsets count back from the newest text: with 5 texts, 0 reads index 4, 4 reads index 0, and 5
// gives an empty String.
String FormulaBase::Ns(const StringSeries& s, int offset) const {
  if (offset < 0 || static_cast<size_t>(offset) >= s.size()) return String();
  return s[s.size() - static_cast<size_t>(offset) - 1];
}

String FormulaBase::NsRight(const StringSeries& s, int offset) const { return Ns(s, offset); }

// A write outside the series lands in one shared member and never grows the series; a later
// reference to that member shows the last such write.
String& FormulaBase::NsLeft(StringSeries& s, int offset) {
  if (offset < 0 || static_cast<size_t>(offset) >= s.size()) return m_stringSink;
  return s[s.size() - static_cast<size_t>(offset) - 1];
}

void FormulaBase::ClearSelf() {
  m_pass.Close();
  for (FormulaDataFunClass* data : formula_data_fun_class_Vec) {
    if (data != nullptr) data->Clear();
  }
  m_isUpdate = false;
  // Swapping with a temporary gives the memory back, which clear() need not do; the names stay as
  // keys in the map.
  for (auto& [name, points] : time_Value_type_map) TimeValueTypeVec().swap(points);
  for (auto& [name, bars] : kbar_type_map) KBarTypeVec().swap(bars);
  for (auto& [name, texts] : string_type_map) StringTypeVec().swap(texts);
  m_useMoney = m_initMoney;
  m_logicPositionLongCount = 0;
  m_logicPositionShortCount = 0;
  m_dModalLongPositionAvgPrice = 0;
  m_dModalShortPositionAvgPrice = 0;
  m_tradeDataVec.clear();
  m_positionSerial = 0;
  m_exitRuleBest.clear();
  m_iconTypeVec.clear();
  m_plotLines.clear();
  m_plotNext = 0;
  m_plotSpill = nullptr;
  m_lastClearRequest = -1;
}

FormulaTemplate::~FormulaTemplate() = default;

FunTemplate::~FunTemplate() = default;

void FormulaTemplate::Init(void* sysFunction) {
  m_plotLines.clear();
  m_plotNext = 0;
  m_SysFunPtr = static_cast<SysFunction*>(sysFunction);
  SetMap(&m_CommentaryMap, &string_type_map, &time_Value_type_map, &kbar_type_map, &formula_data_fun_class_Vec,
         &m_isUpdate, m_SysFunPtr, &m_iconTypeVec);
}

// The turn count is refilled before anything can return or throw. The cut mark is stored before
// the throw, so it is already set while the stack unwinds.
void FormulaBase::LoopLook() {
  m_loopTurnsLeft = kLoopTurnsPerLook;
  FormulaStopRequest* stop = Data(0).m_stopRequest;
  if (stop == nullptr || !stop->asked.load(std::memory_order_relaxed)) return;
  stop->cut.store(true);
  throw FormulaStopped{};
}

void FormulaTemplate::ReturnHandle() {
  // ClearPosition does nothing while both closing windows are off.
  const FormulaAutoTradeParam& p = m_formulaAutoTradeParam;
  if (p.isCloseEveryDay || p.isCloseEndDay) ClearPosition();
  if (!m_fomulaQueue.empty()) m_fomulaQueue.clear();
}

// Each name and bar is asked for once until ReturnHandle empties the queue. The unnamed last
// argument is not part of the key, and an m_Infinite kept for want of a SysFunction is repeated
// too.
Numeric FormulaTemplate::GetIndicatorValue(const std::string& name, int bar, int) {
  auto& byBar = m_fomulaQueue[name];
  auto it = byBar.find(bar);
  if (it != byBar.end()) return it->second;
  const Numeric v = m_SysFunPtr != nullptr ? m_SysFunPtr->GetIndicatorValue(name, bar, static_cast<int>(m_PolicyId))
                                           : m_Infinite;
  byBar.emplace(bar, v);
  return v;
}

void Formula_PrefaultRoom(void* data, std::size_t bytes) {
  // A thousand pages or more: one call then saves a thousand faults.
  constexpr std::size_t kLeast = std::size_t{4} << 20;
  // The limit is 4194304 bytes, or 1024 pages of 4 KiB; smaller rooms are left to fault in as they
  // are touched.
  if (bytes >= kLeast) plat::PrefaultForWrite(data, bytes);
}
