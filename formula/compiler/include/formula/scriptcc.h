// The formula compiler's interface: the records that cross it and its five
// exports. A caller hands a script of the strategy language with the names of
// the class to make and gets back the C++ header and body text of the class
// and the list of compile errors.
//
// Texts are UTF-8. A script that is not valid UTF-8 is taken as GBK and
// converted on entry; callers that keep GBK texts convert at their own file
// boundary. A byte-order mark in front of a script is dropped.
#pragma once

#include <string>
#include <vector>

#define SCRIPTCC_API __attribute__((visibility("default")))

// One compile error: its code, the message (display-name prefix, Chinese text,
// quoted subject) and the line in the whole script.
struct SyntaxErrorInfo {
  int nCode = 0;
  std::string strMsg;
  int nLine = 0;
};

// One declared parameter: data-type code, name as written, default value text.
struct SyntaxParamInfo {
  int nType = 0;
  std::string strName;
  std::string strValue;
};

// One Function ... EndFunction block of a script.
struct SyntaxFuncInfo {
  int nBeginPos = 0;
  int nEndPos = 0;
  int nStartLine = 0;
  int nEndLine = 0;
  std::string strName;
  std::string strBody;
  std::string strCalcCode;
  std::string strCppCode;
  std::string strHeadCode;
  std::vector<SyntaxParamInfo> vecParam;
  int nReturnType = 4;
};

struct _QXsyntax_OutParam {
  std::string strHeadCode;
  std::string strCppCode;
  std::string strExtraCode;
  std::vector<SyntaxErrorInfo> vecError;
  std::string strParamText;
  std::vector<SyntaxParamInfo> vecParam;
  int nReturnType = 4;
  std::vector<std::string> vecNames1;  // function-object classes the class uses
  std::vector<std::string> vecNames2;  // plot keys
};

struct _QXsyntax_InParam {
  std::string strScript;
  std::string strClassName;
  std::string strFormulaName;
  std::string strFormulaChName;
  int nKind = 0;        // 0 indicator, 1 user function, 2 strategy model
  int nReturnType = 4;  // Numeric
  std::string strEngineVer;
  std::vector<_QXsyntax_OutParam> vecReserved;
  std::vector<SyntaxFuncInfo> vecUserFunc;
  int nLineOffset = 0;
  // Keep each series of a formula whose every read is bounded as a
  // BoundedSeries (a ring in evaluation runs); the module builders ask for it.
  bool bBoundSeries = false;
};

// Records of the placeholder export.
struct QXPolicyEditCompile_InParam {
  std::string strScript;
};
struct QXPolicyEditCompile_OutParam {
  std::string strResult;
};

