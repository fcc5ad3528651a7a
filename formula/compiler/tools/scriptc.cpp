// scriptc: compiles a formula script from the command line.
//
//   scriptc SCRIPT --class NAME [--kind function|query|formula] [--out DIR] [--debug]
//           [--name NAME] [--chname TEXT] [--lib DIR] [--build]
//
// Writes NAME.h and NAME.cpp into DIR (default: the current folder), prints
// each error as "line N: message" and exits with the number of errors
// (capped at 125; 126 for a usage or file error). With --build it then builds
// DIR/NAME.so with the installation's toolchain and prints what the build
// printed; 127 when the build fails (no module is left then).
#include <cstdio>
#include <cstring>
#include <string>

#include "buildrunner/buildrunner.h"

#include "platform/fileio.h"
#include "scriptcc/scriptcc.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: scriptc SCRIPT --class NAME [--kind function|query|formula] [--out DIR] [--debug]\n"
               "               [--name NAME] [--chname TEXT] [--lib DIR] [--build]\n");
  return 126;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script, cls, kind = "formula", outDir = ".", name, chName, lib;
  bool debug = false, build = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    bool ok = true;
    if (a == "--class") ok = value(cls);
    else if (a == "--kind") ok = value(kind);
    else if (a == "--out") ok = value(outDir);
    else if (a == "--name") ok = value(name);
    else if (a == "--chname") ok = value(chName);
    else if (a == "--lib") ok = value(lib);
    else if (a == "--debug") debug = true;
    else if (a == "--build") build = true;
    else if (!a.empty() && a[0] == '-') ok = false;
    else if (script.empty()) script = a;
    else ok = false;
    if (!ok) return Usage();
  }
  if (script.empty() || cls.empty()) return Usage();
  int nKind;
  if (kind == "function") nKind = 1;
  else if (kind == "query") nKind = 0;
  else if (kind == "formula") nKind = 2;
  else return Usage();

  auto text = plat::ReadWholeFile(script);
  if (!text) {
    std::fprintf(stderr, "scriptc: cannot read %s\n", script.c_str());
    return 126;
  }
  if (!lib.empty()) scriptcc::SetLibraryDir(lib);
  Formula_setDebugMode(debug);

  _QXsyntax_InParam in;
  in.strScript = *text;
  in.strClassName = cls;
  in.strFormulaName = name.empty() ? cls : name;
  in.strFormulaChName = chName.empty() ? in.strFormulaName : chName;
  in.nKind = nKind;
  in.nReturnType = 4;
  in.strEngineVer = "V1.1";
  _QXsyntax_OutParam out;
  const int errors = QXSyntaxCompile(in, out);
  for (const auto& e : out.vecError) std::printf("line %d: %s\n", e.nLine, e.strMsg.c_str());
  if (errors == 0) {
    const std::string base = outDir + "/" + cls;
    if (!plat::WriteFileAtomic(base + ".h", out.strHeadCode) || !plat::WriteFileAtomic(base + ".cpp", out.strCppCode)) {
      std::fprintf(stderr, "scriptc: cannot write %s.h / %s.cpp\n", base.c_str(), base.c_str());
      return 126;
    }
    std::printf("wrote %s.h and %s.cpp\n", base.c_str(), base.c_str());
    if (build) {
      // Built in a fresh folder of this call: other sources in DIR, or the
      // same class built at the same time, never meet this build.
      std::string output;
      const int code = Formula_BuildModule(cls, out.strHeadCode, out.strCppCode, outDir, output);
      std::fputs(Formula_BuildOutputText(output).c_str(), stdout);
      if (code != FORMULA_BUILD_OK) {
        std::printf("build failed (%d)\n", code);
        return 127;
      }
      std::printf("built %s/%s.so\n", outDir.c_str(), cls.c_str());
    }
  }
  return errors < 0 ? 126 : (errors > 125 ? 125 : errors);
}
