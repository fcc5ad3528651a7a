// From script to loadable module: the sample strategy script compiled into
// C++ by the formula compiler, then built into a formula module by the build
// runner with the installation's toolchain (g++), then loaded; beside every
// build, in the same iteration, the same compiler compiling a plain C++ file
// of the generated class's size at -O2 without a cache (the baseline that
// shows the machine's load: `plain_median_ms`, `x_of_plain`). And the
// compiler alone on scripts that grow: 1,000 and 3,000 nested If blocks, 1 MB
// of Chinese keywords (time grows in proportion to the script), and 20,000
// levels of parentheses, "!", If or While that end in the nesting error.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <fstream>
#include <sstream>

#include "buildrunner/build_runner.h"
#include "foundation/pathutil.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "formula/scriptcc.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) { return plat::ReadWholeFile(path).value_or(""); }

bool CompileScript(const std::string& script, const std::string& folder) {
  _QXsyntax_InParam in;
  in.strScript = script;
  in.strClassName = "MaCross";
  in.strFormulaName = "MaCross";
  in.strFormulaChName = "MaCross";
  in.nKind = 2;
  in.strEngineVer = "V1.1";
  _QXsyntax_OutParam out;
  if (QXSyntaxCompile(in, out) != 0) return false;
  std::ofstream(folder + "/MaCross.h") << out.strHeadCode;
  std::ofstream(folder + "/MaCross.cpp") << out.strCppCode;
  return true;
}

