// Order references and the command step: an accepted order request of the
// broker account becomes one or two gateway commands.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <iterator>
#include <memory>

#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/sessionclock.h"
#include "platform/thread.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"

namespace {

constexpr const char* kCommandStep = "CPolicyTradeClass::TradeVarToCommand";
// What an order sent to the broker carries after its memo.
constexpr const char* kBrokerMemoMark = "(量化版)";

bool IsClosing(int direction) { return direction == 2 || direction == 4; }

// An order that found no reference left: one log line and one user message.
void ReportOrderRefsUsedUp(const char* fn, const std::string& code, int vol) {
  Log_Default(fn, "委托编号已到上限%d, 不能再下单, %s %d手未发送", kOrderRefLimit, code.c_str(), vol);
  MessagePublicClass_Instance().Add("委托编号已用完, %s %d手未发送, 请重新启动程序后再下单", code.c_str(), vol);
}

}  // namespace

// ---- References ---------------------------------------------------------------------

std::int32_t CPolicyTradeClass::NewOrderRef() {
  {
    std::lock_guard lock(m_orderRefLock);
    if (m_nextOrderRef < kOrderRefLimit) return m_nextOrderRef++;
  }
  Log_Default("CPolicyTradeClass::NewOrderRef", "委托编号已到上限%d, 不能再下单", kOrderRefLimit);
  MessagePublicClass_Instance().Add("委托编号已用完, 不能再下单, 请重新启动程序后再下单");
  return kNoOrderRef;
}

std::int32_t CPolicyTradeClass::GetNextOrderRef() const {
  std::lock_guard lock(m_orderRefLock);
  return m_nextOrderRef;
}

bool CPolicyTradeClass::OrderRefsUsedUp() const {
  std::lock_guard lock(m_orderRefLock);
  return m_nextOrderRef >= kOrderRefLimit;
}

bool CPolicyTradeClass::RaiseNextOrderRef(std::int32_t orderRef) {
  if (orderRef > kOrderRefLimit - kOrderRefHeadroom) {
    Log_Default("CPolicyTradeClass::RaiseNextOrderRef",
                "登录回报的下一个委托编号%d距上限%d不足%d个, 不采用, 继续使用本地编号%d", orderRef, kOrderRefLimit,
                kOrderRefHeadroom, GetNextOrderRef());
    return false;
  }
  std::lock_guard lock(m_orderRefLock);
  m_nextOrderRef = std::max(m_nextOrderRef, orderRef);
  return true;
}

std::int32_t CPolicyTradeClass::GetOrderPolicyId(std::int32_t orderRef) const {
  std::lock_guard lock(m_orderRefLock);
  const OrderNote* note = m_orderNotes.Find(orderRef);
  return note == nullptr ? 0 : note->policyId;
}

namespace {
// The most references a note's row skips to go on in a row.
constexpr std::int64_t kMaxNoteGap = 4096;
}  // namespace

CPolicyTradeClass::OrderNote& CPolicyTradeClass::OrderNotes::operator[](std::int32_t ref) {
  const std::int64_t at = std::int64_t{ref} - m_first;
  const auto size = static_cast<std::int64_t>(m_row.size());
  if (at >= 0 && at < size) return m_row[static_cast<size_t>(at)];
  if (m_row.empty() || at == size) {
    // The row goes on only with a reference that has no note elsewhere.
    if (m_others.empty() || m_others.find(ref) == m_others.end()) {
      if (m_row.empty()) m_first = ref;
      return m_row.emplace_back();
    }
  } else if (at > size && at - size <= kMaxNoteGap && m_others.empty()) {
    // A short step ahead (the counter raised at a login): the skipped
    // references get empty notes, which read as none.
    m_row.resize(static_cast<size_t>(at) + 1);
    return m_row.back();
  }
  return m_others[ref];
}

const CPolicyTradeClass::OrderNote* CPolicyTradeClass::OrderNotes::Find(std::int32_t ref) const {
  const std::int64_t at = std::int64_t{ref} - m_first;
  if (at >= 0 && at < static_cast<std::int64_t>(m_row.size())) return &m_row[static_cast<size_t>(at)];
  const auto it = m_others.find(ref);
  return it == m_others.end() ? nullptr : &it->second;
}

void CPolicyTradeClass::OrderNotes::Clear() {
  // Fresh tables: their memory goes back to the heap.
  std::deque<OrderNote>().swap(m_row);
  std::unordered_map<std::int32_t, OrderNote>().swap(m_others);
  m_first = 0;
}

