// The time checks' tests run in Shanghai time on a fixed clock:
// 2026-12-28 10:00:00, its midnight, and moments of that day.
#pragma once

#include <cstdlib>
#include <ctime>

#include "foundation/timeutil.h"

namespace settingstest {

struct ShanghaiTime {
  ShanghaiTime() {
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
  }
};
inline const ShanghaiTime kShanghai;

inline constexpr TimeValue kNow = 1798423200;
inline constexpr TimeValue kToday = kNow - 10 * 3600;

// A moment of today at a time of day.
inline TimeValue At(int h, int m, int s) { return kToday + h * 3600 + m * 60 + s; }

}  // namespace settingstest
