#include "platform/installdir.h"
#include "platform/fileio.h"

#include <atomic>
#include <mutex>
#include <unistd.h>

#include <climits>
#include <vector>

namespace plat {
namespace {

std::mutex g_mutex;
std::string g_override;
std::atomic<unsigned> g_overrideChanges{0};  // counts SetProgramDirOverride calls

std::string ReadExecutablePath() {
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

}  // namespace

std::string ExecutablePath() {
  // The executable never moves while it runs; read the link once.
  static const std::string path = ReadExecutablePath();
  return path;
}

std::string ProgramDir() {
  {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty()) return g_override;
  }
  const std::string exe = ExecutablePath();
  const auto slash = exe.rfind('/');
  if (slash == std::string::npos) return exe;
  if (slash == 0) return "/";
  return exe.substr(0, slash);
}

void SetProgramDirOverride(const std::string& dir) {
  // Lines logged for the installation that goes reach its files first.
  FlushQueuedLines();
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  std::lock_guard lock(g_mutex);
  g_override = std::move(d);
  g_overrideChanges.fetch_add(1, std::memory_order_release);
}

unsigned ProgramDirChanges() { return g_overrideChanges.load(std::memory_order_acquire); }

}  // namespace plat
