// CTPTraderSpi: plain and spread orders, cancels, and the order and trade
// call-backs that become order-state and fill messages.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ctpfields.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "gateways/ctp/ctp_trader.h"
#include "gateways/ctp/ctp_trader_spi.h"

using ctpfields::Text;

namespace {

constexpr char kUnset = '-';  // shown in log lines for a code that is not set

char Shown(char code) { return code ? code : kUnset; }

bool IsCloseOffset(char offset) { return offset == '1' || offset == '3' || offset == '4'; }

int RefNumber(const char* orderRef) { return std::atoi(orderRef); }

// The key of one order: its exchange order number, or its reference while it has none.
std::string OrderKey(const std::string& exchange, const std::string& orderSysId, const char* orderRef) {
  if (orderSysId.empty()) return "#" + std::to_string(RefNumber(orderRef));
  return exchange + "|" + orderSysId;
}

// Direction and offset flag of an order of direction code 1-4; false for any other code.
bool OrderSides(int direction, const std::string& exchange, bool closeToday, char& side, char& offset) {
  const char close = (exchange == "SHFE" || exchange == "INE") ? (closeToday ? '3' : '4') : '1';
  switch (direction) {
    case 3: side = '0', offset = '0'; return true;  // open long: buy to open
    case 1: side = '1', offset = '0'; return true;  // open short: sell to open
    case 4: side = '1', offset = close; return true;  // close long: sell to close
    case 2: side = '0', offset = close; return true;  // close short: buy to close
    default: return false;
  }
}

}  // namespace

double RoundPrice(double value, int n) {
  const double c = std::pow(10.0, n);
  const double d = value * c;
  return d > 0 ? std::floor(d + 0.5) / c : std::ceil(d - 0.5) / c;
}

int TradeDirectionOf(char direction, char offsetFlag) {
  if (direction == '0' && offsetFlag == '0') return 3;
  if (direction == '1' && IsCloseOffset(offsetFlag)) return 4;
  if (direction == '1' && offsetFlag == '0') return 1;
  if (direction == '0' && IsCloseOffset(offsetFlag)) return 2;
  return 0;
}

int CalTradeDirection(char direction, char offsetFlag) {
  static const char* const kLabels[] = {"未知方向", "开空SHORT_BUY", "平空SHORT_SELL", "开多LONG_BUY", "平多LONG_SELL"};
  const int code = TradeDirectionOf(direction, offsetFlag);
  Log_Default("CalTradeDirection", "计算方向 pOrder->Direction=%c pOrder->CombOffsetFlag[0]=%c %s", Shown(direction),
              Shown(offsetFlag), kLabels[code]);
  return code;
}

void FillOrderMsg(const CThostFtdcOrderField& order, TradeRspMsg& msg, TimeValue now) {
  msg.strReportNo = Text(order.OrderSysID);
  msg.tradeTime = ctpfields::DateTime(order.InsertDate, order.InsertTime);
  // An insert time more than ten minutes ahead of the clock is not believed.
  const bool believable = msg.tradeTime > 0 && msg.tradeTime - now < 601;
  msg.strTradeTime = Time_TimeToString(believable ? msg.tradeTime : now, 0);
  msg.strCode = Text(order.InstrumentID);
  msg.strMsg = Str_ToInternal(Text(order.StatusMsg));
  msg.strExchangeId = Text(order.ExchangeID);
  msg.orderVolume = order.VolumeTotalOriginal;
  msg.tradedVolume = order.VolumeTraded;
  msg.surplusVolume = order.VolumeTotal;
  msg.tradePrice = order.LimitPrice;
  msg.orderRef = RefNumber(order.OrderRef);
  msg.direction = CalTradeDirection(order.Direction, order.CombOffsetFlag[0]);
  if (order.CombOffsetFlag[0] == '3') msg.isCloseToday = true;
  msg.orderStatus = order.OrderStatus;
  msg.orderSubmitStatus = order.OrderSubmitStatus;
}

// ---- Requests ------------------------------------------------------------------------

