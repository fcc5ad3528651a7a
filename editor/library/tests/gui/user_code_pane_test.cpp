// The pane "用户代码" in a main window, against suitesrv's editor server:
// double-click and copy, the menus, delete, add and modify through the
// dialog with their server tasks, typing. Screenshot
// build/screenshots/editor/user_code.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

#include <filesystem>
#include <fstream>

#include "editor/shell/code_text_message.h"
#include "editor/shell/worker_pool.h"
#include "library/user_func_wnd.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace fs = std::filesystem;

namespace {

// Drives the pane with real Qt events and checks four outcomes: the tree, the store, the code view
// and the requests the local server counted. A double-click travels as a message over WindowBus
// into `code`; edits go through the store and the worker pool to the server. Members are destroyed
// in reverse order, so `window` and its child pane go before the host, pool and store they were
// built on; keep that order when adding a member.
struct UserCodePane : ::testing::Test {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  // Stands between `install` and `store` because initialisers run in declaration order: the path
  // needs the first and the database needs the path.
  std::string folder = install / "system/user/u1";
  CodeSegmentsManager store{folder + "/CodeSegments.db"};
  std::unique_ptr<worker_pool_t> pool = std::make_unique<worker_pool_t>();
  std::shared_ptr<CodeSyncService> sync;
  std::unique_ptr<CodeSegmentsHost> host;
  std::shared_ptr<RecordingAnswerer> prompts = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{prompts};
  QMainWindow window;
  QPlainTextEdit* code = nullptr;
  // Read by the bus handler at every message, so a test can close the view in the middle of its
  // run.
  bool viewOpen = true;
  // Null until Open(); afterwards a child of `window`, which deletes it.
  CUserFuncPropertiesWnd* pane = nullptr;

