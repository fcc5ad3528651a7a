// A formula's module built through the formula store and the build runner.
#include "documents/module_build.h"

#include "buildrunner/build_runner.h"
#include "documents/build_steps.h"
#include "documents/formula_store.h"
#include "foundation/install.h"

ModuleBuildRunner Script_DefaultBuildRunner() { return Formula_VC_Compile; }

ModuleBuildResult Script_BuildFormulaModule(FormulaStore& store, const ModuleBuildRunner& runner,
                                            const std::string& text, const std::string& className,
                                            const std::string& displayName, bool debugInfo) {
  if (!store.Script_CompileToCpp(text, className, displayName)) return ModuleBuildResult::NotCompiled;
  std::string output;
  // This path is relative to the installation: the store takes it as it is, while the runner gets
  // the install folder in front.
  const std::string folder = store.Script_GetFormulaDir() + className;
  const int result =
      (runner ? runner : Script_DefaultBuildRunner())(FORMULA_BUILD_DLL, className, File_GetInstallDir() + folder, output);
  // The order matters: the module is moved only after both the runner's code and the toolchain's
  // output show success, and a failed move also counts as not built.
  const bool built = result == FORMULA_BUILD_OK &&
                     Build_ToolchainSucceeded(Formula_BuildOutputText(output), className) &&
                     store.Script_MoveModuleToUserDir(className, folder + "/");
  // After a failure the build folder stays where it is, and Script_DeleteBuildDir is not called.
  if (built) store.Script_DeleteBuildDir(className, debugInfo);
  return built ? ModuleBuildResult::Built : ModuleBuildResult::NotBuilt;
}
