#include "marketdata/tick_csv.h"

#include "platform/fileio.h"
#include "platform/numbers.h"
#include "platform/textlines.h"
#include "platform/timezone.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

namespace quotepub {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> SplitCommas(std::string_view line) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  while (true) {
    const size_t comma = line.find(',', pos);
    out.push_back(Trim(line.substr(pos, comma == std::string_view::npos ? comma : comma - pos)));
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return out;
}

// Column name -> position of the field in the quote text (-2: date column).
constexpr int kDateColumn = -2;
int ColumnField(const std::string& name) {
  static const std::map<std::string, int> names = {
      {"code", 0}, {"instrumentcode", 0}, {"instrument", 0},
      {"exchange", 1}, {"exchangecode", 1},
      {"time", 2}, {"tradetime", 2},
      {"last", 3}, {"close", 3}, {"price", 3},
      {"volume", 4}, {"interest", 5}, {"openinterest", 5},
      {"bid", 6}, {"bidprice", 6}, {"bidvolume", 7}, {"bidvol", 7},
      {"ask", 8}, {"askprice", 8}, {"askvolume", 9}, {"askvol", 9},
      {"preclose", 10}, {"dayopen", 11}, {"presettlement", 12}, {"presettle", 12},
      {"aux1", 13}, {"lowerlimit", 14}, {"lower", 14}, {"upperlimit", 15}, {"upper", 15},
      {"preinterest", 16}, {"aux2", 17}, {"open", 18}, {"high", 19}, {"low", 20},
      {"date", kDateColumn},
  };
  const auto it = names.find(name);
  return it == names.end() ? -1 : it->second;
}

bool ReadInt(std::string_view s, int& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// Seconds since 1970 of a local wall time (the process time zone).
double LocalSeconds(int y, int mo, int d, int h, int mi, double sec) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = 0;
  tm.tm_isdst = -1;
  return static_cast<double>(std::mktime(&tm)) + sec;
}

// "HHMMSS[.fff]" or "HH:MM:SS[.fff]" -> hour, minute, seconds.
bool ReadClock(std::string_view s, int& h, int& mi, double& sec) {
  std::string digits;
  std::string_view frac;
  const size_t dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  if (dot != std::string_view::npos) frac = s.substr(dot);
  for (char c : whole)
    if (c != ':') digits += c;
  if (digits.size() < 5 || digits.size() > 6) return false;
  if (digits.size() == 5) digits = "0" + digits;
  int hh = 0, mm = 0, ss = 0;
  if (!ReadInt(std::string_view(digits).substr(0, 2), hh) ||
      !ReadInt(std::string_view(digits).substr(2, 2), mm) ||
      !ReadInt(std::string_view(digits).substr(4, 2), ss))
    return false;
  double f = 0;
  if (!frac.empty()) {
    const std::string num = "0" + std::string(frac);
    const auto r = std::from_chars(num.data(), num.data() + num.size(), f);
    if (r.ec != std::errc{} || r.ptr != num.data() + num.size()) return false;
  }
  if (hh > 23 || mm > 59 || ss > 59) return false;
  h = hh;
  mi = mm;
  sec = ss + f;
  return true;
}

bool ReadDate(std::string_view s, int& y, int& mo, int& d) {
  std::string digits;
  for (char c : s)
    if (c != '-' && c != '/') digits += c;
  if (digits.size() != 8) return false;
  if (!ReadInt(std::string_view(digits).substr(0, 4), y) ||
      !ReadInt(std::string_view(digits).substr(4, 2), mo) ||
      !ReadInt(std::string_view(digits).substr(6, 2), d))
    return false;
  return plat::IsPlausibleStamp(y, mo, d, 0, 0, 0);
}

bool ReadTime(std::string_view timeText, std::string_view dateText, bool haveDate, double& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double sec = 0;
  if (haveDate) {
    if (!ReadDate(dateText, y, mo, d) || !ReadClock(timeText, h, mi, sec)) return false;
    out = LocalSeconds(y, mo, d, h, mi, sec);
    return true;
  }
  const size_t space = timeText.find_first_of(" T");
  if (space != std::string_view::npos) {
    if (!ReadDate(timeText.substr(0, space), y, mo, d) ||
        !ReadClock(Trim(timeText.substr(space + 1)), h, mi, sec))
      return false;
    out = LocalSeconds(y, mo, d, h, mi, sec);
    return true;
  }
  // Seconds since 1970 up to the end of year 9999, like the dates above.
  const auto r = std::from_chars(timeText.data(), timeText.data() + timeText.size(), out);
  return r.ec == std::errc{} && r.ptr == timeText.data() + timeText.size() && !timeText.empty() &&
         plat::IsPlausibleEpochSeconds(out);
}

[[noreturn]] void Fail(size_t line, const std::string& what) {
  throw TickCsvError("line " + std::to_string(line) + ": " + what, line, what);
}

}  // namespace

