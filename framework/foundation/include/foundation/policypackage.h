// Strategy packages (".cz" zip archives) from the strategy store: the
// download of a store link into the local package file and the import of a
// package into the user's folder and formula catalogue as a downloaded
// strategy (catalogue kind 4). One implementation for the terminal's store
// and the editor's package import.
//
// A package is a flat archive: the strategy's module, its property file, its
// source container and a ".txt" entry whose first line (GBK) is the strategy's
// "/"-joined description (field 0 the formula name). Texts are UTF-8.
#pragma once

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
