// The hover tip of a profit curve's point, as every window with a curve
// shows it: "数值 : <value, no decimals>\n时间 : YYYY-MM-DD hh:mm:ss", refreshed
// at most once a wall-clock second (a move in the same second changes nothing).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

// The tip's text of a point: its value rounded to a whole number, its time (epoch seconds, local).
std::string Curve_TipText(double value, double time);

class CurveTipThrottle {
 public:
  // The wall-clock second now; the system clock when empty.
  using Clock = std::function<std::int64_t()>;
  explicit CurveTipThrottle(Clock clock = {});
  // The new tip, or nothing when one was given in this second already.
  std::optional<std::string> Tip(double value, double time);
  std::optional<std::string> Tip(double value, double time, std::int64_t nowSecond);
  void SetClock(Clock clock) { m_clock = std::move(clock); }
  // The next move gives a tip whatever the second.
  void Reset() { m_lastSecond.reset(); }

 private:
  Clock m_clock;
  std::optional<std::int64_t> m_lastSecond;
};
