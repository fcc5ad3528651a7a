// Reading bar files; see bars.h for the accepted forms.
//
// One pass over the text, a piece of the file at a time: the header line
// maps column names to field positions, every later line is split at commas
// and its fields are read straight from the text (no copies, locale-free
// numbers). Converting the local time is the costly part of a line, so the
// start of the last hour is kept and times within that hour are added to it;
// writing local times keeps the zone's offset of the last hour the same way.
#include "formula/bars.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "platform/textlines.h"
#include "platform/timezone.h"

namespace formula_host {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && Blank(s[b])) ++b;
  while (e > b && Blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A field without its blanks and surrounding double quotes.
std::string_view Field(std::string_view s) {
  s = Trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = Trim(s.substr(1, s.size() - 2));
  return s;
}

// A short decimal ("-3500.25": at most 15 digits, no exponent) at the
// start of [p, end), exactly as from_chars reads it: the digits are a whole
// number a double holds exactly, and one division by an exact power of ten
// rounds correctly. The end of the number (the first byte after its digits),
// or null when the text does not start with one.
inline const char* ShortDecimalAt(const char* p, const char* const end, double& out) {
  static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = p != end && *p == '-';
  p += negative ? 1 : 0;
  auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
  uint64_t digits = 0;  // wraps harmlessly on a refused overlong text
  const char* const whole = p;
  while (p != end && digit(*p)) digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
  const auto wholeCount = p - whole;
  if (wholeCount == 0 || wholeCount > 15) return nullptr;
  ptrdiff_t decimals = 0;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    while (p != end && digit(*p)) digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
    decimals = p - fraction;
    if (decimals == 0 || wholeCount + decimals > 15) return nullptr;
  }
  // A whole number needs no division (the slowest step of a line's numbers).
  const double v = decimals == 0 ? static_cast<double>(digits) : static_cast<double>(digits) / kTens[decimals];
  out = negative ? -v : v;
  return p;
}

bool ShortDecimal(std::string_view text, double& out) {
  return ShortDecimalAt(text.data(), text.data() + text.size(), out) == text.data() + text.size();
}

