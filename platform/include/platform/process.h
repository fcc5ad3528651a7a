// Starting and watching other programs.
//
// Programs are always started with an argument vector: no shell ever sees the
// arguments, so hosts, user ids or file names coming from configuration files
// or server replies reach the child as single, unchanged arguments.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace plat {

struct ProcessOptions {
  std::string workingDir;     // empty: the caller's working folder
  int stdoutFd = -1;          // -1: inherit
  int stderrFd = -1;          // -1: inherit
  // Descriptors the child gets at a chosen number (from, to), e.g. a pipe end
  // whose number is passed on its command line; they stay open across exec.
  std::vector<std::pair<int, int>> passFds;
  // The child leads a process group of its own: a Ctrl-C at the terminal,
  // which reaches every program of the foreground group, does not reach it,
  // so the caller stops it when it chooses.
  bool ownProcessGroup = false;
};

struct SpawnResult {
  pid_t pid = -1;
  int error = 0;              // errno of the failed start, 0 on success
  bool ok() const { return error == 0 && pid > 0; }
};

// Start `program` with `args` (argv[1..]); argv[0] is the program path.
// The child must be reaped with WaitProcess().
SpawnResult StartProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// Start a program that lives on its own (it is never a zombie of ours and
// keeps running when we exit). The pid returned is the program's own.
SpawnResult StartDetached(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options = {});

// Wait for a child started by StartProcess. Returns its exit status (128 +
// signal number when killed by a signal), or nothing when `timeout` passed first.
// A negative timeout waits without limit.
std::optional<int> WaitProcess(pid_t pid,
                               std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

// End a child started by StartProcess: SIGTERM, up to `grace` for it to go,
// then SIGKILL. It is reaped either way; returns its exit status as WaitProcess.
int StopProcess(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(5));

// Run a program to its end; its standard output (and standard error when
// `withErrors`) goes to `output`. Returns its exit status, -1 when it did not start.
int RunProgram(const std::string& program, const std::vector<std::string>& args, std::string& output,
               bool withErrors = false);

// A finished run of a program with its two output streams kept apart.
struct ProgramRun {
  int status = -1;  // exit status, -1 when the program did not start
  std::string out;  // standard output
  std::string err;  // standard error
};

// Run a program to its end with its standard output and standard error
// captured apart (standard input is the caller's). With `stop` (a stop flag
// that a signal handler sets to the signal caught), the program gets that
// signal once the flag is set, and is still waited for to its end. With
// `stopGroup` the program leads a process group of its own and the signal
// goes to that whole group, as a Ctrl-C at a terminal reaches every program
// of its foreground group.
ProgramRun RunProgramCaptured(const std::string& program, const std::vector<std::string>& args,
                              const std::atomic<int>* stop = nullptr, bool stopGroup = false);

// A TCP port of 127.0.0.1 that is free at the time of the call and was not
// given by an earlier call of this process lately (its last 1024 ports), so
// that ports taken in a row differ; -1 when none can be had. Any thread.
int FreeLoopbackPort();

// True while a process with this pid exists.
bool ProcessAlive(pid_t pid);

// Pids of the running processes whose program file name (without folder) is `name`.
std::vector<pid_t> FindProcessesByName(const std::string& name);

// A running process (no zombie) and its program name (/proc's "comm").
struct RunningProcess {
  pid_t pid = 0;
  std::string name;
};
// The running processes below `root`: its children, theirs, and so on (from
// /proc, which also shows the processes a subreaper has adopted).
std::vector<RunningProcess> DescendantProcesses(pid_t root);
// True while the process exists and is no zombie.
bool ProcessRunning(pid_t pid);

// A program's stop signals: Ctrl-C (SIGINT) and SIGTERM call `handler`, which
// may only touch lock-free atomics. With `onceOnly` the handler is reset after
// the first signal, so a second one ends the program at once.
void InstallStopHandler(void (*handler)(int), bool onceOnly);
// How a stop signal is named to the user: "Ctrl-C" for SIGINT, "SIGTERM",
// else "signal N". Any thread.
std::string StopSignalName(int signal);
// The exit status of a program ended by a stop signal after it wrote what
// it found: 128 + the signal (130 for SIGINT, 143 for SIGTERM), as a shell
// reports a program the signal ended.
inline int StopSignalExitStatus(int signal) { return 128 + signal; }

// Single-instance guard: an exclusive flock on a lock file, held for the
// lifetime of the object (the kernel drops it when the process ends).
class SingleInstanceLock {
 public:
  explicit SingleInstanceLock(const std::string& lockFile);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // True when this process holds the lock (no other instance runs).
  bool acquired() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace plat