void CPolicyTradeClass::SetOrderPolicyId(std::int32_t orderRef, std::int32_t policyId) {
  std::lock_guard lock(m_orderRefLock);
  m_orderNotes[orderRef].policyId = policyId;
}

std::string CPolicyTradeClass::GetOrderMemo(std::int32_t orderRef) const {
  std::lock_guard lock(m_orderRefLock);
  const OrderNote* note = m_orderNotes.Find(orderRef);
  if (note == nullptr) return std::string();
  return note->brokerMemo ? note->memo + kBrokerMemoMark : note->memo;
}

bool CPolicyTradeClass::GetReversalOrder(std::int32_t orderRef, TradeVar& out) const {
  std::lock_guard lock(m_orderRefLock);
  const auto it = m_reversalOrders.find(orderRef);
  if (it == m_reversalOrders.end()) return false;
  out = it->second.request;
  return true;
}

// ---- Commands -----------------------------------------------------------------------

int CPolicyTradeClass::TradeVarToCommand(TradeVar& tv) {
  TradeCommand c;
  c.commandType = tv.tradeDirection;
  c.strCode = CFuturesInstrumentInfo::ToOriginalCode(tv.strCode);
  tv.strCode = c.strCode;
  c.price = tv.price;
  c.nHedgeFlag = static_cast<std::uint8_t>(tv.nHedgeFlag);
  c.strExchangeId = Trade_ExchangeOf(c.strCode);
  if (!IsClosing(tv.tradeDirection)) {
    Log_DefaultCompiled<"正常开仓 tradeVar.strCode=%s tradeVar.vol=%d  orderRef=%d">(kCommandStep, tv.strCode, tv.vol,
                                                                                 tv.orderRef);
    return SendTradeVarCommand(c, tv.vol, 1, tv) ? 14 : 2;
  }
  const TradeVar request = tv;

  PositionData p;
  GetPosition(tv.strCode, tv.tradeDirection, p);
  if (p.canUseVol <= 0) return 0;
  int sent = 0;
  int closable = p.canUseVol;
  if (c.strExchangeId.empty() && p.todayCanUseVol > 0 && tv.vol > std::max(p.ydCanUseVol, 0)) {
    // Whether today's lots need a close-today of their own depends on the
    // exchange: without it the close cannot be split.
    Log_Default(kCommandStep, "%s 交易所未知, 无法区分平今平昨, 平仓%d手未发送 昨仓可平=%d 今仓可平=%d  orderRef=%d",
                tv.strCode.c_str(), tv.vol, p.ydCanUseVol, p.todayCanUseVol, tv.orderRef);
    MessagePublicClass_Instance().Add("%s的交易所未知, 无法区分平今平昨, 平仓%d手未发送", tv.strCode.c_str(), tv.vol);
    return 2;
  }
  if (c.strExchangeId != "SHFE" && c.strExchangeId != "INE") {
    Log_DefaultCompiled<"正常平仓 tradeVar.strCode=%s tradeVar.vol=%d   orderRef=%d">(kCommandStep, tv.strCode,
                                                                                  tv.vol, tv.orderRef);
    sent = std::min(tv.vol, p.canUseVol);
    if (!SendTradeVarCommand(c, sent, 1, request)) return 2;
  } else {
    // Earlier lots first, then today's; each command has a reference of its
    // own (the broker refuses a repeated one), so only the first command may
    // keep a reference the request brings.
    const int y = std::max(p.ydCanUseVol, 0);
    const int t = std::max(p.todayCanUseVol, 0);
    closable = y + t;
    int r = tv.vol;
    TradeVar next = request;
    if (y > 0 && r > 0) {
      Log_DefaultCompiled<"平昨 tradeVar.strCode=%s yesterdayVol=%d orderRef=%d">(kCommandStep, tv.strCode, y,
                                                                             tv.orderRef);
      const int v = std::min(r, y);
      if (!SendTradeVarCommand(c, v, 0, next)) return 2;
      next.orderRef = -1;
      r -= v;
      sent += v;
    }
    if (t > 0 && r > 0) {
      Log_DefaultCompiled<"平今 tradeVar.strCode=%s todayVol=%d  orderRef=%d">(kCommandStep, tv.strCode, t,
                                                                          tv.orderRef);
      const int v = std::min(r, t);
      // Without a reference for it the today part stays unsent (reported
      // by the sending step); the earlier part has gone.
      if (!SendTradeVarCommand(c, v, 1, next)) return 14;
      sent += v;
    }
  }
  if (sent < tv.vol) Trade_ReportUnsentClose(kCommandStep, tv.strCode, tv.vol, closable, sent);
  return 14;
}

