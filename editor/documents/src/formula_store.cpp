// The formula store over the two catalogues and the descriptor list.
#include "documents/formula_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "documents/document_prompts.h"
#include "documents/package_export.h"
#include "documents/strategy_container.h"
#include "foundation/dirremove.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "foundation/userdata.h"
#include "platform/fileio.h"
#include "formula/scriptcc.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemCatalogue = "system/formula/lib/formula.db";
constexpr const char* kModuleExtension = ".so";
constexpr std::size_t kMaxDetailBytes = 999;

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// Callers test a name with this before joining it into a path. As neither a slash nor a dot
// passes, such a name stays a single path component and cannot lead to another directory. The
// empty name is refused too, since it would make the path the directory itself.
bool Script_IsPlainFormulaName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

FormulaStore::FormulaStore(DocumentPrompts& prompts, FuncInfoCatalog& descriptors, std::string userId)
    : FormulaStore(prompts, descriptors, std::move(userId), std::make_unique<FormulaCatalogues>()) {}

// Builds the store on catalogues it owns itself, by way of the constructor that takes them by
// reference.
FormulaStore::FormulaStore(DocumentPrompts& prompts, FuncInfoCatalog& descriptors, std::string userId,
                           std::unique_ptr<FormulaCatalogues> own)
    : FormulaStore(prompts, descriptors, std::move(userId), *own) {
  // Ownership is taken only after the delegated constructor has used *own. Moving a unique_ptr
  // leaves the object at its address, so whatever was bound to it there remains valid.
  m_ownCatalogues = std::move(own);
}

FormulaStore::FormulaStore(DocumentPrompts& prompts, FuncInfoCatalog& descriptors, std::string userId,
                           FormulaCatalogues& catalogues)
    : m_prompts(prompts),
      m_descriptors(descriptors),
      m_userId(std::move(userId)),
      m_systemDb(catalogues.SystemFormulaDb),
      m_userDb(catalogues.UserFormulaDb),
      m_current(catalogues.CurrentScriptInfo),
      m_compiler(QXSyntaxCompile) {}

void FormulaStore::Log(const char* origin, const std::string& message) const {
  Log_DefaultText(origin, message + "\r\n");
}

// Callers append a file name directly, so a non-empty result ends in "/". An unset value stays
// empty and does not turn into the root directory.
std::string FormulaStore::Script_GetScriptDir() const {
  std::string dir = File_GetConfigValue("ScriptDir");
  std::replace(dir.begin(), dir.end(), '\\', '/');
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// Sets m_userDir, on which the lookups and Script_MoveModuleToUserDir depend, so it has to run
// before them. The user catalogue is opened after the template copy, and the descriptor list is
// loaded even if that open fails. The result speaks for the user catalogue alone.
bool FormulaStore::Script_CheckDbValidate() {
  m_userDir = Path_GetUserFormulaDir(m_userId);
  if (m_userDir.empty()) return false;
  const std::string db = File_CopyResourceToDir("resource/Template/", m_userDir, "userformula.db", 1);
  Log("Script_CheckDbValidate", "用户数据库=" + db);
  const bool opened = m_userDb.Open(m_userDir + "userformula.db") == 1;
  const std::string list = File_GetInstallDir() + m_userDir + "newformula.json";
  m_descriptors.SetFilePath(list);
  m_descriptors.ParseJson();
  return opened;
}

// The user side comes first, which also settles m_userDir and loads the descriptor list. The first
// step that fails shows its message and ends the call.
bool FormulaStore::Script_OpenFormulaDbs() {
  if (!Script_CheckDbValidate()) {
    m_prompts.ShowMessage("用户数据库打开错误!");
    return false;
  }
  // The shipped catalogue is never written by the editor.
  if (m_systemDb.OpenReadOnly(kSystemCatalogue) != 1) {
    m_prompts.ShowMessage("系统数据库打开错误!");
    return false;
  }
  return true;
}

void FormulaStore::Script_CloseFormulaDbs() {
  m_userDb.Close();
  m_systemDb.Close();
}

namespace {

// Display names as the catalogues' upper() compares them: ASCII letters
// without their case, every other byte as it is.
bool SameDisplayName(std::string_view a, std::string_view b) {
  const auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  // The sizes are compared first because std::equal with three iterators reads as many bytes from
  // b as a has. Bytes of multi-byte characters pass through upper unchanged and must match
  // exactly.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return upper(static_cast<unsigned char>(x)) == upper(static_cast<unsigned char>(y));
         });
}

}  // namespace

