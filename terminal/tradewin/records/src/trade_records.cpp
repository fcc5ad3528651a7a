/*
 * Holds the rules of the records window without any widgets: the date range check, the sort state,
 * the cell colours, the CSV text and file, and the tick model of the contract filter. Tables are
 * RecordRows whose row 0 holds the titles, and both the CSV and the cell looks treat column 0 as a
 * plain row number. Times are seconds since the epoch and become days in local time.
 */
#include "records/trade_records.h"

#include <ctime>

#include "foundation/text.h"
#include "platform/fileio.h"

// Returns the range unchanged when it is valid, else with corrected ends for the pickers. Both
// limits are inclusive: a start exactly at the bound and an end exactly at now pass.
DateRangeCheck DateRangeCheck::Of(std::int64_t start, std::int64_t end, std::int64_t now) {
  DateRangeCheck r;
  r.start = start;
  r.end = end;
  const std::int64_t bound = now - kRecordsMostBackSeconds;
  r.valid = start <= end && end <= now && start >= bound;
  if (r.valid) return r;
  // The start is compared with the end as given, before the end is cut to now.
  if (r.start > r.end) r.start = r.end;
  // One day inside the bound, so the corrected start still passes when the clock has moved on a
  // little by the next query.
  if (r.start < bound) r.start = bound + 86400;
  if (r.end > now) r.end = now;
  return r;
}

namespace {
std::string DayText(std::int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  // Ten characters and the closing zero fit.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}
}  // namespace

std::string TradeRecords_RangeText(std::int64_t start, std::int64_t end) { return DayText(start) + "|" + DayText(end); }

// A new column starts descending and a repeated click turns the order round; a negative column
// changes nothing.
void RecordSort::Click(int clicked) {
  if (clicked < 0) return;
  if (clicked == column) {
    ascending = !ascending;
  } else {
    column = clicked;
    ascending = false;
  }
}

RecordCellLook TradeRecords_CellLook(std::size_t row, std::size_t column, const std::string& text) {
  // Tested before the text, so a title or row number is not coloured whatever it says.
  if (row == 0 || column == 0) return RecordCellLook::Fixed;
  if (text.find("开多") != std::string::npos || text.find("平多") != std::string::npos) return RecordCellLook::Red;
  if (text.find("开空") != std::string::npos || text.find("平空") != std::string::npos) return RecordCellLook::Green;
  return RecordCellLook::Plain;
}

std::string TradeCsv_Path(const std::string& folder, std::int64_t now) {
  const std::time_t tt = static_cast<std::time_t>(now);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char day[16];
  std::strftime(day, sizeof day, "%Y%m%d", &tm);
  std::string base = folder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/_" + day + "_成交记录.csv";
}

// Leaves out column 0, and ends each cell with a comma, the last one too. A cell with a comma,
// quote or line break is quoted, with inner quotes doubled: a"b becomes "a""b".
std::string TradeCsv_Text(const RecordRows& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (std::size_t c = 1; c < row.size(); ++c) {
      const std::string& cell = row[c];
      if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        text += cell;
      } else {
        text += '"';
        for (char ch : cell) text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        text += '"';
      }
      text += ',';
    }
    text += "\r\n";
  }
  return Str_Utf8ToGbk(text);
}

bool TradeCsv_Write(const std::string& path, const RecordRows& rows, std::string& error) {
  if (plat::WriteFileAtomic(path, TradeCsv_Text(rows))) return true;
  // errno has to be read straight after the failed write, before another call can change it.
  error = plat::ErrorText(errno);
  return false;
}

// ---- contract filter -------------------------------------------------------------------

void CodeFilterModel::Load(const RecordRows& table, const std::string& filter) {
  m_rows.clear();
  // Skips the title row; a row with missing columns gets empty texts.
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto& t = table[i];
    Row row;
    row.number = t.size() > 0 ? t[0] : "";
    row.code = t.size() > 1 ? t[1] : "";
    row.name = t.size() > 2 ? t[2] : "";
    // A substring search, so the filter rb2505 also ticks b2505. An empty code would be found in
    // any filter and is ruled out first.
    row.ticked = !row.code.empty() && filter.find(row.code) != std::string::npos;
    m_rows.push_back(std::move(row));
  }
}

void CodeFilterModel::Refill(const RecordRows& table, Keep keep) {
  std::vector<bool> was;
  // Saved before Load clears the rows. Keep::Ticks matches by row number and not by code, and rows
  // beyond the old count start unticked.
  for (const Row& r : m_rows) was.push_back(r.ticked);
  Load(table, {});
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    m_rows[i].ticked = keep == Keep::All || (keep == Keep::Ticks && i < was.size() && was[i]);
}

void CodeFilterModel::SetTicked(std::size_t row, bool ticked) {
  if (row < m_rows.size()) m_rows[row].ticked = ticked;
}

std::string CodeFilterModel::Result() const {
  std::string result;
  for (const Row& r : m_rows) {
    if (!r.ticked) continue;
    if (!result.empty()) result += ',';
    result += r.code;
  }
  return result;
}

// The cast cuts off the fraction: 22 * 1.5 gives 33, and a column of 75 * 1.5 = 112.5 becomes 112.
int CodeFilterModel::RowHeight(double scale) { return static_cast<int>(22 * scale); }

std::vector<int> CodeFilterModel::ColumnWidths(double scale) {
  std::vector<int> widths;
  for (int w : {20, 50, 75, 75}) widths.push_back(static_cast<int>(w * scale));
  return widths;
}
