// The detailed trade records window's rules without widgets: the date range
// check with its corrections, the header-click sort, the cell looks, the CSV
// export, and the contract filter dialog's ticks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Rows of texts, the header row first (the trading core's TradeTable).
using RecordRows = std::vector<std::vector<std::string>>;

// The oldest start a query takes: now less 181 days.
inline constexpr std::int64_t kRecordsMostBackSeconds = 15638400;
inline constexpr const char* kRecordsRangeMessage =
    "查询日期：最多可查询最近6个月的成交记录，结束日期必须大于等于开始日期，且结束日期不能大于今天";

// A query's range (seconds since 1970): valid when start <= end <= now and
// start >= now - 181 days. Otherwise the corrected pickers, in order: a start
// after the end becomes the end; a start before the bound becomes now - 180
// days; an end after now becomes now.
struct DateRangeCheck {
  bool valid = false;
  std::int64_t start = 0, end = 0;
  static DateRangeCheck Of(std::int64_t start, std::int64_t end, std::int64_t now);
};
// "YYYY-MM-DD|YYYY-MM-DD" in local time.
std::string TradeRecords_RangeText(std::int64_t start, std::int64_t end);

// The sort of a header click: the sorted column flips its order, another
// column sorts descending.
struct RecordSort {
  int column = -1;
  bool ascending = false;
  void Click(int clicked);
};

// How a cell is drawn: the header row and the first column on the fixed
// colour; in data rows a text with "开多" or "平多" red, "开空" or "平空" green.
enum class RecordCellLook { Fixed, Plain, Red, Green };
RecordCellLook TradeRecords_CellLook(std::size_t row, std::size_t column, const std::string& text);

// The export file: <folder>/_<yyyymmdd>_成交记录.csv of the local day of `now`.
std::string TradeCsv_Path(const std::string& folder, std::int64_t now);
// The export's text: every row, columns 1 to the last (序号 left out), each
// cell followed by ",", lines ending CR LF, in GBK without a byte-order mark.
// A cell holding ",", '"' or a line end is quoted.
std::string TradeCsv_Text(const RecordRows& rows);
// Writes the text whole (replacing a file of that name); false with the
// reason when it could not. Any thread.
bool TradeCsv_Write(const std::string& path, const RecordRows& rows, std::string& error);

// The contract filter dialog's rows: (number, code, name) from the trading
// core's code table (its header row skipped) and each row's tick.
class CodeFilterModel {
 public:
  struct Row {
    std::string number, code, name;
    bool ticked = false;
  };
  // Rows from the table; a row is ticked when its code occurs anywhere in
  // `filter` (so rb2505 in the filter ticks b2505 too, as the trade table's
  // own filter matches).
  void Load(const RecordRows& table, const std::string& filter);
  // The table again with the ticks kept by row index (none, or all).
  enum class Keep { Ticks, All, None };
  void Refill(const RecordRows& table, Keep keep);
  void SetTicked(std::size_t row, bool ticked);
  const std::vector<Row>& Rows() const { return m_rows; }
  // The ticked codes in row order, joined by ",".
  std::string Result() const;

  // Row height and the four column widths at a display scale (truncated).
  static int RowHeight(double scale);
  static std::vector<int> ColumnWidths(double scale);

 private:
  std::vector<Row> m_rows;
};
