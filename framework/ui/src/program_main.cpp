/*
 * Carries a Qt program from its command line to its exit status. Ui_SatelliteMain shows the whole
 * path: parse and check the options, set up the crash handler and the process, make the
 * application object, start a drive if one is given, then hand over to the caller's run function.
 * The helpers return an optional status, where a value means "end now with this" and nullopt means
 * "go on". The checks of folder and picture path come before the application object, so misuse
 * ends without a display being opened.
 */
#include "ui/program_main.h"

#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "foundation/crash.h"
#include "foundation/foundation.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "platform/installdir.h"
#include "platform/timezone.h"

namespace {

// Every Qt message goes to the log; critical and fatal ones also reach stderr, where someone who
// started the program from a terminal sees them.
void QtMessagesToLog(QtMsgType type, const QMessageLogContext&, const QString& message) {
  Log_DefaultText("Qt", message.toStdString());
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, qPrintable(message));
}

}  // namespace

void Ui_SendQtMessagesToLog() { qInstallMessageHandler(QtMessagesToLog); }

// Tests the folder and not the file, which need not exist yet: making a file takes both write and
// search permission on its folder. A bare "shot.png" is tested against the working directory,
// because absolutePath() resolves it there.
bool Ui_FolderWritable(const std::string& file) {
  const std::string folder = QFileInfo(QString::fromStdString(file)).absolutePath().toStdString();
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

void Ui_AddPictureAndDriveOptions(CLI::App& app, std::string& screenshot, std::string& drive, const std::string& whose) {
  app.add_option("--screenshot", screenshot, "write a picture of the main window (PNG) once it is shown, then close")
      ->type_name("FILE");
  app.add_option("--drive", drive,
                 "replay the steps of FILE into the " + whose +
                     " windows (the user's own file, mode 0600); a step that times out ends the program with status 3")
      ->type_name("FILE");
}

std::optional<int> Ui_UseDirAndPicture(const CLI::App& app, const std::string& dir, const std::string& screenshot) {
  if (!dir.empty()) {
    std::error_code ec;
    const std::filesystem::path root(dir);
    // With the error_code overloads a missing or unreadable folder counts as "no directory" and
    // does not throw, so it ends in the message below.
    if (!std::filesystem::is_directory(root / "config", ec) || !std::filesystem::is_directory(root / "system", ec)) {
      plat::PrintError(app, "--dir " + dir + ": no installation of the suite in that folder");
      return 2;
    }
    // Made absolute here so that a relative --dir keeps its meaning if the working directory
    // changes later. For example "../suite/./" started in /opt/bin becomes "/opt/suite/".
    plat::SetProgramDirOverride(std::filesystem::absolute(root).lexically_normal().string());
  }
  if (!screenshot.empty() && !Ui_FolderWritable(screenshot)) {
    plat::PrintError(app, "cannot write the picture into the folder of " + screenshot);
    return 2;
  }
  return std::nullopt;
}

// Returns at once; the picture is taken later from the event loop. `failed` is held by reference
// and must outlive the timer. The window is the timer's context object, so a window destroyed
// before the delay is over cancels the shot, and then `then` does not run either.
void Ui_PictureOnceShown(QWidget& window, const std::string& file, int delayMs, bool& failed,
                         std::function<void()> then) {
  if (file.empty()) return;
  QTimer::singleShot(delayMs, &window, [&window, file, &failed, then = std::move(then)] {
    // `failed` is only ever raised, so the caller sets it to false beforehand. `then` runs after a
    // failed save too; otherwise a program waiting to be closed by it would stay open.
    if (!window.grab().save(QString::fromStdString(file), "PNG")) failed = true;
    if (then) then();
  });
}

// No file is no error: nullopt means nothing to play or a player already started, 2 a file that
// could not be loaded.
std::optional<int> Ui_StartDrive(const CLI::App& app, DrivePlayer& player, const std::string& file,
                                 const std::string& logFile) {
  if (file.empty()) return std::nullopt;
  std::string error;
  if (!Ui_LoadDrive(player, file, logFile, error)) {
    plat::PrintError(app, error);
    return 2;
  }
  player.Start();
  return std::nullopt;
}

// Only the "other instance" status is changed. Without a drive, bringing the running program
// forward is what the user wanted, so it becomes 0; with a drive the status stays, because the
// steps were not played.
int Ui_StartEndStatus(const CLI::App& app, int status, const std::string& drive, const std::string& whoRuns) {
  if (status != kProgramOtherInstanceStatus) return status;
  if (drive.empty()) return 0;
  plat::PrintError(app, "another " + whoRuns + " of this edition runs (it was asked to come forward): the drive " +
                            drive + " did not run");
  return status;
}

// Qt chooses its platform while the application object is built, so this has to run earlier than
// that. The message handler is also in place by then and catches what Qt says during start-up.
UiProgram::Before::Before() {
  const bool offscreen = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
  // A platform the user has set already wins, even without a display.
  if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Ui_SendQtMessagesToLog();
}

// Qt is given argv0 alone, so it does not see the options parsed by CLI. Installing the translator
// and asking for the platform name both need the finished application object. The stderr answerer
// is made only for the offscreen platform; elsewhere the pointer stays null.
UiProgram::UiProgram(char* argv0, const std::string& program, bool withCaption)
    : m_argv{argv0, nullptr},
      m_qt(m_argc, m_argv),
      m_texts(Prompt_InstallQtChineseTexts()),
      m_answerer(QGuiApplication::platformName() == "offscreen"
                     ? std::make_shared<StderrPromptAnswerer>(program, withCaption)
                     : nullptr) {
  plat::PinNumericLocale();  // the application object took the user's number format
}

bool Ui_LoadDrive(DrivePlayer& player, const std::string& file, const std::string& logFile, std::string& error) {
  // On failure the player's log file and step callback are left untouched, and `error` is what
  // Load put there.
  if (!player.Load(file, error)) return false;
  player.SetLogFile(logFile);
  player.SetOnStep([](const std::string& step) { Log_DefaultText("drive", step); });
  return true;
}

int Ui_SatelliteMain(int argc, char** argv, const SatelliteProgram& program,
                     const std::function<int(const std::string&, const std::string&, bool&)>& run,
                     const WidgetLayoutMore& describer) {
  CLI::App app{program.description, program.name};
  plat::SetUpCommandLine(app);
  std::string argument;
  app.add_option("ARG", argument, "the launch argument")->type_name("ARG");
  std::string dir;
  app.add_option("--dir", dir, "the installation (default: the program's folder)")->type_name("DIR");
  std::string screenshot;
  std::string drive;
  Ui_AddPictureAndDriveOptions(app, screenshot, drive, program.whose);
  app.footer("Exit status: 0 after the window closed, or when the edition's " + program.whoRuns +
             " runs already\n(it comes to the front for the same user); 1 without a usable launch argument (the "
             "log-in\nrequest, nothing made) or a picture that could not be written; 2 misuse (a --dir that is no\n"
             "installation, a picture folder that cannot be written, a drive file that cannot be used); 3 a drive\n"
             "step that did not finish in time; 4 a start with --drive while the edition's " + program.whoRuns +
             " runs\nalready (the drive did not run).");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  if (const auto status = Ui_UseDirAndPicture(app, dir, screenshot)) return *status;

  Error_InitCrashHandler(program.crashModule);
  Sys_InitProcess();
  // Declared before the player, so it is destroyed after it, and it stays alive through the whole
  // run.
  const UiProgram qt(argv[0], program.name, true);

  DrivePlayer player;
  if (describer) player.SetDescriber(describer);
  if (const auto status = Ui_StartDrive(app, player, drive, File_GetInstallDir() + program.logFile)) return *status;

  // Lives in this frame because run receives it by reference and a delayed picture may set it
  // while the event loop turns.
  bool screenshotFailed = false;
  const int status = run(argument, screenshot, screenshotFailed);
  // A lost picture outranks whatever status run returned.
  if (screenshotFailed) {
    plat::PrintError(app, "could not write the picture " + screenshot);
    return 1;
  }
  return Ui_StartEndStatus(app, status, drive, program.whoRuns);
}
