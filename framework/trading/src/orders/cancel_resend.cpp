// Working orders: the cancel of one order, the automatic cancel of orders
// that waited too long, and their re-send once the cancel is confirmed.
#include <algorithm>

#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/sessionclock.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_sim.h"

// Cancels working orders, singly or after they waited too long, and sends a repriced order for the
// rest once the cancel is confirmed. AutoCancelEntrust notes each order it picks in
// m_autoCancelled; ReSendAfterCancel goes on only for references found there and lets
// MakeReSendOrder build the new order. m_reSendCounts carries the number of re-sends from the old
// reference to the new one. The settings, the clock and both tables are guarded by m_controlLock,
// which is released before a cancel or an order goes out.
PolicyControlConfig::PolicyControlConfig() {
  Register("bSound", bSound);
  Register("nSoundCount", nSoundCount);
  Register("strRecentUser", strRecentUser);
  Register("strEmailList", strEmailList);
  Register("bSplitVol", bSplitVol);
  Register("nCancelTime", nCancelTime);
  Register("bAfterCancelReSend", bAfterCancelReSend);
  Register("nReSendNum", nReSendNum);
  SetFilePath("PolicyControlDefault.json", "config");
  LoadFromFile();
}

void CPolicyTradeClass::LoadPolicyControlSetting() {
  // Read before the lock is taken. The user's file is then loaded over these values under the
  // lock, so no reader sees the settings between the two steps.
  const PolicyControlConfig defaults;
  std::lock_guard lock(m_controlLock);
  m_policyControl.CopyFrom(defaults);
  m_policyControl.SetFilePath("policyControlSetting.json", "user/" + CFuturesInstrumentInfo::GetUserId());
  m_policyControl.LoadFromFile();
}

bool CPolicyTradeClass::SavePolicyControlSetting(const PolicyControlConfig& record) {
  std::lock_guard lock(m_controlLock);
  // The new settings apply from here on, even if writing the file fails; the result speaks only of
  // the file.
  m_policyControl.CopyFrom(record);
  m_policyControl.SetFilePath("policyControlSetting.json", "user/" + CFuturesInstrumentInfo::GetUserId());
  return m_policyControl.SaveToFile();
}

void CPolicyTradeClass::GetPolicyControl(PolicyControlConfig& out) const {
  std::lock_guard lock(m_controlLock);
  out.CopyFrom(m_policyControl);
}

void CPolicyTradeClass::SetWallClock(TradeWallClock clock) {
  std::lock_guard lock(m_controlLock);
  // An empty function brings back the system clock, so AutoCancelEntrust can call m_wallClock
  // without a check.
  m_wallClock = clock ? std::move(clock) : TradeWallClock([] { return Time_GetNow(); });
}

std::map<std::int32_t, std::string> CPolicyTradeClass::GetAutoCancelled() const {
  std::lock_guard lock(m_controlLock);
  return m_autoCancelled;
}

void CPolicyTradeClass::CancelOrder(const std::string& reportNo) {
  std::vector<EntrustData> orders;
  m_entrust.GetAllEntrusts(orders);
  const auto it = std::find_if(orders.begin(), orders.end(),
                               [&](const EntrustData& e) { return e.strReportNo == reportNo; });
  // An order that is no longer working is passed over silently.
  if (it == orders.end()) return;
  TradeCommand command;
  command.commandType = COMMAND_CANCEL_ORDER;
  command.strCode = it->strCode;
  command.strOrderSysID = reportNo;
  // The command names the order by exchange and strOrderSysID, not by a reference. The order stays
  // in the store until the reply reaches HandleEntrustData.
  command.orderRef = -1;
  command.strExchangeId = Trade_ExchangeOf(it->strCode);
  Log_Default("CPolicyTradeClass::CancelOrder", "撤单处理command.strExchangeId=%s strOrderSysID=%s strCode=%s orderRef=%d",
              command.strExchangeId.c_str(), command.strOrderSysID.c_str(), command.strCode.c_str(), command.orderRef);
  SendToGateway(command);
}

void CPolicyTradeClass::AutoCancelEntrust() {
  const char* fn = "CPolicyTradeClass::AutoCancelEntrust";
  int cancelTime = 0;
  std::int64_t now = 0;
  {
    std::lock_guard lock(m_controlLock);
    cancelTime = m_policyControl.nCancelTime;
    now = m_wallClock();
  }
  // A limit of 0 turns the automatic cancel off.
  if (cancelTime == 0) return;
  std::vector<EntrustData> orders;
  // The loop runs over copies, so the store may change while orders are being cancelled.
  m_entrust.GetAllEntrusts(orders);
  for (const EntrustData& e : orders) {
    const std::int64_t waited = now - e.openDate;
    // The limit itself is still allowed: with 30 set, an order that waited 30 stays and one at 31
    // is cancelled.
    if (waited <= cancelTime) continue;
    // An order placed by hand rests until the trader cancels it: only a
    // strategy's orders are chased.
    if (GetOrderPolicyId(e.orderRef) == 0) continue;
    {
      std::lock_guard lock(m_controlLock);
      // A reference already noted is skipped, so later passes do not cancel it again while the
      // reply is pending. The note must stand before the cancel goes out, because the confirmation
      // looks for it.
      if (!m_autoCancelled.try_emplace(e.orderRef, e.strReportNo).second) continue;
    }
    Log_Default(fn, "委托单%s orderRef=%d 委托时间%s,离现在间隔%d秒,超过设置的%d秒数,开始撤单", e.strReportNo.c_str(),
                e.orderRef, e.strOpenTime.c_str(), static_cast<int>(waited), cancelTime);
    MessagePublicClass_Instance().Add("委托单%s orderRef=%d 委托时间%s,离现在间隔%d秒,超过设置的%d秒,开始撤单",
                                      e.strReportNo.c_str(), e.orderRef, e.strOpenTime.c_str(),
                                      static_cast<int>(waited), cancelTime);
    // The local matcher confirms at once, so it may already re-send here.
    if (tradeEnv == ENV_REAL)
      CancelOrder(e.strReportNo);
    else
      Trade_GetTradeSim().SimCancel(e.strReportNo);
  }
}

