// The strategy generator from description to module: 1,000 descriptions
// read and generated into scripts by the generator object (as stratforge's
// headless road does), beside a plain loop writing texts of the same size,
// and apart the scripts written into their containers (each made durable);
// those scripts compiled by the formula compiler; 20 generated strategies
// built into modules by the build runner, 4 at a time, beside one build alone
// in the same run. Every description has parameters no earlier run used, so
// the module cache answers none of the builds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "buildrunner/build_runner.h"
#include "formula/scriptcc.h"
#include "foundation/pathutil.h"
#include "platform/installdir.h"
#include "stratforge/generator/auto_creat_indicator.h"

namespace fs = std::filesystem;
using namespace AUTO_CREAT_INDICATOR;

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The description of strategy i: MACD crossings with lengths of its own, a
// condition on the MACD bar for the short side, a time filter and two stop
// rules on every other one.
std::string Description(std::uint64_t i) {
  const std::uint64_t fast = 2 + i % 97, slow = fast + 3 + (i / 97) % 89, signal = 2 + (i / 7) % 13;
  const std::string call = "MACD 平滑异同移动平均线(" + std::to_string(fast) + "," + std::to_string(slow) + "," +
                           std::to_string(signal) + ")";
  std::string d = R"J({"options": {"openCloseVol": 1, "addPrice": 1, "marketPriceType": )J" +
                  std::to_string(i % 2) + R"J(, "usePreBar": 0, "nVar": 0, "tipType": 0, "nVar1": 0},
    "conditions": {"开多条件": [{"indicator": ")J" + call + R"J(", "condition": "DIF上穿DEA"}],
                   "平多条件": [{"indicator": ")J" + call + R"J(", "condition": "DIF下穿DEA"}],
                   "开空条件": [{"indicator": ")J" + call + R"J(", "condition": "MACD<-)J" + std::to_string(i % 5) + R"J("}],
                   "平空条件": [{"indicator": ")J" + call + R"J(", "condition": "MACD>0"}]})J";
  if (i % 2 == 0)
    d += R"J(, "timeFilters": ["[不交易时段]09:00:00至09:05:00"],
             "stopRules": ["固定止盈 100 跳 (按一手计算)", "移动平仓 8 跳 (按一手计算)"])J";
  return d + "}";
}

struct Setting {
  Setting() {
    plat::SetProgramDirOverride(SUITE_BUILT_DIR);
    scriptcc::SetLibraryDir(std::string(SUITE_BUILT_DIR) + "/system/formula/lib");
    fs::create_directories(folder);
  }
  ~Setting() { fs::remove_all(folder); }
  std::string folder = Path_GetUserTempDir() + "/bench-stratforge";
};

// The generator's steps for one description: read, applied to a fresh strategy, generated.
bool Generate(AutoCreatIndicator& gen, const std::string& text, const std::string& container, std::string& script) {
  StrategyDescription d;
  std::string error;
  if (!ParseStrategyDescription(text, d, error)) return false;
  gen.ResetPolicyData();
  gen.SetCurrentName("bench");
  gen.SetScriptPath(container);
  gen.ApplyDescription(d);
  if (gen.MakePolicyScript() != 1) return false;
  script = gen.LastScript();
  return true;
}

// The plain loop: a text of the script's lines written from pieces.
std::string PlainScript(std::uint64_t i, std::size_t size) {
  std::string out;
  out.reserve(size);
  const std::string n = std::to_string(i);
  while (out.size() < size) out += "Numeric V" + n + "_" + std::to_string(out.size()) + "(" + n + ");\r\n";
  return out;
}

