// The layout of one page: the split lines that cut the page window's client
// area, the panes between them (each empty, a chart pane or a quote list) and
// the page's name. The page store fills records from its templates and page
// files; the page window computes pane rectangles from them.
//
// Plain records, used on the window thread only.
#pragma once

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

class QWidget;
class CQRXCustomGraph;
struct QuoteRecord;

// Pane kinds.
enum PaneKind : int {
  PANE_EMPTY = 0,
  PANE_GRAPH = 1,  // a chart pane
  PANE_LIST = 2,   // a quote list
};

// One split line in pixels of the client area: vertical when x1 == x2 (from
// y1 to y2), horizontal when y1 == y2 (from x1 to x2).
struct LinePoint {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;

  // |y2 - y1| for a vertical line, |x2 - x1| for a horizontal one, -1 for any
  // other (a point counts as vertical). No errors.
  int Length() const;
};

// The window of a pane as the page store sees it: made by a PaneFactory,
// owned by its PaneRect; destroying the object destroys the window.
class PaneWindow {
 public:
  virtual ~PaneWindow() = default;
  // PANE_GRAPH or PANE_LIST.
  virtual int Kind() const = 0;
  // The control id the store gave the window.
  virtual int ControlId() const = 0;
  // What the pane writes into its page file: for a chart pane its page object
  // brought up to date from the chart, for a quote list its pane object (null
  // when the list has no rows). Window thread.
  virtual Json::Value PaneObject() = 0;
  // The widget the page window lays out (null for windowless stand-ins).
  virtual QWidget* Widget() { return nullptr; }
  // The chart pane of a PANE_GRAPH window (null otherwise or in stand-ins).
  virtual CQRXCustomGraph* Graph() { return nullptr; }
  // A quote list's new quote of one of its contracts (stand-ins ignore it).
  // Window thread.
  virtual void UpdateQuote(const QuoteRecord& quote) { (void)quote; }
  // Fills a new quote list with a market group and starts its quotes
  // (stand-ins ignore it). Window thread.
  virtual void ShowGroup(const std::string& group) { (void)group; }
  // A quote list scrolls to the variety's continuous contract (stand-ins
  // ignore it). Window thread.
  virtual void ScrollToVariety(const std::string& variety) { (void)variety; }
  // A quote list shows one product's contracts (stand-ins ignore it).
  // Window thread.
  virtual void ShowProduct(const std::string& product) { (void)product; }
  // A quote list's contract in hand: its first selected row's, else its first
  // row's; "" for an empty list and for stand-ins. Window thread.
  virtual std::string CurrentCode() { return {}; }
};

// One earlier content of a pane (for Back): the chart pane object of kind 1,
// the quote list pane object of kind 2, null for kind 0.
struct PaneSnapshot {
  Json::Value jsonPane;
  int nKind = PANE_EMPTY;
};

// One pane: the indices of its bounding lines (-1 = the window's edge).
struct PaneRect {
  int nLeft = -1;
  int nRight = -1;
  int nTop = -1;
  int nBottom = -1;
  std::unique_ptr<PaneWindow> pWnd;  // null for an empty pane
  int nKind = PANE_EMPTY;
  bool bFocus = false;
  std::vector<PaneSnapshot> vecHistory;  // oldest first; never written to a page file

  // Kinds 1 and 2: destroys the window (when there is one) and clears pWnd.
  // True for kinds 0, 1 and 2, false for any other (nothing done). Window thread.
  bool DestroyPaneWindow();
};

// The layout of one page.
struct PageLayoutRecord {
  std::vector<LinePoint> lines;
  std::vector<PaneRect> panes;  // pane order: that of the page file and the page window
  std::string name;             // UTF-8
  int nPageNumber = 0;          // the sequence number the page store gave the record
};
