// The steps of a generated class's set-up (its constructor's lists and
// names) that its header names inline: compiled here once, so that a module's
// build does not instantiate and optimise them again for every strategy.
#include "formula/formula.h"

TimeValueTypeVec& FormulaLineMap::operator[](const char* name) {
  return TimeValueTypeMap::operator[](std::string(name));
}
