// Helpers of the strategy-template tests: the markers of a run bar by bar
// and crossing tests computed from plotted lines.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "driver.h"

namespace shippedtest {

struct Marker {
  size_t bar;
  std::string text;
  std::string price;  // as sent: two decimals
  Record record;
};

// Run the bars one new-bar pass each; every marker (kind 3) with its bar.
inline std::vector<Marker> RunMarkers(Driver& d, const std::vector<TickValue>& bars) {
  std::vector<Marker> out;
  d.Take();
  for (size_t i = 0; i < bars.size(); ++i) {
    d.NewBar(bars[i]);
    for (Record& r : d.Take()) {
      if (r.fields.size() == 6 && r.fields[0] == "3") out.push_back({i, r.fields[1], r.fields[2], r});
    }
  }
  return out;
}

inline std::vector<size_t> BarsOf(const std::vector<Marker>& markers) {
  std::vector<size_t> out;
  for (const Marker& m : markers) out.push_back(m.bar);
  return out;
}

inline bool ValidValue(double v) { return std::isfinite(v) && v >= -100000; }

// The crossing rule of CrossOver (up) and CrossUnder over two plotted lines.
inline bool Crosses(const std::vector<double>& a, const std::vector<double>& b, size_t i, bool up) {
  auto diff = [&](size_t k, int& sign) {
    if (!ValidValue(a[k]) || !ValidValue(b[k])) return false;
    const double dd = a[k] - b[k];
    sign = dd > 1e-5 ? 1 : dd < -1e-5 ? -1 : 0;
    return true;
  };
  int s = 0;
  if (!diff(i, s) || s != (up ? 1 : -1)) return false;
  size_t k = i;
  while (k > 0) {
    --k;
    int p = 0;
    if (!diff(k, p)) return false;
    if (p == 0) continue;
    return p == (up ? -1 : 1);
  }
  return false;
}

inline std::string TwoDecimals(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace shippedtest
