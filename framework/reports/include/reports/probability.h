// The probability analysis of a finished preview evaluation: for every opening
// trade, how far the price moved in ticks until the move in the position's
// favour passed a set percentage (0.25) or a set time (600 s) was over, or the
// data ended; the openings are then sorted into ranges of tick moves, long and
// short apart, each with its share of the openings of its kind (tab "概率分析").
//
// Positions are followed from the first bar after their opening on. A walk
// over the bars starts each bar at the first position not yet finished, so a
// long history with many openings costs bars + positions, not their product.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "formula/public.h"

struct ProbabilityPosition {
  int analysisId = 1;
  int kind = 0;  // 3 long (LONG_BUY), 1 short (SHORT_BUY)
  std::string code;
  std::int64_t openTime = 0;
  double openPrice = 0;
  double lastClose = 0;
  double highClose = 0;  // highest close applied (long)
  double lowClose = 0;   // lowest close applied (short)
  double tickMove = 0;   // (lastClose - openPrice) / tick size
  std::int64_t lastTime = 0;
  int elapsed = 0;
  bool done = false;
  bool counted = false;
  int maxSeconds = 0;
  double stopPercent = 0;
};

// Openings of one kind whose tick move lies in [from, to).
struct ProbabilityBin {
  int kind = 0;
  double from = 0;
  double to = 0;
  int count = 0;
  int total = 0;  // positions of this kind
  double probability = 0;
};

class ProbabilityAnalysis {
 public:
  static constexpr int kAnalysisId = 1;
  static constexpr int kBinCount = 200;

  // The process's analysis object.
  static ProbabilityAnalysis& Instance();

  // Build the positions and bins from the kept trade list and count them over
  // the run's bars; `instrument` is the first trade's contract (its tick size).
  void Run(std::span<const TickValue> bars, const std::vector<TradeType>& trades,
           const InstrumentDetailInfo& instrument);
  // The same over the bars' times and closes held apart (the same values:
  // 16 bytes a bar read instead of a whole bar).
  void Run(std::span<const double> times, std::span<const double> closes, const std::vector<TradeType>& trades,
           const InstrumentDetailInfo& instrument);
  // Headers "序号", "操作", "涨跌跳数范围", "次数/总次数", "概率(%)" and one row per
  // bin with openings, short bins first; no rows before the first run.
  void GetTable(std::vector<std::string>& headers, std::vector<std::vector<std::string>>& rows);

  std::vector<ProbabilityPosition> Positions() const;
  std::vector<ProbabilityBin> Bins(int kind) const;

 private:
  // The positions of the trades' openings, each bin counting its kind's.
  void Open(const std::vector<TradeType>& trades);
  // Follows the open positions over `count` bars read through `timeAt(b)`
  // and `closeAt(b)`.
  template <typename TimeAt, typename CloseAt>
  void Follow(std::size_t count, TimeAt timeAt, CloseAt closeAt, const InstrumentDetailInfo& instrument);
  void CountPositions();

  int m_maxSeconds = 600;
  double m_stopPercent = 0.25;
  int m_analysisId = 0;
  std::vector<ProbabilityPosition> m_positions;
  std::map<int, std::map<int, std::vector<ProbabilityBin>>> m_bins;  // analysis id -> kind -> bins
  mutable std::mutex m_binLock;
  mutable std::mutex m_positionLock;
};
