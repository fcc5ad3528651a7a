// The scroll panel with its bars: a wheel notch, the page setting, the thumb
// at the end, a display that fits (scroll_dialog.png).
#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include "controls/scroll_panel.h"
#include "testing/gui_test.h"

using namespace gdi;

namespace {

// A parameter editor's fields: two columns of labelled edits, 30 apart.
std::vector<QWidget*> Fields(ScrollHelperPanel& panel, int rows) {
  std::vector<QWidget*> edits;
  const char* names[] = {"周期", "快线", "慢线", "止损点", "止盈点", "手数", "滑点", "开仓时间"};
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 2; ++c) {
      auto* label = new QLabel(QString::fromUtf8(names[(r * 2 + c) % 8]) + QString::number(r + 1), panel.contents());
      label->setGeometry(16 + c * 280, 14 + r * 30, 90, 22);
      auto* edit = new QLineEdit(QString::number(5 * (r + 1) + c), panel.contents());
      edit->setGeometry(110 + c * 280, 14 + r * 30, 150, 22);
      edits.push_back(edit);
    }
  }
  return edits;
}

void Wheel(QWidget& target, int delta) {
  const QPointF at(40, 40);
  QWheelEvent event(at, target.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&target, &event);
}

}  // namespace

TEST(ScrollPanel, WheelThumbAndFittingDisplay) {
  ScrollHelperPanel panel;
  panel.resize(420, 260);
  const std::vector<QWidget*> edits = Fields(panel, 20);
  panel.SetWheelScrollLines(3);
  panel.SetDisplaySize(570, 620);
  panel.show();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return panel.isVisible(); }));
  QScrollBar* v = panel.scrollBar(SB_VERT);
  QScrollBar* h = panel.scrollBar(SB_HORZ);
  const int page = panel.contents()->height();
  ASSERT_EQ(page, 260 - h->height());
  EXPECT_TRUE(v->isEnabled());
  EXPECT_EQ(v->maximum(), 620 - page) << "the largest position: display - page";
  EXPECT_EQ(v->pageStep(), page);
  const QPoint origin = edits[0]->pos();

  // One notch down scrolls 60.
  Wheel(panel, -120);
  EXPECT_EQ(v->value(), 60);
  EXPECT_EQ(edits[0]->pos(), origin - QPoint(0, 60));
  Wheel(panel, 120);
  EXPECT_EQ(v->value(), 0);
  EXPECT_EQ(edits[0]->pos(), origin);

  // With the page setting a notch is a page.
  panel.SetWheelScrollLines(WHEEL_PAGESCROLL);
  Wheel(panel, -120);
  EXPECT_EQ(v->value(), page);
  EXPECT_EQ(edits[0]->pos(), origin - QPoint(0, page));
  panel.SetWheelScrollLines(3);

  // The thumb dragged to the end: the last field fully in view.
  v->setSliderPosition(v->maximum());
  EXPECT_EQ(panel.helper().GetScrollPos().y, 620 - page);
  EXPECT_EQ(edits[0]->pos(), origin - QPoint(0, 620 - page));
  EXPECT_LE(edits.back()->geometry().bottom(), page);
  h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(panel.helper().GetScrollPos().x, 60);
  EXPECT_EQ(h->value(), 60);
  EXPECT_EQ(edits[0]->pos(), origin - QPoint(60, 620 - page));

  // A line step back up, then the screenshot half way.
  v->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(v->value(), 620 - 2 * page);
  ASSERT_FALSE(suitetest::SaveScreenshot("scroll_dialog", panel).empty());

  // The display shrinks below the window: no range, contents back at 0.
  panel.SetDisplaySize(300, 200);
  EXPECT_FALSE(v->isEnabled());
  EXPECT_FALSE(h->isEnabled());
  EXPECT_EQ(panel.helper().GetScrollPos(), (POINT{0, 0}));
  EXPECT_EQ(edits[0]->pos(), origin);
  Wheel(panel, -120);
  EXPECT_EQ(edits[0]->pos(), origin) << "nothing to scroll";
}
