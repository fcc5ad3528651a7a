// Order references and the command step: an accepted order request of the
// broker account becomes one or two gateway commands.
#include <algorithm>

#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "marketdata/contracts.h"
#include "marketdata/sessionclock.h"
#include "trading/orderentry.h"
#include "trading/policytrade.h"
#include "trading/tradeenv.h"

namespace {

// Numbers orders and keeps notes on each by its reference: strategy id, memo and, for a reversal,
// the request itself. TradeVarToCommand cuts a close to the volume GetPosition reports and hands
// each part to SendTradeVarCommand, which draws the reference, writes the notes and passes the
// command to the gateway. When a fill comes back, HandleFanShouOrder finds the reversal request by
// the fill's reference and places the opening order through TradeOrder. RememberLocalOrder keeps
// the same kind of notes without sending anything. The counter and the three tables are shared
// under m_orderRefLock.
constexpr const char* kCommandStep = "CPolicyTradeClass::TradeVarToCommand";

// 2 closes by buying and 4 by selling; 3 opens by buying and 1 by selling.
bool IsClosing(int direction) { return direction == 2 || direction == 4; }

}  // namespace

// ---- References ---------------------------------------------------------------------

std::int32_t CPolicyTradeClass::NewOrderRef() {
  std::lock_guard lock(m_orderRefLock);
  return m_nextOrderRef++;
}

std::int32_t CPolicyTradeClass::GetNextOrderRef() const {
  std::lock_guard lock(m_orderRefLock);
  return m_nextOrderRef;
}

// Moves the counter only upwards: with 120 next, a call with 100 leaves 120, so numbers already
// handed out do not come again.
void CPolicyTradeClass::RaiseNextOrderRef(std::int32_t orderRef) {
  std::lock_guard lock(m_orderRefLock);
  m_nextOrderRef = std::max(m_nextOrderRef, orderRef);
}

// 0 stands both for a reference without a note and for a stored id of 0; AutoCancelEntrust leaves
// such orders alone.
std::int32_t CPolicyTradeClass::GetOrderPolicyId(std::int32_t orderRef) const {
  std::lock_guard lock(m_orderRefLock);
  const auto it = m_orderPolicyIds.find(orderRef);
  return it == m_orderPolicyIds.end() ? 0 : it->second;
}

void CPolicyTradeClass::SetOrderPolicyId(std::int32_t orderRef, std::int32_t policyId) {
  std::lock_guard lock(m_orderRefLock);
  m_orderPolicyIds[orderRef] = policyId;
}

std::string CPolicyTradeClass::GetOrderMemo(std::int32_t orderRef) const {
  std::lock_guard lock(m_orderRefLock);
  const auto it = m_orderMemos.find(orderRef);
  return it == m_orderMemos.end() ? std::string() : it->second;
}

// When no reversal is remembered under the reference, out is left as it was.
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
  // Written back before the request is copied, so the position lookup, the remembered request and
  // the command all carry the same code.
  tv.strCode = c.strCode;
  c.price = tv.price;
  c.nHedgeFlag = static_cast<std::uint8_t>(tv.nHedgeFlag);
  const TradeVar request = tv;
  if (!IsClosing(tv.tradeDirection)) {
    Log_Default(kCommandStep, "正常开仓 tradeVar.strCode=%s tradeVar.vol=%d  orderRef=%d", tv.strCode.c_str(), tv.vol,
                tv.orderRef);
    SendTradeVarCommand(c, tv.vol, 1, request);
    return 14;
  }

  PositionData p;
  GetPosition(tv.strCode, tv.tradeDirection, p);
  // Nothing can be closed, so nothing is sent and no reference is used up. The 14 at the end also
  // covers a close that was sent only in part.
  if (p.canUseVol <= 0) return 0;
  int sent = 0;
  int closable = p.canUseVol;
  if (!CFuturesInstrumentInfo::IsShfeOrIne(tv.strCode)) {
    Log_Default(kCommandStep, "正常平仓 tradeVar.strCode=%s tradeVar.vol=%d   orderRef=%d", tv.strCode.c_str(), tv.vol,
                tv.orderRef);
    sent = std::min(tv.vol, p.canUseVol);
    SendTradeVarCommand(c, sent, 1, request);
  } else {
    // Earlier lots first, then today's; each command has a reference of its
    // own (the broker refuses a repeated one), so only the first command may
    // keep a reference the request brings.
    const int y = std::max(p.ydCanUseVol, 0);
    const int t = std::max(p.todayCanUseVol, 0);
    // Example: a close of 10 with y = 3 and t = 5 sends 3 with the flag 0, then 5 with the flag 1.
    // That makes sent 8 and closable 8, and the last 2 are reported as unsent.
    closable = y + t;
    int r = tv.vol;
    TradeVar next = request;
    if (y > 0 && r > 0) {
      Log_Default(kCommandStep, "平昨 tradeVar.strCode=%s yesterdayVol=%d orderRef=%d", tv.strCode.c_str(), y,
                  tv.orderRef);
      const int v = std::min(r, y);
      SendTradeVarCommand(c, v, 0, next);
      next.orderRef = -1;
      r -= v;
      sent += v;
    }
    if (t > 0 && r > 0) {
      Log_Default(kCommandStep, "平今 tradeVar.strCode=%s todayVol=%d  orderRef=%d", tv.strCode.c_str(), t,
                  tv.orderRef);
      const int v = std::min(r, t);
      SendTradeVarCommand(c, v, 1, next);
      sent += v;
    }
  }
  if (sent < tv.vol) {
    Log_Default(kCommandStep, "平仓手数%d大于可平手数%d, %d手未发送 tradeVar.strCode=%s", tv.vol, closable,
                tv.vol - sent, tv.strCode.c_str());
    MessagePublicClass_Instance().Add("%s平仓%d手,可平%d手,%d手未发送", tv.strCode.c_str(), tv.vol, closable,
                                      tv.vol - sent);
  }
  return 14;
}

