// The display texts of the trade windows (see trading/trade_window.h).
#include "trading/trade_window.h"

#include <cmath>
#include <initializer_list>
#include <mutex>

#include "formula/public.h"
#include "foundation/install.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "strategyhost/host.h"
#include "strategyhost/modallist.h"
#include "strategyhost/policyids.h"
#include "foundation/timeutil.h"
#include "trading/callback.h"
#include "trading/condition.h"
#include "trading/policy_trade.h"
#include "trading/risk_monitor.h"
#include "trading/trade_db.h"
#include "trading/trade_init.h"
#include "trading/trade_record.h"

namespace {

constexpr double kShownLimit = 1e12;

// NaN, infinities and values beyond the limit count as not set, and the texts built on this stay
// empty. A value such as DBL_MAX would otherwise print more than 300 digits.
bool Shown(double value) { return std::isfinite(value) && value >= -kShownLimit && value <= kShownLimit; }

std::string PriceText(double value) { return Shown(value) ? Str_Format("%.2f", value) : ""; }

// The set levels (not 0) of a condition order, joined by "/".
std::string LevelsText(std::initializer_list<double> levels) {
  // Levels 3500 and 3600 give "3500.00/3600.00"; 0 and 3600 give "3600.00" without a slash.
  std::string text;
  for (double level : levels) {
    if (level == 0 || !Shown(level)) continue;
    if (!text.empty()) text += "/";
    text += PriceText(level);
  }
  return text;
}

// A condition order's own price: the level it waits for or the price it
// goes out at, by its kind. `price` is only the last price at filing.
std::string ConditionPriceText(const TradeVar& c) {
  // Which of the dVar fields holds a price depends on the kind of condition, so a new kind needs
  // its own case here or it shows the last price at filing.
  switch (c.conditionType) {
    case Oneway_Limit_Kaiping:
    case Oneway_Limit_FanShou:
      return PriceText(c.dVar1);  // the limit (a line order's level)
    case Pao_Breakout_Open:
    case Break_Reverse_Position:
      return LevelsText({c.dVar1, c.dVar2});  // the two breakout prices
    case Twoway_Limit_Profit:
    case Rundle_Auto_Profit:
    case Open_Byo_Profit_Second:
      return LevelsText({c.dVar1, c.dVar2});  // take-profit / stop-loss
    case Open_Byo_Profit_First:
      return PriceText(c.dVar3);  // the opening price
    case Destine_Time_Send:
    case Silent_Time_Send:
      return "市价";  // sent at the last price when its time comes
    default:
      return PriceText(c.price);
  }
}

// Guards g_branding. Setter and getter copy the whole struct under it, so a reader never sees half
// of an update.
std::mutex g_brandLock;
TradeBranding g_branding;

}  // namespace

std::string Trade_FormatMoney(double amount) {
  if (!Shown(amount)) return {};
  const char* currency = "";
  // A system type not listed here gives the amount without a currency.
  switch (File_GetSystemType()) {
    case 0: currency = "RMB"; break;
    case 3: currency = "HKD"; break;
    case 4: currency = "USD"; break;
    default: break;
  }
  return Str_Format("%.2f%s", amount, currency);
}

// Undoes the suffix of Trade_FormatMoney: "1234.50RMB" becomes "1234.50". The code has to stand at
// the end, and a text without one comes back unchanged.
std::string Trade_StripCurrency(const std::string& text) {
  for (const std::string code : {"RMB", "HKD", "USD"})
    if (text.size() >= code.size() && text.compare(text.size() - code.size(), code.size(), code) == 0)
      return text.substr(0, text.size() - code.size());
  return text;
}

std::string Trade_FormatPercent(double value) {
  if (!Shown(value)) return {};
  // The value already is a percentage: 12.5 gives "12.50%", it is not multiplied by 100.
  return Str_Format("%.2f%%", value);
}

// closeToday matters for the closing directions 2 and 4 alone. An unknown direction leaves both
// labels as the caller passed them, so they should start empty.
void Trade_DirectionOffsetText(int direction, bool closeToday, std::string& directionLabel,
                               std::string& offsetLabel) {
  switch (direction) {
    case 1: directionLabel = "卖"; offsetLabel = "开空"; break;
    case 2: directionLabel = "买"; offsetLabel = closeToday ? "平空" : "平昨空"; break;
    case 3: directionLabel = "买"; offsetLabel = "开多"; break;
    case 4: directionLabel = "卖"; offsetLabel = closeToday ? "平多" : "平昨多"; break;
    case 5: directionLabel = offsetLabel = "警告"; break;
    default: break;
  }
}

void Trade_SetBranding(const TradeBranding& branding) {
  std::lock_guard lock(g_brandLock);
  g_branding = branding;
}

TradeBranding Trade_GetBranding() {
  std::lock_guard lock(g_brandLock);
  return g_branding;
}

