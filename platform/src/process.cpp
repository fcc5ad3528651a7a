#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat {
namespace {

struct SpawnArgs {
  std::vector<std::string> storage;
  std::vector<char*> argv;
  SpawnArgs(const std::string& program, const std::vector<std::string>& args) {
    storage.reserve(args.size() + 1);
    storage.push_back(program);
    storage.insert(storage.end(), args.begin(), args.end());
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
  }
};

SpawnResult SpawnChild(const std::string& program, const std::vector<std::string>& args,
                       const ProcessOptions& options) {
  SpawnResult result;
  // A descriptor passed at its own number is first copied elsewhere: dup2 onto
  // another number gives the child a descriptor without close-on-exec.
  std::vector<int> spareFds;
  struct CloseSpares {
    std::vector<int>& fds;
    ~CloseSpares() {
      for (int fd : fds) ::close(fd);
    }
  } closeSpares{spareFds};
  std::vector<std::pair<int, int>> passes;
  for (const auto& [from, to] : options.passFds) {
    if (from == to) {
      const int spare = ::fcntl(from, F_DUPFD_CLOEXEC, 256);
      if (spare < 0) return {-1, errno};
      spareFds.push_back(spare);
      passes.emplace_back(spare, to);
    } else {
      passes.emplace_back(from, to);
    }
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.workingDir.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
  }
  if (options.stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, options.stdoutFd, 1);
  if (options.stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, options.stderrFd, 2);
  for (const auto& [from, to] : passes) posix_spawn_file_actions_adddup2(&actions, from, to);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (options.ownProcessGroup) {
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);

  SpawnArgs a(program, args);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, a.argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    result.error = rc;
    return result;
  }
  result.pid = pid;
  return result;
}

}  // namespace

SpawnResult StartProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  return SpawnChild(program, args, options);
}

