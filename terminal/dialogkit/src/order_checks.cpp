// The order dialogs' checks: see order_dialogs.h.
#include "dialogkit/order_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "canvas/canvas.h"
#include "foundation/text.h"

namespace {

// Turns the field values of the two order dialogs into either a refusal message or a filled
// ConditionOrderRequest, and works out the prices, amounts and texts the dialogs show. Both checks
// run through their refusals first and build the request only when none applies, so the request
// counts only when ok is true. Quotes come through the shared callback table of
// OrderDlg_Callbacks; the checks themselves work from their arguments alone.
constexpr const char* kReached = "价格已经达到触发条件，请重新设置";
constexpr const char* kBadBand = "价格区间设置不合理，请重新设置";

// Maps side and offset word to the direction code of the request and the action word of the
// summary. A reversal shares the code of the matching close: buying gives 2 for both 平仓 and 反手,
// and nOrderKind (2 or 3) tells them apart.
struct DirectionRow {
  bool buy;
  const char* offset;
  int direction;
  const char* action;
};
constexpr DirectionRow kDirections[] = {{true, "开仓", 3, "开多"},  {false, "开仓", 1, "开空"},
                                        {true, "平仓", 2, "平空"},  {false, "平仓", 4, "平多"},
                                        {true, "反手", 2, "反多"},  {false, "反手", 4, "反空"}};

// At most `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  // Each pass takes one lead byte and the continuation bytes behind it, so a character is never
  // split: "价格1" cut to 2 characters gives 6 bytes.
  std::size_t at = 0;
  for (std::size_t n = 0; at < text.size() && n < count; ++n) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

OrderCheckResult Refuse(std::string message) {
  OrderCheckResult r;
  r.message = std::move(message);
  return r;
}

}  // namespace

OrderDlgCallbacks& OrderDlg_Callbacks() {
  static OrderDlgCallbacks table;
  return table;
}

QuoteRecord OrderDlg_Quote(const std::string& code) {
  QuoteRecord quote;
  // Without a quote callback the caller gets this zeroed record, and the last price reads as 0.
  std::memset(&quote, 0, sizeof(quote));
  if (OrderDlg_Callbacks().quote) quote = OrderDlg_Callbacks().quote(code);
  return quote;
}

std::string Order_FormatPrice(double value, const InstrumentDetailInfo& info) {
  // A negative number of decimals counts as 0. With 2 decimals, 3.14159 becomes "3.14".
  return Str_Format("%.*f", std::max(0, info.nReserveNum), value);
}

// An empty text also passes. Callers that must tell it from a number test for emptiness
// themselves, while ConditionOrderCheck reads it as price 0 and refuses it.
bool Order_IsNumberText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

