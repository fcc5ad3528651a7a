// paramtuner: the optimiser of a strategy's parameters.
// `paramtuner "<user>|<mqtt host>|<mqtt port>|<history host>|<history port>|<strategy>"`
// with the launch argument the editor passes. On the desktop, or off
// screen when there is no display; --dir names the installation,
// --screenshot writes a picture of the window once shown and closes it,
// --drive works the window through a drive file's steps.
#include <QApplication>

#include <memory>
#include <string>

#include "compose.h"
#include "foundation/crash.h"
#include "foundation/foundation.h"
#include "foundation/install.h"
#include "platform/cli.h"
#include "ui/drive_player.h"
#include "ui/program_main.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

int main(int argc, char** argv) {
  CLI::App app{"The parameter optimiser: runs a strategy over every combination of parameter ranges and ranks the\n"
               "results. ARG is the launch argument the editor passes: \"user|mqtt host|mqtt port|history host|\n"
               "history port|strategy\" (the user id of letters, digits, \"_\", \".\", \"@\" and \"-\"; empty server\n"
               "fields leave the configured servers). Without ARG it asks to log in and ends. Without a display\n"
               "(DISPLAY and WAYLAND_DISPLAY unset) it runs off screen.",
               "paramtuner"};
  plat::SetUpCommandLine(app);
  std::string argument;
  app.add_option("ARG", argument, "the launch argument")->type_name("ARG");
  std::string dir;
  app.add_option("--dir", dir, "the installation (default: the program's folder)")->type_name("DIR");
  std::string screenshot;
  std::string drive;
  Ui_AddPictureAndDriveOptions(app, screenshot, drive, "optimiser's");
  app.footer("Exit status: 0 after the window closed, or when the edition's optimiser runs already (it comes to\n"
             "the front for the same user); 1 without a usable launch argument (the log-in request, nothing made)\n"
             "or a picture that could not be written; 2 misuse (a --dir that is no installation, a picture folder\n"
             "that cannot be written, a drive file that cannot be used); 3 a drive step that did not finish in time.");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  if (const auto status = Ui_UseDirAndPicture(app, dir, screenshot)) return *status;

  Error_InitCrashHandler(kOptimiserCrashModule);
  Sys_InitProcess();
  const UiProgram qt(argv[0], "paramtuner", true);

  DrivePlayer player;
  if (const auto status = Ui_StartDrive(app, player, drive, File_GetInstallDir() + kOptimiserLogFile)) return *status;

  bool screenshotFailed = false;
  std::shared_ptr<ParamtunerComposition> state;
  CParamtunerApp optimiser(Paramtuner_ComposeStartup({argument, screenshot}, state, screenshotFailed));
  optimiser.InitInstance();
  if (screenshotFailed) {
    plat::PrintError(app, "could not write the picture " + screenshot);
    return 1;
  }
  return optimiser.ExitStatus();
}
