// Binding instances to series of bars, moving them to other series, the
// automatic-trading settings of a formula, and the live update: new bars of
// the K-line (or tick) store into the bound record, then Execute.
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"
#include "marketdata/tickstore.h"
#include "store_state.h"
#include "strategyhost/policyids.h"
#include "strategyhost/runimport.h"

using host_detail::S;

namespace {

// The view points into the tick's own array, so it must not outlive the tick. The length is
// bounded by the array size, which keeps a code that fills the array without a closing zero
// readable.
std::string_view TickCode(const TickValue& tick) {
  return {tick.instrumentCode, ::strnlen(tick.instrumentCode, sizeof tick.instrumentCode)};
}

// Giving up the old contract and taking the new one both go through this, so the two calls name
// the same kind of subscriber.
int SubscriptionType(const PolicyInstanceInfo& e) { return e.policyType == 1 ? SUB_MODAL : SUB_POLICY; }

// A tick series takes the price its price type names as the bar's close.
void SetTickPrice(const FormulaDataFunClass& record, TickValue& bar) {
  // A cycle of 0 marks a tick series; K-line bars keep the close their store gave them. Price
  // types without a case here also leave the close as it came.
  if (record.m_dlt != 0) return;
  switch (record.m_priceType) {
    case SELL_PRICE: bar.close = bar.sellPrice; break;
    case BUY_PRICE: bar.close = bar.buyPrice; break;
    case NOW_VOL: bar.close = bar.volume; break;
    case SELL_VOL: bar.close = bar.sellVolume; break;
    case BUY_VOL: bar.close = bar.buyVolume; break;
    default: break;
  }
}

// A quote as the next record of a tick series: its volume the lots traded
// since the series' previous quote (a quote carries the day's running total,
// which starts again with a new day); the series' first quote traded 0.
TickValue TickRecordOf(FormulaDataFunClass& record, const TickValue& tick) {
  // With a previous total of 1200, a quote of 1250 becomes a record of 50 lots. If the next quote
  // says 30, the difference is -1220, so the total has started again and 30 itself is taken. The
  // difference must be worked out before m_tv is replaced, because m_tv still holds the previous
  // quote's running total.
  TickValue next = tick;
  const double traded = tick.volume - record.m_tv.volume;
  next.volume = record.KBarData.empty() ? 0 : traded >= 0 ? traded : tick.volume;
  record.m_tv = tick;
  return next;
}

// Reused per thread: the live path allocates nothing once warm.
std::vector<TickValue>& NewBars() {
  // A second call on the same thread empties the vector an earlier caller still refers to, so each
  // instance's bars must be used up before the next instance asks for its own. Clearing keeps the
  // capacity, which is what spares the allocation.
  thread_local std::vector<TickValue> bars;
  bars.clear();
  return bars;
}

}  // namespace

namespace host_detail {

// Merges the bars into the record one at a time and runs the formula after each, so a formula that
// has fallen behind by three bars is executed three times and sees each of them as the newest in
// turn. Both live paths, Pm_UpdatePolicy and Pm_UpdatePolicyOfKey, end here, and the caller holds
// the lock that covers the instance.
void TakeNewBars(PolicyInstanceInfo& e, FormulaDataFunClass& record, std::vector<TickValue>& bars,
                 const TickValue& tick, bool tickSeries) {
  for (TickValue& bar : bars) {
    // While m_IsInsertOneBar is false the incoming bar is a newer state of the last one and
    // replaces it, so the series keeps its length; otherwise it is appended and the flag set. An
    // empty series has no last bar to replace and appends whatever the flag says.
    if (!record.m_IsInsertOneBar && !record.KBarData.empty()) {
      record.KBarData.MutableBack() = bar;
    } else {
      if (tickSeries) SetTickPrice(record, bar);
      record.KBarData.push_back(bar);
      record.m_IsInsertOneBar = true;
      if (tickSeries) Sys_DebugTrace(">>>>>>>>插入pi.formulaDataVec[0]->KBarData.size=%zu", record.KBarData.size());
    }
    // An instance without a formula or an Execute entry just collects the bars. For the others
    // m_tv gets the raw quote rather than the bar, since TickRecordOf later subtracts that running
    // total.
    if (e.exports.Execute != nullptr && e.formula != nullptr) {
      record.m_tv = tick;
      e.exports.Execute(e.formula);
    }
  }
}

}  // namespace host_detail

