// scriptc: compiles a formula script from the command line.
//
//   scriptc SCRIPT --class NAME [--kind function|query|formula] [--out DIR] [--debug]
//           [--name NAME] [--chname TEXT] [--lib DIR] [--build] [--bound-series]
//
// Writes NAME.h and NAME.cpp into DIR (default: the current folder) and
// prints each compile error on standard error as "SCRIPT:LINE: message", one
// line each, LINE the file's own line also after Function blocks
// (scriptcc::SetWholeScriptLines). --kind query compiles an indicator (kind
// 0), formula a strategy model (kind 2, the default), function a user
// function (kind 1). NAME must be a C++ identifier that is not a keyword nor
// a name the generated code uses (scriptcc::ClassNameFault).
// With --build (not for a function) it then builds DIR/NAME.so with the installation's toolchain
// (Formula_BuildModule: the build runner and buildpipe, the templates and the
// static run-time under system/formula/) and prints what the build printed.
// Exit status: 0 done, 1 compile errors (or the generated files could not be
// written), 2 misuse (unknown option, bad value, unreadable or UTF-16 script), 3 build
// failed (no module is left then), 4 the script refused (a path that is no
// regular file, e.g. a FIFO or /dev/zero, or holds more than 4 GiB: named,
// never opened), 130/143 the build stopped by Ctrl-C/SIGTERM (its processes
// ended, its folder and script removed, no module left).
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "buildrunner/build_runner.h"
#include "platform/cli.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "formula/scriptcc.h"

