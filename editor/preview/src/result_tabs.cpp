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
  m_tradeRows.clear();
  m_tradeRows.reserve(trades.size());
  plat::LocalTimeText times;  // the local offset learnt once an hour, not asked a row
  for (std::size_t i = 0; i < trades.size(); ++i) {
    const TradeType& t = trades[i];
    const bool opening = IsOpening(t.direction);
    const bool sells = t.direction == SHORT_BUY || t.direction == LONG_SELL;
    std::string step = "0";
    if (!opening && i >= 1 && rowPoints.size() >= 2) {
      const std::size_t at = i < rowPoints.size() ? i : rowPoints.size() - 1;
      step = Fixed(decimals, rowPoints[at] - rowPoints[at - 1]);
    }
    m_tradeRows.push_back({std::to_string(i + 1), t.strCode, sells ? "卖" : "买", opening ? "开" : "平",
                           Fixed(decimals, t.price), std::to_string(t.vol), Fixed(2, t.fee), std::move(step),
                           Fixed(decimals, At(rowPoints, i)), Fixed(2, At(rowMoney, i)),
                           std::string(times.Format(static_cast<std::int64_t>(t.tradeTime)))});
  }
}

bool ResultTabs::ShowListForTab(const std::string& label, EvaluationReport& report, ProbabilityAnalysis& probability) {
  if (label == "成交记录") {
    m_headers = TradeHeaders();
    m_shown = m_tradeRows;
  } else if (label == "交易记录") {
    report.FillTradeTable(m_headers, m_shown);
  } else if (label == "平仓分析") {
    report.FillExcursionTable(m_headers, m_shown);
  } else if (label == "概率分析") {
    probability.GetTable(m_headers, m_shown);
  } else {
    return false;
  }
  return true;
}

std::vector<int> ResultTabs::ColumnWidths(const std::function<int(const std::string&)>& textWidth) const {
  std::vector<int> widths;
  for (const std::string& h : m_headers) {
    int w = textWidth(h.empty() ? std::string("字符串") : h);
    if (h == "成交时间" || h == "开仓时间" || h == "平仓时间" || h == "建仓时间") w = 2 * w + 20;
    else if (h == "最佳平仓时间" || h == "最差平仓时间") w = 2 * w - 28;
    widths.push_back(w + 30);
  }
  return widths;
}

std::optional<gdi::COLORREF> ResultTabs::TextColour(int column, const std::string& text) {
  if (text == "买") return kRed;
  if (text == "卖") return kBlue;
  if (column != 7 && column != 8) return std::nullopt;
  const int order = text.compare("0");
  if (order > 0) return kRed;
  if (order < 0) return kBlue;
  return std::nullopt;
}

ResultCell ResultTabs::Cell(int row, int column) const {
  ResultCell cell;
  if (column < 0 || column >= ColumnCount() || row < 0 || row >= RowCount()) return cell;
  if (row == 0) {
    cell.text = m_headers[static_cast<std::size_t>(column)];
    cell.background = kHeaderBackground;
    return cell;
  }
  const std::vector<std::string>& r = m_shown[static_cast<std::size_t>(row - 1)];
  if (column == 0) cell.background = kFirstColumnBackground;
  if (static_cast<std::size_t>(column) < r.size()) cell.text = r[static_cast<std::size_t>(column)];
  cell.colour = TextColour(column, cell.text);
  return cell;
}
