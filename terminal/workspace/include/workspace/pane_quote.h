// The hand-over of one quote to a chart pane's engine, without the window.
#pragma once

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
