// Notices between the suite's programs of one user on one computer.
//
// A listener owns a local socket named after a window title (the message
// centre listens under its title, the terminal sends to it). A notice is one
// message {code, bytes}; each send is one connection carrying one notice. The
// sockets live in the user's own runtime folder (mode 0700, owned by us), and
// the listener also checks each peer's user id, so no other user's program can
// send or read a notice. Nothing here throws; a notice nobody listens for is
// simply not delivered.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace plat {

// The user's own runtime folder shared by the suite's programs: "suite" in
// XDG_RUNTIME_DIR when that folder is ours, else "suite-<uid>" in the system's
// temporary folder (TMPDIR or /tmp) when that name is ours. Made with mode
// 0700 when missing; a folder that is a link, is another user's or cannot be
// closed to others gives nothing.
std::optional<std::string> SharedUserRuntimeDir();

// The socket file of a listener's name under `folder`: the name's bytes
// hashed, so any text (Chinese titles, slashes, "..") gives one plain file
// name that fits a socket address.
std::string IpcSocketPath(const std::string& folder, const std::string& name);

struct IpcNotice {
  std::int32_t code = 0;
  std::string bytes;
};

// The largest notice body carried; a longer one is refused by the sender.
constexpr std::size_t kIpcMaxBytes = 60000;

// Send one notice to the listener of `name` (in SharedUserRuntimeDir(), or in
// `folder` when given). False when nobody listens, the folder is not ours or
// the body is too long; waits at most `timeout` for the listener to take it.
bool IpcSend(const std::string& name, std::int32_t code, const std::string& bytes,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(500),
             const std::string& folder = {});

class IpcListener {
 public:
  // Listen under `name`. Nothing when the folder is not ours or another
  // program of ours listens under the name already (`error` says which); a
  // socket file left by a program that ended is replaced.
  static std::unique_ptr<IpcListener> Listen(const std::string& name, std::string& error,
                                             const std::string& folder = {});
  ~IpcListener();
  IpcListener(const IpcListener&) = delete;
  IpcListener& operator=(const IpcListener&) = delete;

  // The next notice, waiting at most `timeout`; nothing on time-out. A peer of
  // another user, or one that sends no whole notice, is dropped unread.
  // One thread at a time.
  std::optional<IpcNotice> Receive(std::chrono::milliseconds timeout);

  const std::string& path() const { return m_path; }

 private:
  IpcListener(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
  int m_fd;
  std::string m_path;
};

}  // namespace plat
