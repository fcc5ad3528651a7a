// Zip archives over minizip.
#include "foundation/zipdir.h"

#include "foundation/install.h"
#include "platform/fileio.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <ctime>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kMadeByUnix = 3u << 8;

zip_fileinfo EntryInfo(const struct stat& st) {
  zip_fileinfo info{};
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  info.tmz_date.tm_sec = static_cast<uInt>(tm.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(tm.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(tm.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(tm.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(tm.tm_mon);
  info.tmz_date.tm_year = static_cast<uInt>(tm.tm_year + 1900);
  info.external_fa = static_cast<uLong>(st.st_mode & 0xFFFF) << 16;
  if (S_ISDIR(st.st_mode)) info.external_fa |= 0x10;  // the DOS folder bit
  return info;
}

bool AddEntry(zipFile zf, const std::string& name, const struct stat& st,
              const std::string& fullPath) {
  const zip_fileinfo info = EntryInfo(st);
  const bool folder = S_ISDIR(st.st_mode);
  if (zipOpenNewFileInZip4_64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              folder ? 0 : Z_DEFLATED, folder ? 0 : Z_DEFAULT_COMPRESSION, 0,
                              -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                              kMadeByUnix, 0, 1) != ZIP_OK) {
    return false;
  }
  bool ok = true;
  if (!folder) {
    // Opened only as the regular file it was listed as (one made a FIFO since
    // is refused, never waited on).
    std::string why;
    plat::FileDescriptor fd = plat::OpenDataFile(fullPath, UINT64_MAX, why);
    std::FILE* f = fd ? ::fdopen(fd.get(), "rb") : nullptr;
    if (f) fd.release();
    if (!f) {
      ok = false;
    } else {
      std::vector<char> buf(1 << 16);
      size_t n;
      while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
        if (zipWriteInFileInZip(zf, buf.data(), static_cast<unsigned>(n)) != ZIP_OK) {
          ok = false;
          break;
        }
      }
      if (std::ferror(f)) ok = false;
      std::fclose(f);
    }
  }
  return zipCloseFileInZip(zf) == ZIP_OK && ok;
}

bool AddTree(zipFile zf, const std::string& folder, const std::string& base,
             const std::string& excluded) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  bool ok = true;
  for (const std::string& name : names) {
    if (name.empty() || name[0] == '.') continue;
    const std::string full = folder + "/" + name;
    if (!excluded.empty() && full.find(excluded) != std::string::npos) continue;
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) continue;  // never archive what lies outside the tree
    const std::string rel = full.substr(base.size());
    if (S_ISDIR(st.st_mode)) {
      ok = AddEntry(zf, rel + "/", st, full) && ok;
      ok = AddTree(zf, full, base, excluded) && ok;
    } else if (S_ISREG(st.st_mode)) {
      ok = AddEntry(zf, rel, st, full) && ok;
    }
  }
  return ok;
}

std::string StripTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The entry's name in '/' form when it is safe to extract: relative, without
// "..", not a link. Empty when it is not.
std::string SafeEntryName(const std::string& raw, const unz_file_info64& info) {
  std::string name = raw;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return {};
  if (name.size() >= 2 && name[1] == ':') return {};  // drive letter
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return {};
    start = end + 1;
  }
  const unsigned madeBy = static_cast<unsigned>(info.version >> 8);
  const mode_t mode = static_cast<mode_t>(info.external_fa >> 16);
  if (madeBy == 3 && S_ISLNK(mode)) return {};
  return name;
}

// The current entry's name, whatever its length (the library does not end a
// name that fills the buffer with a zero byte).
bool CurrentEntry(unzFile uf, unz_file_info64& info, std::string& name) {
  if (unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  name.assign(info.size_filename, '\0');
  return unzGetCurrentFileInfo64(uf, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) ==
         UNZ_OK;
}

// Creates the folders of `relative` below `base`, one level at a time; false
// when a level exists as a link or as something other than a folder, so
// nothing is ever written through a link planted in the target.
bool MakeFoldersNoLinks(const std::string& base, const std::string& relative) {
  std::string path = base;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (end > start) {
      path += "/" + relative.substr(start, end - start);
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) {
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (::lstat(path.c_str(), &st) != 0) return false;
      }
      if (!S_ISDIR(st.st_mode)) return false;
    }
    start = end + 1;
  }
  return true;
}

std::string ParentOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// Writes the current entry into `path` (a new file in the staging folder),
// counting its bytes against `budget`.
int ExtractCurrent(unzFile uf, const std::string& path, std::uint64_t& budget) {
  if (unzOpenCurrentFile(uf) != UNZ_OK) return UNZIP_BAD_ENTRY;
  // A name stored twice: the later entry wins, as it would in place.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  int result = fd >= 0 ? UNZIP_OK : UNZIP_WRITE_FAILED;
  if (fd >= 0) {
    std::vector<char> buf(1 << 16);
    int n;
    while ((n = unzReadCurrentFile(uf, buf.data(), static_cast<unsigned>(buf.size()))) > 0) {
      if (static_cast<std::uint64_t>(n) > budget) {
        result = UNZIP_TOO_LARGE;
        break;
      }
      budget -= static_cast<std::uint64_t>(n);
      ssize_t done = 0;
      while (done < n) {
        const ssize_t w = ::write(fd, buf.data() + done, static_cast<size_t>(n - done));
        if (w <= 0) {
          result = UNZIP_WRITE_FAILED;
          break;
        }
        done += w;
      }
      if (result != UNZIP_OK) break;
    }
    if (n < 0 && result == UNZIP_OK) result = UNZIP_BAD_ENTRY;  // broken data
    if (::close(fd) != 0 && result == UNZIP_OK) result = UNZIP_WRITE_FAILED;
  }
  // Closing after the whole entry was read checks its CRC.
  if (unzCloseCurrentFile(uf) != UNZ_OK && result == UNZIP_OK) result = UNZIP_BAD_ENTRY;
  return result;
}

}  // namespace

