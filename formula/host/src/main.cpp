// formularun: run a formula module over a bar file and print its results and
// host callbacks as JSON lines.
#include <cstdio>
#include <iostream>

#include "formula/runner.h"
#include "platform/cli.h"
#include "platform/timezone.h"

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  CLI::App app{"Runs a formula module over a bar file, with test doubles of the strategy host\n"
               "and trading core behind its callbacks.",
               "formularun"};
  plat::SetUpCommandLine(app);
  formula_host::RunOptions options;
  formula_host::AddCommandLine(app, options);
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  std::string error;
  const int rc = formula_host::Run(options, std::cout, error);
  std::cout.flush();
  if (rc != 0) plat::PrintError(app, error);
  return rc;
}
