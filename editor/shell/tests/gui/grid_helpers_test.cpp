// The callback grid, its check cell, the callback button and the grid table
// helpers, driven with the mouse. Screenshot build/screenshots/editor/grid_helpers.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "editor/shell/grid_helpers.h"
#include "testing/gui_test.h"

namespace {

namespace grid = Utils2::GridCtrlHelper;

class GridHelpers : public ::testing::Test {
 protected:
  GridHelpers() {
    window.resize(420, 260);
    grid::InitGrid(g, &window, QRect(0, 0, 420, 200));
    grid::SetVirtualMode(g, false);
    grid::BindTable(g, &table);
    grid::SetRowCount(g, static_cast<int>(table.size()));
    grid::SetColumnCount(g, 3);
    grid::SetColumnWidths(g, {60, 200, 120});
    for (int row = 0; row < static_cast<int>(table.size()); ++row) grid::SetRowTexts(g, row, table[row]);
    grid::RefreshFromTable(g);
    const auto record = [this](const char* what) {
      return [this, what] {
        calls.push_back(what);
        selectedAtCall.push_back(!g->selectedItems().isEmpty());
      };
    };
    g->m_fnBeforeLButtonDown = record("before press");
    g->m_fnLButtonDown = record("press");
    g->m_fnBeforeDblClk = record("before double");
    g->m_fnDblClk = record("double");
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // The centre of a cell (row 0 the header).
  QPoint At(int row, int column) {
    if (row == 0) {
      QHeaderView* h = g->horizontalHeader();
      return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    }
    return g->visualRect(g->model()->index(row - 1, column)).center();
  }
  void SendDoubleClick(QPoint at) {
    QMouseEvent e(QEvent::MouseButtonDblClick, at, g->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(g->viewport(), &e);
  }

  QWidget window;
  CCbGridCtrl* g = new CCbGridCtrl;
  GridTable table{{"序号", "策略名称", "更新时间"},
                  {"1", "双均线", "2025-01-02"},
                  {"2", "MaCross", "2025-03-04"},
                  {"3", "布林带突破", "2025-05-06"}};
  std::vector<std::string> calls;
  std::vector<bool> selectedAtCall;
};

TEST_F(GridHelpers, PressesAndDoubleClicksCallTheOwnerAroundTheGrid) {
  EXPECT_EQ(g->m_clickedCell, (GridCellId{-1, -1}));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, At(2, 1));
  EXPECT_EQ(g->m_clickedCell, (GridCellId{2, 1}));
  EXPECT_EQ(calls, (std::vector<std::string>{"before press", "press"}));
  // The selection is the grid's by the time the owner hears of the press.
  EXPECT_EQ(selectedAtCall, (std::vector<bool>{false, true}));
  // A double click after a press elsewhere: the press's cell.
  SendDoubleClick(At(3, 2));
  EXPECT_EQ(g->m_clickedCell, (GridCellId{2, 1}));
  EXPECT_EQ(calls, (std::vector<std::string>{"before press", "press", "before double", "double"}));
  // The fixed row counts as row 0.
  QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, At(0, 2));
  EXPECT_EQ(g->m_clickedCell, (GridCellId{0, 2}));
  // Below the rows: outside every cell, and both press call-backs still come.
  calls.clear();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, g->viewport()->height() - 5));
  EXPECT_EQ(g->m_clickedCell, (GridCellId{-1, -1}));
  EXPECT_EQ(calls, (std::vector<std::string>{"before press", "press"}));
  // As a dialog shows them: a marked row and a button below the grid.
  grid::SetColumnCount(g, 4);
  grid::SetRowTexts(g, 0, {"序号", "策略名称", "更新时间", "选择"});
  g->setColumnWidth(3, 40);
  g->SetCellType<CCbGridCellCheck>(1, 3);
  static_cast<CCbGridCellCheck*>(g->item(1, 3))->SetCheck(true);
  g->SetCellType<CCbGridCellCheck>(0, 3);
  auto* button = new CMFCCbButton("使用模板", &window);
  button->setGeometry(300, 215, 100, 30);
  button->show();
  suitetest::SaveScreenshotIn("editor", "grid_helpers", window);
}

TEST_F(GridHelpers, ARightPressCallsItsCallBackAndSetsTheRightButtonState) {
  EXPECT_FALSE(g->RightButtonDown());
  QTest::mousePress(g->viewport(), Qt::RightButton, Qt::NoModifier, At(1, 1));
  EXPECT_TRUE(g->RightButtonDown());  // also with no call-back
  int rights = 0;
  g->m_fnRButtonDown = [&rights] { ++rights; };
  QTest::mousePress(g->viewport(), Qt::RightButton, Qt::NoModifier, At(2, 1));
  EXPECT_EQ(rights, 1);
  EXPECT_EQ(g->m_clickedCell, (GridCellId{-1, -1}));  // only left presses are kept
}

