// Fixtures shared by the suite's tests.
//
// A test that writes files makes them in a TempInstallDir or a TempDir, never
// in build/tests: CI runs a fresh clone, and every test passes alone, in any
// order and in one process with the others (build/tests/X --gtest_shuffle).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace suitetest {

// A throw-away installation folder: created empty (with "config/" and
// "system/error/"), made the program folder of this process for its lifetime,
// removed with everything in it afterwards. One made while another lives
// gives the program folder back to the outer one when it goes.
class TempInstallDir {
 public:
  TempInstallDir();
  ~TempInstallDir();
  TempInstallDir(const TempInstallDir&) = delete;
  TempInstallDir& operator=(const TempInstallDir&) = delete;

  // Folder without a trailing '/'.
  const std::string& path() const { return m_path; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

  // Write a file below the folder (parents created).
  void write(const std::string& relative, const std::string& content) const;
  // The file's text, with the log lines the process still queues (logqueue.h).
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::string m_path;
  std::string m_previous;  // the program folder this one replaced ("" for the real one)
};

// A fresh empty temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// Sets an environment variable (unsets it for a null value) for the scope of
// the object, then restores what it was. Child processes started meanwhile
// inherit it. Made while no other thread reads the environment.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_before;
};

// The suite's runtime folder (XDG_RUNTIME_DIR) made the test's own, below
// `root`, for the scope of the object: the single-instance locks and notice
// sockets of the programs the test starts meet no other test's (a close sent
// to "Lumora-demo" reaches this test's editor, never another's).
class PrivateRuntimeDir {
 public:
  explicit PrivateRuntimeDir(const std::string& root);
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  ScopedEnv m_env;
};

// Poll `done` every few milliseconds until it is true or `limit` passed.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// A program stopped while it builds: started with TMPDIR set to `temp` (and
// no XDG_RUNTIME_DIR, so the user's temporary folder of the suite is under
// `temp`), its standard output and error in `temp` + ".log", and sent
// `signal` once a C++ compiler (cc1plus) runs below it.
struct StoppedBuild {
  bool compiled = false;      // a compiler ran before the program ended (else no signal was sent)
  std::optional<int> status;  // the program's exit status; nothing when it had not ended 30 s on (then killed)
  std::string left;           // the processes below it still running once it ended (killed then), by name
  std::vector<std::string> files;    // every file left below `temp`, relative to it, sorted
  std::vector<std::string> folders;  // every folder left below `temp`, likewise
  std::string output;         // what the program printed
  // Nothing of the build is left once it ended: no process, no file, and no
  // folder but the suite's user temporary folder with its "bin" and
  // "module-cache"; else what is left, in words (for a failed check).
  std::string Leftovers() const;
};
StoppedBuild StopWhileCompiling(const std::string& program, const std::vector<std::string>& args,
                                const std::string& temp, int signal);

// The installation folder laid out by the build (the environment variable
// SUITE_DIR overrides it).
std::string BuiltSuiteDir();

// Puts a built program or library the test only runs or loads at `to`: a
// hard link where both folders share a file system (the tests lay out many
// installations at once; each copy of the terminal is a hundred megabytes),
// else a copy. Never for a file the test writes to afterwards: a link shares
// the built file.
void PlaceBuilt(const std::filesystem::path& from, const std::filesystem::path& to);

// Of the whole pages of [data, data + bytes): how many are in memory, and
// their number ({0, 0} when the kernel cannot tell).
std::pair<size_t, size_t> ResidentPages(const void* data, size_t bytes);

}  // namespace suitetest
