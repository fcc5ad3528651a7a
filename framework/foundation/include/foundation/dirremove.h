// Folder removal and listing. The application's start clears the working
// folders of the previous run with them: "log_files/" goes entirely
// (File_RemoveDirTree) and the subfolders of "system/temp/" are removed
// (File_ClearDirectoryOf). Links are removed as entries, never followed.
// Failures are skipped silently: what cannot be deleted stays.
#pragma once

#include <string>
#include <vector>

// Deletes the folder with everything below it.
void File_RemoveDirTree(const std::string& folder);

// Deletes every file directly in the folder and every subfolder that is
// empty, then the folder itself when asked. True when the folder is missing;
// false only when the folder itself was to go and could not.
bool File_DeleteDirectory(bool removeSelf, const std::string& folder);

// Kinds of File_ListFiles.
enum ListKind { LIST_FILES = 0, LIST_FOLDERS = 1, LIST_BOTH = 2 };
// Appends the bare names of the entries at every depth below the folder, in
// name order, each folder's contents right after its own name.
void File_ListFiles(const std::string& folder, std::vector<std::string>& names, int kind);

// For each folder name that File_ListFiles lists (kind 1), deletes
// folder/name/ as File_DeleteDirectory(true) does. A subfolder directly
// below goes when its own subfolders were empty; files directly in the folder stay.
void File_ClearDirectory(const std::string& folder);
void File_ClearDirectoryOf(const std::string& folder);
