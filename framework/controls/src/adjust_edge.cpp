/*
 * Turns the mouse messages of a divider into moves of the divider and of the windows beside it,
 * reaching them only through the AdjustEdgeSite it is handed. The program variant and the edge's
 * window text choose a mode: a named mode resizes a pane through the owner, list mode shifts the
 * borders of two window lists, and an inert edge ignores the mouse. A drag runs from press through
 * moves to release, with m_nDragging and the last cursor position carrying its state between
 * messages. The Optimiser variant takes its own path, where the panes move only on release.
 */
#include "controls/adjust_edge.h"

using namespace gdi;

namespace {

// Both ends count as inside; with low above high nothing is, so a parent too small for its margins
// blocks the drag.
bool Within(int value, int low, int high) { return value >= low && value <= high; }

RECT Offset(RECT rc, int dx, int dy) {
  rc.left += dx;
  rc.right += dx;
  rc.top += dy;
  rc.bottom += dy;
  return rc;
}

}  // namespace

AdjustEdgeLogic::AdjustEdgeLogic(ControlVariant program)
    : m_clrEdge(program == ControlVariant::Optimiser ? RGB(240, 240, 240) : RGB(250, 0, 0)), m_program(program) {}

// The mode is worked out afresh for each message, so a changed text or parent counts at once. In
// StrategyEditor and Evaluation an unlisted text stays Inert, while in the Terminal group and
// Replay it means List.
AdjustEdgeLogic::Mode AdjustEdgeLogic::ModeOf(const AdjustEdgeSite& site, const std::string& text) const {
  Mode mode = Mode::Inert;
  switch (m_program) {
    case ControlVariant::Terminal:
    case ControlVariant::StrategyGenerator:
    case ControlVariant::DialogKit:
      if (text == "ClientEdge" || text == "ModelRun" || text == "PolicyReport") {
        mode = Mode::NamedUpDown;
      } else {
        return Mode::List;  // works without a parent too
      }
      break;
    case ControlVariant::StrategyEditor:
      if (text == "UpDownEdge") mode = Mode::NamedUpDown;
      if (text == "LrEdge") mode = Mode::NamedLeftRight;
      break;
    case ControlVariant::Replay:
      mode = (text == "udEdge" || text == "ModelRun") ? Mode::NamedUpDown : Mode::List;
      break;
    case ControlVariant::Evaluation:
      if (text == "UpDownEdge" || text == "udEdge") mode = Mode::NamedUpDown;
      if (text == "LeftRightEdge" || text == "lrEdge") mode = Mode::List;
      break;
    case ControlVariant::Optimiser:
      return Mode::List;
  }
  // Without a parent (or one that is no owner) nothing answers a named mode,
  // and the other programs measure their limits on the parent.
  if (!site.HasParent()) return Mode::Inert;
  // List mode gets by without an owner because it moves the windows itself; a named mode has only
  // the owner to resize its pane.
  if (IsNamed(mode) && site.Owner() == nullptr) return Mode::Inert;
  return mode;
}

void AdjustEdgeLogic::Feedback(AdjustEdgeSite& site, Mode mode, bool show) const {
  CAdjustEdgeOwner* owner = site.Owner();
  if (owner == nullptr) return;
  if (mode == Mode::NamedLeftRight) {
    owner->AdjustEdgeLr(show);
  } else {
    owner->AdjustEdge(show);
  }
}

// Shifts the edge from where it is now, so callers pass the step since the last move, not the
// distance since the press.
void AdjustEdgeLogic::MoveEdgeBy(AdjustEdgeSite& site, int dx, int dy) const {
  site.MoveEdge(Offset(site.EdgeRectInParent(), dx, dy));
}

// The first list's right and bottom borders and the second list's left and top borders shift by
// the same step, which keeps the gap between them: with stepY 5, a first window ending at 300 ends
// at 305 and a second one starting at 304 starts at 309. The index passed to MoveWindow is the
// position in the list just read, so the list must not change in between.
void AdjustEdgeLogic::MoveLists(AdjustEdgeSite& site, int stepX, int stepY) const {
  const std::vector<EdgeWindow> firsts = site.Windows(EdgeList::First);
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    RECT rc = firsts[i].inParent;
    rc.right += stepX;  // wider
    rc.bottom += stepY;
    site.MoveWindow(EdgeList::First, i, rc);
  }
  const std::vector<EdgeWindow> seconds = site.Windows(EdgeList::Second);
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    RECT rc = seconds[i].inParent;
    rc.left += stepX;  // narrower
    rc.top += stepY;
    site.MoveWindow(EdgeList::Second, i, rc);
  }
}