// Adds one more series to an instance and returns its position in formulaDataVec, the number
// Pm_ModifyDataToPolicyFun later takes as `position`; the first series bound gets 0. The result is
// -1 when the instance is not live or its module refuses the record.
int Pm_BindData(PolicyOwnerKey key, int index, const std::string& code, int cycle, int priceType) {
  std::lock_guard guard(Pm_HostLock());
  PolicyInstanceInfo* e = host_detail::FindLive(key, index);
  if (e == nullptr) return -1;
  FormulaDataFunClass local;
  local.SetInfo(code, cycle, static_cast<PRICE_TYPE>(priceType), nullptr);
  // A tick series takes no reference in the K-line store, so its handle stays empty.
  if (cycle != 0)
    local.m_kDataHandle = Kline_AddKLine(code, cycle, priceType, e->hrType, File_GetSystemType(), key);
  if (e->IsPseudo()) {
    // A pseudo instance has no module to keep its record, so ownRecords owns it and formulaDataVec
    // only points to it. Each record is allocated on its own, so those pointers stay good when
    // ownRecords grows.
    e->ownRecords.push_back(std::make_unique<FormulaDataFunClass>(local));
    FormulaDataFunClass* record = e->ownRecords.back().get();
    e->formulaDataVec.push_back(record);
    if (IndicatorInfo* block = e->indicatorInfo) {
      IndicatorProperty line;
      std::snprintf(line.name, sizeof line.name, "%s", kKlinePseudoIndicator);
      line.targetStyle = DRAW_K_LINE;
      // The line refers to the record's bars instead of copying them, so it shows later bars by
      // itself and must not be used after the record is gone.
      line.KBarTypeVecPtr = &record->KBarData.Vector();
      block->arryTarget_push_back(line);
      std::snprintf(block->name, sizeof block->name, "%s", kKlinePseudoIndicator);
      std::snprintf(block->chName, sizeof block->chName, "%s", kKlinePseudoIndicator);
    }
  } else {
    // Here the record comes from the module; the host keeps just the pointer and does not put it
    // in ownRecords.
    FormulaDataFunClass* record = e->exports.BindData(&local, e->formula);
    if (record == nullptr) {
      // Nothing was bound: the store reference taken above goes back.
      Kline_DeleteKLine(local.m_kDataHandle);
      return -1;
    }
    e->formulaDataVec.push_back(record);
  }
  return static_cast<int>(e->formulaDataVec.size()) - 1;
}