bool ParseNumber(std::string_view text, double& out) {
  text = Field(text);
  if (text.empty()) return false;
  if (ShortDecimal(text, out)) return true;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Local time of bar stamps, remembering the start of the last hour converted.
class LocalClock {
 public:
  std::optional<double> Parse(std::string_view text) {
    text = Field(text);
    double t = 0;
    if (text.size() != kStampBytes || !Stamp(text.data(), t)) return std::nullopt;
    return t;
  }

  // The kStampBytes bytes at `c`: YYYY-MM-DD, then a blank or 'T', then HH:MM:SS.
  // False when they are no stamp. (A plain double and a flag: an optional
  // returned through memory stalls the line's reading on its reload.)
  static constexpr size_t kStampBytes = 19;
  bool Stamp(const char* const c, double& out) {
    // A stamp in the hour of the one before: only its minute and second are new.
    uint64_t head[2];
    std::memcpy(&head[0], c, 8);
    std::memcpy(&head[1], c + 6, 8);
    if (head[0] == m_hourHead[0] && head[1] == m_hourHead[1]) {
      const auto m1 = static_cast<unsigned>(c[14] - '0'), m2 = static_cast<unsigned>(c[15] - '0');
      const auto s1 = static_cast<unsigned>(c[17] - '0'), s2 = static_cast<unsigned>(c[18] - '0');
      if (m1 <= 5 && m2 <= 9 && c[16] == ':' && s1 <= 5 && s2 <= 9) {
        out = m_hourStart + static_cast<double>((m1 * 10 + m2) * 60 + s1 * 10 + s2);
        return true;
      }
    }
    const auto t = FullStamp(c);
    if (!t) return false;
    if (m_dayEven) {
      m_hourHead[0] = head[0];
      m_hourHead[1] = head[1];
    }
    out = *t;
    return true;
  }

 private:
  std::optional<double> FullStamp(const char* const c) {
    unsigned bad = 0;
    auto two = [c, &bad](int i) {
      const auto a = static_cast<unsigned>(c[i] - '0'), b = static_cast<unsigned>(c[i + 1] - '0');
      bad |= static_cast<unsigned>(a > 9) | static_cast<unsigned>(b > 9);
      return static_cast<int>(a * 10 + b);
    };
    const int y = two(0) * 100 + two(2), mo = two(5), d = two(8), h = two(11), mi = two(14), s = two(17);
    if (bad != 0 || c[4] != '-' || c[7] != '-' || (c[10] != ' ' && c[10] != 'T') || c[13] != ':' || c[16] != ':')
      return std::nullopt;
    if (!plat::IsPlausibleStamp(y, mo, d, h, mi, s)) return std::nullopt;
    const long long day = (static_cast<long long>(y) * 100 + mo) * 100 + d;
    if (day != m_dayKey) LearnDay(day, y, mo, d);
    // A day whose offset changes: each stamp as the C library converts it.
    if (!m_dayEven) return LocalTime(y, mo, d, h, mi, s);
    m_hourStart = m_dayStart + h * 3600;
    return m_hourStart + mi * 60 + s;
  }

  // The C library's conversion of a local time (the costly part of a line);
  // none when it has none.
  static std::optional<double> LocalTime(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    struct tm tmv {};
    tmv.tm_year = y - 1900;
    tmv.tm_mon = mo - 1;
    tmv.tm_mday = d;
    tmv.tm_hour = h;
    tmv.tm_min = mi;
    tmv.tm_sec = s;
    tmv.tm_isdst = -1;
    const time_t v = mktime(&tmv);
    if (v == static_cast<time_t>(-1)) return std::nullopt;
    return static_cast<double>(v);
  }
  // A day whose last hour starts 23 hours after its first keeps one offset
  // from UTC all day (no zone changes its offset twice in a day): its times
  // are counted from its start, and the stamps of one hour from the hour's.
  void LearnDay(long long day, int y, int mo, int d) {
    m_dayKey = day;
    const auto first = LocalTime(y, mo, d, 0), last = LocalTime(y, mo, d, 23);
    m_dayEven = first && last && *last == *first + 23 * 3600;
    m_dayStart = first.value_or(0);
  }

  double m_hourStart = 0;
  // The first 14 bytes of the last stamp read whole ("YYYY-MM-DD HH:"), as two words.
  uint64_t m_hourHead[2] = {~uint64_t{0}, ~uint64_t{0}};
  long long m_dayKey = -1;
  bool m_dayEven = false;
  double m_dayStart = 0;
};

enum Column { kStamp, kDate, kClock, kOpen, kHigh, kLow, kClose, kVolume, kInterest, kColumns };
constexpr int kAbsent = -1;

// Field position of each column, kAbsent when the file has none.
using ColumnMap = std::array<int, kColumns>;

std::optional<Column> ColumnOf(std::string_view name) {
  std::string n(Field(name));
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  if (n == "datetime") return kStamp;
  if (n == "date") return kDate;
  if (n == "time") return kClock;
  if (n == "open") return kOpen;
  if (n == "high") return kHigh;
  if (n == "low") return kLow;
  if (n == "close") return kClose;
  if (n == "volume" || n == "vol") return kVolume;
  if (n == "openinterest" || n == "interest" || n == "oi" || n == "open_interest") return kInterest;
  return std::nullopt;
}

void Split(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ',') continue;
    fields.push_back(line.substr(start, i - start));
    start = i + 1;
  }
  fields.push_back(line.substr(start));
}

struct ParseError {
  int line = 0;
  std::string message;
};

// The column map of a header line; an error names a missing column.
std::optional<std::string> ReadHeader(const std::vector<std::string_view>& fields, ColumnMap& columns) {
  columns.fill(kAbsent);
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto c = ColumnOf(fields[i]);
    if (c && columns[*c] == kAbsent) columns[*c] = static_cast<int>(i);
  }
  // "time" is the whole stamp unless the date stands in a column of its own.
  if (columns[kStamp] == kAbsent && columns[kDate] == kAbsent) std::swap(columns[kStamp], columns[kClock]);
  if (columns[kStamp] == kAbsent && (columns[kDate] == kAbsent || columns[kClock] == kAbsent))
    return "no \"time\" column (or \"date\" and \"time\")";
  for (const auto& [column, name] : {std::pair{kOpen, "open"}, {kHigh, "high"}, {kLow, "low"}, {kClose, "close"}})
    if (columns[column] == kAbsent) return std::string("no \"") + name + "\" column";
  return std::nullopt;
}

