#include "stop_close.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/log.h"
#include "platform/process.h"

namespace {

// The wake-up of the GUI thread: the handler keeps the signal and writes a
// byte down the pipe, whose reading end the GUI thread watches.
int g_wakeRead = -1;
int g_wakeWrite = -1;
std::atomic<int> g_caught{0};

void OnStopSignal(int signal) {
  g_caught.store(signal);
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_wakeWrite, &byte, 1);
}

}  // namespace

StopSignalClose::StopSignalClose() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // no pipe: the signals keep their default action
  g_wakeRead = fds[0];
  g_wakeWrite = fds[1];
  m_notifier = std::make_unique<QSocketNotifier>(g_wakeRead, QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnSignal(); });
  m_again.setInterval(100);
  connect(&m_again, &QTimer::timeout, this, [this] { CloseStep(); });
  plat::InstallStopHandler(&OnStopSignal, true);
}

StopSignalClose::~StopSignalClose() {
  if (g_wakeRead < 0) return;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  m_notifier.reset();
  ::close(g_wakeRead);
  ::close(g_wakeWrite);
  g_wakeRead = g_wakeWrite = -1;
}

void StopSignalClose::OnSignal() {
  char bytes[16];
  while (::read(g_wakeRead, bytes, sizeof bytes) > 0) {
  }
  if (m_signal != 0) return;
  m_signal = g_caught.load();
  Log_Default("StopSignalClose", "收到%s, 终端关闭", plat::StopSignalName(m_signal).c_str());
  CloseStep();
  m_again.start();
}

void StopSignalClose::CloseStep() {
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    return;
  }
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // done() ends a dialog's exec() whatever buttons it has (a message box
    // without an escape button ignores a close).
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->done(QDialog::Rejected);
    else
      modal->close();
    return;
  }
  QApplication::closeAllWindows();
}
