// The build runner: turns generated formula sources into a built module.
//
// It fills a build-script template of the installation ("system/formula/
// include/cvt/s_dll" and the like) with the paths of this build, writes the
// script into the user's own temporary folder, runs it through buildpipe and
// collects every line the build prints. What a build does lies entirely in
// the templates. Every build writes a script of its own, removed after the run.
//
// Placeholders: $CompilePath$ (current folder), $MakePath$ (the build folder;
// empty when it does not exist), $currentpath$ (the formula folder), then the
// kind's own: $LibName$ ("userformula"), $dllName$ (the module name),
// $RootPath$ and $ProgramPath$. Values are put into the script as they stand,
// so a value holding a quote, '$', '`', '\' or a line break is refused.
#pragma once

#include <string>

enum FormulaBuildKind {
  FORMULA_BUILD_LIB = 0,  // template "s_lib", script "makeLib.*.sh"
  FORMULA_BUILD_DLL = 1,  // template "s_dll", script "makeDll.*.sh": a formula module
  FORMULA_BUILD_OBJ = 2,  // template "s_obj", script "makeObj.*.sh"
  FORMULA_BUILD_SO = 3,   // template "s_so", script "makeSo.*.sh": the phone library
};

// Result codes of Formula_VC_Compile.
enum {
  FORMULA_BUILD_OK = 0,            // the build ran; output holds what it printed
  FORMULA_BUILD_NO_SCRIPT = 1,     // no template, script not written, or no module name
  FORMULA_BUILD_NO_PIPE = 3,       // the pipe could not be made
  FORMULA_BUILD_NO_TOOL = 4,       // buildpipe could not be started
  FORMULA_BUILD_READ_FAILED = 5,   // not even the first record arrived
};

// The program folder without a trailing '/'.
std::string Formula_GetProgramDir();
// "<program folder>/system/formula".
std::string Formula_GetFormulaDir();

// Fill the kind's template and write the script; true and its path, or false
// with `scriptPath` unchanged.
bool Formula_WriteBuildScript(const std::string& buildFolder, const std::string& formulaFolder,
                              std::string& scriptPath, int kind, const std::string& moduleName);

// Build: write the script, run it through buildpipe, collect its output.
// The build's own errors are not judged here: the caller reads the output.
int Formula_VC_Compile(int kind, const std::string& moduleName, const std::string& buildFolder,
                       std::string& output);
