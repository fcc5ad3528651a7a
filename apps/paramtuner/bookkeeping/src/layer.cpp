#include "bookkeeping/layer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdlib>

#include "foundation/log.h"
#include "foundation/text.h"
#include "trading/branding.h"
#include "trading/trade_db.h"

namespace bookkeeping {
namespace {

constexpr double kPriceTolerance = 1e-5;

bool IsBuying(int d) { return d == DIR_LONG_OPEN || d == DIR_SHORT_CLOSE; }

std::int64_t TradeNoSeed() {
  // Ten numbers per millisecond of the clock at start: numbers of a later
  // run start above those of an earlier one.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return static_cast<std::int64_t>(ms % 100000000000LL) * 10;
}

}  // namespace

// --- TradeVarManager ---

void TradeVarManager::QueueTradeVar(const TradeVar& v) {
  std::lock_guard lock(m_queueLock);
  m_queue.push_back(v);
}

bool TradeVarManager::AddPendingVar(const TradeVar& v) {
  std::lock_guard lock(m_lock);
  auto& list = m_pending[v.strCode];
  list.push_back(v);
  m_guidToPending[v.strGuid] = {v.strCode, static_cast<int>(list.size()) - 1};
  return true;
}

void TradeVarManager::AddSentVar(const TradeVar& v) {
  std::lock_guard lock(m_lock);
  m_sent[v.strCode].push_back(v);
  m_refToCode[v.orderRef] = v.strCode;
}

bool TradeVarManager::OrderCancel(int orderRef, const std::string& strOrderSysId) {
  std::lock_guard lock(m_lock);
  Log_Default("TradeVarManager::OrderCancel", "============撤单 orderRef=%d strOrderSysId=%s\r\n", orderRef,
              strOrderSysId.c_str());
  const auto code = m_refToCode.find(orderRef);
  if (code == m_refToCode.end()) return false;
  auto& list = m_sent[code->second];
  const auto it = std::find_if(list.begin(), list.end(), [&](const TradeVar& v) { return v.orderRef == orderRef; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

std::vector<TradeVar> TradeVarManager::TakeQueue() {
  std::lock_guard lock(m_queueLock);
  return std::exchange(m_queue, {});
}

std::vector<TradeVar> TradeVarManager::Pending(const std::string& code) const {
  std::lock_guard lock(m_lock);
  const auto it = m_pending.find(code);
  return it != m_pending.end() ? it->second : std::vector<TradeVar>{};
}

// --- Layer ---

Layer::Layer(BookServices book, EntryServices entry)
    : m_book([&] {
        // Orders are timed by their contract's last quote.
        if (!book.lastQuoteTime)
          book.lastQuoteTime = [this](const std::string& code, TimeValue& t) {
            TradeVar v;
            v.strCode = code;
            const TickValue q = Trade_GetLastQuote(v);
            if (q.tradeTime <= 0) return false;
            t = static_cast<TimeValue>(q.tradeTime);
            return true;
          };
        // Every settled fill is saved by the layer.
        if (!book.saveTrade) book.saveTrade = [this](const TradeListClass& f) { Trade_SaveOneTradeRecord(f); };
        return std::move(book);
      }()),
      m_entry(std::move(entry)),
      m_tradeNo(TradeNoSeed()) {}

void Layer::Log(const char* origin, const char* format, ...) const {
  const std::string& path = m_book.Services().logPath;
  if (path.empty()) return;
  va_list args;
  va_start(args, format);
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log_Write(path.c_str(), origin, "%s", text);
}

void Layer::PostTradeEvent(const std::string& text) const {
  if (m_entry.messages) m_entry.messages->Post("交易事件", text, 2);
}

void Layer::PlaySound(int index) const {
  const BookServices& s = m_book.Services();
  if (s.sounds && s.switches->sound.load()) s.sounds->Play(index);
}

TradeVarManager* Layer::Trade_GetTradeVarManager() {
  const int e = Switches().env.load();
  return IsEnv(e) ? &m_varManagers[static_cast<size_t>(e)] : nullptr;
}

TickValue Layer::Trade_GetLastQuote(const TradeVar& v) const {
  TickValue q;
  const LayerSwitches& sw = *m_book.Services().switches;
  if (sw.env.load() != ENV_HIS_SIM) {
    if (m_entry.latestQuote && !m_entry.latestQuote(v.strCode, q)) q = TickValue{};
  } else if (sw.defaultModel.load() != 0) {
    std::lock_guard lock(m_mapsLock);
    q = m_defaultQuote;
  } else if (m_entry.playbackQuote && !m_entry.playbackQuote(v.strCode, q)) {
    q = TickValue{};
  }
  return q;
}

std::string Layer::Trade_MakeTradeNo(const std::string& prefix) {
  return prefix + std::to_string(m_tradeNo.fetch_add(1) + 1);
}

void Layer::Trade_QueueCommand(TradeCommand c) {
  InstrumentDetailInfo info;
  m_book.Services().contracts->GetCodeInfo(c.strCode, info);
  c.strExchangeId = info.strExchangeCode;
  std::lock_guard lock(m_commandLock);
  m_commands.push_back(std::move(c));
}

void Layer::Trade_PlayDirectionSound(int d) {
  static constexpr int kSounds[] = {-1, 7, 9, 6, 8};
  if (d >= 1 && d <= 4) PlaySound(kSounds[d]);
}

void Layer::Trade_UpdateCodePosition(int d, int n, CodePositionSummary& s) {
  switch (d) {
    case DIR_LONG_OPEN: s.todayLong += n; break;
    case DIR_SHORT_OPEN: s.todayShort += n; break;
    case DIR_LONG_CLOSE: s.todayLong -= n; break;
    case DIR_SHORT_CLOSE: s.todayShort -= n; break;
    default: break;
  }
}

void Layer::RecordYesOrToday(int orderRef, bool today, int vol) {
  {
    std::lock_guard lock(m_mapsLock);
    m_closeSplitMap[orderRef] = {today, vol};
  }
  Log("RecordYesOrToday", "平仓存入Map orderRef=%d bToday=%d vol=%d \r\n", orderRef, today ? 1 : 0, vol);
}

void Layer::Trade_CalYesterdayTodayVol(CodePositionSummary& s, int n, int d, int& y, int& t) {
  y = t = 0;
  int* yCanUse = nullptr;
  int* tCanUse = nullptr;
  if (d == DIR_LONG_CLOSE) {
    yCanUse = &s.yesterdayLongCanUse;
    tCanUse = &s.todayLongCanUse;
  } else if (d == DIR_SHORT_CLOSE) {
    yCanUse = &s.yesterdayShortCanUse;
    tCanUse = &s.todayShortCanUse;
  } else {
    return;
  }
  if (n < *yCanUse) {
    y = n;
    *yCanUse -= n;
    return;
  }
  const int former = *yCanUse;
  y = former;
  *yCanUse = 0;
  const int rest = n - former;
  if (*tCanUse != 0) {
    t = std::min(*tCanUse, rest);
    *tCanUse -= t;
  }
}

bool Layer::Trade_CanTradeNow(const AutoTradeParam& p, const TickValue& q, double price, int policyId, int d,
                              int n) const {
  if (m_entry.canOpen && !m_entry.canOpen(policyId, price, d, n, q)) return false;
  const TimeValue t = static_cast<TimeValue>(q.tradeTime);
  if (p.isSetData && p.tradeDate1 != 0 && p.tradeDate2 != 0) {
    const TimeValue day = Time_GetDayStart(t);
    if (day < p.tradeDate1 || day > p.tradeDate2) return false;
  }
  const std::int64_t s = Time_GetSecondsOfDay(t);
  const std::pair<bool, std::pair<std::int64_t, std::int64_t>> filters[] = {
      {p.isSetFilterTime1, {p.filterTime1, p.filterTime2}},
      {p.isSetFilterTime2, {p.filterTime3, p.filterTime4}},
      {p.isSetFilterTime3, {p.filterTime5, p.filterTime6}}};
  for (const auto& [set, window] : filters)
    if (set && s >= window.first && s <= window.second) return false;
  if (p.isSetTradeTime && (s < p.tradeTime1 || s > p.tradeTime2)) return false;
  return true;
}

int Layer::Trade_CheckTimedOrder(const TradeVar& v) const {
  if (v.conditionType != kTimedOrder) return BK_OK;
  const TimeValue t = static_cast<TimeValue>(v.dVar1);
  if (m_entry.isTradeDay && !m_entry.isTradeDay(v.strCode, Time_GetDayStart(t))) return BK_TIMED_NOT_TRADE_DAY;
  if (m_entry.isTradeTime && !m_entry.isTradeTime(t, v.strCode)) return BK_TIMED_NOT_TRADE_TIME;
  return BK_OK;
}

int Layer::TradeOrder(TradeVar& v) {
  const int e = Switches().env.load();
  Log("TradeOrder", ">>>>>>>>>发单tradeVar.strMemo=%s  tradeVar.conditionType=%d 合约=%s 方向=%s 量=%d\r\n",
      v.strMemo.c_str(), v.conditionType, v.strCode.c_str(), DirectionName(v.tradeDirection), v.vol);
  const int d = v.tradeDirection;
  const int result = [&]() -> int {
    if (e == ENV_REAL && IsOpening(d) && !Switches().riskOpenAllowed.load()) {
      Log("TradeOrder", "风控限制,不允许开仓!\r\n");
      return BK_RISK_NO_OPEN;
    }
    const TickValue q = Trade_GetLastQuote(v);
    v.dQuoteTime = q.tradeTime;
    if (v.conditionType == kPlainOrder) {
      if (v.strMemo.empty()) v.strMemo = IsOpening(d) ? "量化版本手动开仓" : "量化版本手动平仓";
      PlaySound(0);
    } else {
      PlaySound(2);
    }
    if (v.vol <= 0) return BK_BAD_VOLUME;
    if (!IsEnv(e)) return BK_NO_ENV;
    if (const int timed = Trade_CheckTimedOrder(v); timed != BK_OK) return timed;
    if (e == ENV_REAL && !m_book.IsPositionReady()) return BK_NO_REAL_POSITION;
    const TradeVar r = v;
    if (v.conditionType == kPlainOrder || v.conditionType == kReverseOrder) {
      if (v.addPrice != 0) {
        InstrumentDetailInfo info;
        m_book.Services().contracts->GetCodeInfo(v.strCode, info);
        const double x = v.addPrice * info.dMinChange;
        v.dAddPriceValue = x;
        v.price += IsBuying(d) ? x : -x;
      }
      if (e == ENV_REAL) {
        const int sent = Trade_TradeVarToCommand(v);
        if (sent == BK_OK) {
          std::lock_guard lock(m_mapsLock);
          m_sentOrderVars[v.orderRef] = r;
          Switches().changed[0] = 1;
        }
        return sent;
      }
      const int filed = m_book.AddData(v);
      if (filed == BK_OK) m_varManagers[static_cast<size_t>(e)].QueueTradeVar(v);
      return filed;
    }
    const int filed = m_book.AddData(v);
    if (filed != BK_OK) return filed;
    // The condition order's own store keeps it (the trade record writers).
    return m_varManagers[static_cast<size_t>(e)].AddPendingVar(v) ? BK_OK : BK_PRICE_OUT_OF_RANGE;
  }();
  SetResult(v, result);
  if (result == BK_OK) {
    if (m_entry.subscribe) m_entry.subscribe(v.strCode);
  } else {
    Log("TradeOrder", "<<<<<退出了 单子状态=%s 错误信息Memo=%s orderrefer=%d\r\n", ConditionKindName(v.conditionType),
        v.strMemo.c_str(), v.orderRef);
    PlaySound(1);
    PostTradeEvent(v.strMemo);
  }
  Switches().changed[1] = 1;
  return result;
}

int Layer::Trade_TradeVarToCommand(TradeVar& v) {
  TradeCommand c;
  const int d = v.tradeDirection;
  c.commandType = d;
  if (m_entry.originalCode) v.strCode = m_entry.originalCode(v.strCode);
  c.strCode = v.strCode;
  c.price = v.price;
  c.nHedgeFlag = static_cast<std::uint8_t>(v.nHedgeFlag);
  c.bCloseToday = 1;
  if (!IsClosing(d)) {
    Log("Trade_TradeVarToCommand", "正常开仓 tradeVar.strCode=%s tradeVar.vol=%d\r\n", v.strCode.c_str(), v.vol);
    const int r = m_book.AddData(v);
    if (r != BK_OK) return r;
    c.orderRef = v.orderRef;
    c.vol = v.vol;
    Trade_QueueCommand(c);
    return BK_OK;
  }
  int y = 0, t = 0;
  {
    std::lock_guard lock(m_mapsLock);
    Trade_CalYesterdayTodayVol(m_codePositions[v.strCode], v.vol, d, y, t);
  }
  // One broker command per part: yesterday's lots first, then today's.
  const auto sendPart = [&](int part, bool today) {
    if (today)
      Log("Trade_TradeVarToCommand", "平今 tradeVar.strCode=%s todayVol=%d\r\n", v.strCode.c_str(), part);
    else
      Log("Trade_TradeVarToCommand", "平昨 tradeVar.strCode=%s yesterdayVol=%d\r\n", v.strCode.c_str(), part);
    v.vol = part;
    const int r = m_book.AddData(v);
    if (r != BK_OK) return r;
    c.orderRef = v.orderRef;
    c.vol = part;
    c.bCloseToday = today ? 1 : 0;
    RecordYesOrToday(v.orderRef, today, part);
    Trade_QueueCommand(c);
    return static_cast<int>(BK_OK);
  };
  if (y > 0) {
    const int r = sendPart(y, false);
    if (r != BK_OK) return r;
  } else if (t == 0) {
    return BK_NO_ENOUGH_POSITION;
  }
  if (t > 0) {
    const int r = sendPart(t, true);
    if (r != BK_OK) return r;
  }
  return BK_OK;
}

int Layer::Trade_TradeOrder(const std::string& strCode, int d, int vol, double price, int policyId) {
  LayerSwitches& sw = Switches();
  const int e = sw.env.load();
  if (e == ENV_HIS_SIM && sw.runMode.load() != 2) return -1;
  if (!IsEnv(e)) return -1;
  if (e == ENV_HIS_SIM && sw.defaultModel.load() != 0) policyId = -1;
  const AutoTradeParam p = m_entry.autoTradeParam ? m_entry.autoTradeParam(policyId) : AutoTradeParam{};
  int n = vol;
  TradeVar v = MakeTradeVar();
  v.strCode = strCode;
  if (sw.marketType.load() == 1) {
    if (d == DIR_LONG_CLOSE) d = DIR_SHORT_OPEN;
    else if (d == DIR_SHORT_CLOSE) d = DIR_LONG_OPEN;
  }
  if (p.emBuyType == 5 && p.nBuyNum != 0) {
    n = p.nBuyNum;
    Log("Trade_TradeOrder", "设置了使用固定手数开仓,开仓量为tradeVar.vol=%d autoTradeParam.nBuyNum=%d\r\n", n, p.nBuyNum);
  }
  v.addPrice = p.addJump;
  v.dAddPriceValue = p.dAddPrice;
  if (IsClosing(d)) {
    const bool longSide = d == DIR_LONG_CLOSE;
    const int held = longSide ? p.nModalLongPosition : p.nModalShortPosition;
    if (held == 0) {
      Log("Trade_TradeOrder", longSide ? "实际多头持仓数为0,此次不执行平仓!\r\n" : "实际空头持仓数为0,此次不执行平仓!\r\n");
      PostTradeEvent(longSide ? "实际多头持仓数为0,此次不执行平仓" : "实际空头持仓数为0,此次不执行平仓");
      if (e == ENV_REAL && m_entry.readModalPosition) m_entry.readModalPosition(policyId);
      return -1;
    }
    if (held > 0 && held < n) n = held;
  }
  v.tradeDirection = d;
  v.vol = n;
  v.price = price;
  sw.changed[1] = 1;
  const TickValue q = Trade_GetLastQuote(v);
  const std::string t = Time_TimeToString(static_cast<TimeValue>(q.tradeTime), 6);
  const std::string name = m_entry.policyName ? m_entry.policyName(policyId) : std::string{};
  v.strMemo = name.empty() ? "策略下单" : name;
  v.policyId = policyId;
  v.strPolicyId = name;
  Log("Trade_TradeOrder", "Trade_TradeOrder策略发单 strCode=%s direction=%s price=%.2f vol=%d policyId=%d  \r\n",
      strCode.c_str(), DirectionName(d), price, n, policyId);

  if (e != ENV_HIS_SIM) {
    if (!m_entry.autoOrderFlag || m_entry.autoOrderFlag(policyId) != 1) {
      if (e == ENV_REAL && m_entry.readModalPosition) m_entry.readModalPosition(policyId);
      if (IsClosing(d) && m_book.QueryCodePositionData(strCode, d) == 0) return -1;
      if (m_entry.pushSignal) m_entry.pushSignal(SignalRecord{strCode, d, vol, price, name});
      Trade_PlayDirectionSound(d);
      return -1;
    }
    if (!Trade_CanTradeNow(p, q, price, policyId, d, n)) {
      if (e == ENV_REAL && m_entry.readModalPosition) m_entry.readModalPosition(policyId);
      return -1;
    }
    std::lock_guard lock(m_strategyOrderLock);
    return TradeOrder(v) == BK_OK ? vol : -1;
  }

  if (!Trade_CanTradeNow(p, q, price, policyId, d, n)) return -1;
  if (!sw.beyondTopSpeed.load()) return TradeOrder(v) == BK_OK ? vol : -1;

  const int r = m_book.AddData(v);
  if (r != BK_OK) {
    Log("Trade_TradeOrder", "trade_error错误=%s time=%s price=%.2f vol=%d strDir=%d\r\n\r\n", TradeResultText(r),
        t.c_str(), price, n, d);
    PostTradeEvent(TradeResultText(r));
    return -1;
  }
  m_book.OnEntrust(v.orderRef, Trade_MakeTradeNo("B"), t, d, v.price);
  double fill = 0;
  if (IsBuying(d)) {
    v.price += v.dAddPriceValue;
    if (q.sellPrice != 0 && v.price >= q.sellPrice - kPriceTolerance) fill = q.sellPrice;
  } else {
    v.price -= v.dAddPriceValue;
    if (v.price <= q.buyPrice + kPriceTolerance) fill = q.buyPrice;
  }
  if (fill != 0) {
    m_book.CreateTradeId(fill, v.orderRef, n, t, Trade_MakeTradeNo("T"), fill);
    {
      std::lock_guard lock(m_mapsLock);
      Trade_UpdateCodePosition(d, n, m_codePositions[strCode]);
    }
    if (m_entry.setModalPosition) m_entry.setModalPosition(policyId, d, n, fill, t);
    return vol;
  }
  Log("Trade_TradeOrder",
      "<<<<<<<高速回放的时候价格异常,价格为0,可能是发单价格不符合买卖价格,或者数据错误导致的价格错误. "
      "请查看脚本开仓价格计算是否出错.错误time=%s price=%.2f vol=%d strDir=%d\r\n \r\n",
      t.c_str(), v.price, n, d);
  PostTradeEvent(Str_Format("价格异常, 发单价格=%.2f 卖价=%.2f 买价=%.2f,可能是价格和对手价相差太大或者数据错误,发生时间=%s",
                            v.price, q.sellPrice, q.buyPrice, t.c_str()));
  return -1;
}

int Layer::Trade_OrderCancel(int orderRef, const std::string& strOrderSysID) {
  const int e = Switches().env.load();
  if (e == ENV_REAL) {
    if (strOrderSysID == "无") {
      m_book.OrderCancel(orderRef);
      return BK_OK;
    }
    // Read the order and mark it under the list lock, so two threads
    // cancelling the same order send one command.
    TradeCommand c;
    {
      std::lock_guard lock(m_book.ListLock());
      const auto o = m_book.GetTradeListObj(ENV_REAL, orderRef, {});
      if (!o) return BK_OK;  // nothing is sent for an unknown reference
      if (o->nCancelState == 2 || o->nCancelState == 3) {
        Log("Trade_OrderCancel", "单子orderRef=%d已经发送了撤单命令,不允许再发送\r\n", orderRef);
        return BK_CANCEL_SENT;
      }
      if (o->tradeStatus != ST_ENTRUSTED && o->tradeStatus != ST_PART_TRADED) return BK_OK;
      m_book.SetCancelState(orderRef, 2);
      m_book.SetCancelVol(orderRef);
      Log("Trade_OrderCancel", "撤单处理tlc.OrderRef=%d,tlc.policyId=%d CancelVolume=%d tlc.SurplusVolume=%d\r\n",
          o->orderRef, o->policyId, o->CancelVolume, o->SurplusVolume);
      c.commandType = COMMAND_CANCEL_ORDER;
      c.strCode = o->strCode;
      c.strOrderSysID = strOrderSysID;
      c.orderRef = orderRef;
    }
    Log("Trade_OrderCancel", "撤单处理command.strExchangeId=%s strOrderSysID=%s strCode=%s orderRef=%d\r\n",
        c.strExchangeId.c_str(), strOrderSysID.c_str(), c.strCode.c_str(), orderRef);
    Trade_QueueCommand(std::move(c));
    return BK_OK;
  }
  if (!IsEnv(e)) return BK_NO_ENV;  // no environment: nothing to cancel
  Log("Trade_OrderCancel", "模拟撤单\r\n\r\n");
  m_book.OrderCancel(orderRef);
  TradeVarManager& manager = m_varManagers[static_cast<size_t>(e)];
  if (manager.OrderCancel(orderRef, strOrderSysID)) {
    std::lock_guard lock(manager.Lock());
    Trade_CancelAndReOrder("Trade_OrderCancel", orderRef);
  }
  return BK_OK;
}

void Layer::SetReSendMark(int orderRef, int mark) {
  std::lock_guard lock(m_mapsLock);
  m_reSendMarks[orderRef] = mark;
}

void Layer::Trade_CancelAndReOrder(const std::string& caller, int orderRef) {
  int mark = 0;
  {
    std::lock_guard lock(m_mapsLock);
    const auto it = m_reSendMarks.find(orderRef);
    if (it != m_reSendMarks.end()) mark = it->second;
  }
  if (mark == 0) return;
  Log("Trade_CancelAndReOrder", "%s,撤单后重新发单\r\n", caller.c_str());
  if (m_book.GetCancelState(orderRef) == 3) {
    const int n = Trade_ReOrder(orderRef);
    if (n != 0) SetReSendMark(n, mark);
  }
}

int Layer::Trade_ReOrder(int orderRef) {
  Log("Trade_ReOrder", "==================重新发单 orderRef=%d=============\r\n\r\n", orderRef);
  const auto o = m_book.GetTradeListObj(Switches().env.load(), orderRef, {});
  if (!o || o->SurplusVolume == 0) {
    Log("Trade_ReOrder", "重发剩余量为0,不重发\r\n");
    return 0;
  }
  TradeVar v = MakeTradeVar();
  v.strCode = o->strCode;
  const TickValue q = Trade_GetLastQuote(v);
  v.tradeDirection = o->m_tradeVar.tradeDirection;
  v.vol = o->SurplusVolume;
  v.price = q.buyPrice;
  v.addPrice = o->m_tradeVar.addPrice != 0 ? o->m_tradeVar.addPrice : 3;
  v.strMemo = o->m_tradeVar.strMemo;
  v.policyId = o->m_tradeVar.policyId;
  v.strPolicyId = o->m_tradeVar.strPolicyId;
  if (TradeOrder(v) != BK_OK) return 0;
  Log("Trade_ReOrder", ">>>>>>>>重新发出价格=%.2f orderRef=%d 当前价格=%.2f sellPrice=%.2f buyPrice=%.2f addPrice=%.2f\r\n",
      v.price, v.orderRef, q.close, q.sellPrice, q.buyPrice, v.dAddPriceValue);
  return v.orderRef;
}

int Layer::Pm_TradeHandleFun(int type, const TradeHandleRecord& r) {
  const int e = Switches().env.load();
  switch (type) {
    case HANDLE_SOUND: {
      int index = 0;
      {
        std::lock_guard lock(m_mapsLock);
        const auto it = m_orderSounds.find(r.text);
        if (it == m_orderSounds.end()) {
          const int known = OrderSoundIndex(r.text);
          index = known >= 0 ? known : 0;
          m_orderSounds[r.text] = index;
        } else {
          index = it->second;
        }
      }
      PlaySound(index);
      break;
    }
    case HANDLE_FILE_LINE: {
      FormulaLogClass& log = m_entry.formulaLog ? *m_entry.formulaLog : Trade_GetFormulaLog();
      if (e == ENV_REAL_SIM || e == ENV_REAL)
        log.PushLog(r.text, r.text2);
      else
        log.WriteLog(r.text, r.text2);
      break;
    }
    case HANDLE_QUEUE:
      if (e == ENV_REAL_SIM || e == ENV_REAL)
        (m_entry.commentary ? *m_entry.commentary : Trade_GetCommentary()).AddItem(r);
      break;
    default:
      break;
  }
  return 1;
}

double Layer::Pm_TradeQuery(const std::string& code, int policyId, int type) {
  const LayerSwitches& sw = Switches();
  const int e = sw.env.load();
  if (e == ENV_HIS_SIM && sw.defaultModel.load() != 0) policyId = -1;
  const AutoTradeParam p = m_entry.autoTradeParam ? m_entry.autoTradeParam(policyId) : AutoTradeParam{};
  const int L = p.nModalLongPosition, S = p.nModalShortPosition;
  const double AL = p.dModalLongPositionAvgPrice, AS = p.dModalShortPositionAvgPrice;
  TradeVar v;
  v.strCode = code;
  const TickValue q = Trade_GetLastQuote(v);
  const double last = q.close;
  switch (type) {
    case FreeMargin:
      if (e == ENV_HIS_SIM) {
        const auto t = m_book.Totals(ENV_HIS_SIM);
        return m_book.GetMoney() + t.preMoney + t.dynamicProfit - t.totalMargin;
      }
      return m_book.RealAccount().Available;
    case TotalPosition: return p.nModalTotalPosition;
    case TodayBuyPosition: return GetCodePosition(code).todayLong;
    case TodaySellPosition: return GetCodePosition(code).todayShort;
    case AskPrice: return q.sellPrice;
    case BidPrice: return q.buyPrice;
    case Last: return last;
    case LastVol: return q.volume;
    case AskVol: return q.sellVolume;
    case BidVol: return q.buyVolume;
    case BuyPosition: return L;
    case SellPosition: return S;
    case CurrentEquity: return sw.equity.load();
    case BuyAvgPrice: return AL;
    case BuyProfitLoss: return L > 0 ? (last - AL) * L : 0;
    case SellAvgPrice: return AS;
    // Kept as the strategies know it: last minus average, like the long side.
    case SellProfitLoss: return S > 0 ? (last - AS) * S : 0;
    case UpdateLogicTrade:
      if (m_entry.readModalPosition) m_entry.readModalPosition(policyId);
      return 0;
    case WorkingOrderCount: return m_entrustIndex.CountPolicyEntrusts(policyId);
    case HeldAvgPrice:
      if (std::fabs(AL) > kPriceTolerance) return AL;
      if (std::fabs(AS) > kPriceTolerance) return AS;
      return 0;
    case CancelWorkingOrders: {
      const long n = std::strtol(code.c_str(), nullptr, 10);
      std::vector<TradeRspMsg> orders;
      m_entrustIndex.GetPolicyEntrusts(policyId, orders);
      for (size_t i = 0; i < orders.size(); ++i) {
        if (n != -1 && n != static_cast<long>(i)) continue;
        m_entrustIndex.RemovePolicyEntrust(orders[i].strReportNo);
        Trade_OrderCancel(orders[i].orderRef, orders[i].strReportNo);
      }
      return 0;
    }
    case PositionProfit:
      return (L > 0 ? (last - AL) * L : 0) + (S > 0 ? (AS - last) * S : 0);
    case PositionProfitPercent:
    case PositionProfitPercent2:
      // A term whose average price is 0 has no percentage and is left out.
      return (L > 0 && AL != 0 ? (last - AL) * 100 / AL : 0) + (S > 0 && AS != 0 ? (AS - last) * 100 / AS : 0);
    case PositionPriceGain:
      return (L > 0 ? last - AL : 0) + (S > 0 ? AS - last : 0);
    case CloseModelPosition: {
      TradeVar model;
      model.strCode = p.strCode;
      const TickValue mq = Trade_GetLastQuote(model);
      InstrumentDetailInfo info;
      m_book.Services().contracts->GetCodeInfo(p.strCode, info);
      const double jump = 3 * info.dMinChange;
      if (L > 0) Trade_TradeOrder(p.strCode, DIR_LONG_CLOSE, L, mq.buyPrice - jump, policyId);
      if (S > 0) Trade_TradeOrder(p.strCode, DIR_SHORT_CLOSE, S, mq.sellPrice + jump, policyId);
      return 0;
    }
    case NoQuery:
    case MarketPositionEnum:
    case Q_BarsSinceEntry:
      return 0;
    default:
      return kUnknownQuery;
  }
}

void Layer::Trade_Init(const TradeRecordWriters* writers, const WebFetch& fetch, bool authCodes) {
  (m_entry.formulaLog ? *m_entry.formulaLog : Trade_GetFormulaLog()).Start();
  (m_entry.commentary ? *m_entry.commentary : Trade_GetCommentary()).StartThreads();
  Trade_GetTradeDb().DbInit("");
  Switches().env = ENV_NONE;
  Switches().defaultModel = 0;
  if (authCodes) Trade_DownloadAuthCode();
  Switches().runMode = 0;
  {
    std::lock_guard lock(m_mapsLock);
    for (const char* name : {"下单", "下单错误", "挂单", "成交", "止损", "止盈", "开多", "开空", "平多", "平空",
                             "反手男", "反手女", "做多", "做空", "反手"})
      m_orderSounds[name] = OrderSoundIndex(name);
  }
  if (writers && fetch) {
    std::vector<TradeDisplayRow> list = OrderList();
    writers->Trade_DownloadOrderList(list, m_entry.userId ? m_entry.userId() : std::string{}, fetch);
    SetOrderList(std::move(list));
  }
}

void Layer::Trade_SaveOneTradeRecord(const TradeListClass& f) {
  const std::string& memo = f.m_tradeVar.strMemo;
  if (memo.empty()) {
    Log("Trade_SaveOneTradeRecord", "外部软件成交数据(量化版) tlc.OrderRef=%d 相减=%d tlc.m_tradeVar.strMemo=%s\r\n",
        f.orderRef, f.orderRef - 920333, memo.c_str());
  } else if (m_entry.dbSaveTrade) {
    m_entry.dbSaveTrade(f);
  }
  if (Switches().env.load() != ENV_REAL) return;
  Switches().changed[1] = 1;
  Switches().changed[2] = 1;
  if (memo.empty()) return;
  InstrumentDetailInfo info;
  m_book.Services().contracts->GetCodeInfo(f.strCode, info);
  TradeDisplayRow row;
  row.strCode = f.strCode;
  row.strCodeName = info.strInstrumentNameCh;
  row.strOpenClose = DirectionName(f.m_tradeVar.tradeDirection);
  row.strPrice = Str_Format("%.2f", f.price);
  row.strVolume = std::to_string(f.TradedVolume);
  row.strTime = f.strTradeTime;
  row.strCommission = Str_Format("%.2f", f.dCommision);
  row.strMemo = memo;
  TradeJsonRecord report;
  report.strQrxAccount = m_entry.userId ? m_entry.userId() : std::string{};
  report.strCtpAccount = m_entry.loginAccount ? m_entry.loginAccount() : std::string{};
  report.strCode = row.strCode;
  report.strCodeCh = row.strCodeName;
  report.direct = f.m_tradeVar.tradeDirection;
  report.strDirect = row.strOpenClose;
  report.price = row.strPrice;
  report.vol = row.strVolume;
  report.strTime = row.strTime;
  report.strTradeId = f.strTradeNo;
  report.dCommision = row.strCommission;
  report.strOp = memo;
  {
    std::lock_guard lock(m_mapsLock);
    m_orderList.insert(m_orderList.begin(), row);
  }
  std::lock_guard lock(m_reportLock);
  m_reports.push_back(report.ToJsonString());
}

std::vector<TradeDisplayRow> Layer::OrderList() const {
  std::lock_guard lock(m_mapsLock);
  return m_orderList;
}

void Layer::SetOrderList(std::vector<TradeDisplayRow> rows) {
  std::lock_guard lock(m_mapsLock);
  m_orderList = std::move(rows);
}

std::vector<std::string> Layer::TakeReports() {
  std::lock_guard lock(m_reportLock);
  return std::exchange(m_reports, {});
}

void Layer::SetCodePosition(const std::string& code, const CodePositionSummary& s) {
  std::lock_guard lock(m_mapsLock);
  m_codePositions[code] = s;
}

CodePositionSummary Layer::GetCodePosition(const std::string& code) const {
  std::lock_guard lock(m_mapsLock);
  const auto it = m_codePositions.find(code);
  return it != m_codePositions.end() ? it->second : CodePositionSummary{};
}

void Layer::SetDefaultQuote(const TickValue& q) {
  std::lock_guard lock(m_mapsLock);
  m_defaultQuote = q;
}

std::vector<TradeCommand> Layer::TakeCommands() {
  std::lock_guard lock(m_commandLock);
  std::vector<TradeCommand> out(m_commands.begin(), m_commands.end());
  m_commands.clear();
  return out;
}

std::map<int, std::pair<bool, int>> Layer::CloseSplits() const {
  std::lock_guard lock(m_mapsLock);
  return m_closeSplitMap;
}

std::map<int, TradeVar> Layer::SentOrderVars() const {
  std::lock_guard lock(m_mapsLock);
  return m_sentOrderVars;
}

}  // namespace bookkeeping
