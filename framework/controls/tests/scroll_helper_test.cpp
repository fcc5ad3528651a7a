// ScrollHelper on a fake window: wheel notches and the page setting, the
// thumb limited to the largest position, a display that fits resetting the
// position, and the position rescaled to a new page size.
#include <gtest/gtest.h>

#include <vector>

#include "controls/scroll_helper.h"

using namespace gdi;

namespace {

class FakeWindow : public ScrollHelperWindow {
 public:
  RECT GetClientRect() const override { return client; }
  bool IsScrollBarShown(int bar) const override { return shown[bar]; }
  int ScrollBarExtent(int) const override { return 17; }
  SCROLLINFO GetScrollInfo(int bar) const override {
    SCROLLINFO i = info[bar];
    i.nTrackPos = track[bar];
    return i;
  }
  void SetScrollInfo(int bar, const SCROLLINFO& i) override { info[bar] = i; }
  void SetScrollPos(int bar, int pos) override { info[bar].nPos = pos; }
  void ScrollWindow(int dx, int dy) override {
    origin.x += dx;
    origin.y += dy;
    ++scrolls;
  }
  unsigned GetWheelScrollLines() const override { return lines; }

  RECT client{0, 0, 400, 300};
  bool shown[2] = {true, true};
  SCROLLINFO info[2];
  int track[2] = {0, 0};
  unsigned lines = 3;
  POINT origin;  // where the contents' top left is now
  int scrolls = 0;
};

// A helper over a 400 x 300 window showing a display of the given size.
struct Fixture {
  explicit Fixture(int displayWidth = 400, int displayHeight = 1000) {
    helper.AttachWnd(&window);
    helper.SetDisplaySize(displayWidth, displayHeight);
    helper.UpdateScrollInfo();
  }
  FakeWindow window;
  ScrollHelper helper;
};

}  // namespace

TEST(ScrollHelper, RangesForTheWindow) {
  Fixture f;
  // Vertical: 1000 in 300 scrolls; horizontal: 400 in 400 does not.
  const SCROLLINFO& v = f.window.info[SB_VERT];
  EXPECT_EQ(v.nMin, 0);
  EXPECT_EQ(v.nMax, 999);
  EXPECT_EQ(v.nPage, 300);
  EXPECT_EQ(v.nPos, 0);
  EXPECT_EQ(f.window.info[SB_HORZ].nMax, 0);
  EXPECT_EQ(f.window.info[SB_HORZ].nPage, 0);
  EXPECT_EQ(f.helper.GetPageSize(), (SIZE{0, 300}));
  EXPECT_EQ(f.window.scrolls, 0);
  EXPECT_EQ(f.helper.GetClientRectSB(), (RECT{0, 0, 417, 317}));
  f.window.shown[SB_HORZ] = false;
  EXPECT_EQ(f.helper.GetClientRectSB(), (RECT{0, 0, 417, 300}));
}

TEST(ScrollHelper, WheelNotches) {
  const struct {
    unsigned lines;
    std::vector<int> deltas;
    int position;  // after all of them
  } cases[] = {
      {3, {-120}, 60},
      {3, {-120, -120, 120}, 60},
      {3, {-240}, 120},
      {3, {-60}, 60},           // less than a notch still scrolls one step
      {1, {-120}, 60},          // 1 x 1 / 3 is 0 steps: at least one
      {6, {-120}, 120},
      {3, {120}, 0},            // nothing above the top
      {3, std::vector<int>(20, -120), 700},  // nor below the bottom: 1000 - 300
      {WHEEL_PAGESCROLL, {-120}, 300},
      {WHEEL_PAGESCROLL, {-120, -120, -120}, 700},
      {WHEEL_PAGESCROLL, {-120, -120, 120}, 300},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.window.lines = c.lines;
    for (int d : c.deltas) EXPECT_TRUE(f.helper.OnMouseWheel(d));
    EXPECT_EQ(f.helper.GetScrollPos().y, c.position) << c.lines << " lines, " << c.deltas.size() << " turns";
    EXPECT_EQ(f.window.info[SB_VERT].nPos, c.position);
    EXPECT_EQ(f.window.origin, (POINT{0, -c.position})) << "the contents moved with it";
  }

  // Without a vertical range the wheel is not taken.
  Fixture fits(400, 300);
  EXPECT_FALSE(fits.helper.OnMouseWheel(-120));
  EXPECT_EQ(fits.window.scrolls, 0);
}

