// The recent-strategies list as the open dialog shows it: rows checked by
// their boxes and removed, a selection and a double click. Screenshot
// build/screenshots/editor/recent_list.png.
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "editor/shell/recent_list.h"
#include "testing/gui_test.h"

namespace {

namespace grid = Utils2::GridCtrlHelper;

class RecentList : public ::testing::Test {
 protected:
  RecentList() {
    list.SetRowsProvider([] { return RecentRows::MakeRows({"双均线", "MaCross", "布林带突破", "KDJ金叉", "海龟"}); });
    list.SetOnRowsDeleted([this](const std::vector<std::string>& names) { deleted.push_back(names); });
    list.SetOnDblClk([this] {
      const std::string name = list.GetSelectedName();
      if (!name.empty()) opened.push_back(name);
    });
    list.resize(464, 286);
    EXPECT_TRUE(list.Create(nullptr));
    list.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
  }
  CCbGridCtrl& Grid() { return list.Grid(); }
  // The centre of a cell of a data row (row from 1).
  QPoint Cell(int row, int column) { return Grid().visualRect(Grid().model()->index(row - 1, column)).center(); }
  void ClickBox(int row) { QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier, Cell(row, 0)); }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> texts;
    for (int row = 1; row < grid::GetRowCount(&Grid()); ++row) texts.push_back(grid::GetCellText(&Grid(), row, column));
    return texts;
  }

  CDlgRecentOpenedList list;
  std::vector<std::vector<std::string>> deleted;
  std::vector<std::string> opened;
};

TEST_F(RecentList, RemovingCheckedRowsKeepsTheOthersWithTheirNumbers) {
  EXPECT_EQ(Grid().columnWidth(0), 40);
  EXPECT_EQ(Grid().columnWidth(1), 40);
  EXPECT_EQ(Grid().columnWidth(2), 280);
  EXPECT_EQ(Grid().geometry(), list.rect());
  EXPECT_EQ(grid::GetCellText(&Grid(), 0, 1), "序号");
  ClickBox(2);
  ClickBox(3);
  ClickBox(5);
  ClickBox(5);  // a second click takes the mark off again
  EXPECT_EQ(list.GetCheckedNames(), (std::vector<std::string>{"MaCross", "布林带突破"}));
  suitetest::SaveScreenshotIn("editor", "recent_list", list);

  EXPECT_EQ(list.RemoveCheckedRows(), 0);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0], (std::vector<std::string>{"MaCross", "布林带突破"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "4", "5"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"双均线", "KDJ金叉", "海龟"}));
  EXPECT_TRUE(list.GetCheckedNames().empty());

  // Nothing checked: the call-back hears an empty list, the rows stay.
  EXPECT_EQ(list.RemoveCheckedRows(), 0);
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_TRUE(deleted[1].empty());
  EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "4", "5"}));
  // The boxes are new and still work.
  ClickBox(1);
  EXPECT_EQ(list.GetCheckedNames(), (std::vector<std::string>{"双均线"}));
}

TEST_F(RecentList, CheckAllAndByName) {
  list.CheckAll(true);
  EXPECT_EQ(list.GetCheckedNames().size(), 5u);
  list.CheckAll(false);
  list.CheckRowsByName("海龟");
  EXPECT_EQ(list.GetCheckedNames(), (std::vector<std::string>{"海龟"}));
  EXPECT_TRUE(static_cast<CCbGridCellCheck*>(Grid().item(4, 0))->GetCheck());
}

TEST_F(RecentList, OnlyASelectedNameOpensOnDoubleClick) {
  QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier, Cell(3, 0));  // the check column
  EXPECT_EQ(list.GetSelectedName(), "");
  EXPECT_TRUE(opened.empty());
  QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier, Cell(3, 1));  // the number
  EXPECT_EQ(list.GetSelectedName(), "布林带突破");
  QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier, Cell(4, 2));
  EXPECT_EQ(opened, (std::vector<std::string>{"布林带突破", "KDJ金叉"}));
  // The header row never names a strategy.
  EXPECT_EQ(list.Rows().GetSelectedName(0, 2), "");
  EXPECT_EQ(list.Rows().GetSelectedName(4, 2), "KDJ金叉");
}

TEST(RecentListCreate, RowsWithoutTheHeaderRowShowNothing) {
  CDlgRecentOpenedList list;
  list.SetRowsProvider([] { return GridTable{}; });
  EXPECT_FALSE(list.Create(nullptr));
  CDlgRecentOpenedList noProvider;
  EXPECT_FALSE(noProvider.Create(nullptr));
}

}  // namespace
