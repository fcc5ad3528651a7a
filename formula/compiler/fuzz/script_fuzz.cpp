// libFuzzer target of the formula compiler: any bytes as a script of any kind
// must give a result (an error list or a whole class), never a crash, a leak
// or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formula/scriptcc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scriptcc::SetLibraryDir(SCRIPTCC_FUZZ_LIB);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  _QXsyntax_InParam in;
  in.nKind = data[0] % 3;
  in.strScript.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  in.strClassName = "FuzzClass";
  in.strFormulaName = "FuzzClass";
  in.strFormulaChName = "模糊测试";
  in.strEngineVer = "V1.1";
  _QXsyntax_OutParam out;
  const int errors = QXSyntaxCompile(in, out);
  if (errors < 0 || static_cast<size_t>(errors) != out.vecError.size()) std::abort();
  if (errors == 0 && (out.strHeadCode.empty() || out.strCppCode.empty())) std::abort();
  return 0;
}
