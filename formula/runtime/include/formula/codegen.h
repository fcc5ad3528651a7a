// The macros and helpers that the text of a generated formula or function
// class is written against. A generated class defines SetFormulaName,
// IntoValueInit, SetFormlaVarString, OutputVar, InitVar, FirstInitVar,
// ClearFormulaData, the USE_MAP method, SetFormlaVar and Calculate; these
// macros tie them into the run-time's construction and run cycle.
#pragma once

#include "formula/formula.h"

// Constructor body of a formula class: parameter defaults, parameter lists,
// output names, cleared series, names.
#define FORMULA_INIT      \
  IntoValueInit();        \
  SetFormlaVarString();   \
  OutputVar();            \
  ClearFormulaData();     \
  SetFormulaName();

// Constructor body of a function class.
#define FUN_INIT      \
  SetFormulaName();   \
  ClearFormulaData();

// First line of every Calculate: the variables of the current bar start afresh.
#define CALCULATE_INIT InitVar();

// Head of the method through which the run-time hands an object its shared
// containers and the formula's pass record; SET_PTR hands them on to one
// member function object.
#define USE_MAP                                                                                               \
  UserSetMap([[maybe_unused]] StringTypeMap1* use_map_commentary, [[maybe_unused]] StringTypeMap* use_map_strings, \
             [[maybe_unused]] TimeValueTypeMap* use_map_curves, [[maybe_unused]] KBarTypeMap* use_map_kbars,       \
             [[maybe_unused]] FormulaDataFunClassVec* use_map_data, [[maybe_unused]] bool* use_map_update,         \
             [[maybe_unused]] SysFunction* use_map_sys, [[maybe_unused]] IconTypeVec* use_map_icons,              \
             [[maybe_unused]] FormulaPass* use_map_pass) override
#define SET_PTR(member)                                                                                      \
  (member).SetMap(use_map_commentary, use_map_strings, use_map_curves, use_map_kbars, use_map_data,          \
                  use_map_update, use_map_sys, use_map_icons, use_map_pass)

// The parameter steps of the macros below, compiled once into the run-time
// library rather than into every module. The formula's thread; they throw
// only what the vector's growth throws.
namespace formula_codegen {
// Appends one parameter value from the host to `formula`'s values.
void PushParamValue(FormulaBase& formula, double value);
// Records one parameter's name and declared default.
void AddParam(FormulaBase& formula, const char* name, double value);
}  // namespace formula_codegen

// Parameter values from the host, one at a time in declaration order.
#define PUSH_VAR_VALUE(varValue) formula_codegen::PushParamValue(*this, (varValue))
#define ADD_VAR_VALUE(name, i) \
  do { if (m_VarVec.size() > static_cast<size_t>(i)) (name) = static_cast<decltype(name)>(m_VarVec[(i)]); } while (0)
// Record a parameter's name and declared default.
#define SET_VAR_STRING(name, value) formula_codegen::AddParam(*this, (name), (value))

// A new element for a series on a new bar.
// A series' element of a new bar starts as the previous bar's value (the
// initial value on the first bar), so a script can build on its own series.
#define INSERT_DATA_AUTO(series, value) InsertDataCarry((series), (value))
// A user function's series argument stored for the current bar.
#define SET_VALUE_TO_NS(arg, series) InsertDataAuto((series), (arg))
