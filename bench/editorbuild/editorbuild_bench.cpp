// The editor's F5 on the sample strategy MaCross: the strategy document saves
// the text, compiles it, builds the module with the installation's toolchain,
// moves it into the user's folder and writes the log and the reload flag. A
// changed strategy (a constant edited each run, so no cached module answers)
// and an unchanged one; `own_median_ms` is what the document adds to the
// compiler and the build runner (the script-to-module stage that bench/compile
// times alone). And the syntax check of a generated 10,000-line script.
// BM_F5InTheEditorProgram drives the real scriptstudio with --drive: five F5
// of a changed MaCross (a digit typed into a constant each run), then five
// unchanged, each from the key to "编译成功!" as the editor logs it, with the
// longest gap of the window thread's 20 ms pulse during the build.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <regex>

#include "buildrunner/build_runner.h"
#include "documents/formula_store.h"
#include "documents/strategy_container.h"
#include "documents/strategy_document.h"
#include "foundation/pathutil.h"
#include "foundation/scriptdb.h"
#include "platform/fileio.h"
#include "localsuite/terminal_setup.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "formula/scriptcc.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class QuietPrompts : public StrategyPrompts {
 public:
  void ShowMessage(const std::string&) override {}
  Answer AskYesNoCancel(const std::string&) override { return Answer::No; }
  std::string AskSavePath(const std::string&, const std::string&) override { return {}; }
  bool AskNewStrategy(std::string& name, int& kind, std::string&) override {
    name = "均线交叉";
    kind = 4;
    return true;
  }
  bool AskPassword(const std::string&, std::string&) override { return false; }
  bool AskChangePassword(std::string&, std::string&) override { return false; }
};

class TextView : public StrategyView {
 public:
  void SetText(const std::string& t) override { text = t; }
  std::size_t GetLength() override { return text.size(); }
  std::string GetText() override { return text; }
  void EmptyUndoBuffer() override {}
  std::string text;
};

class NoHost : public StrategyDocumentHost {
 public:
  bool ActivateOpenView(const std::string&) override { return false; }
  void AddOpenedFile(const std::string&) override {}
  bool StartProgram(const std::string&, const std::string&) override { return false; }
  int OpenProgram(const std::string&, const std::string&, const std::string&) override { return 0; }
  void OpenBuildLog(const std::string&) override {}
};

// A throw-away installation with a copy of the built toolchain, the
// catalogues and one user strategy open in a document.
struct Editor {
  std::string root;
  QuietPrompts prompts;
  FuncInfoCatalog descriptors;
  FormulaStore store{prompts, descriptors, "bench"};
  TextView view;
  NoHost host;
  StrategyDocument doc{store, view, prompts, host};
  double compilerMs = 0, runnerMs = 0;

  bool Open() {
    std::string pattern = Path_GetUserTempDir() + "/bench-editorbuild-XXXXXX";
    if (!::mkdtemp(pattern.data())) return false;
    root = pattern;
    const std::string suite = SUITE_BUILT_DIR;
    std::error_code ec;
    for (const char* d : {"config", "system/error", "resource/Template", "system/formula/lib"}) {
      fs::create_directories(root + "/" + d, ec);
    }
    fs::copy_file(suite + "/buildpipe", root + "/buildpipe", ec);
    fs::copy(suite + "/system/formula/include", root + "/system/formula/include", fs::copy_options::recursive, ec);
    fs::copy(suite + "/system/formula/template", root + "/system/formula/template", fs::copy_options::recursive, ec);
    for (const char* lib : {"libformula_runtime.a", "libplatform.a"}) {
      fs::copy_file(suite + "/system/formula/lib/" + lib, root + "/system/formula/lib/" + lib, ec);
    }
    plat::SetProgramDirOverride(root);
    scriptcc::SetLibraryDir(suite + "/system/formula/lib");
    if (!ScriptDB::CreateCatalogue("resource/Template/userformula.db") ||
        !ScriptDB::CreateCatalogue("system/formula/lib/formula.db") || !store.Script_OpenFormulaDbs() ||
        !doc.OnNewDocument()) {
      return false;
    }
    store.SetCompiler([this](const _QXsyntax_InParam& in, _QXsyntax_OutParam& out) {
      const auto start = Clock::now();
      const int rc = QXSyntaxCompile(in, out);
      compilerMs += MsSince(start);
      return rc;
    });
    doc.SetBuildRunner([this](int kind, const std::string& module, const std::string& folder, std::string& output) {
      const auto start = Clock::now();
      const int rc = Formula_VC_Compile(kind, module, folder, output);
      runnerMs += MsSince(start);
      return rc;
    });
    return true;
  }
  ~Editor() {
    store.Script_CloseFormulaDbs();
    plat::SetProgramDirOverride("");
    scriptcc::SetLibraryDir("");
    if (!root.empty()) fs::remove_all(root);
  }
  // One F5 on the window thread; false when it did not build.
  bool F5() {
    bool ok = false;
    doc.OnCompilePolicy(
        [](std::function<void()> job, std::function<void()> done) {
          job();
          done();
        },
        [&](const BuildReport& r) { ok = r.ok; });
    return ok;
  }
};