// Returns the key of the newly taken K-line store. An empty text is not necessarily a failure: it
// also comes back when the series is unchanged or when the new cycle is 0, which has no K-line
// store.
std::string Pm_ModifyDataToPolicyFun(PolicyOwnerKey key, int index, int position, const std::string& code,
                                     int cycle, int priceType, std::int64_t capital) {
  {
    // Bound again to the series it has (a new parameter set): only the
    // owner's formula is cleared, so other owners' runs go on meanwhile.
    host_detail::OwnerRun ownerRun(key);
    if (S().instanceMap.count(key) == 0) return {};
    PolicyInstanceInfo* e = host_detail::FindLive(key, index);
    if (e == nullptr || position < 0 || static_cast<size_t>(position) >= e->formulaDataVec.size()) return {};
    FormulaDataFunClass& record = *e->formulaDataVec[static_cast<size_t>(position)];
    // A cycle of 0 never counts as unchanged, so a tick series is always subscribed anew further
    // down.
    if (record.m_Exchange_Code == code && record.m_dlt == cycle && record.m_priceType == priceType && cycle != 0) {
      Pm_GetPolicyIdTable().Register(e->policyId, e->strName, code, cycle);
      if (e->IsPseudo())
        record.Clear();
      else if (e->formula != nullptr)
        e->exports.FormulaClear(e->formula);
      return {};
    }
  }
  // A new series: subscriptions and stores change, so the host is held whole.
  std::lock_guard guard(Pm_HostLock());
  // Everything is looked up again because the owner's run has ended by now: before the host lock
  // was obtained, another thread may have released the instance or moved it. Pointers from the
  // block above must not be carried over.
  if (S().instanceMap.count(key) == 0) return {};
  PolicyInstanceInfo* e = host_detail::FindLive(key, index);
  if (e == nullptr || position < 0 || static_cast<size_t>(position) >= e->formulaDataVec.size()) return {};
  Pm_GetPolicyIdTable().Register(e->policyId, e->strName, code, cycle);
  FormulaDataFunClass& record = *e->formulaDataVec[static_cast<size_t>(position)];
  if (e->IsPseudo())
    record.Clear();
  else if (e->formula != nullptr)
    e->exports.FormulaClear(e->formula);

  std::string result;
  // Compared a second time for the same reason: if the series already matches by now, the clearing
  // above is all that is needed and no store or subscription is touched.
  if (record.m_Exchange_Code != code || record.m_dlt != cycle || record.m_priceType != priceType || cycle == 0) {
    const char* caller = "Pm_ModifyDataToPolicyFun";
    const std::string old = record.m_Exchange_Code;
    Data_WriteSubLog("%s =========UnSubInstrument pi.policyType=%d strCode=%s formulaData.m_Exchange_Code=%s", caller,
                     e->policyType, code.c_str(), old.c_str());
    DataClass_Instance().UnSubInstrument(1, SubscriptionType(*e), old, caller);
    // The cached history of the old contract is dropped only when Kline_DeleteKLine returns true.
    // A former tick series has no handle and skips both calls.
    if (!record.m_kDataHandle.empty() && Kline_DeleteKLine(record.m_kDataHandle))
      Data_DeleteHisDataCache(static_cast<int>(key), old, record.m_dlt);
    // The old store reference is given up: the key must not be released twice.
    record.m_kDataHandle.clear();
    Data_WriteSubLog("%s ============SubInstrument pi.policyType=%d  strCode=%s formulaData.m_Exchange_Code=%s", caller,
                     e->policyType, code.c_str(), old.c_str());
    DataClass_Instance().SubInstrument(1, SubscriptionType(*e), code, caller);
    Data_WriteSubLog("%s 订阅结束", caller);

    InstrumentDetailInfo info;
    CFuturesInstrumentInfo::GetCodeInfo(code, info);
    info.strProductCode = CFuturesInstrumentInfo::GetCodePrefix(code);
    record.SetInfo(code, cycle, static_cast<PRICE_TYPE>(priceType), &info);
    record.m_dataHandle.clear();
    // Starting money is reset only when the series is bound anew; binding again to the same series
    // leaves both amounts as they are.
    if (!e->IsPseudo() && e->formula != nullptr) {
      e->formula->m_initMoney = static_cast<double>(capital);
      e->formula->m_useMoney = static_cast<double>(capital);
    }
    if (cycle != 0) {
      record.m_kDataHandle = Kline_AddKLine(code, cycle, priceType, e->hrType, File_GetSystemType(), key);
      result = record.m_kDataHandle;
    }
    if (e->indicatorInfo != nullptr) e->indicatorInfo->valCycle = static_cast<unsigned>(cycle);
  }
  return result;
}

