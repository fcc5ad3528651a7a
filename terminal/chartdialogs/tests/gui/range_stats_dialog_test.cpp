// The range statistics dialog with a record.
#include <gtest/gtest.h>

#include "chartdialogs/range_stats_dlg.h"
#include "testing/gui_test.h"

namespace {

// Fills the range statistics dialog from one record and compares its boxes and count labels with
// literal texts. A second dialog, given a null record, must leave its first box empty.
TEST(RangeStatsDialog, BoxesShowTheRecord) {
  SelRectStat s;
  s.startTime = 1767229200;  // 2026-01-01 09:00:00 exchange time
  s.endTime = 1767243600;
  s.barCount = 1;
  s.risingCount = 1;
  s.firstOpen = 3500;
  s.lastClose = 3535;
  s.highest = 3560;
  s.lowest = 3490;
  s.volumeSum = 12345.0;
  s.firstInterest = 100000;
  s.lastInterest = 98000;
  s.averageClose = 3520;
  CKlineRectCalDlg empty;
  empty.SetStat(nullptr);
  EXPECT_TRUE(empty.Box(0)->text().isEmpty());
  CKlineRectCalDlg dlg;
  dlg.SetStat(&s);
  EXPECT_EQ(dlg.windowTitle().toStdString(), "区间统计");
  // The change is 3535 - 3500 = 35, or 1.00% of the first open; the span is 3560 - 3490 = 70, or
  // 2.00% of that same open. Interest falls by 2000 from 100000, hence -2.00%.
  const char* boxes[] = {"2026-01-01 09:00:00", "2026-01-01 13:00:00", "3500", "3560", "3490", "3535", "12345",
                         "-2000 / -2.00%", "3520", "35 / 1.00%", "70 / 2.00%"};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(dlg.Box(i)->text().toStdString(), boxes[i]) << i;
    EXPECT_TRUE(dlg.Box(i)->isReadOnly());
  }
  const char* counts[] = {"周期 1个", "阳线 1个", "阴线 0个", "平盘 0个"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.CountText(i)->text().toStdString(), counts[i]);
  dlg.show();
  suitetest::SaveScreenshot("range_stats", dlg);
}

}  // namespace
