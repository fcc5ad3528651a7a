/*
 * Turns the statistics of one selected range into display text: eleven box strings and four
 * counted captions. RangeStats_Format fills the boxes in the order of kRangeStatsLabels, so one
 * index serves both. Its helpers format into stack buffers and return strings.
 */
#include "chartdialogs/range_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

const std::array<const char*, 11> kRangeStatsLabels = {
    "起始时间", "结束时间", "期初价", "最高价", "最低价", "期末价", "成交量", "仓差", "加权均价", "区间涨跌", "区间振幅",
};

namespace {

std::string Time(double seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

std::string Price(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// "d / p%" with d to no decimals and p = d x 100 / base; "d / --" for a base of 0.
std::string Difference(double d, double base) {
  char buffer[96];
  // An infinite or NaN base is handled like 0, so the percentage is left out. With d = 50 and base
  // = 2000 the other branch gives "50 / 2.50%".
  if (base == 0 || !std::isfinite(base))
    std::snprintf(buffer, sizeof buffer, "%.0f / --", d);
  else
    std::snprintf(buffer, sizeof buffer, "%.0f / %0.2f%%", d, d * 100 / base);
  return buffer;
}

std::string Count(const char* format, int n) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, format, n);
  return buffer;
}

}  // namespace

RangeStatsText RangeStats_Format(const SelRectStat& s) {
  // A negative precision would make "%.*f" fall back to six decimals, so the lower bound matters
  // as well as the upper.
  const int decimals = std::clamp(s.nDot, 0, 10);
  RangeStatsText t;
  t.boxes[0] = Time(s.startTime);
  t.boxes[1] = Time(s.endTime);
  t.boxes[2] = Price(s.firstOpen, decimals);
  t.boxes[3] = Price(s.highest, decimals);
  t.boxes[4] = Price(s.lowest, decimals);
  t.boxes[5] = Price(s.lastClose, decimals);
  char volume[48];
  // Cut rather than rounded: 1234.9 shows as 1234, where "%.0f" would give 1235.
  std::snprintf(volume, sizeof volume, "%lld", static_cast<long long>(std::trunc(s.volumeSum)));
  t.boxes[6] = volume;
  t.boxes[7] = Difference(s.lastInterest - s.firstInterest, s.firstInterest);
  t.boxes[8] = Price(s.averageClose, decimals);
  t.boxes[9] = Difference(s.lastClose - s.firstOpen, s.firstOpen);
  // The spread is set against the first price, not the lowest: 110 - 95 over 100 reads "15 / 15%"
  // with two decimals on the percentage.
  t.boxes[10] = Difference(s.highest - s.lowest, s.firstOpen);
  t.counts = {Count("周期 %d个", s.barCount), Count("阳线 %d个", s.risingCount), Count("阴线 %d个", s.fallingCount),
              Count("平盘 %d个", s.flatCount)};
  return t;
}