std::string Pm_ModifyDataToPolicy(PolicyOwnerKey key, int index, int position, const std::string& code, int cycle,
                                  int priceType, std::int64_t capital) {
  // Held over both steps, so no other thread finds the strategy on its new contract with its
  // imports still on the old one. Pm_ModifyDataToPolicyFun takes the same lock again, so it has to
  // stay one that its holder may re-enter. It also comes before the registry's lock, as the lock
  // order demands.
  std::lock_guard guard(Pm_HostLock());
  const std::string result = Pm_ModifyDataToPolicyFun(key, index, position, code, cycle, priceType, capital);
  if (!result.empty()) {
    // The instance's imported indicators move along.
    const PolicyInstanceInfo* e = host_detail::Find(key, index);
    if (e != nullptr && !e->strImportIndicator.empty()) {
      std::vector<ImportIndicatorItem> items;
      RunImportClass::SplitImportIndicator(e->strImportIndicator, items);
      Pm_GetRunImport().ModifyIndicator(items, code, e->policyId);
    }
  }
  return result;
}

void Pm_SetPolicyAutoFilterTime(PolicyOwnerKey key, int index, const AutoTradeParam& p) {
  if (index < 0) return;
  std::lock_guard guard(Pm_HostLock());
  PolicyInstanceInfo* e = host_detail::FindLive(key, index);
  if (e == nullptr || e->IsPseudo() || e->formula == nullptr) return;
  FormulaAutoTradeParam& f = e->formula->m_formulaAutoTradeParam;
  f.isSetParam = true;
  // The count is passed on for buy type 5 alone; for the other types the formula gets 0.
  f.nBuyNum = p.emBuyType == 5 ? p.nBuyNum : 0;
  f.addJump = p.addJump;
  f.dAddPrice = p.dAddPrice;
  if (p.isSetData) {
    f.tradeDate1 = p.tradeDate1;
    f.tradeDate2 = p.tradeDate2;
  }
  // A window is written only while its flag is on.
  const auto window = [](bool on, bool& flag, std::int64_t& from, std::int64_t& to, std::int64_t a,
                         std::int64_t b) {
    if (!on) return;
    flag = true;
    from = a;
    to = b;
  };
  window(p.isSetTradeTime, f.isSetTradeTime, f.tradeTime1, f.tradeTime2, p.tradeTime1, p.tradeTime2);
  window(p.isSetFilterTime1, f.isSetFilterTime1, f.filterTime1, f.filterTime2, p.filterTime1, p.filterTime2);
  window(p.isSetFilterTime2, f.isSetFilterTime2, f.filterTime3, f.filterTime4, p.filterTime3, p.filterTime4);
  window(p.isSetFilterTime3, f.isSetFilterTime3, f.filterTime5, f.filterTime6, p.filterTime5, p.filterTime6);
  constexpr std::int64_t kCloseOfDay = 54000;  // 15:00:00
  // sellTime counts seconds from midnight, so 53700 (14:55:00) gives the window 53700 to 54000.
  // endCloseTime below is a full date and time, which is why its end is built from the start of
  // that same day plus 54000.
  window(p.isCloseEveryDay, f.isCloseEveryDay, f.sellTime, f.sellTimeEnd, p.sellTime, kCloseOfDay);
  window(p.isCloseEndDay, f.isCloseEndDay, f.endCloseTime, f.endCloseTimeEnd, p.endCloseTime,
         Time_GetDayStart(p.endCloseTime) + kCloseOfDay);
}

// Appends to `keys` without emptying it. An owner is judged by its first instance alone, and the
// import registry's own key is left out.
void Pm_GetPolicyAddrVec(std::vector<PolicyOwnerKey>& keys) {
  std::lock_guard guard(Pm_HostLock());
  for (const auto& [key, list] : S().instanceMap) {
    if (key == kImportOwnerKey || list.empty() || list.front().policyType == 1) continue;
    keys.push_back(key);
  }
}

