#include "foundation/curvetip.h"

#include <cmath>

#include "foundation/text.h"
#include "foundation/timeutil.h"

std::string Curve_TipText(double value, double time) {
  // A time that is no number of seconds shows as the epoch's.
  const TimeValue seconds = std::isfinite(time) && std::fabs(time) < 9.2e18 ? static_cast<TimeValue>(std::floor(time)) : 0;
  return Str_Format("数值 : %.0f\n时间 : ", value) + Time_TimeToString(seconds, 0);
}

CurveTipThrottle::CurveTipThrottle(Clock clock) : m_clock(std::move(clock)) {}

std::optional<std::string> CurveTipThrottle::Tip(double value, double time) {
  return Tip(value, time, m_clock ? m_clock() : static_cast<std::int64_t>(Time_GetNow()));
}

std::optional<std::string> CurveTipThrottle::Tip(double value, double time, std::int64_t nowSecond) {
  if (m_lastSecond && *m_lastSecond == nowSecond) return std::nullopt;
  m_lastSecond = nowSecond;
  return Curve_TipText(value, time);
}
