// Fixed relative paths of the installation folder's tree, folder creation,
// copying and emptying, path splitting, the command line, processes by name,
// starting a program and waiting for it, and an append-only log stream.
//
// Relative paths use '/' and end with '/' when they name a folder; "base" is
// normally the installation folder with its trailing '/'.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

std::string Path_GetSystemUserDir();                         // "system/user/"
std::string Path_JoinSystemUserDir(const std::string& base);
std::string Path_GetSystemTempDir();                         // "system/temp/"
std::string Path_JoinSystemTempDir(const std::string& base);
std::string Path_JoinTempUserDir(const std::string& base);   // base + "system/temp/user/"
std::string Path_GetSystemErrorDir();                        // "system/error/"
std::string Path_JoinSystemErrorDir(const std::string& base);
std::string Path_GetErrorFilePath(const std::string& fileName);
std::string Path_JoinErrorFilePath(const std::string& base, const std::string& fileName);
std::string Path_JoinFileSnapDir(const std::string& base);      // base + "system/FileSnap/"
std::string Path_JoinFileSnapUserDir(const std::string& base);  // base + "system/FileSnap/user/"
std::string Path_JoinUserDir(const std::string& base);          // base + "user/"
std::string Path_JoinUploadTimeLog(const std::string& base, const std::string& userId);
// Name of the folder that holds the running program ("" when there is none).
std::string Path_GetInstallFolderName();
// The folder name of a given program path.
std::string Path_FolderNameOf(const std::string& programPath);
std::string Path_GetCloudZipTempRelPath();                  // "system/temp/<folder>.zip"
std::string Path_GetCloudZipTempPath(const std::string& base);
// "qrx_cfg.zip" in a temporary folder of the user's own (mode 0700).
std::string Path_GetCloudZipUploadPath();
// The user's own temporary folder (mode 0700, owned by the user, no link),
// without a trailing '/': "$XDG_RUNTIME_DIR/suite", else "suite-<uid>" in the
// system's temporary folder ($TMPDIR or /tmp); when another user made that
// name first, a fresh folder "suite-<uid>-XXXXXX" there (one per process);
// the installation's "system/temp" when none can be had.
std::string Path_GetUserTempDir();
std::string Path_GetSaveTopCodeFile();                      // "SaveTopCode.json"

// Creates every level of the path; failures are ignored.
void File_CreateDirectories(const std::string& path);
// Creates every level; true when the last level was newly created.
bool File_CreateDirectoriesA(const std::string& path);
// Copies the tree into the target (created as needed), replacing files of the
// same name and keeping the target's other files. Links are copied as links.
void File_CopyDirTree(const std::string& source, const std::string& target);
// Empties the tree; the folder itself stays. Links are removed, never followed.
void File_DeleteDirTree(const std::string& folder);
bool File_IsPathExist(const std::string& path);

// Parts of a path ('/' or '\' separates folders); "" when the separator is missing.
std::string File_GetFileNameFromPath(const std::string& path);  // after the last separator
std::string File_GetDirFromPath(const std::string& path);       // before the last separator
std::string File_GetExtFromPath(const std::string& path);       // after the last dot

// The program's command line, the program path first.
std::vector<std::string> Sys_GetCommandLineArgs();
// Ids of the processes whose program file name equals `name` exactly.
std::vector<pid_t> Sys_FindProcessIds(const std::string& name);
// Starts a program with its parameters (split as a command line, no shell)
// and waits until it ends; documents and addresses are handed to the
// desktop's opener without waiting. False when nothing could be started.
bool Sys_RunProgramAndWait(const std::string& file, const std::string& parameters);

// An HTTP GET of a short reply (6-second time-out, up to three attempts).
bool Http_GetCStringUrl(const std::u16string& url, std::string& reply);

// A text file opened for appending (start-up and login logs).
class LogFileStream {
 public:
  explicit LogFileStream(std::string path);
  ~LogFileStream();
  LogFileStream(const LogFileStream&) = delete;
  LogFileStream& operator=(const LogFileStream&) = delete;
  bool IsOpen() const { return m_file != nullptr; }
  // Appends the text as it is and flushes it.
  LogFileStream& Write(const std::string& text);
  LogFileStream& operator<<(const std::string& text) { return Write(text); }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  std::FILE* m_file = nullptr;
};