std::string Trade_ExchangeOf(const std::string& code) {
  std::string exchange = CFuturesInstrumentInfo::GetExchangeCode(code);
  if (!exchange.empty()) return exchange;
  InstrumentConfigInfo info;
  g_pInstrumentClass->GetInstrumentInfo(code, info);
  return info.strExchangeId;
}

void Trade_ReportUnsentClose(const char* fn, const std::string& code, int vol, int closable, int sent) {
  Log_Default(fn, "平仓手数%d大于可平手数%d, %d手未发送 tradeVar.strCode=%s", vol, closable, vol - sent, code.c_str());
  MessagePublicClass_Instance().Add("%s平仓%d手,可平%d手,%d手未发送", code.c_str(), vol, closable, vol - sent);
}

// A command waiting for the sending thread. The thread that queued one
// makes its next from the same record once nobody else holds it
// (NewPending), so an order's record and its command's texts are made once.
struct CPolicyTradeClass::PendingCommand {
  TradeCommand command;
  // kQueued, then kSent once the command has left; kAwaited while the
  // thread that queued it sleeps on it (the sender wakes only those).
  std::atomic<int> sent{0};
};

namespace {
// The manager whose queue the calling thread is sending, if any.
thread_local const CPolicyTradeClass* t_sending = nullptr;

constexpr int kQueued = 0;
constexpr int kSent = 1;
constexpr int kAwaited = 2;

// Returns once the command has left; another thread sends it, usually
// within microseconds.
void AwaitSent(std::atomic<int>& sent) {
  for (int looks = 0; looks < 256; ++looks) {
    if (sent.load(std::memory_order_acquire) == kSent) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  int state = kQueued;
  if (!sent.compare_exchange_strong(state, kAwaited, std::memory_order_acquire) && state == kSent) return;
  while (sent.load(std::memory_order_acquire) != kSent) plat::SleepWhileEqual(sent, kAwaited);
}
}  // namespace

std::shared_ptr<CPolicyTradeClass::PendingCommand> CPolicyTradeClass::NewPending() {
  thread_local std::shared_ptr<PendingCommand> t_last;
  // Reused once it has left and no queue, sender or barrier holds it: the
  // count's fall and the sender's last touch come before the fence's reads.
  if (t_last && t_last->sent.load(std::memory_order_acquire) == kSent && t_last.use_count() == 1) {
    std::atomic_thread_fence(std::memory_order_acquire);
    t_last->sent.store(kQueued, std::memory_order_relaxed);
    return t_last;
  }
  t_last = std::make_shared<PendingCommand>();
  return t_last;
}

bool CPolicyTradeClass::SendTradeVarCommand(TradeCommand& command, std::int32_t vol, std::uint8_t closeToday,
                                            const TradeVar& q) {
  // All but the reference is made ready before the queue's lock. The
  // order's lines are in the log's queue already (Log_DefaultCompiled); its
  // reference line joins them under the lock, so the reference lines of all
  // threads stand in the log in the order their commands leave.
  command.vol = vol;
  command.bCloseToday = closeToday;
  if (command.strExchangeId.empty()) command.strExchangeId = Trade_ExchangeOf(command.strCode);
  const std::shared_ptr<PendingCommand> pending = NewPending();
  std::int32_t orderRef = q.orderRef;
  const bool takesReference = orderRef == -1;
  bool sender = false;
  bool refused = false;
  {
    std::lock_guard queue(m_sendQueueLock);
    {
      std::lock_guard lock(m_orderRefLock);
      // The counter stops at the limit: it never wraps into references
      // already used (nor into negative ones).
      if (takesReference && m_nextOrderRef >= kOrderRefLimit) {
        refused = true;
      } else {
        if (takesReference) orderRef = m_nextOrderRef++;
        OrderNote& note = m_orderNotes[orderRef];
        note.policyId = q.policyId;
        note.memo = q.strMemo;
        note.brokerMemo = true;
        if (q.conditionType == FanShou_Order) {
          ReversalOrder& reversal = m_reversalOrders[orderRef] = ReversalOrder{q, 0};
          reversal.request.vol = vol;
          reversal.request.orderRef = orderRef;
        }
      }
    }
    if (!refused) {
      if (takesReference) Log_DefaultCompiled<"当前  orderRef=%d">(kCommandStep, orderRef);
      command.orderRef = orderRef;
      pending->command = command;
      m_pending.push_back(pending);
      sender = !m_sending;
      m_sending = true;
    }
  }
  if (refused) {
    pending->sent.store(kSent, std::memory_order_release);  // never queued: the next order reuses it
    ReportOrderRefsUsedUp(kCommandStep, command.strCode, vol);
    return false;
  }
  if (t_sending == this) return true;  // queued from inside this thread's send loop: it leaves next
  if (sender) {
    SendPending();
    return true;
  }
  // Another thread sends it. A thread that gathers its lines in a batch (a
  // strategy's worker) goes on at once: only before it next writes lines of
  // its own, or sends a command itself, does it wait for this one to have
  // left, so the file and the broker still see its lines and commands in
  // its order. Others wait now.
  if (Log_InBatch()) {
    Log_SetBatchBarrier([pending] { AwaitSent(pending->sent); });
    return true;
  }
  AwaitSent(pending->sent);
  return true;
}

void CPolicyTradeClass::SendPending() {
  // A gateway call may send through another manager and come back: each
  // loop restores the one around it.
  const CPolicyTradeClass* outer = t_sending;
  t_sending = this;
  std::vector<std::shared_ptr<PendingCommand>>& batch = m_sendBatch;
  std::vector<std::shared_ptr<PendingCommand>> sleepers;
  for (;;) {
    {
      std::lock_guard queue(m_sendQueueLock);
      if (m_pending.empty()) {
        m_sending = false;
        break;
      }
      batch.swap(m_pending);
    }
    for (const auto& p : batch) {
      try {
        HandOver(p->command);
      } catch (const std::exception& e) {
        // The queue must go on: the orders behind this one wait for it.
        Log_Default(kCommandStep, "命令发送失败 orderRef=%d: %s", p->command.orderRef, e.what());
      }
      if (p->sent.exchange(kSent, std::memory_order_acq_rel) == kAwaited) sleepers.push_back(p);
    }
    batch.clear();
  }
  t_sending = outer;
  // Threads asleep on their commands are woken only once the queue is empty
  // and this thread no longer sends: a wake-up costs a system call, and no
  // command waits behind one (an order queued meanwhile finds no sender and
  // leaves at once).
  for (const auto& p : sleepers) plat::WakeSleepers(p->sent);
}

// ---- Reversal -----------------------------------------------------------------------

void CPolicyTradeClass::HandleFanShouOrder(const TradeRspMsg& fill) {
  const char* fn = "CPolicyTradeClass::HandleFanShouOrder";
  TradeVar q;
  {
    std::lock_guard lock(m_orderRefLock);
    const auto it = m_reversalOrders.find(fill.orderRef);
    if (it == m_reversalOrders.end()) return;
    if (fill.realTradeVolume <= 0) return;
    q = it->second.request;
    it->second.filled += fill.realTradeVolume;
    if (it->second.filled >= it->second.request.vol) m_reversalOrders.erase(it);
  }
  q.orderRef = -1;
  q.conditionType = Normal_Order;
  q.vol = fill.realTradeVolume;
  const TickValue quote = Trade_GetLastQuote(q);
  Log_Default(fn, "===============反手操作================= ");
  if (q.tradeDirection == 4) {
    q.tradeDirection = 1;
    q.price = quote.buyPrice;
  } else {
    q.tradeDirection = 3;
    q.price = quote.sellPrice;
  }
  if (Double_Compare(COMPARE_EQUAL, q.price, 0)) {
    Log_Default(fn, "%s 没有对手价, 反手开仓%d手未发送", q.strCode.c_str(), q.vol);
    MessagePublicClass_Instance().Add("%s没有行情价格, 反手开仓%d手未发送", q.strCode.c_str(), q.vol);
    return;
  }
  TradeOrder(q);
}

// ---- Orders of the local matcher ---------------------------------------------------------

bool CPolicyTradeClass::RememberLocalOrder(TradeVar& q) {
  {
    std::lock_guard lock(m_orderRefLock);
    if (q.orderRef != -1 || m_nextOrderRef < kOrderRefLimit) {
      if (q.orderRef == -1) q.orderRef = m_nextOrderRef++;
      OrderNote& note = m_orderNotes[q.orderRef];
      if (playbackModelMarker != -1) note.policyId = q.policyId;
      note.memo = q.strMemo;
      note.brokerMemo = false;
      if (q.conditionType == FanShou_Order) m_reversalOrders[q.orderRef] = ReversalOrder{q, 0};
      return true;
    }
  }
  ReportOrderRefsUsedUp("CPolicyTradeClass::RememberLocalOrder", q.strCode, q.vol);
  return false;
}
