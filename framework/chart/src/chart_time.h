// Bar times as the chart shows them: local time of seconds since 1970.
#pragma once

#include <ctime>

// The local calendar time of `time`; false when it is no time (not finite,
// out of range).
inline bool ChartLocalTime(double time, std::tm& tm) {
  if (!(time > -9e15 && time < 9e15)) return false;
  const auto t = static_cast<std::time_t>(time);
  return localtime_r(&t, &tm) != nullptr;
}