void CTPTraderSpi::FillLimitOrder(CThostFtdcInputOrderField& req, int orderRef, const std::string& code,
                                  int volume) const {
  ctpfields::Copy(req.BrokerID, m_values.broker);
  ctpfields::Copy(req.InvestorID, m_values.investor);
  ctpfields::Copy(req.InstrumentID, code);
  ctpfields::Copy(req.OrderRef, std::to_string(orderRef));
  req.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
  req.VolumeTotalOriginal = volume;
  req.TimeCondition = THOST_FTDC_TC_GFD;  // good for the day
  req.VolumeCondition = THOST_FTDC_VC_AV;  // any volume
  req.MinVolume = 1;
  req.ContingentCondition = THOST_FTDC_CC_Immediately;
  req.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
  req.IsAutoSuspend = 0;
  req.UserForceClose = 0;
}

int CTPTraderSpi::Order(int orderRef, const std::string& code, int direction, int volume,
                        const std::string& exchange, bool closeToday, bool hedge, double price) {
  SetMaxRef(orderRef);
  if (!m_is_login) return kGatewayOrderFailed;
  Log_Default("CTPTraderSpi::Order",
              "Order 下单 用户=%s InstrumentID=%s  direction=%d Price=%.2f count=%d m_max_ref=%d "
              "m_trader_request_id=%d",
              m_values.investor.c_str(), code.c_str(), direction, price, volume, orderRef,
              m_trader_request_id.load());
  CThostFtdcInputOrderField req{};
  char side = 0, offset = 0;
  if (!OrderSides(direction, exchange, closeToday, side, offset)) {
    Log_Default("CTPTraderSpi::Order", "Order 下单错误 方向=%d不是下单方向  m_max_ref=%d", direction, orderRef);
    return kGatewayOrderFailed;
  }
  FillLimitOrder(req, orderRef, code, volume);
  ctpfields::Copy(req.ExchangeID, exchange);
  req.Direction = side;
  req.CombOffsetFlag[0] = offset;
  req.CombHedgeFlag[0] = hedge ? THOST_FTDC_HF_Hedge : THOST_FTDC_HF_Speculation;
  req.LimitPrice = RoundPrice(price, 3);
  {
    std::lock_guard lock(m_refLock);
    // The broker refuses a reference that is not above the last one; the order still goes, the broker decides.
    if (m_lastOrderRef >= orderRef)
      Log_Default("CTPTraderSpi::Order",
                  "$$$$$$$OrderRef顺序错乱了,上一个大于最新的,无法下单  m_max_ref=%d m_lastOrderRef=%lld", orderRef,
                  static_cast<long long>(m_lastOrderRef));
    m_lastOrderRef = orderRef;
  }
  const int ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqOrderInsert(&req, NextRequestId()); });
  if (!CTPResultInfo(MSG_ORDER_FAILE, ret, "", "CTPTraderSpi::Order")) {
    Log_Default("CTPTraderSpi::Order", "Order 下单错误  m_max_ref=%d", orderRef);
    return kGatewayOrderFailed;
  }
  Log_Default("CTPTraderSpi::Order", "Order 下单结束  m_max_ref=%d", orderRef);
  return orderRef;
}

int CTPTraderSpi::ArbitrageOrder(int orderRef, const std::string& code, int volume, double price) {
  SetMaxRef(orderRef);
  if (!m_is_login) return kGatewayOrderFailed;
  Log_Default("CTPTraderSpi::ArbitrageOrder",
              "ArbitrageOrder 套利下单 InstrumentID=%s  flag=%d Price=%.2f count=%d m_max_ref=%d", code.c_str(), 1,
              price, volume, orderRef);
  CThostFtdcInputOrderField req{};
  FillLimitOrder(req, orderRef, code, volume);  // no exchange
  req.Direction = THOST_FTDC_D_Sell;
  ctpfields::Copy(req.CombOffsetFlag, "00");  // both legs open
  ctpfields::Copy(req.CombHedgeFlag, "22");   // both legs arbitrage
  req.LimitPrice = RoundPrice(price, 2);
  const int ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqOrderInsert(&req, NextRequestId()); });
  if (!CTPResultInfo(MSG_ORDER_FAILE, ret, "", "CTPTraderSpi::ArbitrageOrder")) return kGatewayOrderFailed;
  Log_Default("CTPTraderSpi::ArbitrageOrder", "Order 下单结束  m_max_ref=%d", orderRef);
  return orderRef;
}

