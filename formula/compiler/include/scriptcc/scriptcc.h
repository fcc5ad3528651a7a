// The formula compiler's interface: the records that cross it and its five
// exports. A caller hands a script of the strategy language with the names of
// the class to make and gets back the C++ header and body text of the class
// and the list of compile errors.
//
// Texts are UTF-8. A script that is not valid UTF-8 is taken as GBK and
// converted on entry.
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
