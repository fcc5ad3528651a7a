// The back-test command's wiring. An evaluation run keeps its trades in the
// formula's own position book, so the command installs no order entry, local
// matcher, gateway or other trading-core hook; the strategy host runs its
// "eval" instances (BacktestSession::OpenHost) from the module folders of the
// installation or of --dir (RunModules::UseInstallation). What it installs
// is the way to stop a run.
#include "compose.h"

#include "platform/process.h"

void ComposeBacktest(void (*onInterrupt)(int)) {
  // Stops: the first Ctrl-C or SIGTERM asks the run to stop; the handler then
  // resets, so a second one ends the program (written files stay whole).
  plat::InstallStopHandler(onInterrupt, true);
}