bool CTPTraderSpi::Order_Cancle(int orderRef, const std::string& orderSysId, const std::string& code,
                                const std::string& exchange) {
  Log_Default("CTPTraderSpi::Order_Cancle", " Order_Cancle 撤单 orderRef=%d OrderSysID=%s InstrumentID=%s", orderRef,
              orderSysId.c_str(), code.c_str());
  CThostFtdcInputOrderActionField req{};
  ctpfields::Copy(req.BrokerID, m_values.broker);
  ctpfields::Copy(req.InvestorID, m_values.investor);
  ctpfields::Copy(req.OrderRef, std::to_string(orderRef));
  {
    std::lock_guard lock(m_refLock);
    req.FrontID = m_front_id;
    req.SessionID = m_session_id;
  }
  ctpfields::Copy(req.ExchangeID, exchange);
  ctpfields::Copy(req.OrderSysID, orderSysId);
  req.ActionFlag = THOST_FTDC_AF_Delete;
  ctpfields::Copy(req.UserID, m_values.investor);
  ctpfields::Copy(req.InstrumentID, code);
  const int ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqOrderAction(&req, NextRequestId()); });
  return CTPResultInfo(MSG_CANCEL_ORDER_FAIL, ret, "", "CTPTraderSpi::Order_Cancle");
}

// ---- Call-backs ----------------------------------------------------------------------

void CTPTraderSpi::KeepOrderState(const std::string& key, const TradeRspMsg& state, bool finished, int traded) {
  OrderState& kept = m_order_msgs[key];
  kept.msg = state;
  kept.msg.rspMsgType = MSG_TRADER;
  kept.known = true;
  kept.finished = finished;
  if (finished && kept.delivered >= traded) m_order_msgs.erase(key);
}

void CTPTraderSpi::OnRspOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo,
                                    int nRequestID, bool bIsLast) {
  if (!bIsLast || !pRspInfo || pRspInfo->ErrorID == 0 || !pInputOrder) return;
  const CThostFtdcInputOrderField& in = *pInputOrder;
  TradeRspMsg msg = NewMsg(MSG_SUBMIT_FAIL);
  msg.openPrice = in.LimitPrice;
  msg.direction = CalTradeDirection(in.Direction, in.CombOffsetFlag[0]);
  msg.isCloseToday = in.CombOffsetFlag[0] == '3';
  msg.orderRef = RefNumber(in.OrderRef);
  msg.strCode = Text(in.InstrumentID);
  msg.strExchangeId = Text(in.ExchangeID);
  msg.strMsg = Str_ToInternal(Text(pRspInfo->ErrorMsg));
  msg.orderVolume = msg.surplusVolume = in.VolumeTotalOriginal;
  msg.tradedVolume = 0;
  msg.tradeTime = Time_GetNow();
  msg.strTradeTime = Time_TimeToString(msg.tradeTime, 0);
  Log_Default("CTPTraderSpi::OnRspOrderInsert",
              "OnRspOrderInsert 报单插入错误错误 InstrumentID=%s OrderRef=%d Direction=%d nRequestID=%d "
              "LimitPrice=%.2f 错误消息=%s",
              msg.strCode.c_str(), msg.orderRef, msg.direction, nRequestID, in.LimitPrice, msg.strMsg.c_str());
  Deliver(msg);
}

void CTPTraderSpi::OnRtnOrder(CThostFtdcOrderField* pOrder) {
  if (!pOrder) return;
  const CThostFtdcOrderField& order = *pOrder;
  Log_Default("CTPTraderSpi::OnRtnOrder", "OnRtnOrder %s", OrderRecordText(order).c_str());
  TradeRspMsg msg = NewMsg(MSG_NO);
  msg.isCloseToday = false;
  msg.strReportNo = Text(order.OrderSysID);
  const char status = order.OrderStatus;
  if (!msg.strReportNo.empty()) {
    FillOrderMsg(order, msg);
    msg.strMsg = m_values.broker;
    const std::string key = OrderKey(msg.strExchangeId, msg.strReportNo, order.OrderRef);
    bool done = false;
    if (status == THOST_FTDC_OST_AllTraded || status == THOST_FTDC_OST_PartTradedQueueing ||
        status == THOST_FTDC_OST_PartTradedNotQueueing || status == THOST_FTDC_OST_NoTradeQueueing) {
      msg.rspMsgType = MSG_ENTRUST;
      Deliver(msg);
    } else if (order.OrderSubmitStatus == THOST_FTDC_OSS_InsertSubmitted && status == THOST_FTDC_OST_Unknown) {
      msg.rspMsgType = MSG_SUBMIT_SUCCESS;
      Deliver(msg);
      done = true;
    } else if (status == THOST_FTDC_OST_Canceled) {
      msg.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
      Deliver(msg);
      done = true;
    }
    // Kept for the trades that follow, until the order is finished and all its lots are delivered.
    KeepOrderState(key, msg,
                   status == THOST_FTDC_OST_AllTraded || status == THOST_FTDC_OST_Canceled, order.VolumeTraded);
    if (done) return;
  }
  if (order.OrderSubmitStatus == THOST_FTDC_OSS_InsertRejected) {
    FillOrderMsg(order, msg);
    msg.rspMsgType = MSG_SUBMIT_FAIL;
    Log_Default("CTPTraderSpi::OnRtnOrder",
                "单子已经被CTP撤单了.这里发送委托失败信息! strCode=%s strMsg=%s orderRef=%d direction=%d "
                "surplusVolume=%d",
                msg.strCode.c_str(), msg.strMsg.c_str(), msg.orderRef, msg.direction, msg.surplusVolume);
    Deliver(msg);
  }
}