// The single lookup behind most other methods. It asks the system catalogue, then the user
// catalogue, then the descriptor list, and the first match wins, so a system formula hides a user
// formula of the same display name. Both catalogues must be open, or nothing is found. row is
// written only on success.
bool FormulaStore::Script_FindFuncInfo(const std::string& displayName, ScriptFuncInfo& row) {
  if (!m_systemDb.IsOpen() || !m_userDb.IsOpen()) return false;
  ScriptFuncInfo found;
  if (m_systemDb.GetFuncInfoByName(displayName, found)) {
    found.sourceDir = Script_GetScriptDir();
    found.moduleDir = Script_GetFormulaDir();
    found.userCatalog = 0;
  } else if (m_userDb.GetFuncInfoByName(displayName, found)) {
    // User formulas keep their source and module in one directory, while a system formula has two.
    found.sourceDir = found.moduleDir = m_userDir;
    found.userCatalog = 1;
    // The stored value is overridden: 5 is what Script_IsSystemFormula takes as the sign of a user
    // formula.
    found.sub_type = 5;
  } else {
    // The descriptor list is keyed by formula name: find the display name,
    // ASCII letters without their case as the catalogues compare them.
    std::vector<ScriptFuncInfo> all;
    m_descriptors.GetFuncInfoList(all, 0);
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const ScriptFuncInfo& f) { return SameDisplayName(f.displayname, displayName); });
    if (it == all.end()) return false;
    m_descriptors.GetFuncInfo(found, it->funcname);
    found.sourceDir = found.moduleDir = m_userDir;
    // Descriptor rows carry 0 here just as system rows do. Methods that write must tell the two
    // apart by asking the system catalogue or m_descriptors as well.
    found.userCatalog = 0;
    found.sub_type = 5;
  }
  row = std::move(found);
  return true;
}

bool FormulaStore::Script_IsSystemFormula(const std::string& displayName) {
  ScriptFuncInfo row;
  // Only a row that is found and has sub_type 5 gives false. An unknown name, or a catalogue that
  // is not open, therefore counts as a system formula.
  return !(Script_FindFuncInfo(displayName, row) && row.sub_type == 5);
}

// Searches the user catalogue alone, by formula name and not display name; a name held just by the
// descriptor list gives false, so callers check that list separately.
bool FormulaStore::Script_FormulaIsExit(const std::string& formulaName) {
  Log("Script_FormulaIsExit", "Script_FormulaIsExit");
  if (!m_userDb.IsOpen()) return false;
  Log("Script_FormulaIsExit", "Script_FormulaIsExit1");
  ScriptFuncInfo row;
  if (m_userDb.GetFuncInfoByFormulaName(formulaName, row)) return true;
  Log("Script_FormulaIsExit", "Script_FormulaIsExit2");
  return false;
}

std::string FormulaStore::Script_GetScriptFilePath(const std::string& displayName, std::string* textPath,
                                                   std::string* jsonPath) {
  ScriptFuncInfo row;
  // The name comes from a stored row and is about to become part of a path, so it is checked here
  // again. On failure the result is empty and textPath and jsonPath keep what they held.
  if (!Script_FindFuncInfo(displayName, row) || !Script_IsPlainFormulaName(row.funcname)) return {};
  const std::string base = File_GetInstallDir() + row.sourceDir + row.funcname;
  if (textPath) *textPath = base + ".txt";
  if (jsonPath) *jsonPath = base + ".json";
  return base + ".qrx";
}

std::string FormulaStore::Script_GetModulePath(const std::string& displayName) {
  ScriptFuncInfo row;
  // An empty result means an unknown formula or a name unfit for a path; whether the module file
  // exists is not tested.
  if (!Script_FindFuncInfo(displayName, row) || !Script_IsPlainFormulaName(row.funcname)) return {};
  return File_GetInstallDir() + row.moduleDir + row.funcname + kModuleExtension;
}

std::string FormulaStore::Script_GetFormulaSubDir(const std::string& sub) const {
  // An empty sub gives an empty path, not the formula directory itself.
  return sub.empty() ? std::string() : File_GetInstallDir() + Script_GetFormulaDir() + sub;
}

bool FormulaStore::Script_GetAllIndicators(std::vector<ScriptFuncInfo>& list) {
  m_userDb.GetAllIndicator(list, false);
  // The list file is parsed again on each call before its rows are added behind those of the user
  // catalogue.
  m_descriptors.ParseJson();
  m_descriptors.GetFuncInfoList(list, 0);
  return true;
}

