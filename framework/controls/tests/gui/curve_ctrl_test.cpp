// The equity-curve control's window: what its parent hears, its menu, its
// schemes on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

#include "controls/curve_ctrl.h"
#include "canvas/qt_canvas.h"
#include "ui/window_bus.h"
#include "testing/gui_test.h"

using gdi::RGB;

namespace {

// A parent window that keeps what it is told.
struct Parent {
  // The handler captures this, so a Parent must stay where it was built: a copy or move would
  // leave the bus writing to the old object.
  Parent() {
    widget.resize(900, 420);
    WindowBus::Instance().Attach(&widget, [this](const WindowMessage& m) {
      got.push_back(m);
      return std::intptr_t{0};
    });
  }
  QWidget widget;
  std::vector<WindowMessage> got;
};

// The event goes through sendEvent, which returns after the widget has handled it, so a caller can
// check the effects at once. On a release no button counts as held any more.
void Mouse(QWidget& w, QEvent::Type type, Qt::MouseButton button, QPoint at) {
  const QPointF local(at);
  QMouseEvent event(type, local, w.mapToGlobal(local), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
  QApplication::sendEvent(&w, &event);
}

// This is the order in which Qt delivers a double-click: the second press arrives as
// MouseButtonDblClick, not as another MouseButtonPress.
void DoubleClick(QWidget& w, QPoint at) {
  Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, at);
  Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, at);
  Mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
  Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}

// The owners' sequence over an equity series: a climb, a fall, a recovery.
template <class Ctrl>
Ctrl* Fill(Parent& parent, gdi::COLORREF color, int count = 12) {
  auto* ctrl = new Ctrl(&parent.widget);
  ctrl->setGeometry(0, 0, 900, 420);
  ctrl->ClearAllCurves();
  ctrl->AddCurve("Curve", color, 0, 1, "动态权益");
  ctrl->SetCurveMark("Curve");
  for (int i = 0; i < count; ++i) {
    // The last term is a repeatable jitter: i * 7919 % 13 runs through 0 to 12, so it adds between
    // -15000 and 15000. Point 0 gets 1000000 - 15000 = 985000; point 3 gets no jitter and rounds
    // to 1015788.
    const double v = 1000000 + 40000 * std::sin(i / 9.0) + 900.0 * i + ((i * 7919) % 13 - 6) * 2500.0;
    // The last argument is true for the final point alone, which marks the end of the series.
    ctrl->AddCurveData("Curve", std::round(v), 1718000000.0 + 3600.0 * i, i + 1 == count);
  }
  ctrl->grab();  // a paint places the points
  return ctrl;
}

// grab() renders the widget anew, so a colour change can be read without waiting for a paint
// event.
gdi::COLORREF PixelAt(QWidget& w, int x, int y) { return gdi::FromQColor(w.grab().toImage().pixelColor(x, y)); }

// With no menu the list comes back empty, so a comparison with the expected texts fails instead of
// crashing.
std::vector<std::string> MenuTexts(const CQXCurveCtrl& ctrl) {
  std::vector<std::string> out;
  if (QMenu* menu = ctrl.ContextMenu()) {
    for (QAction* a : menu->actions()) out.push_back(a->text().toStdString());
  }
  return out;
}

// Item 0 switches the dots and item 1 the scheme. Triggering an action from code does not dismiss
// the popup, hence the explicit close.
void Choose(CQXCurveCtrl& ctrl, int item) {
  QMenu* menu = ctrl.ContextMenu();
  ASSERT_NE(menu, nullptr);
  menu->actions().at(item)->trigger();
  menu->close();
}

}  // namespace

TEST(CurveCtrl, DoubleClickOnAPointTellsTheParentWithACopy) {
  Parent parent;
  CQXCurveCtrl* ctrl = Fill<CQXCurveCtrl>(parent, RGB(255, 0, 0));
  // Copied after Fill() has painted, since x and y are pixel places that the paint assigns.
  const CurvePoint p = ctrl->Model().Curves()[0].m_points[3];
  DoubleClick(*ctrl, QPoint(p.x + 1, p.y));
  // One message for all four mouse events: the single presses and releases tell the parent
  // nothing.
  ASSERT_EQ(parent.got.size(), 1u);
  EXPECT_EQ(parent.got[0].message, WND_NOTIFY);
  EXPECT_EQ(parent.got[0].code, 4);
  const auto* sent = parent.got[0].Payload<CurvePointValue>();
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->value, p.value);
  EXPECT_EQ(sent->time, 1718000000.0 + 3600.0 * 3);

  DoubleClick(*ctrl, QPoint(p.x + 1, p.y - 60));  // above the line: no point
  EXPECT_EQ(parent.got.size(), 1u);
}

