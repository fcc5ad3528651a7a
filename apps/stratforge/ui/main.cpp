// stratforge: the strategy generator, composing strategies from indicator
// conditions without writing code.
// `stratforge "<user>|<mqtt host>|<mqtt port>|<history host>|<history port>"`
// with the launch argument the terminal passes. On the desktop, or off
// screen when there is no display; --dir names the installation,
// --screenshot writes a picture of the window once shown and closes it,
// --drive works the window through a drive file's steps. Without a window:
// `stratforge [ARG] --generate DESC.json --out FILE.qrx` and
// `stratforge ARG --build DESC.json --name NAME` (headless.h).
#include <memory>
#include <string>

#include "compose.h"
#include "headless.h"
#include "preview_kline_dlg.h"
#include "ui/program_main.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace {
constexpr const char* kDescription =
    "The strategy generator: composes a strategy from indicator conditions, options, trading times and\n"
    "stop rules, keeps it in the user's store, builds and previews it. ARG is the launch argument the\n"
    "terminal passes: \"user|mqtt host|mqtt port|history host|history port\" (the user id of letters,\n"
    "digits, \"_\", \".\", \"@\" and \"-\"; empty server fields leave the configured servers). Without ARG\n"
    "it asks to log in through the terminal and ends. Without a display (DISPLAY and WAYLAND_DISPLAY\n"
    "unset) it runs off screen. Without a window: \"stratforge [ARG] --generate DESC.json --out FILE.qrx\" and\n"
    "\"stratforge ARG --build DESC.json --name NAME\" (\"stratforge --build x --help\" lists their options).";
}  // namespace

int main(int argc, char** argv) {
  if (Stratforge_IsHeadless(argc, argv)) return Stratforge_HeadlessMain(argc, argv);
  const SatelliteProgram program{"stratforge", kDescription, "generator's", "generator", kGeneratorCrashModule,
                                 kGeneratorLogFile};
  return Ui_SatelliteMain(argc, argv, program, [](const std::string& argument, const std::string& screenshot,
                                                  bool& screenshotFailed) {
    std::shared_ptr<StratforgeComposition> state;
    CStratforgeApp generator(Stratforge_ComposeStartup({argument, screenshot}, state, screenshotFailed));
    generator.InitInstance();
    return generator.ExitStatus();
  }, Stratforge_DriveDescriber());
}
