// The drawing tool box driven through its buttons and boxes.
#include <gtest/gtest.h>

#include <QTest>

#include "chartdialogs/tool_box_dlg.h"
#include "gui_fixture.h"
#include "testing/gui_test.h"

namespace {

// Clicks the tool box's buttons and edits its boxes, then reads the results in three places: the
// messages the fixture's main window recorded, the current drawing pen, and the prompts the
// recorder answered. Tool codes reach the main window as posted messages, so a test has to let the
// event loop run before it trusts Codes(). Box() goes through Open, so calling it again shows the
// existing dialog instead of making another.
class ToolBox : public ::testing::Test, public ChartDialogFixture {
 protected:
  CQRXToolBoxDlg* Box() { return CQRXToolBoxDlg::Open(main.get()); }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const WindowMessage& m : received)
      if (m.message == WND_TOOLBOX_TOOL) codes.push_back(static_cast<int>(m.code));
    return codes;
  }
};

TEST_F(ToolBox, ButtonsPostTheirCodesToTheMainWindow) {
  CopyToolBitmaps();
  CQRXToolBoxDlg* box = Box();
  // Codes do not rise with the ids in the last two rows: 10403 gives 20 while 10400 gives 24.
  // Clicking in this order makes the expected codes ascend.
  const struct { int id, code; } rows[] = {{10000, 0}, {10304, 19}, {10403, 20}, {10503, 21}, {10500, 22},
                                           {10501, 23}, {10400, 24}, {10401, 25}, {10502, 26}, {10402, 27}};
  std::vector<int> expected;
  for (const auto& r : rows) {
    QTest::mouseClick(box->ToolButton(r.id), Qt::LeftButton);
    expected.push_back(r.code);
  }
  // Wait for the count first; the comparison that follows then checks values and order of arrival.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return Codes().size() == expected.size(); }));
  EXPECT_EQ(Codes(), expected);
  EXPECT_FALSE(box->ToolButton(10000)->icon().isNull());
  EXPECT_EQ(box->ToolButton(10402)->toolTip().toStdString(), "平多做空信号");
  EXPECT_EQ(box->windowTitle().toStdString(), "工具箱");
  suitetest::SaveScreenshot("tool_box", *box);
}

TEST_F(ToolBox, SparesAreDisabledAndSayTheyAreNotThere) {
  CQRXToolBoxDlg* box = Box();
  EXPECT_FALSE(box->ToolButton(10404)->isEnabled());
  EXPECT_FALSE(box->ToolButton(10504)->isEnabled());
  box->OnToolButton(10404);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "功能待装！");
  // Delivers whatever was posted, so that an unwanted code would show up; without this the empty
  // check would prove nothing.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Codes().empty());
}

TEST_F(ToolBox, PenStartsWhiteOnePixelSolidAndFollowsTheBoxes) {
  // Differs from the default in all three fields, so the next check shows that opening the box
  // resets the pen.
  DrawingPen_Store({0x123456, 4, 2});
  CQRXToolBoxDlg* box = Box();
  EXPECT_EQ(DrawingPen_Current(), (DrawingPen{0xFFFFFF, 1, 0}));
  box->WidthBox()->setCurrentText("3");
  box->StyleBox()->setCurrentText("虚线");
  EXPECT_EQ(DrawingPen_Current(), (DrawingPen{0xFFFFFF, 3, 2}));
  box->StyleBox()->setCurrentText("实线");
  EXPECT_EQ(DrawingPen_Current(), (DrawingPen{0xFFFFFF, 3, 0}));
}

TEST_F(ToolBox, CancelledColourKeepsColourAndButton) {
  CQRXToolBoxDlg* box = Box();
  const QString look = box->ColorButton()->styleSheet();
  // No colour answer has been set yet, so this prompt counts as cancelled.
  QTest::mouseClick(box->ColorButton(), Qt::LeftButton);
  ASSERT_EQ(answers->colorRequests.size(), 1u);
  EXPECT_EQ(answers->colorRequests[0], 0xFFFFFFu);
  EXPECT_EQ(box->Pen().color, 0xFFFFFFu);
  EXPECT_EQ(box->ColorButton()->styleSheet(), look);
  answers->colorAnswer = 0x0000FF;  // red in the Windows byte order
  QTest::mouseClick(box->ColorButton(), Qt::LeftButton);
  EXPECT_EQ(DrawingPen_Current().color, 0x0000FFu);
  // 0x0000FF keeps red in its low byte, while a style sheet writes red first; a missed swap would
  // give #0000ff.
  EXPECT_TRUE(box->ColorButton()->styleSheet().contains("#ff0000"));
}

TEST_F(ToolBox, RestoringTheMainWindowShowsItOnlyWhenLeftOpen) {
  CQRXToolBoxDlg* box = Box();
  EXPECT_EQ(CQRXToolBoxDlg::Open(main.get()), box);  // one per process
  box->close();
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(CQRXToolBoxDlg::Instance(), box);  // hidden, not destroyed
  CQRXToolBoxDlg::OnMainWindowRestored();
  EXPECT_FALSE(box->isVisible());
  // Opening again undoes the earlier close, so after the plain hide() below the box still counts
  // as open and comes back.
  Box();
  box->hide();  // what minimising the main window does to its tool windows
  CQRXToolBoxDlg::OnMainWindowRestored();
  EXPECT_TRUE(box->isVisible());
}

TEST_F(ToolBox, MissingBitmapLeavesAWorkingButton) {
  CQRXToolBoxDlg* box = Box();  // the throw-away installation has no bitmaps
  EXPECT_TRUE(box->ToolButton(10000)->icon().isNull());
  QTest::mouseClick(box->ToolButton(10102), Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !Codes().empty(); }));
  EXPECT_EQ(Codes(), std::vector<int>{7});
}

}  // namespace
