// Painters of the chart parts still to come. Each paint routine already calls
// them at their steps, so a part lands by giving its painter a body here
// (and moving it to its own source file).
#include "chart/stock_graph.h"

void CStockGraph::DrawOrderMarkers(gdi::Canvas&) {}
