// Strategy packages out of the editor: a built strategy written as a ".cz"
// zip archive (flat entries, named by file name alone) with its module, its
// property file, in the desktop export with source its container, and the
// "/"-joined catalogue row as "<class>.txt" (GBK). Three kinds: the desktop
// package with the source ("全部导出(包括策略源码)"), without it ("只导出编译的
// 策略(不包括策略源码)", the cloud upload, the batch compile) and the phone
// package, whose module is the phone build's copy in system/temp/.
//
// The files are staged in a folder beside the module named after the class
// ("1", "11", ... appended while that name is taken), zipped and the folder
// removed in every case. Window thread (message boxes through the prompts).
#pragma once

#include <string>

class DocumentPrompts;
class FormulaStore;

enum PackageExportMode {
  kPackageWithSource = 1,     // module, ".json", ".qrx", ".txt"
  kPackageWithoutSource = 2,  // module, ".json", ".txt"
  kPackagePhone = 3,          // system/temp/<class>.so (taken away), ".json", ".txt"
};

inline constexpr const char* kPackageFilter = "cz文件 (*.cz)|*.cz||";
inline constexpr const char* kExportNotBuilt = "请先编译后再导出！";
inline constexpr const char* kExportNoSource = "源码不存在，不能导出！";
inline constexpr const char* kExportDone = "导出成功！";

// Writes the package of the strategy `displayName` to `target` (absolute;
// empty: the save dialog asks, the display name as file name). Refused with a
// message when the strategy is not built ("请先编译后再导出！", also after the
// indicator list was rebuilt) or its container is missing ("源码不存在，不能
// 导出！", in every mode); silently when the dialog is cancelled or the staging
// folder cannot be made. "导出成功！" when `showResult` is set and the archive
// exists. True when the archive was written.
bool Package_Export(FormulaStore& store, DocumentPrompts& prompts, int mode, std::string target,
                    const std::string& displayName, bool showResult);

// The staging folder for `base` (the strategy's folder + class name): base,
// else base + "1", "11", ..., the first name no file, folder or link takes.
std::string Package_StagingFolder(const std::string& base);

// The part of a path between its last '/' (or '\') and its last '.'; empty
// when the path has no separator.
std::string Path_GetBaseName(const std::string& path);
