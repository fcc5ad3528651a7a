// Fill recording: every fill, real or simulated, ends here. The working
// orders and the reversal step see it, it becomes a fill record with its
// commission, and the strategy that sent the order gets its model position
// and the record.
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "strategyhost/modal.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_record.h"
#include "trading/trade_env.h"

TradeFillRecord CPolicyTradeClass::FillRecordOf(const TradeRspMsg& fill) {
  InstrumentDetailInfo info;
  CFuturesInstrumentInfo::GetCodeInfo(fill.strCode, info);
  TradeFillRecord r;
  r.strCode = fill.strCode;
  r.strCodeCh = info.strInstrumentNameCh;
  r.nDirection = fill.direction;
  r.strDirect = Trade_GetDirectionLabel(fill.direction);
  r.price = Str_DoubleToString(2, fill.tradePrice);
  r.dTradePrice = fill.tradePrice;
  r.nTradedVol = fill.tradedVolume;
  r.realTradedVol = std::to_string(fill.realTradeVolume);
  r.dTradeTime = static_cast<double>(fill.tradeTime);
  r.strTime = fill.strTradeTime;
  const bool withRate = !GetCommisionRate(fill.strCode).strCode.empty();
  r.dCommision = CalCommision(fill);
  r.strOp = GetOrderMemo(fill.orderRef);
  r.strReportNo = fill.strReportNo;
  r.strTradeNo = fill.strTradeNo;
  // Outside history playback a fill without the broker's rate costs 0 for now;
  // the rate, asked for at the order, gives it its fee when it comes.
  if (!withRate && tradeEnv != ENV_HIS_SIM) AwaitCommisionRate(fill, r);
  return r;
}

TradeFillRecord CPolicyTradeClass::MakeTradeFillRecord(const TradeRspMsg& fill) {
  TradeFillRecord r = FillRecordOf(fill);
  Trade_GetSoundPlayer().Add("成交声音");
  return r;
}

void CPolicyTradeClass::ListBrokerTrades(const std::vector<TradeRspMsg>& trades) {
  int added = 0;
  for (const TradeRspMsg& t : trades) {
    TradeFillRecord r = FillRecordOf(t);
    if (t.tradeTime > 0) r.strTime = Time_TimeToString(t.tradeTime, 0);
    if (r.strOp.empty()) r.strOp = kOtherSoftwareMemo;
    added += Trade_GetTradeRecord().AddFill(r) ? 1 : 0;
  }
  Log_Default("CPolicyTradeClass::ListBrokerTrades", "今日成交查询 %d笔,新加入成交记录%d笔",
              static_cast<int>(trades.size()), added);
}

void CPolicyTradeClass::HandleTradeData(const TradeRspMsg& fill, int mode) {
  m_entrust.HandleEntrustData(fill);
  HandleFanShouOrder(fill);
  std::int32_t policyId = GetOrderPolicyId(fill.orderRef);
  // Real fills (mode 2) are also uploaded; the message thread put the
  // broker company of the login into strMsg.
  const TradeFillRecord record = mode == 2 ? SendToServer(fill, fill.strMsg) : MakeTradeFillRecord(fill);
  // Every environment lists its fills, the broker account too (the server's
  // list adds the earlier days when it answers).
  Trade_GetTradeRecord().AddFill(record);
  if (mode != 2 && playbackModelMarker == -1) policyId = -1;
  if (policyId == 0) return;
  Modal_SetModalPosition(policyId, fill.direction, fill.realTradeVolume, fill.tradePrice, fill.strTradeTime);
  Trade_RefreshAllLists();
  const std::string name = Trade_GetPolicyName(policyId);
  if (!name.empty() && policyId != -1) Trade_GetTradeRecord().AddRecord(name, record);
}
