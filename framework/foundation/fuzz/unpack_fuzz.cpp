// libFuzzer target of the decompressors: any bytes as a zip archive, a gzip
// file or a zlib reply. Nothing crashes; nothing unpacks past the limit; a
// failed unzip or gunzip leaves its target as it was, and an unzip never
// writes outside its target.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "foundation/install.h"
#include "foundation/scramble.h"
#include "foundation/zipdir.h"
#include "netlog.h"

namespace fs = std::filesystem;

// The installation is not read here (the limit is given to every call) and
// nothing is logged.
std::string File_GetConfigValue(const std::string&) { return {}; }
std::string File_GetInstallDir() { return "/nonexistent/"; }
namespace foundation_detail {
void LogLine(const char*, const std::string&) {}
}  // namespace foundation_detail

namespace {

constexpr std::uint64_t kLimit = 1 << 20;

// A private folder for the run, removed when the run ends.
struct ScratchDir {
  fs::path path;
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "unpack-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& Scratch() {
  static const ScratchDir dir;
  return dir.path;
}

std::uintmax_t TreeBytes(const fs::path& dir, std::size_t& entries) {
  std::uintmax_t bytes = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    ++entries;
    if (it->is_regular_file(ec)) bytes += it->file_size(ec);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const fs::path root = Scratch();
  fs::remove_all(root / "work");
  fs::create_directories(root / "work/target");
  const fs::path source = root / "work/source";
  std::ofstream(source, std::ios::binary) << bytes;
  const fs::path target = root / "work/target";
  std::ofstream(target / "kept.txt") << "kept";
  switch (data[0] % 3) {
    case 0: {
      std::string out = "before";
      if (!Str_Uncompress(bytes.data(), bytes.size(), out) && out != "before") std::abort();
      break;
    }
    case 1: {
      const int rc = File_GunzipFile((target / "kept.txt").string(), source.string(), kLimit);
      std::error_code ec;
      const auto left = fs::file_size(target / "kept.txt", ec);
      if (ec) std::abort();
      if (rc != 0 && left != 4) std::abort();  // a failure keeps the earlier file
      if (left > kLimit) std::abort();
      break;
    }
    default: {
      const int rc = File_UnzipToDir(source.string(), target.string(), kLimit);
      std::size_t entries = 0;
      const std::uintmax_t held = TreeBytes(target, entries);
      if (rc != UNZIP_OK && entries != 1) std::abort();  // all or nothing
      if (held > kLimit + 4) std::abort();
      std::size_t outside = 0;
      TreeBytes(root / "work", outside);
      if (outside != entries + 2) std::abort();  // the target, its entries and the source
      break;
    }
  }
  return 0;
}
