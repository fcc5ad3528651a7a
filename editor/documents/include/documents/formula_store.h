// The formula store: where a strategy lives and what the catalogues know of
// it. One object over the system catalogue "system/formula/lib/formula.db"
// (opened for reading only), the user's "system/user/<id>/userformula.db" and
// the user's descriptor list "newformula.json" (a FuncInfoCatalog); on top of
// them it saves and loads a strategy's properties (ScriptInfo), deletes user
// strategies, raises the "UpdatePolicy" flag, compiles a script to the files
// of a formula class and exports a built strategy as a ".cz" package.
//
// Paths are relative to the installation folder unless they say otherwise.
// Texts are UTF-8. Formula and class names that come from catalogue rows
// become paths only when they are made of [A-Za-z0-9_]. Messages go to the
// prompts; log lines ("%d %s <%s>:") to the default log. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/scriptdb.h"

class DocumentPrompts;
struct _QXsyntax_InParam;
struct _QXsyntax_OutParam;

// The formula compiler's entry (QXSyntaxCompile unless a test puts another).
using ScriptCompiler = std::function<int(const _QXsyntax_InParam&, _QXsyntax_OutParam&)>;

// A strategy's properties as the editor holds them.
struct ScriptInfo {
  std::string funcname;      // formula name
  std::string name;          // display name
  std::string kindText;      // "策略指标" or "策略模型"
  std::string chartText;     // "显示在主图" or "显示在副图"
  std::string author, phone, description;
  int isMain = 0;
  int kind = 3;              // 3 strategy indicator, 4 strategy model
  int subKind = 0;           // 5 marks a user formula
};

inline constexpr const char* kPolicyKindNames[2] = {"策略指标", "策略模型"};
inline constexpr const char* kPolicyChartPlaceNames[2] = {"显示在主图", "显示在副图"};

// What the store asks of the code that imports indicators of other periods.
struct ImportIndicatorHooks {
  std::function<std::string()> currentScriptName;  // display name of the strategy under edit
  std::function<bool()> hasImports;                // it imports other periods' indicators
  std::function<std::string(const std::string& target, const std::string& text)> mergeIntoScript;
  std::function<std::string()> importCode;         // the code that loads the imported indicators
  // The save puts a strategy's import block into the text it writes; the
  // open takes it out of the text it read (the view never shows it).
  std::function<void(const std::string& name, std::string& text)> insertBlock;
  std::function<void(const std::string& name, std::string& text)> extractBlock;
};

// [A-Za-z0-9_]+: a name that may become a file name or a build-script word.
bool Script_IsPlainFormulaName(const std::string& name);

// The compiler's input for a strategy of the user's: the script, class and
// formula name `className`, Chinese name `displayName`, kind 0, result type 4
// (Numeric), engine "V1.1".
void Script_FillCompileInput(_QXsyntax_InParam& in, const std::string& script, const std::string& className,
                             const std::string& displayName);

// Removes a folder below the installation's "system/formula/" with everything
// in it, never through a link; true when it is gone (false for any other path).
bool Script_RemoveFormulaFolder(const std::string& folder);

// The formula name of a GBK text: ASCII letters, digits and '_' kept, every
// other byte below 128 dropped, a character of GB2312 level 1 replaced by its
// pinyin syllable, level 2 and above by "zuo", symbols below level 1 dropped;
// a lead byte at the end is dropped.
std::string Str_GbkToPinyin(std::string_view gbk);

// The editor's two catalogue objects and the record of the strategy under
// edit: made closed and empty at the program's start (the editor's start-up
// objects hold them), opened and filled by the formula store.
struct FormulaCatalogues {
  ScriptDB SystemFormulaDb;    // formula.db of the system formula folder
  ScriptDB UserFormulaDb;      // the user's userformula.db
  ScriptInfo CurrentScriptInfo;
};

class FormulaStore {
 public:
  // The store over catalogues of its own.
  FormulaStore(DocumentPrompts& prompts, FuncInfoCatalog& descriptors, std::string userId);
  // The store over the program's catalogues, which outlive it.
  FormulaStore(DocumentPrompts& prompts, FuncInfoCatalog& descriptors, std::string userId,
               FormulaCatalogues& catalogues);

  // Folders, with a trailing '/'.
  std::string Script_GetFormulaDir() const { return "system/formula/"; }
  std::string Script_GetScriptDir() const;  // the setting "ScriptDir"
  std::string Script_GetUserDir() const { return m_userDir; }
  const std::string& UserId() const { return m_userId; }

