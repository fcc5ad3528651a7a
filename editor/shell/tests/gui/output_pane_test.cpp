// The build output pane docked at the bottom of a frame, driven as a user
// does: messages come in, a double click on one, the context menu's copy,
// clear and hide; message 1144 to a frame. Screenshot
// build/screenshots/editor/output_pane.png.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "../recording_target.h"
#include "context_menu.h"
#include "editor/shell/code_text_message.h"
#include "editor/shell/output_wnd.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

struct Frame {
  RecordingTarget target;
  QMainWindow window;
  COutputWnd* pane = nullptr;

  Frame() {
    window.setCentralWidget(new QPlainTextEdit(&window));
    pane = new COutputWnd(target, &window);
    window.addDockWidget(Qt::BottomDockWidgetArea, pane);
    window.resize(760, 360);
    window.show();
  }
  COutputList* List() const { return pane->List(); }
  std::string Text(int row, int column) const {
    const QTableWidgetItem* item = List()->item(row, column);
    return item ? item->text().toStdString() : std::string("<none>");
  }
  void DoubleClick(int row) {
    // A row's cell, or below the rows when there is none.
    const QTableWidgetItem* item = List()->item(row, 0);
    const QPoint at = item ? List()->visualItemRect(item).center() : QPoint(20, 10);
    // The press of the first click, then the second: a person's double click.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // Right click on the list and choose `caption`; false when the menu lacks it.
  bool Choose(const QString& caption) { return ChooseFromContextMenu(List(), QPoint(20, 10), caption); }
};

}  // namespace

TEST(OutputPane, ListsNewestFirstJumpsOnDoubleClickAndItsMenuCopiesClearsAndHides) {
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope(answers);
  Frame f;
  f.target.open["MaCross"] = 1234;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));

  EXPECT_EQ(f.pane->windowTitle(), QStringLiteral("输出"));
  ASSERT_EQ(f.pane->Tabs()->count(), 1);
  EXPECT_EQ(f.pane->Tabs()->tabText(0), QStringLiteral("生成"));
  EXPECT_EQ(f.pane->Tabs()->tabPosition(), QTabWidget::South);
  EXPECT_EQ(f.window.dockWidgetArea(f.pane), Qt::BottomDockWidgetArea);
  const std::pair<const char*, int> columns[] = {{"描述", 400}, {"行号", 50}, {"名称", 80}, {"类型", 80}};
  ASSERT_EQ(f.List()->columnCount(), 4);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(f.List()->horizontalHeaderItem(c)->text().toStdString(), columns[c].first);
    EXPECT_EQ(f.List()->columnWidth(c), columns[c].second) << c;
  }

  // Two messages: the second listed on top.
  f.pane->InsertRow({"变量 x 未定义", 3, "MaCross", 4});
  f.pane->InsertRow({"缺少分号", 1234, "MaCross", 4});
  ASSERT_EQ(f.List()->rowCount(), 2);
  EXPECT_EQ(f.Text(0, 0), "缺少分号");
  EXPECT_EQ(f.Text(1, 0), "变量 x 未定义");
  // The four-digit line number whole, in a column wide enough to show it.
  EXPECT_EQ(f.Text(0, 1), "1234");
  const QFontMetrics metrics(f.List()->font());
  EXPECT_LT(metrics.horizontalAdvance("1234") + 8, f.List()->columnWidth(1));
  EXPECT_EQ(f.Text(0, 2), "MaCross");
  EXPECT_EQ(f.Text(0, 3), "策略模型");

  // A build's report replaces them, top first as given.
  BuildReport report;
  report.rows = {{"缺少分号", 1234, "MaCross", 4},
                 {"函数 CROSSX 不存在", 1235, "MaCross", 4},
                 {"变量 ma5 未定义", 12, "Boll", 3}};
  f.pane->ShowReport(report);
  ASSERT_EQ(f.List()->rowCount(), 3);
  EXPECT_EQ(f.Text(0, 0), "缺少分号");
  EXPECT_EQ(f.Text(2, 3), "策略指标");
  suitetest::SaveScreenshotIn("editor", "output_pane", f.window);

  // Double clicks: the last line of an open strategy, a line beyond it, a strategy not open.
  f.DoubleClick(0);
  EXPECT_EQ(f.target.calls, (std::vector<std::string>{"goto MaCross 1234", "activate MaCross"}));
  f.target.calls.clear();
  f.DoubleClick(1);
  EXPECT_EQ(f.target.calls, (std::vector<std::string>{"activate MaCross"}));
  f.target.calls.clear();
  f.DoubleClick(2);
  EXPECT_EQ(f.target.calls, (std::vector<std::string>{"open Boll"}));

  // The menu: copy only says so, clear empties, hide hides the pane.
  ASSERT_TRUE(f.Choose("复制(&C)"));
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "复制输出");
  EXPECT_EQ(answers->messageBoxes[0].type, static_cast<unsigned>(MB_OK));
  EXPECT_EQ(f.List()->rowCount(), 3);
  const QStringList expected = {"复制(&C)", "清除(&C)", "", "隐藏(&H)"};
  QStringList captions;
  for (QAction* action : f.List()->ContextMenu()->actions()) captions << action->text();
  EXPECT_EQ(captions, expected);

  ASSERT_TRUE(f.Choose("清除(&C)"));
  EXPECT_EQ(f.List()->rowCount(), 0);
  EXPECT_EQ(f.pane->Rows().Count(), 0);
  f.DoubleClick(0);  // nothing left to click
  EXPECT_EQ(f.target.calls.size(), 1u);

  ASSERT_TRUE(f.pane->isVisible());
  ASSERT_TRUE(f.Choose("隐藏(&H)"));
  EXPECT_FALSE(f.pane->isVisible());
  EXPECT_EQ(answers->messageBoxes.size(), 1u);
}

TEST(OutputPane, InsertCodeTextTravelsAsACopyToTheFrame) {
  QObject frame;
  std::vector<std::string> inserted;
  bool viewActive = true;
  WindowBus::Instance().Attach(&frame, [&](const WindowMessage& message) {
    return Shell_OnInsertCodeText(message, [&](const std::string& text) {
      if (viewActive) inserted.push_back(text);
      return viewActive;
    });
  });
  std::string text = "CROSS(C, MA(C, 5))";
  ASSERT_TRUE(WindowBus::Instance().Post(&frame, Shell_InsertCodeTextMessage(text)));
  text = "HHV(H, 20)";  // the sender reuses its text before the frame handles the first
  ASSERT_TRUE(WindowBus::Instance().Post(&frame, Shell_InsertCodeTextMessage(text)));
  text.clear();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return inserted.size() == 2; }));
  EXPECT_EQ(inserted, (std::vector<std::string>{"CROSS(C, MA(C, 5))", "HHV(H, 20)"}));

  EXPECT_EQ(WindowBus::Instance().Send(&frame, Shell_InsertCodeTextMessage("MA(C, 10)")), 0);
  viewActive = false;
  EXPECT_EQ(WindowBus::Instance().Send(&frame, Shell_InsertCodeTextMessage("MA(C, 20)")), -1);
  viewActive = true;
  EXPECT_EQ(WindowBus::Instance().Send(&frame, WindowMessage(WND_INSERT_CODE_TEXT)), -1);
  EXPECT_EQ(inserted.size(), 3u);
  WindowBus::Instance().Detach(&frame);
}
