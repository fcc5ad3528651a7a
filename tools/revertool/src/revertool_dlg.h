// The roll-back tool's only window: a small captionless tool window, on top,
// without a task-bar button, whose status line tells the run. The run goes on
// its own thread; it reaches the window only through queued calls, and the
// restart question and error boxes are shown on the window's thread.
#pragma once

#include <QDialog>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "revertool/rollback_run.h"

class QLabel;

class CRevertoolDlg : public QDialog {
 public:
  struct Options {
    std::vector<std::string> args;        // the command line after our own options
    std::optional<bool> restartAnswer;    // --yes-restart / --no-restart
    std::string screenshot;               // a picture once shown
  };

  CRevertoolDlg(Options options, RollbackServices services, QWidget* parent = nullptr);
  ~CRevertoolDlg() override;

  // Shows the window and starts the run; the exit status once it has ended.
  int RunModal();
  std::string StatusText() const;
  // What the run is given: the composition's services with the window's own.
  const RollbackServices& Services() const { return m_services; }
  bool ScreenshotFailed() const { return m_screenshotFailed; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void reject() override;

 private:
  RollbackServices WindowServices(RollbackServices base);
  void Finished(int result);
  void TakePicture();

  Options m_options;
  RollbackServices m_services;
  QLabel* m_status = nullptr;
  std::thread m_worker;
  std::atomic<bool> m_running{false};
  int m_result = 0;
  bool m_screenshotFailed = false;
  bool m_pictureTaken = false;
};

// "关于 revertool(&A)...": the program and its version.
class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};
