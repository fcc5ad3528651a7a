// Strategy packages (".cz" zip archives) from the strategy store: the
// download of a store link into the local package file and the import of a
// package into the user's folder and formula catalogue as a downloaded
// strategy (catalogue kind 4), and the editor's import of a package (a local
// file or a download) as a mode of the same staging and unpacking.
//
// A package is a flat archive: the strategy's module, its property file, its
// source container and a ".txt" entry whose first line (GBK) is the strategy's
// "/"-joined description (field 0 the formula name). Texts are UTF-8.
#pragma once

#include <functional>
#include <string>

#include "foundation/userdata.h"

// The local package file, relative to the installation folder; each download
// replaces it.
inline constexpr const char* kPolicyImportPackage = "system/temp/PolicyImport.cz";
// Import mode without message boxes.
inline constexpr int kPolicyImportQuiet = 2;
// The longest strategy name a link may carry, in bytes.
inline constexpr std::size_t kPolicyNameMaxBytes = 511;

// Messages of the download and the import.
inline constexpr const char* kPolicyDownloadFailed = "下载策略失败！";
inline constexpr const char* kPolicyExists = "策略已存在！";
inline constexpr const char* kPolicyImported = "策略导入成功!";
inline constexpr const char* kPolicyFileCollision = "策略包中的文件与已有文件同名，未导入。";

// The strategy name of a store link: the text after its first "name=", to
// the end, percent-decoded ("%XX" of either case gives that byte, "+" a
// blank) and read as UTF-8 (GBK bytes are converted). False, with `name`
// empty, when the link has no "name=", the name is empty or longer than
// kPolicyNameMaxBytes. Any thread.
bool Policy_NameFromLink(const std::string& link, std::string& name);

// The request path of a store link on the business web server: what follows
// the link's "scheme://host[:port]", from its "/" on ("/" + everything after
// the host text when the link has no scheme). False when the link names a
// host other than the business web server's (server kind 1; letter case
// ignored) or no host is configured. Any thread.
bool Policy_RequestPathOfLink(const std::string& link, std::string& path);

// Downloads the package a store link names from the business web server into
// kPolicyImportPackage (any earlier file deleted first) and gives its path,
// with the link's strategy name in `strategyName`. An empty path, after the
// message kPolicyDownloadFailed (when `showMessage` is set) and a log line,
// when the link names another host or no strategy, or the download failed.
// The caller's thread; blocks for the transfer.
std::string Policy_DownloadPackage(const std::string& link, std::string& strategyName,
                                   const UserMessageFn& showMessage = {});

// The staging folder the next import of the user would make: the user
// folder + "1", with another "1" appended while a file or folder of that name
// exists; "" for an unsafe user id. Any thread.
std::string Policy_StagingFolder(const std::string& userId);

// Imports the package at `packagePath` (relative to the installation folder,
// '/' or '\' separated) for the user: unpacks it into a new staging folder
// of the user folder system/user/<id>/ ("1", "11", ... the first name not
// taken), reads the description line, and when the formula is not yet in the
// user's catalogue moves the package's files flat into the user folder and
// adds the catalogue row (File_StringToGetPolicyInfo, kind 4, display name
// `strategyName`). The staging folder is removed in every case. True when the
// strategy was added, with kPolicyImported. False when the staging folder
// cannot be made, the package does not unpack safely (an absolute or ".."
// entry, a link, two entries of one file name in different folders), holds no
// ".txt" entry or an empty formula name (no message); when the formula is
// already in the catalogue (kPolicyExists) or a package file would replace a
// file of the user folder (kPolicyFileCollision): nothing is written to the
// user folder then. Mode kPolicyImportQuiet shows no message in any case.
// The caller's thread.
bool Policy_ImportPackage(int mode, const std::string& packagePath, const std::string& strategyName,
                          const std::string& userId, const UserMessageFn& showMessage = {});

// --- the editor's entry points of the same import ---------------------------

// What the editor's import of a package is asked to do.
struct PolicyImportRequest {
  std::string packagePath;  // absolute, or relative to the installation folder
  std::string userId;
  int subType = 5;          // the sub_type of the catalogue row
  bool downloaded = false;  // from the store: a package without source is refused
  // "策略已存在，是否覆盖": true overwrites the strategy's files and its row;
  // unset, an existing strategy is refused.
  std::function<bool()> askOverwrite;
  // kPolicyModuleQuestion for a local package without source: true imports
  // its module; unset, such a package is refused.
  std::function<bool()> askTrustModule;
};

enum class PolicyImportStatus {
  Imported,        // registered (or overwritten) and its files in the user folder
  NoStaging,       // the staging folder could not be made
  BadPackage,      // does not unpack safely, or names a file the user folder keeps for itself
  NoDescription,   // no ".txt" of the formula, fewer than eleven fields, or a formula name no file may carry
  Exists,          // in the catalogue, and not to be overwritten
  NoSource,        // downloaded without a container
  Untrusted,       // a module without source the user did not accept
  WriteFailed,     // a file could not be put into the user folder (nothing kept)
  RegisterFailed,  // the catalogue refused the row (the files taken back)
};

struct PolicyImportResult {
  PolicyImportStatus status = PolicyImportStatus::BadPackage;
  std::string formulaName;   // field 0
  std::string displayName;   // the row's display name (field 7, or the one the catalogue gave)
  bool hasSource = false;    // the container came with it: the module is to be built from it
  bool overwritten = false;
};

inline constexpr const char* kPolicyOverwriteQuestion = "策略已存在，是否覆盖";
inline constexpr const char* kPolicyModuleQuestion =
    "策略包中的模块是可执行程序，只导入可信来源的策略包。继续导入吗？";

// The import of the editor: unpacked into a staging folder of the user folder
// (Policy_StagingFolder) only; the description is the first line of
// "<field 0>.txt"; from the staging folder only the known entries of the
// formula ("<field 0>" + ".qrx", ".json", ".txt", and ".so" for a package
// without source) move into the user folder, so nothing else of the package
// reaches it and "userformula.db" or "OpenedFile.json" are never written. A
// package with its container drops its module: the row is registered not
// compiled, for the editor to build it from the source. A package without
// source is refused when downloaded and imported from a local file only after
// askTrustModule (its size and CRC-32 logged). A user without a catalogue gets
// one from resource/Template/ first. Overwriting replaces the strategy's files
// and updates its row (no second row). The staging folder is removed in every
// case; the catalogue's flag for the terminal is raised after a change. The
// caller's thread.
PolicyImportResult Policy_ImportEditorPackage(const PolicyImportRequest& request);
