// The optimiser's shown results without a widget: the ranked rows of the
// result grid with their numeric keys (parsed once, when the rows come), the
// four sorts, the details of a clicked row (its 35 report texts, trades and
// curve), the trade grid's cells, and the chosen parameter set saved into
// the strategy's property file. Window thread only; the kept trades are read
// from the result step under its lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paramtuner/resultstep.h"
#include "reports/run_statistics.h"

namespace Paramtuner {

// The sort buttons' ids: 1 "按净值" (column 4, high first), 2 "按年化" (5, high
// first), 3 "按回撤" (9, low first), 4 "按评分" (2, high first).
enum OptimiserSort : int { kSortNetValue = 1, kSortAnnual = 2, kSortDrawdown = 3, kSortScore = 4 };
inline constexpr const char* kOptimiserSortTexts[4] = {"按净值", "按年化", "按回撤", "按评分"};

// The trade grid's column titles.
extern const char* const kOptimiserTradeColumns[9];

// A colour as 0xRRGGBB.
struct TradeCell {
  std::string text;
  std::uint32_t colour = 0x000000;
};

// The number at the start of a text ("12.50 %" -> 12.5; none: 0).
double Optimiser_LeadingNumber(const std::string& text);
// The parameter text as it is saved: "," becomes "/", empty pieces left out ("5,,3" -> "5/3").
std::string Optimiser_SavedParamText(const std::string& paramText);
// Writes the parameter text into the property file `path` (made with the key
// table's defaults when missing; its other keys as loaded); false when it
// could not be read or written.
bool Optimiser_SaveParamsToFile(const std::string& path, const std::string& paramText);

class OptimiserResults {
 public:
  struct Details {
    std::vector<std::string> report;  // 35 texts
    std::vector<TradeType> trades;
    std::vector<double> runningPoints;
    std::vector<MoneyCurvePoint> curve;
  };

  // The completion's rows, ranked by score; the shown details emptied.
  void SetRows(std::vector<ResultRow> rows);
  void Clear();
  const std::vector<ResultRow>& Rows() const { return m_rows; }
  // Sorts by a button's id and renumbers; the shown details emptied. False for another id.
  bool Sort(int id);
  // A left click on grid row `gridRow` (0 the header, -1 outside): the row's
  // details from the step's kept trades; false (nothing changed) for the
  // header, outside, no rows, or a row whose trades are not kept.
  bool Click(int gridRow, const ResultStep& step);
  const Details& Shown() const { return m_shown; }
  bool HasShown() const { return !m_shown.report.empty(); }
  // The parameter text of grid row `gridRow`; empty for the header or outside.
  std::string ParamTextOf(int gridRow) const;

  // The trade grid's cell (row 1 the first trade) with the contract's price decimals.
  TradeCell TradeGridCell(int row, int column, int decimals) const;

 private:
  struct Keys {
    double netValue = 0, annual = 0, drawdown = 0, score = 0;
  };
  std::vector<ResultRow> m_rows;
  std::vector<Keys> m_keys;  // beside m_rows
  Details m_shown;
};

}  // namespace Paramtuner