  void SetUp() override {
    install.write("config/sysset.json",
                  R"({"CodeLibraryServer":"127.0.0.1:)" + std::to_string(server.port("editor")) + "\"}");
    suitetest::TempDir noMarker;
    sync = std::make_shared<CodeSyncService>(store, EditorServiceUrls_Build(noMarker.path()), "u1", folder);
    host = std::make_unique<CodeSegmentsHost>(store, *pool, sync);
    host->SetOwner(&window);
    code = new QPlainTextEdit(&window);
    window.setCentralWidget(code);
    // The main frame's part: message 1144 into the active view, when one is open.
    WindowBus::Instance().Attach(&window, [this](const WindowMessage& message) {
      return Shell_OnInsertCodeText(message, [this](const std::string& text) {
        if (!viewOpen) return false;
        // insertPlainText leaves the cursor behind the new text, so successive double-clicks
        // append: "USER();" becomes "USER();USER();".
        code->insertPlainText(QString::fromStdString(text));
        return true;
      });
    });
    WindowBus::Instance().SetNamed("main", &window);
  }
  void TearDown() override {
    // The bus is a singleton that outlives the fixture, and its handler captures `this`; it has to
    // be detached before the members go.
    WindowBus::Instance().Detach(&window);
    // Stopped here, while store, sync and server still exist, because members are destroyed after
    // TearDown.
    pool->stop(std::chrono::milliseconds(10000));
  }
  // Not part of SetUp, because the pane reads the store and the cache file when it is built: a
  // test fills both first. The window must be exposed before mouse positions inside the tree mean
  // anything.
  void Open() {
    pane = new CUserFuncPropertiesWnd(*host, &window);
    window.addDockWidget(Qt::RightDockWidgetArea, pane);
    window.resize(900, 560);
    window.resizeDocks({pane}, {380}, Qt::Horizontal);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void WriteCache(const std::string& text) {
    fs::create_directories(folder);
    // The text goes out verbatim, so a test can pass "null" or "[]". The temporary stream is
    // closed at the end of this statement, which makes the file complete before the caller goes
    // on.
    std::ofstream(folder + "/commoncodecache.json", std::ios::binary | std::ios::trunc) << text;
  }
  QTreeWidget* Grid() { return pane->Grid(); }
  // Finds a row by the text of column 0. An empty title gives the group row itself; a group or
  // title that is not there gives nullptr, which the delete test relies on. Look rows up again
  // after a rebuild instead of keeping the pointer.
  QTreeWidgetItem* Row(const QString& group, const QString& title) {
    for (int g = 0; g < Grid()->topLevelItemCount(); ++g) {
      QTreeWidgetItem* top = Grid()->topLevelItem(g);
      if (top->text(0) != group) continue;
      if (title.isEmpty()) return top;
      for (int i = 0; i < top->childCount(); ++i)
        if (top->child(i)->text(0) == title) return top->child(i);
    }
    return nullptr;
  }
  QPoint NameAt(QTreeWidgetItem* item) {
    // Scrolling comes first because the rectangle is in viewport coordinates and changes with the
    // scroll position. For the same reason the mouse and menu events go to viewport(), not to the
    // tree.
    Grid()->scrollToItem(item);
    return Grid()->visualRect(Grid()->indexFromItem(item, 0)).center();
  }
  void DoubleClick(QTreeWidgetItem* item) {
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, NameAt(item));
    // Without this turn of the event loop the text would not have arrived yet, and the checks that
    // nothing was inserted would prove nothing.
    QTest::qWait(30);  // the posted message
  }
  // The entries of the menu a right click on `item` shows (empty: none).
  QStringList MenuOn(QTreeWidgetItem* item) {
    const QPoint at = NameAt(item);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Grid()->viewport()->mapToGlobal(at));
    // sendEvent delivers synchronously, so the menu can be read on the next lines without waiting.
    QApplication::sendEvent(Grid()->viewport(), &event);
    QStringList texts;
    if (QMenu* menu = pane->Grid()->ContextMenu())
      for (QAction* a : menu->actions()) texts << a->text();
    return texts;
  }
  // Opens the row's menu and triggers the entry with exactly this caption; false when there is no
  // menu or no such entry. An entry that runs a modal dialog keeps this call waiting until the
  // dialog closes.
  bool Choose(QTreeWidgetItem* item, const QString& caption) {
    MenuOn(item);
    QMenu* menu = pane->Grid()->ContextMenu();
    if (!menu) return false;
    for (QAction* a : menu->actions())
      if (a->text() == caption) {
        // Closed before the trigger: an open popup holds the mouse and would stand in the way of a
        // dialog started by the action.
        menu->close();
        a->trigger();
        return true;
      }
    return false;
  }
  // Answers the modal snippet dialog once it shows: `fill` then 确定.
  void WhenDialogShows(std::function<void(CDlgCodeSegments&)> fill) {
    // Arm this before Choose(): the modal dialog blocks there, and the timer fires inside the
    // dialog's own event loop. `fill` is captured by copy because the parameter is gone by then.
    // One call answers one dialog.
    QTimer::singleShot(50, [this, fill] {
      CDlgCodeSegments* dialog = host->Dialog();
      ASSERT_TRUE(dialog && dialog->isVisible());
      fill(*dialog);
      QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
    });
  }
  // Lets the queued server tasks finish so that their requests can be counted. The host was built
  // on the pool being replaced, so call this after the last pane action of a test.
  void Drain() {
    pool->stop(std::chrono::milliseconds(10000));
    pool = std::make_unique<worker_pool_t>();
  }
};

TEST_F(UserCodePane, AnEmptyStoreAndNoCacheShowTwoEmptyGroups) {
  Open();
  ASSERT_EQ(Grid()->topLevelItemCount(), 2);
  EXPECT_EQ(Grid()->topLevelItem(0)->text(0), "用户代码");
  EXPECT_EQ(Grid()->topLevelItem(1)->text(0), "常用代码");
  EXPECT_EQ(Grid()->topLevelItem(0)->childCount(), 0);
  EXPECT_EQ(Grid()->topLevelItem(1)->childCount(), 0);
  // A cache of null: no common group at the next rebuild.
  WriteCache("null");
  // A missing file and a file holding null differ: the first gives an empty second group, the
  // second gives no group.
  pane->Rebuild();
  ASSERT_EQ(Grid()->topLevelItemCount(), 1);
  EXPECT_EQ(Grid()->topLevelItem(0)->text(0), "用户代码");
}

