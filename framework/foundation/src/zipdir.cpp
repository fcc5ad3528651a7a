// Zip archives over minizip.
#include "foundation/zipdir.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
    std::FILE* f = std::fopen(fullPath.c_str(), "rbe");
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
  if (name.empty() || name[0] == '/') return {};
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

bool ExtractCurrent(unzFile uf, const std::string& path) {
  if (unzOpenCurrentFile(uf) != UNZ_OK) return false;
  std::string tmp = path + ".tmpXXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  bool ok = fd >= 0;
  if (ok) {
    std::vector<char> buf(1 << 16);
    int n;
    while ((n = unzReadCurrentFile(uf, buf.data(), static_cast<unsigned>(buf.size()))) > 0) {
      ssize_t done = 0;
      while (done < n) {
        const ssize_t w = ::write(fd, buf.data() + done, static_cast<size_t>(n - done));
        if (w <= 0) {
          ok = false;
          break;
        }
        done += w;
      }
      if (!ok) break;
    }
    if (n < 0) ok = false;  // a damaged entry
    if (::fchmod(fd, 0644) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    // rename replaces a file, or a link, of the same name without following it
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
  }
  if (unzCloseCurrentFile(uf) != UNZ_OK) ok = false;
  return ok;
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

int File_UnzipToDir(const std::string& archive, const std::string& target) {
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
  unzFile uf = unzOpen64(archive.c_str());
  if (!uf) return UNZIP_OPEN_FAILED;

  unz_global_info64 global{};
  if (unzGetGlobalInfo64(uf, &global) != UNZ_OK) {
    unzClose(uf);
    return UNZIP_NO_ITEMS;
  }
  // First pass: every name must be safe before anything is written.
  struct Item {
    std::string name;
    unz_file_pos pos;
  };
  std::vector<Item> items;
  int rc = unzGoToFirstFile(uf);
  while (rc == UNZ_OK) {
    unz_file_info64 info{};
    char name[4096];
    if (unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      unzClose(uf);
      return UNZIP_NO_ITEMS;
    }
    std::string safe = SafeEntryName(name, info);
    if (safe.empty()) {
      unzClose(uf);
      return UNZIP_UNSAFE_ENTRY;
    }
    unz_file_pos pos{};
    unzGetFilePos(uf, &pos);
    items.push_back({std::move(safe), pos});
    rc = unzGoToNextFile(uf);
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) {
    unzClose(uf);
    return UNZIP_NO_ITEMS;
  }
  for (const Item& item : items) {
    std::error_code ec;
    const std::string path = dir + "/" + item.name;
    if (item.name.back() == '/') {
      fs::create_directories(path, ec);
      continue;
    }
    fs::create_directories(fs::path(path).parent_path(), ec);
    unz_file_pos pos = item.pos;
    if (unzGoToFilePos(uf, &pos) == UNZ_OK) ExtractCurrent(uf, path);
  }
  unzClose(uf);
  return UNZIP_OK;
}