// True means that the owner is known, not that an instance took the tick: instances that cannot
// run, have no series or are bound to another contract are passed over.
bool Pm_UpdatePolicy(PolicyOwnerKey key, const TickValue& tick) {
  std::lock_guard guard(Pm_HostLock());
  if (S().instanceMap.count(key) == 0) return false;
  // The subscript creates an empty run list for an owner that has none. That changes the map,
  // which is allowed here because the host is held whole; Pm_UpdatePolicyOfKey, which runs beside
  // other owners, uses find instead.
  const std::vector<int>& runList = S().runListMap[key];
  for (size_t i = 0; i < runList.size(); ++i) {
    PolicyInstanceInfo* e = host_detail::Find(key, runList[i]);
    if (e == nullptr || !Pm_IsRunnable(*e, 2)) continue;
    if (e->exports.HasFutureData != nullptr) {
      // A formula that looks ahead is computed again over all its bars.
      Sys_DebugTrace("清除数据");
      // An hrType of 0 matches every instance, and the K-line stores are left alone. Clearing and
      // computing again cover the whole owner, not just the instance that asked for it.
      Pm_ClearData(key, false, 0);
      Pm_ReCalAllHisFormula(key, REAL_DATA);
    }
    if (e->formulaDataVec.empty()) continue;
    FormulaDataFunClass& record = *e->formulaDataVec.front();
    if (record.m_Exchange_Code != TickCode(tick)) continue;
    std::vector<TickValue>& bars = NewBars();
    const bool tickSeries = record.m_dlt == 0;
    if (!tickSeries) {
      Kline_UpdateKLine(record, bars);
    } else {
      // The series borrows the record's own vector, and the pointer is set and used inside the
      // Edit call only. barCount is the length before the store adds anything.
      TickStoreSeries series;
      series.key = record.m_dataHandle;
      series.barCount = static_cast<int>(record.KBarData.size());
      record.KBarData.Edit([&](std::vector<TickValue>& own) {
        series.bars = &own;
        Tv_AppendTickStoreToSeries(series, bars);
      });
      // The tick store keeps no records: the series takes the quote itself.
      if (bars.empty()) bars.push_back(TickRecordOf(record, tick));
    }
    host_detail::TakeNewBars(*e, record, bars, tick, tickSeries);
  }
  return true;
}

// Unlike Pm_UpdatePolicy, this neither compares the tick's contract with the record's nor handles
// tick series: bars come from the K-line store in every case. The caller must therefore pass
// quotes of the owner's own contract only.
void Pm_UpdatePolicyOfKey(PolicyOwnerKey key, const TickValue& tick) {
  // The worker's run: other owners run beside it.
  host_detail::OwnerRun ownerRun(key);
  auto& state = S();
  const auto run = state.runListMap.find(key);
  if (run == state.runListMap.end()) return;
  const std::vector<int>& runList = run->second;
  // The owner's instances, looked up once: the map only gains owners (and
  // an owner's list only gains instances) while runs go on, as the run list
  // held above does.
  const auto instances = state.instanceMap.find(key);
  if (instances == state.instanceMap.end()) return;
  for (size_t i = 0; i < runList.size(); ++i) {
    const int index = runList[i];
    // Run list entries are positions in the owner's instance list, so one outside it is skipped
    // rather than used.
    if (index < 0 || static_cast<size_t>(index) >= instances->second.size()) continue;
    PolicyInstanceInfo* e = &instances->second[static_cast<size_t>(index)];
    if (!Pm_IsRunnable(*e, 2) || e->formulaDataVec.empty()) continue;
    FormulaDataFunClass& record = *e->formulaDataVec.front();
    std::vector<TickValue>& bars = NewBars();
    Kline_UpdateKLine(record, bars);
    host_detail::TakeNewBars(*e, record, bars, tick, false);
  }
}

void Pm_UpdateImport(const TickValue& tick) { Pm_GetRunImport().UpdateImports(tick); }

void Pm_UpdateImportForPolicy(int policyId, const TickValue& tick) { Pm_GetRunImport().AddImportTick(policyId, tick); }