// One build of the script into a module in a fresh folder, then a load.
bool BuildAndLoad(benchmark::State& state, const std::string& script, const std::string& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  if (!CompileScript(script, folder)) {
    state.SkipWithError("the sample script does not compile");
    return false;
  }
  std::string output;
  if (Formula_VC_Compile(FORMULA_BUILD_DLL, "MaCross", folder, output) != FORMULA_BUILD_OK ||
      !fs::exists(folder + "/MaCross.so")) {
    state.SkipWithError("the module did not build");
    return false;
  }
  void* handle = dlopen((folder + "/MaCross.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle || !dlsym(handle, "CreateFormula")) {
    state.SkipWithError("the module does not load");
    return false;
  }
  dlclose(handle);
  return true;
}

std::string SampleScript() {
  plat::SetProgramDirOverride(SUITE_BUILT_DIR);
  scriptcc::SetLibraryDir(std::string(SUITE_BUILT_DIR) + "/system/formula/lib");
  return ReadFile(std::string(SUITE_BUILT_DIR) + "/system/formula/sample/MaCross.txt");
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A plain C++ file of at least `bytes` bytes: small loops over a vector, the
// kind of code a strategy is, with none of the run-time's headers.
std::string PlainSource(size_t bytes) {
  std::string text = "#include <cmath>\n#include <vector>\n";
  for (int i = 0; text.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    text += "double Plain" + n + "(const std::vector<double>& v, double k) {\n  double s = 0;\n"
            "  for (size_t i = 0; i < v.size(); ++i) s += std::fabs(v[i] * k - " + n + ".5);\n"
            "  return v.empty() ? 0 : s / static_cast<double>(v.size());\n}\n";
  }
  return text;
}

// The baseline beside the builds: one compile of the plain file by the
// toolchain's compiler.
struct PlainCompile {
  std::string source;
  std::string object;

  PlainCompile(const std::string& folder, size_t bytes) : source(folder + "/plain.cpp"), object(folder + "/plain.o") {
    fs::create_directories(folder);
    std::ofstream(source) << PlainSource(bytes);
  }
  // Milliseconds of one compile, or a negative value when it failed.
  double Run() const {
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    const int rc = plat::RunProgram(FORMULA_CXX_PATH, {"-std=c++20", "-O2", "-c", source, "-o", object}, output, true);
    return rc == 0 ? MsSince(start) : -1;
  }
};

// Bytes of the class the sample script compiles to (header and source).
size_t GeneratedBytes(const std::string& script, const std::string& folder) {
  fs::create_directories(folder);
  if (!CompileScript(script, folder)) return 0;
  return static_cast<size_t>(fs::file_size(folder + "/MaCross.h") + fs::file_size(folder + "/MaCross.cpp"));
}

// Builds `next()` into a module each iteration, then compiles the plain file
// of the same size; the iteration's time is the build's. Reports the medians
// of both and their ratio.
template <typename NextScript>
void BuildsBesidePlain(benchmark::State& state, const std::string& folder, NextScript next) {
  const std::string script = SampleScript();
  const PlainCompile plain(folder + "-plain", GeneratedBytes(script, folder + "-plain"));
  std::vector<double> builds, plains;
  for (auto _ : state) {
    const std::string text = next(script);
    const auto start = std::chrono::steady_clock::now();
    if (!BuildAndLoad(state, text, folder)) break;
    const double buildMs = MsSince(start);
    state.SetIterationTime(buildMs / 1000);
    const double plainMs = plain.Run();
    if (plainMs < 0) {
      state.SkipWithError("the plain file does not compile");
      break;
    }
    builds.push_back(buildMs);
    plains.push_back(plainMs);
  }
  state.counters["build_median_ms"] = Median(builds);
  state.counters["plain_median_ms"] = Median(plains);
  state.counters["x_of_plain"] = Median(plains) > 0 ? Median(builds) / Median(plains) : 0;
  fs::remove_all(folder);
  fs::remove_all(folder + "-plain");
}

// The same script built again (warm: the user's module cache holds its module
// after the first build, which is left out of the figure).
void BM_ScriptToModule(benchmark::State& state) {
  const std::string folder = Path_GetUserTempDir() + "/bench-compile";
  if (!BuildAndLoad(state, SampleScript(), folder)) return;
  BuildsBesidePlain(state, folder, [](const std::string& script) { return script; });
}
BENCHMARK(BM_ScriptToModule)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// A script changed before every build (a parameter default no build has seen
// before), so the compiler runs each time: the precompiled run-time headers
// and the run-time library's own compiled code are all that is saved.
void BM_ChangedScriptToModule(benchmark::State& state) {
  std::mt19937_64 nonce(std::random_device{}());
  BuildsBesidePlain(state, Path_GetUserTempDir() + "/bench-compile-changed", [&nonce](const std::string& script) {
    std::string changed = script;
    const std::string from = "Lots(1)";
    changed.replace(changed.find(from), from.size(), "Lots(" + std::to_string(nonce() % 1000000000 + 2) + ")");
    return changed;
  });
}
BENCHMARK(BM_ChangedScriptToModule)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_ScriptToCpp(benchmark::State& state) {
  plat::SetProgramDirOverride(SUITE_BUILT_DIR);
  scriptcc::SetLibraryDir(std::string(SUITE_BUILT_DIR) + "/system/formula/lib");
  const std::string script = ReadFile(std::string(SUITE_BUILT_DIR) + "/system/formula/sample/MaCross.txt");
  const std::string folder = Path_GetUserTempDir() + "/bench-compile-cpp";
  fs::create_directories(folder);
  for (auto _ : state) {
    if (!CompileScript(script, folder)) {
      state.SkipWithError("the sample script does not compile");
      break;
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_ScriptToCpp)->Unit(benchmark::kMillisecond);

std::string Repeat(const std::string& piece, int n) {
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Compiles `script` (a formula) in every iteration (on the compiler's own
// thread, hence real time); the script's size and the error count are reported.
void CompileEach(benchmark::State& state, const std::string& script) {
  scriptcc::SetLibraryDir(std::string(SUITE_BUILT_DIR) + "/system/formula/lib");
  _QXsyntax_InParam in;
  in.strScript = script;
  in.strClassName = in.strFormulaName = in.strFormulaChName = "Grow";
  in.nKind = 0;
  in.nReturnType = 4;
  in.strEngineVer = "V1.1";
  int errors = 0;
  for (auto _ : state) {
    _QXsyntax_OutParam out;
    errors = QXSyntaxCompile(in, out);
    benchmark::DoNotOptimize(out.strCppCode.data());
  }
  state.counters["script_kb"] = static_cast<double>(script.size()) / 1024;
  state.counters["errors"] = errors;
}

void BM_NestedIfBlocks(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CompileEach(state, "Vars Numeric X;\nBegin\n" + Repeat("If (X > 0) {\n", n) + "X = 1;\n" + Repeat("}\n", n) +
                         "End\n");
}
BENCHMARK(BM_NestedIfBlocks)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChineseKeywords1MB(benchmark::State& state) {
  const std::string line =
      "如果 (收盘价 大于 开盘价 并且 最高价 大于等于 最低价) { S = 绝对值(S - 1) + 平方根(4); } 否则 { S = 成交量; }\n"
      "如果 (当前Bar 小于等于 10 或 持仓量 不等于 0) S = 最大值(S, 1);\n";
  std::string body;
  while (body.size() < (size_t{1} << 20)) body += line;
  CompileEach(state, "策略逻辑变量声明\n数值类型 S;\n编写开始\n" + body + "编写结束\n");
}
BENCHMARK(BM_ChineseKeywords1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20,000 levels: the compile stops at the nesting limit with its error.
void BM_TooDeep(benchmark::State& state) {
  const int n = 20000;
  std::string body;
  switch (state.range(0)) {
    case 0: body = "X = " + Repeat("(", n) + "1" + Repeat(")", n) + ";\n"; break;
    case 1: body = "X = " + Repeat("!", n) + "1;\n"; break;
    case 2: body = Repeat("If (X > 0) {\n", n) + Repeat("}\n", n); break;
    default: body = Repeat("While (X > 0) {\n", n) + Repeat("}\n", n); break;
  }
  state.SetLabel(state.range(0) == 0 ? "parentheses" : state.range(0) == 1 ? "not signs"
                 : state.range(0) == 2 ? "If blocks" : "While blocks");
  CompileEach(state, "Vars Numeric X;\nBegin\n" + body + "End\n");
}
BENCHMARK(BM_TooDeep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
