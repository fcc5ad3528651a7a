// The model settings map, the default record of history playback, and the
// open limits of a model's orders.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "foundation/timeutil.h"
#include "marketdata/sessionclock.h"
#include "strategyhost/modal.h"

namespace {

// Holds the settings and position record of each policy id, applies fills to it and decides
// whether an order may open. Records are copied in and out under one shared lock, so callers never
// hold a reference into the map; id -1 stands for the playback record. A fill changes the live
// record, then brings in the logic position, tells the user, refreshes the lists and stores the
// row. Installed readers and services are copied out under their own lock and called after it is
// released.
struct ModalParams {
  std::shared_mutex lock;
  std::map<int, AutoTradeParam> byId;
  AutoTradeParam playback;  // the record of the id -1
  // Installed services; copied out under their own leaf lock.
  std::mutex servicesLock;
  // Starts as an empty set and is replaced as a whole, so it is never null. A caller that already
  // has the old set keeps it alive until done.
  std::shared_ptr<const ModalServices> services = std::make_shared<ModalServices>();
  ModalLogicReader logicReader;
  ModalLogicReader playbackReader;
  ModalLastSignalReader lastSignalReader;
  // Held from taking the record's copy to storing its row, so rows are
  // stored in the order of the records' changes: a copy taken before a fill
  // never overwrites the row the fill stored.
  std::mutex storeLock;
};

ModalParams& Params() {
  static ModalParams params;
  return params;
}

std::shared_ptr<const ModalServices> Services() {
  ModalParams& p = Params();
  std::lock_guard guard(p.servicesLock);
  return p.services;
}

// Ids from 1 up use the model reader, others the playback reader. The reader runs with no lock of
// this struct held, so it may take its own locks or read the records. Without a reader the result
// is false.
bool ReadLogic(int policyId, AutoTradeParam& record) {
  ModalLogicReader reader;
  {
    ModalParams& p = Params();
    std::lock_guard guard(p.servicesLock);
    reader = policyId >= 1 ? p.logicReader : p.playbackReader;
  }
  return reader && reader(policyId, record);
}

bool ReadLastSignal(int policyId, TradeType& last) {
  ModalLastSignalReader reader;
  {
    ModalParams& p = Params();
    std::lock_guard guard(p.servicesLock);
    reader = p.lastSignalReader;
  }
  return reader && reader(policyId, last);
}

// Copies the logic fields of `from` into the live record of the id.
void PutLogic(int policyId, const AutoTradeParam& from) {
  // Writes just these fields into the live record. Putting the whole copy back could undo a fill
  // made since it was taken.
  Modal_UpdateAutoTradeParam(policyId, [&](AutoTradeParam& r) {
    r.nLogicLongPosition = from.nLogicLongPosition;
    r.nLogicShortPosition = from.nLogicShortPosition;
    r.dLogicLongPositionAvgPrice = from.dLogicLongPositionAvgPrice;
    r.dLogicShortPositionAvgPrice = from.dLogicShortPositionAvgPrice;
  });
}

// A refusal: the same text in the log and in the user's message list.
void Refuse(const char* origin, const std::string& text) {
  Log_Default(origin, "%s", text.c_str());
  MessagePublicClass_Instance().AddText(text);
}

// BUY opens and SELL closes on both sides, so SHORT_BUY opens a short position.
bool IsOpening(int kind) { return kind == LONG_BUY || kind == SHORT_BUY; }

}  // namespace

// An unknown id gives a default record and adds nothing to the map, unlike the set and update
// calls, which create the entry.
AutoTradeParam Modal_GetAutoTradeParam(int policyId) {
  ModalParams& p = Params();
  std::shared_lock guard(p.lock);
  if (policyId == -1) return p.playback;
  const auto it = p.byId.find(policyId);
  return it == p.byId.end() ? AutoTradeParam{} : it->second;
}

void Modal_SetAutoTradeParam(int policyId, const AutoTradeParam& param) {
  ModalParams& p = Params();
  std::unique_lock guard(p.lock);
  (policyId == -1 ? p.playback : p.byId[policyId]) = param;
}

