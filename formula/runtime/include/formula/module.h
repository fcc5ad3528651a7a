// The formula module interface: the functions every formula module exports
// under these undecorated names, and the macro that defines them for the
// module's one formula class.
//
// Calling order of a host: CreateFormula, check m_strCompileEngineVer, write
// the run mode and strategy id, empty m_VarVec and call SetFormlaVar once per
// parameter, BindData once per data source, then for every new bar or tick
// update the bound data object and call Execute; FormulaClear before a rerun
// from the first bar; DeleteFormula at the end. No exception leaves an export.
#pragma once

#include "formula/formula.h"

extern "C" {
FormulaBase* CreateFormula(SysFunction* sysFunction);
void SetFormlaVar(FormulaBase* formula, double value);
FormulaDataFunClass* BindData(FormulaDataFunClass* descriptor, FormulaBase* formula);
int Execute(FormulaBase* formula);
bool FormulaClear(FormulaBase* formula);
void UnBindData(FormulaDataFunClass* handle, FormulaBase* formula);
bool DeleteFormula(FormulaBase* formula);
// Optional: present in modules whose script reads look-ahead data.
bool HasFutureData();
}

using CreateFormulaFn = FormulaBase* (*)(SysFunction*);
using SetFormlaVarFn = void (*)(FormulaBase*, double);
using BindDataFn = FormulaDataFunClass* (*)(FormulaDataFunClass*, FormulaBase*);
using ExecuteFn = int (*)(FormulaBase*);
using FormulaClearFn = bool (*)(FormulaBase*);
using UnBindDataFn = void (*)(FormulaDataFunClass*, FormulaBase*);
using DeleteFormulaFn = bool (*)(FormulaBase*);
using HasFutureDataFn = bool (*)();

#define FORMULA_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
// Generated bodies mark HasFutureData with this word after its return type.
#ifndef DLLEXPORT
#define DLLEXPORT __attribute__((visibility("default")))
#endif

namespace formula_module_detail {
// The exports' work that does not depend on the module's class, compiled
// once into the run-time library instead of into every module. Each runs on
// the host's calling thread and lets no exception out (as the exports).
// SetFormlaVar: one parameter value for the formula (null: nothing).
void SetVar(FormulaBase* formula, double value) noexcept;
// BindData: a new bound data object described by `descriptor` (the series
// only: bars, instrument and latest tick stay default), bound to `formula`;
// null when `formula` is null or the object cannot be made.
FormulaDataFunClass* Bind(FormulaDataFunClass* descriptor, FormulaBase* formula) noexcept;
// Execute: one run over the current data.
void Run(FormulaBase* formula) noexcept;
// The same for the module's class `Cls`, its Calculate called directly.
template <typename Cls>
void RunAs(FormulaBase* formula) noexcept {
  try {
    if (formula != nullptr) static_cast<Cls*>(formula)->template ExecuteAs<Cls>();
  } catch (...) {
  }
}
// FormulaClear: the formula's data and its own containers emptied.
void Clear(FormulaBase* formula) noexcept;
// UnBindData: the bound data object `handle` released.
void Unbind(FormulaDataFunClass* handle, FormulaBase* formula) noexcept;
}  // namespace formula_module_detail

// Defines the seven exports for the module's formula class `Cls`.
#define FORMULA_MODULE_EXPORTS(Cls)                                                                   \
  FORMULA_MODULE_EXPORT FormulaBase* CreateFormula(SysFunction* sysFunction) {                      \
    try {                                                                                             \
      Cls* formula = new Cls();                                                                       \
      formula->Init(sysFunction);                                                                     \
      return formula;                                                                                 \
    } catch (...) {                                                                                   \
      return nullptr;                                                                                 \
    }                                                                                                 \
  }                                                                                                   \
  FORMULA_MODULE_EXPORT void SetFormlaVar(FormulaBase* formula, double value) {                     \
    formula_module_detail::SetVar(formula, value);                                                    \
  }                                                                                                   \
  FORMULA_MODULE_EXPORT FormulaDataFunClass* BindData(FormulaDataFunClass* descriptor,              \
                                                      FormulaBase* formula) {                         \
    return formula_module_detail::Bind(descriptor, formula);                                          \
  }                                                                                                   \
  FORMULA_MODULE_EXPORT int Execute(FormulaBase* formula) {                                         \
    formula_module_detail::RunAs<Cls>(formula);                                                       \
    return 1;                                                                                         \
  }                                                                                                   \
  FORMULA_MODULE_EXPORT bool FormulaClear(FormulaBase* formula) {                                   \
    formula_module_detail::Clear(formula);                                                            \
    return true;                                                                                      \
  }                                                                                                   \
  FORMULA_MODULE_EXPORT void UnBindData(FormulaDataFunClass* handle, FormulaBase* formula) {        \
    formula_module_detail::Unbind(handle, formula);                                                   \
  }                                                                                                   \
  FORMULA_MODULE_EXPORT bool DeleteFormula(FormulaBase* formula) {                                  \
    if (formula == nullptr) return false;                                                             \
    try {                                                                                             \
      delete formula; /* the virtual destructor: one copy of the class's teardown */                \
    } catch (...) {                                                                                   \
    }                                                                                                 \
    return true;                                                                                      \
  }
