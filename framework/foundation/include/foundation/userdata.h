// The user folders and the user databases: paths in system/user/<id>/ and
// user/<id>/, the databases created or refreshed from the templates of
// "resource/Template/" at login, the download-link records, deleting a user
// strategy with its traces, template-driven file refresh, resource copies and
// the settings-changed flag.
//
// Relative paths are relative to the installation folder and use '/'. A user
// id that could leave the user folders (empty, "." or "..", separators) gives
// no path: operations on it do nothing and report failure.
//
// Where each user database lives, each created at the user's first login from
// the template of the same name in "resource/Template/":
//   system/user/<id>/userformula.db   the user's formula catalogue (never
//                                     replaced once it exists)
//   system/user/<id>/evaluationdb.db  evaluation records
//   user/<id>/downloadformula         download links (no extension)
//   user/<id>/AutoFormula.db          the strategy generator's records
//   user/<id>/documentary.db          copy trading
// The build makes each template from the schema script of the same name in
// the foundation's templates/ folder (tools/dbtemplate.cpp); a table of a
// user database is added to its script there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// --- user paths ---
// "system/user/<id>/userformula.db" ("" for an unsafe id).
std::string Path_GetUserFormulaDbPath(const std::string& userId);
// u"user/<id>/" + file name ("" for an unsafe id).
std::u16string Path_GetUserFileW(const std::u16string& fileName, const std::string& userId);
// Installation folder + "user/<id>/" ("" for an unsafe id).
std::string Path_GetUserDir(const std::string& userId);
// "system/user/<id>/" and "user/<id>/" ("" for an unsafe id).
std::string Path_GetUserFormulaDir(const std::string& userId);
std::string Path_GetUserSettingDir(const std::string& userId);
// Absolute paths of a user formula's source container, text and property
// file (".qrx", ".txt", ".json" in system/user/<id>/); false (outputs empty)
// when the id or the formula name is not a plain name.
bool File_GetUserFormulaFilePaths(const std::string& userId, const std::string& name,
                                  std::string& qrxPath, std::string& txtPath,
                                  std::string& jsonPath);

// --- user databases ---
// At login: creates the user's databases from the templates, or refreshes a
// copy that is older than its template. "userformula.db" is only created;
// an outdated "downloadformula" gets its links back with the download time
// 2017-01-01 00:00:00; the rows of an outdated "evaluationdb.db",
// "AutoFormula.db" or "documentary.db" are carried into the new copy.
void File_InitUserDatabases(const std::string& userId);

// Refreshes one user database from its template when the copy is older than
// the template: the old copy is put aside, the template copied, the rows of
// every table that both have are carried over (columns of one name), and the
// old copy removed. Any failure puts the old copy back as it was. True when
// the copy is current or was refreshed.
bool File_RefreshUserDatabase(const std::string& resourceFolder, const std::string& userFolder,
                              const std::string& file);

// --- file times and template copies ---
// The creation, last-access and last-write times of a file or folder below
// the installation folder as "YYYYMMDD hh:mm:ss" in UTC. The creation time is
// the file's birth time, or its last-write time where the file system keeps
// none. False when the file cannot be found.
bool File_GetFileTimes(const std::string& relativePath, std::string& created,
                       std::string& accessed, std::string& written);
// True when the user copy (user folder + file) is missing, or was older than
// the template (resource folder + file) and has just been deleted; false when
// the copy is current (a missing template never makes it outdated).
bool File_DelFileOnce(const std::string& resourceFolder, const std::string& userFolder,
                      const std::string& file);
// Copies resource folder + file into destination folder + file. Modes: 1 and 3
// copy only when the target is missing; 2 and 3 delete the source afterwards
// (3 only when the target was missing); other modes copy over the target. The
// copy is written to a temporary file and renamed into place. Returns the
// absolute target path, or "" when the copy failed.
std::string File_CopyResourceToDir(const std::string& resourceFolder,
                                   const std::string& destinationFolder,
                                   const std::string& file, int mode);

// --- download links ("user/<id>/downloadformula", table downloadLink) ---
bool File_AddDataToDownloadLink(const std::u16string& formulaName, const std::u16string& link,
                                std::int64_t downloadTime, const std::string& userId);
// Deletes every row of that formula name.
bool File_DelDataFromDownloadLink(const std::u16string& formulaName, const std::string& userId);
// Appends every row, each link as the download address of File_DownloadAddressOfLink.
// True when at least one row was read.
bool File_GetDataFromDownloadLink(std::vector<std::u16string>& names,
                                  std::vector<std::u16string>& links,
                                  std::vector<std::int64_t>& times, const std::string& userId);
// The download address of a stored link on the deployment's business web host
// ("http://" + File_GetBuiltinBusinessHost() + "/UpFile/CLFileB.aspx?" + the
// link from its first "name="); a link without "name=" is given back as stored.
std::string File_DownloadAddressOfLink(const std::string& link);

// Shows a message to the user (the window layer passes its message box).
using UserMessageFn = std::function<void(const std::string& text)>;

// Deletes a downloaded or self-written strategy (category 4 or 5) of the
// user's catalogue: its catalogue row, its ".qrx", ".txt" and ".json" files
// and its module in the user folder, its download links; then raises the
// indicator flag and rebuilds the list. False, with a message, when the
// catalogue cannot be opened, has no such name, the strategy is not the
// user's, or the catalogue refuses the delete (nothing is deleted then).
bool Fun_DelFormula(const std::u16string& displayName, const std::string& userId,
                    const UserMessageFn& showMessage = {});

// --- settings-changed flag ("user/<id>/configModify.txt") ---
void File_SetConfigModify(const std::string& userId, const std::string& moduleName);
bool File_IsConfigModified(const std::string& userId);
void File_ClearConfigModify(const std::string& userId);
