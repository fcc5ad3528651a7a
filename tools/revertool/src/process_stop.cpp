/*
 * Finds the user's processes running one particular executable by walking /proc, asks them all to
 * end, then waits and kills those that remain. Processes are matched by the resolved path of their
 * executable, never by name.
 */
#include "revertool/process_stop.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The executable of a process, without the " (deleted)" the kernel adds when
// the file was replaced since it started.
std::string ExecutableOf(const std::string& pid) {
  std::error_code ec;
  // An unreadable link gives "", which can't equal the non-empty target, so such a process is left
  // alone.
  std::string exe = fs::read_symlink("/proc/" + pid + "/exe", ec).string();
  constexpr std::string_view kDeleted = " (deleted)";
  if (exe.size() > kDeleted.size() && exe.compare(exe.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    exe.resize(exe.size() - kDeleted.size());
  return exe;
}

// Gone, or a zombie waiting for its parent.
bool Ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The name in parentheses may itself contain blanks or ")", so the last ")" counts: in "12 (a)
  // b) S 1" the state is the S two places after it.
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

}  // namespace

std::vector<int> Proc_StopProgram(const std::string& program, std::chrono::milliseconds grace) {
  std::vector<int> found;
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(program, ec);
  if (ec || target.empty()) return found;
  const uid_t me = getuid();
  const pid_t self = getpid();
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    const int pid = std::stoi(name);
    struct stat st {};
    if (pid == self || ::stat(entry.path().c_str(), &st) != 0 || st.st_uid != me) continue;
    if (ExecutableOf(name) != target.string() || Ended(pid)) continue;
    if (::kill(pid, SIGTERM) == 0) found.push_back(pid);
  }
  // One deadline serves all processes: three stubborn ones still share a single grace period.
  const auto deadline = std::chrono::steady_clock::now() + grace;
  for (int pid : found) {
    while (!Ended(pid) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The executable is compared again because the pid may have passed to another program during
    // the wait.
    if (!Ended(pid) && ExecutableOf(std::to_string(pid)) == target.string()) ::kill(pid, SIGKILL);
  }
  return found;
}