void Trade_GetAccountShowInfo(AccountShowInfo& out) {
  CPolicyTradeClass& trade = Trade_GetPolicyTrade();
  const TradeAccountInfo a = trade.GetAccount();
  // With a previous balance of 100000, a deposit of 5000 and a withdrawal of 2000 the static
  // equity is 103000. A close profit of 800 and a position profit of -300 add 500, and a
  // commission of 50 makes the dynamic equity 103450.
  const double staticEquity = a.PreBalance + a.Deposit - a.Withdraw;
  const double totalProfit = a.CloseProfit + a.PositionProfit;
  out.strAvailable = Trade_FormatMoney(a.Available);
  out.strDynamicEquity = Trade_FormatMoney(staticEquity + totalProfit - a.Commission);
  out.strStaticEquity = Trade_FormatMoney(staticEquity);
  out.strTotalProfit = Trade_FormatMoney(totalProfit);
  out.strMargin = Trade_FormatMoney(a.CurrMargin);
  out.strPreBalance = Trade_FormatMoney(a.PreBalance);
  out.strCommission = Trade_FormatMoney(a.Commission);
  const TradeBranding brand = Trade_GetBranding();
  out.strAccountName = brand.bShowQuarrixPic ? trade.GetLoginInfo().strBrokerName : brand.strSoftName + "模拟";
  out.strUserId = Trade_GetLoginAccount();
  out.strPositionProfit = out.strPositionProfitTip = Trade_FormatMoney(a.PositionProfit);
  out.strCloseProfit = Trade_FormatMoney(a.CloseProfit);
}

std::string Trade_GetTransferableMoneyText() {
  const double quota = Trade_GetPolicyTrade().GetAccount().WithdrawQuota;
  // Unlike the other amounts this one carries no currency, and a quota that is not finite shows as
  // "0.00" instead of an empty text.
  return Str_Format("%.2f", std::isfinite(quota) ? quota : 0.0);
}

int Trade_GetEntrustRows(std::vector<EntrustRowInfo>& out) {
  std::vector<EntrustData> orders;
  // The orders are fetched into a local list first, and the rows are then built from that list.
  // The previous content of `out` is dropped, so the returned count is the number of orders.
  Trade_GetPolicyTrade().GetEntrustClass().GetAllEntrusts(orders);
  out.clear();
  for (const EntrustData& e : orders) {
    EntrustRowInfo row;
    row.strCode = e.strCode;
    // The contract information's name (the quote side's contract list), as
    // the position lines and fills name a contract.
    row.strCodeName = CFuturesInstrumentInfo::GetCodeNameCh(e.strCode);
    // The row starts with empty labels, which stay empty for a direction outside 1 to 5.
    Trade_DirectionOffsetText(e.direction, e.isCloseToday != 0, row.strDirect, row.strOpenClose);
    row.strPrice = PriceText(e.price);
    row.strVolume = std::to_string(e.orderVolume);
    row.strValidity = "即日";
    row.strStatus = Trade_OrderStatusText(e);
    row.strOrderSysID = e.strReportNo;
    row.strDate = e.strOpenTime;
    row.orderRef = e.orderRef;
    out.push_back(std::move(row));
  }
  return static_cast<int>(out.size());
}

int Trade_GetConditionRows(std::vector<ConditionRowInfo>& out) {
  std::vector<TradeVar> orders;
  Trade_GetConditions().GetAllConditions(orders);
  out.clear();
  for (const TradeVar& c : orders) {
    ConditionRowInfo row;
    row.strCode = c.strCode;
    row.strCodeName = c.strCodeChName;
    Trade_DirectionOffsetText(c.tradeDirection, false, row.strDirect, row.strOpenClose);
    row.strPrice = ConditionPriceText(c);
    row.strVolume = std::to_string(c.vol);
    row.strMemo = c.strMemo;
    // The last price when the order was filed follows the condition.
    if (Trade_IsConditionKind(c.conditionType) && c.price != 0 && Shown(c.price)) {
      // The blank separates the price from an existing memo: "abc" and 3500 give "abc
      // 挂单时价=3500.00". An empty memo starts with the price text directly.
      if (!row.strMemo.empty()) row.strMemo += ' ';
      row.strMemo += "挂单时价=" + PriceText(c.price);
    }
    row.strValidity = c.bIsValid ? "有效" : "无效";
    row.strCreateTime = Time_TimeToString(static_cast<TimeValue>(c.createTime), 0);
    row.orderRef = c.orderRef;
    out.push_back(std::move(row));
  }
  return static_cast<int>(out.size());
}

std::string Trade_GetRiskControlText() { return Trade_GetLastRiskText(); }

void Trade_QueryPositions() { Trade_PushQryCommand(7); }

double Trade_CalValueByUnit(const std::string& code, double value) {
  // Value-initialised, so the multiplication below does not read an indeterminate number if the
  // lookup fills nothing in. With a dOnePriceMoney of 10 a value of 5 becomes 50.
  InstrumentDetailInfo info{};
  CFuturesInstrumentInfo::GetCodeInfo(code, info);
  return value * info.dOnePriceMoney;
}

std::string Trade_GetModalPolicyName(int modelIndex) { return Trade_GetPolicyName(Modal_GetModalPolicyId(modelIndex)); }

std::string Trade_GetPolicyNameText(int policyId) { return Trade_GetPolicyName(policyId); }

std::string Trade_OpenFormulaLog(const std::string& policyName) {
  const int id = Pm_GetPolicyIdByLabel(policyName);
  // A label without a positive id opens nothing. The returned text is empty in both cases, so a
  // caller can't tell them apart by it.
  if (id <= 0) return {};
  // The log is named after the id, not the label: id 12 opens "12.log".
  Pm_OpenLogFile(File_GetInstallDir() + "system/error/FormulaLog/" + std::to_string(id) + ".log");
  return {};
}

int Trade_ReadAllModalOption(std::vector<AutoTradeParam>& out, int env) {
  return Trade_GetTradeDb().ReadAllModalOption(env, "", out);
}

void Trade_LoadPolicyTradeRecord(int policyId) {
  const std::string name = Pm_GetPolicyIdTable().Label(policyId);
  // Record files are found by the policy's label, so an id without one has no file to read and the
  // lists stay as they are.
  if (!name.empty()) Trade_GetTradeRecord().ReadRecord(name);
}
