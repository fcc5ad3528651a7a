// The system function pane docked beside a code view, driven as a user
// does: the categories, expand and collapse from the menu, a function's
// description, copy, and double-clicks that insert prototypes through the
// main window's message 1144. Screenshot build/screenshots/editor/system_functions.png.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>
#include <set>

#include "context_menu.h"
#include "editor/shell/code_text_message.h"
#include "editor/shell/system_func_wnd.h"
#include "foundation/ui_events.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

const char* const kCategories[] = {"变量类型", "K线数据", "指标函数", "即时行情", "策略交易", "策略状态",
                                   "策略性能", "商品属性", "金融统计", "绘图函数", "颜色函数", "数学函数",
                                   "时间函数", "字符串函数", "数组函数", "其他函数"};

// The installation's list with one row of a category the pane does not know.
SysFuncList ShippedRows() {
  SysFuncList rows;
  EXPECT_TRUE(SysFunc_LoadFuncList(rows, std::string(FORMULA_LIB_DIR) + "/sysfunc.json"));
  rows.push_back({"未知分类", "Numeric", "HiddenFunction", "()", "不显示"});
  return rows;
}

struct Frame {
  QMainWindow window;
  QPlainTextEdit* code = nullptr;
  CSystemFuncPropertiesWnd* pane = nullptr;

  Frame() {
    code = new QPlainTextEdit(&window);
    window.setCentralWidget(code);
    // The main frame's part: message 1144 inserts at the active view's caret.
    WindowBus::Instance().Attach(&window, [this](const WindowMessage& message) {
      return Shell_OnInsertCodeText(message, [this](const std::string& text) {
        code->insertPlainText(QString::fromStdString(text));
        return true;
      });
    });
    WindowBus::Instance().SetNamed("main", &window);
    pane = new CSystemFuncPropertiesWnd(&window);
    window.addDockWidget(Qt::RightDockWidgetArea, pane);
    window.resize(900, 560);
    window.resizeDocks({pane}, {430}, Qt::Horizontal);
    window.show();
  }
  SysFuncPropGridCtrl* Grid() const { return pane->Grid(); }
  QTreeWidgetItem* Group(int i) const { return Grid()->topLevelItem(i); }
  QTreeWidgetItem* Find(const QString& name) const {
    const auto found = Grid()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
  }
  QPoint NameAt(QTreeWidgetItem* item) const {
    Grid()->scrollToItem(item);
    const QRect rect = Grid()->visualItemRect(item);
    return QPoint(rect.left() + Grid()->indentation() + 12, rect.center().y());
  }
  void DoubleClick(QTreeWidgetItem* item) {
    const QPoint at = NameAt(item);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // Right click on `item` and choose `caption`; false when the menu lacks it.
  bool Choose(QTreeWidgetItem* item, const QString& caption) {
    return ChooseFromContextMenu(Grid(), NameAt(item), caption);
  }
  int Expanded() const {
    int n = 0;
    for (int i = 0; i < Grid()->topLevelItemCount(); ++i) n += Group(i)->isExpanded();
    return n;
  }
};

TEST(SystemFunctionPane, CategoriesDescriptionsCopyAndInsertion) {
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope(answers);
  const SysFuncList rows = ShippedRows();
  SysFunc_PublishFuncList(rows);
  Frame f;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
  EXPECT_TRUE(answers->messageBoxes.empty());

  // Sixteen groups in order, all collapsed; a K线数据 row under the second.
  EXPECT_EQ(f.pane->windowTitle(), QStringLiteral("系统函数"));
  ASSERT_EQ(f.Grid()->topLevelItemCount(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(f.Group(i)->text(0).toStdString(), kCategories[i]);
  EXPECT_EQ(f.Expanded(), 0);
  QTreeWidgetItem* close = f.Find("Close");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->parent(), f.Group(1));
  EXPECT_EQ(close->text(1).toStdString(), "返回当前或之前某根K线的收盘价");
  EXPECT_EQ(f.Find("HiddenFunction"), nullptr);

  ASSERT_TRUE(f.Choose(f.Group(0), "全部展开"));
  EXPECT_EQ(f.Expanded(), 16);
  QStringList captions;
  for (QAction* action : f.Grid()->ContextMenu()->actions()) captions << action->text();
  EXPECT_EQ(captions, (QStringList{"复制代码", "全部展开", "全部收起"}));
  ASSERT_TRUE(f.Choose(f.Group(3), "全部收起"));
  EXPECT_EQ(f.Expanded(), 0);

  // Open K线数据 and pick Close: its description below the grid.
  f.DoubleClick(f.Group(1));
  EXPECT_TRUE(f.Group(1)->isExpanded());
  EXPECT_EQ(f.code->toPlainText(), "") << "a category only toggles";
  QTest::mouseClick(f.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, f.NameAt(close));
  const std::string description = "功能：\n返回当前或之前某根K线的收盘价\n语法：\nNumeric Close(Numeric offset)";
  EXPECT_EQ(f.pane->DescriptionArea()->toPlainText().toStdString(), description);
  const QFontMetrics metrics(f.pane->DescriptionArea()->font());
  EXPECT_GE(f.pane->DescriptionArea()->height(), 7 * metrics.lineSpacing());
  EXPECT_LT(f.pane->DescriptionArea()->height(), 8 * metrics.lineSpacing() + 12);
  // The longest name fits its column.
  EXPECT_GE(f.Grid()->columnWidth(0),
            QFontMetrics(f.Grid()->font()).horizontalAdvance("MilliSecondFromDateTime") + f.Grid()->indentation());
  suitetest::SaveScreenshotIn("editor", "system_functions", f.window);

  ASSERT_TRUE(f.Choose(close, "复制代码"));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), description);
  QGuiApplication::clipboard()->setText("untouched");
  ASSERT_TRUE(f.Choose(f.Group(1), "复制代码"));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "untouched") << "a category has no code";

  // Double-clicks on two names: both prototypes arrive, in order.
  f.DoubleClick(close);
  QTreeWidgetItem* open = f.Find("Open");
  ASSERT_NE(open, nullptr);
  f.DoubleClick(open);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return f.code->toPlainText().contains("Open"); }));
  EXPECT_EQ(f.code->toPlainText().toStdString(), "Numeric Close(Numeric offset);Numeric Open(Numeric offset);");
  EXPECT_TRUE(f.Group(1)->isExpanded());

  // The answer of "get_system_func": every function shown, category by category.
  std::vector<std::string> expected;
  for (const char* category : kCategories)
    for (const SysFuncRow& row : rows)
      if (row.func_type == category) expected.push_back(row.func_name);
  std::vector<std::string> names;
  UiEvent_Emit(names, "get_system_func");
  EXPECT_EQ(names, expected);
  EXPECT_GT(names.size(), 140u);

  // The list gone: a double-click on a name says so and inserts nothing.
  SysFunc_ClearFuncList();
  f.DoubleClick(close);
  QTest::qWait(50);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "系统函数读取出错！");
  EXPECT_EQ(f.code->toPlainText().count("Close"), 1);
  WindowBus::Instance().Detach(&f.window);
}

TEST(SystemFunctionPane, AnEmptyListShowsSixteenEmptyGroupsAndSaysSo) {
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope(answers);
  SysFunc_ClearFuncList();
  Frame f;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "系统函数读取出错！");
  ASSERT_EQ(f.Grid()->topLevelItemCount(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(f.Group(i)->childCount(), 0);
  std::vector<std::string> names;
  UiEvent_Emit(names, "get_system_func");
  EXPECT_TRUE(names.empty());
  WindowBus::Instance().Detach(&f.window);
}

}  // namespace
