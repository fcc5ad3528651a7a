// scorecard: the strategy evaluation window.
// `scorecard "<user>|<mqtt host>|<mqtt port>|<history host>|<history port>"`
// with the launch argument the terminal passes. On the desktop, or off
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
    "The strategy evaluation: runs strategies over history, shows their results, signals and profit\n"
    "curve. ARG is the launch argument the terminal passes: \"user|mqtt host|mqtt port|history host|\n"
    "history port\" (the user id of letters, digits, \"_\", \".\", \"@\" and \"-\"; empty server fields\n"
    "leave the configured servers). Without ARG it asks to log in through the terminal and ends.\n"
    "Without a display (DISPLAY and WAYLAND_DISPLAY unset) it runs off screen.";
}  // namespace

int main(int argc, char** argv) {
  const SatelliteProgram program{"scorecard", kDescription, "evaluation's", "evaluation program", kScorecardCrashModule,
                                 kScorecardLogFile};
  return Ui_SatelliteMain(argc, argv, program, [](const std::string& argument, const std::string& screenshot,
                                                  bool& screenshotFailed) {
    std::shared_ptr<ScorecardComposition> state;
    CScorecardApp evaluation(Scorecard_ComposeStartup({argument, screenshot}, state, screenshotFailed));
    evaluation.InitInstance();
    return evaluation.ExitStatus();
  });
}
