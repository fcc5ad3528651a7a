// The class-independent half of every formula module's exports (module.h):
// compiled once here, so a module build compiles only its own class.
#include "formula/module.h"

namespace formula_module_detail {

void SetVar(FormulaBase* formula, double value) noexcept {
  try {
    if (formula != nullptr) static_cast<FormulaTemplate*>(formula)->SetFormlaVar(value);
  } catch (...) {
  }
}

FormulaDataFunClass* Bind(FormulaDataFunClass* descriptor, FormulaBase* formula) noexcept {
  try {
    if (formula == nullptr) return nullptr;
    auto* bound = new FormulaDataFunClass();
    if (descriptor != nullptr) *bound = *descriptor;
    formula->KDataBind(bound);
    return bound;
  } catch (...) {
    return nullptr;
  }
}

void Run(FormulaBase* formula) noexcept {
  try {
    if (formula != nullptr) static_cast<FormulaTemplate*>(formula)->Execute();
  } catch (...) {
  }
}

void Clear(FormulaBase* formula) noexcept {
  try {
    if (formula != nullptr) {
      formula->ClearFormulaData();
      formula->ClearSelf();
    }
  } catch (...) {
  }
}

void Unbind(FormulaDataFunClass* handle, FormulaBase* formula) noexcept {
  try {
    if (formula != nullptr) formula->ReleaseData(handle);
  } catch (...) {
  }
}

}  // namespace formula_module_detail