// The change runs under the exclusive lock, which cannot be taken twice, so it must not call any
// function here that reads or writes records.
void Modal_UpdateAutoTradeParam(int policyId, const std::function<void(AutoTradeParam&)>& change) {
  ModalParams& p = Params();
  std::unique_lock guard(p.lock);
  change(policyId == -1 ? p.playback : p.byId[policyId]);
}

bool Modal_HasAutoTradeParam(int policyId) {
  ModalParams& p = Params();
  std::shared_lock guard(p.lock);
  return policyId == -1 || p.byId.count(policyId) != 0;
}

std::vector<int> Modal_GetAllPolicyIds() {
  ModalParams& p = Params();
  std::shared_lock guard(p.lock);
  std::vector<int> ids;
  for (const auto& entry : p.byId) ids.push_back(entry.first);
  return ids;
}

// The playback record is not in the map and is kept.
void Modal_ClearAutoTradeParams() {
  ModalParams& p = Params();
  std::unique_lock guard(p.lock);
  p.byId.clear();
}

void Modal_SetServices(ModalServices services) {
  ModalParams& p = Params();
  // Built before the lock is taken, so the lock covers only the pointer swap.
  auto next = std::make_shared<const ModalServices>(std::move(services));
  std::lock_guard guard(p.servicesLock);
  p.services = std::move(next);
}

ModalServices Modal_GetServices() { return *Services(); }

void Modal_SetLogicReader(ModalLogicReader reader) {
  ModalParams& p = Params();
  std::lock_guard guard(p.servicesLock);
  p.logicReader = std::move(reader);
}

void Modal_SetLastSignalReader(ModalLastSignalReader reader) {
  ModalParams& p = Params();
  std::lock_guard guard(p.servicesLock);
  p.lastSignalReader = std::move(reader);
}

void Modal_SetPlaybackLogicReader(ModalLogicReader reader) {
  ModalParams& p = Params();
  std::lock_guard guard(p.servicesLock);
  p.playbackReader = std::move(reader);
}

bool Modal_CanOpen(int policyId, double price, int kind, int lots, const TickValue& bar) {
  return Modal_CanOpen(Modal_GetAutoTradeParam(policyId), price, kind, lots, bar);
}

// Tests run in order: total limit, same-side limit, zero price, deviation from the bar's close.
// The first that fails refuses the order with a log line and a user message. A limit of 0 switches
// its test off.
bool Modal_CanOpen(const AutoTradeParam& r, double price, int kind, int lots, const TickValue& bar) {
  const char* fn = "Modal_CanOpen";
  const char* name = r.strPolicyModel.c_str();
  const double last = bar.close;
  Log_DefaultCompiled<"策略%s持仓  设置最大持仓=%d 当前总持仓=%d 即将开仓量=%d ">(fn, r.strPolicyModel, r.nMaxPosition,
                                                                            r.nModalTotalPosition, lots);
  // Reaching the limit is allowed, passing it is not: with a maximum of 5 and 4 held, 1 more lot
  // opens and 2 are refused. Closing orders skip this test.
  if (IsOpening(kind) && r.nMaxPosition != 0 && r.nModalTotalPosition + lots > r.nMaxPosition) {
    Log_Default(fn, "策略%s持仓或超过最大持仓数,此次不开仓,请确认. 设置最大持仓=%d 当前总持仓=%d 即将开仓量=%d", name,
                r.nMaxPosition, r.nModalTotalPosition, lots);
    MessagePublicClass_Instance().Add("策略%s持仓或超过最大持仓数,此次不开仓,请确认.", name);
    return false;
  }
  Log_DefaultCompiled<"策略%s持仓  设置最大同向持仓=%d  当前持有多仓量=%d  当前持有空仓量=%d 即将开仓量=%d">(
      fn, r.strPolicyModel, r.nSameDirectionPosition, r.nModalLongPosition, r.nModalShortPosition, lots);
  // Each side is measured by its own lots, so a long position does not use up the limit of the
  // short side.
  if (r.nSameDirectionPosition != 0) {
    if (kind == LONG_BUY && r.nModalLongPosition + lots > r.nSameDirectionPosition) {
      Refuse(fn, "策略" + r.strPolicyModel + "多头持仓或超过同方向持仓数,此次不开仓,请确认.");
      return false;
    }
    if (kind == SHORT_BUY && r.nModalShortPosition + lots > r.nSameDirectionPosition) {
      Refuse(fn, "策略" + r.strPolicyModel + "空头持仓或超过同方向持仓数,此次不开仓,请确认.");
      return false;
    }
  }
  // Applies to closing orders too, as the kind is not tested here.
  if (Double_Compare(COMPARE_EQUAL, price, 0)) {
    Log_Default(fn, "策略%s开仓价格为0, price=%.2f 现价=%.2f", name, price, last);
    MessagePublicClass_Instance().Add("策略%s开仓价格为0,此次不开仓,请确认.", name);
    return false;
  }
  if (r.nDevPriceRatio != 0 && IsOpening(kind)) {
    // Also keeps the division below from having a zero divisor.
    if (Double_Compare(COMPARE_EQUAL, last, 0)) {
      // No latest price: a deviation from it means nothing.
      Log_Default(fn, "策略%s没有现价,不检查开仓价格偏离 price=%.2f", name, price);
      return true;
    }
    // In percent of the latest price. With a ratio of 3, a price of 103 against 100 gives 3 and is
    // refused, since equality counts.
    const double deviation = std::fabs(price - last) * 100 / last;
    if (Double_Compare(COMPARE_GREATER_EQUAL, deviation, r.nDevPriceRatio)) {
      Log_Default(fn, "策略%s持仓开仓价格偏离现价%.2f%%,此次不开仓,请确认. price=%.2f 现价=%.2f", name, deviation, price,
                  last);
      MessagePublicClass_Instance().Add("策略%s持仓开仓价格偏离现价%.2f%%,此次不开仓,请确认.", name, deviation);
      return false;
    }
  }
  return true;
}