bool File_ZipDir(const std::string& source, const std::string& archive,
                 const std::string& excluded) {
  if (source.empty() || archive.empty()) return false;
  const std::string base = StripTrailingSlash(source);
  struct stat st {};
  if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  zipFile zf = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  if (!zf) return false;
  AddTree(zf, base, base + "/", excluded);
  zipClose(zf, nullptr);
  return ::stat(archive.c_str(), &st) == 0;
}

std::uint64_t File_MaxUnpackedBytes() {
  constexpr std::uint64_t kDefaultMB = 512;
  const std::string text = File_GetConfigValue("MaxUnpackedMB");
  char* end = nullptr;
  const unsigned long long mb = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || mb == 0 || mb > (1ULL << 24)) return kDefaultMB << 20;
  return static_cast<std::uint64_t>(mb) << 20;
}

int File_UnzipToDir(const std::string& archive, const std::string& target) {
  return File_UnzipToDir(archive, target, File_MaxUnpackedBytes());
}

int File_UnzipToDir(const std::string& archive, const std::string& target, std::uint64_t maxBytes) {
  if (archive.empty() || target.empty()) return UNZIP_EMPTY_ARGUMENT;
  struct stat st {};
  if (::stat(archive.c_str(), &st) != 0) return UNZIP_NO_ARCHIVE;
  const std::string dir = StripTrailingSlash(target);
  if (::stat(dir.c_str(), &st) != 0) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (::stat(dir.c_str(), &st) != 0) return UNZIP_NO_TARGET;
  }
  if (!S_ISDIR(st.st_mode) || ::access(dir.c_str(), W_OK) != 0) return UNZIP_BAD_TARGET;
  struct Archive {
    unzFile uf;
    ~Archive() {
      if (uf) unzClose(uf);
    }
  } zip{unzOpen64(archive.c_str())};
  if (!zip.uf) return UNZIP_OPEN_FAILED;
  unzFile uf = zip.uf;

  unz_global_info64 global{};
  if (unzGetGlobalInfo64(uf, &global) != UNZ_OK) return UNZIP_NO_ITEMS;
  // First pass: every name must be safe, and the sizes the archive states
  // within the limit, before anything is written.
  struct Item {
    std::string name;
    unz_file_pos pos;
  };
  std::vector<Item> items;
  std::uint64_t stated = 0;
  int rc = unzGoToFirstFile(uf);
  while (rc == UNZ_OK) {
    unz_file_info64 info{};
    std::string raw;
    if (!CurrentEntry(uf, info, raw)) return UNZIP_NO_ITEMS;
    std::string safe = SafeEntryName(raw, info);
    if (safe.empty()) return UNZIP_UNSAFE_ENTRY;
    stated += info.uncompressed_size;
    if (stated > maxBytes) return UNZIP_TOO_LARGE;
    unz_file_pos pos{};
    if (unzGetFilePos(uf, &pos) != UNZ_OK) return UNZIP_NO_ITEMS;
    items.push_back({std::move(safe), pos});
    rc = unzGoToNextFile(uf);
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) return UNZIP_NO_ITEMS;

  // Second pass: the whole archive into a staging folder of this call; the
  // stated sizes may lie, so the bytes written are counted again.
  std::string staging = dir + "/.unzip-XXXXXX";
  if (!::mkdtemp(staging.data())) return UNZIP_WRITE_FAILED;
  struct RemoveStaging {
    const std::string& path;
    ~RemoveStaging() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } removeStaging{staging};
  std::uint64_t budget = maxBytes;
  for (const Item& item : items) {
    const bool folder = item.name.back() == '/';
    if (!MakeFoldersNoLinks(staging, folder ? item.name : ParentOf(item.name))) return UNZIP_WRITE_FAILED;
    if (folder) continue;
    unz_file_pos pos = item.pos;
    if (unzGoToFilePos(uf, &pos) != UNZ_OK) return UNZIP_BAD_ENTRY;  // an entry skipped is a failure
    const int result = ExtractCurrent(uf, staging + "/" + item.name, budget);
    if (result != UNZIP_OK) return result;
  }

  // Everything arrived whole: into place, never through a link of the target.
  std::set<std::string> moved;
  for (const Item& item : items) {
    const bool folder = item.name.back() == '/';
    if (!MakeFoldersNoLinks(dir, folder ? item.name : ParentOf(item.name))) return UNZIP_UNSAFE_ENTRY;
    if (folder || !moved.insert(item.name).second) continue;
    // rename replaces a file, or a link, of the same name without following it
    if (::rename((staging + "/" + item.name).c_str(), (dir + "/" + item.name).c_str()) != 0) return UNZIP_WRITE_FAILED;
  }
  return UNZIP_OK;
}

std::vector<std::string> File_ZipEntryNames(const std::string& archive) {
  std::vector<std::string> names;
  unzFile zip = unzOpen64(archive.c_str());
  if (!zip) return names;
  int rc = unzGoToFirstFile(zip);
  for (; rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    char name[1024];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    names.emplace_back(name, std::min<std::size_t>(info.size_filename, sizeof name - 1));
  }
  unzClose(zip);
  if (rc != UNZ_END_OF_LIST_OF_FILE) names.clear();
  return names;
}
