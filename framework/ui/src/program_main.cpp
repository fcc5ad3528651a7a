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

#include "foundation/log.h"
#include "platform/installdir.h"
#include "platform/timezone.h"

namespace {

void QtMessagesToLog(QtMsgType type, const QMessageLogContext&, const QString& message) {
  Log_DefaultText("Qt", message.toStdString());
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, qPrintable(message));
}

}  // namespace

void Ui_SendQtMessagesToLog() { qInstallMessageHandler(QtMessagesToLog); }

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
    if (!std::filesystem::is_directory(root / "config", ec) || !std::filesystem::is_directory(root / "system", ec)) {
      plat::PrintError(app, "--dir " + dir + ": no installation of the suite in that folder");
      return 2;
    }
    plat::SetProgramDirOverride(std::filesystem::absolute(root).lexically_normal().string());
  }
  if (!screenshot.empty() && !Ui_FolderWritable(screenshot)) {
    plat::PrintError(app, "cannot write the picture into the folder of " + screenshot);
    return 2;
  }
  return std::nullopt;
}

void Ui_PictureOnceShown(QWidget& window, const std::string& file, int delayMs, bool& failed,
                         std::function<void()> then) {
  if (file.empty()) return;
  QTimer::singleShot(delayMs, &window, [&window, file, &failed, then = std::move(then)] {
    if (!window.grab().save(QString::fromStdString(file), "PNG")) failed = true;
    if (then) then();
  });
}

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

UiProgram::Before::Before() {
  const bool offscreen = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
  if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Ui_SendQtMessagesToLog();
}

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
  if (!player.Load(file, error)) return false;
  player.SetLogFile(logFile);
  player.SetOnStep([](const std::string& step) { Log_DefaultText("drive", step); });
  return true;
}
