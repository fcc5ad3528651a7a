// The result tabs of the preview: "评测概览" (the summary grid), "盈亏曲线"
// (the money curve) and four list tabs that share one grid in virtual mode:
// "成交记录" (the run's fills, built here), "交易记录" and "平仓分析" (the
// report's trade and best/worst close tables) and "概率分析" (the probability
// analysis). Plain logic: the header store, the displayed rows, the column
// widths from a text measure, the text and colours of every cell. The rows
// of "成交记录" keep their figures and make a cell's text when it is asked
// for (the grid asks only for the rows it draws).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "formula/public.h"
#include "platform/timezone.h"

class EvaluationReport;
class ProbabilityAnalysis;

// One cell as the list grid draws it.
struct ResultCell {
  std::string text;
  gdi::COLORREF background = 0xFFFFFF;
  std::optional<gdi::COLORREF> colour;  // none: the default text colour
};

class ResultTabs {
 public:
  static constexpr std::array<const char*, 6> kTabs = {"评测概览", "盈亏曲线", "成交记录", "交易记录", "平仓分析", "概率分析"};
  static constexpr gdi::COLORREF kHeaderBackground = gdi::RGB(233, 236, 217);
  static constexpr gdi::COLORREF kFirstColumnBackground = gdi::RGB(236, 233, 217);
  static constexpr gdi::COLORREF kRed = gdi::RGB(255, 0, 0);
  static constexpr gdi::COLORREF kBlue = gdi::RGB(0, 0, 255);
  using Rows = std::vector<std::vector<std::string>>;

  // The 11 columns of "成交记录".
  static const std::vector<std::string>& TradeHeaders();

  // The "成交记录" rows of a run's trades: the per-row cumulative points and
  // money of the summary, prices and points with `decimals`, money with two.
  void BuildTradeRows(const std::vector<TradeType>& trades, const std::vector<double>& rowPoints,
                      const std::vector<double>& rowMoney, int decimals);
  // A run starts: the "成交记录" rows are emptied.
  void ClearTradeRows();
  std::size_t TradeRowCount() const { return m_built->trades.size(); }
  // The 11 texts of row i (from 0) of the rows built; all of them.
  std::vector<std::string> TradeRow(std::size_t i) const { return TradeRow(*m_built, i); }
  Rows TradeRows() const { return TradeRows(*m_built); }

  // The stores for the tab of that label; any other label leaves them.
  // True when the stores changed.
  bool ShowListForTab(const std::string& label, EvaluationReport& report, ProbabilityAnalysis& probability);
  const std::vector<std::string>& Headers() const { return m_headers; }
  // The rows of the tab shown (of "成交记录" made whole).
  Rows Shown() const { return m_shownTrades ? TradeRows(*m_shownTrades) : m_shown; }

  // The grid's rows (the header row counted) and columns.
  int RowCount() const { return static_cast<int>(m_shownTrades ? m_shownTrades->trades.size() : m_shown.size()) + 1; }
  int ColumnCount() const { return static_cast<int>(m_headers.size()); }
  // Column widths from the pixel width of a text in the dialog's font.
  std::vector<int> ColumnWidths(const std::function<int(const std::string&)>& textWidth) const;
  // The header row's height from the header text's pixel height.
  static int HeaderHeight(int textHeight) { return textHeight + 15; }
  // The cell (row 0 the headers); an empty cell outside.
  ResultCell Cell(int row, int column) const;
  // The text colour rule of a list cell.
  static std::optional<gdi::COLORREF> TextColour(int column, const std::string& text);

 private:
  // What the "成交记录" rows are made of.
  struct TradeSource {
    std::vector<TradeType> trades;
    std::vector<double> rowPoints, rowMoney;
    int decimals = 0;
  };
  std::string TradeCellText(const TradeSource& source, std::size_t i, int column) const;
  std::vector<std::string> TradeRow(const TradeSource& source, std::size_t i) const;
  Rows TradeRows(const TradeSource& source) const;

  std::shared_ptr<const TradeSource> m_built = std::make_shared<TradeSource>();
  std::shared_ptr<const TradeSource> m_shownTrades;  // "成交记录" shown: the rows built when it was chosen
  mutable plat::LocalTimeText m_times;  // the local offset learnt once an hour, not asked a row
  std::vector<std::string> m_headers;
  Rows m_shown;
};
