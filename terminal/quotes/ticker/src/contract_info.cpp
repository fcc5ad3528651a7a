// The contract information sentences and the futures calculator.
#include "ticker/contract_info.h"

#include <cstdlib>

#include "foundation/text.h"

namespace {

std::string D(int decimals, double value) { return Str_DoubleToString(decimals, value); }

bool FixedFee(const FeeInfo& fee) { return fee.fee_k >= 1; }

}  // namespace

std::string ContractInfo_FormatTradingTime(const std::string& remarks) {
  std::string out;
  int counted = 0;
  for (std::size_t i = 0; i < remarks.size(); ++i) {
    const char c = remarks[i];
    out += c;
    if (c == '|' || c == '-') {
      counted = 0;
      continue;
    }
    if (++counted % 2 == 0 && i + 1 < remarks.size() && remarks[i + 1] != '|' && remarks[i + 1] != '-') out += ':';
  }
  return out;
}

ContractInfoTexts ContractInfo_Texts(const std::string& code, const InstrumentDetailInfo& info, const FeeInfo& fee,
                                     double latestPrice) {
  ContractInfoTexts t;
  t.caption = code + " 基本信息";
  t.priceText = D(2, latestPrice);
  t.name = "中文名称：" + info.strInstrumentNameCh;
  t.exchange = "交易所：" + info.strExchangeName;
  t.tradingTime = "交易时间：" + ContractInfo_FormatTradingTime(info.strTimeremarks);
  t.margin = "保证金率：" + D(0, info.dMargin * 100) + "%";
  if (FixedFee(fee)) {
    t.feeKind = "手续费：固定手续费";
    t.openFee = "开仓手续费：1手" + D(2, fee.fee_k) + "元";
    t.closeTodayFee = "平今手续费：1手" + D(2, fee.fee_pa) + "元";
    t.closeYesterdayFee = "平昨手续费：1手" + D(2, fee.fee_pb) + "元";
  } else {
    t.feeKind = "手续费：可变手续费";
    t.openFee = "开仓手续费：" + D(4, fee.fee_k * 100) + "%";
    t.closeTodayFee = "平今手续费：" + D(4, fee.fee_pa * 100) + "%";
    t.closeYesterdayFee = "平昨手续费：" + D(4, fee.fee_pb * 100) + "%";
  }
  t.minChange = "最小变动单位：" + info.strMinChange + "点，即价格跳动一下是" + info.strMinChange +
                "个点，交易的滑点用跳做单位";
  t.pointMoney = "每点的价格：" + D(2, info.dOnePriceMoney) + "元（RMB），如果价格是100点，价格就是100*" +
                 D(2, info.dOnePriceMoney) + "=" + D(2, info.dOnePriceMoney * 100);
  t.priceLimit = "涨跌停：" + info.strUpDownLimit;  // the contract file's text as it stands
  return t;
}

std::optional<FuturesCalculation> FuturesCalculator(const std::string& priceText, int lots,
                                                    const InstrumentDetailInfo& info, const FeeInfo& fee) {
  if (priceText.empty() || lots == 0) return std::nullopt;
  const double price = std::atof(priceText.c_str());
  const double total = lots * price * info.dOnePriceMoney;
  const std::string n = std::to_string(lots);
  FuturesCalculation c;
  c.total = "总金额=当前价格*手数*每点价格：" + priceText + "*" + n + "*" + D(2, info.dOnePriceMoney) + "=" + D(2, total);
  c.margin = "保证金=总金额*保证金率：" + D(2, total) + "*" + D(0, info.dMargin * 100) + "%=" + D(2, info.dMargin * total);
  const auto line = [&](const char* what, const char* perLot, double value) {
    if (FixedFee(fee))
      return std::string(what) + "=" + perLot + "*手数：" + D(2, value) + "*" + n + "=" + D(2, lots * value);
    return std::string(what) + "=总金额*可变手续费：" + D(2, total) + "*" + D(4, value * 100) + "%=" + D(2, value * total);
  };
  c.openFee = line("开仓手续费", "开仓每手手续费", fee.fee_k);
  c.closeTodayFee = line("平今手续费", "平今每手手续费", fee.fee_pa);
  c.closeYesterdayFee = line("平昨手续费", "平昨每手手续费", fee.fee_pb);
  return c;
}
