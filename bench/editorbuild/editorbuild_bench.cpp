// The editor's F5 on the sample strategy MaCross: the strategy document saves
// the text, compiles it, builds the module with the installation's toolchain,
// moves it into the user's folder and writes the log and the reload flag. A
// changed strategy (a constant edited each run, so no cached module answers)
// and an unchanged one; `own_median_ms` is what the document adds to the
// compiler and the build runner (the script-to-module stage that bench/compile
// times alone). And the syntax check of a generated 10,000-line script.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "buildrunner/build_runner.h"
#include "documents/formula_store.h"
#include "documents/strategy_document.h"
#include "foundation/pathutil.h"
#include "foundation/scriptdb.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "scriptcc/scriptcc.h"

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

}  // namespace
