// What the tests that run the real scriptstudio as a child share: a
// throw-away installation laid out as the terminal's (the editor, the
// compiler's library, the spawn tool, the catalogues and the toolchain),
// user strategies registered in a user's catalogue with their containers,
// drive files, and the editor's log.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/strategy_container.h"
#include "localsuite/terminal_setup.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace editortest {

namespace fs = std::filesystem;

// Writes a file readable by its owner only (a drive file).
inline std::string WritePrivate(const std::string& path, const std::string& text) {
  EXPECT_TRUE(plat::WriteFileAtomic(path, text));
  ::chmod(path.c_str(), 0600);
  return path;
}

class EditorInstall {
 public:
  EditorInstall() {
    install = root.path() + "/suite";
    std::filesystem::create_directories(SCREENSHOT_DIR);
    std::string error;
    EXPECT_TRUE(localsuite::LayOutTerminal(suitetest::BuiltSuiteDir(), install, &error)) << error;
  }

  std::string Program() const { return (install / "scriptstudio").string(); }
  fs::path UserDir(const std::string& user) const { return install / "system/user" / user; }
  fs::path Container(const std::string& user, const std::string& formula) const {
    return UserDir(user) / (formula + ".qrx");
  }

  // The user strategy `display` (formula name `formula`, kind 3 or 4) in the
  // user's catalogue (made from the installation's template) with `text` in
  // its container.
  void AddStrategy(const std::string& user, const std::string& display, const std::string& formula,
                   const std::string& text, int kind = 4) {
    const fs::path dir = UserDir(user);
    fs::create_directories(dir);
    if (!fs::exists(dir / "userformula.db"))
      fs::copy_file(install / "resource/Template/userformula.db", dir / "userformula.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "userformula.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "insert into Function values(?,?,?,0,'','',4,?,'','','',5,0,'')", -1, &insert,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(insert, 1, formula.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, kind);
    sqlite3_bind_text(insert, 3, (formula + ".qrx").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, display.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(insert);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_DONE);
    ASSERT_EQ(StrategyContainer::Write(Container(user, formula).string(), text, ""), kContainerOk);
  }

  // The rows of the user's catalogue with that display name.
  int CatalogueRows(const std::string& user, const std::string& display) const {
    sqlite3* db = nullptr;
    if (sqlite3_open((UserDir(user) / "userformula.db").c_str(), &db) != SQLITE_OK) return -1;
    sqlite3_stmt* query = nullptr;
    int rows = -1;
    if (sqlite3_prepare_v2(db, "select count(*) from Function where displayname = ?", -1, &query, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(query, 1, display.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(query) == SQLITE_ROW) rows = sqlite3_column_int(query, 0);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
  }

  std::string ReadContainer(const std::string& user, const std::string& formula) const {
    std::string text, password;
    return StrategyContainer::Read(Container(user, formula).string(), text, password) ? text : "<unreadable>";
  }

  std::string Drive(const std::string& name, const std::string& steps) const {
    return WritePrivate(root.path() + "/" + name + ".drive", steps);
  }

  // Runs the editor to its end with these arguments.
  plat::ProgramRun Run(const std::vector<std::string>& args) const { return plat::RunProgramCaptured(Program(), args); }

  // A start that runs on while the test works: its standard streams go to
  // files of the test's folder.
  struct Child {
    pid_t pid = -1;
    std::string out, err;
  };
  Child Start(const std::vector<std::string>& args, const std::string& name) const {
    Child child;
    child.out = root.path() + "/" + name + ".out";
    child.err = root.path() + "/" + name + ".err";
    const int ofd = ::open(child.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int efd = ::open(child.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    plat::ProcessOptions options;
    options.stdoutFd = ofd;
    options.stderrFd = efd;
    const plat::SpawnResult started = plat::StartProcess(Program(), args, options);
    ::close(ofd);
    ::close(efd);
    EXPECT_TRUE(started.ok());
    child.pid = started.pid;
    return child;
  }
  // Its exit status once it ended (-1 after `limit`, when it is stopped).
  static int Wait(const Child& child, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const std::optional<int> status = plat::WaitProcess(child.pid, limit);
    if (status) return *status;
    plat::StopProcess(child.pid);
    return -1;
  }
  static std::string Read(const std::string& path) { return plat::ReadWholeFile(path).value_or(""); }

  // True once the log holds `text`.
  bool WaitForLog(const std::string& text, int limitMs = 30000) const {
    return suitetest::WaitUntil([&] { return Log().find(text) != std::string::npos; },
                                std::chrono::milliseconds(limitMs));
  }

  // The editor's log of its last start.
  std::string Log() const { return plat::ReadWholeFile((install / "system/error/script.txt").string()).value_or(""); }

  suitetest::TempDir root;
  // The editor's single-instance lock and notice socket are this test's own.
  suitetest::PrivateRuntimeDir runtime{root.path()};
  fs::path install;
};

inline std::string SampleScript() {
  return plat::ReadWholeFile(suitetest::BuiltSuiteDir() + "/system/formula/sample/MaCross.txt").value_or("");
}

// The launch argument the terminal passes for `user`, with a sixth field when
// a strategy is named (its blanks as "&&&").
inline std::string LaunchArgument(const std::string& user, const std::string& strategy = "") {
  std::string arg = user + "|127.0.0.1|1883|127.0.0.1|9010";
  if (!strategy.empty()) {
    std::string field;
    for (const char c : strategy) field += c == ' ' ? std::string("&&&") : std::string(1, c);
    arg += "|" + field;
  }
  return arg;
}

}  // namespace editortest
