// The hand-over of one quote to a chart pane's engine, without the window.
#pragma once

#include <cstdint>
#include <optional>

#include "chart/stock_graph.h"
#include "marketdata/quote_record.h"

// A quote of the chart's own contract (exact code) goes into the tick list
// (CStockGraph::PushTick); when its reference price (the previous
// settlement) is not 0, the countdown of the current bar is set from the
// chart's cycle and the start of its last loaded bar, under the engine's
// m_tickLock, which the paint copies the text under. Returns whether the
// quote was the chart's. Any thread (the thread that hands quotes to the
// charts); no errors.
bool ChartPane_ReceiveQuote(CStockGraph& graph, const QuoteRecord& quote);

// When a chart pane repaints for its quotes: at most once a frame of the
// screen. The repaint for a quote that comes a frame or more after the last
// one is asked for at once; a sooner one waits for the end of that frame, and
// every quote until then is painted with it. Plain class; the window thread.
class QuoteRepaintPacer {
 public:
  // A frame of a 60 Hz screen, in ms (rounded down).
  static constexpr std::int64_t kFrameMs = 16;
  // The wait in ms before the repaint for a quote that came at `nowMs`
  // (any steady clock's ms); 0: at once.
  std::int64_t Wait(std::int64_t nowMs) const;
  // The repaint for the quotes so far was asked for at `nowMs`.
  void Repainted(std::int64_t nowMs) { m_last = nowMs; }

 private:
  std::optional<std::int64_t> m_last;
};
