// The indicator list: every indicator and strategy a user can put on a chart
// or run, in six categories, with lookups from display name to module file
// and back. Built from the system catalogue "system/formula/lib/formula.db",
// the user's "userformula.db" and "newformula.json"; rebuilt when the user's
// flag file "system/user/<id>/UpdatePolicy" holds text.
//
// The list and its maps are one immutable snapshot: a rebuild makes a new one
// and publishes it whole, so lookups on any thread see either the old or the
// new list, never a half-built one.
#pragma once

#include <string>
#include <vector>

class FuncInfoCatalog;

// One indicator or strategy module.
struct IndicatorFileInfo {
  int kind = -1;                 // category 0..5 (the catalogue's sub_type)
  std::string name;              // funcname
  std::string displayName;       // displayname
  std::string text3;             // not filled by the list builder
  std::string modulePath;        // module file relative to the installation folder
  std::string jsonPath;          // the module's property file
  bool compiled = false;
  bool isMain = true;            // drawn on the main chart
  int sortIndex = -1;            // position from SortIndicator; -1 when none or 0
};

// One category of the list.
struct IndicatorEntry {
  int kind = 0;
  std::string name;
  std::vector<IndicatorFileInfo> list;
};

// Names of the six categories, by kind.
inline constexpr const char* kIndicatorCategoryNames[6] = {
    "K线指标（主图）", "趋势指标（主图）", "摆动指标", "量仓指标", "下载的策略", "自编的策略"};
// The plain K-line's pseudo entry ("K线" is its name, display name and path).
inline constexpr const char* kKlinePseudoIndicator = "K线";

// A copy of the list, rebuilt first when it was never built or the user's
// flag file holds text (the flag is emptied, with a ".bak" copy, after a
// successful rebuild). False, with `out` and the list unchanged, when
// "formula.db" cannot be opened.
bool File_GetAllIndicators(std::vector<IndicatorEntry>& out, const std::string& userId);
// Raises the user's flag ("1") and rebuilds the list.
void File_SetUpdatePolicyFlag(const std::string& userId);
// Raises the user's flag without rebuilding (the next File_GetAllIndicators does).
void File_RaiseUpdatePolicyFlag(const std::string& userId);
// Empties the list and its maps (shutdown).
void File_ReleaseIndicators();

// Lookups in the current list; safe on any thread.
std::string File_GetIndicatorPath(const std::string& displayName);
std::string File_GetIndicatorNameByPath(const std::string& modulePath);
// The record of a display name; a default record when the name is not listed.
IndicatorFileInfo File_GetIndicatorInfo(const std::string& displayName);
// True when the list files the display name as a strategy ("下载的策略" or
// "自编的策略", categories 4 and 5); false for an indicator or a name not listed.
bool File_IsListedStrategy(const std::string& displayName);
// The property file of a listed indicator or strategy; "" when not listed.
std::string File_GetIndicatorJsonPath(const std::string& displayName);
// The property file of a module: its path with the extension replaced by ".json".
std::string File_ModulePropertyFile(const std::string& modulePath);

// The process-wide catalogue of the user's "newformula.json".
FuncInfoCatalog& File_GetFuncInfoCatalog();
// The detailInfo of a display name from "formula.db", else the user's
// "userformula.db"; false when neither has the name.
bool File_GetFuncInfo(const std::string& displayName, std::u16string& out,
                      const std::string& userId);
// The third "|||"-separated part of the detailInfo; false when the name is
// unknown or the text has fewer than three parts.
bool File_GetIndicatorField(const std::string& displayName, std::string& out,
                            const std::string& userId);
// True when the user's catalogue has a row of that funcname (letter case ignored).
bool File_IsUserFormula(const std::string& funcName, const std::string& userId);
// Records an imported strategy in the user's catalogue from its "/" joined
// description, raises the user's flag; the insert's result (0 when the
// catalogue cannot be opened).
int File_StringToGetPolicyInfo(const std::u16string& description, const std::string& userId,
                               const std::string& displayName, int kind);
