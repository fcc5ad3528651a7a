// The plain baseline of the whole back-test process: reads one-minute bars
// from a CSV file ("time,open,high,low,close,volume", one header line), runs
// the sample MaCross in plain C++ over the closes and prints the number of
// trades and the sum of their prices (the bench compares them with the
// back-test's trades.csv).
//
//   plain_macross_csv BARS.csv
//
// Exit status: 0 done; 1 the file could not be read; 2 misuse.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "../common/plain_macross.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: plain_macross_csv BARS.csv\n", stderr);
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::string text;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);

  benchroad::PlainMaCross strategy;
  std::string_view rest(text);
  rest.remove_prefix(std::min(rest.size(), rest.find('\n') + 1));  // the header
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.size(), rest.find('\n'));
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(rest.size(), end + 1));
    double fields[6] = {};
    const char* at = line.data();
    const char* const stop = line.data() + line.size();
    for (double& f : fields) {
      at = std::from_chars(at, stop, f).ptr;
      if (at < stop && *at == ',') ++at;
    }
    if (!line.empty()) strategy.Bar(fields[0], fields[4]);
  }
  double sum = 0;
  for (const benchroad::PlainTrade& t : strategy.Trades()) sum += t.price;
  std::printf("%zu %.2f\n", strategy.Trades().size(), sum);
  return 0;
}
