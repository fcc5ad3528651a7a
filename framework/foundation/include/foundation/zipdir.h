// Zip archives of a folder and their extraction (configuration backups,
// strategy packages, crash reports). Entry names use '/'; names written with
// '\' by older versions are read as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
                            // part, an absolute name, a link in the target's
                            // folders) or is a link: nothing extracted
  UNZIP_BAD_ENTRY = 8,      // an entry is damaged (CRC error, broken data) or
                            // cannot be read: nothing extracted
  UNZIP_TOO_LARGE = 9,      // the entries unpack to more than the limit: nothing extracted
  UNZIP_WRITE_FAILED = 10,  // an entry could not be written or moved into place
};

// The entry names of a zip archive in the archive's order, as stored; none
// when it cannot be opened or read.
std::vector<std::string> File_ZipEntryNames(const std::string& archive);

// The most a zip archive (all its entries) or a gzip file may unpack to: a
// small archive can unpack to gigabytes. Setting "MaxUnpackedMB" of
// config/sysset.json, default 512.
std::uint64_t File_MaxUnpackedBytes();

// Extracts every item under the target folder, replacing files of the same
// name and keeping files the archive does not hold. All or nothing: the
// archive is unpacked whole into a private staging folder inside the target
// first (sizes counted against `maxBytes`, every entry's CRC checked), and
// only then moved into place; any failure removes the staging folder and
// leaves the target as it was.
int File_UnzipToDir(const std::string& archive, const std::string& target);
int File_UnzipToDir(const std::string& archive, const std::string& target, std::uint64_t maxBytes);