TEST(ScrollHelper, BarActionsAndTheThumbLimit) {
  const struct {
    int bar;
    std::vector<int> codes;
    int track;  // thumb position for SB_THUMBTRACK / SB_THUMBPOSITION
    int position;
  } cases[] = {
      {SB_VERT, {SB_LINEDOWN}, 0, 60},
      {SB_VERT, {SB_LINEDOWN, SB_LINEDOWN, SB_LINEUP}, 0, 60},
      {SB_VERT, {SB_PAGEDOWN}, 0, 300},
      {SB_VERT, {SB_PAGEDOWN, SB_PAGEDOWN, SB_PAGEDOWN}, 0, 700},
      {SB_VERT, {SB_THUMBTRACK}, 450, 450},
      {SB_VERT, {SB_THUMBTRACK}, 900, 700},  // beyond the largest position
      {SB_VERT, {SB_THUMBPOSITION}, 701, 700},
      {SB_VERT, {SB_PAGEDOWN, SB_THUMBTRACK}, -5, 0},
      {SB_VERT, {SB_LINEDOWN, SB_ENDSCROLL, SB_TOP, SB_BOTTOM}, 0, 60},  // other codes do nothing
      {SB_HORZ, {SB_LINERIGHT}, 0, 60},
      {SB_HORZ, {SB_PAGERIGHT, SB_PAGERIGHT}, 0, 600},  // 1000 wide in 400
      {SB_HORZ, {SB_THUMBTRACK}, 2000, 600},
      {SB_HORZ, {SB_PAGERIGHT, SB_LINELEFT}, 0, 340},
  };
  for (const auto& c : cases) {
    Fixture f(1000, 1000);
    f.window.track[c.bar] = c.track;
    for (int code : c.codes) {
      if (c.bar == SB_VERT) {
        f.helper.OnVScroll(code);
      } else {
        f.helper.OnHScroll(code);
      }
    }
    const int pos = c.bar == SB_VERT ? f.helper.GetScrollPos().y : f.helper.GetScrollPos().x;
    EXPECT_EQ(pos, c.position) << "bar " << c.bar << ", first code " << c.codes[0];
    EXPECT_EQ(f.window.info[c.bar].nPos, c.position);
    const int moved = c.bar == SB_VERT ? f.window.origin.y : f.window.origin.x;
    EXPECT_EQ(moved, -c.position);
  }
}

TEST(ScrollHelper, DisplayThatFitsPutsTheContentsBack) {
  Fixture f;
  f.helper.OnVScroll(SB_PAGEDOWN);
  ASSERT_EQ(f.window.origin.y, -300);
  f.helper.SetDisplaySize(400, 250);
  f.helper.UpdateScrollInfo();
  EXPECT_EQ(f.helper.GetScrollPos().y, 0);
  EXPECT_EQ(f.helper.GetPageSize().cy, 0);
  EXPECT_EQ(f.window.info[SB_VERT].nMax, 0);
  EXPECT_EQ(f.window.info[SB_VERT].nPage, 0);
  EXPECT_EQ(f.window.info[SB_VERT].nPos, 0);
  EXPECT_EQ(f.window.origin, (POINT{0, 0})) << "scrolled back";

  // The same when the window grows past the display.
  Fixture grow;
  grow.helper.OnVScroll(SB_LINEDOWN);
  grow.window.client = RECT{0, 0, 400, 1200};
  grow.helper.OnSize();
  EXPECT_EQ(grow.helper.GetScrollPos().y, 0);
  EXPECT_EQ(grow.window.origin, (POINT{0, 0}));
}

TEST(ScrollHelper, PositionRescaledToTheNewPage) {
  // Display 1000 high; the window goes from 300 to another height.
  const struct {
    int before;  // position at page 300
    int height;  // new window height
    int after;
  } cases[] = {
      {300, 150, 150},  // 300 x 150 / 300
      {100, 200, 66},   // truncated
      {0, 500, 0},
      {700, 600, 400},  // 1400 limited to 1000 - 600: the end stays in view
      {700, 300, 700},  // unchanged size: unchanged position
  };
  for (const auto& c : cases) {
    Fixture f;
    f.window.track[SB_VERT] = c.before;
    f.helper.OnVScroll(SB_THUMBTRACK);
    ASSERT_EQ(f.helper.GetScrollPos().y, c.before);
    const int scrollsBefore = f.window.scrolls;
    f.window.client = RECT{0, 0, 400, c.height};
    f.helper.OnSize();
    EXPECT_EQ(f.helper.GetScrollPos().y, c.after) << c.before << " -> height " << c.height;
    EXPECT_EQ(f.helper.GetPageSize().cy, c.height);
    EXPECT_EQ(f.window.info[SB_VERT].nPos, c.after);
    EXPECT_EQ(f.window.info[SB_VERT].nPage, c.height);
    EXPECT_EQ(f.window.origin.y, -c.after) << "the contents follow the position";
    EXPECT_EQ(f.window.scrolls - scrollsBefore, c.before == c.after ? 0 : 1);
  }
}

TEST(ScrollHelper, ScrollToOrigin) {
  Fixture f(1000, 1000);
  f.helper.OnVScroll(SB_PAGEDOWN);
  f.helper.OnHScroll(SB_LINERIGHT);
  ASSERT_EQ(f.window.origin, (POINT{-60, -300}));
  f.helper.ScrollToOrigin();
  EXPECT_EQ(f.helper.GetScrollPos(), (POINT{0, 0}));
  EXPECT_EQ(f.window.origin, (POINT{0, 0}));
  EXPECT_EQ(f.window.info[SB_VERT].nPos, 0);
  EXPECT_EQ(f.window.info[SB_HORZ].nPos, 0);
  // At the origin, or without a window: nothing moves.
  const int scrolls = f.window.scrolls;
  f.helper.ScrollToOrigin();
  EXPECT_EQ(f.window.scrolls, scrolls);
  f.helper.OnVScroll(SB_LINEDOWN);
  f.helper.DetachWnd();
  f.helper.ScrollToOrigin();
  EXPECT_EQ(f.helper.GetScrollPos().y, 60);
}