// Takes q by value, so a reference drawn here does not reach the caller's request. m_sendLock is
// held from the draw to the gateway call, so commands leave in the order of their numbers;
// m_orderRefLock is taken inside it and must not be held on entry.
void CPolicyTradeClass::SendTradeVarCommand(TradeCommand& command, std::int32_t vol, std::uint8_t closeToday,
                                            TradeVar q) {
  std::lock_guard send(m_sendLock);
  q.vol = vol;
  bool taken = false;
  {
    std::lock_guard lock(m_orderRefLock);
    if (q.orderRef == -1) {
      q.orderRef = m_nextOrderRef++;
      taken = true;
    }
    // The notes are written before the command leaves, so a reply that comes back at once already
    // finds its strategy, memo and reversal.
    m_orderPolicyIds[q.orderRef] = q.policyId;
    m_orderMemos[q.orderRef] = q.strMemo + "(量化版)";
    // q.vol is the volume of this command by now, so each half of a split close counts its fills
    // against its own size.
    if (q.conditionType == FanShou_Order) m_reversalOrders[q.orderRef] = ReversalOrder{q, 0};
  }
  if (taken) Log_Default(kCommandStep, "当前  orderRef=%d", q.orderRef);
  command.orderRef = q.orderRef;
  command.vol = vol;
  command.bCloseToday = closeToday;
  SendToGateway(command);
}

// ---- Reversal -----------------------------------------------------------------------

void CPolicyTradeClass::HandleFanShouOrder(const TradeRspMsg& fill) {
  const char* fn = "CPolicyTradeClass::HandleFanShouOrder";
  TradeVar q;
  {
    std::lock_guard lock(m_orderRefLock);
    const auto it = m_reversalOrders.find(fill.orderRef);
    if (it == m_reversalOrders.end()) return;
    // A notice without traded volume must not open anything, nor move the filled count.
    if (fill.realTradeVolume <= 0) return;
    q = it->second.request;
    it->second.filled += fill.realTradeVolume;
    // Each fill opens its own volume. A close of 5 filled as 2 and then 3 opens 2, then 3, and the
    // entry goes when filled reaches 5.
    if (it->second.filled >= it->second.request.vol) m_reversalOrders.erase(it);
  }
  // The opening order needs a reference of its own, and as Normal_Order it is not remembered as a
  // reversal, so its fills do not start another one.
  q.orderRef = -1;
  q.conditionType = Normal_Order;
  q.vol = fill.realTradeVolume;
  const TickValue quote = Trade_GetLastQuote(q);
  Log_Default(fn, "===============反手操作================= ");
  // After a closing sell (4) the opening is a sell (1) at the buy price; otherwise it is a buy (3)
  // at the sell price.
  if (q.tradeDirection == 4) {
    q.tradeDirection = 1;
    q.price = quote.buyPrice;
  } else {
    q.tradeDirection = 3;
    q.price = quote.sellPrice;
  }
  // The fill is already counted in the entry, so this part of the reversal is dropped and does not
  // wait for a later quote.
  if (Double_Compare(COMPARE_EQUAL, q.price, 0)) {
    Log_Default(fn, "%s 没有对手价, 反手开仓%d手未发送", q.strCode.c_str(), q.vol);
    MessagePublicClass_Instance().Add("%s没有行情价格, 反手开仓%d手未发送", q.strCode.c_str(), q.vol);
    return;
  }
  TradeOrder(q);
}

// ---- Orders of the local matcher ---------------------------------------------------------

void CPolicyTradeClass::RememberLocalOrder(TradeVar& q) {
  std::lock_guard lock(m_orderRefLock);
  if (q.orderRef == -1) q.orderRef = m_nextOrderRef++;
  if (playbackModelMarker != -1) m_orderPolicyIds[q.orderRef] = q.policyId;
  m_orderMemos[q.orderRef] = q.strMemo;
  if (q.conditionType == FanShou_Order) m_reversalOrders[q.orderRef] = ReversalOrder{q, 0};
}
