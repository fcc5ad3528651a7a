// Driving the rows "交易设置" of the replay and evaluation builds in gui tests.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <QTimeEdit>

namespace setuptest {

// Ticks "交易时段" (its pickers off until then) and sets the window from..to.
inline void TickTradeWindow(QWidget& dialog, QTime from, QTime to) {
  auto* time1 = dialog.findChild<QTimeEdit*>("time1");
  auto* time2 = dialog.findChild<QTimeEdit*>("time2");
  ASSERT_TRUE(time1 && time2);
  EXPECT_FALSE(time1->isEnabled());
  QTest::mouseClick(dialog.findChild<QCheckBox*>("checkTime"), Qt::LeftButton);
  ASSERT_TRUE(time1->isEnabled());
  time1->setTime(from);
  time2->setTime(to);
}

}  // namespace setuptest
