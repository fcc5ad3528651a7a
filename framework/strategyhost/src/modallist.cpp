// The running strategy models and the operations on them.
#include "strategyhost/modallist.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "foundation/indicators.h"
#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "foundation/tradehooks.h"
#include "marketdata/contracts.h"
#include "formula/public.h"
#include "strategyhost/host.h"
#include "strategyhost/modal.h"
#include "strategyhost/playback.h"

namespace {

// Owns the running strategy models and carries out their creation, start, change and removal.
// Callers address a model by its position in the list, which shifts when an earlier one is
// deleted, while the policy id stays with the model. Settings and positions live in a separate
// record per policy id, and the logic position is also held by the host, so changes are written to
// both. The list is used under the model lock; the index and hook locks are taken inside it for
// short copies or updates.
constexpr int kEnvHistory = 0;  // the trading environment of history playback

struct ModalList {
  // Under the model lock.
  std::vector<std::unique_ptr<RunPolicyClass>> models;
  // Policy id -> model index and owner key; a leaf lock, so the readers by
  // policy id can look a model up inside a call-back holding the host lock.
  mutable std::shared_mutex indexLock;
  std::map<int, int> indexById;
  std::map<int, PolicyOwnerKey> keyById;
  // A copy of the list's size under indexLock, so ModelKeyOf can check an index without taking the
  // model lock.
  int count = 0;
  // Guards the two hooks. Callers copy a hook out and call it after releasing this lock, so a hook
  // may itself install another.
  std::mutex hooksLock;
  std::function<void(int, const std::string&)> publisher;
  std::function<void(int, const std::string&)> notice = [](int type, const std::string& data) {
    CFuturesInstrumentInfo::RequestWebApi(type, data);
  };
};

ModalList& L() {
  static ModalList list;
  return list;
}

// Operations here call one another while holding the lock, as Modal_ReCreatModal does with delete,
// create and start, so the same thread must be able to take it repeatedly.
struct ModelLock {
  ModelLock() { Modal_Lock(); }
  ~ModelLock() { Modal_Unlock(); }
  ModelLock(const ModelLock&) = delete;
  ModelLock& operator=(const ModelLock&) = delete;
};

// Goes to the installed service, or to the message list when there is none.
void UserMessage(const std::string& text) {
  const ModalServices services = Modal_GetServices();
  if (services.userMessage)
    services.userMessage(text);
  else
    MessagePublicClass_Instance().AddText(text);
}

// The logic position of a policy id's model strategy, read through the host.
// The owner key of a policy id's model; false when the id has no valid model index.
bool ModelKeyOf(int policyId, PolicyOwnerKey& key) {
  ModalList& l = L();
  std::shared_lock guard(l.indexLock);
  const auto index = l.indexById.find(policyId);
  const auto owner = l.keyById.find(policyId);
  // Deletion leaves the id in one map with index -1 and takes it out of the other, so both lookups
  // and the range have to pass.
  if (index == l.indexById.end() || owner == l.keyById.end() || index->second < 0 || index->second >= l.count)
    return false;
  key = owner->second;
  return true;
}

// Returns false and leaves the output untouched when the id has no live model or the model has no
// signals yet.
bool ReadModelLastSignal(int policyId, TradeType& last) {
  PolicyOwnerKey key = 0;
  if (!ModelKeyOf(policyId, key)) return false;
  std::vector<TradeType> signals;
  Pm_GetPolicyDataText(key, 0, signals);
  if (signals.empty()) return false;
  last = signals.back();
  return true;
}

// Fills only the four logic fields, and only after a successful read, so the caller may pass a
// full record and lose nothing on failure.
bool ReadModelLogic(int policyId, AutoTradeParam& record) {
  PolicyOwnerKey key = 0;
  if (!ModelKeyOf(policyId, key)) return false;
  int longLots = 0, shortLots = 0;
  double longAvg = 0, shortAvg = 0;
  if (!Pm_ReadPolicyLogicPosition(key, 0, longLots, longAvg, shortLots, shortAvg)) return false;
  record.nLogicLongPosition = longLots;
  record.nLogicShortPosition = shortLots;
  record.dLogicLongPositionAvgPrice = longAvg;
  record.dLogicShortPositionAvgPrice = shortAvg;
  return true;
}

// Must follow a change to the list while the model lock is still held; otherwise ModelKeyOf would
// check against an old size.
void SyncCount(ModalList& l) {
  std::unique_lock guard(l.indexLock);
  l.count = static_cast<int>(l.models.size());
}

// Reads the list itself, so the caller must hold the model lock and keep it while using the index.
bool ValidIndex(int index) { return index >= 0 && index < static_cast<int>(L().models.size()); }

// Only the four listed unit lengths have a letter: 60 gives 'f', while 300 gives 0, which
// Modal_CreatModal turns into a cycle of 0 seconds.
char CycleLetter(int unitSeconds) {
  switch (unitSeconds) {
    case 1: return 's';
    case 60: return 'f';
    case 3600: return 'h';
    case 86400: return 'd';
    default: return 0;
  }
}

// Model name, contract, cycle count and cycle unit must all match. A cycle of 5 with unit 60 and
// one of 300 with unit 1 count as different, although both last 300 seconds.
bool IsModalExist(const AutoTradeParam& param) {
  ModelLock lock;
  for (const auto& model : L().models) {
    const AutoTradeParam r = Modal_GetAutoTradeParam(model->GetPolicyId());
    if (r.strPolicyModel == param.strPolicyModel && r.strCode == param.strCode && r.nCycle == param.nCycle &&
        r.emCycleType == param.emCycleType)
      return true;
  }
  return false;
}

// The host and the settings record each keep the logic position, so both are written here
// together. The stored row is not touched; a caller that wants it saved calls Modal_StorePosition
// afterwards.
void StoreLogic(PolicyOwnerKey key, int policyId, int longLots, double longAvg, int shortLots, double shortAvg) {
  Pm_SynPolicyLogicPosition(key, 0, longLots, longAvg, shortLots, shortAvg);
  Modal_UpdateAutoTradeParam(policyId, [&](AutoTradeParam& r) {
    r.nLogicLongPosition = longLots;
    r.nLogicShortPosition = shortLots;
    r.dLogicLongPositionAvgPrice = longAvg;
    r.dLogicShortPositionAvgPrice = shortAvg;
  });
}

}  // namespace