std::vector<QuoteRecord> ParseTickCsv(std::string_view text) {
  std::vector<QuoteRecord> ticks;
  std::vector<int> columns;  // per column: quote text field, -1 ignored
  int dateColumn = -1, codeColumn = -1, timeColumn = -1;
  bool haveHeader = false;
  plat::TextLines lines(text);
  std::string_view raw;
  while (lines.Next(raw)) {
    const size_t lineNo = lines.LineNumber();
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const auto cells = SplitCommas(line);
    if (!haveHeader) {
      for (size_t i = 0; i < cells.size(); ++i) {
        const int field = ColumnField(Lower(cells[i]));
        columns.push_back(field);
        if (field == kDateColumn) dateColumn = static_cast<int>(i);
        if (field == 0) codeColumn = static_cast<int>(i);
        if (field == 2) timeColumn = static_cast<int>(i);
      }
      if (codeColumn < 0 || timeColumn < 0)
        Fail(lineNo, "the header needs the columns \"code\" and \"time\"");
      haveHeader = true;
      continue;
    }
    if (cells.size() != columns.size())
      Fail(lineNo, std::to_string(cells.size()) + " columns where the header has " +
                       std::to_string(columns.size()));
    // Build the quote text from the columns, then read it as the adapter does.
    std::vector<std::string> fields(quotefeed::kQuoteTextFields);
    for (size_t i = 0; i < cells.size(); ++i) {
      const int field = columns[i];
      if (field == 2 || field < 0) continue;
      if (cells[i].find('|') != std::string_view::npos) Fail(lineNo, "'|' inside a value");
      fields[static_cast<size_t>(field)] = std::string(cells[i]);
    }
    double time = 0;
    if (!ReadTime(cells[static_cast<size_t>(timeColumn)],
                  dateColumn >= 0 ? cells[static_cast<size_t>(dateColumn)] : std::string_view{},
                  dateColumn >= 0, time))
      Fail(lineNo, "bad time \"" + plat::ClipForMessage(cells[static_cast<size_t>(timeColumn)]) + "\"");
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, time);
    fields[2].assign(buf, r.ptr);
    std::string quoteText;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) quoteText += '|';
      quoteText += fields[i];
    }
    QuoteRecord rec;
    const quotefeed::QuoteTextResult res = quotefeed::ParseQuoteMessage(quoteText, rec);
    if (!res.ok())
      Fail(lineNo, std::string(quotefeed::QuoteTextErrorText(res.error)) + " in the column of " +
                       "quote field " + std::to_string(res.field));
    // A tick file is our own: a cell that is no number is an error in it.
    if (res.nonNumericFields > 0)
      Fail(lineNo, "not a number in the column of quote field " + std::to_string(res.firstNonNumericField));
    ticks.push_back(rec);
  }
  if (lines.TooLong())
    Fail(lines.LineNumber(), "line longer than " + std::to_string(plat::kMaxTextLineBytes) + " bytes");
  if (!haveHeader) throw TickCsvError("tick file has no header line");
  return ticks;
}

std::vector<QuoteRecord> ReadTickCsv(const std::string& path) {
  std::string why;
  const auto text = plat::ReadDataFile(path, plat::kMaxDataFileBytes, why);
  if (!text) throw TickCsvError(why);
  try {
    return ParseTickCsv(*text);
  } catch (const TickCsvError& e) {
    if (e.line() == 0) throw TickCsvError(path + ": " + e.what());
    throw TickCsvError(path + ":" + std::to_string(e.line()) + ": " + e.reason(), e.line(), e.reason());
  }
}

}  // namespace quotepub
