// tickreel: the market replay window. `tickreel "<user>[|...]"` with the
// launch argument the terminal passes (field 0 the user id; the other fields
// are not read). On the desktop, or off screen when there is no display;
// --dir names the installation, --screenshot writes a picture of the window
// once shown and closes it, --drive replays a drive file's steps.
#include <QApplication>
#include <QTranslator>

#include <cstdlib>
#include <memory>
#include <string>

#include "chart/chart_control.h"
#include "compose.h"
#include "foundation/foundation.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "platform/cli.h"
#include "platform/process.h"
#include "platform/timezone.h"
#include "ui/drive_player.h"
#include "ui/program_main.h"
#include "ui/prompt.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

int main(int argc, char** argv) {
  CLI::App app{"The market replay: replays recorded ticks of the chart page's contracts at a chosen speed.\n"
               "ARG is the launch argument the terminal passes: fields joined by \"|\", the user id first (letters,\n"
               "digits, \"_\", \".\", \"@\" and \"-\"); the other fields are not read. Without ARG it asks to log in\n"
               "through the terminal and ends. Without a display (DISPLAY and WAYLAND_DISPLAY unset) it runs off\n"
               "screen.",
               "tickreel"};
  plat::SetUpCommandLine(app);
  std::string argument;
  app.add_option("ARG", argument, "the launch argument")->type_name("ARG");
  std::string dir;
  app.add_option("--dir", dir, "the installation (default: the program's folder)")->type_name("DIR");
  std::string screenshot;
  std::string drive;
  Ui_AddPictureAndDriveOptions(app, screenshot, drive, "replay's");
  app.footer("Exit status: 0 after the window closed, or when the edition's replay runs already (it comes to\n"
             "the front for the same user); 1 without a usable launch argument (the log-in request, nothing\n"
             "made) or a picture that could not be written; 2 misuse (a --dir that is no installation, a\n"
             "picture folder that cannot be written, a drive file that cannot be used); 3 a drive step that did\n"
             "not finish in time; 4 a start with --drive while the edition's replay runs already (the drive did not\n"
             "run).");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  if (const auto status = Ui_UseDirAndPicture(app, dir, screenshot)) return *status;

  Sys_InitProcess();
  const UiProgram qt(argv[0], "tickreel", true);

  DrivePlayer player;
  player.SetCounter(Tickreel_DriveCounter());
  player.SetLocator(Tickreel_DriveLocator());
  // A layout file says how many bars each chart pane shows.
  player.SetDescriber(Chart_LayoutFacts);
  if (const auto status = Ui_StartDrive(app, player, drive, File_GetInstallDir() + kReplayLogFile)) return *status;

  bool screenshotFailed = false;
  std::shared_ptr<TickreelComposition> state;
  CTickreelApp replay(Tickreel_ComposeStartup({argument, screenshot}, state, screenshotFailed));
  replay.InitInstance();
  if (screenshotFailed) {
    plat::PrintError(app, "could not write the picture " + screenshot);
    return 1;
  }
  return Ui_StartEndStatus(app, replay.ExitStatus(), drive, "replay");
}
