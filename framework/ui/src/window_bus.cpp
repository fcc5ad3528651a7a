#include "ui/window_bus.h"

#include <future>
#include <memory>
#include <utility>

#include <QMetaObject>
#include <QObject>
#include <QThread>

// A child of the window that holds its handler: it lives on the window's
// thread and dies with the window, which ends the registration.
class WindowBus::Port : public QObject {
 public:
  Port(QObject* window, WindowHandler handler)
      : QObject(window), m_window(window), m_handler(std::move(handler)) {}
  ~Port() override { WindowBus::Instance().Forget(this); }

  QObject* window() const { return m_window; }
  void SetHandler(WindowHandler handler) { m_handler = std::move(handler); }

  std::intptr_t Handle(const WindowMessage& message) {
    // A copy: the handler may replace or detach itself while it runs.
    const WindowHandler handler = m_handler;
    return handler ? handler(message) : 0;
  }

 private:
  QObject* m_window;
  WindowHandler m_handler;
};

WindowBus& WindowBus::Instance() {
  static WindowBus bus;
  return bus;
}

WindowBus::Port* WindowBus::FindLocked(QObject* window) const {
  const auto it = m_ports.find(window);
  return it == m_ports.end() ? nullptr : it->second;
}

void WindowBus::Forget(Port* port) {
  std::lock_guard guard(m_lock);
  const auto it = m_ports.find(port->window());
  if (it != m_ports.end() && it->second == port) m_ports.erase(it);
  for (auto n = m_names.begin(); n != m_names.end();) {
    n = n->second == port->window() ? m_names.erase(n) : std::next(n);
  }
}

void WindowBus::Attach(QObject* window, WindowHandler handler) {
  if (!window) return;
  std::unique_lock guard(m_lock);
  if (Port* port = FindLocked(window)) {
    port->SetHandler(std::move(handler));
    return;
  }
  m_ports[window] = new Port(window, std::move(handler));
}

void WindowBus::Detach(QObject* window) {
  Port* port = nullptr;
  {
    std::lock_guard guard(m_lock);
    port = FindLocked(window);
  }
  delete port;  // forgets itself
}

bool WindowBus::IsAttached(QObject* window) const {
  std::lock_guard guard(m_lock);
  return FindLocked(window) != nullptr;
}

bool WindowBus::Post(QObject* window, WindowMessage message) {
  // The lock keeps the port alive while the event is queued; once queued,
  // Qt drops it if the port goes first.
  std::lock_guard guard(m_lock);
  Port* port = FindLocked(window);
  if (!port) return false;
  return QMetaObject::invokeMethod(
      port, [port, m = std::move(message)] { port->Handle(m); }, Qt::QueuedConnection);
}

std::intptr_t WindowBus::Send(QObject* window, const WindowMessage& message) {
  std::future<std::intptr_t> reply;
  {
    std::unique_lock guard(m_lock);
    Port* port = FindLocked(window);
    if (!port) return 0;
    if (port->thread() == QThread::currentThread()) {
      // Ports die on their own thread, so it outlives this call; the handler
      // runs outside the lock, free to use the bus.
      guard.unlock();
      return port->Handle(message);
    }
    auto promise = std::make_shared<std::promise<std::intptr_t>>();
    reply = promise->get_future();
    // A message dropped with its port breaks the promise: the wait ends with 0.
    QMetaObject::invokeMethod(
        port, [port, promise, message] { promise->set_value(port->Handle(message)); },
        Qt::QueuedConnection);
  }
  try {
    return reply.get();
  } catch (const std::future_error&) {
    return 0;
  }
}

void WindowBus::SetNamed(const std::string& name, QObject* window) {
  std::lock_guard guard(m_lock);
  if (window && FindLocked(window)) {
    m_names[name] = window;
  } else {
    m_names.erase(name);
  }
}

std::intptr_t WindowBus::Send(const std::string& name, const WindowMessage& message) {
  QObject* window = nullptr;
  {
    std::lock_guard guard(m_lock);
    const auto it = m_names.find(name);
    if (it == m_names.end()) return 0;
    window = it->second;
  }
  return Send(window, message);
}

QObject* WindowBus::FindNamed(const std::string& name) const {
  std::lock_guard guard(m_lock);
  const auto it = m_names.find(name);
  return it == m_names.end() ? nullptr : it->second;
}

bool WindowBus::Post(const std::string& name, WindowMessage message) {
  QObject* window = nullptr;
  {
    std::lock_guard guard(m_lock);
    const auto it = m_names.find(name);
    if (it == m_names.end()) return false;
    window = it->second;
  }
  return Post(window, std::move(message));
}
