// TimeStopDialogs (off screen) and the lists panel: the trading-time and
// stop-rule dialogs as a user fills them (pickers, radios, the typing filter,
// Escape and Enter, the messages), and the six lists with rows from the
// generator. Screenshots in build/screenshots/stratforge/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include <memory>
#include <string>
#include <vector>

#include "condition_lists_panel.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

using AUTO_CREAT_INDICATOR::AutoCreatIndicator;
using AUTO_CREAT_INDICATOR::ConditionEntry;

namespace {

// Drives the two dialogs through their numeric control ids and reads m_result after OnOK, while a
// recording answerer takes the message boxes, so that refusals can be counted. The panel test
// replaces both dialogs with callbacks and checks the rows that the lists show. Expected times are
// built as the start of the current day plus seconds: Today(10, 15, 0) is that start plus 36900. A
// time left at midnight is expected as 0 instead, not as the start of the day.
TimeValue Today(int h, int m, int s) { return Time_GetDayStart(Time_GetNow()) + h * 3600 + m * 60 + s; }

TEST(TimeStopDialogs, TheTradingTimeDialog) {
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  CPolicyTimeSetDlg dlg;
  // Mode and preset are set before show(); the pickers and the button caption are then expected to
  // reflect them.
  dlg.m_bModify = true;
  dlg.m_preset.noTradeEnd1 = Today(10, 0, 0);
  dlg.show();
  QApplication::processEvents();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "时间设置");
  EXPECT_EQ(dlg.Picker(8601)->time(), QTime(0, 0, 0));
  EXPECT_EQ(dlg.Picker(8602)->time(), QTime(10, 0, 0));
  EXPECT_EQ(dlg.findChild<QPushButton*>("button1")->text().toStdString(), "修改");
  // 09:00:00 to 00:00:00 in row 1: refused, the dialog stays.
  dlg.Picker(8601)->setTime(QTime(9, 0, 0));
  dlg.Picker(8602)->setTime(QTime(0, 0, 0));
  QTest::keyClick(&dlg, Qt::Key_Return);
  // The count runs on through the whole test, across all three dialogs, because they share one
  // answerer.
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "不交易时段设置有误！");
  EXPECT_TRUE(dlg.isVisible());
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_TRUE(dlg.isVisible()) << "Escape is swallowed";
  suitetest::SaveScreenshotIn("stratforge", "time_settings", dlg);
  // Row 1 fixed, the same fault in row 4 alone.
  dlg.Picker(8601)->setTime(QTime(0, 0, 0));
  dlg.Picker(8602)->setTime(QTime(10, 15, 0));
  // The fourth pair now begins at 15:00 and ends at 14:55. With the first pair valid, the message
  // must name the clearing time, which shows that the later rows are checked too.
  dlg.Picker(8607)->setTime(QTime(15, 0, 0));
  dlg.Picker(8608)->setTime(QTime(14, 55, 0));
  dlg.OnOK();
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes[1].text, "清仓时间设置有误！");
  dlg.Picker(8607)->setTime(QTime(14, 55, 0));
  dlg.Picker(8608)->setTime(QTime(15, 0, 0));
  dlg.OnOK();
  // Still two messages: the corrected times were accepted without a further prompt.
  EXPECT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // A picker at 00:00:00 yields 0, while the end of the same row yields a full time value. Code
  // that reads the result must treat 0 as a value of its own and not as a moment of today.
  EXPECT_EQ(dlg.m_result.noTradeBegin1, 0);
  EXPECT_EQ(dlg.m_result.noTradeEnd1, Today(10, 15, 0));
  EXPECT_EQ(dlg.m_result.clearEnd1, Today(15, 0, 0));
  // Untouched: every value 0.
  CPolicyTimeSetDlg plain;
  plain.show();
  plain.OnOK();
  EXPECT_EQ(plain.result(), QDialog::Accepted);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(plain.m_result.At(i), 0) << i;
  // A stored begin that is no time: shown as it is, refused until replaced.
  CPolicyTimeSetDlg stored;
  stored.m_bModify = true;
  stored.m_preset.unparsed[0] = "9点";
  stored.m_preset.noTradeEnd1 = Today(10, 0, 0);
  stored.show();
  QApplication::processEvents();
  EXPECT_EQ(stored.Picker(8601)->text().toStdString(), "9点");
  stored.OnOK();
  ASSERT_EQ(answers->messageBoxes.size(), 3u);
  EXPECT_EQ(answers->messageBoxes[2].text, "不交易时段设置有误！");
  EXPECT_TRUE(stored.isVisible());
  // Setting a time replaces the stored text, and 09:00 to 10:00 is then a valid row, so the next
  // OnOK accepts.
  stored.Picker(8601)->setTime(QTime(9, 0, 0));
  stored.OnOK();
  EXPECT_EQ(stored.result(), QDialog::Accepted);
  EXPECT_EQ(stored.m_result.noTradeBegin1, Today(9, 0, 0));
}

