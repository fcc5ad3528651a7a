// Scroll bars for a plain window over a larger virtual display area.
//
// ScrollHelper keeps, per direction, the page size (what the window shows),
// the display size (what the contents need) and the scroll position. The
// window forwards its scroll-bar actions, wheel turns and size changes; the
// helper moves the position within 0 ... display - page and scrolls the
// window's contents by the change. A display no larger than the window shows
// no scroll range and puts the contents back at the origin.
//
// The window answers ScrollHelperWindow (scroll_window.h is the toolkit's;
// tests bring their own).
#pragma once

#include <climits>

#include "canvas/canvas.h"

namespace gdi {

enum : int { SB_HORZ = 0, SB_VERT = 1 };

// Scroll-bar action codes.
enum : int {
  SB_LINEUP = 0,
  SB_LINELEFT = 0,
  SB_LINEDOWN = 1,
  SB_LINERIGHT = 1,
  SB_PAGEUP = 2,
  SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3,
  SB_PAGERIGHT = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_BOTTOM = 7,
  SB_ENDSCROLL = 8,
};

inline constexpr int WHEEL_DELTA = 120;
// The wheel setting that scrolls a page per notch.
inline constexpr unsigned WHEEL_PAGESCROLL = UINT_MAX;

// A scroll bar's range [nMin, nMax], page and position; the largest position
// is nMax - nPage + 1. nTrackPos: where the thumb is while it is dragged.
struct SCROLLINFO {
  int nMin = 0;
  int nMax = 0;
  int nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

}  // namespace gdi

class ScrollHelperWindow {
 public:
  virtual ~ScrollHelperWindow() = default;
  // The client area without the scroll bars, origin (0, 0).
  virtual gdi::RECT GetClientRect() const = 0;
  // Whether the scroll bar of that direction is shown (takes room from the client area).
  virtual bool IsScrollBarShown(int bar) const = 0;
  // Width of the vertical bar (SB_VERT) or height of the horizontal one.
  virtual int ScrollBarExtent(int bar) const = 0;
  virtual gdi::SCROLLINFO GetScrollInfo(int bar) const = 0;
  // Range, page and position at once; a range that cannot scroll disables the
  // bar instead of hiding it.
  virtual void SetScrollInfo(int bar, const gdi::SCROLLINFO& info) = 0;
  virtual void SetScrollPos(int bar, int pos) = 0;
  // Moves the contents (children included) by dx, dy pixels.
  virtual void ScrollWindow(int dx, int dy) = 0;
  // Lines per wheel notch, or WHEEL_PAGESCROLL.
  virtual unsigned GetWheelScrollLines() const = 0;
};

class ScrollHelper {
 public:
  void AttachWnd(ScrollHelperWindow* window) { m_pAttachWnd = window; }
  void DetachWnd() { m_pAttachWnd = nullptr; }
  ScrollHelperWindow* GetAttachWnd() const { return m_pAttachWnd; }

  void SetDisplaySize(int width, int height) { m_sizeDisplay = gdi::SIZE{width, height}; }
  const gdi::SIZE& GetDisplaySize() const { return m_sizeDisplay; }
  const gdi::SIZE& GetPageSize() const { return m_pageSize; }
  const gdi::POINT& GetScrollPos() const { return m_scrollPos; }

  // Scroll-bar actions (lines are 60 pixels, pages the page size, the thumb
  // its track position); other codes do nothing.
  void OnHScroll(int code);
  void OnVScroll(int code);
  // False when the vertical range is empty; otherwise a page per notch with
  // WHEEL_PAGESCROLL, else |delta| / 120 x lines / 3 (at least one) steps of
  // 60 pixels, up for a positive delta.
  bool OnMouseWheel(int delta);
  // After a size change: both bars for the window's size, the contents
  // scrolled by what their positions changed.
  void OnSize() { UpdateScrollInfo(); }
  // Back at the origin on each axis whose display and page sizes are positive
  // and whose position is not 0 (bar at 0, contents scrolled back); nothing
  // without an attached window.
  void ScrollToOrigin();
  void UpdateScrollInfo();
  // The client area as it would be without the bars that are shown.
  gdi::RECT GetClientRectSB() const;

 private:
  // Moves the position of one direction by `change`, kept within 0 ... display - page.
  void ScrollStep(int bar, int change);
  int UpdateScrollBar(int bar, int windowSize, int displaySize, int& pageSize, int& scrollPos);

  ScrollHelperWindow* m_pAttachWnd = nullptr;
  gdi::SIZE m_pageSize;
  gdi::SIZE m_sizeDisplay;
  gdi::POINT m_scrollPos;
};
