// The pane edge: a thin bar between two panes that the user drags to move
// the boundary, and what a drag decides.
//
// Its window text picks the mode. In a named mode the edge serves one owner
// (its parent), which resizes its panes itself: during the drag the edge is
// hidden and the owner's 2-pixel feedback bar follows the cursor; on release
// the owner lays its panes out again with the new pane size. In list mode the
// edge resizes the windows listed above (or left of) it and below (or right
// of) it at every step.
//
// Each program has its own set of modes and limits (its ControlVariant): the
// terminal and the programs not listed ("ClientEdge", "ModelRun",
// "PolicyReport" and the list mode with the limits of the note list and the
// base-information window), the strategy editor, the replay, the evaluation
// program, and the optimiser's simpler edge that moves the list windows once,
// on release, unless the owner forbade that direction.
//
// AdjustEdgeLogic is plain: the edge's window (adjust_edge_ctrl.h, or a
// test) answers AdjustEdgeSite for geometry and carries out the moves. All
// points are screen pixels.
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "controls/public_rules.h"

// The owner of a named-mode edge: the main window ("ClientEdge"), the
// model-run window ("ModelRun"), the strategy report ("PolicyReport"), and
// the other programs' windows.
class CAdjustEdgeOwner {
 public:
  virtual ~CAdjustEdgeOwner() = default;
  // Hides (false) or shows (true) the owner's 2-pixel feedback bar across
  // the owner at the cursor's height (CEdgeDlg of small_dialogs.h): the main
  // window's ShowEdgeLine, the model-run and report windows' AdjustEdge.
  virtual void AdjustEdge(bool show) = 0;
  // The same for a left/right edge (a vertical bar at the cursor's x).
  virtual void AdjustEdgeLr(bool show) { (void)show; }
  // The pane the edge resizes: its height for up/down edges, its width for
  // left/right ones.
  virtual int GetPaneHeight() const = 0;
  virtual void SetPaneHeight(int height) = 0;
  virtual int GetPaneWidth() const { return 0; }
  virtual void SetPaneWidth(int width) { (void)width; }
  // Range of the main window's edge, in its client coordinates ("ClientEdge").
  virtual int GetEdgeMinY() const { return 0; }
  virtual int GetEdgeMaxY() const { return INT_MAX; }
  // Lays the panes out again with the pane size the drag left (called from
  // the event queue after the release).
  virtual void LayoutPanes() = 0;
};

enum class EdgeMsg { LButtonDown, MouseMove, LButtonUp };
enum class EdgeList { First, Second };

// A window attached to the edge.
struct EdgeWindow {
  gdi::RECT screen;    // window rectangle on the screen
  gdi::RECT inParent;  // the same in its parent's client coordinates
  int controlId = 0;
};

// What the edge's window gives its logic.
class AdjustEdgeSite {
 public:
  virtual ~AdjustEdgeSite() = default;
  virtual std::string WindowText() const = 0;
  virtual bool HasParent() const = 0;
  // Class name of the parent window ("CWndNoteList", "CWndBaseInfo"), or "".
  virtual std::string ParentClassName() const = 0;
  virtual gdi::RECT ParentWindowRect() const = 0;
  // The parent's client area in screen coordinates.
  virtual gdi::RECT ParentClientRect() const = 0;
  // The parent as the owner of a named mode, or null.
  virtual CAdjustEdgeOwner* Owner() const = 0;
  virtual gdi::RECT EdgeWindowRect() const = 0;
  virtual gdi::RECT EdgeRectInParent() const = 0;
  virtual void MoveEdge(const gdi::RECT& inParent) = 0;
  virtual void ShowEdge(bool show) = 0;
  virtual void SetCapture(bool capture) = 0;
  virtual void SetSizeCursor(bool leftRight) = 0;
  virtual void TakeFocus() = 0;
  // The listed windows that still exist, in list order.
  virtual std::vector<EdgeWindow> Windows(EdgeList list) = 0;
  // Moves the index-th window of Windows(list) and repaints it.
  virtual void MoveWindow(EdgeList list, std::size_t index, const gdi::RECT& inParent) = 0;
  // Queues the owner's lay-out (after a named-mode drag).
  virtual void PostLayout() = 0;
};

class AdjustEdgeLogic {
 public:
  explicit AdjustEdgeLogic(ControlVariant program = ControlVariant::Terminal);

  // Handles a mouse message addressed to the edge; false when the edge left
  // it alone (an inert mode, a move CanDrag refused).
  bool PreTranslateMessage(AdjustEdgeSite& site, EdgeMsg msg, gdi::POINT cursor);
  // Whether a move to the cursor is allowed, by the parent's class and the text.
  bool CanDrag(AdjustEdgeSite& site, gdi::POINT cursor) const;

  ControlVariant program() const { return m_program; }
  bool IsDragging() const { return m_nDragging != 0; }
  int LastStepY() const { return m_nLastStepY; }
  int LastStepX() const { return m_nLastStepX; }

  // 0: the edge moves up and down; 1: left and right.
  int m_nOrientation = 0;
  gdi::COLORREF m_clrEdge;
  // The optimiser's edge: directions the owner forbids for the list windows.
  bool m_bNoMoveUp = false;
  bool m_bNoMoveDown = false;
  bool m_bNoMoveLeft = false;
  bool m_bNoMoveRight = false;

 private:
  enum class Mode { Inert, List, NamedUpDown, NamedLeftRight };
  Mode ModeOf(const AdjustEdgeSite& site, const std::string& text) const;
  bool IsNamed(Mode mode) const { return mode == Mode::NamedUpDown || mode == Mode::NamedLeftRight; }
  void Feedback(AdjustEdgeSite& site, Mode mode, bool show) const;
  void MoveEdgeBy(AdjustEdgeSite& site, int dx, int dy) const;
  void MoveLists(AdjustEdgeSite& site, int stepX, int stepY) const;
  bool ParamTunerMessage(AdjustEdgeSite& site, EdgeMsg msg, gdi::POINT cursor);

  ControlVariant m_program;
  int m_nDragging = 0;
  int m_nLastX = 0;
  int m_nLastY = 0;
  int m_nLastStepY = 0;
  int m_nLastStepX = 0;
  gdi::POINT m_ptPress;
  gdi::RECT m_rcEdgeAtPress;
};
