// The profits of "持仓明细" between position answers: see position_revaluation.h.
#include "notelist/position_revaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/text.h"

namespace {

// Prices and margins smaller than this count as zero.
constexpr double kEps = 1e-8;

// Finds columns by title, so their order in the table doesn't matter; -1 means the title is
// absent.
int ColumnOf(const std::vector<std::string>& header, const char* title) {
  const auto it = std::find(header.begin(), header.end(), title);
  return it == header.end() ? -1 : static_cast<int>(it - header.begin());
}

// A missing cell reads as 0.
double Number(const std::vector<std::string>& row, int column) {
  return column >= 0 && static_cast<std::size_t>(column) < row.size() ? std::strtod(row[column].c_str(), nullptr) : 0;
}

// Money as the position list prints it; a row's profit that rounds to
// nothing shows without its sign.
std::string Money(double value) { return Str_DoubleToString(2, value); }
// Used for the profit of single rows; the totals row goes through Money directly and keeps its
// sign.
std::string Unsigned(double value) {
  std::string text = Money(value);
  if (text == "-0.00") text = "0.00";
  return text;
}

// Returns true only when the text really changes, which lets callers skip repainting.
bool Write(std::vector<std::string>& row, int column, std::string text) {
  if (column < 0 || static_cast<std::size_t>(column) >= row.size() || row[column] == text) return false;
  row[column] = std::move(text);
  return true;
}

}  // namespace

// One absent title makes the minimum -1 and the whole set unusable.
bool PositionRevaluation::Columns::Complete() const {
  return std::min({code, side, lots, openAverage, floatProfit, floatRatio, positionAverage, positionProfit,
                   margin}) >= 0;
}

// The number of cells a row needs for every column to be readable: a highest index of 9 gives 10.
std::size_t PositionRevaluation::Columns::Width() const {
  return static_cast<std::size_t>(std::max({code, side, lots, openAverage, floatProfit, floatRatio, positionAverage,
                                            positionProfit, margin})) + 1;
}

PositionRevaluation::PositionRevaluation(std::function<double(const std::string&)> multiplier)
    : m_multiplier(std::move(multiplier)) {}

// Must follow each new table, since the lines remember row numbers in it. If a needed title is
// missing, no lines or codes are recorded and later revaluations change nothing.
void PositionRevaluation::Rebase(const NoteRowTable& rows, const std::vector<PositionData>& lines) {
  m_lines.clear();
  m_codes.clear();
  m_totalsRow = 0;
  m_columns = {};
  if (!rows.empty()) {
    const std::vector<std::string>& h = rows[0];
    m_columns = {ColumnOf(h, "合约"),     ColumnOf(h, "多空"),     ColumnOf(h, "手数"),
                 ColumnOf(h, "开仓均价"), ColumnOf(h, "浮动盈亏"), ColumnOf(h, "浮盈比例"),
                 ColumnOf(h, "持仓均价"), ColumnOf(h, "持仓盈亏"), ColumnOf(h, "基本保证金")};
  }
  if (m_columns.Complete()) {
    const Columns& c = m_columns;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const std::vector<std::string>& row = rows[r];
      if (row.size() < c.Width()) continue;
      if (row[c.code] == "统计") {
        m_totalsRow = r;
        continue;
      }
      Line l;
      l.row = r;
      l.code = row[c.code];
      l.side = row[c.side].find("多") != std::string::npos ? 1 : -1;
      l.lots = std::atoi(row[c.lots].c_str());
      l.openAverage = Number(row, c.openAverage);
      l.positionAverage = Number(row, c.positionAverage);
      l.margin = Number(row, c.margin);
      // The delivered profits are kept as starting values, so a line that never gets a price still
      // counts in the totals.
      l.floatProfit = Number(row, c.floatProfit);
      l.positionProfit = Number(row, c.positionProfit);
      // The core's own averages: the texts hold two decimals of them.
      const int direction = l.side > 0 ? 3 : 1;
      const auto exact = std::find_if(lines.begin(), lines.end(), [&](const PositionData& p) {
        // Matching on lots as well rejects a position whose size has changed since the table was
        // made; the row's rounded figures are then used.
        return p.strCode == l.code && p.direction == direction && p.vol == l.lots;
      });
      if (exact != lines.end()) {
        l.openAverage = exact->dOpenAvgPrice;
        l.positionAverage = exact->dPositionAvgPrice;
        l.margin = exact->dMargin;
      }
      // Without a multiplier source the value is 0, and Revalue skips such lines.
      l.multiplier = m_multiplier ? m_multiplier(l.code) : 0;
      if (std::find(m_codes.begin(), m_codes.end(), l.code) == m_codes.end()) m_codes.push_back(l.code);
      m_lines.push_back(std::move(l));
    }
  }
  // Prices of codes still listed survive the rebase and can be used before the next quote; the
  // others are dropped.
  std::erase_if(m_prices, [this](const auto& entry) {
    return std::find(m_codes.begin(), m_codes.end(), entry.first) == m_codes.end();
  });
}

