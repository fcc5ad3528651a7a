// The commands' integration fixture: mdgen's sample week served by suitesrv
// (today 2025-03-07) and laid out in the throw-away installation, whose
// business server is that suitesrv, and the sample MaCross script built once
// for the whole test suite. Test targets define SCRIPTC_PATH and
// MACROSS_SCRIPT.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/indicators.h"
#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "foundation/userdata.h"
#include "md_fixture.h"

// The lines of a command's output or of a written file.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of one CSV line.
inline std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  Str_Split(",", line, fields);
  return fields;
}

// A run of `program` whose strategy is the test "hold" module: the module
// trades at the first bar and then holds the run while the file `hold`
// exists. Once it holds, Ctrl-C; once the program says it is stopping, the
// strategy may go on. The exit status (-1 when the run never held) and
// standard error; standard output goes to `stdoutFd` (-1: inherited).
struct StoppedRun {
  int status = -1;
  std::string err;
};
inline StoppedRun RunHeldThenCtrlC(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& hold, int stdoutFd = -1) {
  StoppedRun result;
  std::ofstream(hold) << "1";
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) return result;
  plat::ProcessOptions options;
  options.stderrFd = err[1];
  options.stdoutFd = stdoutFd;
  ::setenv("BACKTEST_HOLD_FILE", hold.c_str(), 1);
  const auto p = plat::StartProcess(program, args, options);
  ::unsetenv("BACKTEST_HOLD_FILE");
  ::close(err[1]);
  const auto readAll = [&](const char* until) {
    char buffer[4096];
    for (ssize_t n; (until == nullptr || result.err.find(until) == std::string::npos) &&
                    (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
      result.err.append(buffer, static_cast<size_t>(n));
  };
  if (!p.ok()) {
    ::close(err[0]);
    return result;
  }
  const bool held = suitetest::WaitUntil(
      [&] { return std::filesystem::exists(hold + ".reached") || !plat::ProcessAlive(p.pid); },
      std::chrono::minutes(2));
  if (!held || !std::filesystem::exists(hold + ".reached")) {
    std::filesystem::remove(hold);
    plat::StopProcess(p.pid);
    readAll(nullptr);
    ::close(err[0]);
    return result;
  }
  ::kill(p.pid, SIGINT);
  readAll("stopping");
  std::filesystem::remove(hold);
  readAll(nullptr);
  ::close(err[0]);
  result.status = plat::WaitProcess(p.pid).value_or(-1);
  return result;
}

// The sample MaCross script (MACROSS_SCRIPT) built by scriptc (SCRIPTC_PATH)
// into a folder of its own (SampleMaCross: once a test program).
struct SampleMaCrossBuild {
  suitetest::TempDir dir;
  std::string error;  // what scriptc said when it did not build
  SampleMaCrossBuild() {
    const auto run =
        plat::RunProgramCaptured(SCRIPTC_PATH, {MACROSS_SCRIPT, "--class", "MaCross", "--out", dir.path(), "--build"});
    if (run.status != 0) error = run.out + run.err;
  }
  std::string Module() const { return dir.path() + "/MaCross.so"; }
};

inline const SampleMaCrossBuild& SampleMaCross() {
  static const SampleMaCrossBuild build;
  return build;
}

class SampleWeekTest : public MdTest {
 protected:
  // A fixture that adds to this checks HasFatalFailure() after calling it.
  void SetUp() override {
    ASSERT_TRUE(SampleMaCross().error.empty()) << SampleMaCross().error;
    MdTest::SetUp();
    suitetest::SuiteServer::Options options;
    options.extraArgs = {"--today", "20250307"};
    server.emplace(options);
    RunMdgen({"--server", server->dataDir()});
    RunMdgen({"--install", install.path()});
    if (HasFatalFailure()) return;
    // The installation's business server, as an installed terminal has it.
    install.write("config/config.ini",
                  "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(server->port("web")) + "\n");
    serverAddress = "127.0.0.1:" + std::to_string(server->port("history"));
    tickAddress = "127.0.0.1:" + std::to_string(server->port("tick"));
  }
  static std::string BuiltModule() { return SampleMaCross().Module(); }
  // The built MaCross in `user`'s indicator list, as the editor leaves a built
  // strategy (the module beside the user's catalogue, a row in it). The caller
  // checks HasFatalFailure() after it.
  void ListBuiltMaCross(const std::string& user) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(install.path()) / Path_GetUserFormulaDir(user);
    fs::create_directories(folder);
    fs::copy_file(BuiltModule(), folder / "MaCross.so", fs::copy_options::overwrite_existing);
    fs::create_directories(install / "system/formula/lib");
    if (!fs::exists(install / "system/formula/lib/formula.db")) {
      ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
    }
    const std::string catalogue = Path_GetUserFormulaDbPath(user);
    if (!fs::exists(install / catalogue)) {
      ASSERT_TRUE(ScriptDB::CreateCatalogue(catalogue));
    }
    ScriptDB db;
    ASSERT_TRUE(db.Open(catalogue));
    ASSERT_GT(db.AddFuncInfo("MaCross/3/MaCross/1///0/MaCross/-/1/", 5, "MaCross"), 0);
    db.Close();
    File_SetUpdatePolicyFlag(user);
  }

  // Stop the servers and point the commands and the installation at ports
  // that refuse for the rest of the test: the stopped servers' ports are free
  // again, and a server another test starts meanwhile could take one and
  // answer where this test expects a refusal.
  void StopServer() {
    server.reset();
    deadHistory.emplace();
    deadTick.emplace();
    serverAddress = "127.0.0.1:" + std::to_string(deadHistory->port());
    tickAddress = "127.0.0.1:" + std::to_string(deadTick->port());
    install.write("config/config.ini",
                  "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(deadServer.port()) + "\n");
    File_SetBusinessServer("127.0.0.1", std::to_string(deadServer.port()));
  }

  std::optional<suitetest::SuiteServer> server;
  std::string serverAddress, tickAddress;  // suitesrv's history and tick services
  std::optional<suitetest::RefusingLoopbackPort> deadHistory, deadTick;  // once stopped
};