// Tells whether the cursor is where the edge may go. The limits are in screen coordinates, except
// where the parent's client top is subtracted first.
bool AdjustEdgeLogic::CanDrag(AdjustEdgeSite& site, POINT cursor) const {
  const std::string text = site.WindowText();
  const RECT owner = site.ParentWindowRect();
  switch (m_program) {
    case ControlVariant::Terminal:
    case ControlVariant::StrategyGenerator:
    case ControlVariant::DialogKit: {
      const std::string parentClass = site.ParentClassName();
      if (parentClass == "CWndNoteList") return Within(cursor.x, owner.left + 20, owner.right - 20);
      if (parentClass == "CWndBaseInfo") {
        // The limit is the height kept for the lower window: with its bottom at 800 and a limit of
        // 100, y 700 still passes and 701 does not. An empty list sets no limit on its side.
        const int limit = text.find("CBaseInfoEdge2") != std::string::npos ? 100 : 50;
        const std::vector<EdgeWindow> firsts = site.Windows(EdgeList::First);
        const std::vector<EdgeWindow> seconds = site.Windows(EdgeList::Second);
        if (!firsts.empty() && cursor.y < firsts.back().screen.top + 50) return false;
        if (!seconds.empty()) {
          const EdgeWindow* lower = &seconds.back();
          for (const EdgeWindow& w : seconds) {
            // The window with control id 1000 sets the lower limit wherever it stands in the list;
            // without one the last window does.
            if (w.controlId == 1000) {
              lower = &w;
              break;
            }
          }
          if (cursor.y > lower->screen.bottom - limit) return false;
        }
        return true;
      }
      if (text == "ClientEdge") {
        const CAdjustEdgeOwner* main = site.Owner();
        if (main == nullptr) return false;
        const int y = cursor.y - site.ParentClientRect().top;
        return y >= main->GetEdgeMinY() + 20 && y <= main->GetEdgeMaxY();
      }
      if (text == "ModelRun" || text == "PolicyReport") {
        const RECT client = site.ParentClientRect();
        const int y = cursor.y - client.top;
        // In a client area 600 high, y may run from 130 to 470; below a height of 260 no position
        // passes.
        return Within(y, 130, client.Height() - 130);
      }
      return true;
    }
    case ControlVariant::StrategyEditor:
      if (text == "UpDownEdge") return Within(cursor.y, owner.top + 150, owner.bottom - 100);
      if (text == "LrEdge") return Within(cursor.x, owner.left + 500, owner.right - 220);
      return true;
    case ControlVariant::Replay:
      if (text == "lrEdge") return Within(cursor.x, owner.left + 275, owner.right - 30);
      if (text == "udEdge") return Within(cursor.y, owner.top + 200, owner.bottom - 130);
      return true;
    case ControlVariant::Evaluation:
      if (text == "LeftRightEdge" || text == "lrEdge") return Within(cursor.x, owner.left + 275, owner.right - 30);
      if (text == "UpDownEdge" || text == "udEdge") return Within(cursor.y, owner.top + 200, owner.bottom - 130);
      return true;
    case ControlVariant::Optimiser:
      return true;
  }
  return true;
}

