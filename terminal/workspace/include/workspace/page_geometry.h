// The page window's layout mechanics without a window: the pane rectangles
// worked out from the split lines, splitting and closing a pane, dragging a
// split line within its neighbours, one pane shown alone, and where an empty
// pane's two choice buttons go.
//
// A page is a list of split lines and a list of panes; a pane names the line
// bounding it on each side by its index (-1: the window's edge). The panes
// tile the client area. PageGeometry keeps the page window's own state (the
// client size, the rectangles of the last computation, the one pane shown
// alone, the drag) and works on the page's records, which the page store owns.
//
// Window thread only; no member takes a lock. Nothing here throws.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "workspace/page_layout.h"

class PageGeometry {
 public:
  // The cursors shown over the page window.
  static constexpr int kCursorArrow = 32512;
  static constexpr int kCursorSizeWE = 32644;
  static constexpr int kCursorSizeNS = 32645;
  // A split never makes a page of more panes than this.
  static constexpr int kMaxSplitPanes = 16;
  // Told when a split would pass the limit.
  static constexpr const char* kSplitLimitText = "拆分窗口达到上限！";
  // How near (pixels) the pointer finds a line, how near a dragged line comes to its bounds.
  static constexpr int kLineHitSlack = 3;
  static constexpr int kDragMargin = 5;

  enum class Side { Left, Right, Top, Bottom };
  enum class SplitResult { Split, Limit, NoPane };

  // The two choice buttons of an empty pane: "K线图" above "行情列表".
  struct ChoiceButtons {
    gdi::RECT chart;
    gdi::RECT list;
  };
  // A pane that can close and the neighbour that grows over it.
  struct CloseMerge {
    int closed = -1;
    int into = -1;
    Side side = Side::Left;  // the closed pane's side that the two share
    int line = -1;           // the shared line, deleted with the pane
  };
  // What a button release did: the line moved (the panes are to be rebuilt);
  // the press had started a drag (the pane windows are to be enabled again).
  struct Release {
    bool moved = false;
    bool endedDrag = false;
  };

  // The client area (left, top at 0 in the page window). A zero width makes
  // ComputePaneRects keep the rectangles it had.
  void SetClient(const gdi::RECT& client) { m_client = client; }
  const gdi::RECT& Client() const { return m_client; }

  // One rectangle per pane, in pane order. Sides on the window's edge take
  // the client's edge, and the lines bounding such a pane get their end on
  // that edge moved onto it (so lines follow the window when it is resized;
  // inner ends stay). One pane shown alone gets the client area, the others
  // an empty rectangle.
  const std::vector<gdi::RECT>& ComputePaneRects(std::vector<LinePoint>& lines, const std::vector<PaneRect>& panes);
  const std::vector<gdi::RECT>& PaneRects() const { return m_vecPaneRect; }
  // The first pane of the last computation whose rectangle holds `point`; -1 for none.
  int PaneAt(gdi::POINT point) const;

  // A pane's edge in pixels: the bounding line's x1 (left, right) or y1
  // (top, bottom), or the client's edge for -1.
  int PaneEdge(const std::vector<LinePoint>& lines, const PaneRect& pane, Side side) const;

  // Splits the pane under `click` in two along the middle; the new, empty
  // pane is appended and takes the `side` half. Ends one pane shown alone.
  // Limit (nothing changes) when the page has kMaxSplitPanes panes or more.
  SplitResult SplitPane(std::vector<LinePoint>& lines, std::vector<PaneRect>& panes, gdi::POINT click, Side side);

  // The neighbour the pane under `click` would close into: one sharing a
  // whole side with it, the candidates from the last pane down, the sides
  // tried left, right, top, bottom. None for the only pane, or when every
  // side is shared with several panes.
  std::optional<CloseMerge> FindCloseMerge(std::vector<LinePoint>& lines, const std::vector<PaneRect>& panes,
                                           gdi::POINT click);
  // Carries the merge out: the neighbour grows over the closed pane, the
  // shared line goes (DeleteLine) and the closed pane's record is erased (its
  // window is the caller's to destroy first).
  static void ApplyClose(std::vector<LinePoint>& lines, std::vector<PaneRect>& panes, const CloseMerge& merge);
  // Removes line `k`; every pane's index above k moves down one.
  static void DeleteLine(std::vector<LinePoint>& lines, std::vector<PaneRect>& panes, int k);

  // Every pane under `click` toggles "shown alone" (the last one is the pane
  // shown). True when one was under the click.
  bool ToggleMaximize(std::vector<LinePoint>& lines, const std::vector<PaneRect>& panes, gdi::POINT click);
  bool Maximized() const { return m_bMaximized; }
  int MaxPane() const { return m_nMaxPane; }

  // The smallest and largest position line `i` may be dragged between: the
  // panes' far edges on either side (0 and 9999999 when a side has none).
  std::pair<int, int> LineBounds(const std::vector<LinePoint>& lines, const std::vector<PaneRect>& panes,
                                 int i) const;

  // --- the drag ---
  // The pointer moved (no button): the first line within kLineHitSlack sets
  // the cursor, the line and its bounds. While dragging: the line follows
  // the pointer, kept kDragMargin inside its bounds. Returns the cursor.
  int MouseMove(const std::vector<LinePoint>& lines, const std::vector<PaneRect>& panes, gdi::POINT point);
  // A press over a line starts the drag; true when it did (the pane windows
  // are then disabled so that the page window keeps the mouse).
  bool ButtonDown();
  // The release: a moved line takes its new place and carries the ends of
  // the lines that met it along (ends on the far window edge stay).
  Release ButtonUp(std::vector<LinePoint>& lines);
  bool Dragging() const { return m_bDragging; }
  int Cursor() const { return m_nCursor; }
  int DragLine() const { return m_nDragLine; }
  const LinePoint& DraggedLine() const { return m_lineDrag; }

  // Where an empty pane's two choice buttons go in `pane`: 120 x 50 with a
  // gap of 20, narrower in a narrow pane, lower in a low one, centred.
  static ChoiceButtons EmptyPaneButtons(const gdi::RECT& pane);

 private:
  int SideLength(const std::vector<LinePoint>& lines, const PaneRect& pane, const gdi::RECT& rect, Side side) const;

  gdi::RECT m_client;
  std::vector<gdi::RECT> m_vecPaneRect;
  bool m_bMaximized = false;
  int m_nMaxPane = 0;
  int m_nCursor = kCursorArrow;
  bool m_bDragging = false;
  bool m_bLineMoved = false;
  int m_nDragLine = -1;
  bool m_bDragVertical = true;
  LinePoint m_lineDrag{};
  int m_nLowerBound = 0;
  int m_nUpperBound = 9999999;
};
