// The pane edge as a widget: a named-mode drag with its owner's feedback
// bar (CEdgeDlg) and lay-out, list mode over real windows, a destroyed
// window dropping out of the list (edge.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>

#include "controls/adjust_edge_ctrl.h"
#include "canvas/qt_canvas.h"
#include "controls/small_dialogs.h"
#include "testing/gui_test.h"

using namespace gdi;

namespace {

// Auto-fill makes the pane paint its palette colour; a plain child widget would let its parent's
// background through, and the pixel checks on this colour would not hold.
QWidget* Pane(QWidget* parent, QColor color) {
  auto* pane = new QWidget(parent);
  pane->setAutoFillBackground(true);
  QPalette pal = pane->palette();
  pal.setColor(QPalette::Window, color);
  pane->setPalette(pal);
  return pane;
}

// Sends a mouse message for a screen point to the widget, with the cursor there.
void Mouse(QWidget& widget, QEvent::Type type, QPoint global, Qt::MouseButtons held) {
  // The cursor is moved first and awaited, so code that reads QCursor::pos() and code that reads
  // the event see the same point. A failed ASSERT leaves only this helper: the event is not sent
  // and the calling test runs on.
  QCursor::setPos(global);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return QCursor::pos() == global; }));
  // Mapped afresh for each message, since the edge itself moves during a drag and the same screen
  // point then has other local coordinates.
  const QPoint local = widget.mapFromGlobal(global);
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// The main window's page area over its note lists, split by a "ClientEdge".
class MainWindow : public QWidget, public CAdjustEdgeOwner {
 public:
  // LayoutPanes() needs the edge to exist and the final size to be set, so it comes last. The note
  // height already holds its 150 by then, as default member initializers run before the
  // constructor body.
  MainWindow() : m_page(Pane(this, QColor(20, 24, 32))), m_notes(Pane(this, QColor(36, 40, 52))) {
    m_edge = new CAdjustEdgeCtrl("ClientEdge", this);
    m_edge->SetColor(RGB(236, 233, 217));
    m_bar = new CEdgeDlg(this);
    resize(640, 400);
    LayoutPanes();
  }

  void AdjustEdge(bool show) override { m_bar->ShowBar(show); }
  int GetPaneHeight() const override { return m_nNoteListHeight; }
  void SetPaneHeight(int height) override { m_nNoteListHeight = height; }
  int GetEdgeMinY() const override { return 60; }
  int GetEdgeMaxY() const override { return height() - 40; }
  // Stacks page, edge and notes so that their heights add up to the window's. With height 400 and
  // notes 150 the edge top is 400 - 150 - 4 = 246, the page fills 0 to 245 and the notes start at
  // 250.
  void LayoutPanes() override {
    ++layouts;
    const int edgeTop = height() - m_nNoteListHeight - 4;
    m_page->setGeometry(0, 0, width(), edgeTop);
    m_edge->setGeometry(0, edgeTop, width(), 4);
    m_notes->setGeometry(0, edgeTop + 4, width(), m_nNoteListHeight);
  }

  QWidget* m_page;
  QWidget* m_notes;
  CAdjustEdgeCtrl* m_edge;
  CEdgeDlg* m_bar;
  int m_nNoteListHeight = 150;
  int layouts = 0;
};

}  // namespace

