// The main of every benchmark program: exchange time zone and the C number
// format first (as every program of the suite), then Google Benchmark.
#include <benchmark/benchmark.h>

#include "platform/timezone.h"

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