// Compiles the script. -1 when in.strEngineVer is empty (out untouched),
// otherwise the number of errors in out.vecError (0: out holds a whole class).
//
// The script is read from memory (no scratch file), and the library never
// ends the host process: every failure is an error result (a catalogue in
// the wrong shape, a JSON number where text belongs, is error 22
// "函数库文件错误", not an exception). One compile runs at a time per process
// (a lock in the exports), on one thread kept for the process whose stack
// holds the deepest nesting; the caller waits.
//
// A script that compiles with no error builds, and computes what it says:
// - numbers are decimal doubles: a number literal is written as a double
//   literal (010 is ten, 7/2 is 3.5, products of literals never wrap); a "/"
//   of two integer values (CurrentBar, int variables) is made real; "%" is
//   fmod; a number with two dots (1.2.3) is error 10;
// - text literals keep their characters (the language has no escapes; the
//   C++ literal escapes backslashes and control bytes); "+" joins texts;
//   display names, the engine version and indicator texts are escaped inside
//   C++ string literals too;
// - operands are checked: numbers and Bool values mix, text goes with text
//   only (error 11 with the operator); a value of the wrong kind for an
//   assignment (11 with "="), a Return (8), an argument (6: a reference
//   parameter needs a variable, an array parameter an array); a function
//   without result used as a value is error 8, an array or indicator used as
//   a value error 14;
// - only variables are assigned or count a For loop (error 24): not prices,
//   bars of a series, words of the data object, literals or expressions;
//   array elements can be assigned; Break outside a loop is error 10 like
//   Continue;
// - an array element whose index lies outside the array (negative, past its
//   end, not a number) reads as invalid (InvalidNumeric, False, an empty
//   text), and a write to it is dropped; an index is cut to a whole number;
// - names: besides functions, keywords and the reserved words (every C++20
//   keyword and alternative operator spelling), a declared name must be a C++
//   identifier (error 23) and none that the generated class or its headers
//   use (error 3): the header macros (listed at build time from the
//   toolchain), the run-time's inherited and called names, generated members
//   (Calculate, InitVar, ..., "_syntaxtag" members, hoisted "pow_2"), "__"
//   and "_X" spellings, the value words (D, CurrentBar, ...) and Data/Data1...;
//   the class's own name is error 26, a Function block's name error 2. Names
//   that differ in letter case only are one name (error 4/5). A Function
//   block's name is checked the same way, twice the same name is error 1, a
//   name that is no plain name ("F(x)") error 9;
// - a formula's Params take plain values: references, arrays, indicators and
//   globals there are error 14 (globals and indicators in a function's too);
//   a non-literal default value is error 15, reference types among Vars
//   error 14;
// - PlotNumeric's name is a text literal (error 6); a maths call gives the
//   arguments its function needs (Power two, error 6 otherwise);
// - calls of shipped formula modules (formula.db type 3) are error 7: their
//   classes live in their own modules; a function written without "(" where
//   a value is needed is error 9 ("缺少符号->(");
// - `Data1.Foo` is error 12 (only Close, Open, High, Low, Vol, Time);
// - an indicator reference (Name.Output) in a Function block is error 16:
//   only a formula reads other indicators through its host;
// - True/False in any letter case are written True/False; text series work
//   (the run-time reads them with Ns/NsRight);
// - a statement that writes no code (Create_Indicator) does not end the body;
// - a brace-less If or Else part is exactly one statement, and an Else after
//   a last Else belongs to the If around it;
// - "!" negates the whole logical expression after it ("!a == b And c" is
//   `!(a == b && c)`); a sign binds to the operand after it, also after "*",
//   "%" or CrossOver; a call whose arguments need statements of their own
//   keeps its value (and, as a statement, still runs);
// - a user function sees the Function blocks defined before it in the
//   script; its result type other than Bool or String is Numeric in both its
//   declaration and its definition; strategy models (kind 2) nest their
//   user-function classes like indicators;
// - 开始/结束 pass the Begin/End check as the lexer reads them; the word Not
//   cannot be used as an operator (the table's row "Not" -> " != " is kept
//   as data);
// - nesting of parentheses, "!", calls and statements is limited to 4,000
//   levels (error 25); a line is read whole, however long;
// - "previous line" errors carry the line of the token before the current one.
// The codes of our own: 22 "函数库文件错误" (the catalogue file is malformed),
// 23 "非法标识符" (a declared or function name C++ cannot take), 24 "非法赋值对象"
// (an assignment or For loop whose target is no variable), 25 "嵌套层次太深"
// (nesting past 4,000 levels), 26 "和公式名重名" (a declared or Function block
// name equal to the formula's own: the generated class's name, which C++
// takes for no member of it).
SCRIPTCC_API int QXSyntaxCompile(const _QXsyntax_InParam& in, _QXsyntax_OutParam& out);

// For a strategy-model script (nKind 2): true when the script declares `name`
// as an Indicator, calls Create_Indicator for it, and `text` receives the
// translated value recorded for it.
SCRIPTCC_API bool bGetIndicatorType(const _QXsyntax_InParam& in, const std::string& name, std::string& text);

// Appends the script without its comments to result; returns 0.
SCRIPTCC_API int filteredCommentScript(const std::string& script, std::string& result);

// Debug mode: generated classes report lines and values through the run-time's callback.
SCRIPTCC_API void Formula_setDebugMode(bool on);

// Placeholder; returns 0.
SCRIPTCC_API int QXPolicyEditCompile(const QXPolicyEditCompile_InParam& in, QXPolicyEditCompile_OutParam& out);

namespace scriptcc {
// Folder that holds newFun.json, formula.db and formula.qrx; by default
// <program folder>/system/formula/lib. An empty text restores the default.
SCRIPTCC_API void SetLibraryDir(const std::string& dir);
// The errors of a formula after function blocks ("Function ... EndFunction")
// count the lines of the script without the blocks; switched on, they count
// the lines of the whole script, as a function block's errors do (for a
// driver that names the script's file and line). Off by default.
SCRIPTCC_API void SetWholeScriptLines(bool on);
// Why `name` cannot be the class of generated code (it is also the name of
// the files and the module): not a C++ identifier, a keyword, a name the
// generated code or its headers use; "" when it can.
SCRIPTCC_API std::string ClassNameFault(const std::string& name);
}  // namespace scriptcc
