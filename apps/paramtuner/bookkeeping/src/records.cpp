/*
 * Supplies the texts, sound numbers, record constructors and contract lookups that the order books
 * work with. The result, direction and condition tables are indexed by the numeric code, so the
 * order of their entries is part of their meaning, and a code outside a table gives a blank text
 * instead of a read past its end. ContractSource only forwards to the market data classes.
 */
#include "bookkeeping/records.h"

#include <array>
#include <utility>

#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"

namespace bookkeeping {
namespace {

constexpr std::array<const char*, 14> kResultTexts = {
    "没有足够的持仓单",
    "没有此方向的持仓单",
    "交易环境错误,没有此环境",
    "下单手数为0或小于0,请确认.",
    "今天不是交易日",
    "现在不是交易时段",
    "价格不符合, 不在止盈损的区间范围",
    "开仓资金不足,请确认!",
    "所选的时间不是交易日",
    "所选的时间不是交易时段",
    "查询不到实盘持仓信息, 请重新登录",
    "撤单命令,不允许再发送",
    "风控限制,不允许开仓,请联系管理员!",
    "",
};

constexpr std::array<const char*, 7> kDirectionNames = {"无信号", "开空", "平空", "开多", "平多", "撤单", "止损位"};

constexpr std::array<const char*, 15> kConditionNames = {
    "无条件手动下单", "单向限价开平", "预定时间发送", "突破顺势开仓", "突破反向开仓",
    "双向限价盈损",   "开仓自带盈损", "梯级自动盈损", "跟踪自动盈损", "半自动交易",
    "全自动交易",     "反手条件单",   "本地挂单",     "",             "无效",
};

// Looked up by name, so the order is free and two names may share a number: 反手 gives the same 11
// as 反手女. No name leads to 12.
constexpr std::array<std::pair<const char*, int>, 15> kOrderSounds = {{
    {"下单", 0}, {"下单错误", 1}, {"挂单", 2}, {"成交", 3}, {"止损", 4}, {"止盈", 5}, {"开多", 6}, {"开空", 7},
    {"平多", 8}, {"平空", 9}, {"反手男", 10}, {"反手女", 11}, {"做多", 13}, {"做空", 14}, {"反手", 11},
}};

}  // namespace

TradeVar MakeTradeVar() {
  TradeVar v;
  v.conditionType = kPlainOrder;
  return v;
}

const char* TradeResultText(int code) {
  return code >= 0 && code < static_cast<int>(kResultTexts.size()) ? kResultTexts[static_cast<size_t>(code)] : "";
}

// Hands the code back, so a caller can set the memo and return in one statement.
int SetResult(TradeVar& v, int code) {
  v.strMemo = TradeResultText(code);
  return code;
}

const char* DirectionName(int direction) {
  return direction >= 0 && direction < static_cast<int>(kDirectionNames.size())
             ? kDirectionNames[static_cast<size_t>(direction)]
             : "";
}

const char* ConditionKindName(int kind) {
  return kind >= 0 && kind < static_cast<int>(kConditionNames.size()) ? kConditionNames[static_cast<size_t>(kind)]
                                                                      : "";
}

int OrderSoundIndex(const std::string& name) {
  for (const auto& [soundName, index] : kOrderSounds)
    if (name == soundName) return index;
  return -1;
}

// A record built from scratch gets its own GUID, while a copy keeps that of its source.
TradeListClass::TradeListClass() { Str_CreateGuid(strGuid); }

// Delegating to the default constructor supplies the GUID. The whole volume starts as surplus,
// since nothing has been filled yet.
TradeListClass::TradeListClass(const TradeVar& v) : TradeListClass() {
  strCode = v.strCode;
  OrderVolume = v.vol;
  SurplusVolume = v.vol;
  strMemo = v.strMemo;
  policyId = v.policyId;
  m_tradeVar = v;
}

bool ContractSource::GetCodeInfo(const std::string& code, InstrumentDetailInfo& info) const {
  return CFuturesInstrumentInfo::GetCodeInfo(code, info);
}

bool ContractSource::GetFeeInfo(const std::string& code, FeeInfo& fee) const {
  return CFuturesInstrumentInfo::GetFeeInfo(code, fee);
}

std::string ContractSource::GetCodePrefix(const std::string& code) const {
  return CFuturesInstrumentInfo::GetCodePrefix(code);
}

// CalMargin falls back on this ratio in ENV_REAL when no usable margin rate is stored for the
// contract.
double ContractSource::GetConfigLongMarginRatio(const std::string& code) const {
  InstrumentConfigInfo info;
  g_pInstrumentClass->GetInstrumentInfo(code, info);
  return info.dLongMarginRatio;
}

}  // namespace bookkeeping
