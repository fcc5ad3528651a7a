// CTPTraderSpi: the query requests and their answers. Each query is one
// request; the broker answers with a series of call-backs, the last flagged,
// and the gateway delivers what the series brought as one message on it.
#include <cstdlib>
#include <string>

#include "ctpfields.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "gateways/ctp/ctp_trader.h"
#include "gateways/ctp/ctp_trader_spi.h"

using ctpfields::Copy;
using ctpfields::InfoText;
using ctpfields::IsError;
using ctpfields::Text;

namespace {

// Queries whose answer is collected in a list of the gateway.
bool CollectsList(int commandType) {
  switch (commandType) {
    case COMMAND_QRY_POSITION:
    case COMMAND_QRY_POSITION_DETAIL:
    case COMMAND_QRY_ORDER:
    case COMMAND_QRY_TRADE:
    case COMMAND_QRY_ALL_INSTRUMENT:
    case COMMAND_QRY_SETTLEMENT:
    case COMMAND_QRY_NOTICE:
      return true;
    default:
      return false;
  }
}

std::uint32_t Bit(int commandType) { return 1u << (static_cast<unsigned>(commandType) & 31u); }

// "YYYY-MM-DD" of a broker date "YYYYMMDD".
std::string DashedDate(const char* date) { return Time_FormatCompactDate(date); }

}  // namespace

bool CTPTraderSpi::BeginQuery(int commandType) {
  return (m_queriesAnswering.fetch_or(Bit(commandType)) & Bit(commandType)) == 0;
}

void CTPTraderSpi::EndQuery(int commandType) { m_queriesAnswering.fetch_and(~Bit(commandType)); }

std::string CTPTraderSpi::GetInvestorInfo() const {
  std::lock_guard lock(m_queryLock);
  return m_investor_info;
}