TEST_F(UserCodePane, TheUsersCodeWinsForDoubleClickAndCopy) {
  // The same title gets different code in the store and in the cache, so the inserted text tells
  // which source was used.
  ASSERT_EQ(store.AddSegment({"交叉", "USER();", "我的"}), 1);
  WriteCache(R"([{"title":"交叉","code":"COMMON();","description":"公共"},{"title":"常用","code":"C();"}])");
  Open();
  DoubleClick(Row("用户代码", "交叉"));
  EXPECT_EQ(code->toPlainText(), "USER();");
  DoubleClick(Row("常用代码", "交叉"));
  EXPECT_EQ(code->toPlainText(), "USER();USER();") << "the title's code comes from the store first";
  DoubleClick(Row("常用代码", "常用"));
  EXPECT_EQ(code->toPlainText(), "USER();USER();C();");
  ASSERT_TRUE(Choose(Row("常用代码", "交叉"), "复制代码"));
  EXPECT_EQ(QApplication::clipboard()->text(), "USER();");
  EXPECT_EQ(UserCode_GetCodeMap().at("交叉"), "USER();");
  // The selected snippet's code in the description area.
  Grid()->setCurrentItem(Row("常用代码", "常用"));
  EXPECT_EQ(pane->DescriptionArea()->toPlainText(), "C();");
  // A double-click on a group row, or with no code view open, inserts nothing.
  DoubleClick(Row("用户代码", ""));
  viewOpen = false;
  DoubleClick(Row("用户代码", "交叉"));
  EXPECT_EQ(code->toPlainText(), "USER();USER();C();");
}

TEST_F(UserCodePane, ATitleFoundNowhereDoesNothing) {
  WriteCache(R"([{"title":"gone","code":"G();"}])");
  Open();
  // The row outlives the change of the file because nothing rebuilds the tree. Its code is looked
  // up at the click, so the lookup now finds neither a store nor a cache entry.
  QTreeWidgetItem* row = Row("常用代码", "gone");
  ASSERT_TRUE(row);
  WriteCache("[]");  // the file changed after the pane was built
  // A known clipboard text tells "not touched" apart from "overwritten with an empty string".
  QApplication::clipboard()->setText("before");
  DoubleClick(row);
  ASSERT_TRUE(Choose(row, "复制代码"));
  EXPECT_EQ(code->toPlainText(), "");
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST_F(UserCodePane, TheMenusFollowTheRow) {
  ASSERT_EQ(store.AddSegment({"mine", "M();"}), 1);
  WriteCache(R"([{"title":"shared","code":"S();"}])");
  Open();
  // The comparison covers the order of the entries too. Cached snippets can be copied but not
  // edited, and group rows get no menu.
  EXPECT_EQ(MenuOn(Row("用户代码", "mine")), (QStringList{"复制代码", "添加", "修改", "删除"}));
  EXPECT_EQ(MenuOn(Row("常用代码", "shared")), QStringList{"复制代码"});
  EXPECT_TRUE(MenuOn(Row("用户代码", "")).isEmpty());
  EXPECT_TRUE(MenuOn(Row("常用代码", "")).isEmpty());
}

TEST_F(UserCodePane, DeleteActsAtOnceAndQueuesTheServerDelete) {
  ASSERT_EQ(store.AddSegment({"del", "D();"}), 1);
  ASSERT_EQ(store.AddSegment({"keep", "K();"}), 1);
  Open();
  ASSERT_TRUE(Choose(Row("用户代码", "del"), "删除"));
  EXPECT_TRUE(prompts->messageBoxes.empty()) << "no question";
  EXPECT_EQ(Row("用户代码", "del"), nullptr);
  EXPECT_NE(Row("用户代码", "keep"), nullptr);
  // Reads the store again, so the deletion is proven there and not just in the tree.
  EXPECT_EQ(store.ReloadSegments().size(), 1u);
  // The request is sent from the pool; counted before the drain, it might not have arrived.
  Drain();
  EXPECT_EQ(server.countRequests("/api/d/", "editor"), 1);
}

TEST_F(UserCodePane, AddAndModifyGoThroughTheDialogAndQueueTheirServerTask) {
  Open();
  QTreeWidgetItem* group = Row("用户代码", "");
  ASSERT_TRUE(group);
  // 添加 needs a snippet row: the first one is added through the command's dialog.
  ASSERT_EQ(store.AddSegment({"seed", "S();"}), 1);
  // "seed" went straight into the store, so the pane has to be told. It also caused no server
  // task, which is why the create count below is 1 and not 2.
  pane->Rebuild();
  WhenDialogShows([](CDlgCodeSegments& d) {
    d.TitleEdit()->setText("新片段");
    d.Preview()->setText("New();");
  });
  ASSERT_TRUE(Choose(Row("用户代码", "seed"), "添加"));
  EXPECT_NE(Row("用户代码", "新片段"), nullptr) << "the save's event rebuilt the pane";
  WhenDialogShows([](CDlgCodeSegments& d) {
    EXPECT_TRUE(d.TitleEdit()->isReadOnly());
    EXPECT_EQ(d.Preview()->text(), "S();");
    d.Preview()->setText("Changed();");
  });
  ASSERT_TRUE(Choose(Row("用户代码", "seed"), "修改"));
  Drain();
  EXPECT_EQ(server.countRequests("/api/c/", "editor"), 1);
  EXPECT_EQ(server.countRequests("/api/u/", "editor"), 1);
  // The lookup goes by title and fills the rest of the object in place: `code` starts empty and
  // holds the stored text afterwards.
  CodeSegment stored{"seed", ""};
  ASSERT_TRUE(store.FindSegment(stored));
  EXPECT_EQ(stored.code, "Changed();");
  EXPECT_EQ(stored.update_time.size(), 19u);
}

TEST_F(UserCodePane, ThePanesOwnMenuExpandsAndCollapsesEveryGroup) {
  ASSERT_EQ(store.AddSegment({"a", "A();"}), 1);
  Open();
  const QPoint title(20, 5);  // the pane's title bar
  QContextMenuEvent event(QContextMenuEvent::Mouse, title, pane->mapToGlobal(title));
  // Sent to the pane itself; the same event on the tree's viewport would ask for a row's menu.
  QApplication::sendEvent(pane, &event);
  ASSERT_TRUE(pane->PaneMenu());
  QStringList texts;
  for (QAction* a : pane->PaneMenu()->actions()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"全部展开", "全部收起"}));
  // Collapsing is tried first, so the later check for expanded groups cannot pass on groups that
  // were never closed.
  pane->PaneMenu()->actions()[1]->trigger();
  for (int i = 0; i < Grid()->topLevelItemCount(); ++i) EXPECT_FALSE(Grid()->topLevelItem(i)->isExpanded());
  pane->PaneMenu()->actions()[0]->trigger();
  for (int i = 0; i < Grid()->topLevelItemCount(); ++i) EXPECT_TRUE(Grid()->topLevelItem(i)->isExpanded());
  pane->PaneMenu()->close();
}

