// The formula module interface: the functions every formula module exports
// under these undecorated names, and the macro that defines them for the
// module's one formula class.
//
// Calling order of a host: check FormulaLayoutMark, CreateFormula, check m_strCompileEngineVer, write
// the run mode and strategy id, empty m_VarVec and call SetFormlaVar once per
// parameter, BindData once per data source, then for every new bar or tick
// update the bound data object and call Execute; FormulaClear before a rerun
// from the first bar; DeleteFormula at the end. No exception leaves an export.
#pragma once

#include <cstdint>

#include "formula/formula.h"

// The layout mark. A module carries its own copy of the run-time, but the
// objects it makes are not its own alone: the host reads and writes them with
// its copy's code (the formula object and its containers of plot lines,
// trades, texts and icons; the bound data sources and their bars, which the
// host appends), and the module calls the host through a SysFunction the host
// made. Both copies must lay these out alike, or the one reads the other's
// members at the wrong places. The mark folds the size and alignment of each
// of them with kFormulaLayoutRevision; the host refuses a module whose mark is
// not its own, or that has none (built before modules carried it).
//
// A size that changes changes the mark by itself. A change that keeps every
// size (members reordered, a member's type changed for one of the same size,
// a virtual function added or moved, PlotSpill's included) bumps the
// revision.
inline constexpr uint32_t kFormulaLayoutRevision = 1;

struct FormulaLayout {
  template <typename T>
  static constexpr uint64_t Fold(uint64_t mark) {
    // FNV-1a over the size and the alignment.
    for (const uint64_t v : {uint64_t{sizeof(T)}, uint64_t{alignof(T)}})
      for (int byte = 0; byte < 8; ++byte) mark = (mark ^ ((v >> (8 * byte)) & 0xff)) * 0x100000001b3ull;
    return mark;
  }
  template <typename... T>
  static constexpr uint64_t FoldAll(uint64_t mark) {
    ((mark = Fold<T>(mark)), ...);
    return mark;
  }
  static constexpr uint64_t Mark() {
    const uint64_t start = (0xcbf29ce484222325ull ^ kFormulaLayoutRevision) * 0x100000001b3ull;
    return FoldAll<TickValue, InstrumentDetailInfo, TimeSlice, FormulaStopRequest, FormulaBars, FormulaDataFunClass,
                   FormulaPass, FormulaPassLink, FormulaBase, FormulaTemplate, FormulaBase::PlotLine, CurveType,
                   TradeType, StringType, IconType, DrawingRecord, TradeHandleRecord, FormulaAutoTradeParam,
                   SysFunction, ExternFunTable, std::string, NumericSeries>(start);
  }
};

inline constexpr uint64_t kFormulaLayoutMark = FormulaLayout::Mark();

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
// The module's kFormulaLayoutMark.
uint64_t FormulaLayoutMark();
}

using CreateFormulaFn = FormulaBase* (*)(SysFunction*);
using SetFormlaVarFn = void (*)(FormulaBase*, double);
using BindDataFn = FormulaDataFunClass* (*)(FormulaDataFunClass*, FormulaBase*);
using ExecuteFn = int (*)(FormulaBase*);
using FormulaClearFn = bool (*)(FormulaBase*);
using UnBindDataFn = void (*)(FormulaDataFunClass*, FormulaBase*);
using DeleteFormulaFn = bool (*)(FormulaBase*);
using HasFutureDataFn = bool (*)();
using FormulaLayoutMarkFn = uint64_t (*)();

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

// Defines the export of the layout mark `mark` (kFormulaLayoutMark).
#define FORMULA_MODULE_LAYOUT_EXPORT(mark) \
  FORMULA_MODULE_EXPORT uint64_t FormulaLayoutMark() { return (mark); }

// Defines the exports for the module's formula class `Cls` and its layout mark.
#define FORMULA_MODULE_EXPORTS(Cls)   \
  FORMULA_MODULE_CLASS_EXPORTS(Cls)   \
  FORMULA_MODULE_LAYOUT_EXPORT(kFormulaLayoutMark)

// The seven exports for the module's formula class `Cls`.
#define FORMULA_MODULE_CLASS_EXPORTS(Cls)                                                             \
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
