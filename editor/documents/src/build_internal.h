// What the document's desktop build and its phone build share inside this
// folder: one compile (and build) on the worker, and the reading of the
// toolchain's output.
#pragma once

#include <string>

#include "documents/formula_store.h"
#include "documents/strategy_document.h"
#include "formula/scriptcc.h"

inline constexpr const char* kBuildCompileOk = "编译成功";
inline constexpr const char* kBuildFailedMessage = "编译失败,请检查相应的语法错误!";

struct StrategyDocument::CompileRun {
  _QXsyntax_InParam in;
  _QXsyntax_OutParam out;
  ScriptCompiler compiler;
  std::string importCode;
  std::string displayName;
  int kind = 0;
  bool noLogPath = false;
  // The phone build: the sources and the two make files go into "jni/".
  bool phone = false;
  int errors = 0;
  bool written = false;
  // Messages of the source step for the window (a make file not copied).
  std::vector<std::string> messages;
  // The build, when there is one.
  int runner = -1;
  std::string output;
};

// The rows of the compiler's errors, top first in the compiler's order.
void Build_ErrorRows(const _QXsyntax_OutParam& out, const std::string& name, int kind, BuildReport& report);
// The last line of the build's output that holds something.
std::string Build_LastLine(const std::string& text);
