// The contract information window's texts without widgets: the sentences
// that explain one contract (name, exchange, trading hours, margin, fees,
// minimum change, money per point, price limits) and the futures
// calculator's lines (total, margin and the three fees for a price and a
// number of lots). Plain functions; any thread.
#pragma once

#include <optional>
#include <string>

#include "formula/public.h"
#include "marketdata/fees.h"

// "2100-2300|0900-1015" → "21:00-23:00|09:00-10:15": after every second digit
// of a time (counted from the last "|" or "-") a ":" is put in when more of
// that time follows.
std::string ContractInfo_FormatTradingTime(const std::string& remarks);

// The information lines, in the window's order.
struct ContractInfoTexts {
  std::string caption;      // "<code> 基本信息"
  std::string name;         // 中文名称：
  std::string exchange;     // 交易所：
  std::string tradingTime;  // 交易时间：
  std::string margin;       // 保证金率：12%
  std::string feeKind;      // 手续费：固定手续费 / 可变手续费
  std::string openFee, closeTodayFee, closeYesterdayFee;
  std::string minChange;    // 最小变动单位：
  std::string pointMoney;   // 每点的价格：
  std::string priceLimit;   // 涨跌停： and the price-limit text as the contract file has it ("0.08", "7%")
  std::string priceText;    // the price edit: the latest price with 2 decimals
};
ContractInfoTexts ContractInfo_Texts(const std::string& code, const InstrumentDetailInfo& info, const FeeInfo& fee,
                                     double latestPrice);

// The calculator's lines for a typed price and a number of lots.
struct FuturesCalculation {
  std::string total, margin, openFee, closeTodayFee, closeYesterdayFee;
};
// nullopt for an empty price text or 0 lots (the window then says
// ContractInfo_kBadInput and keeps its lines); a price that is no number counts as 0.
std::optional<FuturesCalculation> FuturesCalculator(const std::string& priceText, int lots,
                                                    const InstrumentDetailInfo& info, const FeeInfo& fee);
inline constexpr const char* ContractInfo_kBadInput = "当前合约价格或买入手数输入有误！";