// Returns the new model's index, -3 for a duplicate, or the negative result of CreateFormula. On
// success the policy id is also written back into the caller's record, which Modal_ReCreatModal
// relies on.
int Modal_CreatModal(AutoTradeParam& param) {
  const char* fn = "Modal_CreatModal";
  if (IsModalExist(param)) return -3;
  ModelLock lock;
  ModalList& l = L();
  // Installed again on each creation, which only replaces the same function. From then on the
  // settings code can read a model's logic position and last signal by policy id.
  Modal_SetLogicReader(ReadModelLogic);
  Modal_SetLastSignalReader(ReadModelLastSignal);
  AutoTradeParam copy = param;
  // The notice goes out only when the list is empty, so it is sent again for the first model after
  // all have been deleted.
  if (l.models.empty()) {
    std::function<void(int, const std::string&)> notice;
    {
      std::lock_guard guard(l.hooksLock);
      notice = l.notice;
    }
    if (notice) notice(4, "1|0");
  }
  // With no jump set, the add price passed by the caller is kept.
  if (copy.addJump != 0) copy.dAddPrice = CFuturesInstrumentInfo::CalJumpPrice(copy.strCode, copy.addJump);
  l.models.push_back(std::make_unique<RunPolicyClass>());
  RunPolicyClass& model = *l.models.back();
  const char letter = CycleLetter(copy.emCycleType);
  copy.nCycleSeconds = letter ? Cycle_ValueUnitToSeconds(copy.nCycle, letter) : 0;
  // The model gets its settings before its formula is created. The policy id is known only
  // afterwards, so the record is filed under it in a second step.
  model.SetAutoTradeParam(copy);
  Log_Default(fn, "%s策略设置参数 合约=%s 周期=%d 最大持仓=%d 同向持仓=%d 当前总持仓=%d 当前多仓=%d 当前空仓=%d",
              copy.strPolicyModel.c_str(), copy.strCode.c_str(), copy.nCycleSeconds, copy.nMaxPosition,
              copy.nSameDirectionPosition, copy.nModalTotalPosition, copy.nModalLongPosition,
              copy.nModalShortPosition);
  const int id = model.CreateFormula(copy.strPolicyModel, copy.nCycleSeconds, false);
  if (id < 0) {
    Log_Default(fn, "策略%s导入失败", copy.strPolicyModel.c_str());
    UserMessage("策略" + copy.strPolicyModel + "导入失败");
    // Only the list has to be rolled back: the id is entered in the maps and its record filed only
    // after this check.
    l.models.pop_back();
    SyncCount(l);
    return id;
  }
  copy.nPolicyId = id;
  Modal_SetAutoTradeParam(id, copy);
  // Index, key and count change under one hold of the lock, so a lookup by policy id sees the new
  // model completely or not at all.
  const int index = static_cast<int>(l.models.size()) - 1;
  {
    std::unique_lock guard(l.indexLock);
    l.indexById[id] = index;
    l.keyById[id] = model.OwnerKey();
    l.count = index + 1;
  }
  // Empty text leaves the variables of the newly created formula as they are.
  if (!param.strPolicyVar.empty()) model.SetVar(param.strPolicyVar);
  Pm_SetPolicyAutoFilterTime(model.OwnerKey(), 0, copy);
  param.nPolicyId = id;
  return index;
}

