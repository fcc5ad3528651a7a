// A formula's module built from its text outside a strategy window (the batch
// compile): the class's sources written by the formula store's compile, the
// build runner's dll build in system/formula/<class>/, the module moved into
// the user's folder. The caller's thread; blocks for the toolchain.
#pragma once

#include <string>

#include "documents/strategy_document.h"

class FormulaStore;

enum class ModuleBuildResult {
  NotCompiled,  // the compiler refused the text (its messages shown by the store)
  NotBuilt,     // the toolchain failed, or the module did not reach the user's folder
  Built,
};

// The build runner's entry (Formula_VC_Compile).
ModuleBuildRunner Script_DefaultBuildRunner();

// Compiles and builds `className`; a build folder stays with `debugInfo`.
// Built only with the runner's 0, the toolchain's last word of success and
// the module moved.
ModuleBuildResult Script_BuildFormulaModule(FormulaStore& store, const ModuleBuildRunner& runner,
                                            const std::string& text, const std::string& className,
                                            const std::string& displayName, bool debugInfo);