void CTPTraderSpi::OnRtnTrade(CThostFtdcTradeField* pTrade) {
  if (!pTrade) return;
  const CThostFtdcTradeField& trade = *pTrade;
  const int ref = RefNumber(trade.OrderRef);
  const std::string code = Text(trade.InstrumentID);
  const std::string exchange = Text(trade.ExchangeID);
  const std::string tradeId = Text(trade.TradeID);
  Log_Default("CTPTraderSpi::OnRtnTrade", "CTP成交通知 %s ", TradeRecordText(trade).c_str());

  // A trade the books cannot take is refused before anything is kept.
  const char* refused = nullptr;
  if (code.empty())
    refused = "没有合约代码";
  else if (!std::isfinite(trade.Price) || std::fabs(trade.Price) > kLargestTradePrice)
    refused = "成交价格无效";
  else if (trade.Volume <= 0)
    refused = "成交数量不大于0";
  if (refused) {
    Log_Default("CTPTraderSpi::OnRtnTrade", "成交被拒绝(%s),不送交易核心 交易所=%s 成交编号=%s 报单引用=%d 数量=%d 价格=%g",
                refused, exchange.c_str(), tradeId.c_str(), ref, trade.Volume, trade.Price);
    return;
  }
  // Each (ExchangeID, TradeID) once a trading day: a resend or a replay is dropped.
  if (!m_delivered->Insert(exchange, tradeId)) {
    Log_Default("CTPTraderSpi::OnRtnTrade", "成交重复,已送过交易核心,丢弃 交易所=%s 成交编号=%s 报单引用=%d 数量=%d",
                exchange.c_str(), tradeId.c_str(), ref, trade.Volume);
    return;
  }

  const std::string key = OrderKey(exchange, Text(trade.OrderSysID), trade.OrderRef);
  const auto found = m_order_msgs.find(key);
  // What is left of the order: its volume less the lots delivered (before its
  // state has come, the most lots a trade may carry).
  const int delivered = found == m_order_msgs.end() ? 0 : found->second.delivered;
  const bool orderKnown = found != m_order_msgs.end() && found->second.known;
  const int left = orderKnown ? found->second.msg.orderVolume - delivered : kLargestTradeLots;
  if (trade.Volume > left) {
    m_delivered->Erase(exchange, tradeId);
    Log_Default("CTPTraderSpi::OnRtnTrade",
                "成交被拒绝(成交数量超过报单剩余数量%d),不送交易核心 交易所=%s 成交编号=%s 报单引用=%d 数量=%d", left,
                exchange.c_str(), tradeId.c_str(), ref, trade.Volume);
    return;
  }
  OrderState& kept = found != m_order_msgs.end() ? found->second : m_order_msgs[key];
  TradeRspMsg msg;
  if (kept.known) {
    msg = kept.msg;
    Log_Default("CTPTraderSpi::OnRtnTrade",
                ">>>>>>>>>>>>>>>CTP成交通知 是否对应 rspMsg.orderRef=%d rspMsg.strCode=%s pTrade->InstrumentID=%s "
                "orderVolume=%d tradedVolume=%d surplusVolume=%d",
                msg.orderRef, msg.strCode.c_str(), code.c_str(), msg.orderVolume, msg.tradedVolume,
                msg.surplusVolume);
    if (msg.strCode != code) {
      Log_Default("CTPTraderSpi::OnRtnTrade",
                  ">>>>>>>>>>>>>>>CTP成交通知 注意合约名不一致 rspMsg.orderRef=%d rspMsg.strCode=%s "
                  "pTrade->InstrumentID=%s orderVolume=%d tradedVolume=%d surplusVolume=%d rspMsg.tradePrice=%.2f "
                  "pTrade->Price=%.2f",
                  msg.orderRef, msg.strCode.c_str(), code.c_str(), msg.orderVolume, msg.tradedVolume,
                  msg.surplusVolume, msg.tradePrice, trade.Price);
    } else {
      msg.tradePrice = trade.Price;
    }
  } else {
    // No order state came before this trade: the trade record itself tells what was filled.
    Log_Default("CTPTraderSpi::OnRtnTrade",
                ">>>>>>>>>>>>>>>CTP成交通知 注意:消息没通过OnRtnOrder 直接发送到这里了,由成交记录发送 用户=%s "
                "InstrumentID=%s orderRef=%d TradeID=%s Volume=%d",
                m_values.investor.c_str(), code.c_str(), ref, Text(trade.TradeID).c_str(), trade.Volume);
    msg = NewMsg(MSG_TRADER);
    msg.strCode = code;
    msg.strExchangeId = Text(trade.ExchangeID);
    msg.strReportNo = Text(trade.OrderSysID);
    msg.orderRef = ref;
    msg.direction = CalTradeDirection(trade.Direction, trade.OffsetFlag);
    msg.isCloseToday = trade.OffsetFlag == '3';
    msg.tradePrice = trade.Price;
  }
  msg.realTradeVolume = trade.Volume;
  msg.strTradeNo = tradeId;
  msg.tradeTime = ctpfields::DateTime(trade.TradeDate, trade.TradeTime);
  msg.strTradeTime = Time_TimeToString(msg.tradeTime, 0);

  kept.delivered += trade.Volume;
  if (kept.known) {
    // The order's volumes as last reported, but never fewer traded lots than delivered.
    msg.tradedVolume = std::max(msg.tradedVolume, kept.delivered);
    msg.surplusVolume = std::max(0, std::min(msg.surplusVolume, msg.orderVolume - msg.tradedVolume));
  } else {
    msg.orderVolume = msg.tradedVolume = kept.delivered;
    msg.surplusVolume = 0;
  }
  const bool settled = kept.known && kept.finished && kept.delivered >= kept.msg.tradedVolume;
  if (settled) m_order_msgs.erase(key);
  Deliver(msg);
}

