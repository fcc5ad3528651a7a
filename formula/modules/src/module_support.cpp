// Support code compiled into every formula module.
#include "formula/module.h"

namespace formula_module_detail {

void BindCopy(FormulaDataFunClass& bound, const FormulaDataFunClass& descriptor) {
  // The description of the series only: bars, instrument and latest tick stay default.
  bound = descriptor;
}

}  // namespace formula_module_detail
