// The notices other programs of the same user send to a program's main
// window (platform/ipc.h): a listener on the program's own per-user socket
// that hands each notice to the window on its thread.
#pragma once

#include <memory>
#include <string>

class QObject;

// The notice codes every main window answers.
inline constexpr int kNoticeCloseRequest = 1;  // close as the close button does (its questions included)
inline constexpr int kNoticeRaiseWindow = 2;   // come to the front (a second start of the same program)

// Listens on the socket of `name` (plat::IpcListener: the user's 0700
// runtime folder, peers of another user dropped unread) and posts each
// notice to `window` as WND_PROCESS_NOTICE with its code. One worker thread,
// ended by the destructor (within its 200 ms wait).
class MainWindowNoticeListener {
 public:
  // Nothing listens (`error` says why) when the socket cannot be opened.
  MainWindowNoticeListener(const std::string& name, QObject* window, std::string& error,
                           const std::string& folder = {});
  ~MainWindowNoticeListener();
  MainWindowNoticeListener(const MainWindowNoticeListener&) = delete;
  MainWindowNoticeListener& operator=(const MainWindowNoticeListener&) = delete;
  bool Listening() const { return m_listening; }

 private:
  struct State;
  std::shared_ptr<State> m_state;
  bool m_listening = false;
};
