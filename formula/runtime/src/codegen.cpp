// The out-of-line steps of the generated classes' macros (codegen.h).
#include "formula/codegen.h"

namespace formula_codegen {

void PushParamValue(FormulaBase& formula, double value) { formula.m_VarVec.push_back(value); }

void AddParam(FormulaBase& formula, const char* name, double value) {
  formula.m_strVarVec.emplace_back(name);
  formula.m_VarVec.push_back(value);
}

}  // namespace formula_codegen
