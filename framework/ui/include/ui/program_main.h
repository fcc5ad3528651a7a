// What every windowed program's main does before its first window: Qt's own
// remarks to the program log (only its errors reach the user on standard
// error, after the program's name), and the check that a picture asked for
// can be written.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTranslator>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/log.h"
#include "foundation/program_instance.h"
#include "platform/cli.h"
#include "ui/drive_player.h"
#include "ui/prompt.h"

// Qt's messages go to the program log; critical and fatal ones also to
// standard error as "<program>: <text>".
void Ui_SendQtMessagesToLog();
// True when the folder of `file` exists and may be written.
bool Ui_FolderWritable(const std::string& file);
// The options every windowed program takes: --screenshot FILE and --drive
// FILE (into "the <whose> windows", e.g. "terminal's").
void Ui_AddPictureAndDriveOptions(CLI::App& app, std::string& screenshot, std::string& drive, const std::string& whose);
// A satellite program's --dir and --screenshot checked before anything is
// made: a --dir naming an installation (its config/ and system/ folders)
// becomes the program's folder; otherwise, or when the picture's folder cannot
// be written, the message is printed and the exit status (2) returned.
std::optional<int> Ui_UseDirAndPicture(const CLI::App& app, const std::string& dir, const std::string& screenshot);
// A program's --screenshot: `delayMs` after the call (the window shown, its
// first paints done) the picture of `window` is written to `file` as PNG,
// `failed` set when it could not be, and `then` runs (it closes the window).
// Nothing without a file.
void Ui_PictureOnceShown(QWidget& window, const std::string& file, int delayMs, bool& failed,
                         std::function<void()> then);

// The Qt side of a windowed program's start, in this order: off screen when
// no display is set (a QT_QPA_PLATFORM given is kept), Qt's messages to the
// log, the application object (it sees no argument of ours), Qt's own words in
// Chinese, off screen an answerer that prints each message box's text on standard error
// after `program` and takes its first button (nobody is there to answer), and
// the numeric locale pinned again (Qt took the user's).
// Made after the process's own set-up (time zone, crash handler); lives until
// main returns.
class UiProgram {
 public:
  UiProgram(char* argv0, const std::string& program, bool withCaption);
  UiProgram(const UiProgram&) = delete;
  UiProgram& operator=(const UiProgram&) = delete;
  // False when Qt's translations are not installed (its words stay English).
  bool HasChineseTexts() const { return m_texts != nullptr; }

 private:
  struct Before {
    Before();
  } m_before;
  int m_argc = 1;
  char* m_argv[2];
  QApplication m_qt;
  std::unique_ptr<QTranslator> m_texts;
  ScopedPromptAnswerer m_answerer;
};

// Loads the drive file `file` into `player` (its steps logged as "drive"
// lines, its own log `logFile`); false with `error` when it cannot be used.
// The caller adds what its program knows (counter, locator) and starts it.
bool Ui_LoadDrive(DrivePlayer& player, const std::string& file, const std::string& logFile, std::string& error);
// A satellite program's notices on its edition's socket, taken to the window
// thread while `window` lives: `raise(window)` for a raise of the instance's
// user (logged "raise <user>" under `origin` as it is heard), `close(window)`
// for another program's close request. False with `error` when it cannot listen.
template <typename Window, typename Raise, typename Close>
bool Ui_ListenForNotices(ProgramInstance& instance, Window& window, const char* origin, const std::string& userId,
                         Raise raise, Close close, std::string& error) {
  QPointer<Window> guard = &window;
  return instance.Listen(
      [guard, origin, userId, raise] {
        Log_Default(origin, "raise %s\n", userId.c_str());
        QMetaObject::invokeMethod(qApp, [guard, raise] {
          if (guard) raise(*guard);
        });
      },
      error,
      [guard, close] {
        QMetaObject::invokeMethod(qApp, [guard, close] {
          if (guard) close(*guard);
        });
      });
}

// A satellite program's --drive: nothing without a file; the file loaded
// (Ui_LoadDrive) and started, or its error printed and the exit status (2) returned.
std::optional<int> Ui_StartDrive(const CLI::App& app, DrivePlayer& player, const std::string& file,
                                 const std::string& logFile);

// The status a program's main ends with for its start object's `status`:
// kProgramOtherInstanceStatus (the edition runs already) becomes 0 without
// a drive file; with one (`drive`) the start failed, as the drive never ran:
// "another <whoRuns> of this edition runs ..." on standard error and the
// status kept. Any other status as it is.
int Ui_StartEndStatus(const CLI::App& app, int status, const std::string& drive, const std::string& whoRuns);

// A satellite program's main (the evaluation program, the generator, the
// optimiser, the copy-trading program): its command line (ARG, --dir,
// --screenshot, --drive, --help with the program's description and the exit
// statuses), the installation and the picture checked, the crash handler,
// the process set-up, Qt, the drive file; then `run` with the argument and
// the picture (it sets `screenshotFailed` when the picture could not be
// written) gives the status. 1 for a picture that could not be written.
// `describer` adds the program's own keys to the drive's "layout" files.
struct SatelliteProgram {
  const char* name;           // "scorecard": the program and its Qt messages
  std::string description;    // the help's first lines
  std::string whose;          // "evaluation's": whose windows a drive file works
  std::string whoRuns;        // "evaluation program": what runs already when a second start ends
  const char* crashModule;    // the crash handler's module name
  const char* logFile;        // the program's log, relative to the installation
};
int Ui_SatelliteMain(int argc, char** argv, const SatelliteProgram& program,
                     const std::function<int(const std::string& argument, const std::string& screenshot,
                                             bool& screenshotFailed)>& run,
                     const WidgetLayoutMore& describer = {});
