/*
 * Gives tests throw-away folders, a changed environment and ways to lay out and run built
 * programs. The fixture objects undo their change when they go. The program folder and the
 * environment belong to the whole process, so nested objects must go in the reverse order of their
 * making. StopWhileCompiling joins the helpers: a scoped environment for the start, WaitUntil to
 * catch the compiler, then lists of what remains, which Leftovers puts into words.
 */
#include "testing/suite_test.h"
#include "testing/built_libraries.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace suitetest {
namespace {

std::string MakeTemp(const char* prefix) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

}  // namespace

TempInstallDir::TempInstallDir() : m_path(MakeTemp("suite-install-")) {
  fs::create_directories(m_path + "/config");
  fs::create_directories(m_path + "/system/error");
  // An installation made inside another one hands the folder back to it.
  const std::string current = plat::ProgramDir();
  // Only a folder other than the executable's own is remembered. With B made while A lives, B
  // keeps A's path and its destructor sets A again.
  if (current != fs::path(plat::ExecutablePath()).parent_path().string()) m_previous = current;
  plat::SetProgramDirOverride(m_path);
}

TempInstallDir::~TempInstallDir() {
  // The program folder is handed back before the removal, so the process does not go on pointing
  // at a deleted folder.
  plat::SetProgramDirOverride(m_previous);
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

void TempInstallDir::write(const std::string& relative, const std::string& content) const {
  const fs::path p = fs::path(m_path) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string TempInstallDir::read(const std::string& relative) const {
  // The log lines still queued for the log's thread are read too.
  plat::FlushQueuedLines();
  std::ifstream in(fs::path(m_path) / relative, std::ios::binary);
  std::ostringstream ss;
  // A missing file reads as "", just like an empty one; exists() tells them apart.
  ss << in.rdbuf();
  return ss.str();
}

bool TempInstallDir::exists(const std::string& relative) const {
  return fs::exists(fs::path(m_path) / relative);
}

TempDir::TempDir() : m_path(MakeTemp("suite-tmp-")) {}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

namespace {
// The umask can cut the mode given to mkdir, and a folder already there keeps its old mode, so
// chmod sets 0700 in both cases.
std::string MakeRuntimeDir(const std::string& root) {
  const std::string dir = root + "/run";
  ::mkdir(dir.c_str(), 0700);
  ::chmod(dir.c_str(), 0700);
  return dir;
}
}  // namespace

// m_path is declared before m_env and so is built first; the variable needs the finished path, so
// the members must keep this order.
PrivateRuntimeDir::PrivateRuntimeDir(const std::string& root)
    : m_path(MakeRuntimeDir(root)), m_env("XDG_RUNTIME_DIR", m_path.c_str()) {}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
  // The value is copied, as a later setenv may invalidate getenv's pointer. A variable that was
  // not set leaves m_before empty, which the destructor treats differently from one set to "".
  if (const char* before = std::getenv(name)) m_before = before;
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (m_before) {
    ::setenv(m_name.c_str(), m_before->c_str(), 1);
  } else {
    ::unsetenv(m_name.c_str());
  }
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition comes before the clock, so `done` is called at least once even with a limit of
  // zero.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string BuiltSuiteDir() {
  const char* d = std::getenv("SUITE_DIR");
  // An empty SUITE_DIR counts as not set.
  return d && *d ? d : SUITE_BUILT_DIR;
}

void PlaceBuilt(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::create_hard_link(from, to, ec);
  // The link also fails when `to` exists; copy_file then throws, so a file already there is not
  // overwritten.
  if (ec) std::filesystem::copy_file(from, to);
}

void LinkBuiltLibraries(const std::filesystem::path& to) {
  std::error_code ec;
  // ".so" may stand anywhere in the name, so "libx.so.1" is linked as well as "libx.so".
  for (const auto& e : std::filesystem::directory_iterator(BuiltSuiteDir()))
    if (e.path().filename().string().find(".so") != std::string::npos &&
        !std::filesystem::exists(to / e.path().filename(), ec))
      std::filesystem::create_symlink(e.path(), to / e.path().filename());
}

std::string StoppedBuild::Leftovers() const {
  std::string said;
  if (!left.empty()) said += "processes of the build still running after the program ended: " + left + "; ";
  for (const std::string& f : files) said += "file left: " + f + "; ";
  const std::string user = "suite-" + std::to_string(::getuid());
  // Whole relative paths are compared: for user id 1000 the folder "suite-1000/bin" is passed
  // over, but "suite-1000/bin/x" is reported.
  const std::vector<std::string> kept{user, user + "/bin", user + "/module-cache"};
  for (const std::string& f : folders)
    if (std::find(kept.begin(), kept.end(), f) == kept.end()) said += "folder left: " + f + "; ";
  return said;
}

StoppedBuild StopWhileCompiling(const std::string& program, const std::vector<std::string>& args,
                                const std::string& temp, int signal) {
  StoppedBuild result;
  std::filesystem::create_directories(temp);
  const std::string log = temp + ".log";
  plat::SpawnResult run;
  {
    // The changed environment is needed only for the start; the closing brace gives the test
    // process its own values back.
    ScopedEnv tmp("TMPDIR", temp.c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return result;
    plat::ProcessOptions options;
    options.stdoutFd = options.stderrFd = fd;
    run = plat::StartProcess(program, args, options);
    ::close(fd);
  }
  if (!run.ok()) return result;
  std::vector<plat::RunningProcess> below;
  result.compiled = WaitUntil(
      [&] {
        // Each poll replaces the list, and the last one is kept for the check further down: once
        // the program has ended, its orphans have another parent and could not be found through
        // it.
        below = plat::DescendantProcesses(run.pid);
        return std::any_of(below.begin(), below.end(), [](const auto& p) { return p.name == "cc1plus"; });
      },
      std::chrono::minutes(2));
  if (result.compiled) ::kill(run.pid, signal);
  result.status = plat::WaitProcess(run.pid, std::chrono::seconds(30));
  for (const auto& p : below) {
    // Looked at only after the wait, so a process that ended along with the program is not
    // counted.
    if (!plat::ProcessRunning(p.pid)) continue;
    result.left += (result.left.empty() ? "" : " ") + p.name;
    ::kill(p.pid, SIGKILL);
  }
  if (!result.status) plat::StopProcess(run.pid, std::chrono::milliseconds(0));
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(temp, ec))
    (e.is_directory() ? result.folders : result.files).push_back(std::filesystem::relative(e.path(), temp).string());
  // A folder is listed in no particular order; sorting lets a test compare the lists.
  std::sort(result.files.begin(), result.files.end());
  std::sort(result.folders.begin(), result.folders.end());
  result.output = plat::ReadWholeFile(log).value_or("");
  return result;
}

std::pair<size_t, size_t> ResidentPages(const void* data, size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // The start is rounded up and the end down, which leaves the pages wholly inside the range and
  // gives mincore the aligned address it needs. With pages of 4096, a start of 5000 and 10000
  // bytes, this runs from 8192 to 12288: one page.
  const std::uintptr_t from = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t to = (begin + bytes) & ~(page - 1);
  if (to <= from) return {0, 0};
  std::vector<unsigned char> in((to - from) / page);
  if (::mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return {0, 0};
  size_t resident = 0;
  // Only the lowest bit of each byte tells whether the page is in memory; the others are reserved.
  for (unsigned char c : in) resident += c & 1;
  return {resident, in.size()};
}

}  // namespace suitetest

namespace suitetest {

}  // namespace suitetest