TEST(TimeStopDialogs, TheStopRuleDialog) {
  auto answers = std::make_shared<RecordingAnswerer>();
  // The answerer outlives the inner block, so the message count covers every attempt on the first
  // dialog.
  ScopedPromptAnswerer scoped{answers};
  {
    CProfitLossSetDlg dlg;
    dlg.show();
    QApplication::processEvents();
    EXPECT_TRUE(dlg.Radio(8667)->isChecked());
    EXPECT_TRUE(dlg.Edit(8657)->isEnabled());
    EXPECT_FALSE(dlg.Edit(8653)->isEnabled());
    QTest::keyClick(&dlg, Qt::Key_Return);
    ASSERT_EQ(answers->messageBoxes.size(), 1u);
    EXPECT_EQ(answers->messageBoxes[0].text, "您还未设置止盈止损！");
    EXPECT_TRUE(dlg.isVisible());
    // The typing filter: a digit into "0" replaces it, one point, no sign.
    QTest::keyClicks(dlg.Edit(8657), "5.-.a2");
    // Traced key by key: 5 replaces the initial 0, the point gives "5.", the minus sign, the
    // second point and the letter are dropped, and 2 completes "5.2".
    EXPECT_EQ(dlg.Edit(8657)->text().toStdString(), "5.2");
    // 梯级平仓: step 0 refused, step 3 start 5 taken.
    QTest::mouseClick(dlg.Radio(8668), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(dlg.Edit(8659)->isEnabled());
    EXPECT_TRUE(dlg.Edit(8669)->isEnabled());
    EXPECT_FALSE(dlg.Edit(8657)->isEnabled());
    // Only the start is filled in here; the step is still untouched, so this OnOK must add the
    // second message.
    dlg.Edit(8669)->setText("5");
    dlg.OnOK();
    EXPECT_EQ(answers->messageBoxes.size(), 2u);
    dlg.Edit(8659)->setText("-3");
    dlg.OnOK();
    EXPECT_EQ(answers->messageBoxes.size(), 3u) << "a negative step is no rule";
    dlg.Edit(8659)->setText("3");
    dlg.OnOK();
    EXPECT_EQ(answers->messageBoxes.size(), 3u);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_result.nStepSize, 3);
    EXPECT_EQ(dlg.m_result.nStepStartTicks, 5);
    EXPECT_EQ(dlg.m_result.strUnit, "跳");
    EXPECT_EQ(dlg.m_result.strBasis, "按一手计算");
  }
  CProfitLossSetDlg dlg;
  dlg.m_bModify = true;
  dlg.m_preset.nFixedLoss = 8;
  dlg.show();
  QApplication::processEvents();
  EXPECT_TRUE(dlg.Radio(8666)->isChecked());
  EXPECT_EQ(dlg.Edit(8655)->text().toStdString(), "8");
  // Exactly one of the five edits may be enabled, the one that belongs to the radio chosen from
  // the preset: a fixed loss of 8 selects 8666 and opens 8655.
  for (const int id : {8653, 8655, 8657, 8659, 8669}) EXPECT_EQ(dlg.Edit(id)->isEnabled(), id == 8655) << id;
  EXPECT_EQ(dlg.findChild<QPushButton*>("button1")->text().toStdString(), "修改");
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_TRUE(dlg.isVisible());
  suitetest::SaveScreenshotIn("stratforge", "stop_rules", dlg);
}

