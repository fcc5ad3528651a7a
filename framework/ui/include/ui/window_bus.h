// The one in-process bus of window messages (WindowMessage): Send delivers at
// once and returns the receiver's reply, Post queues the message for the
// receiver's thread. Messages from worker threads therefore reach a window
// only on the thread it lives on; no worker touches a widget.
//
// A window takes part by attaching a handler; the bus forgets it when the
// window is destroyed. Windows the whole program knows (the main window) can
// be given a name and addressed by it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "foundation/window_message.h"

class QObject;

using WindowHandler = std::function<std::intptr_t(const WindowMessage&)>;

class WindowBus {
 public:
  static WindowBus& Instance();

  // The window answers messages with `handler` until it is destroyed or
  // detached; a second Attach replaces the handler. Both on the window's thread.
  void Attach(QObject* window, WindowHandler handler);
  void Detach(QObject* window);
  bool IsAttached(QObject* window) const;

  // Delivers the message and returns the handler's reply. Called on another
  // thread than the window's, it waits until the window's thread has handled
  // it. 0 when the window has no handler, or is destroyed before handling.
  std::intptr_t Send(QObject* window, const WindowMessage& message);
  // Queues the message for the window's thread; false when the window has no
  // handler. A message still queued when the window goes is dropped.
  bool Post(QObject* window, WindowMessage message);

  // Names for windows the whole program addresses ("main"). The name ends
  // with the window's handler.
  void SetNamed(const std::string& name, QObject* window);
  std::intptr_t Send(const std::string& name, const WindowMessage& message);
  bool Post(const std::string& name, WindowMessage message);
  // The window of that name, or nullptr (window thread: it may go any time after).
  QObject* FindNamed(const std::string& name) const;

 private:
  class Port;
  friend class Port;
  WindowBus() = default;
  Port* FindLocked(QObject* window) const;
  void Forget(Port* port);

  mutable std::mutex m_lock;
  std::map<QObject*, Port*> m_ports;
  std::map<std::string, QObject*> m_names;
};
