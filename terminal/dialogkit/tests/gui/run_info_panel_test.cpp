// The run-information panel and the library's small windows on screen
// (RunInfoPanel): the timer's rows and label, presses in the lists, the
// splitter after a resize and a drag, the keys that do not close it, and
// the price-type picker filling its owner's field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "controls/grid_bases.h"
#include "dialogkit/load_cfg_dlg.h"
#include "dialogkit/select_price_dlg.h"
#include "dialogkit/ud_edge_ctrl.h"
#include "testing/gui_test.h"

namespace {

// Delivers the event at once, so its effect can be checked right after the call. The global point
// is mapped to the target on each call because the splitter moves while it is dragged, which
// changes its local coordinates. The button is the one that changed and held is the state
// afterwards: left and left for a press, none and left for a move, left and none for a release.
void SendMouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Each test gets a new panel, already exposed, because the mouse and geometry tests need real
// positions. If the wait fails in SetUp, the test body is not run.
class RunInfoPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  }
  CLoadCfgDlg panel;
};

TEST_F(RunInfoPanelTest, EmptyRowsShowOnlyTheHeaders) {
  // The tick is called directly, so the test need not wait for the timer.
  panel.OnTimerTick();
  EXPECT_EQ(panel.LeftList()->rowCount(), 0);
  EXPECT_EQ(panel.RightList()->rowCount(), 0);
  EXPECT_EQ(panel.LeftList()->horizontalHeaderItem(2)->text(), "策略信息");
  EXPECT_EQ(panel.RightList()->horizontalHeaderItem(0)->text(), "序号");
  EXPECT_EQ(panel.windowTitle(), "策略运行信息");
}

// The two vectors follow different rules. The left rows are read on each tick, while the right
// rows are read only when m_bDetailChanged is set, and the tick then resets it. Code that replaces
// the detail rows must therefore set the flag again each time, or the list keeps its old contents.
TEST_F(RunInfoPanelTest, TheRightListWaitsForTheChangedFlag) {
  panel.m_vecAllRows = {{"1", "09:01", "开仓"}, {"2", "09:05", "加仓"}};
  panel.m_vecDetailRows = {{"1", "09:01", "开仓"}};
  panel.OnTimerTick();
  EXPECT_EQ(panel.LeftList()->rowCount(), 2) << "the left list follows every tick";
  EXPECT_EQ(panel.RightList()->rowCount(), 0) << "not marked changed";
  panel.m_bDetailChanged = true;
  panel.OnTimerTick();
  EXPECT_EQ(panel.RightList()->rowCount(), 1);
  EXPECT_EQ(panel.RightList()->item(0, 2)->text(), "开仓");
  EXPECT_FALSE(panel.m_bDetailChanged) << "the panel clears the flag";
  panel.m_vecDetailRows.clear();
  panel.OnTimerTick();
  EXPECT_EQ(panel.RightList()->rowCount(), 1) << "replaced without the flag: the old count stays";
}

// The name works as a slot for one value: a tick moves it to the label and empties it, and a
// second write before the tick replaces the first. Since empty means "nothing new", writing an
// empty string does not clear the label.
TEST_F(RunInfoPanelTest, TheLastNameWrittenBeforeATickIsShownAndTheMemberEmptied) {
  panel.m_strStrategyName = "双均线";
  panel.m_strStrategyName = "海龟交易";
  panel.OnTimerTick();
  EXPECT_EQ(panel.StrategyLabel()->text(), "当前策略：海龟交易");
  EXPECT_TRUE(panel.m_strStrategyName.empty());
  panel.OnTimerTick();
  EXPECT_EQ(panel.StrategyLabel()->text(), "当前策略：海龟交易") << "an empty member keeps the label";
}