void CTPTraderSpi::OnRspOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction,
                                    CThostFtdcRspInfoField* pRspInfo, int, bool bIsLast) {
  if (!pRspInfo) return;
  Log_Default("CTPTraderSpi::OnRspOrderAction", "交易错误消息=%s", Str_ToInternal(Text(pRspInfo->ErrorMsg)).c_str());
  if (!bIsLast || pRspInfo->ErrorID == 0) return;
  TradeRspMsg msg = NewMsg(MSG_CANCEL_ORDER_FAIL);
  msg.strMsg = m_values.broker;
  if (pInputOrderAction) msg.orderRef = RefNumber(pInputOrderAction->OrderRef);
  Deliver(msg);
}

void CTPTraderSpi::OnErrRtnOrderAction(CThostFtdcOrderActionField* pOrderAction, CThostFtdcRspInfoField* pRspInfo) {
  if (!pRspInfo || pRspInfo->ErrorID == 0) return;
  const std::string text = Str_ToInternal(Text(pRspInfo->ErrorMsg));
  const int ref = pOrderAction ? RefNumber(pOrderAction->OrderRef) : 0;
  Log_Default("CTPTraderSpi::OnErrRtnOrderAction", "OnErrRtnOrderAction 报单操作错误错误 InstrumentID=%s OrderRef=%d %s",
              pOrderAction ? Text(pOrderAction->InstrumentID).c_str() : "", ref, text.c_str());
  Log_Default("CTPTraderSpi::HandleError", "报单错误HandleError id=%d rspMsgType=%s", MSG_SUBMIT_FAIL, text.c_str());
  TradeRspMsg msg;
  msg.rspMsgType = MSG_SUBMIT_FAIL;
  msg.strMsg = text;
  msg.orderRef = ref;
  Deliver(msg);
}