// Ignores zero and non-finite prices, and codes not in the table. A repeated price doesn't set
// moved, so it can't trigger a step by itself.
void PositionRevaluation::OnQuote(const std::string& code, double last) {
  if (!std::isfinite(last) || std::fabs(last) < kEps) return;
  if (std::find(m_codes.begin(), m_codes.end(), code) == m_codes.end()) return;
  Price& p = m_prices[code];
  if (p.last == last) return;
  p.last = last;
  p.moved = true;
}

bool PositionRevaluation::Step(NoteRowTable& rows, std::int64_t nowMs) {
  // The first step is never held back. Quotes arriving within the interval keep their moved mark
  // and are taken up by a later step.
  if (m_stepped && nowMs - m_lastStepMs < kIntervalMs) return false;
  if (std::none_of(m_prices.begin(), m_prices.end(), [](const auto& entry) { return entry.second.moved; }))
    return false;
  m_stepped = true;
  m_lastStepMs = nowMs;
  return Revalue(rows);
}

// Expects the table given to the last Rebase. Lines without a price, lots or multiplier keep their
// earlier profits.
bool PositionRevaluation::Revalue(NoteRowTable& rows) {
  bool changed = false, valued = false;
  const Columns& c = m_columns;
  double floatTotal = 0, positionTotal = 0;
  for (Line& l : m_lines) {
    const auto price = m_prices.find(l.code);
    if (price != m_prices.end() && l.row < rows.size() && l.lots > 0 && l.multiplier > 0) {
      const double last = price->second.last;
      // Two long lots with multiplier 300 give 600 points. From an open average of 4000 to a last
      // price of 4010 that is a profit of 6000, or 2.50 percent on a margin of 240000; a short
      // line gives -6000.
      const double points = l.side * l.lots * l.multiplier;
      l.floatProfit = (last - l.openAverage) * points;
      l.positionProfit = (last - l.positionAverage) * points;
      const double ratio = std::fabs(l.margin) < kEps ? 0 : l.floatProfit * 100 / l.margin;
      std::vector<std::string>& row = rows[l.row];
      // The |= form calls Write each time, so one changed cell doesn't keep the next from being
      // written.
      changed |= Write(row, c.floatProfit, Unsigned(l.floatProfit));
      changed |= Write(row, c.floatRatio, Money(ratio));
      changed |= Write(row, c.positionProfit, Unsigned(l.positionProfit));
      valued = true;
    }
    floatTotal += l.floatProfit;
    positionTotal += l.positionProfit;
  }
  for (auto& [code, price] : m_prices) price.moved = false;
  // If no line could be valued, the totals stay as delivered.
  if (!valued) return false;
  // Zero means no totals row, as row 0 is the header.
  if (m_totalsRow > 0 && m_totalsRow < rows.size()) {
    changed |= Write(rows[m_totalsRow], c.floatProfit, Money(floatTotal));
    changed |= Write(rows[m_totalsRow], c.positionProfit, Money(positionTotal));
  }
  // Counts passes that valued at least one line, even when no text changed.
  ++m_nRevaluations;
  return changed;
}
