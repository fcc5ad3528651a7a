// Zip archives of a folder and their extraction (configuration backups,
// strategy packages, crash reports). Entry names use '/'; names written with
// '\' by older versions are read as well.
#pragma once

#include <string>

// Zips the tree below `source` into `archive` (entry names relative to the
// source folder). Entries whose name begins with "." are left out (a left-out
// folder is not entered), so are entries whose full path contains `excluded`
// (when not empty), and links. True when the archive exists afterwards.
bool File_ZipDir(const std::string& source, const std::string& archive,
                 const std::string& excluded = {});

// Results of File_UnzipToDir.
enum UnzipResult {
  UNZIP_OK = 0,             // every item was extracted
  UNZIP_EMPTY_ARGUMENT = 1, // the archive path or the target folder is empty
  UNZIP_NO_ARCHIVE = 2,     // the archive does not exist
  UNZIP_NO_TARGET = 3,      // the target folder does not exist and cannot be created
  UNZIP_OPEN_FAILED = 4,    // the archive cannot be opened
  UNZIP_BAD_TARGET = 5,     // the target is not a folder that can be written
  UNZIP_NO_ITEMS = 6,       // the number of items cannot be read
  UNZIP_UNSAFE_ENTRY = 7,   // an entry would land outside the target (a ".."
                            // part, an absolute name) or is a link: nothing extracted
};

// Extracts every item under the target folder, replacing files of the same
// name. Each file is written to a temporary file and renamed into place.
int File_UnzipToDir(const std::string& archive, const std::string& target);
