// Whether a name can be the class of generated code; see scriptcc.h.
#include "formula/scriptcc.h"
#include "vocab.h"

namespace scriptcc {

std::string ClassNameFault(const std::string& name) {
  if (name.empty() || name.size() > 64) return "1 to 64 characters";
  if (!IsCppIdentifier(name)) return "\"" + name + "\" is no C++ identifier";
  if (IsReservedWord(name, false)) return "\"" + name + "\" is a C++ keyword";
  if (IsTakenByGeneratedCode(name)) return "\"" + name + "\" is a name the generated code uses";
  return {};
}

}  // namespace scriptcc
