// scriptstudio: the strategy editor. `scriptstudio [ARG]` with the launch
// argument the terminal passes ("|"-joined, the user id first; a sixth field
// names the strategy to open). On the desktop, or off screen when there is
// no display; --screenshot writes a picture of the main window once it is
// shown and closes; --drive replays a drive file's steps into its windows.
#include <QApplication>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>


#include "chart/chart_control.h"
#include "compose.h"
#include "editor_app.h"
#include "editor_start.h"
#include "foundation/foundation.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "platform/cli.h"
#include "platform/timezone.h"
#include "ui/drive_player.h"
#include "ui/program_main.h"
#include "ui/prompt.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

int main(int argc, char** argv) {
  CLI::App app{"The strategy editor: edits formula scripts, checks them and builds them into formula modules.\n"
               "ARG is the launch argument the terminal passes: fields joined by \"|\", the user id first\n"
               "(letters, digits, \"_\" and \"-\"); a sixth field names the strategy to open (\"&&&\" for a blank).\n"
               "Without ARG the user is \"A1\". Without a display (DISPLAY and WAYLAND_DISPLAY unset) it runs off\n"
               "screen.",
               "scriptstudio"};
  plat::SetUpCommandLine(app);
  std::string argument;
  app.add_option("ARG", argument, "the launch argument")->type_name("ARG");
  std::string screenshot;
  std::string drive;
  Ui_AddPictureAndDriveOptions(app, screenshot, drive, "editor's");
  app.footer("Exit status: 0 after the editor closed, or when the user's editor runs already (it comes to the\n"
             "front); 1 when it could not start (the catalogues, another user's editor running) or the picture\n"
             "cannot be written; 2 misuse, a drive file that cannot be used or a launch argument whose user id\n"
             "cannot be one (nothing made); 3 a drive step that did not finish in time; 4 with --drive when the\n"
             "user's editor runs already (it comes to the front; the drive did not run).");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  if (!screenshot.empty() && !Ui_FolderWritable(screenshot)) {
    plat::PrintError(app, "cannot write the picture into the folder of " + screenshot);
    return 1;
  }

  Sys_InitProcess();
  // Before the application objects, the crash handler first; gone after them.
  const std::unique_ptr<EditorGlobals> globals = ScriptStudio_ComposeGlobals();
  const UiProgram qt(argv[0], "scriptstudio", true);

  DrivePlayer player;
  // A layout file says how many bars a chart shows (the template browser's, the preview's).
  player.SetDescriber(Chart_LayoutFacts);
  if (!drive.empty()) {
    std::string error;
    if (!Ui_LoadDrive(player, drive, File_GetInstallDir() + kEditorLogFile, error)) {
      plat::PrintError(app, error);
      return 2;
    }
    player.Start();
  }

  bool screenshotFailed = false;
  CScriptEditorDemoApp editor(ScriptStudio_ComposeApp(screenshot, screenshotFailed, *globals));
  const int status = editor.Run(argument);
  if (screenshotFailed) {
    plat::PrintError(app, "could not write the picture " + screenshot);
    return 1;
  }
  return Ui_StartEndStatus(app, status, drive, "editor");
}