// Returns false when no store service is installed. The service runs while storeLock is held, so
// it must not call this function again.
bool Modal_StorePosition(int policyId) {
  const auto services = Services();
  if (!services->storePosition) return false;
  // The lock is taken before the record is copied and the record lock is taken inside it, so
  // nobody may call this while holding the record lock.
  std::lock_guard guard(Params().storeLock);
  return services->storePosition(Modal_GetAutoTradeParam(policyId));
}

bool Modal_ReadModalPosition(int policyId) {
  Log_Default("Modal_ReadModalPosition", "读取策略持仓 policyId=%d", policyId);
  // History playback (ids below 1) reads the playing view's position into its record.
  if (policyId < 1) policyId = -1;
  AutoTradeParam record = Modal_GetAutoTradeParam(policyId);
  // If the logic position cannot be read, the record stays as it is and is still stored.
  if (ReadLogic(policyId, record)) PutLogic(policyId, record);
  return Modal_StorePosition(policyId);
}

// Opening lots are weighed in: 2 at 100 plus 1 at 103 give 306 / 3 = 102 only if the new price
// were 106; at 103 they give 303 / 3 = 101. Negative lots close and leave the average alone, and a
// position that ends at zero gets average 0.
double Modal_CalAvgPrice(double avg, int vol, double price, int lots) {
  const int calVol = vol + lots;
  Log_Default("Modal_CalAvgPrice",
              "计算策略的均价 calVol=%d currentAvgPrice=%.2f currentVol=%d price=%.2f 增加或减去的vol=%d", calVol, avg,
              vol, price, lots);
  if (calVol == 0) return 0.0;
  if (lots < 0) return avg;
  return (static_cast<double>(vol) * avg + static_cast<double>(lots) * price) / calVol;
}

