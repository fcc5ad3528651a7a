// The command "导入本地策略" (32821, the tool bar's 导入策略) without its window:
// a package file the user chose imported into the user's folder and catalogue
// (foundation/policypackage.h's one import, sub-kind 5) and opened. The
// messages: "请选择cz文件！" for a file that is not ".cz", "导入失败！" for a package
// without a usable description, an unsafe one or one that could not be
// written; the questions "策略已存在，是否覆盖" (Yes overwrites) and, for a package
// without source, whether to trust its module; "导入成功！" after the strategy
// opened. A package with its source has its module built from it by the
// caller's `open` (the packaged module is dropped). Window thread.
#pragma once

#include <functional>
#include <string>

class DocumentPrompts;

inline constexpr const char* kImportChooseCz = "请选择cz文件！";
inline constexpr const char* kImportFailed = "导入失败！";
inline constexpr const char* kImportDone = "导入成功！";
inline constexpr const char* kImportFilter = "cz 文件 (*.cz)|*.cz||";

// Opens the imported strategy of that display name; `build` when its module
// is to be built from the imported source.
using ImportedStrategyOpener = std::function<void(const std::string& displayName, bool build)>;

// Imports `chosenFile` (absolute) for the user; true when imported and opened.
bool PolicyImport_FromLocalFile(const std::string& chosenFile, const std::string& userId, DocumentPrompts& prompts,
                                const ImportedStrategyOpener& open);