// The lines of one bar file in order: the header line (when there is one)
// sets the columns, every other line that is not blank is a bar.
class BarLines {
 public:
  // One line without its line end. Sets `isBar` and fills `bar` when the line
  // holds a bar; an error names the line.
  std::optional<ParseError> Line(std::string_view raw, bool& isBar, TickValue& bar) {
    isBar = false;
    if (m_lineNo == 0 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    ++m_lineNo;
    const std::string_view line = Trim(raw);
    if (line.empty()) return std::nullopt;
    if (!m_firstLine && m_columns[kStamp] != kAbsent && QuickBar(line, bar)) return Accept(bar, isBar);
    Split(line, m_fields);
    if (m_firstLine) {
      m_firstLine = false;
      // A first line naming columns is the header; anything else is a bar.
      const bool header = !m_clock.Parse(m_fields[0]) && std::any_of(m_fields.begin(), m_fields.end(), [](auto f) {
        return ColumnOf(f).has_value();
      });
      if (header) {
        if (auto missing = ReadHeader(m_fields, m_columns)) return ParseError{m_lineNo, *missing};
        SetRoles();
        m_needed = 0;
        for (const int c : m_columns) m_needed = std::max<size_t>(m_needed, static_cast<size_t>(c + 1));
        return std::nullopt;
      }
      m_needed = 7;
    }
    if (m_fields.size() < m_needed)
      return ParseError{m_lineNo, "expected at least " + std::to_string(m_needed) + " fields, found " +
                                      std::to_string(m_fields.size())};
    std::string_view stampText = m_fields[m_columns[kStamp] == kAbsent ? 0 : m_columns[kStamp]];
    if (m_columns[kStamp] == kAbsent) {
      m_stamp.assign(Field(m_fields[m_columns[kDate]]));
      m_stamp += ' ';
      m_stamp += Field(m_fields[m_columns[kClock]]);
      stampText = m_stamp;
    }
    bar = TickValue();
    const auto time = m_clock.Parse(stampText);
    if (!time) return ParseError{m_lineNo, "bad time \"" + plat::ClipForMessage(Field(stampText)) + "\""};
    bar.tradeTime = *time;
    const std::pair<Column, double*> values[] = {{kOpen, &bar.open},     {kHigh, &bar.high},
                                                 {kLow, &bar.low},       {kClose, &bar.close},
                                                 {kVolume, &bar.volume}, {kInterest, &bar.interest}};
    for (const auto& [column, target] : values) {
      if (m_columns[column] == kAbsent) continue;
      if (!ParseNumber(m_fields[m_columns[column]], *target))
        return ParseError{m_lineNo, "bad number \"" + plat::ClipForMessage(Field(m_fields[m_columns[column]])) + "\""};
    }
    return Accept(bar, isBar);
  }

  // A bar read whole: after the bar before it.
  std::optional<ParseError> Accept(TickValue& bar, bool& isBar) {
    if (m_bars > 0 && bar.tradeTime < m_lastTime)
      return ParseError{m_lineNo, "bar at " + FormatLocalTime(bar.tradeTime) + " is earlier than the bar before it (" +
                                      FormatLocalTime(m_lastTime) + ")"};
    bar.buyPrice = bar.sellPrice = bar.close;
    m_lastTime = bar.tradeTime;
    ++m_bars;
    isBar = true;
    return std::nullopt;
  }

  // The usual bar line, read in one pass: a stamp column, at most
  // kQuickFields fields, numbers that are short decimals without blanks or
  // quotes. It reads what the full path reads; false sends every other line
  // (and every fault, with its message) that way.
  bool QuickBar(std::string_view line, TickValue& bar) {
    ClearBar(bar);
    const char* p = line.data();
    const char* const end = p + line.size();
    size_t count = 0;
    for (;;) {
      if (count == kQuickFields) return false;
      const int role = m_roles[count++];
      if (role == kStamp) {
        if (static_cast<size_t>(end - p) < LocalClock::kStampBytes) return false;
        if (!m_clock.Stamp(p, bar.tradeTime)) return false;
        p += LocalClock::kStampBytes;
      } else if (role != kAbsent) {
        p = ShortDecimalAt(p, end, bar.*kTargets[role - kOpen]);
        if (p == nullptr) return false;
      } else {
        const auto* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
        p = comma != nullptr ? comma : end;
      }
      if (p == end) break;
      if (*p++ != ',') return false;
    }
    return count >= m_needed;
  }

  // The bar as a fresh TickValue holds it (all zero), written field by
  // field: a block fill of the 120 bytes costs more than the stores.
  static void ClearBar(TickValue& bar) {
    static_assert(sizeof(TickValue) == sizeof(TickValue::instrumentCode) + 11 * sizeof(double));
    std::memset(bar.instrumentCode, 0, sizeof bar.instrumentCode);
    bar.tradeTime = bar.open = bar.close = bar.high = bar.low = bar.volume = bar.interest = 0;
    bar.buyPrice = bar.buyVolume = bar.sellPrice = bar.sellVolume = 0;
  }

  // The column of each of the first kQuickFields fields (kAbsent for the
  // others), once the columns are known.
  void SetRoles() {
    m_roles.fill(kAbsent);
    for (const int c : {kStamp, kOpen, kHigh, kLow, kClose, kVolume, kInterest})
      if (m_columns[c] != kAbsent && static_cast<size_t>(m_columns[c]) < kQuickFields) m_roles[m_columns[c]] = c;
  }

  // Lines given so far, and the bars among them.
  int LinesSeen() const { return m_lineNo; }
  size_t Bars() const { return m_bars; }

  // What is wrong with the file once its lines are through: a line too long
  // (the one after the last line given) or no bars at all.
  std::optional<ParseError> End(bool tooLong) const {
    if (tooLong)
      return ParseError{m_lineNo + 1, "line longer than " + std::to_string(plat::kMaxTextLineBytes) + " bytes"};
    // A file of no bars is no run: most likely a damaged or wrong file.
    if (m_bars == 0) return ParseError{0, "no bars"};
    return std::nullopt;
  }

 private:
  static constexpr size_t kQuickFields = 16;
  // The bar's value of each column from kOpen on.
  static constexpr double TickValue::*kTargets[] = {&TickValue::open,  &TickValue::high,   &TickValue::low,
                                                     &TickValue::close, &TickValue::volume, &TickValue::interest};
  // Without a header line the columns are the classic seven.
  ColumnMap m_columns{0, kAbsent, kAbsent, 1, 2, 3, 4, 5, 6};
  std::array<int, kQuickFields> m_roles{kStamp, kOpen, kHigh, kLow, kClose, kVolume, kInterest,
                                        kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent};
  bool m_firstLine = true;
  size_t m_needed = kColumns;
  std::vector<std::string_view> m_fields;
  LocalClock m_clock;
  std::string m_stamp;
  int m_lineNo = 0;
  size_t m_bars = 0;
  double m_lastTime = 0;
};

std::optional<ParseError> Parse(std::string_view text, std::vector<TickValue>& bars) {
  BarLines lines;
  TickValue bar;
  bool isBar = false;
  plat::TextLines walker(text);
  std::string_view raw;
  while (walker.Next(raw)) {
    if (auto e = lines.Line(raw, isBar, bar)) return e;
    if (isBar) bars.push_back(bar);
  }
  return lines.End(walker.TooLong());
}

// "PREFIX:N: message", or "PREFIX: message" for the file as a whole.
std::string Located(const std::string& prefix, const ParseError& e) {
  if (e.line == 0) return prefix + ": " + e.message;
  return prefix + ":" + std::to_string(e.line) + ": " + e.message;
}

// Read into `buffer` after its first `end` bytes; the bytes read, 0 at the
// end of the file, -1 on failure (errno set).
ssize_t ReadMore(int fd, std::string& buffer, size_t end) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data() + end, buffer.size() - end);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