OrderCheckResult ConditionOrderCheck(const ConditionOrderInput& in, const std::string& code,
                                      const QuoteRecord& quote, const InstrumentDetailInfo& info) {
  const double last = quote.close;
  const bool up = in.condition == ">=";
  if (in.band) {
    const double low = std::min(in.conditionPrice, in.bandPrice), high = std::max(in.conditionPrice, in.bandPrice);
    // A last price inside the band, edges included, already meets both conditions: 105 is refused
    // for a band of 100 to 110.
    if (last >= low && last <= high) return Refuse(kReached);
    const bool bandUp = in.bandCondition == ">=";
    // The two conditions have to enclose a range. ">= 100" with "<= 110" passes; ">= 110" with "<=
    // 100", two conditions in the same direction, or equal prices do not.
    const bool valid = (up && !bandUp && in.conditionPrice < in.bandPrice) ||
                       (!up && bandUp && in.bandPrice < in.conditionPrice);
    if (!valid) return Refuse(kBadBand);
  } else if ((up && in.conditionPrice <= last) || (!up && in.conditionPrice >= last)) {
    // Without a band the trigger must lie strictly beyond the last price: ">= 100" is refused once
    // the last price is 100 or more.
    return Refuse(kReached);
  }
  const bool number = Order_IsNumberText(in.orderPrice);
  // A price word such as 对手价 leaves 0 here and goes past the zero test, which concerns typed
  // numbers only.
  const double orderPrice = number ? std::atof(in.orderPrice.c_str()) : 0;
  if (number && orderPrice == 0) return Refuse("下单价格不能为0");
  if (in.volume == 0) return Refuse("下单手数不能为0");

  OrderCheckResult r;
  r.ok = true;
  ConditionOrderRequest& q = r.request;
  q.strCode = code;
  const bool buy = in.direction == "买入";
  // Every word other than the two named ones is treated as 反手, so the search below finds a row for
  // either side.
  const char* offset = in.offset == "开仓" || in.offset == "平仓" ? in.offset.c_str() : "反手";
  const char* action = "";
  for (const DirectionRow& row : kDirections) {
    if (row.buy == buy && std::strcmp(row.offset, offset) == 0) {
      q.nDirection = row.direction;
      action = row.action;
    }
  }
  q.nVolume = in.volume;
  q.dRefPrice = in.focusInDialog ? quote.bidPrice[0] : quote.askPrice[0];
  q.nPriceType = in.orderPrice == "对手价" ? 1 : in.orderPrice == "涨跌停价" ? 3 : 4;
  q.nOrderKind = std::strcmp(offset, "反手") == 0 ? 3 : 2;
  q.dOrderPrice = orderPrice;
  q.bDayOnly = in.dayOnly;
  q.bLocal = in.local;
  const std::string priceText = number ? Order_FormatPrice(orderPrice, info) : in.orderPrice;
  const std::string condition = up ? ">=" : "<=";
  std::string summary =
      in.band ? Str_Format("条件价格 %s%s %s%s %s %s %d手", condition.c_str(),
                           Order_FormatPrice(in.conditionPrice, info).c_str(), in.bandCondition.c_str(),
                           Order_FormatPrice(in.bandPrice, info).c_str(), priceText.c_str(), action, in.volume)
              : Str_Format("条件价格 %s%s %s %s %d手", condition.c_str(),
                           Order_FormatPrice(in.conditionPrice, info).c_str(), priceText.c_str(), action, in.volume);
  q.strConditionText = FirstCharacters(summary, 99);
  // With ">= 100", "<= 110" and a last price of 120, the market falling meets 110 first, so the
  // swap below makes 110 the main price and 100 the second.
  q.dMainPrice = in.conditionPrice;
  q.dSecondPrice = in.band ? in.bandPrice : 0;
  // The band edge the market reaches first is the main price.
  if (in.band && ((up && last > in.bandPrice) || (!up && last < in.bandPrice))) std::swap(q.dMainPrice, q.dSecondPrice);
  return r;
}

bool ConditionOrder_StopSectionEnabled(const std::string& offset) { return offset == "开仓"; }

double ConditionOrder_SpinPrice(double value, int step, const InstrumentDetailInfo& info) {
  // Stops at 0: stepping 0.5 down by a minimum change of 1 gives 0, not -0.5.
  return std::max(0.0, value + step * info.dMinChange);
}

int ConditionOrder_SpinVolume(int volume, int step) { return std::max(1, volume + step); }

std::string ConditionOrder_SpinOrderPrice(const std::string& text, int step, double lastPrice,
                                          const InstrumentDetailInfo& info) {
  // A price word or an empty field has no number to step from, so the first click only replaces it
  // with the last price.
  if (!Order_IsNumberText(text) || text.empty()) return Order_FormatPrice(lastPrice, info);
  return Order_FormatPrice(std::atof(text.c_str()) + step * info.dMinChange, info);
}

std::string ConditionOrder_SubmitText(bool modify, bool ok) {
  return Str_Format("%s条件单%s", modify ? "修改" : "", ok ? "成功" : "失败");
}

namespace {
constexpr const char* kTabWord[3] = {"止损", "止盈", "保本"};
constexpr const char* kFieldWord[3] = {"止损价", "止盈价", "盈利价差"};
}  // namespace

// On tab 2 the price is a difference in price; on the other tabs it is a trigger compared with
// refPrice. Example for a long position: reference 100, trigger 95, volume 2 and dOnePriceMoney 10
// give a difference of -5, an amount of -100, "5.00%" and sign class 2. The percentage has no sign
// of its own.
ProfitLossFigures ProfitLoss_Figures(int tab, double price, double refPrice, int volume, bool longPosition,
                                     const InstrumentDetailInfo& info) {
  ProfitLossFigures f;
  const double m = info.dOnePriceMoney;
  double percent = 0;
  if (tab == 2) {
    f.amountValue = m * price * volume;
    percent = refPrice != 0 ? std::fabs(price) / refPrice * 100 : 0;
  } else {
    const double d = longPosition ? price - refPrice : refPrice - price;
    percent = refPrice != 0 ? std::fabs(d) / refPrice * 100 : 0;
    f.amountValue = volume == 0 ? 0 : m * d * volume;
  }
  // A zero reference price gives an empty text instead of a division by zero.
  f.percentage = refPrice != 0 ? Str_Format("%.2f%%", percent) : std::string();
  f.amount = Order_FormatPrice(f.amountValue, info);
  f.signClass = f.amountValue > 0 ? 1 : f.amountValue < 0 ? 2 : 0;
  return f;
}