void FormulaStore::Script_GetPolicyKindNames(std::vector<std::string>& list) const {
  list.insert(list.end(), std::begin(kPolicyKindNames), std::end(kPolicyKindNames));
}

namespace {

// The keyword of a data-type code, with its blank; empty for an unknown code.
std::string TypeKeyword(int code) {
  static const char* const words[] = {"Bool ",   "BoolRef ", "BoolSeries ", "Numeric ",      "NumericRef ",
                                      "NumericSeries ", "String ", "StringRef ", "StringSeries ", "Integer "};
  // Codes start at 1, so code 4 reads words[3], "Numeric ". The blank belongs to the keyword, so
  // an unknown code leaves just the bare name with no gap before it.
  return code >= 1 && code <= 10 ? words[code - 1] : "";
}

}  // namespace

// Answers for system formulas only. A row Foo with return type 4 and parameters Price of type 4
// and Len of type 10 gives "Numeric Foo(Numeric Price,Integer Len);". A closed catalogue or an
// unknown name gives an empty string.
std::string FormulaStore::Script_GetFuncPrototype(const std::string& formulaName) {
  ScriptFuncInfo row;
  if (!m_systemDb.IsOpen() || !m_systemDb.GetFuncInfoByFormulaName(formulaName, row)) return {};
  std::string text = TypeKeyword(row.returnType) + row.funcname + "(";
  for (size_t i = 0; i < row.params.size(); ++i) {
    if (i) text += ",";
    text += TypeKeyword(row.params[i].type) + row.params[i].name;
  }
  return text + ");";
}

// Adds the formula if its display name is unknown, else updates its details in whichever of the
// three places holds it. info.name is the key in both cases, so an empty name is turned away
// first.
bool FormulaStore::Script_SaveIndicatorInfo(const ScriptInfo& info) {
  if (info.name.empty()) {
    Log("Script_SaveIndicatorInfo", "scriptInfo.name 为空,不写入数据库");
    return false;
  }
  if (!m_userDb.IsOpen()) return false;
  const int isMain = info.chartText == kPolicyChartPlaceNames[0] ? 1 : 0;
  ScriptFuncInfo row;
  if (!Script_FindFuncInfo(info.name, row)) {
    // A new user formula: the pinyin of its name, "_" and the time; a name
    // taken already (names differing only in symbols) gets "_1", "_2", ...
    const std::string stem = Str_GbkToPinyin(Str_Utf8ToGbk(info.name)) + "_" + Time_NowToString(3);
    std::string name = stem;
    // Both places are asked because a user formula may be in either. If the stem and its "_1" are
    // taken, the next try is "_2".
    for (int n = 1; Script_FormulaIsExit(name) || m_descriptors.Contains(name); ++n) {
      name = stem + "_" + std::to_string(n);
    }
    ScriptFuncInfo fresh;
    fresh.funcname = name;
    fresh.type = info.kind;
    fresh.filename = name + ".qrx";
    fresh.compiled = 0;
    // 4 is "Numeric " in TypeKeyword, the same return type that Script_FillCompileInput sets.
    fresh.returnType = 4;
    fresh.displayname = info.name;
    fresh.sub_type = 5;
    fresh.isMain = isMain;
    if (!m_userDb.InsertFuncInfo(fresh)) m_prompts.ShowMessage(m_userDb.GetErrorMsgA());
    return true;
  }
  // The kind is taken from the text: the first kind name gives 3, any other text 4.
  // Script_LoadScriptInfo turns the number back by subtracting 3.
  const int kind = info.kindText == kPolicyKindNames[0] ? 3 : 4;
  // Script_LoadScriptInfo splits this at "|||" and reads the first three parts by position, so
  // their order must not change. The fourth part is not read back; it is worked out anew at each
  // save.
  std::string detail = info.author + "|||" + info.phone + "|||" + info.description;
  if (m_imports.hasImports && m_imports.hasImports()) detail += "|||多周期指标";
  // The limit counts bytes and applies to the joined text, so an overlong description loses its
  // end and may take the fourth part with it.
  detail = Str_Utf8Prefix(detail, kMaxDetailBytes);

  int ok = 1;
  FuncInfoRecord entry;
  // The descriptor list is asked first, because its rows have userCatalog 0 and would otherwise
  // fall through to the system branch.
  if (m_descriptors.Find(row.funcname, entry)) {
    entry.isMain = std::to_string(isMain);
    entry.type = std::to_string(kind);
    entry.detailInfo = detail;
    m_descriptors.Put(entry, row.funcname);
  } else if (row.userCatalog == 1) {
    // The values are bound to the placeholders, so quotes in a name or description cannot break
    // the statement.
    ok = m_userDb.ExecuteDML(
        "update Function set detailInfo=?, type=?, sub_type=5, isMain=? where displayname=?",
        {detail, kind, isMain, info.name});
  } else {
    ok = m_systemDb.ExecuteDML("update Function set detailInfo=?, type=?, isMain=? where displayname=?",
                               {detail, kind, isMain, info.name});
  }
  if (!ok) Log("Script_SaveIndicatorInfo", "更新 detailInfo错误!!!");
  return true;
}