void BM_GenerateScripts(benchmark::State& state) {
  Setting s;
  AutoCreatIndicator gen("");  // no user: the catalogue only, nothing of a user's made
  constexpr int kScripts = 1000;
  std::vector<std::string> texts;
  for (int i = 0; i < kScripts; ++i) texts.push_back(Description(i));
  double ours = 0, plain = 0, written = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kScripts; ++i) {
      std::string script;
      if (!Generate(gen, texts[i], s.folder + "/bench.qrx", script)) {
        state.SkipWithError("a description did not generate");
        return;
      }
      bytes += script.size();
    }
    ours = MsSince(start);
    const auto writeStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kScripts; ++i)
      if (!gen.WritePolicyScript("", gen.LastScript())) {
        state.SkipWithError("a container was not written");
        return;
      }
    written = MsSince(writeStart);
    const auto plainStart = std::chrono::steady_clock::now();
    std::size_t plainBytes = 0;
    for (int i = 0; i < kScripts; ++i) plainBytes += PlainScript(i, bytes / kScripts).size();
    benchmark::DoNotOptimize(plainBytes);
    plain = MsSince(plainStart);
    state.SetIterationTime(ours / 1000);
  }
  state.counters["scripts_per_s"] = kScripts / (ours / 1000);
  state.counters["written_per_s"] = kScripts / (written / 1000);
  state.counters["plain_ms"] = plain;
  state.counters["x_of_plain"] = plain > 0 ? ours / plain : 0;
  state.counters["script_bytes"] = static_cast<double>(bytes / kScripts);
}
BENCHMARK(BM_GenerateScripts)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_CompileScripts(benchmark::State& state) {
  Setting s;
  AutoCreatIndicator gen("");
  constexpr int kScripts = 1000;
  std::vector<std::string> scripts(kScripts);
  for (int i = 0; i < kScripts; ++i)
    if (!Generate(gen, Description(i), s.folder + "/bench.qrx", scripts[i])) {
      state.SkipWithError("a description did not generate");
      return;
    }
  double ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kScripts; ++i) {
      _QXsyntax_InParam in;
      in.strScript = scripts[i];
      in.strClassName = in.strFormulaName = "Bench_" + std::to_string(i);
      in.strFormulaChName = "bench";
      in.nKind = 0;
      in.nReturnType = 4;
      in.strEngineVer = "V1.1";
      _QXsyntax_OutParam out;
      if (QXSyntaxCompile(in, out) != 0) {
        state.SkipWithError("a generated script does not compile");
        return;
      }
      benchmark::DoNotOptimize(out.strCppCode.data());
    }
    ms = MsSince(start);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["scripts_per_s"] = kScripts / (ms / 1000);
}
BENCHMARK(BM_CompileScripts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Twenty strategies built 4 at a time, beside one built alone; each with
// lengths no run used before (the module cache answers none).
void BM_BuildTwenty(benchmark::State& state) {
  Setting s;
  AutoCreatIndicator gen("");
  std::mt19937_64 nonce(std::random_device{}());
  const auto sources = [&](std::uint64_t i, std::string& header, std::string& body) {
    std::string script;
    if (!Generate(gen, Description(i), s.folder + "/bench.qrx", script)) return false;
    _QXsyntax_InParam in;
    in.strScript = script;
    in.strClassName = in.strFormulaName = "Gen" + std::to_string(i);
    in.strFormulaChName = "bench";
    in.nReturnType = 4;
    in.strEngineVer = "V1.1";
    _QXsyntax_OutParam out;
    if (QXSyntaxCompile(in, out) != 0) return false;
    header = out.strHeadCode;
    body = out.strCppCode;
    return true;
  };
  double twenty = 0, one = 0;
  for (auto _ : state) {
    // Lengths unseen: a base far from the earlier runs'.
    const std::uint64_t base = 100000 + nonce() % 1000000000;
    struct Job {
      std::string cls, header, body;
      int result = -1;
    };
    std::vector<Job> jobs(21);
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      jobs[j].cls = "Gen" + std::to_string(base + j);
      if (!sources(base + j, jobs[j].header, jobs[j].body)) {
        state.SkipWithError("a generated strategy does not compile");
        return;
      }
    }
    const auto build = [&](Job& job) {
      std::string output;
      job.result = Formula_BuildModule(job.cls, job.header, job.body, s.folder, output);
    };
    const auto oneStart = std::chrono::steady_clock::now();
    build(jobs[20]);
    one = MsSince(oneStart);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
      workers.emplace_back([&, w] {
        for (int j = w; j < 20; j += 4) build(jobs[j]);
      });
    for (std::thread& t : workers) t.join();
    twenty = MsSince(start);
    for (const Job& job : jobs)
      if (job.result != FORMULA_BUILD_OK) {
        state.SkipWithError("a module did not build");
        return;
      }
    state.SetIterationTime(twenty / 1000);
    for (const auto& e : fs::directory_iterator(s.folder))
      if (e.path().extension() == ".so") fs::remove(e.path());
  }
  state.counters["twenty_ms"] = twenty;
  state.counters["one_ms"] = one;
  state.counters["x_of_one"] = one > 0 ? twenty / one : 0;
}
BENCHMARK(BM_BuildTwenty)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

}  // namespace
