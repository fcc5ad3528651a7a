// What the trade windows read of the trading core: copies of its books turned
// into display texts (account strip, working orders, position lists and the
// quick order box's position lines), the money and label forms, and the
// position valuation's lists.
#pragma once

#include <string>
#include <vector>

#include "settings/strategysettings.h"
#include "tradeapi/records.h"

// ---- Text forms ---------------------------------------------------------------------

// Two decimals and the currency of the market type ("RMB" 0, "HKD" 3, "USD"
// 4, none otherwise); "" beyond +-1e12.
std::string Trade_FormatMoney(double amount);
// A money text without its currency code: the code is cut only when the text
// ends in "RMB", "HKD" or "USD" (other market types carry none).
std::string Trade_StripCurrency(const std::string& text);
// Two decimals and "%"; "" beyond +-1e12.
std::string Trade_FormatPercent(double value);
// Labels of a direction code: 1 "卖"/"开空", 2 "买"/"平空" ("平昨空" without
// the close-today flag), 3 "买"/"开多", 4 "卖"/"平多" ("平昨多"), 5
// "警告"/"警告"; other codes leave both texts as they are.
void Trade_DirectionOffsetText(int direction, bool closeToday, std::string& directionLabel,
                               std::string& offsetLabel);

// ---- Account strip ---------------------------------------------------------------------

struct AccountShowInfo {
  std::string strAvailable;        // available funds
  std::string strDynamicEquity;    // static equity + total profit - commission
  std::string strStaticEquity;     // pre-balance + deposit - withdrawal
  std::string strTotalProfit;      // close + position profit
  std::string strMargin;           // occupied margin
  std::string strPreBalance;
  std::string strCommission;
  std::string strAccountName;      // the broker company, or the software name + "模拟"
  std::string strUserId;           // login user id
  std::string strPositionProfit;
  std::string strPositionProfitTip;
  std::string strCloseProfit;
};

// The brand texts the trade windows show (the branding settings set them).
struct TradeBranding {
  std::string strSoftName = "Quarrix量化";
  bool bShowQuarrixPic = true;
};
void Trade_SetBranding(const TradeBranding& branding);
TradeBranding Trade_GetBranding();

void Trade_GetAccountShowInfo(AccountShowInfo& out);
// The amount that may leave the futures account (期货可转, the account's
// WithdrawQuota) with two decimals; "0.00" without an account. Any thread.
std::string Trade_GetTransferableMoneyText();

// ---- Lists ----------------------------------------------------------------------------

// One row per working order of the broker account; the name from the
// contract information (CFuturesInstrumentInfo::GetCodeNameCh).
int Trade_GetEntrustRows(std::vector<EntrustRowInfo>& out);

// One row of the condition-order list.
struct ConditionRowInfo {
  std::string strCode;
  std::string strCodeName;
  std::string strDirect;     // direction label
  std::string strOpenClose;  // open/close label (closes read as earlier lots)
  std::string strPrice;
  std::string strVolume;
  std::string strReserved1;  // left empty
  std::string strMemo;
  std::string strValidity;   // "有效" / "无效" (paused)
  std::string strCreateTime; // "YYYY-MM-DD hh:mm:ss"
  std::string strReserved2;  // left empty
  std::int32_t orderRef = 0;
};
// One row per condition order, in reference order.
int Trade_GetConditionRows(std::vector<ConditionRowInfo>& out);

// A list of the trade windows: rows of texts, the titles first.
using PositionTable = std::vector<std::vector<std::string>>;

// A position line of the quick order box.
struct PositionStatistics {
  std::string strCode;
  std::string strName;
  std::string strDirection;  // "多" / "空"
  std::string strVol;
  std::string strCanUseVol;
  std::string strPositionAvgPrice;
  std::string strFloatProfit;
  std::string strPositionCost;
  std::string strMargin;
  std::string strReserved;  // left empty
  std::string strYdVol;
  std::string strTodayVol;
  std::string strFloatProfitRatio;
  std::string strOpenAvgPrice;
  std::string strPositionProfit;
};

const std::vector<std::string>& Trade_FuturesPositionTitles();
const std::vector<std::string>& Trade_OptionPositionTitles();
// The futures position list (14 columns): titles, one row per held line, a
// totals row when any line is held; a profit printed "-0.00" shows "0.00".
// Returns the row count.
int Trade_GetFuturesPositionList(PositionTable& out);
// The option position list (13 columns), the same way (no "-0.00" rule).
int Trade_GetOptionPositionList(PositionTable& out);
// Appends the quick order box's lines of held futures and a totals line
// (margin: the account's); returns the number of lines read from the book.
int Trade_GetPositionStatistics(std::vector<PositionStatistics>& out);
// `nFlag` of the contract's trading parameters is 1.
bool Trade_IsCodeFlagSet(const std::string& code);

// ---- Small services -------------------------------------------------------------------

// The risk monitor's last text, for the menu bar.
std::string Trade_GetRiskControlText();
// Queues the position query (command 7).
void Trade_QueryPositions();
// value x the contract's money per price point.
double Trade_CalValueByUnit(const std::string& code, double value);
// Opens the strategy's log "system/error/FormulaLog/<id>.log" with the log
// viewer the shell set for strategy logs (the strategy host's
// Pm_OpenLogFile); nothing for an unknown strategy. Always "".
std::string Trade_OpenFormulaLog(const std::string& policyName);
// The strategy name of the running model at `modelIndex` (its policy id
// through Modal_GetModalPolicyId, then Trade_GetPolicyName): "策略自动开仓"
// for an index the strategy host does not hold (policy id -1). Any thread
// (the host's model lock, then the id table's).
std::string Trade_GetModalPolicyName(int modelIndex);
// The strategy name of a policy id (Trade_GetPolicyName). Any thread.
std::string Trade_GetPolicyNameText(int policyId);

// ---- Models and their records ---------------------------------------------------------

// Appends the saved models of environment `env` (every strategy) to `out`, in
// the order they were saved; the number appended (0 while the trade database
// is not open). Any thread.
int Trade_ReadAllModalOption(std::vector<AutoTradeParam>& out, int env);
// Replaces the fills kept for strategy `policyId` by its record file (the
// strategy is found by the label of its id); an id without a label or a
// strategy without a file leaves the kept fills as they are. Any thread.
void Trade_LoadPolicyTradeRecord(int policyId);
