// The shared helpers of the order windows (see order_base.h).
#include "logic/order_base.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Reads the leading whole number and ignores what follows it, so "12abc" gives 12 and "2.7" gives
// 2; text without a number gives 0. Values too large for an int are held at the range's end before
// the cast.
int OrderText_ToInt(const std::string& text) {
  const char* p = text.c_str();
  char* end = nullptr;
  const long v = std::strtol(p, &end, 10);
  if (end == p) return 0;
  if (v > 2147483647L) return 2147483647;
  if (v < -2147483647L) return -2147483647;
  return static_cast<int>(v);
}

long long OrderText_ToWide(const std::string& text) {
  const char* p = text.c_str();
  char* end = nullptr;
  const long long v = std::strtoll(p, &end, 10);  // ERANGE leaves the range's end
  return end == p ? 0 : v;
}

// Infinity, NaN and unreadable text become 0, the value the callers test for as "no price", so no
// non-finite number gets into their arithmetic.
double OrderText_ToDouble(const std::string& text) {
  const char* p = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(p, &end);
  return end == p || !std::isfinite(v) ? 0.0 : v;
}

// Negative digits count as 0, because printf treats a negative precision as none given and would
// print six decimals.
std::string OrderText_Price(double price, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits < 0 ? 0 : digits, price);
  return buf;
}

// An empty return means the input passed. The contract fields are written before the tests, so
// they stay in tv after a refusal, while the volume is stored only once it is positive. Slippage
// is not judged here: unreadable text counts as 0.
std::string OrderInputCheck::Check(TradeVar& tv, const ContractPair& contract, const std::string& volumeText,
                                   const std::string& slippageText) {
  tv.strCode = contract.code;
  tv.strCodeChName = contract.name;
  if (contract.code.empty()) return "请选择交易合约！";
  const int vol = OrderText_ToInt(volumeText);
  if (vol <= 0) return "请输入合约手数！";
  tv.vol = vol;
  tv.addPrice = OrderText_ToInt(slippageText);
  return "";
}

// Only the sign of delta matters. A price off the tick grid moves to the neighbouring grid price:
// with tick 5 and no decimals, "3502" goes up to "3505" and down to "3500".
std::string PriceStepper::StepPrice(const std::string& text, int delta, bool ladderStep) const {
  if (delta == 0) return text;
  const double p = OrderText_ToDouble(text);
  const double k = std::pow(10.0, m_digits);
  // The small addend keeps a product such as 0.29 * 100 = 28.999999999999996 from being floored to
  // 28.
  const long long t = static_cast<long long>(std::floor(m_tick * k + 1e-6));
  double f = 0;
  // A tick smaller than the last shown decimal has no whole-unit grid, so it is simply added or
  // subtracted. This branch also keeps t = 0 away from the remainder below.
  if (t < 1) {
    f = p + (delta > 0 ? m_tick : -m_tick);
    if (f < 0) f = 0;
    if (ladderStep && f <= 0) f = m_tick;
    return OrderText_Price(f, m_digits);
  }
  // Whole units of the last shown decimal.
  const long long n = std::llround(p * k);
  long long r = n % t;
  // The remainder takes the sign of n, so a negative price needs shifting into 0..t-1 for the
  // snapping to work.
  if (r < 0) r += t;
  long long units = n;
  if (r != 0) units = delta > 0 ? n - r : n - r + t;
  units += delta > 0 ? t : -t;
  if (units < 0) units = 0;
  if (ladderStep && units == 0) units = t;
  return OrderText_Price(static_cast<double>(units) / k, m_digits);
}

// Amounts move by one m_tick without snapping to a grid and stop at 0.
std::string PriceStepper::StepAmount(const std::string& text, bool up) const {
  const double amount = OrderText_ToDouble(text) + (up ? m_tick : -m_tick);
  return OrderText_Price(amount < 0 ? 0.0 : amount, m_digits);
}

