// From script to loadable module: the sample strategy script compiled into
// C++ by the formula compiler, then built into a formula module by the build
// runner with the installation's toolchain (g++), then loaded.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "buildrunner/buildrunner.h"
#include "foundation/pathutil.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "scriptcc/scriptcc.h"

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

void BM_ScriptToModule(benchmark::State& state) {
  plat::SetProgramDirOverride(SUITE_BUILT_DIR);
  scriptcc::SetLibraryDir(std::string(SUITE_BUILT_DIR) + "/system/formula/lib");
  const std::string script = ReadFile(std::string(SUITE_BUILT_DIR) + "/system/formula/sample/MaCross.txt");
  const std::string folder = Path_GetUserTempDir() + "/bench-compile";
  for (auto _ : state) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (!CompileScript(script, folder)) {
      state.SkipWithError("the sample script does not compile");
      break;
    }
    std::string output;
    if (Formula_VC_Compile(FORMULA_BUILD_DLL, "MaCross", folder, output) != FORMULA_BUILD_OK ||
        !fs::exists(folder + "/MaCross.so")) {
      state.SkipWithError("the module did not build");
      break;
    }
    void* handle = dlopen((folder + "/MaCross.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle || !dlsym(handle, "CreateFormula")) {
      state.SkipWithError("the module does not load");
      break;
    }
    dlclose(handle);
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_ScriptToModule)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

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

}  // namespace
