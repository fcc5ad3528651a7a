// Reading bar files; see bars.h for the accepted forms.
//
// One pass over the text: the header line maps column names to field
// positions, every later line is split at commas and its fields are read
// straight from the text (no copies, locale-free numbers). Converting the
// local time is the costly part of a line, so the start of the last hour is
// kept and times within that hour are added to it.
#include "formula_host/bars.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include "platform/fileio.h"
#include "platform/textlines.h"
#include "platform/timezone.h"

namespace formula_host {
namespace {

std::string_view Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A field without its blanks and surrounding double quotes.
std::string_view Field(std::string_view s) {
  s = Trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = Trim(s.substr(1, s.size() - 2));
  return s;
}

bool ParseNumber(std::string_view text, double& out) {
  text = Field(text);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Fixed-width digits at `pos`.
bool Digits(std::string_view s, size_t pos, size_t count, int& out) {
  if (pos + count > s.size()) return false;
  out = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// Local time of bar stamps, remembering the start of the last hour converted.
class LocalClock {
 public:
  std::optional<double> Parse(std::string_view text) {
    text = Field(text);
    int y, mo, d, h, mi, s;
    // YYYY-MM-DD, then a blank or 'T', then HH:MM:SS.
    if (text.size() != 19 || !Digits(text, 0, 4, y) || text[4] != '-' || !Digits(text, 5, 2, mo) ||
        text[7] != '-' || !Digits(text, 8, 2, d) || (text[10] != ' ' && text[10] != 'T') ||
        !Digits(text, 11, 2, h) || text[13] != ':' || !Digits(text, 14, 2, mi) || text[16] != ':' ||
        !Digits(text, 17, 2, s))
      return std::nullopt;
    if (!plat::IsPlausibleStamp(y, mo, d, h, mi, s)) return std::nullopt;
    const long long key = ((static_cast<long long>(y) * 100 + mo) * 100 + d) * 100 + h;
    if (key != m_hourKey) {
      struct tm tmv {};
      tmv.tm_year = y - 1900;
      tmv.tm_mon = mo - 1;
      tmv.tm_mday = d;
      tmv.tm_hour = h;
      tmv.tm_isdst = -1;
      const time_t v = mktime(&tmv);
      if (v == static_cast<time_t>(-1)) return std::nullopt;
      m_hourKey = key;
      m_hourStart = static_cast<double>(v);
    }
    return m_hourStart + mi * 60 + s;
  }

 private:
  long long m_hourKey = -1;
  double m_hourStart = 0;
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
  for (;;) {
    const size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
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

std::optional<ParseError> Parse(std::string_view text, std::vector<TickValue>& bars) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Without a header line the columns are the classic seven.
  ColumnMap columns{0, kAbsent, kAbsent, 1, 2, 3, 4, 5, 6};
  bool firstLine = true;
  size_t needed = kColumns;
  std::vector<std::string_view> fields;
  LocalClock clock;
  std::string stamp;
  plat::TextLines lines(text);
  std::string_view raw;
  while (lines.Next(raw)) {
    const int lineNo = static_cast<int>(lines.LineNumber());
    const std::string_view line = Trim(raw);
    if (line.empty()) continue;
    Split(line, fields);
    if (firstLine) {
      firstLine = false;
      // A first line naming columns is the header; anything else is a bar.
      const bool header = !clock.Parse(fields[0]) &&
                          std::any_of(fields.begin(), fields.end(), [](auto f) { return ColumnOf(f).has_value(); });
      if (header) {
        if (auto missing = ReadHeader(fields, columns)) return ParseError{lineNo, *missing};
        needed = 0;
        for (const int c : columns) needed = std::max<size_t>(needed, static_cast<size_t>(c + 1));
        continue;
      }
      needed = 7;
    }
    if (fields.size() < needed)
      return ParseError{lineNo, "expected at least " + std::to_string(needed) + " fields, found " +
                                    std::to_string(fields.size())};
    std::string_view stampText = fields[columns[kStamp] == kAbsent ? 0 : columns[kStamp]];
    if (columns[kStamp] == kAbsent) {
      stamp.assign(Field(fields[columns[kDate]]));
      stamp += ' ';
      stamp += Field(fields[columns[kClock]]);
      stampText = stamp;
    }
    TickValue bar;
    const auto time = clock.Parse(stampText);
    if (!time) return ParseError{lineNo, "bad time \"" + plat::ClipForMessage(Field(stampText)) + "\""};
    bar.tradeTime = *time;
    const std::pair<Column, double*> values[] = {{kOpen, &bar.open},     {kHigh, &bar.high},
                                                 {kLow, &bar.low},       {kClose, &bar.close},
                                                 {kVolume, &bar.volume}, {kInterest, &bar.interest}};
    for (const auto& [column, target] : values) {
      if (columns[column] == kAbsent) continue;
      if (!ParseNumber(fields[columns[column]], *target))
        return ParseError{lineNo, "bad number \"" + plat::ClipForMessage(Field(fields[columns[column]])) + "\""};
    }
    if (!bars.empty() && bar.tradeTime < bars.back().tradeTime)
      return ParseError{lineNo, "bar at " + FormatLocalTime(bar.tradeTime) + " is earlier than the bar before it (" +
                                    FormatLocalTime(bars.back().tradeTime) + ")"};
    bar.buyPrice = bar.sellPrice = bar.close;
    bars.push_back(bar);
  }
  if (lines.TooLong())
    return ParseError{static_cast<int>(lines.LineNumber()),
                      "line longer than " + std::to_string(plat::kMaxTextLineBytes) + " bytes"};
  // A file of no bars is no run: most likely a damaged or wrong file.
  if (bars.empty()) return ParseError{0, "no bars"};
  return std::nullopt;
}

// "PREFIX:N: message", or "PREFIX: message" for the file as a whole.
std::string Located(const std::string& prefix, const ParseError& e) {
  if (e.line == 0) return prefix + ": " + e.message;
  return prefix + ":" + std::to_string(e.line) + ": " + e.message;
}

}  // namespace

bool ParseLocalTime(const std::string& text, double& seconds) {
  const auto t = LocalClock().Parse(text);
  if (!t) return false;
  seconds = *t;
  return true;
}

std::string FormatLocalTime(double seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm tmv {};
  if (localtime_r(&t, &tmv) == nullptr) return {};
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tmv);
  return buf;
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

bool ReadBarsFile(const std::string& path, std::vector<TickValue>& bars, std::string& error) {
  errno = 0;
  const auto text = plat::ReadWholeFile(path);
  if (!text) {
    error = path + ": cannot read: " + plat::ErrorText(errno);
    return false;
  }
  std::vector<TickValue> out;
  if (const auto e = Parse(*text, out)) {
    error = Located(path, *e);
    return false;
  }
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
