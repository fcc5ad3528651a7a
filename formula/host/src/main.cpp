// formularun: run a formula module over a bar file and print its results and
// host callbacks as JSON lines.
#include <cstdio>
#include <iostream>

#include "formula_host/runner.h"
#include "platform/timezone.h"

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  const std::vector<std::string> args(argv + 1, argv + argc);
  formula_host::RunOptions options;
  std::string error;
  if (!formula_host::ParseCommandLine(args, options, error)) {
    std::fprintf(stderr,
                 "formularun: %s\n"
                 "usage: formularun MODULE.so BARS.csv [--param NAME=VALUE]... [--mode his|real]\n"
                 "       [--ticks-per-bar N] [--quote NAME=VALUE]... [--account NAME=VALUE]...\n"
                 "       [--indicator NAME@LINE=VALUE]... [--code CODE] [--period SECONDS] [--policy ID]\n"
                 "       [--money AMOUNT] [--price-money AMOUNT] [--min-change STEP] [--margin RATE]\n"
                 "       [--spread PRICE] [--no-quote]\n",
                 error.c_str());
    return 2;
  }
  const int rc = formula_host::Run(options, std::cout, error);
  std::cout.flush();
  if (rc != 0) std::fprintf(stderr, "formularun: %s\n", error.c_str());
  return rc;
}
