/*
 * Passes short notices, a number and some bytes, between processes of one user over local sockets.
 * The listener's name is hashed into a socket path inside a folder closed to other users, so both
 * sides must arrive at the same folder and name to meet. IpcSend makes a connection for one
 * message; Receive accepts it, checks the peer's user, reads that message and closes the
 * connection. The message starts with four bytes of code, lowest first, which both ends must lay
 * out alike.
 */
#include "platform/ipc.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/fileio.h"

namespace plat {
namespace {

// A real folder (no link) of ours, closed to everyone else.
bool IsOwnClosedFolder(const std::string& dir) {
  // lstat looks at a link itself, not its target, so a link fails the folder test. A folder of
  // ours with mode 0755 is narrowed to 0700 rather than refused.
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  return (st.st_mode & 077) == 0 || ::chmod(dir.c_str(), 0700) == 0;
}

std::optional<std::string> OwnSubFolder(const std::string& parent, const std::string& name, bool parentMustBeOurs) {
  if (parent.empty() || parent[0] != '/') return std::nullopt;
  if (parentMustBeOurs && !IsOwnClosedFolder(parent)) return std::nullopt;
  // The result of mkdir is not needed: a folder that was there already is fine, and the check
  // after it decides in both cases.
  const std::string dir = parent + "/" + name;
  ::mkdir(dir.c_str(), 0700);
  if (!IsOwnClosedFolder(dir)) return std::nullopt;
  return dir;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The longest path is one byte short of sun_path, which leaves a zero from the memset to end it.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// A folder named by the caller must exist already; the shared one is made on demand. An empty
// result means there is none to use.
std::string FolderOrShared(const std::string& folder) {
  if (!folder.empty()) return IsOwnClosedFolder(folder) ? folder : std::string();
  return SharedUserRuntimeDir().value_or(std::string());
}

// Waits for `events` on fd; false on time-out or error.
bool WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
  // What poll reports in revents is not looked at. A hang-up or an error also gives true, and the
  // caller's next call on the fd has to find it out.
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

// Owns one descriptor, so the early returns below close it. Copies are barred because two owners
// would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  int release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

}  // namespace

std::optional<std::string> SharedUserRuntimeDir() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    if (auto dir = OwnSubFolder(runtime, "suite", true)) return dir;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
  // The user's number keeps users who share the base folder apart, as in /tmp/suite-1000. The base
  // itself may belong to someone else, so it isn't checked for ownership.
  return OwnSubFolder(base, "suite-" + std::to_string(::geteuid()), false);
}

std::string IpcSocketPath(const std::string& folder, const std::string& name) {
  // The text takes 26 characters and a zero whatever the length of the name, which keeps the path
  // within reach of FillAddress's limit.
  char text[40];
  std::snprintf(text, sizeof text, "/ipc-%016llx.sock", static_cast<unsigned long long>(NameHash(name)));
  return folder + text;
}

// True means the whole message was handed to the socket, not that the listener has read or
// accepted it.
bool IpcSend(const std::string& name, std::int32_t code, const std::string& bytes, std::chrono::milliseconds timeout,
             const std::string& folder) {
  if (bytes.size() > kIpcMaxBytes) return false;
  const std::string dir = FolderOrShared(folder);
  if (dir.empty()) return false;
  sockaddr_un addr;
  if (!FillAddress(IpcSocketPath(dir, name), addr)) return false;
  Fd sock(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (sock.get() < 0) return false;
  if (::connect(sock.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    // A full backlog answers EAGAIN on a local socket: the listener is busy.
    if (errno != EAGAIN && errno != EINPROGRESS) return false;
    if (!WaitFor(sock.get(), POLLOUT, timeout)) return false;
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(sock.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return false;
  }
  std::string message(4, '\0');
  const auto ucode = static_cast<std::uint32_t>(code);
  // Code -2 goes out as fe ff ff ff; the unsigned copy makes the shifts plain bit moves.
  for (int i = 0; i < 4; ++i) message[i] = static_cast<char>((ucode >> (8 * i)) & 0xff);
  message += bytes;
  for (;;) {
    // A SOCK_SEQPACKET message goes as one unit, so there is no rest to send later. MSG_NOSIGNAL
    // turns a closed peer into an error instead of a SIGPIPE that could end the process.
    const ssize_t n = ::send(sock.get(), message.data(), message.size(), MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(message.size())) return true;
    if (n >= 0 || (errno != EAGAIN && errno != EINTR)) return false;
    if (errno == EAGAIN && !WaitFor(sock.get(), POLLOUT, timeout)) return false;
  }
}

std::unique_ptr<IpcListener> IpcListener::Listen(const std::string& name, std::string& error,
                                                 const std::string& folder) {
  const std::string dir = FolderOrShared(folder);
  if (dir.empty()) {
    error = folder.empty() ? "no runtime folder of our own for notices" : "the folder " + folder + " is not ours";
    return nullptr;
  }
  const std::string path = IpcSocketPath(dir, name);
  sockaddr_un addr;
  if (!FillAddress(path, addr)) {
    error = "the socket path " + path + " is too long";
    return nullptr;
  }
  // A socket's file outlives its program, and bind fails on a path that exists.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = path + " is not a socket";
      return nullptr;
    }
    Fd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // The listener found this way sees a connection closed without a message; its Receive reads 0
    // bytes and goes on waiting.
    if (probe.get() >= 0 && ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
      error = "another program listens as \"" + name + "\"";
      return nullptr;
    }
    ::unlink(path.c_str());  // left by a program that ended
  }
  Fd sock(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  // The mode is set before listen, as no one can connect until then.
  if (sock.get() < 0 || ::bind(sock.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(sock.get(), 16) != 0) {
    error = "cannot listen on " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  // From here the listener owns both the descriptor and the socket file, and its destructor
  // removes them.
  return std::unique_ptr<IpcListener>(new IpcListener(sock.release(), path));
}

IpcListener::~IpcListener() {
  ::close(m_fd);
  ::unlink(m_path.c_str());
}

std::optional<IpcNotice> IpcListener::Receive(std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + timeout;
  for (;;) {
    // Rounding is toward zero, so a timeout of 0 still polls once for a connection already
    // waiting. Peers turned away below use up the same allowance.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() < 0 || !WaitFor(m_fd, POLLIN, left)) return std::nullopt;
    Fd peer(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.get() < 0) continue;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) continue;
    // A peer gets a short while to send its notice, never the caller's whole wait.
    if (!WaitFor(peer.get(), POLLIN, std::chrono::milliseconds(200))) continue;
    std::vector<char> buf(kIpcMaxBytes + 5);
    // MSG_TRUNC gives the message's real length even where the buffer cut it, so one that is too
    // long is dropped, not passed on in part. A length of 4 is a code with no bytes.
    const ssize_t n = ::recv(peer.get(), buf.data(), buf.size(), MSG_TRUNC);
    if (n < 4 || n > static_cast<ssize_t>(kIpcMaxBytes + 4)) continue;
    std::uint32_t ucode = 0;
    // Without the unsigned char step, a byte such as fe could be widened with ones and spoil the
    // higher bytes.
    for (int i = 0; i < 4; ++i) ucode |= static_cast<std::uint32_t>(static_cast<unsigned char>(buf[i])) << (8 * i);
    return IpcNotice{static_cast<std::int32_t>(ucode), std::string(buf.data() + 4, static_cast<std::size_t>(n - 4))};
  }
}

}  // namespace plat
