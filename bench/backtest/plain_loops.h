// Plain C++ loops doing the work of the back-test road's scripts without the
// formula run-time: the yardstick the road is measured against.
#pragma once

#include <string>
#include <vector>

#include "../common/plain_macross.h"
#include "formula/public.h"

namespace backtest_bench {

using benchroad::PlainMaCross;
using benchroad::PlainTrade;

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