std::string SampleScript() {
  return plat::ReadWholeFile(std::string(SUITE_BUILT_DIR) + "/system/formula/sample/MaCross.txt").value_or("");
}

// F5 five times; `next` gives each run's text.
template <typename Next>
void F5Runs(benchmark::State& state, Next next) {
  Editor editor;
  const std::string script = SampleScript();
  if (script.empty() || !editor.Open()) {
    state.SkipWithError("no installation to build in");
    return;
  }
  std::vector<double> totals, owns;
  for (auto _ : state) {
    editor.view.text = next(script);
    editor.compilerMs = editor.runnerMs = 0;
    const auto start = Clock::now();
    if (!editor.F5()) {
      state.SkipWithError("the strategy did not build");
      break;
    }
    const double total = MsSince(start);
    state.SetIterationTime(total / 1000);
    totals.push_back(total);
    owns.push_back(total - editor.compilerMs - editor.runnerMs);
  }
  state.counters["f5_median_ms"] = Median(totals);
  state.counters["own_median_ms"] = Median(owns);
}

void BM_F5ChangedStrategy(benchmark::State& state) {
  std::mt19937_64 nonce(std::random_device{}());
  F5Runs(state, [&nonce](const std::string& script) {
    std::string changed = script;
    const std::string from = "Lots(1)";
    const auto at = changed.find(from);
    if (at != std::string::npos) changed.replace(at, from.size(), "Lots(" + std::to_string(nonce() % 1000000000 + 2) + ")");
    return changed;
  });
}
BENCHMARK(BM_F5ChangedStrategy)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The same text each time: after the first build the module cache answers.
void BM_F5UnchangedStrategy(benchmark::State& state) {
  F5Runs(state, [](const std::string& script) { return script; });
}
BENCHMARK(BM_F5UnchangedStrategy)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The syntax check of a generated script of 10,000 lines.
void BM_CheckTenThousandLines(benchmark::State& state) {
  Editor editor;
  if (!editor.Open()) {
    state.SkipWithError("no installation");
    return;
  }
  std::string script = "Vars\n  Numeric a;\nBegin\n";
  for (int i = 0; i < 9996; ++i) script += "  a = a + Close * " + std::to_string(i % 97) + ";\n";
  script += "End\n";
  std::vector<double> times;
  for (auto _ : state) {
    bool ok = false;
    const auto start = Clock::now();
    editor.doc.CheckSyntax(
        script,
        [](std::function<void()> job, std::function<void()> done) {
          job();
          done();
        },
        [&](const BuildReport& r) { ok = r.ok; });
    const double ms = MsSince(start);
    state.SetIterationTime(ms / 1000);
    if (!ok) {
      state.SkipWithError("the script does not check");
      break;
    }
    times.push_back(ms);
  }
  state.counters["check_median_ms"] = Median(times);
}
BENCHMARK(BM_CheckTenThousandLines)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// What the editor logged of its builds: the time of each, the window
// thread's longest gap during each, in build order.
struct EditorBuilds {
  std::vector<double> ms, gapMs;
  std::string error;
};