int CTPTraderSpi::QueryCommand(const TradeCommand& c) {
  const char* fn = "CTPTraderSpi::QueryCommand";
  const int type = c.commandType;
  const bool listed = CollectsList(type);
  if (listed && !BeginQuery(type)) {
    Log_Default(fn, "查询命令%d的上一次查询结果尚未收完,稍后再查", type);
    return kGatewayQueryBusy;
  }
  const std::string& broker = m_values.broker;
  const std::string& investor = m_values.investor;
  int ret = 0;
  bool sent = true;
  switch (type) {
    case COMMAND_QRY_ACCOUNT: {
      if (broker.empty() || investor.empty()) {
        sent = false;
        break;
      }
      CThostFtdcQryTradingAccountField req{};
      Copy(req.BrokerID, broker);
      Copy(req.InvestorID, investor);
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQryTradingAccount(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_POSITION: {
      {
        std::lock_guard lock(m_queryLock);
        m_positions.clear();
      }
      CThostFtdcQryInvestorPositionField req{};
      Copy(req.BrokerID, broker);
      Copy(req.InvestorID, investor);
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQryInvestorPosition(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_POSITION_DETAIL: {
      {
        std::lock_guard lock(m_queryLock);
        m_position_details.clear();
      }
      CThostFtdcQryInvestorPositionDetailField req{};
      Copy(req.BrokerID, broker);
      Copy(req.InvestorID, investor);
      ret = WithApi(
          [&](CThostFtdcTraderApi& api) { return api.ReqQryInvestorPositionDetail(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_ORDER: {
      {
        std::lock_guard lock(m_queryLock);
        m_working_orders.clear();
        m_all_orders.clear();
      }
      CThostFtdcQryOrderField req{};
      Copy(req.InvestorID, investor);
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQryOrder(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_TRADE: {
      {
        std::lock_guard lock(m_queryLock);
        m_today_trades.clear();
        m_night_trades.clear();
        m_day_trades.clear();
      }
      CThostFtdcQryTradeField req{};
      Copy(req.InvestorID, investor);
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQryTrade(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_COMMISION: {
      if (!m_is_login) {
        sent = false;
        break;
      }
      CThostFtdcQryInstrumentCommissionRateField req{};
      Copy(req.BrokerID, broker);
      Copy(req.InvestorID, investor);
      Copy(req.InstrumentID, c.strCode);
      ret = WithApi(
          [&](CThostFtdcTraderApi& api) { return api.ReqQryInstrumentCommissionRate(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_MARGIN: {
      if (!m_is_login) {
        sent = false;
        break;
      }
      CThostFtdcQryExchangeMarginRateField req{};
      Copy(req.BrokerID, broker);
      Copy(req.InstrumentID, c.strCode);
      req.HedgeFlag = THOST_FTDC_HF_Speculation;
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQryExchangeMarginRate(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_ALL_INSTRUMENT: {
      {
        std::lock_guard lock(m_queryLock);
        m_instruments.clear();
      }
      CThostFtdcQryInstrumentField req{};
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQryInstrument(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_SETTLEMENT: {
      {
        std::lock_guard lock(m_queryLock);
        m_settlement_text.clear();
      }
      CThostFtdcQrySettlementInfoField req{};
      Copy(req.BrokerID, broker);
      Copy(req.InvestorID, investor);
      Copy(req.TradingDay, c.strOrderSysID);
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQrySettlementInfo(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_NOTICE: {
      {
        std::lock_guard lock(m_queryLock);
        m_notice_text.clear();
      }
      CThostFtdcQryNoticeField req{};
      Copy(req.BrokerID, broker);
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQryNotice(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_INVESTOR: {
      CThostFtdcQryInvestorField req{};
      Copy(req.BrokerID, broker);
      Copy(req.InvestorID, investor);
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQryInvestor(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_PRODUCT_MARGIN: {
      if (!m_is_login) {
        sent = false;
        break;
      }
      CThostFtdcQryInvestorProductGroupMarginField req{};
      Copy(req.BrokerID, broker);
      Copy(req.InvestorID, investor);
      Copy(req.ProductGroupID, c.strCode);
      req.HedgeFlag = THOST_FTDC_HF_Speculation;
      Copy(req.ExchangeID, c.strExchangeId);
      Copy(req.InvestUnitID, investor);
      ret = WithApi(
          [&](CThostFtdcTraderApi& api) { return api.ReqQryInvestorProductGroupMargin(&req, NextRequestId()); });
      break;
    }
    default:
      sent = false;
      break;
  }
  if (sent && ret != 0) Log_Default(fn, "查询命令%d发送失败 返回=%d", type, ret);
  // No answer comes for a query that did not leave.
  if (listed && (!sent || ret != 0)) EndQuery(type);
  return 1;
}

// ---- Answers ---------------------------------------------------------------------------

void CTPTraderSpi::OnRspQryTradingAccount(CThostFtdcTradingAccountField* p, CThostFtdcRspInfoField* pRspInfo, int,
                                          bool bIsLast) {
  if (!bIsLast || IsError(pRspInfo) || !p) return;
  TradeAccountInfo a;
  a.nUpdateTime = static_cast<std::int32_t>(Time_GetNow());
  a.AccountID = Text(p->AccountID);
  a.PreDeposit = p->PreDeposit;
  a.PreBalance = p->PreBalance;
  a.CurrMargin = p->CurrMargin;
  a.Commission = p->Commission;
  a.CloseProfit = p->CloseProfit;
  a.PositionProfit = p->PositionProfit;
  a.Balance = p->Balance;
  a.Available = p->Available;
  a.WithdrawQuota = p->WithdrawQuota;
  a.TradingDay = Text(p->TradingDay);
  a.CurrencyID = Text(p->CurrencyID);
  a.ExchangeMargin = p->ExchangeMargin;
  a.Deposit = p->Deposit;
  a.Withdraw = p->Withdraw;
  a.CashIn = p->CashIn;
  a.FundMortgageIn = p->FundMortgageIn;
  a.FundMortgageOut = p->FundMortgageOut;
  a.MortgageableFund = p->MortgageableFund;
  a.FrozenMargin = p->FrozenMargin;
  TradeRspMsg msg = NewMsg(MSG_QRY_ACCOUNT);
  msg.pData = &a;
  msg.strMsg = m_values.broker;
  Deliver(msg);
}

void CTPTraderSpi::OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* p, CThostFtdcRspInfoField* pRspInfo,
                                            int, bool bIsLast) {
  if (pRspInfo || !p) Sys_DebugTrace("查询持仓错误,没有持仓");
  if (p && !IsError(pRspInfo) && (p->YdPosition > 0 || p->Position > 0)) {
    std::lock_guard lock(m_queryLock);
    m_positions.push_back(*p);
  }
  if (!bIsLast) return;
  TradeRspMsg msg = NewMsg(MSG_QRY_CODE_POSITION_INFO);
  // A refused query is no answer: without a list the core keeps its book (an
  // empty list says the account holds nothing).
  if (!IsError(pRspInfo)) msg.pData = &m_positions;
  msg.strMsg = m_values.broker;
  Deliver(msg);
  EndQuery(COMMAND_QRY_POSITION);
}

void CTPTraderSpi::OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* p,
                                                  CThostFtdcRspInfoField* pRspInfo, int, bool bIsLast) {
  const char* fn = "CTPTraderSpi::OnRspQryInvestorPositionDetail";
  if (pRspInfo) Log_Default(fn, "查询持仓消息=%s", InfoText(pRspInfo).c_str());
  if (p && !IsError(pRspInfo) && p->Volume > 0) {
    PositionDetailRecord d;
    d.strCode = Text(p->InstrumentID);
    d.direction = p->Direction == THOST_FTDC_D_Buy ? 3 : 1;
    // Today's lots cost their open price, earlier lots the last settlement price.
    const bool today = Text(p->OpenDate) == Text(p->TradingDay);
    d.dCostPrice = today ? p->OpenPrice : p->LastSettlementPrice;
    d.nOpenToday = today ? 1 : 0;
    d.dOpenPrice = p->OpenPrice;
    d.vol = p->Volume;
    d.strTradeId = Text(p->TradeID);
    d.strOpenTime = DashedDate(p->OpenDate) + " 00:00:00";
    d.dMargin = p->Margin;
    d.dExchMargin = p->ExchMargin;
    d.dMarginRateByMoney = p->MarginRateByMoney;
    d.dMarginRateByVolume = p->MarginRateByVolume;
    Log_Default(fn, "查询数据 合约=%s 时间=%s 方向=%d 量=%d ,价格=%.2f", d.strCode.c_str(), d.strOpenTime.c_str(),
                d.direction, d.vol, d.dCostPrice);
    std::lock_guard lock(m_queryLock);
    m_position_details.push_back(std::move(d));
  }
  if (!bIsLast) return;
  TradeRspMsg msg = NewMsg(MSG_QRY_POSITION);
  msg.pData = &m_position_details;
  msg.strMsg = m_values.broker;
  Deliver(msg);
  EndQuery(COMMAND_QRY_POSITION_DETAIL);
}

void CTPTraderSpi::OnRspQryOrder(CThostFtdcOrderField* p, CThostFtdcRspInfoField* pRspInfo, int, bool bIsLast) {
  if (pRspInfo) Log_Default("CTPTraderSpi::OnRspQryOrder", "查询持仓消息=%s", InfoText(pRspInfo).c_str());
  if (p && !IsError(pRspInfo)) {
    EntrustData e;
    e.strCode = Text(p->InstrumentID);
    e.direction = TradeDirectionOf(p->Direction, p->CombOffsetFlag[0]);
    e.isCloseToday = p->CombOffsetFlag[0] == THOST_FTDC_OF_CloseToday ? 1 : 0;
    e.price = p->LimitPrice;
    e.tradedVolume = p->VolumeTraded;
    e.surplusVolume = p->VolumeTotal;
    e.orderVolume = p->VolumeTraded + p->VolumeTotal;
    e.strReportNo = Text(p->OrderSysID);
    e.strOpenTime = DashedDate(p->InsertDate) + " " + Text(p->InsertTime);
    e.openDate = Time_ParseDateTime(e.strOpenTime);
    e.orderRef = std::atoi(Text(p->OrderRef).c_str());
    e.strStatusMsg = Text(p->ExchangeID);
    e.orderStatus = p->OrderStatus;
    e.orderSubmitStatus = p->OrderSubmitStatus;
    std::lock_guard lock(m_queryLock);
    // Still queueing at the exchange, partly traded or not: a working order.
    if (p->OrderStatus == THOST_FTDC_OST_NoTradeQueueing || p->OrderStatus == THOST_FTDC_OST_PartTradedQueueing)
      m_working_orders.push_back(e);
    m_all_orders.push_back(std::move(e));
  }
  if (!bIsLast) return;
  TradeRspMsg msg = NewMsg(MSG_QRY_ENTRUST);
  if (p) {
    msg.pData = &m_working_orders;
    msg.pData2 = &m_all_orders;
  }
  msg.strMsg = m_values.broker;
  Deliver(msg);
  EndQuery(COMMAND_QRY_ORDER);
}

void CTPTraderSpi::OnRspQryTrade(CThostFtdcTradeField* p, CThostFtdcRspInfoField* pRspInfo, int, bool bIsLast) {
  if (pRspInfo) Log_Default("CTPTraderSpi::OnRspQryTrade", "查询持仓消息=%s", InfoText(pRspInfo).c_str());
  if (p && !IsError(pRspInfo)) {
    TradeRspMsg t;
    t.strCode = Text(p->InstrumentID);
    t.direction = TradeDirectionOf(p->Direction, p->OffsetFlag);
    t.isCloseToday = p->OffsetFlag == THOST_FTDC_OF_CloseToday;
    t.strMsg = p->HedgeFlag == THOST_FTDC_HF_Speculation ? "投机" : "套保";
    t.strUserId = Text(p->InvestorID);
    t.tradePrice = p->Price;
    t.orderVolume = t.tradedVolume = p->Volume;
    t.surplusVolume = 0;
    t.realTradeVolume = p->Volume;
    t.strReportNo = Text(p->OrderSysID);
    t.strTradeNo = Text(p->TradeID);
    t.strTradeTime = Text(p->TradeTime);
    t.tradeTime = ctpfields::DateTime(p->TradeDate, p->TradeTime);
    t.strExchangeId = Text(p->ExchangeID);
    t.orderRef = std::atoi(Text(p->OrderRef).c_str());
    // The night session belongs to the next trading day: it comes first.
    std::lock_guard lock(m_queryLock);
    (t.strTradeTime > "16:00:00" ? m_night_trades : m_day_trades).emplace(t.strTradeTime, t);
  }
  if (!bIsLast) return;
  TradeRspMsg msg = NewMsg(MSG_QRY_TODAY_TRADES);
  msg.strMsg = "今日成交查询";
  if (p) {
    msg.strUserId = Text(p->InvestorID);
    std::lock_guard lock(m_queryLock);
    for (const auto* session : {&m_night_trades, &m_day_trades})
      for (const auto& [time, trade] : *session) m_today_trades.push_back(trade);
    m_night_trades.clear();
    m_day_trades.clear();
    msg.pData = &m_today_trades;
  }
  Deliver(msg);
  EndQuery(COMMAND_QRY_TRADE);
}

void CTPTraderSpi::OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* p,
                                                    CThostFtdcRspInfoField* pRspInfo, int, bool bIsLast) {
  Log_Default("CTPTraderSpi::OnRspQryInstrumentCommissionRate", "手续费查询");
  // Only the series' last record counts.
  if (!bIsLast || IsError(pRspInfo) || !p) return;
  InstrumentRateInfo rate;
  rate.strCode = Text(p->InstrumentID);
  rate.OpenRatioByMoney = p->OpenRatioByMoney;
  rate.OpenRatioByVolume = p->OpenRatioByVolume;
  rate.CloseRatioByMoney = p->CloseRatioByMoney;
  rate.CloseRatioByVolume = p->CloseRatioByVolume;
  rate.CloseTodayRatioByMoney = p->CloseTodayRatioByMoney;
  rate.CloseTodayRatioByVolume = p->CloseTodayRatioByVolume;
  TradeRspMsg msg = NewMsg(MSG_QRY_COMMISION);
  msg.pData = &rate;
  msg.strMsg = "手续费查询";
  Deliver(msg);
}

template <class Rate>
void CTPTraderSpi::DeliverMarginRate(const Rate* p, const CThostFtdcRspInfoField* pRspInfo, bool bIsLast,
                                     const char* text) {
  Log_Default("CTPTraderSpi::DeliverMarginRate", "%s", text);
  if (!bIsLast || IsError(pRspInfo) || !p) return;
  InstrumentRateInfo rate;
  rate.strCode = Text(p->InstrumentID);
  rate.LongMarginRatioByMoney = p->LongMarginRatioByMoney;
  rate.LongMarginRatioByVolume = p->LongMarginRatioByVolume;
  rate.ShortMarginRatioByMoney = p->ShortMarginRatioByMoney;
  rate.ShortMarginRatioByVolume = p->ShortMarginRatioByVolume;
  TradeRspMsg msg = NewMsg(MSG_QRY_MARGIN);
  msg.pData = &rate;
  msg.strMsg = text;
  Deliver(msg);
}

void CTPTraderSpi::OnRspQryExchangeMarginRate(CThostFtdcExchangeMarginRateField* p,
                                              CThostFtdcRspInfoField* pRspInfo, int, bool bIsLast) {
  DeliverMarginRate(p, pRspInfo, bIsLast, "交易所保证金查询");
}

void CTPTraderSpi::OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* p,
                                                CThostFtdcRspInfoField* pRspInfo, int, bool bIsLast) {
  DeliverMarginRate(p, pRspInfo, bIsLast, "合约保证金查询");
}

void CTPTraderSpi::OnRspQryInstrument(CThostFtdcInstrumentField* p, CThostFtdcRspInfoField* pRspInfo, int,
                                      bool bIsLast) {
  if (p) {
    BrokerInstrumentInfo i;
    i.InstrumentID = Text(p->InstrumentID);
    i.ExchangeID = Text(p->ExchangeID);
    i.InstrumentName = Str_ToInternal(Text(p->InstrumentName));
    i.ProductID = Text(p->ProductID);
    i.VolumeMultiple = p->VolumeMultiple;
    i.PriceTick = p->PriceTick;
    i.CreateDate = Text(p->CreateDate);
    i.OpenDate = Text(p->OpenDate);
    i.ExpireDate = Text(p->ExpireDate);
    i.StartDelivDate = Text(p->StartDelivDate);
    i.EndDelivDate = Text(p->EndDelivDate);
    i.LongMarginRatio = p->LongMarginRatio;
    i.ShortMarginRatio = p->ShortMarginRatio;
    i.MaxLimitOrderVolume = p->MaxLimitOrderVolume;
    std::lock_guard lock(m_queryLock);
    m_instruments.push_back(std::move(i));
  }
  if (!bIsLast) return;
  if (!IsError(pRspInfo)) {
    TradeRspMsg msg = NewMsg(MSG_CTP_USER_LOGIN_SUCCESS);
    msg.pData = &m_instruments;
    msg.strMsg = "用户交易所有合约查询";
    Deliver(msg);
  }
  EndQuery(COMMAND_QRY_ALL_INSTRUMENT);
}

void CTPTraderSpi::OnRspQryInvestor(CThostFtdcInvestorField* p, CThostFtdcRspInfoField* pRspInfo, int, bool) {
  if (!p || IsError(pRspInfo)) return;
  const std::string info = Str_Format(
      "%s|%s|%s|%s|%s|%s", Str_ToInternal(Text(p->InvestorName)).c_str(), Text(p->InvestorID).c_str(),
      Text(p->Telephone).c_str(), Str_ToInternal(Text(p->Address)).c_str(), Text(p->IdentifiedCardNo).c_str(),
      Text(p->OpenDate).c_str());
  std::lock_guard lock(m_queryLock);
  m_investor_info = info;
}

void CTPTraderSpi::OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* p, CThostFtdcRspInfoField* pRspInfo, int,
                                          bool bIsLast) {
  std::string text;
  {
    std::lock_guard lock(m_queryLock);
    // The pieces are joined before the code page is converted: a piece may
    // end inside a character.
    if (p && !IsError(pRspInfo)) m_settlement_text += Text(p->Content);
    if (!bIsLast) return;
    text = Str_ToInternal(m_settlement_text);
  }
  TradeRspMsg msg = NewMsg(MSG_QRY_SETTLEMENT_TEXT);
  msg.strMsg = text;
  Deliver(msg);
  EndQuery(COMMAND_QRY_SETTLEMENT);
}

void CTPTraderSpi::OnRspQryNotice(CThostFtdcNoticeField* p, CThostFtdcRspInfoField* pRspInfo, int, bool bIsLast) {
  std::string text;
  {
    std::lock_guard lock(m_queryLock);
    if (p && !IsError(pRspInfo)) m_notice_text += Text(p->Content);
    if (!bIsLast) return;
    text = Str_ToInternal(m_notice_text);
  }
  if (p && !text.empty()) {
    TradeRspMsg msg = NewMsg(MSG_QRY_NOTICE_TEXT);
    msg.strMsg = text;
    Deliver(msg);
  }
  EndQuery(COMMAND_QRY_NOTICE);
}

void CTPTraderSpi::OnRspQryInvestorProductGroupMargin(CThostFtdcInvestorProductGroupMarginField* p,
                                                      CThostFtdcRspInfoField* pRspInfo, int, bool) {
  // No message carries this answer yet: it is logged only.
  if (!p || IsError(pRspInfo)) return;
  Log_Default("CTPTraderSpi::OnRspQryInvestorProductGroupMargin", "品种组保证金 品种组=%s 交易所=%s 占用保证金=%.2f",
              Text(p->ProductGroupID).c_str(), Text(p->ExchangeID).c_str(), p->UseMargin);
}