TEST_F(GridHelpers, RowTextsGrowTheGridToExactlyTheRow) {
  EXPECT_EQ(grid::GetRowCount(g), 4);
  EXPECT_EQ(grid::GetCellText(g, 0, 1), "策略名称");
  EXPECT_EQ(grid::GetCellText(g, 2, 1), "MaCross");
  grid::SetRowTexts(g, 7, {"7", "海龟", "2025-07-08", "no fourth column"});
  EXPECT_EQ(grid::GetRowCount(g), 8);
  EXPECT_EQ(grid::GetCellText(g, 7, 1), "海龟");
  EXPECT_EQ(grid::GetCellText(g, 6, 1), "");
  grid::SetRowTexts(g, 9, {});
  EXPECT_EQ(grid::GetRowCount(g), 10);
  grid::SetRowTexts(g, 2, {"2"});  // inside the rows: no growing
  EXPECT_EQ(grid::GetRowCount(g), 10);
  // In virtual mode the owner supplies the texts: only the growing happens.
  CGridCtrl virtualGrid;
  grid::InitGrid(&virtualGrid, nullptr, QRect());
  grid::SetColumnCount(&virtualGrid, 2);
  grid::SetRowTexts(&virtualGrid, 3, {"a", "b"});
  EXPECT_EQ(grid::GetRowCount(&virtualGrid), 4);
  EXPECT_EQ(grid::GetCellText(&virtualGrid, 3, 0), "");
}

TEST_F(GridHelpers, ColumnWidthsSetOnlyTheColumnsThereAreAndMinusOneLeavesOne) {
  grid::SetColumnWidths(g, {70, -1, 90, 100, 110});
  EXPECT_EQ(g->columnCount(), 3);
  EXPECT_EQ(g->columnWidth(0), 70);
  EXPECT_EQ(g->columnWidth(1), 200);
  EXPECT_EQ(g->columnWidth(2), 90);
  // By display position: the column moved to the front gets the first width.
  g->horizontalHeader()->moveSection(2, 0);
  grid::SetColumnWidths(g, {33});
  EXPECT_EQ(g->columnWidth(2), 33);
  EXPECT_EQ(g->columnWidth(0), 70);
}

TEST_F(GridHelpers, TheBoundTableSizesTheGridAndGoesWithIt) {
  GridTable empty;
  grid::BindTable(g, &empty);
  grid::RefreshFromTable(g);
  EXPECT_EQ(grid::GetRowCount(g), 0);
  EXPECT_EQ(g->columnCount(), 0);
  GridTable two{{"a", "b"}, {"1", "2"}, {"3", "4"}};
  grid::BindTable(g, &two);  // replaces the binding
  int models = 0;
  for (QObject* child : g->children()) models += dynamic_cast<GridTableModel*>(child) != nullptr;
  EXPECT_EQ(models, 1);
  g->SetFixedRowCount(1);
  grid::RefreshFromTable(g);
  EXPECT_EQ(grid::GetRowCount(g), 3);
  EXPECT_EQ(g->columnCount(), 2);
  // Bound to no table, or not bound: nothing changes.
  grid::BindTable(g, nullptr);
  grid::RefreshFromTable(g);
  EXPECT_EQ(grid::GetRowCount(g), 3);
  CGridCtrl unbound;
  unbound.setRowCount(5);
  grid::RefreshFromTable(&unbound);
  EXPECT_EQ(unbound.rowCount(), 5);
  // The binding belongs to its grid: it goes with it.
  auto* other = new CGridCtrl;
  grid::BindTable(other, &two);
  QPointer<QObject> model;
  for (QObject* child : other->children())
    if (dynamic_cast<GridTableModel*>(child)) model = child;
  ASSERT_TRUE(model);
  delete other;
  EXPECT_TRUE(model.isNull());
  // A null grid: null back, nothing done.
  EXPECT_EQ(grid::InitGrid(nullptr, &window, QRect()), nullptr);
  EXPECT_EQ(grid::BindTable(nullptr, &two), nullptr);
  EXPECT_EQ(grid::RefreshFromTable(nullptr), nullptr);
  EXPECT_EQ(grid::SetRowTexts(nullptr, 1, {"x"}), nullptr);
  EXPECT_EQ(grid::SetColumnWidths(nullptr, {1}), nullptr);
}

TEST_F(GridHelpers, TheCheckCellTogglesOnItsBoxAndAlwaysCallsBack) {
  ASSERT_TRUE(g->SetCellType<CCbGridCellCheck>(0, 0));
  auto* box = static_cast<CCbGridCellCheck*>(g->item(0, 0));
  int clicks = 0;
  box->m_fnOnClick = [&clicks] { ++clicks; };
  const QRect cell = g->visualItemRect(box);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, CCbGridCellCheck::CheckBoxRect(cell).center());
  EXPECT_TRUE(box->GetCheck());
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 2, cell.top() + 2));
  EXPECT_TRUE(box->GetCheck());  // beside the box: no toggle
  EXPECT_EQ(clicks, 2);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, CCbGridCellCheck::CheckBoxRect(cell).center());
  EXPECT_FALSE(box->GetCheck());
  EXPECT_EQ(clicks, 3);
}

TEST(GridHelpersButton, TheButtonCallsItsImplsCallBack) {
  CMFCCbButton button("保存");
  QTest::mouseClick(&button, Qt::LeftButton);  // empty: nothing happens
  int clicks = 0;
  button.GetImpl().m_fnOnClick = [&clicks] { ++clicks; };
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
