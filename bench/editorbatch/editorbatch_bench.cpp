// The editor's batch compile (Ctrl+Shift+M) of 20 generated strategies, each
// changed since its last build (a constant of this run in every one, so no
// cached module answers), against the document's F5 of one changed strategy
// of the same kind in the same run: `batch_ms` is the whole batch (compile,
// build, move and package of all 20), `limit_ms` 20 F5 plus 2 s, `f5_median_ms`
// the median of five F5. The batch may wait for nothing but its builds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "buildrunner/build_runner.h"
#include "documents/formula_store.h"
#include "documents/strategy_container.h"
#include "documents/strategy_document.h"
#include "editor/shell/batch_compile.h"
#include "foundation/install.h"
#include "foundation/pathutil.h"
#include "foundation/scriptdb.h"
#include "platform/installdir.h"
#include "formula/scriptcc.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
// The package check in the timed loop names the last strategy literally as 批量19, which is this
// count minus one, so the two must change together.
constexpr int kStrategies = 20;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Answers each prompt at once so that no build waits for a user. The shown messages are kept
// because the batch's success is judged by them.
class Quiet : public StrategyPrompts {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  Answer AskYesNoCancel(const std::string&) override { return Answer::No; }
  std::string AskSavePath(const std::string&, const std::string&) override { return {}; }
  // The name must match the one passed to Script_DeleteFormula below, and kind 3 equals the type
  // of the batch rows, which keeps the F5 baseline comparable.
  bool AskNewStrategy(std::string& name, int& kind, std::string&) override {
    name = "单个策略";
    kind = 3;
    return true;
  }
  bool AskPassword(const std::string&, std::string&) override { return false; }
  bool AskChangePassword(std::string&, std::string&) override { return false; }
  std::vector<std::string> messages;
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

// Seeded once per process; later calls continue the same sequence, so the F5 texts and the batch
// texts draw from one stream.
std::mt19937_64& Nonce() {
  static std::mt19937_64 nonce(std::random_device{}());
  return nonce;
}

// The remainder is 0 to 999999999, so N runs from 2 to 1000000001: a draw of 3000000005 gives
// Numeric N(7).
std::string Script() {
  return "Params\n  Numeric N(" + std::to_string(Nonce()() % 1000000000 + 2) +
         ");\nVars\n  NumericSeries A;\nBegin\n  A = Average(Close, N);\n  PlotNumeric(\"A\", A);\nEnd\n";
}

// A throw-away installation with a copy of the built toolchain.
struct Installation {
  std::string root;
  bool Make() {
    std::string pattern = Path_GetUserTempDir() + "/bench-editorbatch-XXXXXX";
    // mkdtemp replaces the X's in place, hence the writable string. On failure root stays empty
    // and the destructor removes nothing.
    if (!::mkdtemp(pattern.data())) return false;
    root = pattern;
    const std::string suite = SUITE_BUILT_DIR;
    std::error_code ec;
    // copy_file does not create parent folders, so these have to exist before the copies below.
    for (const char* d : {"config", "system/error", "resource/Template", "system/formula/lib"})
      fs::create_directories(root + "/" + d, ec);
    fs::copy_file(suite + "/buildpipe", root + "/buildpipe", ec);
    fs::copy(suite + "/system/formula/include", root + "/system/formula/include", fs::copy_options::recursive, ec);
    fs::copy(suite + "/system/formula/template", root + "/system/formula/template", fs::copy_options::recursive, ec);
    for (const char* lib : {"libformula_runtime.a", "libplatform.a"})
      fs::copy_file(suite + "/system/formula/lib/" + lib, root + "/system/formula/lib/" + lib, ec);
    plat::SetProgramDirOverride(root);
    scriptcc::SetLibraryDir(suite + "/system/formula/lib");
    return ScriptDB::CreateCatalogue("resource/Template/userformula.db") &&
           ScriptDB::CreateCatalogue("system/formula/lib/formula.db");
  }
  ~Installation() {
    plat::SetProgramDirOverride("");
    scriptcc::SetLibraryDir("");
    if (!root.empty()) fs::remove_all(root);
  }
};

void BM_BatchOfTwentyChangedStrategies(benchmark::State& state) {
  // Declared first and so destroyed last: the document and the store are gone before the folder is
  // removed.
  Installation install;
  Quiet prompts;
  FuncInfoCatalog descriptors;
  FormulaStore store{prompts, descriptors, "bench"};
  TextView view;
  NoHost host;
  StrategyDocument doc{store, view, prompts, host};
  // The order matters: the folder and catalogues are made first, then the store opens its
  // databases, then the document creates its strategy.
  if (!install.Make() || !store.Script_OpenFormulaDbs() || !doc.OnNewDocument()) {
    state.SkipWithError("no installation to build in");
    return;
  }
  // The baseline: five F5 of the document's strategy, changed each time.
  std::vector<double> f5;
  for (int i = 0; i < 5; ++i) {
    view.text = Script();
    bool ok = false;
    const auto start = Clock::now();
    // Job and done run inline on this thread, so the build's time falls inside the measured span.
    // Without a good report ok stays false and the run is skipped.
    doc.OnCompilePolicy([](std::function<void()> job, std::function<void()> done) { job(), done(); },
                        [&](const BuildReport& r) { ok = r.ok; });
    if (!ok) {
      state.SkipWithError("the single strategy did not build");
      return;
    }
    f5.push_back(MsSince(start));
  }
  // Sorted so that f5[2], the middle of five, is the median used in the counters.
  std::sort(f5.begin(), f5.end());
  // The document's own strategy stays out of the batch.
  store.Script_DeleteFormula("单个策略");
  for (int i = 0; i < kStrategies; ++i) {
    ScriptFuncInfo row;
    // The names tie three places together: for i = 19 the row is Batch19, its container is
    // Batch19.qrx, and the package is looked for under the display name, 批量19.cz.
    row.funcname = row.filename = "Batch" + std::to_string(i);
    row.displayname = "批量" + std::to_string(i);
    row.type = 3;
    row.returnType = 4;
    row.sub_type = 5;
    store.UserFormulaDb().InsertFuncInfo(row);
  }
  double batch = 0;
  for (auto _ : state) {
    // Fresh texts are written before the clock starts, so this disk work is not counted.
    for (int i = 0; i < kStrategies; ++i)
      StrategyContainer::Write(install.root + "/system/user/bench/Batch" + std::to_string(i) + ".qrx", Script(), "");
    // Earlier messages would break the comparison below, which accepts exactly one message.
    prompts.messages.clear();
    const auto start = Clock::now();
    const bool done = Batch_CompileAll(store, prompts, {});
    batch = MsSince(start);
    state.SetIterationTime(batch / 1000);
    // Success needs the return value, the single success message and the last strategy's package
    // on disk.
    if (!done || prompts.messages != std::vector<std::string>{"全部编译成功!"} ||
        !fs::exists(install.root + "/export/batch/批量19.cz")) {
      state.SkipWithError("the batch did not build every strategy");
      return;
    }
  }
  state.counters["batch_ms"] = batch;
  state.counters["f5_median_ms"] = f5[2];
  // Only reported, not enforced here. With a median of 500 ms the limit is 12000 ms, and a batch
  // of 8000 ms gives batch_per_f5 0.8.
  state.counters["limit_ms"] = kStrategies * f5[2] + 2000;
  state.counters["batch_per_f5"] = batch / (kStrategies * f5[2]);
  store.Script_CloseFormulaDbs();
}
// Manual time makes the reported figure the span around Batch_CompileAll alone, without the
// container writes or the checks.
BENCHMARK(BM_BatchOfTwentyChangedStrategies)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
