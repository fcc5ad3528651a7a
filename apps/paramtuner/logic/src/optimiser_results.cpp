// The optimiser's shown results.
#include "paramtuner/logic/optimiser_results.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/text.h"
#include "platform/timezone.h"
#include "settings/strategysettings.h"

namespace Paramtuner {

// The order matches the column numbers in TradeGridCell's switch, so a title and its case have to
// move together.
const char* const kOptimiserTradeColumns[9] = {" 序号", " 合约", " 买卖", "开平", "价格",
                                               "手数", "手续费", "盈亏点数", "成交时间"};

// strtod skips leading blanks and stops at the first character that cannot continue the number,
// which is how a unit or percent sign after it is dropped.
double Optimiser_LeadingNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Cuts the text at each comma and joins the non-empty pieces. For "5,,3" the pieces are "5" (0 to
// 1), an empty one at 2, which is skipped, and "3" (3 to 4).
std::string Optimiser_SavedParamText(const std::string& paramText) {
  std::string out;
  std::size_t at = 0;
  while (at <= paramText.size()) {
    // Without a further comma, find gives npos; the clamp to the text's size takes the last piece
    // and keeps `comma + 1` from wrapping to 0, which would restart the loop.
    const std::size_t comma = std::min(paramText.find(',', at), paramText.size());
    if (comma > at) out += (out.empty() ? "" : "/") + paramText.substr(at, comma - at);
    at = comma + 1;
  }
  return out;
}

// Loads the whole record first and replaces only strParam, so that saving writes the other
// settings back as they were read. A failed load returns before anything is saved.
bool Optimiser_SaveParamsToFile(const std::string& path, const std::string& paramText) {
  if (path.empty()) return false;
  PreviewKlineCfg record;
  CPreviewKlineFileToJson file;
  if (!file.LoadFile(PreviewKlineKeyTable, path, &record)) return false;
  record.strParam = Optimiser_SavedParamText(paramText);
  return file.SaveData();
}

// Takes the rows in the order given, without sorting or renumbering. Each row needs at least 10
// texts, as index 9 is read for the drawdown key.
void OptimiserResults::SetRows(std::vector<ResultRow> rows) {
  m_rows = std::move(rows);
  m_keys.clear();
  m_keys.reserve(m_rows.size());
  for (const ResultRow& row : m_rows) {
    Keys k;
    k.netValue = Optimiser_LeadingNumber(row.texts[4]);
    k.annual = Optimiser_LeadingNumber(row.texts[5]);
    k.drawdown = Optimiser_LeadingNumber(row.texts[9]);
    k.score = Optimiser_LeadingNumber(row.texts[2]);
    m_keys.push_back(k);
  }
  m_shown = {};
}

void OptimiserResults::Clear() { SetRows({}); }

// Sorts a list of indices instead of the rows, then applies that one order to both m_rows and
// m_keys, so that key i still belongs to row i.
bool OptimiserResults::Sort(int id) {
  if (id < kSortNetValue || id > kSortScore) return false;
  // High-first keys are negated so that one ascending comparison serves all four sorts: scores 80
  // and 95 become -80 and -95, and 95 comes first.
  const auto key = [id](const Keys& k) {
    switch (id) {
      case kSortNetValue: return -k.netValue;
      case kSortAnnual: return -k.annual;
      case kSortDrawdown: return k.drawdown;
      default: return -k.score;
    }
  };
  std::vector<std::size_t> order(m_rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Complete rows before cut-short ones; equal keys by the parameter values.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (m_rows[a].partial != m_rows[b].partial) return !m_rows[a].partial;
    const double ka = key(m_keys[a]), kb = key(m_keys[b]);
    if (ka != kb) return ka < kb;
    // std::sort does not keep the order of equal elements, so this tie-break makes the order of
    // equal keys repeatable.
    return m_rows[a].values < m_rows[b].values;
  });
  std::vector<ResultRow> rows;
  std::vector<Keys> keys;
  rows.reserve(order.size());
  keys.reserve(order.size());
  for (const std::size_t i : order) {
    rows.push_back(std::move(m_rows[i]));
    keys.push_back(m_keys[i]);
  }
  // Text 0 is the shown rank; it is rewritten from 1 because the old number moved along with its
  // row.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].texts[0] = Str_Format("%d", static_cast<int>(i) + 1);
  m_rows = std::move(rows);
  m_keys = std::move(keys);
  // The details were opened from a row that may now stand elsewhere, so HasShown turns false until
  // the next click.
  m_shown = {};
  return true;
}

std::string OptimiserResults::ParamTextOf(int gridRow) const {
  if (gridRow <= 0 || gridRow > static_cast<int>(m_rows.size())) return {};
  return m_rows[static_cast<std::size_t>(gridRow - 1)].texts[1];
}

// Finds the trades by the row's parameter text, not its position, so a click still finds the right
// run after a sort. Everything is read into locals first; m_shown changes only once Report has
// succeeded.
bool OptimiserResults::Click(int gridRow, const ResultStep& step) {
  const std::string paramText = ParamTextOf(gridRow);
  if (paramText.empty()) return false;
  std::vector<TradeType> trades;
  RunStatisticsResult stats;
  if (!step.Report(paramText, stats, &trades)) return false;
  m_shown.report = stats.report;
  // Pads with empty texts or cuts, so that a reader can index all 35 places.
  m_shown.report.resize(35);
  m_shown.trades = std::move(trades);
  m_shown.runningPoints = std::move(stats.runningPoints);
  m_shown.curve = std::move(stats.curve);
  return true;
}

TradeCell OptimiserResults::TradeGridCell(int row, int column, int decimals) const {
  if (row == 0) return {column >= 0 && column < 9 ? kOptimiserTradeColumns[column] : "", 0};
  if (row < 1 || row > static_cast<int>(m_shown.trades.size())) return {};
  const TradeType& t = m_shown.trades[static_cast<std::size_t>(row - 1)];
  // Read together, columns 2 and 3 give the codes: 1 sell to open, 2 buy to close, 3 buy to open,
  // 4 sell to close.
  const int direction = static_cast<int>(t.direction);
  switch (column) {
    case 0: return {Str_Format("%d", row), 0};
    case 1: return {t.strCode, 0};
    case 2:
      if (direction == 2 || direction == 3) return {"买", 0xFF0000};
      if (direction == 1 || direction == 4) return {"卖", 0x0000FF};
      return {};
    case 3: return {direction == 1 || direction == 3 ? "开" : "平", 0};
    case 4: return {Str_Format("%.*f", decimals, t.price), 0};
    case 5: return {Str_Format("%d", t.vol), 0};
    case 6: return {Str_Format("%.*f", decimals, t.fee), 0};
    case 7: {
      if (m_shown.runningPoints.empty()) return {};
      // When there are fewer points than trades, the later rows repeat the last point: with 3
      // points, row 5 takes min(4, 2) = index 2.
      const std::size_t i = std::min(static_cast<std::size_t>(row - 1), m_shown.runningPoints.size() - 1);
      const double p = m_shown.runningPoints[i];
      // Values within 0.00001 of zero stay black, so a rounding remainder such as 0.000004 does
      // not show as a gain or loss.
      const std::uint32_t colour = p <= -0.00001 ? 0xFF0000 : p >= 0.00001 ? 0x0000FF : 0x000000;
      return {Str_Format("%.*f", decimals, p), colour};
    }
    case 8: {
      plat::LocalTimeText times;
      return {std::string(times.Format(std::floor(t.tradeTime))), 0};
    }
    default: return {};
  }
}

}  // namespace Paramtuner
