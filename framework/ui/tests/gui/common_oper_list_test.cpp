// The operation list: columns, reversed rows, what a click records.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "ui/common_oper_list.h"
#include "testing/gui_test.h"

namespace {

std::vector<std::string> RowTexts(const CCommonOperList& list, int row) {
  std::vector<std::string> out;
  for (int c = 0; c < list.columnCount(); ++c) {
    const QTableWidgetItem* it = list.item(row, c);
    out.push_back(it ? it->text().toStdString() : "<none>");
  }
  return out;
}

// The point is in viewport coordinates, the same as those of rowViewportPosition, so callers can
// compute a row's place without adding the header or the frame.
void ClickAt(CCommonOperList& list, QPoint at) {
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

TEST(CommonOperList, WidthsMustMatchTheHeaders) {
  CCommonOperList list;
  list.SetColumnWidths({80, 80});
  // Two widths for three headers: the call returns -1 and the list stays without columns and rows,
  // not half filled.
  EXPECT_EQ(list.SetListData({"a", "b", "c"}, {{"1", "2", "3"}}), -1);
  EXPECT_EQ(list.columnCount(), 0);
  EXPECT_EQ(list.rowCount(), 0);
}

TEST(CommonOperList, RowsShownLastFirstAndClicksRecorded) {
  CCommonOperList list;
  list.resize(520, 200);
  const std::vector<std::string> headers{"服务器名称", "IP", "ping值", "网络状态", "负载", "选用"};
  list.SetColumnWidths({120, 110, 60, 80, 60, 60});
  // The last row has two values for six columns, which is accepted; the missing four become empty
  // cells.
  ASSERT_EQ(list.SetListData(headers, {{"r1", "10.0.0.1", "12", "良好", "30%", ""},
                                       {"r2", "10.0.0.2", "40", "一般", "70%", "是"},
                                       {"r3", "10.0.0.3"}}),
            0);
  ASSERT_EQ(list.rowCount(), 3);
  // The rows are shown in reverse: the data's third row is row 0, its first is row 2.
  EXPECT_EQ(RowTexts(list, 0), (std::vector<std::string>{"r3", "10.0.0.3", "", "", "", ""}));
  EXPECT_EQ(RowTexts(list, 1)[0], "r2");
  EXPECT_EQ(RowTexts(list, 2)[0], "r1");
  EXPECT_EQ(list.columnWidth(0), 120);
  EXPECT_EQ(list.item(0, 1)->textAlignment(), int(Qt::AlignCenter));
  EXPECT_TRUE(list.horizontalHeader()->isHidden());
  EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list.palette().color(QPalette::Text), QColor(255, 255, 255));

  int clicks = 0;
  list.SetClickHandler([&] { ++clicks; });
  list.show();
  // x 30 lies in the first column, which is 120 wide, and y is the middle of row 1. That row shows
  // "r2", the second row of the data, and the recorded index is the one shown.
  ClickAt(list, QPoint(30, list.rowViewportPosition(1) + list.rowHeight(1) / 2));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(list.ClickedRow(), 1);
  EXPECT_EQ(list.ClickedFirstText(), "r2");
  EXPECT_EQ(list.ClickedRowTexts(), (std::vector<std::string>{"r2", "10.0.0.2", "40", "一般", "70%", "是"}));
  EXPECT_EQ(list.currentRow(), 1);

  QPalette dark = list.palette();
  dark.setColor(QPalette::Base, QColor(24, 28, 40));  // the owner's background
  list.setPalette(dark);
  EXPECT_FALSE(suitetest::SaveScreenshot("common_oper_list", list).empty());

  ClickAt(list, QPoint(30, list.rowViewportPosition(2) + list.rowHeight(2) + 20));  // below the rows
  // A click on the empty area still calls the handler. What it records then is row -1, an empty
  // first text and one empty text for each of the six columns, so nothing of the earlier click
  // remains.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(list.ClickedRow(), -1);
  EXPECT_EQ(list.ClickedFirstText(), "");
  EXPECT_EQ(list.ClickedRowTexts(), std::vector<std::string>(6, ""));

  // New rows replace the old ones under the same six columns, so a row of one value is filled up
  // with five empty cells.
  list.FillRows({{"only"}});
  EXPECT_EQ(list.rowCount(), 1);
  EXPECT_EQ(RowTexts(list, 0), (std::vector<std::string>{"only", "", "", "", "", ""}));
}
