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
// The module's formula class as the exports see it.
inline FormulaTemplate* AsTemplate(FormulaBase* f) { return static_cast<FormulaTemplate*>(f); }
// A bound data object takes the description of the series only: bars,
// instrument and latest tick stay default.
inline void BindCopy(FormulaDataFunClass& bound, const FormulaDataFunClass& descriptor) { bound = descriptor; }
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
    try {                                                                                             \
      if (formula != nullptr) formula_module_detail::AsTemplate(formula)->SetFormlaVar(value);        \
    } catch (...) {                                                                                   \
    }                                                                                                 \
  }                                                                                                   \
  FORMULA_MODULE_EXPORT FormulaDataFunClass* BindData(FormulaDataFunClass* descriptor,              \
                                                      FormulaBase* formula) {                         \
    try {                                                                                             \
      if (formula == nullptr) return nullptr;                                                         \
      auto* bound = new FormulaDataFunClass();                                                        \
      if (descriptor != nullptr) formula_module_detail::BindCopy(*bound, *descriptor);                \
      formula->KDataBind(bound);                                                                      \
      return bound;                                                                                   \
    } catch (...) {                                                                                   \
      return nullptr;                                                                                 \
    }                                                                                                 \
  }                                                                                                   \
  FORMULA_MODULE_EXPORT int Execute(FormulaBase* formula) {                                         \
    try {                                                                                             \
      if (formula != nullptr) formula_module_detail::AsTemplate(formula)->Execute();                  \
    } catch (...) {                                                                                   \
    }                                                                                                 \
    return 1;                                                                                         \
  }                                                                                                   \
  FORMULA_MODULE_EXPORT bool FormulaClear(FormulaBase* formula) {                                   \
    try {                                                                                             \
      if (formula != nullptr) {                                                                       \
        formula->ClearFormulaData();                                                                  \
        formula->ClearSelf();                                                                         \
      }                                                                                               \
    } catch (...) {                                                                                   \
    }                                                                                                 \
    return true;                                                                                      \
  }                                                                                                   \
  FORMULA_MODULE_EXPORT void UnBindData(FormulaDataFunClass* handle, FormulaBase* formula) {        \
    try {                                                                                             \
      if (formula != nullptr) formula->ReleaseData(handle);                                           \
    } catch (...) {                                                                                   \
    }                                                                                                 \
  }                                                                                                   \
  FORMULA_MODULE_EXPORT bool DeleteFormula(FormulaBase* formula) {                                  \
    if (formula == nullptr) return false;                                                             \
    try {                                                                                             \
      delete static_cast<Cls*>(formula);                                                              \
    } catch (...) {                                                                                   \
    }                                                                                                 \
    return true;                                                                                      \
  }
