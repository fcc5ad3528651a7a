// The terminal's pane windows for the page store: a chart pane
// (CQRXCustomGraph) as a PaneWindow, and the factory that makes them from
// page objects and requests. Quote lists stay windowless placeholders that
// keep their pane object until the quote list control is in the pane.
//
// Window thread only. Nothing throws; a chart that cannot load what it was
// given is still a pane (without what failed), as the factory's contract asks.
#pragma once

#include <QPointer>

#include <memory>

#include "workspace/custom_graph.h"
#include "workspace/indicator_chooser.h"
#include "workspace/pane_factory.h"

// One chart pane owned by its PaneRect. The pane object is the chart's page
// object brought up to date. The chart is deleted with this object unless
// its parent window already deleted it.
class GraphPaneWindow : public PaneWindow {
 public:
  GraphPaneWindow(CQRXCustomGraph* graph, int id) : m_graph(graph), m_id(id) {}
  ~GraphPaneWindow() override { delete m_graph.data(); }
  GraphPaneWindow(const GraphPaneWindow&) = delete;
  GraphPaneWindow& operator=(const GraphPaneWindow&) = delete;

  int Kind() const override { return PANE_GRAPH; }
  int ControlId() const override { return m_id; }
  Json::Value PaneObject() override;
  QWidget* Widget() override { return m_graph.data(); }
  CQRXCustomGraph* Graph() override { return m_graph.data(); }

 private:
  QPointer<CQRXCustomGraph> m_graph;
  int m_id;
};

// The terminal's factory: chart panes as children of the place's parent
// (when it is a widget), with `catalogue` as their indicator catalogue
// (default: the logged-in user's).
class TerminalPaneFactory : public PaneFactory {
 public:
  explicit TerminalPaneFactory(IndicatorChooser::Source catalogue = {}) : m_catalogue(std::move(catalogue)) {}

  std::unique_ptr<PaneWindow> MakeGraphFromPage(const Json::Value& object, const PaneWindowPlace& place) override;
  std::unique_ptr<PaneWindow> MakeGraph(const GraphPaneRequest& request, const PaneWindowPlace& place) override;
  std::unique_ptr<PaneWindow> MakeGraphFromPlayback(int dataMode, const Json::Value& object, const std::string& code,
                                                    const PaneWindowPlace& place) override;
  std::unique_ptr<PaneWindow> MakeList(const Json::Value& object, const PaneWindowPlace& place) override;

 private:
  CQRXCustomGraph* NewGraph(const PaneWindowPlace& place) const;

  IndicatorChooser::Source m_catalogue;
};
