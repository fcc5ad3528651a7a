// Plain C++ loops of the back-test road's scripts.
#include "plain_loops.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <ctime>
#include <string_view>

namespace backtest_bench {
namespace {

// Reads exactly n characters as decimal digits with no check, so callers must pass places known to
// hold digits: "09" gives 0 * 10 + 9 = 9.
int Digits(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

// "YYYY-MM-DD HH:MM:SS" in local time, the hour's start converted once.
class HourClock {
 public:
  double Seconds(const char* p) {
    // Packs year, month, day and hour into one number, so 2015-01-05 09:30:00 gives 2015010509 and
    // every bar of that hour shares it.
    const int hourKey = Digits(p, 4) * 1000000 + Digits(p + 5, 2) * 10000 + Digits(p + 8, 2) * 100 + Digits(p + 11, 2);
    if (hourKey != m_key) {
      struct tm t {};
      t.tm_year = Digits(p, 4) - 1900;
      t.tm_mon = Digits(p + 5, 2) - 1;
      t.tm_mday = Digits(p + 8, 2);
      t.tm_hour = Digits(p + 11, 2);
      // -1 lets mktime work out whether daylight saving applies.
      t.tm_isdst = -1;
      m_start = static_cast<double>(mktime(&t));
      m_key = hourKey;
    }
    // Minutes and seconds are added to the kept hour, so mktime runs only when the hour changes:
    // 09:30:15 is the start of 09:00 plus 1815.
    return m_start + Digits(p + 14, 2) * 60 + Digits(p + 17, 2);
  }

 private:
  // No key built from digits is negative, so the first call always converts.
  int m_key = -1;
  double m_start = 0;
};

}  // namespace

size_t PlainMaCrossOverFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  PlainMaCross cross;
  HourClock clock;
  std::string buffer(1 << 20, '\0');
  size_t have = 0;
  size_t bars = 0;
  bool header = true;
  for (;;) {
    // Reads behind the unfinished line kept from the last round, hence the offset and the smaller
    // room.
    const ssize_t n = ::read(fd, buffer.data() + have, buffer.size() - have);
    if (n <= 0) break;
    have += static_cast<size_t>(n);
    size_t start = 0;
    for (;;) {
      const char* begin = buffer.data() + start;
      const char* end = static_cast<const char*>(std::memchr(begin, '\n', have - start));
      if (end == nullptr) break;
      start = static_cast<size_t>(end - buffer.data()) + 1;
      if (header) {
        header = false;
        continue;
      }
      // time,open,high,low,close,volume,openinterest
      double fields[6];
      // The time takes 19 characters and its comma one, so the open price starts at 20.
      const char* p = begin + 20;
      for (double& f : fields) {
        // from_chars stops at the comma and + 1 steps over it.
        p = std::from_chars(p, end, f).ptr + 1;
      }
      cross.Bar(clock.Seconds(begin), fields[3]);
      ++bars;
    }
    // Moves the unfinished last line to the front for the next read to complete; the ranges may
    // overlap, which memmove allows.
    have -= start;
    std::memmove(buffer.data(), buffer.data() + start, have);
  }
  ::close(fd);
  char line[64];
  for (const PlainTrade& t : cross.Trades()) {
    const int len = std::snprintf(line, sizeof line, "%.0f,%d,%.2f\n", t.time, t.direction, t.price);
    out.append(line, static_cast<size_t>(len));
  }
  return bars;
}

double PlainSma(const std::vector<TickValue>& bars, double length, double weight) {
  double total = 0, s = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    // The first close seeds the average. With length 10 and weight 1, 100 followed by a close of
    // 110 gives 101.
    s = i == 0 ? bars[i].close : s + (bars[i].close - s) * (weight / length);
    total += s;
  }
  return total;
}

double PlainEma(const std::vector<TickValue>& bars, double length) {
  double total = 0, x = 0;
  const double factor = 2 / (length + 1);
  for (size_t i = 0; i < bars.size(); ++i) {
    x = i == 0 ? bars[i].close : x + factor * (bars[i].close - x);
    total += x;
  }
  return total;
}

double PlainRsi(const std::vector<TickValue>& bars, double length) {
  double total = 0, net = 0, tot = 0;
  for (size_t i = 1; i < bars.size(); ++i) {
    const double change = bars[i].close - bars[i - 1].close;
    net += (change - net) / length;
    tot += (std::fabs(change) - tot) / length;
    // net / tot lies within -1 and 1, so the value runs from 0 to 100; 50 stands in while no price
    // has moved, avoiding 0 / 0.
    total += tot == 0 ? 50 : 50 * (net / tot + 1);
  }
  return total;
}

double PlainMacd(const std::vector<TickValue>& bars, double fast, double slow, double signal) {
  double total = 0, e1 = 0, e2 = 0, e3 = 0;
  const double f1 = 2 / (fast + 1), f2 = 2 / (slow + 1), f3 = 2 / (signal + 1);
  for (size_t i = 0; i < bars.size(); ++i) {
    const double c = bars[i].close;
    e1 = i == 0 ? c : e1 + f1 * (c - e1);
    e2 = i == 0 ? c : e2 + f2 * (c - e2);
    const double diff = e1 - e2;
    // Seeded with the first difference, which is 0 as both averages start at the same close.
    e3 = i == 0 ? diff : e3 + f3 * (diff - e3);
    total += diff - e3;
  }
  return total;
}

}  // namespace backtest_bench
