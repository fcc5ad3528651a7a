// The sample MaCross script in plain C++, the yardstick the back-test and
// optimiser benchmarks measure the formula road against.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace benchroad {

struct PlainTrade {
  double time = 0;
  int direction = 0;  // 3 buy, 4 sell
  double price = 0;
};

// The mean of the last `fast` closes and of the last `slow` (0 until there
// are that many), a buy when the fast mean crosses above the slow one while
// flat, a sell when it crosses below while long; comparisons with the
// formulas' tolerance of 1e-5. The script's defaults are 5 and 20.
class PlainMaCross {
 public:
  explicit PlainMaCross(std::size_t fast = 5, std::size_t slow = 20)
      : m_fast(fast), m_slow(slow), m_keep(std::max(fast, slow)) {}

  void Bar(double time, double close) {
    constexpr double kTolerance = 1e-5;
    if (m_window.size() == m_keep) m_window.erase(m_window.begin());
    m_window.push_back(close);
    ++m_bars;
    const double difference = Mean(m_fast) - Mean(m_slow);
    const bool above = difference > kTolerance;
    const bool below = difference < -kTolerance;
    const bool crossUp = above && m_differed && m_lastDifference < -kTolerance;
    const bool crossDown = below && m_differed && m_lastDifference > kTolerance;
    if (m_position == 0 && crossUp) {
      m_trades.push_back({time, 3, close});
      m_position = 1;
    }
    if (m_position == 1 && crossDown) {
      m_trades.push_back({time, 4, close});
      m_position = 0;
    }
    if (std::fabs(difference) >= kTolerance) {
      m_lastDifference = difference;
      m_differed = true;
    }
  }
  const std::vector<PlainTrade>& Trades() const { return m_trades; }

 private:
  double Mean(std::size_t length) const {
    if (m_bars < length) return 0;  // too few values: invalid, read as 0
    double sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum += m_window[m_window.size() - 1 - i];
    return sum / static_cast<double>(length);
  }

  std::size_t m_fast, m_slow, m_keep;
  std::vector<double> m_window;  // the last m_keep closes, oldest first
  std::size_t m_bars = 0;
  double m_lastDifference = 0;  // fast - slow at the last bar where they differed
  bool m_differed = false;
  int m_position = 0;
  std::vector<PlainTrade> m_trades;
};

}  // namespace benchroad
