// The pieces of a strategy's check, compile and build that need no window,
// no catalogue and no toolchain: the compiler kinds, the patches of the
// generated text, the rows made of the toolchain's output, the runner's
// messages and the build log's first line. The document's check and build
// put them together.
#pragma once

#include <string>
#include <vector>

// The compiler kind (0 indicator, 1 user function, 2 strategy model) of a
// syntax check for the document's kind: 0 gives 1, 4 gives 2, any other 0.
int Build_CheckKind(int documentKind);
// The same for a compile: 2 or 3 give 0, 4 gives 2, any other 1.
int Build_CompileKind(int kind);

// The generated header as it is written: unless `noLogPath`, the strategy's
// log path is declared ("std::string m_policyLogPath;") on a line of its own
// before the line of "void InitVar()" and set after "FORMULA_INIT";
// a header that names "strImportIndicator9527" then gets `importCode` right
// after "FORMULA_INIT".
std::string Build_PatchHeader(std::string header, bool noLogPath, const std::string& importCode);
// The generated body: a body that calls m_SysFunPtr->CalXma ends with the
// HasFutureData export.
std::string Build_PatchBody(std::string body);

// What the toolchain's output says.
struct BuildErrors {
  bool failed = false;              // "error" anywhere in the output
  std::vector<std::string> rows;    // one message a toolchain error line
};
// The output split at "\r\n"; the first line never gives a row. A line with
// ": error: " (g++) gives the text after it, "'class SysFunction' has no
// member named 'X'" shown as "'X' 没有定义!"; a line with ") : error" gives the
// text after the colon that follows the error code, "不是“SysFunction”的成员"
// shown as "没有定义!". "FormulaBase::" is removed from every row.
BuildErrors Build_ParseErrors(const std::string& output);

// The toolchain said its last word in the build's output text
// (Formula_BuildOutputText): its last line is "build ok: <class>.so" (also
// when the module came from the module cache), so every step ended with 0.
bool Build_ToolchainSucceeded(const std::string& text, const std::string& className);

// The row of a runner result other than 0 (the runner's output for the
// results that have no text of their own).
std::string Build_RunnerMessage(int result, const std::string& output);

// "-----type:Dll----name:<name>--time:2024- 1- 5 09:03:07-----\n" for a build
// at that local time (month and day padded with a blank).
std::string Build_LogHeader(const std::string& name, int year, int month, int day, int hour, int minute,
                            int second);