TEST_F(UserCodePane, TypingChangesNothing) {
  ASSERT_EQ(store.AddSegment({"abc", "A();"}), 1);
  ASSERT_EQ(store.AddSegment({"xyz", "X();"}), 1);
  Open();
  Grid()->setFocus();
  Grid()->setCurrentItem(Row("用户代码", "abc"));
  // The typed letters are the title of the other row: Qt's built-in keyboard search would move the
  // selection from "abc" to "xyz".
  QTest::keyClicks(Grid(), "xyz");
  EXPECT_EQ(Grid()->currentItem(), Row("用户代码", "abc"));
  EXPECT_EQ(store.ReloadSegments().size(), 2u);
  EXPECT_EQ(code->toPlainText(), "");
}

TEST_F(UserCodePane, Screenshot) {
  ASSERT_EQ(store.AddSegment({"均线交叉", "If (CrossOver(Average(Close, 5), Average(Close, 10))) Buy(1, Open);",
                              "五日线上穿十日线买入"}),
            1);
  ASSERT_EQ(store.AddSegment({"止损", "If (Close < EntryPrice * 0.98) Sell(0, Close);", "跌2%平仓"}), 1);
  // The two raw strings are joined into one JSON array; the comma at the end of the first belongs
  // to it.
  WriteCache(R"([{"title":"开盘价","code":"O := Open;","description":"当根开盘价"},)"
             R"({"title":"最高价突破","code":"If (High > Highest(High[1], 20)) Buy(1, Close);","description":"二十日新高"}])");
  Open();
  Grid()->setCurrentItem(Row("用户代码", "均线交叉"));
  // Nothing is compared with the picture; the rows above exist to fill it.
  suitetest::SaveScreenshotIn("editor", "user_code", window);
}

}  // namespace