SpawnResult StartDetached(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options) {
  // An intermediate child starts the program in a session of its own and ends
  // at once; the program is then adopted by init and never becomes our zombie.
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return {-1, errno};
  const pid_t mid = ::fork();
  if (mid < 0) {
    const int err = errno;
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    return {-1, err};
  }
  if (mid == 0) {
    ::close(pipefd[0]);
    ::setsid();
    const SpawnResult r = SpawnChild(program, args, options);
    const int32_t msg[2] = {static_cast<int32_t>(r.pid), r.error};
    ssize_t ignored = ::write(pipefd[1], msg, sizeof msg);
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipefd[1]);
  int32_t msg[2] = {-1, EIO};
  size_t got = 0;
  while (got < sizeof msg) {
    const ssize_t n = ::read(pipefd[0], reinterpret_cast<char*>(msg) + got, sizeof msg - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(pipefd[0]);
  int status = 0;
  while (::waitpid(mid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got != sizeof msg) return {-1, EIO};
  return {static_cast<pid_t>(msg[0]), msg[1]};
}

std::optional<int> WaitProcess(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, timeout.count() < 0 ? 0 : WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      continue;
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;  // not our child, or already reaped
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int StopProcess(pid_t pid, std::chrono::milliseconds grace) {
  // 0 and -1 are no process: kill() would signal the caller's group or every process of the user.
  if (pid <= 0) return -1;
  ::kill(pid, SIGTERM);
  if (const auto status = WaitProcess(pid, grace)) return *status;
  ::kill(pid, SIGKILL);
  return WaitProcess(pid).value_or(-1);
}

int RunProgram(const std::string& program, const std::vector<std::string>& args, std::string& output,
               bool withErrors) {
  output.clear();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  ProcessOptions options;
  options.stdoutFd = fds[1];
  if (withErrors) options.stderrFd = fds[1];
  const auto child = StartProcess(program, args, options);
  ::close(fds[1]);
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);) {
    if (n > 0) output.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  return child.ok() ? WaitProcess(child.pid).value_or(-1) : -1;
}

ProgramRun RunProgramCaptured(const std::string& program, const std::vector<std::string>& args,
                              const std::atomic<int>* stop, bool stopGroup) {
  ProgramRun run;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  ProcessOptions options;
  options.stdoutFd = out[1];
  options.stderrFd = err[1];
  options.ownProcessGroup = stopGroup;
  const auto child = StartProcess(program, args, options);
  ::close(out[1]);
  ::close(err[1]);
  // Both pipes are drained together, so a child filling one of them never blocks.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  char buf[4096];
  bool passedOn = false;
  while (open > 0) {
    if (stop != nullptr && !passedOn && child.ok() && stop->load() != 0) {
      passedOn = true;
      ::kill(stopGroup ? -child.pid : child.pid, stop->load());
    }
    // Woken now and then while a stop may come.
    const int polled = ::poll(fds, 2, stop != nullptr && !passedOn ? 50 : -1);
    if (polled == 0) continue;
    if (polled < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  run.status = child.ok() ? WaitProcess(child.pid).value_or(-1) : -1;
  return run;
}

namespace {
int KernelLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(fd);
  return ok ? ntohs(addr.sin_port) : -1;
}
}  // namespace

int FreeLoopbackPort() {
  // The probe's socket is closed at once, so the kernel may hand the same
  // port out again: a caller taking several in a row (one per server) would
  // get one twice, and two listeners sharing it with SO_REUSEPORT would both
  // start. The ports this process was given lately are not given again.
  static std::mutex lock;
  static std::deque<int> recent;
  constexpr std::size_t kRemembered = 1024;
  for (int attempt = 0; attempt < 64; ++attempt) {
    const int port = KernelLoopbackPort();
    if (port < 0) return -1;
    std::lock_guard held(lock);
    if (std::find(recent.begin(), recent.end(), port) != recent.end()) continue;
    recent.push_back(port);
    if (recent.size() > kRemembered) recent.pop_front();
    return port;
  }
  return -1;
}

bool ProcessAlive(pid_t pid) {
  if (pid <= 0) return false;
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::vector<pid_t> FindProcessesByName(const std::string& name) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string dir = entry.path().filename().string();
    if (dir.empty() || dir.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code lec;
    const auto exe = std::filesystem::read_symlink(entry.path() / "exe", lec);
    std::string program;
    if (!lec) {
      program = exe.filename().string();
      const std::string deleted = " (deleted)";
      if (program.size() > deleted.size() &&
          program.compare(program.size() - deleted.size(), deleted.size(), deleted) == 0) {
        program.resize(program.size() - deleted.size());
      }
    } else {
      std::ifstream comm(entry.path() / "comm");
      std::getline(comm, program);
    }
    if (program == name) pids.push_back(static_cast<pid_t>(std::stol(dir)));
  }
  return pids;
}

namespace {
// /proc/PID/stat of a running process: its name and parent; false for a zombie or a process gone.
bool ReadStat(pid_t pid, std::string& name, pid_t& parent) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(file, stat)) return false;
  // "pid (comm) state ppid ...": the name may hold blanks and brackets.
  const size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  char state = 0;
  long ppid = 0;
  if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &ppid) != 2 || state == 'Z') return false;
  name = stat.substr(open + 1, close - open - 1);
  parent = static_cast<pid_t>(ppid);
  return true;
}
}  // namespace

std::vector<RunningProcess> DescendantProcesses(pid_t root) {
  std::multimap<pid_t, RunningProcess> byParent;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string dir = entry.path().filename().string();
    if (dir.empty() || dir.find_first_not_of("0123456789") != std::string::npos) continue;
    RunningProcess p;
    p.pid = static_cast<pid_t>(std::stol(dir));
    pid_t parent = 0;
    if (ReadStat(p.pid, p.name, parent)) byParent.emplace(parent, p);
  }
  std::vector<RunningProcess> found;
  std::vector<pid_t> todo = {root};
  while (!todo.empty()) {
    const pid_t parent = todo.back();
    todo.pop_back();
    const auto [from, to] = byParent.equal_range(parent);
    for (auto it = from; it != to; ++it) {
      found.push_back(it->second);
      todo.push_back(it->second.pid);
    }
  }
  return found;
}

bool ProcessRunning(pid_t pid) {
  std::string name;
  pid_t parent = 0;
  return pid > 0 && ReadStat(pid, name, parent);
}

SingleInstanceLock::SingleInstanceLock(const std::string& lockFile) {
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  m_fd = fd;
}

SingleInstanceLock::~SingleInstanceLock() {
  if (m_fd >= 0) ::close(m_fd);
}

void InstallStopHandler(void (*handler)(int), bool onceOnly) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = onceOnly ? SA_RESETHAND : 0;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

std::string StopSignalName(int signal) {
  if (signal == SIGINT) return "Ctrl-C";
  if (signal == SIGTERM) return "SIGTERM";
  return "signal " + std::to_string(signal);
}

}  // namespace plat
