// ResultTabs: see result_tabs.h.
#include "preview/result_tabs.h"

#include <charconv>
#include <cstdio>

#include "platform/timezone.h"
#include "reports/evaluation_report.h"
#include "reports/probability.h"

namespace {

// "%.*f" of the value (std::to_chars rounds the same exact binary value, a
// few times faster than printf a cell).
std::string Fixed(int decimals, double value) {
  // The largest double has 309 digits before the point, so with a sign and the point there is
  // still room for 89 decimals. Beyond that std::to_chars reports an error, and snprintf cuts the
  // text to fit instead.
  char text[400];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
  if (error != std::errc()) {
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, value);
    return text;
  }
  return std::string(text, end);
}

// Element i of a per-row list: the last one past its end, 0 when empty.
double At(const std::vector<double>& values, std::size_t i) {
  if (values.empty()) return 0;
  return i < values.size() ? values[i] : values.back();
}

bool IsOpening(SIGNAL_KIND k) { return k == SHORT_BUY || k == LONG_BUY; }

}  // namespace

const std::vector<std::string>& ResultTabs::TradeHeaders() {
  static const std::vector<std::string> headers = {"序号",         "合约",         "买卖",         "开平",
                                                   "价格",         "手数",         "手续费",       "本次盈亏点数",
                                                   "累计盈亏点数", "累计盈亏金额", "成交时间"};
  return headers;
}

void ResultTabs::BuildTradeRows(const std::vector<TradeType>& trades, const std::vector<double>& rowPoints,
                                const std::vector<double>& rowMoney, int decimals) {
  // The lists are copied into a read-only snapshot, and cells are formatted from it only when
  // asked for. A table already on show keeps its own snapshot until ShowListForTab is called
  // again.
  m_built = std::make_shared<const TradeSource>(TradeSource{trades, rowPoints, rowMoney, decimals});
}

void ResultTabs::ClearTradeRows() { m_built = std::make_shared<const TradeSource>(); }

std::string ResultTabs::TradeCellText(const TradeSource& source, std::size_t i, int column) const {
  const TradeType& t = source.trades[i];
  const std::vector<double>& points = source.rowPoints;
  const bool opening = IsOpening(t.direction);
  switch (column) {
    case 0: return std::to_string(i + 1);
    case 1: return t.strCode;
    // SHORT_BUY opens a short position, so it reads as a sale here and as an opening in the next
    // column.
    case 2: return t.direction == SHORT_BUY || t.direction == LONG_SELL ? "卖" : "买";
    case 3: return opening ? "开" : "平";
    case 4: return Fixed(source.decimals, t.price);
    case 5: return std::to_string(t.vol);
    case 6: return Fixed(2, t.fee);
    case 7: {
      // A close shows the step in the running points: with points 0, 5, 3 the trade at index 2
      // gives 3 - 5 = -2. An opening, the first trade and a list of fewer than two points give
      // "0". An index past the list's end uses its last two values.
      if (opening || i < 1 || points.size() < 2) return "0";
      const std::size_t at = i < points.size() ? i : points.size() - 1;
      return Fixed(source.decimals, points[at] - points[at - 1]);
    }
    case 8: return Fixed(source.decimals, At(points, i));
    case 9: return Fixed(2, At(source.rowMoney, i));
    case 10: return std::string(m_times.Format(static_cast<std::int64_t>(t.tradeTime)));
    default: return {};
  }
}

std::vector<std::string> ResultTabs::TradeRow(const TradeSource& source, std::size_t i) const {
  std::vector<std::string> row;
  if (i >= source.trades.size()) return row;
  const int columns = static_cast<int>(TradeHeaders().size());
  row.reserve(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) row.push_back(TradeCellText(source, i, c));
  return row;
}

ResultTabs::Rows ResultTabs::TradeRows(const TradeSource& source) const {
  Rows rows;
  rows.reserve(source.trades.size());
  for (std::size_t i = 0; i < source.trades.size(); ++i) rows.push_back(TradeRow(source, i));
  return rows;
}

// Fills the headings and picks where Cell reads its rows. An unknown label returns false and
// leaves the table on show as it was.
bool ResultTabs::ShowListForTab(const std::string& label, EvaluationReport& report, ProbabilityAnalysis& probability) {
  if (label == "成交记录") {
    m_headers = TradeHeaders();
    m_shown.clear();
  } else if (label == "交易记录") {
    report.FillTradeTable(m_headers, m_shown);
  } else if (label == "平仓分析") {
    report.FillExcursionTable(m_headers, m_shown);
  } else if (label == "概率分析") {
    probability.GetTable(m_headers, m_shown);
  } else {
    return false;
  }
  // A set pointer makes Cell format trades on demand; a null one sends it to m_shown. Before the
  // first build m_built is null and m_shown has just been cleared, so the trade tab shows its
  // headings alone.
  m_shownTrades = label == "成交记录" ? m_built : nullptr;
  return true;
}

std::vector<int> ResultTabs::ColumnWidths(const std::function<int(const std::string&)>& textWidth) const {
  std::vector<int> widths;
  for (const std::string& h : m_headers) {
    // An empty heading would measure as nothing, so a sample word stands in for it.
    int w = textWidth(h.empty() ? std::string("字符串") : h);
    // Times are wider than their headings. A heading 60 wide gives 2 * 60 + 20 + 30 = 170 for
    // these four, against 60 + 30 = 90 for an ordinary column. The longer pair below takes 28 off
    // instead: 90 gives 2 * 90 - 28 + 30 = 182.
    if (h == "成交时间" || h == "开仓时间" || h == "平仓时间" || h == "建仓时间") w = 2 * w + 20;
    else if (h == "最佳平仓时间" || h == "最差平仓时间") w = 2 * w - 28;
    widths.push_back(w + 30);
  }
  return widths;
}

// The two side words are coloured in whatever column they stand, the numbers only in columns 7 and
// 8.
std::optional<gdi::COLORREF> ResultTabs::TextColour(int column, const std::string& text) {
  if (text == "买") return kRed;
  if (text == "卖") return kBlue;
  if (column != 7 && column != 8) return std::nullopt;
  // This compares characters, not numbers: '-' sorts before '0', so "-2.00" is blue, "12.00" is
  // red and a plain "0" keeps the default colour.
  const int order = text.compare("0");
  if (order > 0) return kRed;
  if (order < 0) return kBlue;
  return std::nullopt;
}

ResultCell ResultTabs::Cell(int row, int column) const {
  ResultCell cell;
  // A position outside the table gives a default cell, so the lookups below need no range check on
  // the row.
  if (column < 0 || column >= ColumnCount() || row < 0 || row >= RowCount()) return cell;
  if (row == 0) {
    cell.text = m_headers[static_cast<std::size_t>(column)];
    cell.background = kHeaderBackground;
    return cell;
  }
  if (column == 0) cell.background = kFirstColumnBackground;
  if (m_shownTrades) {
    cell.text = TradeCellText(*m_shownTrades, static_cast<std::size_t>(row - 1), column);
  } else {
    const std::vector<std::string>& r = m_shown[static_cast<std::size_t>(row - 1)];
    // A row shorter than the headings leaves its missing cells empty.
    if (static_cast<std::size_t>(column) < r.size()) cell.text = r[static_cast<std::size_t>(column)];
  }
  cell.colour = TextColour(column, cell.text);
  return cell;
}