// info.name goes in as the key and comes back in its stored spelling, which may differ in the case
// of ASCII letters. If the formula is not found, info and m_current stay unchanged.
bool FormulaStore::Script_LoadScriptInfo(ScriptInfo& info) {
  ScriptFuncInfo row;
  if (!Script_FindFuncInfo(info.name, row)) return false;
  info.funcname = row.funcname;
  info.name = row.displayname;
  info.kind = row.type;
  info.subKind = row.sub_type;
  info.isMain = row.isMain != 0 ? 1 : 0;
  info.chartText = kPolicyChartPlaceNames[info.isMain ? 0 : 1];
  // Kind 3 reads index 0 and kind 4 index 1; the test keeps other kinds from indexing outside the
  // names.
  info.kindText = info.kind == 3 || info.kind == 4 ? kPolicyKindNames[info.kind - 3] : "";
  info.author.clear();
  info.phone.clear();
  info.description.clear();
  if (!row.detailInfo.empty()) {
    std::vector<std::string> parts;
    Str_Split("|||", row.detailInfo, parts);
    // The stored text may hold fewer parts than three; the missing ones stay empty.
    if (parts.size() > 0) info.author = parts[0];
    if (parts.size() > 1) info.phone = parts[1];
    if (parts.size() > 2) info.description = parts[2];
  }
  // Remembered as the formula being edited: Script_DeleteFormula refuses this name, and
  // Script_ResaveIndicatorInfo falls back on it.
  m_current = info;
  return true;
}

// Loads the stored details and writes the same ones back. What can change is the multi-period
// part, which the save derives from the present state of the imports.
bool FormulaStore::Script_ResaveIndicatorInfo() {
  ScriptInfo info;
  info.name = m_imports.currentScriptName ? m_imports.currentScriptName() : m_current.name;
  if (!Script_LoadScriptInfo(info)) return false;
  return Script_SaveIndicatorInfo(info);
}

std::string FormulaStore::Script_ReadScriptText(const std::string& path, const std::string& importTarget,
                                                std::string* password, bool withImport) {
  std::string text, discarded;
  // A caller that passes no password pointer still needs somewhere for Read to put it, hence the
  // discarded string. A failed read returns empty text, which looks the same as an empty script.
  if (!StrategyContainer::Read(path, text, password ? *password : discarded)) return {};
  if (withImport && m_imports.mergeIntoScript) text = m_imports.mergeIntoScript(importTarget, text);
  return text;
}

// An empty user directory gives an empty path, which Script_SetUpdatePolicyFlag takes as the sign
// to do nothing.
std::string FormulaStore::UpdateFlagPath() const {
  const std::string dir = Path_GetUserFormulaDir(m_userId);
  return dir.empty() ? std::string() : dir + "UpdatePolicy";
}

void FormulaStore::Script_SetUpdatePolicyFlag() {
  const std::string flag = UpdateFlagPath();
  if (flag.empty()) return;
  std::string before;
  // Has to come before the flag is raised, which would overwrite the content meant for the copy.
  File_ReadFlagFile(flag.c_str(), before);
  // Raise, reload the indicator list (which empties the flag), raise again:
  // the terminal finds "1" and reloads too. The copy beside it keeps what the
  // flag held before.
  File_SetUpdatePolicyFlag(m_userId);
  File_RaiseUpdatePolicyFlag(m_userId);
  plat::WriteFileAtomic(File_GetFullPath(flag + ".bak"), before);
}