// An empty result tells the caller to leave a typed price alone. The quote's close serves only
// when the cached one is practically zero.
std::optional<std::string> PriceStepper::FillLastPrice(const std::string& text, double cacheClose,
                                                       double quoteClose) const {
  if (!text.empty() && text != "市价") return std::nullopt;
  const double last = std::fabs(cacheClose) > 1e-8 ? cacheClose : quoteClose;
  return OrderText_Price(last, m_digits);
}

// With a contract set, a side whose price is still zero keeps the text the caller passed in.
void PriceStepper::ButtonTexts(bool hasContract, double ask, double bid, std::string& buyText,
                               std::string& sellText) const {
  if (!hasContract) {
    buyText = "0.0 买入";
    sellText = "0.0 卖出";
    return;
  }
  if (std::fabs(ask) > 1e-8) buyText = OrderText_Price(ask, m_digits) + " 买入";
  if (std::fabs(bid) > 1e-8) sellText = OrderText_Price(bid, m_digits) + " 卖出";
}

ContractInput OrderWindow_ContractInput(bool playback) {
  return playback ? ContractInput{false, kBitmapLockGrey} : ContractInput{true, kBitmapLockOpen};
}

bool OrderPanel_SwitchesKind(int selection) { return selection != -1 && selection != 0; }

// A live window takes the requested contract and the struct's defaults. Playback is tied to its
// own code, and the requested name only fills in for an empty playback name.
PanelOpening OrderPanel_Opening(bool playback, const ContractPair& requested, const std::string& playbackCode,
                                const std::string& playbackName) {
  PanelOpening opening;
  if (!playback) {
    opening.contract = requested;
    return opening;
  }
  opening.contract.code = playbackCode;
  opening.contract.name = playbackName.empty() ? requested.name : playbackName;
  opening.contractLocked = true;
  opening.chooserEnabled = false;
  opening.lockBitmap = kBitmapLockClosed;
  opening.subscribe = false;
  return opening;
}

namespace {
// A limit price the quote really holds: a positive finite price short of the
// "not set" values brokers send.
double KnownLimit(double price) { return std::isfinite(price) && price > 1e-4 && price < 1e12 ? price : 0; }
}  // namespace

// A 0 in either price limit means unknown, and OrderLimits_Refusal then skips that test.
OrderLimits OrderLimits::Of(int listedMaxVolume, double upperLimit, double lowerLimit, double tick, int digits) {
  OrderLimits limits;
  limits.maxVolume = listedMaxVolume > 0 ? listedMaxVolume : kDefaultMaxOrderVolume;
  limits.upperLimit = KnownLimit(upperLimit);
  limits.lowerLimit = KnownLimit(lowerLimit);
  limits.tick = std::isfinite(tick) && tick > 0 ? tick : 0;
  limits.digits = digits;
  return limits;
}

// Returns the first rule broken, or an empty string. Slippage works against the trader: at 3500
// with tick 1 and 2 ticks, a buy is tested at 3502 and a sell at 3498.
std::string OrderLimits_Refusal(const OrderLimits& limits, int direction, long long volume, long long slippageTicks,
                                double price) {
  const bool selling = direction == SHORT_BUY || direction == LONG_SELL;
  if (volume > limits.maxVolume) return "下单手数不能超过" + std::to_string(limits.maxVolume) + "手！";
  if (slippageTicks > kMaxSlippageTicks || slippageTicks < -kMaxSlippageTicks)
    return "滑点不能超过" + std::to_string(kMaxSlippageTicks) + "跳！";
  const double moved = price + (selling ? -1.0 : 1.0) * static_cast<double>(slippageTicks) * limits.tick;
  // A hair of room: a price on the limit passes whatever the rounding of the
  // slippage, anything a price step beyond does not.
  constexpr double room = 1e-6;
  if (limits.upperLimit > 0 && moved > limits.upperLimit + room)
    return "下单价格" + OrderText_Price(moved, limits.digits) + "高于涨停价" +
           OrderText_Price(limits.upperLimit, limits.digits) + "，不能下单！";
  if (limits.lowerLimit > 0 && moved < limits.lowerLimit - room)
    return "下单价格" + OrderText_Price(moved, limits.digits) + "低于跌停价" +
           OrderText_Price(limits.lowerLimit, limits.digits) + "，不能下单！";
  return "";
}
