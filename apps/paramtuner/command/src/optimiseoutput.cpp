// What `optimise` prints and writes.
#include "paramtuner/optimiseoutput.h"

#include <algorithm>

#include "scorecard/backtestoutput.h"

namespace Paramtuner {

namespace {

// Removes leading blanks only. For a title of nothing but blanks the search finds no position, and
// erase then clears the whole string.
std::string Trimmed(const char* text) {
  std::string t = text;
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

}  // namespace

// Rows are written in the order given. Each row's texts must match kResultColumns in number and
// order, as nothing here checks it. Parameter texts such as "3,10,1" hold commas, hence CsvField.
std::string ResultsCsv(const std::vector<ResultRow>& rows) {
  std::string csv;
  for (const char* column : kResultColumns) csv += CsvField(Trimmed(column)) + ",";
  csv += "交易次数,partial\n";
  for (const ResultRow& row : rows) {
    for (const std::string& text : row.texts) csv += CsvField(text) + ",";
    csv += std::to_string(row.tradeCount) + (row.partial ? ",yes\n" : ",no\n");
  }
  return csv;
}

std::string FormatTopRows(const std::vector<ResultRow>& rows, std::size_t count) {
  std::vector<std::vector<std::string>> table;
  std::vector<std::string> head;
  for (const char* column : kResultColumns) head.push_back(Trimmed(column));
  head.push_back("交易次数");
  table.push_back(head);
  for (std::size_t i = 0; i < std::min(count, rows.size()); ++i) {
    // A copy, so the star marks the printed table and never reaches the caller's row. A partial
    // row needs at least one text.
    std::vector<std::string> line = rows[i].texts;
    if (rows[i].partial) line[0] += "*";
    line.push_back(std::to_string(rows[i].tradeCount));
    table.push_back(std::move(line));
  }
  std::string text = FormatAlignedTable(table);
  // Looks only at the rows printed: a partial row beyond count adds no footnote. The min keeps the
  // end iterator inside a shorter list.
  if (std::any_of(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(count, rows.size())),
                  [](const ResultRow& r) { return r.partial; }))
    text += "* 未完成: the evaluation was cut short or failed; ranked after every complete one\n";
  return text;
}

}  // namespace Paramtuner