// False means that the deletion was refused or failed. A name found nowhere shows a message but
// still returns true.
bool FormulaStore::Script_DeleteFormula(const std::string& displayName) {
  if (!m_current.name.empty() && displayName == m_current.name) {
    m_prompts.ShowMessage("当前指标正在编辑,请先关闭指标在尝试删除");
    return false;
  }
  if (!m_userDb.IsOpen()) return false;
  ScriptFuncInfo row;
  if (!m_userDb.GetFuncInfoByName(displayName, row)) {
    std::vector<ScriptFuncInfo> all;
    m_descriptors.GetFuncInfoList(all, 0);
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const ScriptFuncInfo& f) { return f.displayname == displayName; });
    if (it != all.end()) {
      // The list is keyed by formula name, so the display name is first matched to its entry.
      m_descriptors.Remove(it->funcname);
    } else {
      m_prompts.ShowMessage("指标不存在或者系统指标不允许删除");
    }
    return true;
  }
  if (row.sub_type != 5) return true;
  std::string textPath, jsonPath;
  // The paths must be worked out while the row still exists, because both path methods look the
  // formula up by display name.
  const std::string source = Script_GetScriptFilePath(displayName, &textPath, &jsonPath);
  const std::string module = Script_GetModulePath(displayName);
  // The files go only after the row is gone, so a failed deletion leaves the formula complete.
  if (!m_userDb.DelFuncInfo(row.displayname)) {
    m_prompts.ShowMessage(m_userDb.GetErrorMsgA());
    return false;
  }
  for (const std::string* path : std::initializer_list<const std::string*>{&source, &textPath, &jsonPath, &module}) {
    // A path is empty when its lookup failed or the name was not plain. The result of unlink is
    // ignored, so a file that does not exist does no harm.
    if (!path->empty()) ::unlink(path->c_str());
  }
  Script_SetUpdatePolicyFlag();
  return true;
}

bool FormulaStore::Script_InsertFuncInfoFromString(const std::string& rowText) {
  // 5 is the sub_type that marks user formulas throughout this store.
  return m_userDb.IsOpen() && m_userDb.AddFuncInfo(rowText, 5) == 1;
}

std::string FormulaStore::Script_GetPolicyInfoToString(const std::string& displayName) {
  return m_userDb.IsOpen() ? m_userDb.GetPolicyInfoToString(displayName) : std::string();
}

bool FormulaStore::Script_MoveModuleToUserDir(const std::string& formulaName, const std::string& fromDir) {
  // m_userDir is empty until Script_CheckDbValidate has found it; without this test the module
  // would land in the install directory itself.
  if (!Script_IsPlainFormulaName(formulaName) || m_userDir.empty()) return false;
  const std::string from = File_GetInstallDir() + fromDir + formulaName + kModuleExtension;
  const std::string to = File_GetInstallDir() + m_userDir + formulaName + kModuleExtension;
  std::error_code ec;
  // A rename does not cross file systems, so a user directory mounted elsewhere makes this return
  // false with the module still in its old place. fromDir is joined as it is and must end in "/".
  fs::rename(from, to, ec);
  return !ec;
}

void FormulaStore::Script_SetCompiledMark(const std::string& displayName, bool compiled) {
  ScriptFuncInfo row;
  // System rows are sorted out first, since the lookup below gives them userCatalog 0, the same as
  // descriptor rows.
  if (m_systemDb.IsOpen() && m_systemDb.GetFuncInfoByName(displayName, row)) return;  // read only
  // A mark that already has the wanted value causes no write.
  if (!Script_FindFuncInfo(displayName, row) || row.compiled == (compiled ? 1 : 0)) return;
  FuncInfoRecord entry;
  if (row.userCatalog == 0 && m_descriptors.Find(row.funcname, entry)) {
    entry.compiled = compiled ? "1" : "0";
    m_descriptors.Put(entry, row.funcname);
  } else if (row.userCatalog == 1) {
    row.compiled = compiled ? 1 : 0;
    m_userDb.UpdateFuncInfo(row, row.displayname);
  }
}

// Stores the outcome of a successful compile: the mark, the parameters and, for a row of the user
// catalogue, which formulas it calls. System formulas are refused.
bool FormulaStore::Script_RecordCompile(const std::string& displayName, const std::vector<ScriptParamItem>& params,
                                        const std::vector<std::string>& calledNames) {
  ScriptFuncInfo row;
  if (m_systemDb.IsOpen() && m_systemDb.GetFuncInfoByName(displayName, row)) return false;
  if (!Script_FindFuncInfo(displayName, row)) return false;
  row.compiled = 1;
  row.params = params;
  // Contains is tested first so that AddFuncInfo is reached only for an entry that the list
  // already has.
  if (row.userCatalog == 0) return m_descriptors.Contains(row.funcname) && m_descriptors.AddFuncInfo(row);
  if (m_userDb.UpdateFuncInfo(row, row.displayname) != 1) return false;
  // The old relations are cleared before the new ones go in, so calls since removed from the
  // script do not linger.
  m_userDb.DeleteCallRelation(displayName);
  for (const std::string& called : calledNames) m_userDb.InsertCallRelation(called, displayName);
  return true;
}

