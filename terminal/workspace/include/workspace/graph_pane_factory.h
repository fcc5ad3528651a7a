// The terminal's pane factory: chart panes (CQRXCustomGraph) made as children
// of the page window, and quote-list panes, which until the quote list exists
// are a plain widget that keeps its pane object and writes it back unchanged.
//
// Every call runs on the window thread. The widgets belong to the page window
// (their Qt parent); a pane's PaneWindow deletes its widget when it goes and
// does nothing when the page window has deleted it first.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "workspace/indicator_chooser.h"
#include "workspace/pane_factory.h"

// What a new market-group chart gets from user/<id>/defaultIndicator.json.
struct DefaultIndicatorPlan {
  bool fromFile = false;                            // the file parsed
  std::vector<std::pair<std::string, int>> indicators;  // name, window ("nRect"), in file order, without "K线"
  int valCycle = 0;
  int unitCycle = 0;
};

// Reads the user's default indicator file; without one that parses: MA, MACD
// in window 2 and Vol in window 1 (window -1: the window the indicator is made
// with). Window thread; no errors.
DefaultIndicatorPlan DefaultIndicator_Read(const std::string& userId);

class GraphPaneFactory : public PaneFactory {
 public:
  // `catalogue` is the chart panes' indicator catalogue (default: the user's).
  explicit GraphPaneFactory(IndicatorChooser::Source catalogue = {}) : m_catalogue(std::move(catalogue)) {}

  std::unique_ptr<PaneWindow> MakeGraphFromPage(const Json::Value& object, const PaneWindowPlace& place) override;
  // "K线" with the data mode; with the group flag the market group, the
  // quotation panel, the default indicators and their cycle.
  std::unique_ptr<PaneWindow> MakeGraph(const GraphPaneRequest& request, const PaneWindowPlace& place) override;
  std::unique_ptr<PaneWindow> MakeGraphFromPlayback(int dataMode, const Json::Value& object, const std::string& code,
                                                    const PaneWindowPlace& place) override;
  std::unique_ptr<PaneWindow> MakeList(const Json::Value& object, const PaneWindowPlace& place) override;

 private:
  IndicatorChooser::Source m_catalogue;
};