// Clicked rows are counted with the header as row 0, so the data rows start at 1 and model row 1
// is reported as 2.
TEST_F(RunInfoPanelTest, PressesInTheLeftListSetTheClickedRow) {
  panel.m_vecAllRows = {{"1", "09:01", "开仓"}, {"2", "09:05", "加仓"}};
  panel.m_vecDetailRows = panel.m_vecAllRows;
  panel.m_bDetailChanged = true;
  panel.OnTimerTick();
  CNoteListEx* left = panel.LeftList();
  QHeaderView* header = left->horizontalHeader();
  // Ten pixels into the section keeps the press off its border, where a header starts resizing a
  // column.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(1) + 10, 5));
  EXPECT_EQ(panel.m_nClickedRow, 0) << "the header row";
  QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, left->visualRect(left->model()->index(1, 2)).center());
  EXPECT_EQ(panel.m_nClickedRow, 2);
  // With 0 taken by the header, -1 stands for no row, so a press wrongly recorded below would show
  // up as a change.
  panel.m_nClickedRow = -1;
  // Five pixels above the bottom edge is blank only while the list is taller than its two rows.
  QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, QPoint(20, left->viewport()->height() - 5));
  EXPECT_EQ(panel.m_nClickedRow, -1) << "below the rows: no cell";
  CNoteListEx* right = panel.RightList();
  // The right list was filled by the flagged tick above, so this press hits a real cell.
  QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, right->visualRect(right->model()->index(0, 1)).center());
  EXPECT_EQ(panel.m_nClickedRow, -1) << "the right list records nothing";
  QTest::mouseClick(panel.ShowAllButton(), Qt::LeftButton);
  EXPECT_TRUE(panel.m_bShowAll);
}

// The splitter takes half of the change, rounded down: 101 / 2 gives 50. The other 51 pixels come
// off the part to its right.
TEST_F(RunInfoPanelTest, NarrowingBy101PixelsMovesTheSplitter50Left) {
  const int before = panel.Splitter()->x();
  const int leftWidth = panel.LeftWidth();
  panel.resize(panel.width() - 101, panel.height());
  EXPECT_EQ(panel.LeftWidth(), leftWidth - 50);
  EXPECT_EQ(panel.Splitter()->x(), before - 50);
  // QRect::right() is x + width - 1, so 1 is added to get the true edge. The list and the button
  // both keep 10 pixels from the panel's side.
  EXPECT_EQ(panel.RightList()->geometry().right() + 1, panel.width() - 10);
  EXPECT_EQ(panel.ShowAllButton()->geometry().right() + 1, panel.width() - 10);
}

// A QDialog normally accepts or rejects on these keys. Return is the main key and Enter the one on
// the keypad, so both are pressed.
TEST_F(RunInfoPanelTest, EnterAndEscapeDoNotCloseIt) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(&panel, key);
    EXPECT_TRUE(panel.isVisible()) << key;
  }
}

