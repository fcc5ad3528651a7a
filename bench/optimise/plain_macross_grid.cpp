// The plain baseline of the whole optimiser process: reads one-minute bars
// from the day files a list names (one path a line, oldest first; each an
// array of TickValue records), runs the sample MaCross in plain C++ for every
// combination of a SIDE x SIDE grid (Fast 2, 3, ...; Slow 20, 22, ...) on
// THREADS threads, each taking the next combination as it is free, and prints
// the number of trades of all combinations.
//
//   plain_macross_grid DAYFILES.txt SIDE THREADS
//
// Exit status: 0 done; 1 a file could not be read; 2 misuse.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/plain_macross.h"
#include "formula/public.h"

int main(int argc, char** argv) {
  const int side = argc == 4 ? std::atoi(argv[2]) : 0;
  const int threads = argc == 4 ? std::atoi(argv[3]) : 0;
  if (side <= 0 || threads <= 0) {
    std::fputs("usage: plain_macross_grid DAYFILES.txt SIDE THREADS\n", stderr);
    return 2;
  }
  std::ifstream list(argv[1]);
  std::vector<double> times, closes;
  std::vector<TickValue> day;
  for (std::string path; std::getline(list, path);) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      std::perror(path.c_str());
      return 1;
    }
    std::fseek(file, 0, SEEK_END);
    day.resize(static_cast<std::size_t>(std::ftell(file)) / sizeof(TickValue));
    std::fseek(file, 0, SEEK_SET);
    const std::size_t read = std::fread(day.data(), sizeof(TickValue), day.size(), file);
    std::fclose(file);
    if (read != day.size()) {
      std::fprintf(stderr, "%s: cut off\n", path.c_str());
      return 1;
    }
    for (const TickValue& bar : day) {
      times.push_back(bar.tradeTime);
      closes.push_back(bar.close);
    }
  }
  std::atomic<int> next{0};
  std::atomic<std::size_t> trades{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int k; (k = next.fetch_add(1)) < side * side;) {
        benchroad::PlainMaCross cross(static_cast<std::size_t>(2 + k / side), static_cast<std::size_t>(20 + 2 * (k % side)));
        for (std::size_t i = 0; i < closes.size(); ++i) cross.Bar(times[i], closes[i]);
        trades += cross.Trades().size();
      }
    });
  for (std::thread& t : pool) t.join();
  std::printf("%zu bars, %zu trades\n", closes.size(), trades.load());
  return 0;
}
