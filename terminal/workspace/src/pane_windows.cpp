// Chart panes for the page store.
#include "workspace/pane_windows.h"

#include "workspace/chart_pane_object.h"

// The stored object is refreshed from the live chart before it is read; without that step, older
// settings would be returned. With no chart the result is a null value.
Json::Value GraphPaneWindow::PaneObject() {
  if (!m_graph) return Json::Value();
  m_graph->UpdatePageJson();
  return m_graph->GetStoredPageJson();
}

CQRXCustomGraph* TerminalPaneFactory::NewGraph(const PaneWindowPlace& place) const {
  // If place.parent is not a QWidget, the cast gives null and the chart is created without a
  // parent.
  auto* graph = new CQRXCustomGraph(qobject_cast<QWidget*>(place.parent), m_catalogue);
  graph->setObjectName("StockGraph");
  return graph;
}

std::unique_ptr<PaneWindow> TerminalPaneFactory::MakeGraphFromPage(const Json::Value& object,
                                                                   const PaneWindowPlace& place) {
  CQRXCustomGraph* graph = NewGraph(place);
  // A page that is no object, or whose graphType is missing or not an integer, loads as type 0.
  // The isObject test matters because looking up a key in another kind of value is an error in
  // JsonCpp.
  const Json::Value type = object.isObject() ? object["graphType"] : Json::Value();
  graph->LoadPageJson(object, type.isInt() ? type.asInt() : 0);
  return std::make_unique<GraphPaneWindow>(graph, place.id);
}

std::unique_ptr<PaneWindow> TerminalPaneFactory::MakeGraph(const GraphPaneRequest& request,
                                                           const PaneWindowPlace& place) {
  // Starts from the default K-line object and overwrites only the cycle; the group fields are set
  // before LoadPageJson runs.
  Json::Value object = ChartPaneObject_DefaultKline(request.code);
  object["cycleValue"] = request.cycleValue;
  object["cycleUnit"] = request.cycleUnit;
  CQRXCustomGraph* graph = NewGraph(place);
  graph->m_bGroupGraph = request.groupFlag;
  graph->m_strGroupName = request.groupName;
  graph->LoadPageJson(object, 0);
  return std::make_unique<GraphPaneWindow>(graph, place.id);
}

std::unique_ptr<PaneWindow> TerminalPaneFactory::MakeGraphFromPlayback(int /*dataMode*/, const Json::Value& object,
                                                                       const std::string& code,
                                                                       const PaneWindowPlace& place) {
  // Works on a copy, so the caller's page object keeps its own contract while the chart loads the
  // playback code.
  Json::Value copy = object.isObject() ? object : ChartPaneObject_DefaultKline(code);
  copy["chief"]["contractCode"] = code;
  CQRXCustomGraph* graph = NewGraph(place);
  const Json::Value type = copy["graphType"];
  graph->LoadPageJson(copy, type.isInt() ? type.asInt() : 0);
  return std::make_unique<GraphPaneWindow>(graph, place.id);
}

// Creates no list widget here: the placeholder receives the pane id and the page object.
std::unique_ptr<PaneWindow> TerminalPaneFactory::MakeList(const Json::Value& object, const PaneWindowPlace& place) {
  return std::make_unique<PanePlaceholder>(PANE_LIST, place.id, object);
}
