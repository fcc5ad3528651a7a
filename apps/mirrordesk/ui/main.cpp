// mirrordesk: the copy-trading program, which copies the trades of followed
// accounts into the user's main account.
// `mirrordesk "<user>|<mqtt host>|<mqtt port>|<history host>|<history port>"`
// with the launch argument the terminal passes. On the desktop, or off
// screen when there is no display; --dir names the installation,
// --screenshot writes a picture of the window once shown and closes it,
// --drive works the window through a drive file's steps.
#include <cstdlib>
#include <memory>
#include <string>

#include "compose.h"
#include "foundation/log.h"
#include "ui/program_main.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace {
constexpr const char* kDescription =
    "The copy-trading program: lists the followed accounts of the user and copies their trades into\n"
    "the user's main account. ARG is the launch argument the terminal passes: \"user|mqtt host|mqtt\n"
    "port|history host|history port\" (all five fields; the user id of letters, digits, \"_\", \".\",\n"
    "\"@\" and \"-\"; empty server fields leave the configured servers). Without a usable ARG it asks\n"
    "to log in and ends. Without a display (DISPLAY and WAYLAND_DISPLAY unset) it runs off screen.";
}  // namespace

int main(int argc, char** argv) {
  const SatelliteProgram program{"mirrordesk", kDescription, "copy-trading window's", "copy-trading program",
                                 kMirrordeskCrashModule, kMirrordeskLogFile};
  return Ui_SatelliteMain(argc, argv, program, [](const std::string& argument, const std::string& screenshot,
                                                  bool& screenshotFailed) {
    std::shared_ptr<MirrordeskComposition> state;
    CMirrordeskApp desk(Mirrordesk_ComposeStartup({argument, screenshot}, state, screenshotFailed));
    desk.InitInstance();
    const int status = desk.ExitStatus();
    if (!screenshotFailed && state && Mirrordesk_DataWorkerAbandoned(*state)) {
      // The contract loader still waits on its server: end without running the exit code under it.
      Log_Flush();
      std::_Exit(status);
    }
    return status;
  });
}
