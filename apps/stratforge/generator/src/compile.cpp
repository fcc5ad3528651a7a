// A generated strategy from its script container to the module the terminal
// loads: compiled into the sources of a formula class, built by the build
// runner in system/formula/<class>/, the module moved into the user folder.
#include <cstdio>
#include <filesystem>

#include "buildrunner/build_runner.h"
#include "documents/build_steps.h"
#include "documents/formula_store.h"
#include "documents/strategy_container.h"
#include "formula/scriptcc.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "stratforge/generator/auto_creat_indicator.h"

namespace fs = std::filesystem;

namespace AUTO_CREAT_INDICATOR {

namespace {

constexpr const char* kFormulaFolder = "system/formula/";

// Writes `bytes` to `path` opened "wb"; a file that cannot be opened is skipped.
void WriteWhole(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

std::string ReadPolicyScriptFile(const std::string& path, std::string& password) {
  std::string text;
  if (!StrategyContainer::Read(path, text, password)) return {};
  return text;
}

bool DeleteDirectoryTree(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder, ec))) return true;
  return Script_RemoveFormulaFolder(folder);
}

bool AutoCreatIndicator::CompilePolicyScript(const std::string& text, const std::string& className,
                                             const std::string& displayName) {
  m_compileErrors.clear();
  if (text.empty() || !Script_IsPlainFormulaName(className)) return false;
  _QXsyntax_InParam in;
  Script_FillCompileInput(in, text, className, displayName);
  _QXsyntax_OutParam out;
  const int errors = m_compiler ? m_compiler(in, out) : QXSyntaxCompile(in, out);
  if (errors != 0) {
    for (const SyntaxErrorInfo& e : out.vecError) m_compileErrors.push_back(std::to_string(e.nCode) + " " + e.strMsg);
    if (m_compileErrors.empty()) m_compileErrors.push_back(std::to_string(errors));
    return false;
  }
  ScriptFuncInfo row;
  if (m_userDb.IsOpen() && m_userDb.GetFuncInfoByName(displayName, row)) {
    row.returnType = out.nReturnType;
    row.compiled = 1;
    row.params.clear();
    for (const SyntaxParamInfo& p : out.vecParam) row.params.push_back({p.nType, p.strName});
    m_userDb.UpdateFuncInfo(row, displayName);
  }
  const std::string folder = File_GetInstallDir() + kFormulaFolder + className + "/";
  std::error_code ec;
  fs::create_directories(folder, ec);
  WriteWhole(folder + className + ".h", out.strHeadCode);
  WriteWhole(folder + className + ".cpp", out.strCppCode);
  return true;
}

bool AutoCreatIndicator::CompilePolicy() {
  constexpr const char* kOrigin = "AUTO_CREAT_INDICATOR::AutoCreatIndicator::CompilePolicy";
  m_buildOutput.clear();
  PolicyFuncInfo info;
  info.strDisplayName = m_currentName;
  if (!LoadPolicyInfo(info) || !Script_IsPlainFormulaName(info.strFuncName)) {
    Log_Default(kOrigin, "公式名称 %s 信息错误\n", m_currentName.c_str());
    return false;
  }
  std::string password;
  const std::string text = ReadPolicyScriptFile(m_scriptPath, password);
  if (text.empty()) {
    Log_Default(kOrigin, "公式脚本路径 %s\n", m_scriptPath.c_str());
    return false;
  }
  const std::string& cls = info.strFuncName;
  if (!CompilePolicyScript(text, cls, info.strDisplayName)) return false;
  const std::string folder = File_GetInstallDir() + kFormulaFolder + cls;
  const std::string module = cls + ".so";
  std::error_code ec;
  // Only a module of this build counts: one an earlier failed build left goes first.
  fs::remove(folder + "/" + module, ec);
  std::string output;
  const ModuleBuildRunner& runner = m_buildRunner;
  const int result = runner ? runner(FORMULA_BUILD_DLL, cls, folder, output)
                            : Formula_VC_Compile(FORMULA_BUILD_DLL, cls, folder, output);
  m_buildOutput = Formula_BuildOutputText(output);
  // Built when the runner ran, the toolchain said its last word of success
  // and the module reached the user folder; the output's words decide nothing else.
  const std::string target = File_GetInstallDir() + m_userFolder + module;
  bool built = result == FORMULA_BUILD_OK && Build_ToolchainSucceeded(m_buildOutput, cls) &&
               fs::is_regular_file(folder + "/" + module, ec);
  if (built) {
    fs::rename(folder + "/" + module, target, ec);
    built = !ec && fs::is_regular_file(target, ec);
    if (!built) Log_Default(kOrigin, "模块 %s 移入用户目录失败\n", module.c_str());
  }
  if (!built) {
    ScriptFuncInfo row;
    if (m_userDb.IsOpen() && m_userDb.GetFuncInfoByName(info.strDisplayName, row)) {
      row.compiled = 0;
      m_userDb.UpdateFuncInfo(row, info.strDisplayName);
    }
    m_compiled = false;  // as the catalogue now says
    return false;
  }
  DeleteDirectoryTree(folder + "/");
  WriteUpdatePolicyFlag();
  m_compiled = true;
  return true;
}

}  // namespace AUTO_CREAT_INDICATOR
