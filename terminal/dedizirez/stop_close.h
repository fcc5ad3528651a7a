// Closes the terminal on a stop signal as its close button does.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

// Ctrl-C in a shell or SIGTERM (a desktop session that ends, `kill`) closes
// the terminal as a user would: the menus and dialogs open over it end as
// cancelled, then every window closes, so the main window reports the
// log-out, saves the pages, the floating windows' places and the alert
// settings, removes the login markers and ends its workers in order. A
// second signal ends the program at once (the default action).
//
// Thread: made and driven on the GUI thread; the handler only writes to a
// pipe, which wakes the GUI thread's loop. One a process (the handler's pipe
// is the process's).
class StopSignalClose : public QObject {
 public:
  StopSignalClose();
  ~StopSignalClose() override;
  StopSignalClose(const StopSignalClose&) = delete;
  StopSignalClose& operator=(const StopSignalClose&) = delete;

  // The signal caught, 0 before any.
  int Signal() const { return m_signal; }

 private:
  void OnSignal();
  // One round: the popup or modal window on top ends, or, with none left,
  // every window closes; repeated until the program ends (a window that
  // opens meanwhile, a question the close asks, goes the same way).
  void CloseStep();

  std::unique_ptr<QSocketNotifier> m_notifier;
  QTimer m_again;
  int m_signal = 0;
};