// Returns what TradeOrder returned, or -1 when nothing was re-sent.
int CPolicyTradeClass::ReSendAfterCancel(const TradeRspMsg& reply) {
  const char* fn = "CPolicyTradeClass::ReSendAfterCancel";
  {
    std::lock_guard lock(m_controlLock);
    const auto it = m_autoCancelled.find(reply.orderRef);
    if (it == m_autoCancelled.end()) return -1;  // cancelled by hand: never re-sent
    if (!m_policyControl.bAfterCancelReSend) {
      m_autoCancelled.erase(it);
      return -1;
    }
  }
  int result = -1;
  const TradeVar q = MakeReSendOrder(reply);
  // An empty code is how MakeReSendOrder says that there is nothing to send.
  if (!q.strCode.empty()) {
    // The chase is in the price already: order entry must not add it again.
    TradeVar send = q;
    send.addPrice = 0;
    result = TradeOrder(send);
    if (result != kOrderAccepted)
      Log_Default(fn, "撤单重发被拒绝 strCode=%s orderRef=%d 结果=%d %s", send.strCode.c_str(), send.orderRef, result,
                  send.strMemo.c_str());
  }
  std::lock_guard lock(m_controlLock);
  // Erased by key, not through the earlier iterator, because the lock was released in between and
  // the table may have changed.
  m_autoCancelled.erase(reply.orderRef);
  return result;
}

TradeVar CPolicyTradeClass::MakeReSendOrder(const TradeRspMsg& reply) {
  const char* fn = "CPolicyTradeClass::MakeReSendOrder";
  TradeVar q;
  const std::int32_t r = NewOrderRef();
  if (r == kNoOrderRef) return q;  // none left: nothing re-sent (NewOrderRef says so)
  {
    std::lock_guard lock(m_controlLock);
    const auto counted = m_reSendCounts.find(reply.orderRef);
    const int c = counted == m_reSendCounts.end() ? 0 : counted->second;
    // The count follows the chain of references. With nReSendNum = 2 the original has no entry and
    // its successor gets 1, the next one gets 2, and when that is cancelled 2 >= 2 ends the chain.
    if (c >= m_policyControl.nReSendNum) {
      Log_Default(fn, "重发次数一定达到设定值%d,不再重发了", m_policyControl.nReSendNum);
      return q;
    }
    m_reSendCounts[r] = c + 1;
  }
  // A reversal keeps its condition type, so the new order is remembered as a reversal too and its
  // fills still open the other side.
  if (GetReversalOrder(reply.orderRef, q)) {
    q.strMemo = "撤单重发反手单";
  } else {
    q.strCode = reply.strCode;
    q.conditionType = Normal_Order;
    q.tradeDirection = reply.direction;
    q.strMemo = "撤单重发追单";
  }
  // Set only now, because GetReversalOrder overwrites the whole of q. The volume is just what the
  // cancelled order left unfilled.
  q.orderRef = r;
  q.vol = reply.surplusVolume;
  const bool buying = reply.direction == 2 || reply.direction == 3;
  const QuoteRecord tick = Trade_GetLastTick(q);
  // A buy takes the ask and a sell the bid, the side that can fill it at once.
  q.price = buying ? tick.askPrice[0] : tick.bidPrice[0];
  if (Double_Compare(COMPARE_EQUAL, q.price, 0)) {
    // No order is priced from a missing quote.
    Log_Default(fn, "%s 没有对手价, 撤单重发%d手未发送 orderRef=%d", q.strCode.c_str(), q.vol, reply.orderRef);
    MessagePublicClass_Instance().Add("%s没有行情价格, 撤单重发%d手未发送", q.strCode.c_str(), q.vol);
    q.strCode.clear();
    return q;
  }
  q.addPrice = 3;
  // Moves the price further through the book: if the step comes to 3, a sell at a bid of 3500 goes
  // out at 3497 and a buy at an ask of 3501 at 3504.
  q.dAddPriceValue = CFuturesInstrumentInfo::CalJumpPrice(q.strCode, 3);
  if (q.tradeDirection == 1 || q.tradeDirection == 4) q.price -= q.dAddPriceValue;
  if (q.tradeDirection == 2 || q.tradeDirection == 3) q.price += q.dAddPriceValue;
  // With the old order's strategy id, the new order's fills reach the same strategy and
  // AutoCancelEntrust can chase it again.
  q.policyId = GetOrderPolicyId(reply.orderRef);
  return q;
}
