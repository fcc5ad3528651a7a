// The order dialogs' interface (the condition-order dialog and the stop-loss,
// take-profit and break-even dialog): the host's order descriptions, the
// request the dialogs hand back, the three host callbacks, and the checks
// that turn the user's input, the last quote and the contract's facts into a
// request or a message (ConditionOrderCheck, ProfitLossOrderCheck). The dialogs
// only show and forward; the checks are plain functions, any thread.
//
// The reference price of a condition order is the level-1 bid while a window
// of the dialog holds the keyboard focus at submission and the ask
// otherwise; the condition order's stop section does not reach the request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formula/public.h"
#include "marketdata/quote_record.h"

// What the host describes of a condition order (copied into the dialog).
struct ConditionOrderParam {
  std::string strFontName;
  std::string strCode;
  std::string strReserved;       // copied only
  std::string strCondition;      // ">=" or "<=" (anything else counts as "<=")
  double dConditionPrice = 0;
  std::string strBandCondition;  // ">=", "<=" or "" (no second condition)
  double dBandPrice = 0;
  std::string strDirection;      // "买入", else sell
  std::string strOffset;         // "开仓", "平仓", else "反手"
  std::string strOrderPrice;     // a number, "对手价" or "涨跌停价"
  std::int32_t nVolume = 0;
  bool bPermanent = true;
  bool bLocal = true;
  std::int32_t nModify = 0;
};

// What the host describes of a position's protective order.
struct ProfitLossOrderParam {
  std::string strFontName;
  std::string strCode;
  std::string strName;
  std::string strPositionSide;  // "开多" long, else short
  std::int32_t nAvailable = 0;
  double dRefPrice = 0;
  std::int32_t nOrderVolume = 0;
  double dTriggerPrice = 0;      // 0: the reference price
  std::string strOrderKind;      // "止损单", "止盈单", else break-even
  std::string strPriceType;      // "对手价", else limit price
  bool bLocal = true;
  std::int32_t nModify = 0;
  double dDrawdown = 0;          // above 0: trailing
};

// The order the dialogs hand to the host.
struct ConditionOrderRequest {
  std::string strCode;
  std::string strText1;
  std::int32_t nDirection = 0;  // 1 sell open, 2 buy close, 3 buy open, 4 sell close
  std::int32_t nVolume = 0;
  double dRefPrice = 0;
  std::int32_t nReserved1 = 0;
  double dReserved2 = 0;
  std::int32_t nPriceType = 1;  // 1 opposite, 3 limit, 4 the typed price
  std::int32_t nOrderKind = 0;  // 2 open/close, 3 reverse, 4 stop-loss, 5 take-profit, 6 break-even, 7 trailing
  double dMainPrice = 0;
  double dSecondPrice = 0;
  double dReserved3 = 0;
  double dOrderPrice = 0;
  std::string strText2;
  std::string strText3;
  bool bDayOnly = true;
  std::string strText4;
  std::string strConditionText;
  std::int32_t nReserved4 = 9;
  bool bLocal = true;
};

using QuoteRefreshCallback = QuoteRecord (*)(const std::string& code);
using SubmitOrderCallback = int (*)(ConditionOrderRequest* request, int modify);
using CloseQueryCallback = bool (*)(int);

// The host's three callbacks: one table for both dialogs, replaced by every
// call of either export.
struct OrderDlgCallbacks {
  QuoteRefreshCallback quote = nullptr;
  SubmitOrderCallback submit = nullptr;
  CloseQueryCallback closeQuery = nullptr;
};
OrderDlgCallbacks& OrderDlg_Callbacks();
// The quote through the table (a zeroed record without a callback).
QuoteRecord OrderDlg_Quote(const std::string& code);

using CreateConditionOrderDlgFunction = int (*)(const ConditionOrderParam& param, const InstrumentDetailInfo& info,
                                                QuoteRefreshCallback quote, SubmitOrderCallback submit,
                                                CloseQueryCallback closeQuery);
