// The draw-line order panel's and dialogs' rules.
#include "chartdialogs/draw_order_rules.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A whole number that fills the text (blanks around allowed).
std::optional<long long> WholeNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtoll sets errno only on overflow and never clears it, so a stale ERANGE would make a good
  // number look bad.
  errno = 0;
  const long long value = std::strtoll(begin, &end, 10);
  // No digits at all, as in an empty text, leaves end at the start. "12 " gives 12, while "12a"
  // fails the test for the end of the text.
  if (end == begin || errno == ERANGE) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end != '\0') return std::nullopt;
  return value;
}

std::optional<double> RealNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  while (*end == ' ') ++end;
  // strtod also reads "inf" and "nan" and turns an overflow into infinity; the finite test refuses
  // them all.
  if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// No value means the text may stay. That includes an empty box and "0", so the user can clear the
// box and type a new number; only too large a value is replaced.
std::optional<std::string> DrawOrder_ClampLotsText(const std::string& text) {
  const std::optional<long long> value = WholeNumber(text);
  if (value && *value > kDrawOrderMaxLots) return std::to_string(kDrawOrderMaxLots);
  return std::nullopt;
}

DrawOrderLots DrawOrder_LotsToPlace(const std::string& text) {
  const std::optional<long long> value = WholeNumber(text);
  if (!value || *value < kDrawOrderMinLots) return {kDrawOrderMinLots, true};
  // The cap is applied while the value is still a long long, so the cast to int cannot overflow.
  return {static_cast<int>(std::min<long long>(*value, kDrawOrderMaxLots)), false};
}

// Starts a line that has only a kind and a volume: price 0, id 0, no code and not active, with a
// chase of 2 ticks.
DrawOrderLine DrawOrder_PanelRecord(int kind, int lots) {
  DrawOrderLine line;
  line.kind = kind;
  line.price = 0;
  line.volume = lots;
  line.active = false;
  line.id = 0;
  line.code.clear();
  line.chaseTicks = 2;
  return line;
}

const char* DrawOrder_KindText(int kind) {
  switch (kind) {
    case kLineBuy: return "买";
    case kLineSell: return "卖";
    case kLineLongTakeProfit: return "买_止盈";
    case kLineLongStopLoss: return "买_止损";
    case kLineShortTakeProfit: return "卖_止盈";
    case kLineShortStopLoss: return "卖_止损";
    case kLineWarning: return "警告";
    case kLineClose: return "平仓";
    case kLineCloseLong: return "平多";
    case kLineCloseShort: return "平空";
    case kLineReverse: return "反手";
    case kLineLongToShort: return "平多做空";
    case kLineShortToLong: return "平空做多";
    // A kind without a text gives an empty string, not null, so callers can show the result
    // directly.
    default: return "";
  }
}

std::pair<const char*, const char*> DrawOrder_SideTexts(int mode) {
  if (mode == 1) return {"平多", "平空"};
  if (mode == 2) return {"平多做空", "平空做多"};
  return {"", ""};
}

std::string DrawOrder_FormatPrice(double price, int decimals) {
  char text[64];
  // Negative decimals count as 0, and a text longer than the buffer is cut, not written past its
  // end.
  std::snprintf(text, sizeof text, "%0.*f", decimals < 0 ? 0 : decimals, price);
  return text;
}

std::string DrawOrder_StepPrice(const std::string& text, int step, double minChange, int decimals) {
  // Text that is no number steps from 0. With a minimum change of 0.5 and one decimal, "3512.5"
  // stepped by -1 becomes "3512.0".
  const double now = RealNumber(text).value_or(0.0);
  return DrawOrder_FormatPrice(now + step * minChange, decimals);
}

// Checks price, lots and chase in that order and stops at the first bad one with its message in
// error. The line is written only after all three pass, so a failure leaves it as it was.
bool DrawOrder_ReadParams(const std::string& price, const std::string& lots, const std::string& chase,
                          DrawOrderLine& line, std::string& error) {
  const std::optional<double> p = RealNumber(price);
  if (!p || *p <= 0) {
    error = "价格必须是大于0的数字";
    return false;
  }
  const std::optional<long long> v = WholeNumber(lots);
  if (!v || *v < 1) {
    error = "手数不能小于1";
    return false;
  }
  if (*v > 10000) {
    error = "手数不能超过10000";
    return false;
  }
  const std::optional<long long> c = WholeNumber(chase);
  if (!c || *c < 0 || *c > 10000) {
    error = "追价跳数必须是不小于0的整数";
    return false;
  }
  line.price = *p;
  line.volume = static_cast<int>(*v);
  line.chaseTicks = static_cast<int>(*c);
  return true;
}
