// The optimise command's wiring. Its runners are evaluation runners that keep
// their trades in the formula's own position book, so the command installs no
// order entry, local matcher, gateway or other trading-core hook; the engine's
// result hook (the result step on the result thread) belongs to that one
// engine and is set where the engine is made. What it installs process-wide
// is the way to stop a run.
#include "compose.h"

#include "platform/process.h"

void ComposeOptimise(void (*onInterrupt)(int)) {
  // Stops: Ctrl-C or SIGTERM asks the runners to stop.
  plat::InstallStopHandler(onInterrupt, false);
}
