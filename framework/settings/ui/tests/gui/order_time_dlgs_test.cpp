// The two time settings dialogs offscreen: the automatic one refuses with the
// first failing check's message and stays, and keeps the record of a passing
// 确定; the semi-automatic one closes on either button and keeps nothing.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include "settings/ui/order_time_dlgs.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

TEST(OrderTimeSettings, TheAutomaticDialogKeepsOnlyAPassingRecord) {
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  COrderAutoSetDlg dlg;
  dlg.show();
  EXPECT_TRUE(dlg.FixedRadio()->isChecked());
  EXPECT_EQ(dlg.TimeEdit(7611)->text(), "0:00:00");
  EXPECT_EQ(dlg.TimeEdit(7620)->text(), "0:00:00");
  EXPECT_EQ(dlg.DateEdit(7609)->date(), QDate::currentDate());
  dlg.TimeEdit(7611)->setTime(QTime(9, 0, 0));
  dlg.TimeEdit(7616)->setTime(QTime(15, 0, 0));
  // Lots 0 (the edit's start): refused, the dialog stays and keeps nothing.
  QTest::mouseClick(dlg.findChild<QPushButton*>("ok7601"), Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "开仓手数不能为0！");
  EXPECT_EQ(answers->messageBoxes[0].caption, "温馨提示");
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.Result().positionMode, "");
  dlg.LotsEdit()->setText("3");
  QTest::mouseClick(dlg.findChild<QPushButton*>("ok7601"), Qt::LeftButton);
  EXPECT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Result().tradeStart, "09:00:00");
  EXPECT_EQ(dlg.Result().tradeEnd, "15:00:00");
  EXPECT_EQ(dlg.Result().positionMode, "固定手数");
  EXPECT_EQ(dlg.Result().lots, 3);
  EXPECT_EQ(dlg.Result().testStart, QDate::currentDate().toString("yyyy-MM-dd").toStdString());
  // The arrows keep the lots within 0 to 1000.
  dlg.LotsEdit()->setText("1000");
  dlg.LotsEdit()->stepBy(1);
  EXPECT_EQ(dlg.LotsEdit()->text(), "1000");
}

TEST(OrderTimeSettings, TheSemiAutomaticDialogClosesOnEitherButton) {
  for (const char* button : {"ok7501", "cancel7502"}) {
    COrderSemiSetDlg dlg;
    dlg.show();
    // Whatever the pickers show: an end before its start is not checked.
    dlg.findChild<QTimeEdit*>("time7505")->setTime(QTime(10, 0, 0));
    QTest::mouseClick(dlg.findChild<QPushButton*>(button), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible()) << button;
    EXPECT_EQ(dlg.result(), std::string(button) == "ok7501" ? QDialog::Accepted : QDialog::Rejected);
  }
}
