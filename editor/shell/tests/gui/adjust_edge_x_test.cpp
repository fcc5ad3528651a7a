// The splitter bar as a user drags it: the panes move once, at release;
// a release where it was pressed still reports a change; an empty list
// never moves anything; a double click reaches its callback.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "editor/shell/adjust_edge_x.h"

namespace {

struct Window {
  QWidget parent;
  QWidget* above = new QWidget(&parent);
  QWidget* below = new QWidget(&parent);
  CAdjustEdgeCtrlX* bar = new CAdjustEdgeCtrlX(&parent);
  int changes = 0;
  Window() {
    parent.resize(400, 300);
    above->setGeometry(0, 20, 400, 80);
    bar->setGeometry(0, 100, 400, 2);
    below->setGeometry(0, 102, 400, 198);
    bar->GetImpl().m_fnOnChange = [this] { ++changes; };
    parent.show();
  }
};

void Press(QWidget* w, QPoint local) { QTest::mousePress(w, Qt::LeftButton, {}, local); }
void Move(QWidget* w, QPoint local) {
  QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(w, &move);
}
void Release(QWidget* w, QPoint local) { QTest::mouseRelease(w, Qt::LeftButton, {}, local); }

TEST(AdjustEdgeX, ThePanesMoveOnceAtRelease) {
  Window w;
  w.bar->AddBeforeWindow(w.above);
  w.bar->AddAfterWindow(w.below);
  Press(w.bar, QPoint(50, 1));
  Move(w.bar, QPoint(50, 31));
  EXPECT_EQ(w.bar->geometry(), QRect(0, 100, 400, 2)) << "the bar does not follow the mouse";
  EXPECT_EQ(w.above->height(), 80);
  Release(w.bar, QPoint(50, 31));
  EXPECT_EQ(w.bar->geometry(), QRect(0, 130, 400, 2));
  EXPECT_EQ(w.above->geometry(), QRect(0, 20, 400, 110));
  EXPECT_EQ(w.below->geometry(), QRect(0, 132, 400, 168));
  EXPECT_EQ(w.changes, 1);
  // Pressed and released at one point: nothing moves, the change is still reported.
  Press(w.bar, QPoint(10, 0));
  Release(w.bar, QPoint(10, 0));
  EXPECT_EQ(w.bar->geometry(), QRect(0, 130, 400, 2));
  EXPECT_EQ(w.changes, 2);
  // Above the limit: refused, no change reported.
  Press(w.bar, QPoint(10, 0));
  Release(w.bar, QPoint(10, -100));
  EXPECT_EQ(w.bar->LastDebugText(), "CAdjustEdgeCtrlX:向上拖动已超过边界");
  EXPECT_EQ(w.above->height(), 110);
  EXPECT_EQ(w.changes, 2);
}

TEST(AdjustEdgeX, AnEmptyAfterListNeverMovesAnything) {
  Window w;
  w.bar->AddBeforeWindow(w.above);
  int doubleClicks = 0;
  w.bar->GetImpl().m_fnOnDoubleClick = [&] { ++doubleClicks; };
  Press(w.bar, QPoint(50, 1));
  Release(w.bar, QPoint(50, 41));
  EXPECT_EQ(w.bar->LastDebugText(), "AdjustEdgeCtrl未初始化");
  EXPECT_EQ(w.bar->geometry(), QRect(0, 100, 400, 2));
  EXPECT_EQ(w.above->height(), 80);
  EXPECT_EQ(w.changes, 0);
  QTest::mouseDClick(w.bar, Qt::LeftButton, {}, QPoint(5, 1));
  EXPECT_EQ(doubleClicks, 1);
}

TEST(AdjustEdgeX, ADestroyedWindowDropsOutOfItsList) {
  Window w;
  w.bar->AddBeforeWindow(w.above);
  w.bar->AddAfterWindow(w.below);
  delete w.below;
  Press(w.bar, QPoint(50, 1));
  Release(w.bar, QPoint(50, 21));
  EXPECT_EQ(w.bar->LastDebugText(), "AdjustEdgeCtrl未初始化");
  EXPECT_EQ(w.above->height(), 80);
}

}  // namespace
