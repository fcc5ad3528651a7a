// How the page store gets its pane windows: the store decides which pane gets
// what, a PaneFactory makes the window. The terminal's factory makes chart
// panes (CQRXCustomGraph) and quote lists; tests give a recording one.
//
// Every call runs on the window thread. A factory never returns null: a pane
// that cannot be filled (an unknown contract, an indicator that cannot be
// made) is still a window, without what failed.
#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "workspace/page_layout.h"

class QObject;

// Where a new pane window goes: its parent (the page window; null in tests)
// and its control id.
struct PaneWindowPlace {
  QObject* parent = nullptr;
  int id = 0;
};

// A new chart pane of one contract.
struct GraphPaneRequest {
  int dataMode = 2;         // 1 history (the playback page), 2 real-time
  int cycleValue = 1;
  int cycleUnit = 60;       // seconds
  bool groupFlag = false;   // a market group's chart: default indicators, quotation panel
  std::string groupName;    // the market group ("中金所")
  std::string code;         // the contract ("rbZL")
};

class PaneFactory {
 public:
  virtual ~PaneFactory() = default;
  // A chart pane loaded from a page file's chart pane object, with that
  // object's "graphType".
  virtual std::unique_ptr<PaneWindow> MakeGraphFromPage(const Json::Value& object, const PaneWindowPlace& place) = 0;
  // A new chart pane: "K线" only, and with the group flag the user's default
  // indicators (user/<id>/defaultIndicator.json) and their cycle.
  virtual std::unique_ptr<PaneWindow> MakeGraph(const GraphPaneRequest& request, const PaneWindowPlace& place) = 0;
  // A chart pane of the playback page loaded from the chart pane object of
  // the chart the playback started from, for `code` (data mode 1: the
  // playback's own loader); with data mode 2 an ordinary chart of `code`
  // loaded from the object.
  virtual std::unique_ptr<PaneWindow> MakeGraphFromPlayback(int dataMode, const Json::Value& object,
                                                            const std::string& code,
                                                            const PaneWindowPlace& place) = 0;
  // A quote list loaded from its pane object (null: an empty list with its columns).
  virtual std::unique_ptr<PaneWindow> MakeList(const Json::Value& object, const PaneWindowPlace& place) = 0;
};

// A windowless pane that keeps the object it was made from and writes it
// back unchanged: the quote list until quote-list panes exist, and the
// stand-in of every pane in tests.
class PanePlaceholder : public PaneWindow {
 public:
  PanePlaceholder(int kind, int id, Json::Value object) : m_kind(kind), m_id(id), m_object(std::move(object)) {}
  int Kind() const override { return m_kind; }
  int ControlId() const override { return m_id; }
  Json::Value PaneObject() override { return m_object; }

 private:
  int m_kind;
  int m_id;
  Json::Value m_object;
};
