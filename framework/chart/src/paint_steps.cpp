// Painters of the chart parts still to come. Each paint routine already calls
// them at their steps, so a part lands by giving its painter a body here
// (and moving it to its own source file).
#include "chart/stock_graph.h"

void CStockGraph::DrawValueAxes(gdi::Canvas&, bool, bool) {}
void CStockGraph::DrawTimeAxis(gdi::Canvas&) {}
void CStockGraph::DrawIndicatorTitles(gdi::Canvas&, bool) {}
void CStockGraph::DrawCross(gdi::Canvas&, bool) {}
void CStockGraph::DrawTitleLine(gdi::Canvas&, bool) {}
void CStockGraph::DrawKlineDataWindow(gdi::Canvas&) {}
void CStockGraph::DrawLastValueLabels(gdi::Canvas&) {}
void CStockGraph::DrawHighLowMarks(gdi::Canvas&) {}
void CStockGraph::DrawSplitterDragLine(gdi::Canvas&) {}
void CStockGraph::DrawIconTargets(gdi::Canvas&, const ChartPaintWindow&, const std::vector<TickValue>&,
                                  const std::vector<IconType>&) {}
void CStockGraph::DrawTradeMarks(gdi::Canvas&, const std::vector<TradeType>&, const std::vector<TickValue>*) {}
void CStockGraph::DrawOrderMarkers(gdi::Canvas&) {}
void CStockGraph::DrawQuotePanel(gdi::Canvas&, const gdi::RECT&) {}
void CStockGraph::DrawMinuteTimeGrid(gdi::Canvas&) {}
void CStockGraph::DrawMinuteValueAxis(gdi::Canvas&) {}
void CStockGraph::DrawMinuteIndicators(gdi::Canvas&) {}
void CStockGraph::DrawCornerText(gdi::Canvas&, bool) {}
void CStockGraph::DrawMinuteCross(gdi::Canvas&) {}
void CStockGraph::DrawMinuteDataWindow(gdi::Canvas&) {}
void CStockGraph::DrawMinuteTitleLine(gdi::Canvas&) {}
void CStockGraph::SyncCrossToTime() {}
