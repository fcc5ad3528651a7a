// The build runner: turns generated formula sources into a built module.
//
// It fills a build-script template of the installation ("system/formula/
// include/cvt/s_dll" and the like) with the paths of this build, writes the
// script into the user's own temporary folder, runs it through buildpipe and
// collects every line the build prints (standard output: a template sends its
// compiler's messages there). What a build does lies entirely in the
// templates. Every build writes a script of its own (mode 0700, in the
// user's own temporary folder, Path_GetUserTempDir), removed after the run.
//
// Placeholders: $CompilePath$ (current folder), $MakePath$ (the build folder;
// empty when it does not exist), $currentpath$ (the formula folder), then the
// kind's own: $LibName$ ("userformula"), $dllName$ (the module name) with
// $CachePath$ (the user's module cache: Path_GetUserTempDir() + "/module-cache"),
// $RootPath$ and $ProgramPath$. Every value goes into the script as one
// shell-quoted word ('...'), so templates write placeholders without quotes
// and a value can hold blanks, quotes, '$' or line breaks without changing
// what the script does.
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
  // Formula_BuildModule only:
  FORMULA_BUILD_NO_MODULE = 6,     // the build ran but left no module (its messages are in the output)
  FORMULA_BUILD_NO_FOLDER = 7,     // no private build folder, or the sources or module could not be written
  FORMULA_BUILD_STOPPED = 8,       // the program is being stopped (Formula_StopBuilds): the build was ended
};

// The program folder without a trailing '/'.
std::string Formula_GetProgramDir();
// "<program folder>/system/formula".
std::string Formula_GetFormulaDir();

// Fill the kind's template and write the script; true and its path, or false
// with `scriptPath` unchanged. A module name must be a plain file name that
// does not begin with "-" (it could be read as an option).
bool Formula_WriteBuildScript(const std::string& buildFolder, const std::string& formulaFolder,
                              std::string& scriptPath, int kind, const std::string& moduleName);

// Build: write the script, run it through buildpipe, collect its output.
// The dll template compiles and links the folder's `moduleName`.cpp alone:
// other sources in the folder are not built. `output` receives
// every record's text (up to a zero byte) followed by "\r\n", so a whole
// line ends in "\n\r\n" and the pieces of a line longer than one record are
// each followed by "\r\n". The build's own errors are not judged here: the
// caller reads the output.
int Formula_VC_Compile(int kind, const std::string& moduleName, const std::string& buildFolder,
                       std::string& output);

// Stops the build running now and refuses every later one: the program is
// being stopped (its Ctrl-C or SIGTERM handler calls this; it only sets a
// lock-free flag). A running build's buildpipe gets SIGTERM, which it passes on
// to the build's processes; the build call waits for them all to end, removes
// its script (and Formula_BuildModule its build folder, moving no module into
// the output folder) and returns FORMULA_BUILD_STOPPED with what the build
// printed until then. A later call starts nothing and returns
// FORMULA_BUILD_STOPPED.
void Formula_StopBuilds();

// The collected output as the build printed it (the record ends removed).
std::string Formula_BuildOutputText(const std::string& output);

// Build one generated class into `outDir`/`className`.so. The header and body
// are written into a fresh private folder of this call (mode 0700, a name
// nobody can guess), built there with the dll template and the module moved
// into `outDir`; the folder is removed afterwards. So two classes built into
// one folder never compile each other's sources, and one class built twice at
// once never shares a folder. FORMULA_BUILD_OK when the module is in place;
// FORMULA_BUILD_NO_MODULE when the build ran without leaving one; otherwise
// the codes above. `output` as Formula_VC_Compile gives it.
int Formula_BuildModule(const std::string& className, const std::string& header, const std::string& body,
                        const std::string& outDir, std::string& output);
