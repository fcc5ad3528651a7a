// buildpipe: runs one command line through the shell and hands every line of
// its standard output back to the process that started it, through a pipe
// descriptor it inherited.
//
//   buildpipe -h FD WORD...   run the command line, stream its output to FD
//   buildpipe WORD...         run the command line, drop its output
//
// The command line is the words joined, each followed by one blank, exactly as
// given: running a command line is this tool's job, so the shell reads it whole
// ("&&", variables, quotes). A starter that puts outside text on the line
// quotes it itself (the build runner quotes the script path).
//
// Each line of the command's standard output ("\r\n" read as "\n") goes to FD
// as a record: a 4-byte little-endian length, then at most 254 bytes of the
// line; a longer line comes as several records. A record of length 0 ends the
// stream. Standard error is not redirected: it stays the tool's own (a build
// script that wants its compiler's messages collected sends them to standard
// output). The exit status is the command's; 1 when it cannot be started, 0
// when the arguments are too few. The tool prints nothing itself.
//
// A stop (SIGINT, SIGTERM, SIGHUP or SIGQUIT sent to the tool, e.g. by a
// starter that is being stopped itself) is passed on to the shell and to every
// process below it, once each, as a Ctrl-C at a terminal reaches the whole job;
// one still there 5 s on is killed. The tool is their subreaper (a compiler
// whose shell has ended becomes its child), so it can wait for them all. The
// command wrote until then is sent as usual, then the end record; the tool
// ends once no process of the command is left, with the shell's status
// (128 + the signal).
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"

namespace {

constexpr size_t kMaxChunk = 254;
// How long the command's processes have to end after a stop before they are killed.
constexpr auto kStopGrace = std::chrono::seconds(5);
// How long killed processes have to go before the tool ends without them.
constexpr auto kKillWait = std::chrono::seconds(5);

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);
std::atomic<int> g_stopSignal{0};  // the stop caught, 0: none
std::atomic<pid_t> g_shell{0};     // the command's shell once started

// Passes the stop on to the shell at once (kill is safe in a handler); the
// shell's children are reached by the main loop (StopTree).
void OnStop(int signal) {
  g_stopSignal.store(signal);
  if (const pid_t shell = g_shell.load(); shell > 0) ::kill(shell, signal);
}

// The command line: every word as it stands, each followed by one blank.
std::string JoinWords(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& w : words) text += w + ' ';
  return text;
}

void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the reader has gone: keep draining the command
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void SendRecord(int fd, const std::string& chunk) {
  if (fd == 0) return;
  const uint32_t len = static_cast<uint32_t>(chunk.size());
  const unsigned char header[4] = {static_cast<unsigned char>(len), static_cast<unsigned char>(len >> 8),
                                   static_cast<unsigned char>(len >> 16),
                                   static_cast<unsigned char>(len >> 24)};
  WriteAll(fd, header, sizeof header);
  if (!chunk.empty()) WriteAll(fd, chunk.data(), chunk.size());
}

// Ends the command's processes after a stop: each process below us gets the
// stop once (as the whole foreground job gets a Ctrl-C at a terminal), and
// after the grace every one left is killed.
class StopTree {
 public:
  void Step() {
    const int signal = g_stopSignal.load();
    if (signal == 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (!m_started) {
      m_started = true;
      m_killAt = now + kStopGrace;
      m_signalled.insert(g_shell.load());  // the handler has passed it on to the shell
    }
    const bool kill = now >= m_killAt;
    // Below us: a subreaper learns of the processes it adopts only when they end.
    for (const plat::RunningProcess& p : plat::DescendantProcesses(::getpid())) {
      if (kill) ::kill(p.pid, SIGKILL);
      else if (m_signalled.insert(p.pid).second) ::kill(p.pid, signal);
    }
  }
  // True once every process left has been killed and had its time to go.
  bool GivenUp() const { return m_started && std::chrono::steady_clock::now() >= m_killAt + kKillWait; }

 private:
  bool m_started = false;
  std::chrono::steady_clock::time_point m_killAt;
  std::set<pid_t> m_signalled;
};

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  // The command's processes whose parent ends come to us, so a stop reaches them all.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(signal, &stop, nullptr);
  if (argc < 2) return 0;
  int fd = 0;
  int first = 1;
  if (::strcasecmp(argv[1], "-h") == 0) {
    if (argc < 4) return 0;
    fd = std::atoi(argv[2]);
    first = 3;
    // The command must not inherit our end of the starter's pipe.
    if (fd > 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  const std::vector<std::string> words(argv + first, argv + argc);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return 1;
  plat::ProcessOptions options;
  options.stdoutFd = out[1];
  const auto child = plat::StartProcess("/bin/sh", {"-c", JoinWords(words)}, options);
  ::close(out[1]);
  if (!child.ok()) {
    ::close(out[0]);
    return 1;
  }
  // A stop caught before the shell was known is passed on now.
  g_shell.store(child.pid);
  if (const int signal = g_stopSignal.load(); signal != 0) ::kill(child.pid, signal);
  StopTree tree;

  std::string chunk;
  char buf[4096];
  bool pendingCr = false;
  auto flush = [&] {
    SendRecord(fd, chunk);
    chunk.clear();
  };
  for (;;) {
    // Woken now and then, so a stop reaches the processes that hold the output open.
    tree.Step();
    pollfd ready{out[0], POLLIN, 0};
    const int polled = ::poll(&ready, 1, g_stopSignal.load() != 0 ? 20 : 200);
    if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (pendingCr) {
        pendingCr = false;
        if (c != '\n') {
          chunk += '\r';
          if (chunk.size() == kMaxChunk) flush();
        }
      }
      if (c == '\r') {
        pendingCr = true;
        continue;
      }
      chunk += c;
      if (c == '\n' || chunk.size() == kMaxChunk) flush();
    }
  }
  if (pendingCr) chunk += '\r';
  if (!chunk.empty()) flush();
  ::close(out[0]);
  if (fd != 0) SendRecord(fd, {});

  // The shell's end is the command's end; after a stop, every process of the
  // command is waited for too (other children of ours end as they will).
  std::optional<int> status;
  for (;;) {
    const bool stopped = g_stopSignal.load() != 0;
    if (stopped) tree.Step();
    int raw = 0;
    const pid_t r = ::waitpid(-1, &raw, stopped ? WNOHANG : 0);
    if (r == child.pid) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;  // no child left
    if (status && g_stopSignal.load() == 0) break;
    if (r == 0) {
      if (tree.GivenUp()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return status.value_or(-1);
}
