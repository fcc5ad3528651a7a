// libFuzzer target of the files of 120-byte bar records: any bytes as such a
// file (times, prices and volumes of any value: NaN, infinities, 1e308) are
// read and built into bars of another period without a crash or an
// undefined conversion; a torn last record is left out.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "marketdata/kline.h"

namespace fs = std::filesystem;

namespace {

// A private folder for the run, removed when the run ends.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "bar-records-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const std::string& Scratch() {
  static const ScratchDir dir;
  return dir.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr int kCycles[] = {60, 300, 900, 3600, 86400, 7 * 86400};
  const int cycle = kCycles[data[0] % 6];
  const std::string source = Scratch() + "/source.dat", destination = Scratch() + "/bars.dat";
  std::ofstream(source, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 1),
                                                                   static_cast<std::streamsize>(size - 1));
  std::vector<TickValue> records;
  if (!Kline_ReadBarFile(source, records) || records.size() != (size - 1) / sizeof(TickValue)) std::abort();
  Kline_CreatKbarData("rb2505", cycle, source, destination);
  return 0;
}
