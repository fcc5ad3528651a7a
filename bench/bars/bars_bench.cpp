// Reading bar files: bars per second parsed from the text of a file of
// one-minute bars (header naming the columns, exchange-time stamps).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "formula/bars.h"

namespace {

// Bars are one minute apart from 2024-03-04 09:00 local time with no session breaks, so 100000 of
// them run on for about 69 days. Nothing is random: runs with the same count parse the same
// prices.
std::string BarText(int count) {
  std::string text = "time,open,high,low,close,volume,openinterest\n";
  std::tm start{};
  start.tm_year = 2024 - 1900;
  start.tm_mon = 2;
  start.tm_mday = 4;
  start.tm_hour = 9;
  // Lets mktime work out whether daylight saving applies; a fixed 0 could shift the first hour in
  // some zones.
  start.tm_isdst = -1;
  const std::time_t t0 = std::mktime(&start);
  char line[128];
  for (int i = 0; i < count; ++i) {
    const std::time_t t = t0 + 60 * static_cast<std::time_t>(i);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    // Stays within 3400 to 3599: bar 1 gives 7919 % 200 = 119, so 3519. The product is an int and
    // fits up to a count of about 271000.
    const double close = 3500 + (i * 7919 % 200) - 100;
    std::snprintf(line, sizeof line, "%s,%.1f,%.1f,%.1f,%.1f,%d,%d\n", stamp, close - 1, close + 3, close - 4, close,
                  100 + i % 50, 20000 + i % 300);
    text += line;
  }
  return text;
}

void BM_ParseBars(benchmark::State& state) {
  const std::string text = BarText(static_cast<int>(state.range(0)));
  std::vector<TickValue> bars;
  std::string error;
  for (auto _ : state) {
    if (!formula_host::ParseBars(text, bars, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(bars.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseBars)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
