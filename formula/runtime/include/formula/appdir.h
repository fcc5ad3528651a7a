// How a host names the application folder of the formula modules it loads
// (desktop build, Formula_GetAppPath1): every module carries its own copy of
// the run-time, so the process's environment is the one thing they share.
#pragma once

// An absolute path; unset, a module's application folder is the folder of
// the running program. The strategy host sets it (Pm_SetModuleAppFolder,
// from the commands' --dir).
inline constexpr const char* kFormulaAppDirVariable = "FORMULA_APP_DIR";