bool ParseLocalTime(const std::string& text, double& seconds) {
  const auto t = LocalClock().Parse(text);
  if (!t) return false;
  seconds = *t;
  return true;
}

bool ParseBars(const std::string& text, std::vector<TickValue>& bars, std::string& error) {
  std::vector<TickValue> out;
  if (const auto e = Parse(text, out)) {
    error = e->line == 0 ? e->message : "line " + std::to_string(e->line) + ": " + e->message;
    return false;
  }
  bars = std::move(out);
  return true;
}

BarFile::~BarFile() {
  if (m_fd >= 0) ::close(m_fd);
}

bool BarFile::Open(const std::string& path, std::string& error) {
  if (m_fd >= 0) ::close(m_fd);
  m_path = path;
  // A FIFO or a device is refused before it is opened, a file above 4 GiB before it is read.
  m_fd = plat::OpenDataFile(path, plat::kMaxDataFileBytes, error).release();
  return m_fd >= 0;
}

size_t BarFile::ExpectedBars() const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
  const auto size = static_cast<size_t>(st.st_size);
  std::string sample(std::min<size_t>(size, 64 * 1024), '\0');
  size_t have = 0;
  while (have < sample.size()) {
    const ssize_t n = ::pread(m_fd, sample.data() + have, sample.size() - have, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  if (have == 0) return 0;
  sample.resize(have);
  // Lines end in "\n" (or "\r\n"), else in a lone "\r".
  size_t lines = static_cast<size_t>(std::count(sample.begin(), sample.end(), '\n'));
  if (lines == 0) lines = static_cast<size_t>(std::count(sample.begin(), sample.end(), '\r'));
  if (have == size) return lines + (sample.back() != '\n' && sample.back() != '\r' ? 1 : 0);
  if (lines == 0) return 1;
  // Later lines may be a little shorter than the first ones: an eighth more.
  const double estimate = static_cast<double>(size) * static_cast<double>(lines) / static_cast<double>(have);
  return static_cast<size_t>(estimate * 1.125) + 64;
}

namespace {

// Walks the bar lines of the file `fd`, a piece of `pieceSize` bytes at a
// time. Each line is read into `sink.Slot()`; `sink.Keep()` follows when it
// held a bar (a slot of a line that held none is given again).
template <typename Sink>
bool WalkBars(int fd, const std::string& path, size_t pieceSize, Sink& sink, std::string& error) {
  BarLines lines;
  bool isBar = false;
  auto fail = [&](const ParseError& e) {
    error = Located(path, e);
    return false;
  };
  // The unread text is [begin, end) of the buffer; a line longer than the
  // buffer makes it grow (up to the longest line allowed).
  std::string buffer(std::max<size_t>(pieceSize, 1), '\0');
  size_t begin = 0, end = 0;
  bool atEnd = false;
  for (;;) {
    // The whole lines read: up to the last line end known for what it is (a
    // "\r" as the last byte read may be the first half of "\r\n").
    size_t cut = atEnd ? end : begin;
    for (size_t i = end; i > begin && cut == begin; --i) {
      const char c = buffer[i - 1];
      if (c == '\n' || (c == '\r' && i < end)) cut = i;
    }
    plat::TextLines walker(std::string_view(buffer.data() + begin, cut - begin));
    std::string_view raw;
    while (walker.Next(raw)) {
      if (const auto e = lines.Line(raw, isBar, sink.Slot())) return fail(*e);
      if (isBar) sink.Keep();
    }
    if (walker.TooLong()) return fail(*lines.End(true));
    begin = cut;
    if (atEnd) {
      const auto e = lines.End(false);
      return !e || fail(*e);
    }
    // The rest is the start of a line; without its end it is too long already.
    const size_t pending = end - begin - (end > begin && buffer[end - 1] == '\r' ? 1 : 0);
    if (pending > plat::kMaxTextLineBytes) return fail(*lines.End(true));
    std::memmove(buffer.data(), buffer.data() + begin, end - begin);
    end -= begin;
    begin = 0;
    if (end == buffer.size()) buffer.resize(buffer.size() * 2);
    const ssize_t n = ReadMore(fd, buffer, end);
    if (n < 0) {
      error = path + ": cannot read: " + plat::ErrorText(errno);
      return false;
    }
    atEnd = n == 0;
    end += static_cast<size_t>(n);
  }
}

}  // namespace

bool BarFile::ForEachBar(const std::function<void(const TickValue&)>& onBar, std::string& error) {
  struct Sink {
    const std::function<void(const TickValue&)>& onBar;
    TickValue bar;
    TickValue& Slot() { return bar; }
    void Keep() { onBar(bar); }
  } sink{onBar, {}};
  return WalkBars(m_fd, m_path, m_pieceSize, sink, error);
}

bool BarFile::ForEachBlockAhead(const BlockSink& onBars, std::string& error, size_t blockBars,
                                const ReadHook& onRead) {
  // The reading thread fills the blocks in turn, each line read straight
  // into its place, and hands each over; a block comes back for filling once
  // the caller is through with it.
  constexpr size_t kBlocks = 32;
  constexpr size_t kRefill = kBlocks / 4;  // blocks taken before a waiting reader goes on
  constexpr size_t kAheadBars = 8;
  blockBars = std::max<size_t>(blockBars, 1);
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::array<std::vector<TickValue>, kBlocks> blocks;
    std::array<size_t, kBlocks> counts{};  // the bars of each block handed over
    size_t filled = 0, taken = 0;  // blocks handed over and given back, from the start
    bool done = false, stop = false, ok = false;
    bool readerWaits = false, callerWaits = false;  // each wakes the other only when it waits
    std::string error;
    std::exception_ptr failure;
  } shared;
  struct Stopped {};
  std::thread reader([this, &shared, blockBars, &onRead] {
    struct Sink {
      Shared& shared;
      const size_t blockBars;
      const ReadHook& onRead;
      std::vector<TickValue>* block = nullptr;
      size_t count = 0;  // bars in `block`
      size_t read = 0;   // bars handed over
      TickValue& Slot() {
        if (block == nullptr) {
          std::unique_lock lock(shared.mutex);
          if (shared.filled - shared.taken == kBlocks) {
            // All blocks are ahead: wait until the caller is through a quarter
            // of them, then fill those in one go (one wake-up for many
            // blocks, and most of them still ahead while this thread waits
            // for a CPU).
            shared.readerWaits = true;
            shared.changed.wait(lock,
                                [this] { return shared.stop || shared.filled - shared.taken <= kBlocks - kRefill; });
            shared.readerWaits = false;
          }
          if (shared.stop) throw Stopped{};
          block = &shared.blocks[shared.filled % kBlocks];
          lock.unlock();
          if (block->size() != blockBars) block->resize(blockBars);
          count = 0;
        }
        // The caller read the block's slots last; ask for them back a few
        // bars ahead so the line's stores do not wait for them.
        if (count + kAheadBars < blockBars) {
          const char* ahead = reinterpret_cast<const char*>(block->data() + count + kAheadBars);
          __builtin_prefetch(ahead, 1);
          __builtin_prefetch(ahead + 64, 1);
        }
        return (*block)[count];
      }
      void Keep() {
        if (++count == blockBars) HandOver();
      }
      void HandOver() {
        read += count;
        if (onRead) onRead(block->data(), count, read);
        bool wake = false;
        {
          const std::lock_guard lock(shared.mutex);
          shared.counts[shared.filled % kBlocks] = count;
          ++shared.filled;
          wake = shared.callerWaits;
        }
        if (wake) shared.changed.notify_all();
        block = nullptr;
      }
    } sink{shared, blockBars, onRead};
    bool ok = false;
    std::string error;
    std::exception_ptr failure;
    try {
      ok = WalkBars(m_fd, m_path, m_pieceSize, sink, error);
      // The bars before a malformed line go over too.
      if (sink.block != nullptr && sink.count > 0) sink.HandOver();
    } catch (const Stopped&) {
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard lock(shared.mutex);
      shared.done = true;
      shared.ok = ok;
      shared.error = std::move(error);
      shared.failure = failure;
    }
    shared.changed.notify_all();
  });
  struct Join {
    std::thread& thread;
    Shared& shared;
    ~Join() {
      {
        const std::lock_guard lock(shared.mutex);
        shared.stop = true;
      }
      shared.changed.notify_all();
      thread.join();
    }
  } join{reader, shared};
  for (;;) {
    const TickValue* block = nullptr;
    size_t count = 0;
    {
      std::unique_lock lock(shared.mutex);
      shared.callerWaits = true;
      shared.changed.wait(lock, [&shared] { return shared.filled > shared.taken || shared.done; });
      shared.callerWaits = false;
      if (shared.filled == shared.taken) break;
      block = shared.blocks[shared.taken % kBlocks].data();
      count = shared.counts[shared.taken % kBlocks];
    }
    onBars(block, count);
    bool wake = false;
    {
      const std::lock_guard lock(shared.mutex);
      ++shared.taken;
      wake = shared.readerWaits && shared.filled - shared.taken <= kBlocks - kRefill;
    }
    if (wake) shared.changed.notify_all();
  }
  // The reading thread is done: what it left is read without the lock.
  if (shared.failure) std::rethrow_exception(shared.failure);
  if (!shared.ok) error = shared.error;
  return shared.ok;
}

bool ReadBarsFile(const std::string& path, std::vector<TickValue>& bars, std::string& error) {
  BarFile file;
  std::vector<TickValue> out;
  if (!file.Open(path, error) || !file.ForEachBar([&out](const TickValue& bar) { out.push_back(bar); }, error))
    return false;
  bars = std::move(out);
  return true;
}

std::vector<TickValue> SplitBar(const TickValue& bar, int ticksPerBar) {
  std::vector<TickValue> ticks;
  const int n = std::max(1, ticksPerBar);
  for (int k = 1; k < n; ++k) {
    TickValue t = bar;
    t.close = bar.open + (bar.close - bar.open) * k / n;
    t.high = std::max(bar.open, t.close);
    t.low = std::min(bar.open, t.close);
    t.volume = bar.volume * k / n;
    t.buyPrice = t.sellPrice = t.close;
    ticks.push_back(t);
  }
  ticks.push_back(bar);
  return ticks;
}

}  // namespace formula_host
