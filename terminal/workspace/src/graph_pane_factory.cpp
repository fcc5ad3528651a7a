// Chart panes and quote-list placeholders for the page store.
#include "workspace/graph_pane_factory.h"

#include <QLabel>
#include <QPointer>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "workspace/chart_pane_object.h"
#include "workspace/custom_graph.h"
#include "json_read.h"

using namespace workspace_json;

namespace {

QWidget* ParentWidget(const PaneWindowPlace& place) { return qobject_cast<QWidget*>(place.parent); }

// A widget owned by its Qt parent as well: deleted here unless the parent went first.
template <class W>
void DeleteWidget(QPointer<W>& widget) {
  delete widget.data();
  widget.clear();
}

class GraphPaneWindow : public PaneWindow {
 public:
  GraphPaneWindow(CQRXCustomGraph* graph, int id) : m_graph(graph), m_id(id) {}
  ~GraphPaneWindow() override { DeleteWidget(m_graph); }
  int Kind() const override { return PANE_GRAPH; }
  int ControlId() const override { return m_id; }
  Json::Value PaneObject() override {
    Json::Value object;
    if (m_graph) m_graph->GetPageJson(object);
    return object;
  }
  QWidget* Widget() override { return m_graph.data(); }
  CQRXCustomGraph* Graph() override { return m_graph.data(); }

 private:
  QPointer<CQRXCustomGraph> m_graph;
  int m_id;
};

class ListPlaceholderWindow : public PaneWindow {
 public:
  ListPlaceholderWindow(QWidget* parent, int id, Json::Value object) : m_id(id), m_object(std::move(object)) {
    m_label = new QLabel(QStringLiteral("报价列表"), parent);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("background: black; color: #c0c0c0;"));
    m_label->setProperty("controlId", id);
    if (parent) m_label->show();
  }
  ~ListPlaceholderWindow() override { DeleteWidget(m_label); }
  int Kind() const override { return PANE_LIST; }
  int ControlId() const override { return m_id; }
  Json::Value PaneObject() override { return m_object; }
  QWidget* Widget() override { return m_label.data(); }

 private:
  QPointer<QLabel> m_label;
  int m_id;
  Json::Value m_object;
};

// A new chart pane window, child of the page window, named as the page's
// chart panes are.
CQRXCustomGraph* NewGraph(const PaneWindowPlace& place, const IndicatorChooser::Source& catalogue, int dataMode) {
  auto* graph = new CQRXCustomGraph(ParentWidget(place), catalogue);
  graph->setWindowTitle(QStringLiteral("StockGraph"));
  graph->setProperty("controlId", place.id);
  if (dataMode == CQRXCustomGraph::kHisData) {
    // A history chart shows the bars it was given: it never asks for earlier ones.
    graph->m_nPlaybackMode = 1;
    graph->m_bAutoLoadHistory = false;
  }
  return graph;
}

// The catalogue's display name of an indicator the file names by its module
// name or by its display name ("" when the catalogue knows neither).
std::string DisplayNameOf(CQRXCustomGraph& graph, const std::string& name) {
  for (const IndicatorEntry& category : graph.Chooser().Catalogue()) {
    for (const IndicatorFileInfo& info : category.list) {
      if (info.displayName == name || info.name == name) return info.displayName;
    }
  }
  return name;
}

}  // namespace

DefaultIndicatorPlan DefaultIndicator_Read(const std::string& userId) {
  DefaultIndicatorPlan plan;
  Json::Value root;
  if (plat::IsPlainName(userId) &&
      Json_ReadFile(File_GetInstallDir() + "/user/" + userId + "/defaultIndicator.json", root) && root.isObject()) {
    plan.fromFile = true;
    for (const Json::Value& item : root["arryIndicator"]) {
      if (!item.isObject()) continue;
      const std::string name = TextOf(item["name"]);
      if (name.empty() || name == "K线") continue;
      plan.indicators.emplace_back(name, static_cast<int>(IntOf(item["nRect"])));
    }
    plan.valCycle = static_cast<int>(IntOf(root["valCycle"]));
    plan.unitCycle = static_cast<int>(IntOf(root["unitCycle"]));
    return plan;
  }
  plan.indicators = {{"MA 移动平均线组合", -1}, {"MACD 平滑异同移动平均线", 2}, {"Vol 成交量", 1}};
  return plan;
}