// Returns the length of the run list, not the number of formulas changed: with a strategy and its
// K-line pseudo instance both listed, the result is 2 although one formula took the value. An
// unknown owner gives 0.
int Pm_SetHandleDataType(PolicyOwnerKey key, int value) {
  host_detail::OwnerRun ownerRun(key);
  const auto run = S().runListMap.find(key);
  if (S().instanceMap.count(key) == 0 || run == S().runListMap.end()) return 0;
  for (int index : run->second) {
    PolicyInstanceInfo* e = host_detail::FindLive(key, index);
    if (e != nullptr && !e->IsPseudo() && e->formula != nullptr)
      e->formula->m_handleDatahrType = static_cast<HR_TYPE>(value);
  }
  return static_cast<int>(run->second.size());
}

// The first live formula in the run list answers for the whole owner, which fits
// Pm_SetHandleDataType giving them all one value. 0 is returned when there is no formula to ask.
int Pm_GetHandleDataType(PolicyOwnerKey key) {
  host_detail::OwnerRun ownerRun(key);
  const auto run = S().runListMap.find(key);
  if (run == S().runListMap.end()) return 0;
  for (int index : run->second) {
    const PolicyInstanceInfo* e = host_detail::FindLive(key, index);
    if (e != nullptr && !e->IsPseudo() && e->formula != nullptr) return e->formula->m_handleDatahrType;
  }
  return 0;
}

bool Pm_ClearData(PolicyOwnerKey key, bool clearStores, int hrType) {
  Sys_DebugTrace("==============Pm_ClearData=================");
  host_detail::OwnerRun ownerRun(key);
  const auto it = S().instanceMap.find(key);
  if (it == S().instanceMap.end()) return false;
  for (PolicyInstanceInfo& e : it->second) {
    // Drawings go before the test below, so they are cleared even for instances whose records are
    // kept.
    Pm_GetDrawStore().Clear(e.policyId);
    if (!Pm_IsRunnable(e, 1) || (hrType != 0 && hrType != e.hrType)) continue;
    host_detail::ClearRecords(e, clearStores);
    if (e.exports.FormulaClear != nullptr && e.formula != nullptr) e.exports.FormulaClear(e.formula);
    if (!e.strImportIndicator.empty()) Pm_GetRunImport().ClearImports(e.policyId);
  }
  return true;
}

std::vector<TradeType> Pm_TakePolicyTrades(PolicyOwnerKey key, int index) {
  host_detail::OwnerRun ownerRun(key);
  PolicyInstanceInfo* e = host_detail::Find(key, index);
  if (e == nullptr || e->formula == nullptr) return {};
  // The trades are moved out without a copy and the formula is left with an empty book, so a
  // second call returns only what was traded since. The owner's run keeps the worker from adding a
  // trade meanwhile.
  return std::exchange(e->formula->m_tradeDataVec, {});
}

// Gives "<bar count>|<first time>|<last time>" for the formula's first series and appends a copy
// of its trades to `trades`, keeping what is already there. Without bars the text is "0|"; without
// an instance or formula it is empty and `trades` is untouched.
std::string Pm_GetPolicyDataText(PolicyOwnerKey key, int index, std::vector<TradeType>& trades) {
  host_detail::OwnerRun ownerRun(key);
  const PolicyInstanceInfo* e = host_detail::Find(key, index);
  if (e == nullptr || e->formula == nullptr) return {};
  const FormulaBase& f = *e->formula;
  trades.insert(trades.end(), f.m_tradeDataVec.begin(), f.m_tradeDataVec.end());
  const FormulaBars* bars =
      f.formula_data_fun_class_Vec.empty() ? nullptr : &f.formula_data_fun_class_Vec.front()->KBarData;
  std::string text = std::to_string(bars != nullptr ? bars->size() : 0) + "|";
  if (bars != nullptr && !bars->empty()) {
    text += Time_TimeToString(static_cast<TimeValue>(bars->front().tradeTime), 0) + "|";
    text += Time_TimeToString(static_cast<TimeValue>(bars->back().tradeTime), 0);
  }
  return text;
}