using CreateProfitLossOrderDlgFunction = int (*)(const ProfitLossOrderParam& param, const InstrumentDetailInfo& info,
                                                 QuoteRefreshCallback quote, SubmitOrderCallback submit,
                                                 CloseQueryCallback closeQuery);

// A price with the contract's decimals.
std::string Order_FormatPrice(double value, const InstrumentDetailInfo& info);
// Whether a text holds only digits and points ("" counts as such).
bool Order_IsNumberText(const std::string& text);

// A check's outcome: the request, or the message that refuses the input.
struct OrderCheckResult {
  bool ok = false;
  std::string message;
  ConditionOrderRequest request;
};

// What the user set in the condition-order dialog.
struct ConditionOrderInput {
  std::string condition = ">=";
  double conditionPrice = 0;
  bool band = false;
  std::string bandCondition = "<=";
  double bandPrice = 0;
  std::string direction = "买入";
  std::string offset = "开仓";
  std::string orderPrice = "对手价";
  int volume = 1;
  bool dayOnly = false;
  bool local = true;
  bool focusInDialog = true;  // the reference price: bid with the focus, ask without
};
// The confirm's checks in order (trigger reached, band, order price, volume)
// and the request with its summary text, main and second price.
OrderCheckResult ConditionOrderCheck(const ConditionOrderInput& input, const std::string& code,
                                      const QuoteRecord& quote, const InstrumentDetailInfo& info);
// The stop section is enabled exactly for "开仓".
bool ConditionOrder_StopSectionEnabled(const std::string& offset);
// A condition or band price after a spin step (never below 0).
double ConditionOrder_SpinPrice(double value, int step, const InstrumentDetailInfo& info);
// The volume after a spin step (never below 1).
int ConditionOrder_SpinVolume(int volume, int step);
// The order-price text after a spin step: a number moves by one tick, a
// price-type word becomes the last price.
std::string ConditionOrder_SpinOrderPrice(const std::string& text, int step, double lastPrice,
                                          const InstrumentDetailInfo& info);
// "%s条件单%s": "修改" when modifying, "成功" or "失败".
std::string ConditionOrder_SubmitText(bool modify, bool ok);

// What the user set in the stop-loss / take-profit / break-even dialog.
struct ProfitLossInput {
  int tab = 0;  // 0 stop-loss, 1 take-profit, 2 break-even
  bool trailing = false;
  std::string priceText;
  std::string drawdownText = "0";
  int volume = 0;
  bool limitPrice = false;  // "涨跌停价"
  bool local = true;        // "本地条件单"
};
OrderCheckResult ProfitLossOrderCheck(const ProfitLossOrderParam& param, const ProfitLossInput& input,
                                  const QuoteRecord& quote, const InstrumentDetailInfo& info);
// The amount and percentage shown for a trigger (or, on the break-even tab,
// a spread) and a volume; sign class 0 zero, 1 positive, 2 negative. A
// reference price of 0 shows no percentage ("").
struct ProfitLossFigures {
  std::string amount;
  std::string percentage;
  int signClass = 0;
  double amountValue = 0;
};
ProfitLossFigures ProfitLoss_Figures(int tab, double price, double refPrice, int volume, bool longPosition,
                                     const InstrumentDetailInfo& info);
// The amount after the volume changed: the stored amount scaled by the new
// volume over the volume last used, or, when that was 0, computed afresh
// from the trigger and the contract.
double ProfitLoss_AmountAfterVolume(double storedAmount, int newVolume, int lastVolume, int tab, double price,
                                    double refPrice, bool longPosition, const InstrumentDetailInfo& info);
// The sign class's colour: black, RGB(240,0,0), RGB(0,150,0).
unsigned ProfitLoss_SignColor(int signClass);
// "%s%s单%s": "修改", "止损"/"止盈"/"保本", "成功"/"失败".
std::string ProfitLoss_SubmitText(bool modify, int tab, bool ok);
