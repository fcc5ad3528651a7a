// scorecard: the strategy evaluation window.
// `scorecard "<user>|<mqtt host>|<mqtt port>|<history host>|<history port>"`
// with the launch argument the terminal passes. On the desktop, or off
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
  CLI::App app{"The strategy evaluation: runs strategies over history, shows their results, signals and profit\n"
               "curve. ARG is the launch argument the terminal passes: \"user|mqtt host|mqtt port|history host|\n"
               "history port\" (the user id of letters, digits, \"_\", \".\", \"@\" and \"-\"; empty server fields\n"
               "leave the configured servers). Without ARG it asks to log in through the terminal and ends.\n"
               "Without a display (DISPLAY and WAYLAND_DISPLAY unset) it runs off screen.",
               "scorecard"};
  plat::SetUpCommandLine(app);
  std::string argument;
  app.add_option("ARG", argument, "the launch argument")->type_name("ARG");
  std::string dir;
  app.add_option("--dir", dir, "the installation (default: the program's folder)")->type_name("DIR");
  std::string screenshot;
  std::string drive;
  Ui_AddPictureAndDriveOptions(app, screenshot, drive, "evaluation's");
  app.footer("Exit status: 0 after the window closed, or when the edition's evaluation program runs already (it\n"
             "comes to the front for the same user); 1 without a usable launch argument (the log-in request,\n"
             "nothing made) or a picture that could not be written; 2 misuse (a --dir that is no installation,\n"
             "a picture folder that cannot be written, a drive file that cannot be used); 3 a drive step that\n"
             "did not finish in time.");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  if (const auto status = Ui_UseDirAndPicture(app, dir, screenshot)) return *status;

  Error_InitCrashHandler(kScorecardCrashModule);
  Sys_InitProcess();
  const UiProgram qt(argv[0], "scorecard", true);

  DrivePlayer player;
  if (const auto status = Ui_StartDrive(app, player, drive, File_GetInstallDir() + kScorecardLogFile)) return *status;

  bool screenshotFailed = false;
  std::shared_ptr<ScorecardComposition> state;
  CScorecardApp evaluation(Scorecard_ComposeStartup({argument, screenshot}, state, screenshotFailed));
  evaluation.InitInstance();
  if (screenshotFailed) {
    plat::PrintError(app, "could not write the picture " + screenshot);
    return 1;
  }
  return evaluation.ExitStatus();
}