  bool Script_CheckDbValidate();
  bool Script_OpenFormulaDbs();
  void Script_CloseFormulaDbs();
  ScriptDB& SystemFormulaDb() { return m_systemDb; }
  ScriptDB& UserFormulaDb() { return m_userDb; }
  FuncInfoCatalog& NewFormulaCatalog() { return m_descriptors; }
  ImportIndicatorHooks& ImportHooks() { return m_imports; }
  void SetCompiler(ScriptCompiler compiler) { m_compiler = std::move(compiler); }

  // The system catalogue, else the user catalogue (sub-kind 5, user flag 1),
  // else the descriptor list (sub-kind 5), each with its folders.
  bool Script_FindFuncInfo(const std::string& displayName, ScriptFuncInfo& row);
  bool Script_IsSystemFormula(const std::string& displayName);
  bool Script_FormulaIsExit(const std::string& formulaName);
  // Absolute container path (and text and json paths), empty when not found.
  std::string Script_GetScriptFilePath(const std::string& displayName, std::string* textPath = nullptr,
                                       std::string* jsonPath = nullptr);
  std::string Script_GetModulePath(const std::string& displayName);
  std::string Script_GetFormulaSubDir(const std::string& sub) const;
  bool Script_GetAllIndicators(std::vector<ScriptFuncInfo>& list);
  void Script_GetPolicyKindNames(std::vector<std::string>& list) const;
  std::string Script_GetFuncPrototype(const std::string& formulaName);

  bool Script_SaveIndicatorInfo(const ScriptInfo& info);
  bool Script_LoadScriptInfo(ScriptInfo& info);
  bool Script_ResaveIndicatorInfo();
  void Script_SetCurrentScriptInfo(const ScriptInfo& info) { m_current = info; }
  void Script_ClearCurrentScriptInfo() { m_current = {}; }
  const ScriptInfo& CurrentScriptInfo() const { return m_current; }

  // The text of a container (empty when unreadable), merged with the imports when asked.
  std::string Script_ReadScriptText(const std::string& path, const std::string& importTarget,
                                    std::string* password, bool withImport);
  bool Script_DeleteFormula(const std::string& displayName);
  void Script_SetUpdatePolicyFlag();
  bool Script_InsertFuncInfoFromString(const std::string& rowText);
  std::string Script_GetPolicyInfoToString(const std::string& displayName);
  // Moves formulaName.so from `fromDir` (below the installation) into the user's folder.
  bool Script_MoveModuleToUserDir(const std::string& formulaName,
                                  const std::string& fromDir = "system/formula/standard/");

  bool Script_CompileToCpp(const std::string& script, const std::string& className,
                           const std::string& displayName);
  // Clears the compiled mark where the strategy lives (user catalogue or descriptor list).
  void ClearCompiledMark(const std::string& displayName) { Script_SetCompiledMark(displayName, false); }
  // Sets or clears it there; a system formula is never written.
  void Script_SetCompiledMark(const std::string& displayName, bool compiled);
  // After a clean compile: compiled 1 and the compiler's parameters where the
  // strategy lives; for one outside the descriptor list its call relations
  // become one row a called name (caller column the called name, called
  // column the display name). False for a system formula or an unknown name.
  bool Script_RecordCompile(const std::string& displayName, const std::vector<ScriptParamItem>& params,
                            const std::vector<std::string>& calledNames);
  const ScriptCompiler& Compiler() const { return m_compiler; }
  bool Script_DeleteBuildDir(const std::string& className, bool debugInfo);
  // Removes a folder below "system/formula/" with everything in it, never through a link.
  bool Script_DeleteFolder(const std::string& folder);
  // The package without source (Package_Export, no success message).
  void Script_ExportPackage(std::string outputPath, const std::string& displayName);

 private:
  FormulaStore(DocumentPrompts& prompts, FuncInfoCatalog& descriptors, std::string userId,
               std::unique_ptr<FormulaCatalogues> own);
  void Log(const char* origin, const std::string& message) const;
  std::string UpdateFlagPath() const;

  DocumentPrompts& m_prompts;
  FuncInfoCatalog& m_descriptors;
  std::string m_userId;
  std::string m_userDir;
  std::unique_ptr<FormulaCatalogues> m_ownCatalogues;  // null over the program's
  ScriptDB& m_systemDb;
  ScriptDB& m_userDb;
  ScriptInfo& m_current;
  ImportIndicatorHooks m_imports;
  ScriptCompiler m_compiler;
};
