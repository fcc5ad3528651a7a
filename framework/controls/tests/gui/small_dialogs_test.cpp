// The text input of a chart remark, the cycle button panel and the drag-line bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "chart/chart_style.h"
#include "controls/public_rules.h"
#include "controls/small_dialogs.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "platform/installdir.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

using gdi::RGB;

namespace {

// The chart's text colour for the length of a test.
struct TextColour {
  // The initialiser list saves the shared colour before the body overwrites it. The object has to
  // exist before a dialog is constructed, since the dialog takes its text colour from this style.
  explicit TextColour(gdi::COLORREF colour) : saved(Graph_Style().m_text1) { Graph_Style().m_text1 = colour; }
  // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
  // later tests find the old colour.
  ~TextColour() { Graph_Style().m_text1 = saved; }
  gdi::COLORREF saved;
};

}  // namespace

// Font and colour are stored in the dialog as soon as the chooser is confirmed, while text and
// border are taken only on OK. Cancelling the dialog therefore drops the typed text but keeps the
// chosen font.
TEST(SmallDialogs, InputTextCancelledKeepsNothingButAChosenFont) {
  TextColour colour(RGB(0, 200, 255));
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope(answers);
  gdi::Font chosen;
  chosen.face = "黑体";
  chosen.height = 20;
  chosen.weight = gdi::FW_BOLD;
  // The answer is placed before the button is clicked, since the chooser request is answered from
  // it during the click.
  answers->fontAnswer = FontChoice{chosen, RGB(255, 80, 80)};

  CInputTextDlg dlg;
  EXPECT_EQ(dlg.m_clrText, RGB(0, 200, 255));
  EXPECT_EQ(dlg.m_logFont.face, "宋体");
  EXPECT_EQ(dlg.m_logFont.height, 0);
  EXPECT_FALSE(dlg.m_bBorder);
  // The box starts checked although m_bBorder is still false: the member does not mirror the box
  // until OK is pressed.
  EXPECT_TRUE(dlg.BorderCheck()->isChecked());
  dlg.show();
  dlg.TextEdit()->setPlainText("压力位");
  QTest::mouseClick(dlg.FontButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.m_logFont, chosen);
  EXPECT_EQ(dlg.m_clrText, RGB(255, 80, 80));

  // The chooser opens with the chart's text colour every time, not the last choice.
  answers->fontAnswer.reset();  // cancelled: nothing changes
  QTest::mouseClick(dlg.FontButton(), Qt::LeftButton);
  ASSERT_EQ(answers->fontRequests.size(), 2u);
  EXPECT_EQ(answers->fontRequests[0].color, RGB(0, 200, 255));
  EXPECT_EQ(answers->fontRequests[0].font.face, "宋体");
  EXPECT_EQ(answers->fontRequests[1].color, RGB(0, 200, 255));
  // Unlike the colour, the font carries over, so the second request already holds the choice made
  // in the first.
  EXPECT_EQ(answers->fontRequests[1].font, chosen);
  EXPECT_EQ(dlg.m_logFont, chosen);
  EXPECT_EQ(dlg.m_clrText, RGB(255, 80, 80));

  QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(dlg.m_strText, "");
  EXPECT_FALSE(dlg.m_bBorder);
  EXPECT_EQ(dlg.m_logFont, chosen);
}

TEST(SmallDialogs, InputTextOkTakesTextAndBorder) {
  // Both values are needed: true differs from the member's initial false, and false differs from
  // the box's initial checked state.
  for (bool border : {true, false}) {
    CInputTextDlg dlg;
    dlg.show();
    dlg.TextEdit()->setFocus();
    QTest::keyClicks(dlg.TextEdit(), "line");
    QTest::keyClick(dlg.TextEdit(), Qt::Key_Return);  // the edit takes Enter as a line break
    QTest::keyClicks(dlg.TextEdit(), "two");
    // Still being visible shows that Return did not press a default button and close the dialog.
    EXPECT_TRUE(dlg.isVisible());
    dlg.BorderCheck()->setChecked(border);
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strText, "line\ntwo");
    EXPECT_EQ(dlg.m_bBorder, border);
  }
}