std::unique_ptr<PaneWindow> GraphPaneFactory::MakeGraphFromPage(const Json::Value& object,
                                                                const PaneWindowPlace& place) {
  CQRXCustomGraph* graph = NewGraph(place, m_catalogue, CQRXCustomGraph::kRealData);
  graph->LoadPageJson(object, static_cast<int>(IntOf(object["graphType"])));
  if (place.parent) graph->show();
  return std::make_unique<GraphPaneWindow>(graph, place.id);
}

std::unique_ptr<PaneWindow> GraphPaneFactory::MakeGraph(const GraphPaneRequest& request,
                                                        const PaneWindowPlace& place) {
  CQRXCustomGraph* graph = NewGraph(place, m_catalogue, request.dataMode);
  if (request.groupFlag) {
    graph->m_bGroupGraph = true;
    graph->m_strGroupName = request.groupName;
  }
  // The contract, its quotes and drawing-tool entry, the cycle and the chart
  // type come from a K-line object without indicators; the "K线" instance is
  // then made in the pane's data mode.
  Json::Value object = ChartPaneObject_DefaultKline(request.code);
  object["chief"].removeMember("idctrArry");
  object["cycleValue"] = request.cycleValue;
  object["cycleUnit"] = request.cycleUnit;
  object["showQuotation"] = request.groupFlag;
  if (request.dataMode == CQRXCustomGraph::kHisData) {
    graph->LoadPlaybackPageJson(object, request.code);
  } else {
    graph->LoadPageJson(object, 0);
  }
  const auto make = [&](const std::string& name, int window) {
    IndicatorInfo* indicator = graph->CreateChiefIndicator(request.dataMode, name, request.code);
    if (!indicator) return;
    if (window >= 0) indicator->numShowRect = window;
    graph->BindIndicator(*indicator, true);
  };
  make("K线", -1);
  if (request.groupFlag) {
    const DefaultIndicatorPlan plan = DefaultIndicator_Read(CFuturesInstrumentInfo::GetUserId());
    for (const auto& [name, window] : plan.indicators) make(DisplayNameOf(*graph, name), window);
    if (plan.valCycle >= 1 && plan.unitCycle >= 1) graph->ChangeCycle(plan.valCycle, plan.unitCycle);
  }
  graph->UpdatePageJson();
  if (place.parent) graph->show();
  graph->update();
  return std::make_unique<GraphPaneWindow>(graph, place.id);
}

std::unique_ptr<PaneWindow> GraphPaneFactory::MakeGraphFromPlayback(int dataMode, const Json::Value& object,
                                                                    const std::string& code,
                                                                    const PaneWindowPlace& place) {
  CQRXCustomGraph* graph = NewGraph(place, m_catalogue, dataMode);
  // Without a code the pane shows the contract of the chart the object is of.
  std::string contract = code;
  if (contract.empty() && object.isObject() && object["chief"].isObject()) {
    contract = TextOf(object["chief"]["contractCode"]);
  }
  if (dataMode == CQRXCustomGraph::kHisData) {
    graph->LoadPlaybackPageJson(object, contract);
  } else {
    // A real-time pane from an object is an ordinary chart of that contract.
    Json::Value page = object.isObject() ? object : Json::Value(Json::objectValue);
    if (!page["chief"].isObject()) page["chief"] = Json::Value(Json::objectValue);
    page["chief"]["contractCode"] = contract;
    graph->LoadPageJson(page, static_cast<int>(IntOf(page["graphType"])));
  }
  if (place.parent) graph->show();
  graph->update();
  return std::make_unique<GraphPaneWindow>(graph, place.id);
}

std::unique_ptr<PaneWindow> GraphPaneFactory::MakeList(const Json::Value& object, const PaneWindowPlace& place) {
  return std::make_unique<ListPlaceholderWindow>(ParentWidget(place), place.id, object);
}
