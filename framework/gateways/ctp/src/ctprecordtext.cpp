// One log line of a CTP order or trade record: every field as "label:value",
// the pairs separated by ", ", prices with two decimals.
#include <string>

#include "ctpfields.h"
#include "foundation/text.h"
#include "gateways/ctp/ctp_trader_spi.h"

namespace {

// Flattens a CTP order or trade struct into one line of text. Each of the two functions fills a
// local RecordText through chained Add calls and ends by moving the text out with Take. The C++
// type of a field picks the Add overload, and every overload ends in Put, which places the
// separators. The sequence of the Add calls is the sequence of the fields in the line.
class RecordText {
 public:
  // Binds only to a real char array, so ctpfields::Text receives the field with its width N; a
  // bare pointer does not compile here.
  template <std::size_t N>
  RecordText& Add(const char* label, const char (&field)[N]) {
    return Put(label, Str_ToInternal(ctpfields::Text(field)));
  }
  // A zero code leaves the value empty, as in "label:". Appended as it is, it would put a NUL into
  // the line and end it early for a reader of C strings.
  RecordText& Add(const char* label, char code) { return Put(label, code ? std::string(1, code) : std::string()); }
  RecordText& Add(const char* label, int value) { return Put(label, std::to_string(value)); }
  RecordText& Add(const char* label, double price) { return Put(label, Str_Format("%.02f", price)); }
  std::string Take() { return std::move(m_text); }

 private:
  RecordText& Put(const char* label, const std::string& value) {
    // An empty m_text marks the first pair. Put appends at least the colon, so each later pair
    // finds text and gets its separator, even after an empty value.
    if (!m_text.empty()) m_text += ", ";
    m_text += label;
    m_text += ':';
    m_text += value;
    return *this;
  }
  std::string m_text;
};

}  // namespace

// Single-character fields such as Direction show their raw CTP code, not a name for it.
std::string OrderRecordText(const CThostFtdcOrderField& o) {
  RecordText t;
  t.Add("报单编号", o.OrderSysID).Add("经纪公司代码", o.BrokerID).Add("投资者代码", o.InvestorID);
  t.Add("合约代码", o.InstrumentID).Add("报单引用", o.OrderRef).Add("用户代码", o.UserID);
  t.Add("报单价格条件", o.OrderPriceType).Add("买卖方向", o.Direction).Add("组合开平标志", o.CombOffsetFlag);
  t.Add("组合投机套保标志", o.CombHedgeFlag).Add("价格", o.LimitPrice).Add("数量", o.VolumeTotalOriginal);
  t.Add("有效期类型", o.TimeCondition).Add("GTD日期", o.GTDDate).Add("成交量类型", o.VolumeCondition);
  t.Add("最小成交量", o.MinVolume).Add("触发条件", o.ContingentCondition).Add("止损价", o.StopPrice);
  t.Add("强平原因", o.ForceCloseReason).Add("自动挂起标志", o.IsAutoSuspend).Add("请求编号", o.RequestID);
  t.Add("本地报单编号", o.OrderLocalID).Add("交易所代码", o.ExchangeID).Add("报单提交状态", o.OrderSubmitStatus);
  t.Add("交易日", o.TradingDay).Add("结算编号", o.SettlementID).Add("报单状态", o.OrderStatus);
  t.Add("今成交数量", o.VolumeTraded).Add("剩余数量", o.VolumeTotal).Add("报单日期", o.InsertDate);
  t.Add("委托时间", o.InsertTime).Add("最后修改时间", o.UpdateTime).Add("撤销时间", o.CancelTime);
  t.Add("序号", o.SequenceNo).Add("前置编号", o.FrontID).Add("会话编号", o.SessionID);
  t.Add("用户端产品信息", o.UserProductInfo).Add("状态信息", o.StatusMsg).Add("用户强评标志", o.UserForceClose);
  t.Add("操作用户代码", o.ActiveUserID).Add("经纪公司报单编号", o.BrokerOrderSeq).Add("互换单标志", o.IsSwapOrder);
  t.Add("投资单元代码", o.InvestUnitID).Add("资金账号", o.AccountID).Add("币种代码", o.CurrencyID);
  return t.Take();
}

// OffsetFlag and HedgeFlag are single characters in a trade, while the order's CombOffsetFlag and
// CombHedgeFlag are arrays and go through the template overload.
std::string TradeRecordText(const CThostFtdcTradeField& r) {
  RecordText t;
  t.Add("报单编号", r.OrderSysID).Add("经纪公司代码", r.BrokerID).Add("投资者代码", r.InvestorID);
  t.Add("合约代码", r.InstrumentID).Add("报单引用", r.OrderRef).Add("用户代码", r.UserID);
  t.Add("交易所代码", r.ExchangeID).Add("成交编号", r.TradeID).Add("买卖方向", r.Direction);
  t.Add("开平标志", r.OffsetFlag).Add("投机套保标志", r.HedgeFlag).Add("价格", r.Price).Add("数量", r.Volume);
  t.Add("成交日期", r.TradeDate).Add("成交时间", r.TradeTime).Add("成交类型", r.TradeType);
  t.Add("本地报单编号", r.OrderLocalID).Add("交易日", r.TradingDay).Add("结算编号", r.SettlementID);
  t.Add("经纪公司报单编号", r.BrokerOrderSeq).Add("序号", r.SequenceNo).Add("投资单元代码", r.InvestUnitID);
  return t.Take();
}
