// mirrordesk: the copy-trading program, which copies the trades of followed
// accounts into the user's main account.
// `mirrordesk "<user>|<mqtt host>|<mqtt port>|<history host>|<history port>"`
// with the launch argument the terminal passes. On the desktop, or off
// screen when there is no display; --dir names the installation,
// --screenshot writes a picture of the window once shown and closes it,
// --drive works the window through a drive file's steps.
#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "compose.h"
#include "foundation/crash.h"
#include "foundation/foundation.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "platform/cli.h"
#include "ui/drive_player.h"
#include "ui/program_main.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

int main(int argc, char** argv) {
  CLI::App app{"The copy-trading program: lists the followed accounts of the user and copies their trades into\n"
               "the user's main account. ARG is the launch argument the terminal passes: \"user|mqtt host|mqtt\n"
               "port|history host|history port\" (all five fields; the user id of letters, digits, \"_\", \".\",\n"
               "\"@\" and \"-\"; empty server fields leave the configured servers). Without a usable ARG it asks\n"
               "to log in and ends. Without a display (DISPLAY and WAYLAND_DISPLAY unset) it runs off screen.",
               "mirrordesk"};
  plat::SetUpCommandLine(app);
  std::string argument;
  app.add_option("ARG", argument, "the launch argument")->type_name("ARG");
  std::string dir;
  app.add_option("--dir", dir, "the installation (default: the program's folder)")->type_name("DIR");
  std::string screenshot;
  std::string drive;
  Ui_AddPictureAndDriveOptions(app, screenshot, drive, "copy-trading window's");
  app.footer("Exit status: 0 after the window closed, or when the edition's copy-trading program runs already\n"
             "(it comes to the front for the same user); 1 without a usable launch argument (the log-in request,\n"
             "nothing made) or a picture that could not be written; 2 misuse (a --dir that is no installation, a\n"
             "picture folder that cannot be written, a drive file that cannot be used); 3 a drive step that did\n"
             "not finish in time.");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  if (const auto status = Ui_UseDirAndPicture(app, dir, screenshot)) return *status;

  Error_InitCrashHandler(kMirrordeskCrashModule);
  Sys_InitProcess();
  const UiProgram qt(argv[0], "mirrordesk", true);

  DrivePlayer player;
  if (const auto status = Ui_StartDrive(app, player, drive, File_GetInstallDir() + kMirrordeskLogFile)) return *status;

  bool screenshotFailed = false;
  std::shared_ptr<MirrordeskComposition> state;
  CMirrordeskApp desk(Mirrordesk_ComposeStartup({argument, screenshot}, state, screenshotFailed));
  desk.InitInstance();
  if (screenshotFailed) {
    plat::PrintError(app, "could not write the picture " + screenshot);
    return 1;
  }
  const int status = desk.ExitStatus();
  if (state && Mirrordesk_DataWorkerAbandoned(*state)) {
    // The contract loader still waits on its server: end without running the exit code under it.
    Log_Flush();
    std::_Exit(status);
  }
  return status;
}