void Modal_StartModal(int index) {
  ModelLock lock;
  if (!ValidIndex(index)) return;
  RunPolicyClass& model = *L().models[index];
  const int id = model.GetPolicyId();
  const AutoTradeParam r = Modal_GetAutoTradeParam(id);
  model.StartPolicyByTime(r.dataStartTime, 0, true);
  AutoTradeParam logic = r;
  if (ReadModelLogic(id, logic)) StoreLogic(0, id, logic.nLogicLongPosition, logic.dLogicLongPositionAvgPrice,
                                            logic.nLogicShortPosition, logic.dLogicShortPositionAvgPrice);
}

// Later models move down by one, so indexes held by callers go stale. With ids 11, 12 and 13 at 0,
// 1 and 2, deleting index 1 leaves 11 at 0, marks 12 with -1 and moves 13 to 1.
void Modal_DelModal(int index) {
  ModelLock lock;
  ModalList& l = L();
  if (!ValidIndex(index)) return;
  const int id = l.models[index]->GetPolicyId();
  {
    // The maps are changed before the model is destroyed, so a lookup by its policy id already
    // fails while it is being taken down.
    std::unique_lock guard(l.indexLock);
    for (auto& entry : l.indexById)
      if (entry.second > index) --entry.second;
    // The deleted model answers to no index any more.
    if (auto it = l.indexById.find(id); it != l.indexById.end() && it->second == index) it->second = -1;
    l.keyById.erase(id);
  }
  const AutoTradeParam r = Modal_GetAutoTradeParam(id);
  Log_Default("Modal_DelModal", "删除策略策略=%s", r.strPolicyModel.c_str());
  // The service gets the record while the model is still in the list, so a call back into this
  // code from it would still see the old positions in the list.
  const ModalServices services = Modal_GetServices();
  if (services.deleteModel) services.deleteModel(r);
  l.models.erase(l.models.begin() + index);
  SyncCount(l);
}

// The new model goes to the end of the list, so the result can differ from the index passed in:
// recreating index 0 of three gives 2. If creation fails, the old model has already been deleted
// and the negative code is returned.
int Modal_ReCreatModal(int index, const std::string& policyVar) {
  ModelLock lock;
  if (!ValidIndex(index)) return -1;
  // Copied before the deletion, because the index names another model, or none, afterwards.
  AutoTradeParam r = Modal_GetAutoTradeParam(L().models[index]->GetPolicyId());
  Modal_DelModal(index);
  r.strPolicyVar = policyVar;
  const int created = Modal_CreatModal(r);
  if (created >= 0) {
    Modal_StartModal(created);
    const ModalServices services = Modal_GetServices();
    // The record is read again under the new policy id, which creation wrote into r.
    if (services.saveModel) services.saveModel(Modal_GetAutoTradeParam(r.nPolicyId));
  }
  return created;
}

