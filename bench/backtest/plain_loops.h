// Plain C++ loops doing the work of the back-test road's scripts without the
// formula run-time: the yardstick the road is measured against.
#pragma once

#include <string>
#include <vector>

#include "formula/public.h"

namespace backtest_bench {

struct PlainTrade {
  double time = 0;
  int direction = 0;  // 3 buy, 4 sell
  double price = 0;
};

// The sample MaCross script in plain C++: the mean of the last 5 closes and
// of the last 20 (0 until there are that many), a buy when the fast mean
// crosses above the slow one while flat, a sell when it crosses below while
// long; comparisons with the formulas' tolerance of 1e-5.
class PlainMaCross {
 public:
  void Bar(double time, double close);
  const std::vector<PlainTrade>& Trades() const { return m_trades; }

 private:
  double Mean(size_t length) const;

  std::vector<double> m_window;  // the last 20 closes, oldest first
  size_t m_bars = 0;
  double m_lastDifference = 0;  // fast - slow at the last bar where they differed
  bool m_differed = false;
  int m_position = 0;
  std::vector<PlainTrade> m_trades;
};

// The bar file read in one pass (fields at fixed places, times in local
// time) and run through PlainMaCross; the trades are written as text lines
// into `out`. The number of bars, 0 when the file cannot be read.
size_t PlainMaCrossOverFile(const std::string& path, std::string& out);

// The indicators in plain C++ over bars in memory: the sum of every value,
// so the work cannot be left out.
double PlainSma(const std::vector<TickValue>& bars, double length, double weight);
double PlainEma(const std::vector<TickValue>& bars, double length);
double PlainRsi(const std::vector<TickValue>& bars, double length);
double PlainMacd(const std::vector<TickValue>& bars, double fast, double slow, double signal);

}  // namespace backtest_bench
