// The profits of "持仓明细" between position answers: each held row's
// "浮动盈亏", "浮盈比例" and "持仓盈亏", and the "统计" row's sums, valued again
// at the last price of its contract:
//   浮动盈亏 = (last - 开仓均价) x side x lots x multiplier
//   持仓盈亏 = (last - 持仓均价) x side x lots x multiplier
//   浮盈比例 = 浮动盈亏 x 100 / 基本保证金 (0 without a margin)
// with side +1 for "开多", -1 for "开空". A position answer (the table built
// again from the trading core) sets the base: lots, averages and margin. The
// prices come in as quotes, any number of them; only the latest of each
// contract counts, and the rows are written at most once a kIntervalMs.
// No widgets, no clock of its own: the caller gives the time. One thread
// (the window's).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tradeapi/records.h"

using NoteRowTable = std::vector<std::vector<std::string>>;

class PositionRevaluation {
 public:
  // At most four revaluations a second.
  static constexpr std::int64_t kIntervalMs = 250;

  // `multiplier`: the money of one price point of one lot of a contract (10
  // for rb); a contract without one (0) is not revalued.
  explicit PositionRevaluation(std::function<double(const std::string& code)> multiplier);

  // A position answer: `rows` as the trading core lists them (header first,
  // the "统计" row last), `lines` the core's position lines, whose averages
  // are taken over the rows' two-decimal texts where a line matches a row
  // (contract, side and lots). Prices of contracts no longer held are
  // forgotten; those still held stay known.
  void Rebase(const NoteRowTable& rows, const std::vector<PositionData>& lines);
  // The contracts of the base, each once, in row order.
  const std::vector<std::string>& Codes() const { return m_codes; }

  // A quote of a contract: its last price (none that is 0 or not finite).
  // Prices of contracts the base does not hold are ignored.
  void OnQuote(const std::string& code, double last);

  // When a price moved since the last revaluation and at least kIntervalMs
  // passed since it (the first call is always in time): writes the rows
  // at the latest prices. True when a text of `rows` changed.
  bool Step(NoteRowTable& rows, std::int64_t nowMs);
  // Writes the rows at the prices known now, whatever the time (the table
  // was just built again at the core's own figures). True when a text changed.
  bool Revalue(NoteRowTable& rows);

  // How many times rows were valued at a price (Step and Revalue).
  std::int64_t Revaluations() const { return m_nRevaluations; }

 private:
  struct Line {
    std::size_t row = 0;  // index in the table
    std::string code;
    int side = 1;
    int lots = 0;
    double openAverage = 0, positionAverage = 0, margin = 0, multiplier = 0;
    // The profits the row shows now (the answer's until a price is known).
    double floatProfit = 0, positionProfit = 0;
  };
  struct Price {
    double last = 0;
    bool moved = false;  // since the last revaluation
  };
  struct Columns {
    int code = -1, side = -1, lots = -1, openAverage = -1, floatProfit = -1, floatRatio = -1,
        positionAverage = -1, positionProfit = -1, margin = -1;
    bool Complete() const;
    std::size_t Width() const;  // the cells a row needs
  };

  std::function<double(const std::string&)> m_multiplier;
  Columns m_columns;
  std::vector<Line> m_lines;
  std::vector<std::string> m_codes;
  std::size_t m_totalsRow = 0;  // 0: none
  std::map<std::string, Price> m_prices;
  bool m_stepped = false;
  std::int64_t m_lastStepMs = 0;
  std::int64_t m_nRevaluations = 0;
};
