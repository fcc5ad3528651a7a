// The evaluation time settings dialog offscreen, driven with clicks: an
// empty record opens at today and 0:00:00, OK at once keeps today twice and
// midnights; a refusal keeps the dialog open and the record untouched;
// Cancel leaves the caller's record; the optimiser's form.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include "settings/ui/order_time_dlgs.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

namespace {

// Uses the date format of the record, so the result can be compared with it directly.
QString Today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

// The click is handled before mouseClick returns, so the result and the record can be checked on
// the next line.
void ClickOk(CTimeSetDlg& dlg) { QTest::mouseClick(dlg.findChild<QPushButton*>("ok7601"), Qt::LeftButton); }

// All periods run from midnight to midnight here. They pass because a start at 0:00:00 is exempt
// from the rule that it must lie before the end.
TEST(TimeSettings, AnEmptyRecordOpensAtTodayAndOkKeepsItAtOnce) {
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  CTimeSetDlg dlg(TimeSettingsRecord{});
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "时间设置");
  EXPECT_EQ(dlg.DateEdit(7609)->date(), QDate::currentDate());
  EXPECT_EQ(dlg.DateEdit(7610)->date(), QDate::currentDate());
  // The pickers show one digit for the hour; the record checked below has two.
  for (int id = 7611; id <= 7620; ++id) EXPECT_EQ(dlg.TimeEdit(id)->text(), "0:00:00") << id;
  suitetest::SaveScreenshotIn("editor", "time_settings", dlg);
  ClickOk(dlg);
  EXPECT_TRUE(answers->messageBoxes.empty());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Record()[0], Today().toStdString());
  EXPECT_EQ(dlg.Record()[1], Today().toStdString());
  // Indexes 2 to 11 are the five pairs of start and end after the two dates.
  for (std::size_t i = 2; i < 12; ++i) EXPECT_EQ(dlg.Record()[i], "00:00:00") << i;
}

TEST(TimeSettings, TheRecordFillsThePickersAndARefusalKeepsTheDialogOpen) {
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  // Two dates, then pairs: trade at 2 and 3, filter 1 at 4 and 5, the empty filters 2 and 3 at 6
  // to 9, clean-out at 10 and 11.
  const TimeSettingsRecord given = {"2026-01-05", "2026-01-09", "09:00:00", "15:00:00", "10:15:00", "10:30:00",
                                    "",           "",           "",         "",         "14:55:00", "14:59:00"};
  CTimeSetDlg dlg(given);
  dlg.show();
  EXPECT_EQ(dlg.DateEdit(7609)->text(), "2026-01-05");
  EXPECT_EQ(dlg.DateEdit(7610)->text(), "2026-01-09");
  // Starts 7611-7615 and ends 7616-7620, period by period.
  EXPECT_EQ(dlg.TimeEdit(7611)->text(), "9:00:00");
  EXPECT_EQ(dlg.TimeEdit(7616)->text(), "15:00:00");
  EXPECT_EQ(dlg.TimeEdit(7612)->text(), "10:15:00");
  EXPECT_EQ(dlg.TimeEdit(7617)->text(), "10:30:00");
  EXPECT_EQ(dlg.TimeEdit(7613)->text(), "0:00:00");
  EXPECT_EQ(dlg.TimeEdit(7615)->text(), "14:55:00");
  EXPECT_EQ(dlg.TimeEdit(7620)->text(), "14:59:00");

  // A test date after today: its message, the dialog stays, the record as given.
  dlg.DateEdit(7610)->setDate(QDate::currentDate().addDays(1));
  ClickOk(dlg);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "测试日期有误！开始日期不能大于结束日期，且结束日期不能大于今天");
  EXPECT_EQ(answers->messageBoxes[0].caption, "温馨提示");
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.Record(), given);

  // Then the first failing period, filter 1 equal, hides the clear position's fault.
  dlg.DateEdit(7610)->setDate(QDate::currentDate());
  // Filter 1 now runs from 10:15:00 to 10:15:00 and the clean-out from 14:55:00 to 14:00:00. The
  // check goes through the periods in order and stops at the first, so only one more message
  // appears.
  dlg.TimeEdit(7617)->setTime(QTime(10, 15, 0));
  dlg.TimeEdit(7620)->setTime(QTime(14, 0, 0));
  ClickOk(dlg);
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes[1].text, "过滤时段1有误！开始时段必须小于结束时段");
  EXPECT_TRUE(dlg.isVisible());

  // Both periods have to be put right, as the clean-out would be refused next.
  dlg.TimeEdit(7617)->setTime(QTime(10, 30, 0));
  dlg.TimeEdit(7620)->setTime(QTime(15, 0, 0));
  ClickOk(dlg);
  EXPECT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Record()[1], Today().toStdString());
  EXPECT_EQ(dlg.Record()[5], "10:30:00");
  EXPECT_EQ(dlg.Record()[6], "00:00:00") << "an empty text comes back as midnight";
  EXPECT_EQ(dlg.Record()[11], "15:00:00");
}

TEST(TimeSettings, CancelLeavesTheCallersRecord) {
  // Only four texts are given; the other eight are empty strings.
  const TimeSettingsRecord given = {"2026-01-05", "2026-01-09", "09:00:00", "15:00:00"};
  CTimeSetDlg dlg(given);
  dlg.show();
  // A changed picker reaches the record only through OK, so Cancel has nothing to undo.
  dlg.TimeEdit(7611)->setTime(QTime(10, 0, 0));
  QTest::mouseClick(dlg.findChild<QPushButton*>("cancel7602"), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.Record(), given);
}

TEST(TimeSettings, TheOptimisersFormChecksOnlyTheDates) {
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  // The third argument selects the dates-only form, which has a message of its own for wrong
  // dates.
  CTimeSetDlg dlg(TimeSettingsRecord{}, nullptr, true);
  dlg.show();
  dlg.TimeEdit(7611)->setTime(QTime(15, 0, 0));  // a reversed period is not looked at
  // The start is now tomorrow and the end still today, so the order of the dates is wrong.
  dlg.DateEdit(7609)->setDate(QDate::currentDate().addDays(1));
  ClickOk(dlg);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "测试日期输入有误！");
  dlg.DateEdit(7609)->setDate(QDate::currentDate());
  ClickOk(dlg);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // The 15:00:00 set above is not kept: this form stores the two dates and leaves the ten period
  // texts empty.
  EXPECT_EQ(dlg.Record(), (TimeSettingsRecord{Today().toStdString(), Today().toStdString()}));
}

}  // namespace