void Modal_Release() {
  ModelLock lock;
  ModalList& l = L();
  l.models.clear();
  {
    std::unique_lock guard(l.indexLock);
    l.indexById.clear();
    l.keyById.clear();
    l.count = 0;
  }
  // Clears the records filed by policy id; the playback record is kept apart and survives.
  Modal_ClearAutoTradeParams();
}

int Modal_GetModalPolicyId(int index) {
  ModelLock lock;
  return ValidIndex(index) ? L().models[index]->GetPolicyId() : -1;
}

int Modal_GetModalCount() {
  ModelLock lock;
  return static_cast<int>(L().models.size());
}

// The run mode changes in either case; the refresh flag decides only whether the new option text
// is published.
void Modal_ChangeModal(int index, int mode, bool refresh) {
  ModelLock lock;
  ModalList& l = L();
  if (!ValidIndex(index)) return;
  RunPolicyClass& model = *l.models[index];
  model.ChangeRunMode(mode);
  const ModalServices services = Modal_GetServices();
  const std::string text = services.optionText ? services.optionText(model.GetAutoTradeParam()) : std::string();
  if (!refresh) return;
  std::function<void(int, const std::string&)> publisher;
  {
    std::lock_guard guard(l.hooksLock);
    publisher = l.publisher;
  }
  // The model's key is the low 32 bits of its start time, as in its option
  // text and in the notice of its removal.
  if (publisher) publisher(static_cast<int>(static_cast<std::uint32_t>(model.GetAutoTradeParam().startTime)), text);
}

// Each model is offered the quote first and all are woken together at the end. The model lock
// spans both steps, so no model can be deleted between its offer and the wake.
void Modal_PushData(const QuoteRecord& quote) {
  ModelLock lock;
  QuoteFanOut fanOut;
  for (const auto& model : L().models) fanOut.Offer(*model, quote);
  fanOut.Wake();
}

std::uint64_t Modal_GetHandledQuotes(int index) {
  ModelLock lock;
  return ValidIndex(index) ? L().models[index]->HandledQuotes() : 0;
}

PolicyIndicatorInfo Modal_GetPolicyIndicatorInfo(int index) {
  ModelLock lock;
  return ValidIndex(index) ? L().models[index]->GetIndicatorInfo() : PolicyIndicatorInfo{};
}

// Sets the actual and the logic position by hand. It does nothing during history playback.
void Modal_ModifyModalVar(int index, int modalLong, int modalShort, double longAvg, double shortAvg, int logicLong,
                          int logicShort, double logicLongAvg, double logicShortAvg) {
  ModelLock lock;
  if (Foundation_GetTradeEnv() == kEnvHistory) return;
  const bool valid = ValidIndex(index);
  const int id = valid ? L().models[index]->GetPolicyId() : -1;
  const PolicyOwnerKey key = valid ? L().models[index]->OwnerKey() : 0;
  AutoTradeParam before = Modal_GetAutoTradeParam(id);
  Log_Default("Modal_ModifyModalVar",
              "修改策略策略%s参数 nModalLongPosition=%d nModalShortPosition=%d nLogicLongPosition=%d "
              "nLogicShortPosition=%d",
              before.strPolicyModel.c_str(), modalLong, modalShort, logicLong, logicShort);
  Modal_UpdateAutoTradeParam(id, [&](AutoTradeParam& r) {
    r.nModalLongPosition = modalLong;
    r.nModalShortPosition = modalShort;
    // The total is always derived from the two sides: 3 long and 2 short give 5, not a net 1.
    r.nModalTotalPosition = modalLong + modalShort;
    r.dModalLongPositionAvgPrice = longAvg;
    r.dModalShortPositionAvgPrice = shortAvg;
  });
  MessagePublicClass_Instance().Add(
      "修改策略策略%s参数 持有实际多仓%d手, 实际空仓%d手, 逻辑多仓%d手, 逻辑空仓%d手 .", before.strPolicyModel.c_str(),
      modalLong, modalShort, before.nLogicLongPosition, before.nLogicShortPosition);
  // Both logic lots at -1 together ask for an empty logic position; Modal_ResetModalVar uses this.
  if (logicLong == -1 && logicShort == -1)
    StoreLogic(key, id, 0, 0.0, 0, 0.0);
  else
    StoreLogic(key, id, logicLong, logicLongAvg, logicShort, logicShortAvg);
  // Comes last, so the stored row holds the new actual and logic positions alike.
  Modal_StorePosition(id);
}