TEST(CurveCtrl, TheExVariantFirstTellsTheParentWithoutAPoint) {
  Parent parent;
  CQXCurveCtrlEx* ctrl = Fill<CQXCurveCtrlEx>(parent, RGB(255, 0, 0));
  const CurvePoint p = ctrl->Model().Curves()[0].m_points[5];
  DoubleClick(*ctrl, QPoint(p.x, p.y));
  // The Ex variant sends code 4 twice for a hit, first with an empty payload and then with the
  // point. A miss sends just the empty one, which makes three in all below.
  ASSERT_EQ(parent.got.size(), 2u);
  EXPECT_EQ(parent.got[0].code, 4);
  EXPECT_FALSE(parent.got[0].payload.has_value());
  ASSERT_NE(parent.got[1].Payload<CurvePointValue>(), nullptr);
  EXPECT_EQ(parent.got[1].Payload<CurvePointValue>()->value, p.value);

  DoubleClick(*ctrl, QPoint(p.x, p.y - 60));
  ASSERT_EQ(parent.got.size(), 3u);
  EXPECT_FALSE(parent.got[2].payload.has_value());
}

TEST(CurveCtrl, RightClickMenuFollowsTheStateAndSwitchesTheScheme) {
  Parent parent;
  CQXCurveCtrl* ctrl = Fill<CQXCurveCtrl>(parent, RGB(0, 0, 255));
  Mouse(*ctrl, QEvent::MouseButtonPress, Qt::RightButton, QPoint(300, 200));
  EXPECT_EQ(MenuTexts(*ctrl), (std::vector<std::string>{"显示盈亏数据点", "经典黑"}));
  // The menu text names the action to come, so once the dots are on the same entry offers to hide
  // them.
  Choose(*ctrl, 0);
  EXPECT_TRUE(ctrl->Model().ShowDots());

  Mouse(*ctrl, QEvent::MouseButtonPress, Qt::RightButton, QPoint(300, 200));
  EXPECT_EQ(MenuTexts(*ctrl), (std::vector<std::string>{"不显示盈亏数据点", "经典黑"}));
  Choose(*ctrl, 1);  // to the light scheme
  EXPECT_EQ(PixelAt(*ctrl, 3, 3), RGB(236, 233, 217));
  // The curve was added in blue; choosing a scheme replaces that colour, with red on the light
  // background and yellow on the dark one.
  EXPECT_EQ(ctrl->Model().Curves()[0].m_clr, RGB(255, 0, 0));

  Mouse(*ctrl, QEvent::MouseButtonPress, Qt::RightButton, QPoint(300, 200));
  EXPECT_EQ(MenuTexts(*ctrl), (std::vector<std::string>{"不显示盈亏数据点", "经典黑"}));
  Choose(*ctrl, 1);  // to the dark scheme
  EXPECT_EQ(PixelAt(*ctrl, 3, 3), RGB(0, 0, 0));
  EXPECT_EQ(ctrl->Model().Curves()[0].m_clr, RGB(255, 255, 0));
  Mouse(*ctrl, QEvent::MouseButtonPress, Qt::RightButton, QPoint(300, 200));
  // The scheme entry kept its text over the switch to light and changes only now, after the switch
  // to dark.
  EXPECT_EQ(MenuTexts(*ctrl), (std::vector<std::string>{"不显示盈亏数据点", "时尚白"}));
  ctrl->ContextMenu()->close();
}

TEST(CurveCtrl, Screenshots) {
  struct Scheme {
    const char* name;
    gdi::COLORREF background, grid, label, highlight, curve;
  } schemes[] = {
      {"equity_curve_dark", RGB(0, 0, 0), RGB(150, 150, 150), RGB(255, 255, 255), RGB(255, 255, 255),
       RGB(255, 255, 0)},
      {"equity_curve_light", RGB(236, 233, 217), RGB(150, 150, 150), RGB(0, 0, 0), RGB(0, 0, 255),
       RGB(255, 0, 0)},
  };
  for (const Scheme& s : schemes) {
    // A new parent for each scheme: the control is its child and goes with it at the end of the
    // pass, so no dots or selection carry over.
    Parent parent;
    auto* ctrl = new CQXCurveCtrl(&parent.widget);
    ctrl->setGeometry(0, 0, 900, 420);
    ctrl->SetColors(s.background, s.grid, s.label, s.highlight);
    ctrl->Settings().xTitle = "交易序号";
    ctrl->AddCurve("Curve", s.curve, 0, 1, "动态权益");
    ctrl->SetCurveMark("Curve");
    double equity = 1000000;
    for (int i = 0; i < 48; ++i) {
      equity += 6000 * std::sin(i * 0.7) + 2500 * std::cos(i * 1.9) + 1200;
      // Nine points, 21 to 29, lose 9000 each, 81000 together, which puts a clear fall in the
      // middle of the curve.
      if (i > 20 && i < 30) equity -= 9000;
      ctrl->AddCurveData("Curve", std::round(equity), 1718000000.0 + 5400.0 * i, i == 47);
    }
    // Points have no pixel place before a paint; without this one the press at point 34 below
    // would have no valid target.
    ctrl->grab();
    Mouse(*ctrl, QEvent::MouseButtonPress, Qt::RightButton, QPoint(300, 200));
    Choose(*ctrl, 0);  // dots on
    const CurvePoint p = ctrl->Model().Curves()[0].m_points[34];
    // One pixel beside the point still selects it. No release follows, and the selection must be
    // pending before the picture is taken.
    Mouse(*ctrl, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(p.x - 1, p.y));
    ASSERT_TRUE(ctrl->Model().SelectionPending());
    suitetest::SaveScreenshot(s.name, *ctrl);
  }
}