EditorBuilds DriveTheEditor(int changed, int unchanged) {
  EditorBuilds builds;
  std::string pattern = Path_GetUserTempDir() + "/bench-editorprogram-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {{}, {}, "no temporary folder"};
  const std::string root = pattern;
  const std::string install = root + "/suite";
  struct Cleanup {
    std::string root;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } cleanup{root};
  std::string error;
  if (!localsuite::LayOutTerminal(SUITE_BUILT_DIR, install, &error)) return {{}, {}, error};
  // MaCross of user "bench": its catalogue row and its container.
  const std::string user = install + "/system/user/bench";
  std::error_code ec;
  fs::create_directories(user, ec);
  fs::copy_file(install + "/resource/Template/userformula.db", user + "/userformula.db", ec);
  sqlite3* db = nullptr;
  bool registered = sqlite3_open((user + "/userformula.db").c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, "insert into Function values('MaCross',4,'MaCross.qrx',0,'','',4,'MaCross','','',"
                                     "'',5,0,'')",
                                 nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  if (!registered || StrategyContainer::Write(user + "/MaCross.qrx", SampleScript(), "") != kContainerOk)
    return {{}, {}, "MaCross cannot be registered"};
  // The caret before the ")" of "  Numeric Lots(1);" (line 22): each changed
  // build types a digit there first.
  std::string steps = "wait-window CMainFrame 60000\n";
  for (int i = 0; i < 21; ++i) steps += "key Down\n";
  steps += "key End\nkey Left\nkey Left\n";
  for (int i = 1; i <= changed + unchanged; ++i) {
    if (i <= changed) steps += "type codeView " + std::to_string(i % 10) + "\n";
    steps += "answer ok 编译成功!\nkey F5\nwait-log 第" + std::to_string(i) + "次编译 120000\n";
  }
  steps += "close CMainFrame\n";
  const std::string drive = root + "/f5.drive";
  if (!plat::WriteFileAtomic(drive, steps) || ::chmod(drive.c_str(), 0600) != 0) return {{}, {}, "no drive file"};
  // A runtime folder of its own: no other editor of the user is in the way.
  const std::string runtime = root + "/runtime";
  fs::create_directories(runtime, ec);
  ::chmod(runtime.c_str(), 0700);
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept = oldRuntime ? oldRuntime : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const plat::ProgramRun run = plat::RunProgramCaptured(
      install + "/scriptstudio", {"--drive", drive, "bench|127.0.0.1|1883|127.0.0.1|9010|MaCross"});
  if (oldRuntime) ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1); else ::unsetenv("XDG_RUNTIME_DIR");
  if (run.status != 0) return {{}, {}, "scriptstudio ended with " + std::to_string(run.status) + ": " + run.err};
  const std::string log = plat::ReadWholeFile(install + "/system/error/script.txt").value_or("");
  const std::regex line("第([0-9]+)次编译 MaCross 用时 ([0-9]+) ms 窗口最长间隔 ([0-9]+) ms");
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
    builds.ms.push_back(std::stod((*it)[2]));
    builds.gapMs.push_back(std::stod((*it)[3]));
  }
  if (static_cast<int>(builds.ms.size()) != changed + unchanged) builds.error = "the editor logged too few builds";
  if (run.err.find("编译成功!") != std::string::npos || log.find("prompt answered ok: MaCross: 编译成功!") == std::string::npos)
    builds.error = "a build did not succeed: " + run.err;
  return builds;
}

void BM_F5InTheEditorProgram(benchmark::State& state) {
  constexpr int kRuns = 5;
  for (auto _ : state) {
    const EditorBuilds builds = DriveTheEditor(kRuns, kRuns);
    if (!builds.error.empty()) {
      state.SkipWithError(builds.error.c_str());
      break;
    }
    const std::vector<double> changed(builds.ms.begin(), builds.ms.begin() + kRuns);
    const std::vector<double> unchanged(builds.ms.begin() + kRuns, builds.ms.end());
    state.SetIterationTime(Median(changed) / 1000);
    state.counters["changed_median_ms"] = Median(changed);
    state.counters["unchanged_median_ms"] = Median(unchanged);
    state.counters["changed_longest_gap_ms"] = *std::max_element(builds.gapMs.begin(), builds.gapMs.begin() + kRuns);
    state.counters["unchanged_longest_gap_ms"] = *std::max_element(builds.gapMs.begin() + kRuns, builds.gapMs.end());
  }
}
BENCHMARK(BM_F5InTheEditorProgram)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