bool FormulaStore::Script_CompileToCpp(const std::string& script, const std::string& className,
                                       const std::string& displayName) {
  // className becomes both a folder and a file name, so it has to pass the plain-name test.
  if (script.empty() || !Script_IsPlainFormulaName(className)) return false;
  _QXsyntax_InParam in;
  Script_FillCompileInput(in, script, className, displayName);
  _QXsyntax_OutParam out;
  // Zero means success. On failure the compiled mark is cleared, so the formula no longer counts
  // as compiled.
  if (m_compiler(in, out) != 0) {
    ClearCompiledMark(displayName);
    // Errors are shown from last to first, each as its bare code padded to three digits: 7 appears
    // as "007".
    for (auto it = out.vecError.rbegin(); it != out.vecError.rend(); ++it) {
      m_prompts.ShowMessage(Str_Format("%03d", it->nCode));
    }
    return false;
  }
  const std::string folder = File_GetInstallDir() + Script_GetFormulaDir() + className + "/";
  std::error_code ec;
  // The error code is not examined here: if the folder could not be made, the writes below fail
  // and give false. The ".cpp" file is attempted only after the header has been written.
  fs::create_directories(folder, ec);
  return plat::WriteFileAtomic(folder + className + ".h", out.strHeadCode) &&
         plat::WriteFileAtomic(folder + className + ".cpp", out.strCppCode);
}

void Script_FillCompileInput(_QXsyntax_InParam& in, const std::string& script, const std::string& className,
                             const std::string& displayName) {
  in.strScript = script;
  // The class name doubles as the formula name; the display name travels separately.
  in.strClassName = in.strFormulaName = className;
  in.strFormulaChName = displayName;
  in.nKind = 0;
  in.nReturnType = 4;
  in.strEngineVer = "V1.1";
}

bool FormulaStore::Script_DeleteBuildDir(const std::string& className, bool debugInfo) {
  // With debugInfo set the build folder is kept, and false then means that nothing was removed.
  if (debugInfo || !Script_IsPlainFormulaName(className)) return false;
  return Script_DeleteFolder(File_GetInstallDir() + Script_GetFormulaDir() + className);
}

bool FormulaStore::Script_DeleteFolder(const std::string& folder) { return Script_RemoveFormulaFolder(folder); }

// Returns true only if the folder was there and is gone afterwards. The trailing slashes are cut
// because they would leave an empty last path element and let lstat follow a link.
bool Script_RemoveFormulaFolder(const std::string& folder) {
  // Only a real folder below system/formula/, reached through no link: the
  // path below the formula folder is the same written and resolved.
  std::string written = folder;
  while (written.size() > 1 && written.back() == '/') written.pop_back();
  const fs::path root = fs::path(File_GetInstallDir() + "system/formula").lexically_normal();
  const fs::path target = fs::path(written).lexically_normal();
  std::error_code ec;
  const fs::path realRoot = fs::weakly_canonical(root, ec);
  const fs::path realTarget = fs::weakly_canonical(target, ec);
  // For a folder abc below the formula folder this is "abc". The formula folder itself gives "."
  // and system/lib gives "../lib", and both are refused. If a link leads elsewhere, the resolved
  // path has a different remainder and fails the comparison.
  const fs::path below = target.lexically_relative(root);
  if (ec || below.empty() || below == "." || *below.begin() == ".." ||
      realTarget.lexically_relative(realRoot) != below) {
    return false;
  }
  struct stat st {};
  // lstat looks at the entry itself, so a link to a directory does not pass as one.
  if (::lstat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  File_RemoveDirTree(target.string());
  // Success is judged by looking again, not by anything the removal reports.
  return ::lstat(target.c_str(), &st) != 0;
}

void FormulaStore::Script_ExportPackage(std::string outputPath, const std::string& displayName) {
  Package_Export(*this, m_prompts, kPackageWithoutSource, std::move(outputPath), displayName, false);
}
