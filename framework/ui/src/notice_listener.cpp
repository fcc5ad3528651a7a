// The per-user socket of a main window (see notice_listener.h).
#include "ui/notice_listener.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "foundation/window_message.h"
#include "platform/ipc.h"
#include "ui/window_bus.h"

// Held by shared_ptr from both the listener object and its thread, so the socket and the stop flag
// live as long as either side uses them.
struct MainWindowNoticeListener::State {
  std::unique_ptr<plat::IpcListener> listener;
  QObject* window = nullptr;
  std::atomic<bool> stop{false};
  std::thread worker;
};

MainWindowNoticeListener::MainWindowNoticeListener(const std::string& name, QObject* window, std::string& error,
                                                   const std::string& folder)
    : m_state(std::make_shared<State>()) {
  m_state->listener = plat::IpcListener::Listen(name, error, folder);
  if (!m_state->listener) return;
  m_state->window = window;
  m_listening = true;
  // Starts last: window and listener are set before the worker reads them, so only stop has to be
  // atomic.
  m_state->worker = std::thread([state = m_state] {
    while (!state->stop.load()) {
      // The bounded wait lets the loop look at stop again even when no notice comes.
      const std::optional<plat::IpcNotice> notice = state->listener->Receive(std::chrono::milliseconds(200));
      // Posted: the window acts on its own thread (a window gone drops it).
      if (notice) WindowBus::Instance().Post(state->window, WindowMessage(WND_PROCESS_NOTICE, notice->code));
    }
  });
}

MainWindowNoticeListener::~MainWindowNoticeListener() {
  // The flag must be set before the join, or the worker would never leave its loop. After a failed
  // Listen no thread was started and joinable() is false.
  m_state->stop = true;
  if (m_state->worker.joinable()) m_state->worker.join();
}