// Only the four logic fields of the passed record are used. The change is not saved to the stored
// row here.
void Modal_SetModalLogicPosition(int index, const AutoTradeParam& logic) {
  ModelLock lock;
  if (!ValidIndex(index)) return;
  RunPolicyClass& model = *L().models[index];
  StoreLogic(model.OwnerKey(), model.GetPolicyId(), logic.nLogicLongPosition,
             logic.dLogicLongPositionAvgPrice, logic.nLogicShortPosition, logic.dLogicShortPositionAvgPrice);
}

void Modal_ResetModalVar(int index) {
  ModelLock lock;
  Log_Default("Modal_ResetModalVar", "Modal_ResetModalVar");
  Modal_ModifyModalVar(index, 0, 0, 0.0, 0.0, -1, -1, 0.0, 0.0);
}

// Replaces the settings of a running model but keeps what belongs to its run: policy id, cycle
// seconds, start time and all positions. Values for these in the passed record do not reach the
// settings map.
void Modal_ModifyAutoTradeParam(int index, const AutoTradeParam& param) {
  ModelLock lock;
  if (!ValidIndex(index)) return;
  RunPolicyClass& model = *L().models[index];
  const int id = model.GetPolicyId();
  const AutoTradeParam kept = Modal_GetAutoTradeParam(id);
  AutoTradeParam next = param;
  next.dAddPrice = CFuturesInstrumentInfo::CalJumpPrice(next.strCode, next.addJump);
  next.nPolicyId = id;
  // The formula was created with these cycle seconds, so an edit does not change them.
  next.nCycleSeconds = kept.nCycleSeconds;
  Pm_SetPolicyAutoFilterTime(model.OwnerKey(), 0, next);
  // The start time is the key under which Modal_ChangeModal publishes the model, so it must
  // survive an edit.
  next.startTime = kept.startTime;
  const ModalServices services = Modal_GetServices();
  if (services.modifyData) services.modifyData(next);
  next.nModalLongPosition = kept.nModalLongPosition;
  next.nModalShortPosition = kept.nModalShortPosition;
  next.nModalTotalPosition = kept.nModalTotalPosition;
  next.dModalLongPositionAvgPrice = kept.dModalLongPositionAvgPrice;
  next.dModalShortPositionAvgPrice = kept.dModalShortPositionAvgPrice;
  next.nLogicLongPosition = kept.nLogicLongPosition;
  next.nLogicShortPosition = kept.nLogicShortPosition;
  next.dLogicLongPositionAvgPrice = kept.dLogicLongPositionAvgPrice;
  next.dLogicShortPositionAvgPrice = kept.dLogicShortPositionAvgPrice;
  Modal_SetAutoTradeParam(id, next);
  if (services.refreshTradeLists) services.refreshTradeLists();
}

namespace {
// The strategy on the chart a history playback runs on ("" with none): the
// first instance made as a strategy or filed as one in the indicator list (a
// user's own strategy is put on a chart as its main formula). An indicator is
// no strategy: a chart of bars and volume runs none. The playback record's
// name, which its run set-up leaves empty.
std::string PlaybackStrategyName() {
  // Walks the instances of the current view until the host returns null, which ends the otherwise
  // open loop. Pseudo instances are passed over.
  const PolicyOwnerKey view = Pm_GetCurrentViewPtr();
  if (view == 0) return {};
  for (int i = 0;; ++i) {
    const PolicyInstanceInfo* info = Pm_GetPolicyInfo(view, i);
    if (!info) return {};
    if (info->IsPseudo()) continue;
    if (info->policyType == 1 || File_IsListedStrategy(info->strName)) return info->strName;
  }
}
}  // namespace