// Applies a fill and returns the model's name, or empty text for id 0. A kind outside the four
// fills changes no lots but still goes through the refresh and the store.
std::string Modal_SetModalPosition(int policyId, int kind, int lots, double price, const std::string& timeText) {
  const char* fn = "Modal_SetModalPosition";
  if (policyId == 0) return {};
  ModalParams& p = Params();
  // Takes a copy of the changed record, so messages and call-backs below run without the record
  // lock.
  AutoTradeParam r;
  {
    std::unique_lock guard(p.lock);
    AutoTradeParam& live = policyId == -1 ? p.playback : p.byId[policyId];
    Log_Default(fn, "%s策略当前持仓,多仓=%d,空仓=%d,总仓=%d", live.strPolicyModel.c_str(), live.nModalLongPosition,
                live.nModalShortPosition, live.nModalTotalPosition);
    // The range also keeps the index into the table of log lines valid.
    if (kind >= SHORT_BUY && kind <= LONG_SELL) {
      static const char* const kLines[] = {
          "",
          "@@@@@@@@ SHORT_BUY 下单设置合约均值  .nModalShortPosition=%d  .dModalLongPositionAvgPrice=%.2f",
          "@@@@@@@@ SHORT_SELL 下单设置合约均值  .nModalShortPosition=%d  .dModalLongPositionAvgPrice=%.2f",
          "@@@@@@@@ LONG_BUY 下单设置合约均值  .nModalLongPosition=%d  .dModalLongPositionAvgPrice=%.2f",
          "@@@@@@@@ LONG_SELL 下单设置合约均值  .nModalLongPosition=%d  .dModalLongPositionAvgPrice=%.2f"};
      const bool isLong = kind == LONG_BUY || kind == LONG_SELL;
      const bool opening = kind == LONG_BUY || kind == SHORT_BUY;
      int& held = isLong ? live.nModalLongPosition : live.nModalShortPosition;
      double& avg = isLong ? live.dModalLongPositionAvgPrice : live.dModalShortPositionAvgPrice;
      // The average comes from the lots held before the fill.
      avg = Modal_CalAvgPrice(avg, held, price, opening ? lots : -lots);
      // Closing more than is held stops at zero: 2 held and 3 closed leave 0.
      held = opening ? held + lots : std::max(held - lots, 0);
      // Only an opening fill moves the last open time.
      if (opening) live.lastOpenTime = Time_ParseDateTime(timeText);
      Log_Default(fn, kLines[kind], held, avg);
    }
    live.nModalTotalPosition = live.nModalLongPosition + live.nModalShortPosition;
    r = live;
  }
  if (r.nModalLongPosition != 0 && r.nModalShortPosition != 0)
    MessagePublicClass_Instance().Add("策略%s持有多仓%d手,持有空仓%d手,请确认是否正确.", r.strPolicyModel.c_str(),
                                      r.nModalLongPosition, r.nModalShortPosition);
  Log_Default(fn, "%s策略计算后持仓,多仓=%d,空仓=%d,总仓=%d", r.strPolicyModel.c_str(), r.nModalLongPosition,
              r.nModalShortPosition, r.nModalTotalPosition);
  // Must come after the record lock is released, because PutLogic takes it again.
  if (policyId >= 1 && ReadLogic(policyId, r)) PutLogic(policyId, r);
  if (TradeType last; policyId >= 1 && ReadLastSignal(policyId, last)) {
    Log_Default(fn, "最后的交易数据信息 strCode=%s  方向=%d 价格=%.2f 量=%d 交易时间=%s", last.strCode.c_str(),
                static_cast<int>(last.direction), last.price, last.vol,
                Time_TimeToString(static_cast<TimeValue>(last.tradeTime), 0).c_str());
  }
  if (policyId >= 1) {
    static const char* const kKindNames[] = {"无信号", "开空", "平空", "开多", "平多", "撤单", "止损位"};
    // A kind without a name in the table prints as empty text instead of reading past its end.
    const char* kindName = kind >= 0 && kind <= 6 ? kKindNames[kind] : "";
    MessagePublicClass_Instance().Add("策略%s在%s以%.2f价格%s%s%d手,目前持仓,多仓=%d,空仓=%d,总仓=%d",
                                      r.strPolicyModel.c_str(), timeText.c_str(), price, kindName, r.strCode.c_str(),
                                      lots, r.nModalLongPosition, r.nModalShortPosition, r.nModalTotalPosition);
  }
  const auto services = Services();
  if (services->refreshAllLists) services->refreshAllLists();
  // Reads the record anew instead of using r, so a change made since the copy is stored as well.
  Modal_StorePosition(policyId);
  return r.strPolicyModel;
}
