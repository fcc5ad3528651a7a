// The main of the benchmark programs that show windows: as bench_main.cpp,
// with one QApplication on the offscreen platform (unless the environment
// names another) made before the benchmarks and ended after them, in main's
// scope. Held in a static instead, it ends among the exit handlers, after
// Qt's own globals that a shown window made (the input devices' list), and
// the program crashes after its results.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <QApplication>

#include "platform/timezone.h"

int main(int argc, char** argv) {
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  plat::PinNumericLocale();  // Qt has just taken the user's locale
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