// Appends to the list without clearing it. History playback gives exactly one record, and the
// strategy name is filled in on the copy only, so the stored playback record stays unnamed.
void Modal_GetAllData(std::vector<AutoTradeParam>& out) {
  if (Foundation_GetTradeEnv() == kEnvHistory) {
    AutoTradeParam playback = Modal_GetAutoTradeParam(-1);
    if (playback.strPolicyModel.empty()) playback.strPolicyModel = PlaybackStrategyName();
    out.push_back(std::move(playback));
    return;
  }
  Modal_GetAllDataForTickreel(out);
}

void Modal_GetAllDataForTickreel(std::vector<AutoTradeParam>& out) {
  ModelLock lock;
  for (const auto& model : L().models) {
    AutoTradeParam r = Modal_GetAutoTradeParam(model->GetPolicyId());
    // The trade mode comes from the model itself, the other fields from the settings map.
    r.emTradeMode = model->GetAutoTradeParam().emTradeMode;
    out.push_back(std::move(r));
  }
}

// Empties the actual and logic positions of each model before a tick replay. Modal_StorePosition
// is not called here, so rows saved earlier are left alone.
void Modal_InitAllModalForTickreel() {
  ModelLock lock;
  for (const auto& model : L().models) {
    const int id = model->GetPolicyId();
    Modal_UpdateAutoTradeParam(id, [](AutoTradeParam& r) {
      r.nModalLongPosition = r.nModalShortPosition = r.nModalTotalPosition = 0;
      r.dModalLongPositionAvgPrice = r.dModalShortPositionAvgPrice = 0;
    });
    StoreLogic(model->OwnerKey(), id, 0, 0, 0, 0);
    // The replayed ticks count as live data: the strategy's signals become orders.
    Pm_SetHandleDataType(model->OwnerKey(), REAL_DATA);
  }
}

PolicyOwnerKey Modal_GetModalOwnerKey(int index) {
  ModelLock lock;
  return ValidIndex(index) ? L().models[index]->OwnerKey() : 0;
}

// Contract and cycle are taken over only when both are given; with one missing, the record keeps
// its own. The add price needs just the contract.
void Modal_SetPlaybackParam(const AutoTradeParam& param, const std::string& code, int cycleSeconds) {
  AutoTradeParam r = param;
  if (r.addJump != 0 && !code.empty()) r.dAddPrice = CFuturesInstrumentInfo::CalJumpPrice(code, r.addJump);
  if (!code.empty() && cycleSeconds != 0) {
    int count = 0;
    char unit = 0;
    Cycle_SecondsToValueUnit(cycleSeconds, count, unit);
    r.strCode = code;
    InstrumentDetailInfo info;
    if (CFuturesInstrumentInfo::GetCodeInfo(code, info)) r.strCodeName = info.strInstrumentNameCh;
    r.nCycleSeconds = cycleSeconds;
    r.nCycle = count;
    // The reverse of CycleLetter. A unit without a case leaves the cycle type as passed in.
    switch (unit) {
      case 's': r.emCycleType = 1; break;
      case 'f': r.emCycleType = 60; break;
      case 'h': r.emCycleType = 3600; break;
      case 'd': r.emCycleType = 86400; break;
      default: break;
    }
  }
  Modal_SetAutoTradeParam(-1, r);
}

int Modal_GetModalPosition(int policyId, int& longLots, int& shortLots, int& totalLots) {
  // One copy serves all three results, so they belong to the same moment even if a fill arrives
  // meanwhile.
  const AutoTradeParam r = Modal_GetAutoTradeParam(policyId);
  longLots = r.nModalLongPosition;
  shortLots = r.nModalShortPosition;
  totalLots = r.nModalTotalPosition;
  return totalLots;
}

void Modal_GetModalAvgPrice(int policyId, double& longAvg, double& shortAvg) {
  const AutoTradeParam r = Modal_GetAutoTradeParam(policyId);
  longAvg = r.dModalLongPositionAvgPrice;
  shortAvg = r.dModalShortPositionAvgPrice;
}

// An empty function turns publishing off, as Modal_ChangeModal tests it before the call.
void Modal_SetCodeListPublisher(std::function<void(int, const std::string&)> publisher) {
  std::lock_guard guard(L().hooksLock);
  L().publisher = std::move(publisher);
}

void Modal_SetFirstModelNotice(std::function<void(int, const std::string&)> notice) {
  std::lock_guard guard(L().hooksLock);
  L().notice = std::move(notice);
}
