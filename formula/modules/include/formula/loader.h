// Host side of the formula module interface: load a module file, resolve its
// exports and create formula objects, refusing a module built for another
// layout of the shared objects or another engine version.
//
// By default a module is loaded from a private copy: a file with an
// unguessable name in a per-user folder of mode 0700, removed again as soon
// as it is mapped. Each load then has its own copy of the module's state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formula/module.h"

namespace formula {

struct ModuleExports {
  CreateFormulaFn CreateFormula = nullptr;
  DeleteFormulaFn DeleteFormula = nullptr;
  BindDataFn BindData = nullptr;
  HasFutureDataFn HasFutureData = nullptr;  // optional
  ExecuteFn Execute = nullptr;
  UnBindDataFn UnBindData = nullptr;
  FormulaClearFn FormulaClear = nullptr;
  SetFormlaVarFn SetFormlaVar = nullptr;
};

class FormulaModule {
 public:
  struct Options {
    bool privateCopy = true;
    std::string copyFolder;  // empty: the per-user folder of PrivateCopyFolder()
  };

  // Null with `error` set when the file cannot be loaded or lacks an export,
  // or when its layout mark (FormulaLayoutMark, formula/module.h) is missing
  // or not this program's: the error names the file and asks for a rebuild.
  // A path that is no regular file (a FIFO, a device) or holds more than
  // 4 GiB is refused before it is opened or copied (plat::RefusedDataFile).
  static std::unique_ptr<FormulaModule> Load(const std::string& path, const Options& options, std::string& error);
  // Why Load gave no module.
  enum class LoadFailure { kNone, kNotLoaded, kOtherLayout };
  // The same, telling why none was given: kOtherLayout for a module without
  // this program's layout mark (rebuilding it mends that).
  static std::unique_ptr<FormulaModule> Load(const std::string& path, const Options& options, std::string& error,
                                             LoadFailure& failure);
  static std::unique_ptr<FormulaModule> Load(const std::string& path, std::string& error) {
    return Load(path, Options{}, error);
  }
  ~FormulaModule();
  FormulaModule(const FormulaModule&) = delete;
  FormulaModule& operator=(const FormulaModule&) = delete;

  const ModuleExports& Exports() const { return m_exports; }
  const std::string& Path() const { return m_path; }

  // A new formula object bound to `sys`, or null (with `error`) when the
  // module fails to create one or was generated for another engine version.
  FormulaBase* Create(SysFunction* sys, std::string& error);
  // Why Create made no formula object.
  enum class CreateFailure { kNone, kNoFormula, kOtherEngine };
  // The same, telling why none was made; `engine` receives the engine
  // version of a refused formula.
  FormulaBase* Create(SysFunction* sys, std::string& error, CreateFailure& failure, std::string& engine);
  bool Destroy(FormulaBase* formula);

 private:
  FormulaModule() = default;
  std::string m_path;
  void* m_handle = nullptr;
  ModuleExports m_exports;
};

// The per-user folder for private module copies: created with mode 0700 and
// checked to be a real folder owned by the user with no access for others.
// Empty (with `error`) when no such folder can be had.
std::string PrivateCopyFolder(std::string& error);

// A formula object of a loaded module with the host's calling order built in.
class FormulaInstance {
 public:
  FormulaInstance(std::shared_ptr<FormulaModule> module, FormulaBase* formula)
      : m_module(std::move(module)), m_formula(formula) {}
  ~FormulaInstance();
  FormulaInstance(const FormulaInstance&) = delete;
  FormulaInstance& operator=(const FormulaInstance&) = delete;

  static std::unique_ptr<FormulaInstance> Create(std::shared_ptr<FormulaModule> module, SysFunction* sys,
                                                 std::string& error);

  FormulaBase* Formula() const { return m_formula; }
  // Parameter names and declared defaults, in declaration order.
  std::vector<std::string> ParamNames() const { return m_formula->m_strVarVec; }
  std::vector<double> ParamValues() const { return m_formula->m_VarVec; }
  // Empty the value list, then pass the values one at a time.
  void SetParams(const std::vector<double>& values);
  FormulaDataFunClass* Bind(const FormulaDataFunClass& descriptor);
  void Unbind(FormulaDataFunClass* handle);
  void Execute();
  void Clear();

 private:
  std::shared_ptr<FormulaModule> m_module;
  FormulaBase* m_formula;
};

}  // namespace formula
