// paramtuner: the optimiser of a strategy's parameters.
// `paramtuner "<user>|<mqtt host>|<mqtt port>|<history host>|<history port>|<strategy>"`
// with the launch argument the editor passes. On the desktop, or off
// screen when there is no display; --dir names the installation,
// --screenshot writes a picture of the window once shown and closes it,
// --drive works the window through a drive file's steps.
#include <memory>
#include <string>

#include "compose.h"
#include "ui/program_main.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace {
constexpr const char* kDescription =
    "The parameter optimiser: runs a strategy over every combination of parameter ranges and ranks the\n"
    "results. ARG is the launch argument the editor passes: \"user|mqtt host|mqtt port|history host|\n"
    "history port|strategy\" (the user id of letters, digits, \"_\", \".\", \"@\" and \"-\"; empty server\n"
    "fields leave the configured servers). Without ARG it asks to log in and ends. Without a display\n"
    "(DISPLAY and WAYLAND_DISPLAY unset) it runs off screen.";
}  // namespace

int main(int argc, char** argv) {
  const SatelliteProgram program{"paramtuner", kDescription, "optimiser's", "optimiser", kOptimiserCrashModule,
                                 kOptimiserLogFile};
  return Ui_SatelliteMain(argc, argv, program, [](const std::string& argument, const std::string& screenshot,
                                                  bool& screenshotFailed) {
    std::shared_ptr<ParamtunerComposition> state;
    CParamtunerApp optimiser(Paramtuner_ComposeStartup({argument, screenshot}, state, screenshotFailed));
    optimiser.InitInstance();
    return optimiser.ExitStatus();
  });
}