TEST(TimeStopDialogs, TheListsPanel) {
  // Declared before the host: the panel is deleted with its parent, and so goes before the
  // generator it was given.
  AutoCreatIndicator gen("nobody");
  QWidget host;
  host.resize(760, 420);
  std::vector<GeneratorCommand> sent;
  // Takes the place of the window's command road. Every command is recorded, but only clearing the
  // time list changes the generator; the others just return 0.
  auto* panel = new CDlgPreviewCondition(&host, [&](const GeneratorCommand& c) {
    sent.push_back(c);
    if (c.code == kGenClearList && c.text == "时间设置") gen.ClearTimeFilter();
    return 0;
  }, gen);
  panel->setGeometry(0, 0, 760, 420);
  PolicyTimeSetting answer;
  answer.noTradeEnd2 = Today(10, 15, 0);
  answer.clearBegin1 = Today(14, 55, 0);
  answer.clearEnd1 = Today(15, 0, 0);
  bool modified = false;
  // Both callbacks return true at once, as an accepted dialog would, so the clicks below run
  // through without a modal window. The first also keeps the modify flag for the check at the end.
  panel->SetDialogs(
      [&](const PolicyTimeSetting&, bool modify, PolicyTimeSetting& r) {
        modified = modify;
        r = answer;
        return true;
      },
      [](const ProfitLossSetting&, bool, ProfitLossSetting& r) {
        r = {"跳", "按一手计算", 10, 0, 0, 0, 0};
        return true;
      });
  host.show();
  QTest::mouseClick(panel->Control(1000), Qt::LeftButton);
  QTest::mouseClick(panel->Control(1001), Qt::LeftButton);
  ConditionEntry e;
  // This goes straight to the generator, past the panel, so the panel has to be refreshed before
  // list 0 is read.
  gen.AddCondition("开多条件", "MACD 平滑异同移动平均线(12,26,9)", "DIF上穿DEA", e);
  panel->RefreshList(2);
  QApplication::processEvents();
  CListCtrlPopupMenu* time = panel->List(4);
  // Two of the ranges in the answer are filled, and each gives one row. The range with only an end
  // set still counts and shows its begin as 00:00:00; ranges with both ends 0 give no row.
  ASSERT_EQ(time->rowCount(), 2);
  EXPECT_EQ(time->item(0, 1)->text().toStdString(), "[不交易时段]00:00:00至10:15:00");
  EXPECT_EQ(time->item(1, 1)->text().toStdString(), "[清仓时间]14:55:00至15:00:00");
  EXPECT_EQ(time->item(1, 0)->text().toStdString(), "2");
  EXPECT_EQ(panel->List(5)->item(0, 1)->text().toStdString(), "固定止盈 10 跳 (按一手计算)");
  EXPECT_EQ(panel->List(0)->rowCount(), 1);
  EXPECT_FALSE(panel->Control(1009)->isVisible());
  EXPECT_TRUE(panel->Control(1000)->isVisible());
  EXPECT_TRUE(panel->Control(1001)->isVisible());
  suitetest::SaveScreenshotIn("stratforge", "condition_lists", host);
  // Again: modify mode, the list emptied through the window first.
  QTest::mouseClick(panel->Control(1000), Qt::LeftButton);
  EXPECT_TRUE(modified);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().code, kGenClearList);
  // The same answer was given twice, yet there are two rows and not four, since the clear command
  // emptied the filter.
  EXPECT_EQ(time->rowCount(), 2);
  // The time list's menu holds 修改; a condition list's none.
  EXPECT_EQ(time->Menu(), 134);
  EXPECT_EQ(panel->List(0)->Menu(), 136);
}

}  // namespace
