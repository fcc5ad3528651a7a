// The plain baseline of the back-test over an installation's day files: lists
// the one-minute folder once, maps each day file of the contract between two
// trading days (names "<code>-f-YYYYMMDD.dat", 120-byte bar records, oldest
// day first), copies its closes, and runs the sample MaCross in plain C++
// over them; prints the number of trades and the sum of their prices, as
// plain_macross_csv does.
//
//   plain_macross_days FOLDER CODE FROM TO
//
// Exit status: 0 done; 1 a file could not be read; 2 misuse.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/plain_macross.h"

namespace {

// The bar record of the history files: the code, then eleven doubles.
constexpr std::size_t kRecordBytes = 120;
constexpr std::size_t kTimeAt = 32, kCloseAt = 48;

double At(const char* record, std::size_t offset) {
  double value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: plain_macross_days FOLDER CODE FROM TO\n", stderr);
    return 2;
  }
  const std::string folder = argv[1], prefix = std::string(argv[2]) + "-f-", from = argv[3], to = argv[4];
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != prefix.size() + 12 || name.compare(0, prefix.size(), prefix) != 0 || !name.ends_with(".dat"))
      continue;
    const std::string day = name.substr(prefix.size(), 8);
    if (day >= from && day <= to) names.push_back(name);
  }
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  std::sort(names.begin(), names.end());
  std::vector<double> times, closes;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      std::perror(path.c_str());
      return 1;
    }
    const std::size_t records = static_cast<std::size_t>(st.st_size) / kRecordBytes;
    if (records > 0) {
      void* map = ::mmap(nullptr, records * kRecordBytes, PROT_READ, MAP_PRIVATE, fd, 0);
      if (map == MAP_FAILED) {
        std::perror(path.c_str());
        return 1;
      }
      const char* bars = static_cast<const char*>(map);
      for (std::size_t i = 0; i < records; ++i) {
        times.push_back(At(bars + i * kRecordBytes, kTimeAt));
        closes.push_back(At(bars + i * kRecordBytes, kCloseAt));
      }
      ::munmap(map, records * kRecordBytes);
    }
    ::close(fd);
  }
  benchroad::PlainMaCross strategy;
  for (std::size_t i = 0; i < closes.size(); ++i) strategy.Bar(times[i], closes[i]);
  double sum = 0;
  for (const benchroad::PlainTrade& t : strategy.Trades()) sum += t.price;
  std::printf("%zu %.2f\n", strategy.Trades().size(), sum);
  return 0;
}