namespace {

constexpr int kExitCompileErrors = 1;
constexpr int kExitBuildFailed = 3;
constexpr int kExitRefusedFile = 4;

// The stop signal caught during the build (0: none).
std::atomic<int> g_stopSignal{0};
void OnInterrupt(int signal) {
  g_stopSignal.store(signal);
  Formula_StopBuilds();
}

// A compiler message on one line: some messages carry the token they stopped
// at between tabs and a line feed; each run of tabs, line feeds and carriage
// returns becomes one blank, and none is left at the end.
std::string OneLine(const std::string& message) {
  std::string out;
  bool blank = false;
  for (const char ch : message) {
    if (ch == '\t' || ch == '\n' || ch == '\r') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += ch;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Compiles a formula script to a C++ class (NAME.h, NAME.cpp) and, with --build,\n"
               "builds it into a loadable formula module (NAME.so).",
               "scriptc"};
  plat::SetUpCommandLine(app);
  std::string script, cls, kind = "formula", outDir = ".", name, chName, lib;
  bool debug = false, build = false, boundSeries = false;
  app.add_option("script", script, "the formula script")->required()->type_name("SCRIPT");
  app.add_option("--class", cls, "class name of the generated code (a C++ identifier)")
      ->required()
      ->check(scriptcc::ClassNameFault)
      ->type_name("NAME");
  app.add_option("--kind", kind, "what the script is")
      ->check(CLI::IsMember({"function", "query", "formula"}))
      ->type_name("KIND");
  app.add_option("--out", outDir, "folder of the generated files")->check(plat::kExistingDir)->type_name("DIR");
  app.add_flag("--debug", debug, "generate the debug trace calls");
  app.add_option("--name", name, "formula name (default: the class name)")->type_name("NAME");
  app.add_option("--chname", chName, "display name (default: the formula name)")->type_name("TEXT");
  app.add_option("--lib", lib, "folder of the function catalogue (default: the installation's)")
      ->check(plat::kExistingDir)
      ->type_name("DIR");
  app.add_flag("--build", build, "build the module DIR/NAME.so after compiling (a query or a formula)");
  app.add_flag("--bound-series", boundSeries,
               "keep a series whose every read is bounded as a ring of its newest values in evaluation runs");
  app.footer("Compile errors go to standard error as \"SCRIPT:LINE: message\".\n\n"
             "Exit status: 0 done; 1 compile errors (or the generated files could not be\n"
             "written); 2 misuse (unknown option, bad value, unreadable script); 3 the build\n"
             "failed (no module is left); 4 the script refused (not a regular file, or above\n"
             "4 GiB: named, never opened); 130/143 the build stopped by Ctrl-C/SIGTERM (its\n"
             "processes ended and its files removed: no module is left).");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  const int nKind = kind == "function" ? 1 : kind == "query" ? 0 : 2;
  // A function's class is only a part of the formulas that call it: it has no
  // module of its own, and the toolchain would only list what it lacks.
  if (build && nKind == 1)
    return plat::UsageError(app, "--build: a function (--kind function) builds no module of its own; put it in a "
                                 "Function ... EndFunction block of the formula that calls it and build that");

  // Only a regular file of at most 4 GiB is read: a FIFO would block the open, /dev/zero never end.
  if (auto refused = plat::RefusedDataFile(script, plat::kMaxDataFileBytes)) {
    plat::PrintError(app, *refused);
    return kExitRefusedFile;
  }
  std::string why;
  auto text = plat::ReadDataFile(script, plat::kMaxDataFileBytes, why);
  if (!text) return plat::UsageError(app, why);
  // UTF-16 (what some editors call "Unicode") is no text the compiler reads:
  // every other byte would be a zero.
  if (text->starts_with("\xFF\xFE") || text->starts_with("\xFE\xFF"))
    return plat::UsageError(app, script + ": the script is UTF-16 text; save it as UTF-8 or GBK");
  if (!lib.empty()) scriptcc::SetLibraryDir(lib);
  Formula_setDebugMode(debug);
  scriptcc::SetWholeScriptLines(true);  // SCRIPT:LINE names the file's own line

  _QXsyntax_InParam in;
  in.strScript = *text;
  in.strClassName = cls;
  in.strFormulaName = name.empty() ? cls : name;
  in.strFormulaChName = chName.empty() ? in.strFormulaName : chName;
  in.nKind = nKind;
  in.bBoundSeries = boundSeries;
  in.nReturnType = 4;
  in.strEngineVer = "V1.1";
  _QXsyntax_OutParam out;
  const int errors = QXSyntaxCompile(in, out);
  for (const auto& e : out.vecError) {
    // The compiler puts the formula's display name in front of its message,
    // for the editor's list of several scripts; here the file name says which
    // script it is.
    std::string message = e.strMsg;
    const std::string& shown = in.strFormulaChName;
    if (message.rfind(shown, 0) == 0 && message.size() > shown.size()) message.erase(0, shown.size());
    std::fprintf(stderr, "%s:%d: %s\n", script.c_str(), e.nLine, OneLine(message).c_str());
  }
  if (errors != 0) return kExitCompileErrors;

  const std::string base = outDir + "/" + cls;
  for (const auto& [file, code] : {std::pair{base + ".h", &out.strHeadCode}, {base + ".cpp", &out.strCppCode}}) {
    if (!plat::WriteFileAtomic(file, *code)) {
      plat::PrintError(app, file + ": cannot write: " + plat::ErrorText(errno));
      return kExitCompileErrors;
    }
  }
  std::printf("wrote %s.h and %s.cpp\n", base.c_str(), base.c_str());
  if (!build) return 0;

  // Built in a fresh folder of this call: other sources in DIR, or the same
  // class built at the same time, never meet this build.
  const std::string module = outDir + "/" + cls + ".so";
  std::string output;
  // A stop during the build ends the build's processes and removes its
  // folder and script before the program ends; a second one changes nothing
  // (the build's end is bounded: a process that outlives SIGTERM is killed).
  plat::InstallStopHandler(OnInterrupt, false);
  const int code = Formula_BuildModule(cls, out.strHeadCode, out.strCppCode, outDir, output);
  std::fputs(Formula_BuildOutputText(output).c_str(), stdout);
  std::fflush(stdout);
  if (code == FORMULA_BUILD_STOPPED) {
    plat::PrintError(app, "stopped (" + plat::StopSignalName(g_stopSignal.load()) + "): the build of " + module +
                              " was ended; no module is left");
    return plat::StopSignalExitStatus(g_stopSignal.load());
  }
  if (code != FORMULA_BUILD_OK) {
    plat::PrintError(app, "build of " + module + " failed (" + std::to_string(code) + ")");
    return kExitBuildFailed;
  }
  std::printf("built %s\n", module.c_str());
  return 0;
}
