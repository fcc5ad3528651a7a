// dedizirez: the trading terminal. Starts the terminal on the desktop, or
// off screen when there is no display; with --screenshot it writes a picture
// of the main window once it is shown and closes; with --drive it replays a
// drive file's steps into its windows (the login, the main window, ...).
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


#include "compose.h"
#include "stop_close.h"
#include "foundation/foundation.h"
#include "foundation/log.h"
#include "platform/cli.h"
#include "platform/process.h"
#include "platform/timezone.h"
#include "foundation/install.h"
#include "ui/drive_player.h"
#include "ui/program_main.h"
#include "ui/prompt.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the leak checker passes over what the system's font
// library (fontconfig) keeps for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

int main(int argc, char** argv) {
  CLI::App app{"The trading terminal: quotes, charts, trading and strategies.\n"
               "Without a display (DISPLAY and WAYLAND_DISPLAY unset) it runs off screen.",
               "dedizirez"};
  plat::SetUpCommandLine(app);
  std::string screenshot;
  std::string drive;
  Ui_AddPictureAndDriveOptions(app, screenshot, drive, "terminal's");
  app.allow_extras();  // "-dontupdate" and the like belong to the start
  app.footer("Exit status: 0 after the terminal closed (or an update runs instead); 1 when the main window\n"
             "ended on a failure or the picture cannot be written; 2 misuse or a drive file that cannot be used;\n"
             "3 a drive step that did not finish in time; 130/143 closed on Ctrl-C/SIGTERM (as its close button\n"
             "closes it: the log-out reported, the pages and settings saved).");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  const std::vector<std::string> rest = app.remaining();
  if (!screenshot.empty() && !Ui_FolderWritable(screenshot)) {
    plat::PrintError(app, "cannot write the picture into the folder of " + screenshot);
    return 1;
  }

  Sys_InitProcess();  // the exchange's time zone first: every log line carries its time
  // The standard buttons and Qt's other words in Chinese, as the terminal's own.
  const UiProgram qt(argv[0], "dedizirez", false);
  if (!qt.HasChineseTexts())
    Log_DefaultText("Qt", "no Chinese translation of Qt's own texts (qt6-translations-l10n): its words stay English");
  // Ctrl-C or SIGTERM closes the terminal as its close button does.
  StopSignalClose stopClose;

  DrivePlayer player;
  if (!drive.empty()) {
    std::string error;
    if (!Ui_LoadDrive(player, drive, File_GetInstallDir() + "system/error/formula.txt", error)) {
      plat::PrintError(app, error);
      return 2;
    }
    player.SetCounter(Dedizirez_DriveCounter());
    player.SetLocator(Dedizirez_DriveLocator());
    player.SetDescriber(Dedizirez_DriveDescriber());
    player.Start();
  }

  bool screenshotFailed = false;
  CDedizirezApp::Hooks hooks;
  hooks.screenDpi = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
  };
  hooks.runLogin = [] {
    CQRXLoaderDlg login(Dedizirez_ComposeLogin());
    return login.DoModal();
  };
  hooks.runMainWindow = [&] {
    CDedizirezDlg::Services services = Dedizirez_ComposeMainWindow();
    if (!screenshot.empty()) {
      services.onShown = [&](CDedizirezDlg& window) {
        // One pass of the event loop first, so the window has painted.
        Ui_PictureOnceShown(window, screenshot, 0, screenshotFailed, [&window] { window.close(); });
      };
    }
    CDedizirezDlg window(std::move(services));
    return window.DoModal();
  };
  CDedizirezApp start(std::move(hooks));
  // The process-wide objects, in their one order, right after the application
  // object; ended in the reverse order when the start returns.
  StartupRows rows;
  Dedizirez_ComposeStartupRows(rows);
  rows.Start();
  const int status = start.InitInstance(rest);
  rows.End();
  if (const int signal = stopClose.Signal(); signal != 0) {
    plat::PrintError(app, "closed on " + plat::StopSignalName(signal));
    return plat::StopSignalExitStatus(signal);
  }
  if (screenshotFailed) {
    plat::PrintError(app, "could not write the picture " + screenshot);
    return 1;
  }
  if (status != 0) {
    plat::PrintError(app, "the main window ended with code " + std::to_string(status));
    return 1;
  }
  return 0;
}