// The panel is a single shared object. A button click is translated from button id to value and
// reaches the window registered as "main" as a command carrying that value.
TEST(SmallDialogs, CyclePanelButtonsAndClicks) {
  // The override outlives this test, so it is reset on the last line.
  plat::SetProgramDirOverride(suitetest::BuiltSuiteDir());
  QWidget main;
  main.setWindowTitle("main");
  main.resize(400, 300);
  std::vector<WindowMessage> seen;
  WindowBus::Instance().Attach(&main, [&](const WindowMessage& m) {
    seen.push_back(m);
    return 0;
  });
  // The panel gets no pointer to this window; the name on the bus connects the two, so it is
  // registered before the click.
  WindowBus::Instance().SetNamed("main", &main);
  main.show();

  CInterfaceDlg& panel = CInterfaceDlg::Instance({4005, 4006, 4007, 4008}, nullptr);
  EXPECT_EQ(&panel, CInterfaceDlg::Existing());
  EXPECT_EQ(&CInterfaceDlg::Instance({4005, 4006, 4007, 4008}, nullptr), &panel);  // one panel
  ASSERT_TRUE(panel.Create());
  ASSERT_TRUE(panel.Create());  // made once
  EXPECT_EQ(panel.m_nCount, 4);
  ASSERT_EQ(panel.m_vecButtons.size(), 4u);
  // Ids count up from 1000 in the order of the values, so the third button has id 1002 and stands
  // for 4007.
  const std::map<int, int> ids{{1000, 4005}, {1001, 4006}, {1002, 4007}, {1003, 4008}};
  EXPECT_EQ(panel.m_mapIdToValue, ids);
  for (int i = 0; i < 4; ++i) {
    // Buttons are 38 high at a step of 48, which leaves a gap of 10: the third one starts at 10 +
    // 2 * 48 = 106.
    EXPECT_EQ(panel.m_vecButtons[static_cast<std::size_t>(i)]->geometry(), QRect(10, 10 + 48 * i, 38, 38));
    EXPECT_FALSE(panel.m_vecButtons[static_cast<std::size_t>(i)]->icon().isNull());
  }

  QCursor::setPos(500, 400);
  // The pointer moves asynchronously, and MoveToCursor works from its current position, so the
  // test waits until it has arrived.
  ASSERT_TRUE(suitetest::WaitForGui([] { return QCursor::pos() == QPoint(500, 400); }));
  panel.MoveToCursor();
  // The panel opens 30 left of and 30 below the pointer: (500, 400) gives (470, 430).
  EXPECT_EQ(panel.pos(), QPoint(470, 430));
  EXPECT_EQ(panel.size(), QSize(63, 230));
  panel.ShowNoActivate();
  panel.activateWindow();  // another window active before the click
  ASSERT_TRUE(suitetest::WaitForGui([&] { return panel.isActiveWindow(); }));

  QTest::mouseClick(panel.m_vecButtons[2], Qt::LeftButton);
  // The command may arrive after the click has returned, so it is awaited before the count is
  // checked.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !seen.empty(); }));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, WND_MAIN_COMMAND);
  EXPECT_EQ(seen[0].code, 4007);
  EXPECT_TRUE(suitetest::WaitForGui([&] { return main.isActiveWindow(); }));
  EXPECT_FALSE(suitetest::SaveScreenshot("cycle_panel", panel).empty());

  // A new construction replaces the entries.
  CInterfaceDlg::Instance({4006}, nullptr);
  // The old reference still names the same object; only its entries went from four to one.
  EXPECT_EQ(panel.m_nCount, 1);
  EXPECT_EQ(panel.m_vecValues, std::vector<int>{4006});
  panel.hide();
  // The handler refers to the local seen, so it is detached before that vector goes away.
  WindowBus::Instance().Detach(&main);
  plat::SetProgramDirOverride("");
}

// The bar takes its left edge and width from the owner and its vertical position from the pointer,
// in screen coordinates.
TEST(SmallDialogs, EdgeBarFollowsTheMouseAcrossItsOwner) {
  QWidget owner;
  owner.setGeometry(100, 80, 420, 260);
  owner.setAutoFillBackground(true);
  QPalette p = owner.palette();
  p.setColor(QPalette::Window, QColor(24, 27, 34));
  owner.setPalette(p);
  owner.show();
  CEdgeDlg bar(&owner);
  // The pointer is placed first because ShowBar reads its height; 210 lies inside the owner, which
  // was asked to span 80 to 340.
  QCursor::setPos(300, 210);
  ASSERT_TRUE(suitetest::WaitForGui([] { return QCursor::pos() == QPoint(300, 210); }));
  bar.ShowBar(true);
  // The window system may put the owner somewhere other than requested, so the expected left edge
  // is read back.
  const QPoint origin = owner.mapToGlobal(QPoint(0, 0));
  EXPECT_TRUE(bar.isVisible());
  EXPECT_EQ(bar.geometry(), QRect(origin.x(), 210, 420, 2));
  EXPECT_EQ(bar.grab().toImage().pixelColor(10, 1), QColor(236, 233, 217));

  // Owner with the bar where it stands, for the eye.
  QImage shot = owner.grab().toImage();
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&shot);
    // The bar's geometry is in screen coordinates, so subtracting the owner's origin gives its
    // place in the owner's picture.
    painter.drawImage(bar.geometry().topLeft() - origin, bar.grab().toImage());
  }
  EXPECT_FALSE(suitetest::SaveScreenshot("edge_bar", shot).empty());
  bar.ShowBar(false);
  EXPECT_FALSE(bar.isVisible());
}

TEST(SmallDialogs, InputTextScreenshot) {
  CInputTextDlg dlg;
  // Two lines of text show the edit with a line break in it.
  dlg.TextEdit()->setPlainText("压力位 4012\n突破后加仓");
  dlg.show();
  EXPECT_FALSE(suitetest::SaveScreenshot("input_text", dlg).empty());
}
