// revertool: puts a kept earlier version of the installation back in place.
// `revertool -R <a.b.c>` (what the terminal's roll-back page starts): the
// terminal is stopped, the backup folder pruned, backup/<a.b.c> copied over
// the installation, and the user asked whether to start the terminal again.
// Our own options (--dir, --yes-restart, --no-restart, --screenshot, --help)
// are taken out first and never change that check.
#include <filesystem>
#include <optional>
#include <string>

#include "compose.h"
#include "platform/cli.h"
#include "revertool/runlog.h"
#include "revertool/workpaths.h"
#include "revertool_dlg.h"
#include "ui/program_main.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

int main(int argc, char** argv) {
  CLI::App app{"The roll-back tool: puts the kept version backup/VERSION back over the installation. The terminal\n"
               "starts it as \"revertool -R VERSION\" (three numbers joined by dots); the terminal is stopped first\n"
               "and may be started again at the end. Without a display it runs off screen.",
               "revertool"};
  plat::SetUpCommandLine(app);
  app.allow_extras();
  std::string dir;
  app.add_option("--dir", dir, "the installation (default: the program's folder)")->type_name("DIR");
  bool yes = false, no = false;
  app.add_flag("--yes-restart", yes, "answer Yes to the restart question");
  app.add_flag("--no-restart", no, "answer No to the restart question")->excludes("--yes-restart");
  std::string screenshot;
  app.add_option("--screenshot", screenshot, "write a picture of the window once shown")->type_name("FILE");
  app.footer("Exit status: 0 after a roll-back; 1 a wrong command line (nothing touched); 2 a misused option of\n"
             "ours; 3 the version folder is missing (nothing touched).");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  if (const auto status = Ui_UseDirAndPicture(app, dir, screenshot)) return *status;

  WorkPath2& paths = WorkPath2::Instance();
  paths.SetRoot(Path_GetProgramDir());
  WorkPath2_RegisterTool(RollbackRun::MainProgramName());
  const std::string log = paths.GetPath("revertool.log");
  File_MakeDirs(std::filesystem::path(log).parent_path().string());
  revertool::Log_Open(log);

  const UiProgram qt(argv[0], "revertool", false);
  CRevertoolDlg::Options options;
  options.args = app.remaining();
  if (yes || no) options.restartAnswer = yes;
  options.screenshot = screenshot;
  CRevertoolDlg window(options, Revertool_Compose());
  const int result = window.RunModal();
  revertool::Log_Close();
  if (window.ScreenshotFailed()) {
    plat::PrintError(app, "could not write the picture " + screenshot);
    return result == 0 ? 1 : result;
  }
  return result;
}