bool AdjustEdgeLogic::PreTranslateMessage(AdjustEdgeSite& site, EdgeMsg msg, POINT cursor) {
  // Comes before the mode is determined, so this variant depends on neither text, parent nor
  // cursor limits.
  if (m_program == ControlVariant::Optimiser) return ParamTunerMessage(site, msg, cursor);
  const Mode mode = ModeOf(site, site.WindowText());
  if (mode == Mode::Inert) return false;

  switch (msg) {
    case EdgeMsg::LButtonDown:
      // A press outside the edge is consumed but starts no drag, so the moves and the release
      // after it change nothing.
      if (!site.EdgeWindowRect().Contains(cursor)) return true;
      site.SetCapture(true);
      m_nDragging = 1;
      m_nLastX = cursor.x;
      m_nLastY = cursor.y;
      if (IsNamed(mode)) {
        site.ShowEdge(false);
        Feedback(site, mode, false);
      }
      return true;

    case EdgeMsg::MouseMove: {
      site.SetSizeCursor(m_nOrientation == 1);
      site.TakeFocus();
      // Leaves the last position untouched, so the first move back inside the limits makes up the
      // whole distance: last y 300, then out of range, then 280 gives one step of -20.
      if (!CanDrag(site, cursor)) return false;
      if (!m_nDragging) return true;
      CAdjustEdgeOwner* owner = site.Owner();
      if (m_nOrientation == 0) {
        const int step = cursor.y - m_nLastY;
        m_nLastStepY = step;
        MoveEdgeBy(site, 0, step);
        m_nLastX = cursor.x;
        m_nLastY = cursor.y;
        if (mode == Mode::NamedUpDown && owner != nullptr) {
          // The pane grows as the edge moves up: a step of -10 takes a height of 200 to 210.
          owner->SetPaneHeight(owner->GetPaneHeight() - step);
          Feedback(site, mode, true);
        } else {
          MoveLists(site, 0, step);
        }
      } else {
        const int step = cursor.x - m_nLastX;
        m_nLastStepX = step;
        MoveEdgeBy(site, step, 0);
        m_nLastX = cursor.x;
        m_nLastY = cursor.y;
        if (mode == Mode::NamedLeftRight && owner != nullptr) {
          owner->SetPaneWidth(owner->GetPaneWidth() - step);
          Feedback(site, mode, true);
        } else {
          MoveLists(site, step, 0);
        }
      }
      return true;
    }

    case EdgeMsg::LButtonUp:
      if (!m_nDragging) return true;
      site.SetCapture(false);
      m_nDragging = 0;
      // Undoes the hiding done at the press in the named modes; list mode never hid the edge.
      site.ShowEdge(true);
      if (IsNamed(mode)) {
        Feedback(site, mode, false);
        site.PostLayout();
      }
      return true;
  }
  return true;
}

bool AdjustEdgeLogic::ParamTunerMessage(AdjustEdgeSite& site, EdgeMsg msg, POINT cursor) {
  switch (msg) {
    case EdgeMsg::LButtonDown:
      if (!site.EdgeWindowRect().Contains(cursor)) return true;
      site.SetCapture(true);
      m_nDragging = 1;
      m_ptPress = cursor;
      m_nLastX = cursor.x;
      m_nLastY = cursor.y;
      // Kept so that a forbidden drag can put the edge back on release.
      m_rcEdgeAtPress = site.EdgeRectInParent();
      return true;

    case EdgeMsg::MouseMove:
      site.SetSizeCursor(m_nOrientation == 1);
      if (!m_nDragging) return true;
      // Only the edge follows the cursor; the panes wait for the release.
      if (m_nOrientation == 0) {
        m_nLastStepY = cursor.y - m_nLastY;
        MoveEdgeBy(site, 0, m_nLastStepY);
      } else {
        m_nLastStepX = cursor.x - m_nLastX;
        MoveEdgeBy(site, m_nLastStepX, 0);
      }
      m_nLastX = cursor.x;
      m_nLastY = cursor.y;
      return true;

    case EdgeMsg::LButtonUp: {
      if (!m_nDragging) return true;
      site.SetCapture(false);
      m_nDragging = 0;
      const bool upDown = m_nOrientation == 0;
      // The panes have not moved since the press, so they need the whole distance, not the last
      // step: pressed at y 400 and released at 370, d is -30, which m_bNoMoveUp forbids. A d of 0
      // is never forbidden.
      const int d = upDown ? cursor.y - m_ptPress.y : cursor.x - m_ptPress.x;
      const bool forbidden = upDown ? ((d < 0 && m_bNoMoveUp) || (d > 0 && m_bNoMoveDown))
                                    : ((d < 0 && m_bNoMoveLeft) || (d > 0 && m_bNoMoveRight));
      if (forbidden) {
        // The panes stay, and so does the boundary: the edge goes back to it.
        site.MoveEdge(m_rcEdgeAtPress);
        return true;
      }
      if (upDown) {
        MoveLists(site, 0, d);
      } else {
        MoveLists(site, d, 0);
      }
      return true;
    }
  }
  return true;
}