double ProfitLoss_AmountAfterVolume(double storedAmount, int newVolume, int lastVolume, int tab, double price,
                                    double refPrice, bool longPosition, const InstrumentDetailInfo& info) {
  // The old amount cannot be scaled from volume 0, so it is worked out afresh from the price.
  if (lastVolume == 0) return ProfitLoss_Figures(tab, price, refPrice, newVolume, longPosition, info).amountValue;
  // Scales in floating point: an amount of 100 at volume 2 becomes 150 at volume 3.
  return storedAmount * newVolume / lastVolume;
}

unsigned ProfitLoss_SignColor(int signClass) {
  return signClass == 1 ? gdi::RGB(240, 0, 0) : signClass == 2 ? gdi::RGB(0, 150, 0) : gdi::RGB(0, 0, 0);
}

std::string ProfitLoss_SubmitText(bool modify, int tab, bool ok) {
  return Str_Format("%s%s单%s", modify ? "修改" : "", kTabWord[std::clamp(tab, 0, 2)], ok ? "成功" : "失败");
}

OrderCheckResult ProfitLossOrderCheck(const ProfitLossOrderParam& p, const ProfitLossInput& in, const QuoteRecord& quote,
                                  const InstrumentDetailInfo& info) {
  const int tab = std::clamp(in.tab, 0, 2);
  // Trailing exists on tab 0 only; a tick still set while another tab is shown has no effect.
  const bool trailing = tab == 0 && in.trailing;
  const double drawdown = std::atof(in.drawdownText.c_str());
  if (!trailing) {
    if (in.priceText.empty()) return Refuse(std::string("请输入") + kFieldWord[tab]);
    if (std::atof(in.priceText.c_str()) <= 0) return Refuse(std::string("请输入") + kFieldWord[tab] + "必须大于0");
  } else {
    if (in.drawdownText.empty()) return Refuse("请输入回撤价差");
    if (drawdown <= 0) return Refuse("回撤价差必须大于0");
  }
  const bool longPosition = p.strPositionSide == "开多";
  const double last = quote.close;
  const double q = std::atof(in.priceText.c_str());
  if (!trailing && tab < 2) {
    const bool stop = tab == 0;
    // A long position's stop fires at or below its trigger and its take-profit at or above; a
    // short position mirrors this. The negated comparisons make equality count as fired, so a long
    // stop at 95 is refused when the last price is 95.
    const bool triggered = longPosition ? (stop ? !(last > q) : !(last < q)) : (stop ? !(last < q) : !(last > q));
    if (triggered)
      return Refuse(Str_Format("当前价格%s已满足触发条件，会导致%s立即触发，请重新设置%s",
                               Order_FormatPrice(last, info).c_str(), stop ? "止损单" : "止盈单",
                               stop ? "止损价" : "止盈价"));
  }
  if (in.volume <= 0) return Refuse("下单手数需要大于0");
  if (in.volume > p.nAvailable) return Refuse("下单手数不能大于可用手数：" + std::to_string(p.nAvailable));

  OrderCheckResult r;
  r.ok = true;
  ConditionOrderRequest& req = r.request;
  req.strCode = p.strCode;
  // Same codes as the closing rows of kDirections: 4 closes a long position, 2 a short one.
  req.nDirection = longPosition ? 4 : 2;
  req.nVolume = in.volume;
  // Tabs 0, 1 and 2 give kinds 4, 5 and 6; trailing replaces this with 7 below.
  req.nOrderKind = 4 + tab;
  req.nPriceType = in.limitPrice ? 3 : 1;
  req.bLocal = in.local;
  req.dMainPrice = q;
  std::string condition = "触发价： " + in.priceText;
  if (trailing) {
    req.nOrderKind = 7;
    req.dMainPrice = p.dRefPrice;
    req.dSecondPrice = drawdown;
    condition = "回撤价差： " + in.drawdownText;
  } else if (tab == 2) {
    // The request carries the reference price and the difference separately, and only the text
    // shows the resulting trigger: reference 100 and difference 5 read as 105 for a long position
    // and 95 for a short one.
    req.dMainPrice = p.dRefPrice;
    req.dSecondPrice = q;
    condition = "触发价： " + Order_FormatPrice(longPosition ? p.dRefPrice + q : p.dRefPrice - q, info);
  }
  req.strConditionText = Str_Format("%s %s %s 平%s %d手", kTabWord[tab], condition.c_str(),
                                    in.limitPrice ? "涨跌停价" : "对手价", longPosition ? "多" : "空", in.volume);
  return r;
}
