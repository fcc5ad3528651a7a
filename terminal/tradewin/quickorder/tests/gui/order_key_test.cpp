// The order key as it is drawn: the same texts again do not repaint it, a
// pressed key is RGB(255, 180, 130), a hovered key's frame takes the text colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTest>

#include "canvas/recording_canvas.h"
#include "quickorder/order_button.h"
#include "testing/gui_test.h"

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False passes the event on, so the key still paints itself while it is being counted.
    return false;
  }
};

// The frame's pen colour: the pen of the last rectangle drawn.
gdi::COLORREF FrameColour(const gdi::RecordingCanvas& canvas) {
  const std::vector<gdi::Primitive> frames = canvas.Of(gdi::Op::Rectangle);
  EXPECT_FALSE(frames.empty());
  // EXPECT_FALSE does not end the function, so an empty list needs its own return; back() on it
  // would be undefined. The 0 differs from every frame colour expected below.
  return frames.empty() ? 0 : frames.back().pen.color;
}

}  // namespace

TEST(OrderKey, TheSameTextsAgainDoNotRepaint) {
  OrderKeyState state("3688", "买多");
  QWidget window;
  window.resize(200, 100);
  COrderButton key(&window, 17051, state);
  key.setGeometry(10, 10, 110, 60);
  PaintCounter counter;
  key.installEventFilter(&counter);
  window.show();
  // The first paint has to be over before the text changes, or both could merge into one paint and
  // the wait for a second would fail.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return counter.paints > 0; }));
  key.SetPrice("3701", "买多");
  ASSERT_TRUE(suitetest::WaitForGui([&] { return counter.paints >= 2; }));
  EXPECT_EQ(state.PriceText(), "3701");
  const int after = counter.paints;
  key.SetPrice("3701", "买多");
  // The key writes into the state it was given, so setting the same texts directly on that state
  // reports no change.
  EXPECT_FALSE(state.SetPrice("3701", "买多")) << "nothing changed";
  // A repaint would only be queued, so the event loop is run before the count is compared.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, after) << "the same price and word: no repaint";
  key.SetPrice("3701", "卖空");
  EXPECT_TRUE(suitetest::WaitForGui([&] { return counter.paints > after; })) << "a new word repaints";
  suitetest::SaveScreenshotIn("quick_order", "order_key", window);
}

// DrawItem is called directly on a recording canvas with pressed as an argument, so no real mouse
// press or screen pixel is involved.
TEST(OrderKey, PressedAndHoveredLooks) {
  OrderKeyState state("3688", "买多");
  QWidget window;
  window.resize(200, 100);
  COrderButton key(&window, 17052, state);
  key.setGeometry(10, 10, 110, 60);
  // Replaces both texts the state was created with; the loop below expects the new ones.
  key.SetStyle(gdi::RGB(0, 150, 0), "3700", "卖空");
  window.show();

  struct Case {
    bool pressed;
    gdi::COLORREF fill;
  };
  for (const Case& c : {Case{false, gdi::RGB(215, 227, 241)}, Case{true, gdi::RGB(255, 180, 130)}}) {
    gdi::RecordingCanvas canvas;
    key.DrawItem(canvas, c.pressed);
    const std::vector<gdi::Primitive> fills = canvas.Of(gdi::Op::FillRect);
    ASSERT_FALSE(fills.empty());
    // The key's background is the first fill drawn, hence front().
    EXPECT_EQ(fills.front().color, c.fill) << c.pressed;
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"3700", "卖空"}));
  }

  gdi::RecordingCanvas idle;
  key.DrawItem(idle, false);
  EXPECT_EQ(FrameColour(idle), gdi::RGB(114, 166, 217)) << "the frame colour while the mouse is away";

  QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
  // sendEvent delivers at once, so Hovered() can be checked without waiting and without moving the
  // real cursor.
  QApplication::sendEvent(&key, &enter);
  ASSERT_TRUE(key.Hovered());
  gdi::RecordingCanvas hovered;
  key.DrawItem(hovered, false);
  EXPECT_EQ(FrameColour(hovered), gdi::RGB(0, 150, 0)) << "hovered: the text colour";

  QEvent leave(QEvent::Leave);
  // Leaving must bring the idle frame colour back, not just stop further changes.
  QApplication::sendEvent(&key, &leave);
  gdi::RecordingCanvas left;
  key.DrawItem(left, false);
  EXPECT_EQ(FrameColour(left), gdi::RGB(114, 166, 217));
}