TEST_F(RunInfoPanelTest, TheSplitterDragStops150PixelsFromEitherSide) {
  CUDAdjustEdgeCtrl* edge = panel.Splitter();
  // The limits are measured in global coordinates from the window with its frame, not from the
  // client area.
  const QRect frame = panel.frameGeometry();
  // The left width follows the distance from the press point. With a press at 400 and a width of
  // 390, a move to 150 gives 390 + (150 - 400) = 140.
  const QPoint start = edge->mapToGlobal(edge->rect().center());
  const int leftWidth = panel.LeftWidth();
  SendMouse(edge, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(edge->IsDragging());
  EXPECT_FALSE(edge->IsEdgeShown()) << "hidden while dragged";
  // To 150 pixels inside the left side: allowed; one pixel further: no step.
  const QPoint limit(frame.left() + 150, start.y());
  SendMouse(edge, QEvent::MouseMove, limit, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(panel.LeftWidth(), leftWidth + (limit.x() - start.x()));
  ASSERT_NE(panel.DragLine(), nullptr);
  EXPECT_TRUE(panel.DragLine()->isVisible());
  SendMouse(edge, QEvent::MouseMove, QPoint(limit.x() - 1, start.y()), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(panel.LeftWidth(), leftWidth + (limit.x() - start.x())) << "closer than 150: the edge stays";
  // Built from left plus width, because QRect::right() would put the limit one pixel too far left.
  const QPoint right(frame.left() + frame.width() - 150, start.y());
  SendMouse(edge, QEvent::MouseMove, right, Qt::NoButton, Qt::LeftButton);
  const int atRight = panel.LeftWidth();
  EXPECT_EQ(atRight, leftWidth + (right.x() - start.x()));
  // The step past the right limit is ignored as on the left, and the width of the last allowed
  // move stays.
  SendMouse(edge, QEvent::MouseMove, QPoint(right.x() + 1, start.y()), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(panel.LeftWidth(), atRight);
  SendMouse(edge, QEvent::MouseButtonRelease, right, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(edge->IsEdgeShown());
  EXPECT_FALSE(panel.DragLine()->isVisible());
  // The release lays the panel out with the new width (a queued lay-out).
  ASSERT_TRUE(suitetest::WaitForGui([&] { return panel.LeftList()->width() == atRight; }));
  // Read after the wait, since the moves change LeftWidth at once but the list and the splitter
  // get their final places only in the lay-out after the release.
  EXPECT_EQ(edge->x(), atRight + 10);
}

// The same press, move and release that drag the panel's own splitter have no effect here: the
// control's text decides whether it reacts.
TEST_F(RunInfoPanelTest, AnEdgeOfAnotherTextIgnoresTheMouse) {
  // Declared in the body, so it is destroyed before the panel and removes itself from its parent;
  // the panel does not delete it a second time.
  CUDAdjustEdgeCtrl other("ClientEdge", &panel);
  other.SetOrientation(1);
  other.setGeometry(300, 100, 5, 100);
  other.show();
  const QPoint start = other.mapToGlobal(other.rect().center());
  SendMouse(&other, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  SendMouse(&other, QEvent::MouseMove, start + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
  SendMouse(&other, QEvent::MouseButtonRelease, start + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(other.IsDragging());
  EXPECT_EQ(other.x(), 300);
  EXPECT_TRUE(other.IsEdgeShown());
}

TEST_F(RunInfoPanelTest, ScreenshotWithRows) {
  panel.m_vecAllRows = {{"1", "2025-03-03 09:01:00", "多头开仓 3500"}, {"2", "2025-03-03 09:15:00", "止损线上移 3488"}};
  // Only the second row goes to the details, so the picture shows two lists that differ.
  panel.m_vecDetailRows = {panel.m_vecAllRows[1]};
  panel.m_bDetailChanged = true;
  panel.m_strStrategyName = "双均线突破";
  panel.OnTimerTick();
  suitetest::SaveScreenshotIn("dialogkit", "run_info_panel", panel);
}

TEST(SelectPrice, TheLimitPriceFillsTheOrderPriceFieldAndHidesThePicker) {
  QWidget owner;
  owner.resize(300, 120);
  // The owner is the parent and deletes the field, so it must outlive the checks below.
  auto* field = new QLineEdit(&owner);
  field->setText("3500");
  auto* picker = new CSelectPriceDlg(&owner);
  // Ties the picker to the field it fills; done before the picker is shown and pressed.
  SelectPrice_AttachField(&owner, field, picker);
  owner.show();
  picker->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
  suitetest::SaveScreenshotIn("dialogkit", "price_picker", *picker);
  QTest::mouseClick(picker->LimitButton(), Qt::LeftButton);
  // The field starts at 3500, so the word can only come from the press. Waiting with the event
  // loop running also allows for a choice that is delivered later.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return field->text() == "涨跌停价"; }));
  EXPECT_EQ(picker->Word(), "涨跌停价");
  EXPECT_FALSE(picker->isVisible());
}

}  // namespace