TEST(AdjustEdgeCtrl, ClientEdgeDragDrivesTheOwner) {
  MainWindow main;
  main.show();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return main.isVisible(); }));
  // The constructor has already laid out once; from here the count covers the drag alone.
  main.layouts = 0;
  CAdjustEdgeCtrl& edge = *main.m_edge;
  const QPoint start = edge.mapToGlobal(QPoint(300, 2));  // edge at y 246

  Mouse(edge, QEvent::MouseButtonPress, start, Qt::LeftButton);
  EXPECT_FALSE(edge.IsEdgeShown());
  EXPECT_FALSE(main.m_bar->isVisible());
  // Up 30 pixels: the notes grow from 150 to 180, the edge top goes from 246 to 216, and the bar
  // sits at the cursor's client y, 248 - 30 = 218.
  Mouse(edge, QEvent::MouseMove, start + QPoint(0, -30), Qt::LeftButton);
  EXPECT_EQ(main.m_nNoteListHeight, 180);
  EXPECT_EQ(edge.geometry().top(), 216);
  EXPECT_TRUE(main.m_bar->isVisible());
  EXPECT_EQ(main.m_bar->geometry(), QRect(main.mapToGlobal(QPoint(0, 218)), QSize(640, 2)))
      << "2 pixels across the owner at the cursor";
  // Above GetEdgeMinY + 20 (client y 80): ignored.
  Mouse(edge, QEvent::MouseMove, main.mapToGlobal(QPoint(300, 70)), Qt::LeftButton);
  EXPECT_EQ(main.m_nNoteListHeight, 180);

  // Row 217 lies inside the edge's new rectangle, 216 to 219. The page has not been laid out again
  // and still reaches down to 245, so its colour shows there.
  EXPECT_EQ(FromQColor(main.grab().toImage().pixelColor(300, 217)), RGB(20, 24, 32))
      << "the hidden edge paints nothing";
  EXPECT_EQ(main.layouts, 0);

  Mouse(edge, QEvent::MouseButtonRelease, start + QPoint(0, -30), Qt::NoButton);
  EXPECT_TRUE(edge.IsEdgeShown());
  EXPECT_FALSE(main.m_bar->isVisible());
  ASSERT_TRUE(suitetest::WaitForGui([&] { return main.layouts == 1; })) << "lay-out queued on release";
  // The queued lay-out works from the dragged height: edge top 400 - 180 - 4 = 216, notes from
  // 220.
  EXPECT_EQ(main.m_notes->geometry(), QRect(0, 220, 640, 180));
  EXPECT_EQ(main.m_page->height(), 216);
  EXPECT_EQ(FromQColor(main.grab().toImage().pixelColor(300, 217)), RGB(236, 233, 217));
  EXPECT_FALSE(suitetest::SaveScreenshot("edge", main).empty());
}

TEST(AdjustEdgeCtrl, ListModeAndDestroyedWindows) {
  QWidget window;
  window.resize(500, 300);
  QWidget* left = Pane(&window, QColor(30, 30, 40));
  QWidget* leftTop = Pane(&window, QColor(60, 60, 80));
  QWidget* right = Pane(&window, QColor(50, 50, 50));
  // Both left panes end at x 200, where the 4 pixel edge begins, and the right pane starts just
  // after it at 204. The drag has to keep these borders touching.
  left->setGeometry(0, 0, 200, 300);
  leftTop->setGeometry(0, 0, 200, 100);
  right->setGeometry(204, 0, 296, 300);
  auto* edge = new CAdjustEdgeCtrl("lrEdge", &window);
  edge->SetOrientation(1);
  edge->setGeometry(200, 0, 4, 300);
  edge->AddFirstWindow(left);
  edge->AddFirstWindow(leftTop);
  edge->AddSecondWindow(right);
  window.show();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return window.isVisible(); }));

  // Deleting a child also takes it out of its parent, so the window will not delete it again; only
  // the edge's own list still has to forget it.
  delete leftTop;  // destroyed while listed: dropped, not moved
  const QPoint start = edge->mapToGlobal(QPoint(2, 150));
  Mouse(*edge, QEvent::MouseButtonPress, start, Qt::LeftButton);
  EXPECT_TRUE(edge->IsEdgeShown()) << "list mode keeps the edge shown";
  Mouse(*edge, QEvent::MouseMove, start + QPoint(25, 7), Qt::LeftButton);
  Mouse(*edge, QEvent::MouseButtonRelease, start + QPoint(25, 7), Qt::NoButton);
  // Only the 25 pixels across count, the 7 down are ignored. The left pane widens from 200 to 225,
  // while the right one moves to 229 and narrows to 271, so its far side stays at 500.
  EXPECT_EQ(left->geometry(), QRect(0, 0, 225, 300));
  EXPECT_EQ(right->geometry(), QRect(229, 0, 271, 300));
  EXPECT_EQ(edge->geometry(), QRect(225, 0, 4, 300));
  EXPECT_EQ(edge->cursor().shape(), Qt::SizeHorCursor);
}
