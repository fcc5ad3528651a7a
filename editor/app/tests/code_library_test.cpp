// The main frame's code library, as a user reaches it: 添加代码片段 (32836)
// opens the snippet dialog, whose save lands in the user's store without a
// server task; 同步代码片段 (32901) with the server down changes nothing;
// 函数查找 brings the pane "用户代码" (a tab of the function finder), and a
// double-click there inserts into the view in front.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>

#include "documents/formula_store.h"
#include "documents/keyword_lists.h"
#include "documents/strategy_container.h"
#include "editor/shell/code_text_message.h"
#include "editor/shell/worker_pool.h"
#include "editor_install.h"
#include "editor_start.h"
#include "library/code_segments_host.h"
#include "frame_on_bus.h"
#include "library/fun_wnd_dlg.h"
#include "main_frame.h"
#include "recording_prompts.h"
#include "strategy_window.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

// Triggers commands by number on a shown main frame, then reads the snippet store or the code view
// to see what arrived. The fixture joins the snippet manager and the worker pool in one host for
// the frame, over a port that refuses connections, so a sync reaches no server. A modal dialog
// holds up the command that opens it, so the tests that expect one first queue a timer that fills
// it in and saves.
struct FrameCodeLibrary : ::testing::Test {
  suitetest::TempInstallDir dir;
  RecordingPrompts prompts;
  FuncInfoCatalog descriptors;
  FormulaStore store{prompts, descriptors, "u1"};
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answerer};
  suitetest::RefusingLoopbackPort down;
  std::unique_ptr<CodeSegmentsManager> snippets;
  std::unique_ptr<worker_pool_t> pool = std::make_unique<worker_pool_t>();
  std::unique_ptr<CMainFrame> frame;

  void SetUp() override {
    MakeEditorInstallation(dir);
    ASSERT_TRUE(store.Script_OpenFormulaDbs());
    ASSERT_NO_FATAL_FAILURE(AddJunXianOfU1(store, dir.path()));
    // Fills `snippets`, which is null until here; the host below dereferences it, so this call has
    // to come first.
    const auto sync = MakeCodeLibraryOfU1(dir, down.port(), snippets);
    CMainFrame::Services services;
    services.codeSegments = std::make_shared<CodeSegmentsHost>(*snippets, *pool, sync);
    frame = std::make_unique<CMainFrame>(store, "u1", services);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  }
  void TearDown() override {
    // The frame goes first, since its host was built over the pool and the snippet manager. Two
    // tests have stopped the pool by now, so this stop can be the second one.
    frame.reset();
    pool->stop(std::chrono::milliseconds(10000));
    store.Script_CloseFormulaDbs();
  }
};

TEST_F(FrameCodeLibrary, AddCodeSegmentOpensTheDialogAndStoresTheSnippet) {
  QTimer::singleShot(100, [] {
    auto* dialog = dynamic_cast<CDlgCodeSegments*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "保存代码");
    dialog->TitleEdit()->setText("开仓");
    dialog->Preview()->setText("Buy(1, Open);");
    suitetest::SaveScreenshotIn("editor", "add_code_segment", *dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
  });
  frame->Command(32836)->trigger();
  // Looked up by title with the code left empty, so the code compared below can only come from the
  // store.
  CodeSegment stored{"开仓", ""};
  ASSERT_TRUE(snippets->FindSegment(stored));
  EXPECT_EQ(stored.code, "Buy(1, Open);");
  pool->stop(std::chrono::milliseconds(5000));
  EXPECT_TRUE(answerer->messageBoxes.empty());
}

TEST_F(FrameCodeLibrary, AddToUserCodeOfTheViewOpensTheDialogWithTheSelection) {
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  CStrategyWindow* w = frame->ActiveStrategy();
  ASSERT_TRUE(w);
  w->CodeView().setText("Begin\nBuy(1, Close);\nEnd\n");
  w->CodeView().setSelection(1, 0, 1, 14);
  std::string shown;
  QTimer::singleShot(100, [&] {
    auto* dialog = dynamic_cast<CDlgCodeSegments*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    shown = dialog->Preview()->text().toStdString();
    dialog->TitleEdit()->setText("买入");
    QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
  });
  EXPECT_TRUE(w->View().OnCommand(32842));
  EXPECT_EQ(shown, "Buy(1, Close);") << "the selection, in add mode";
  CodeSegment stored{"买入", ""};
  ASSERT_TRUE(snippets->FindSegment(stored));
  EXPECT_EQ(stored.code, "Buy(1, Close);");
  EXPECT_EQ(w->CodeView().text().toStdString(), "Begin\nBuy(1, Close);\nEnd\n") << "the view keeps its text";
}

TEST_F(FrameCodeLibrary, SyncWithTheServerDownChangesNothing) {
  // One snippet is stored beforehand; with an empty store, a sync that wiped it would still
  // compare equal.
  ASSERT_EQ(snippets->AddSegment({"a", "1;"}), 1);
  const CodeSegmentList before = snippets->ReloadSegments();
  frame->Command(32901)->trigger();
  // The pool is stopped before the comparison, so that a sync task still at work cannot change the
  // store after it.
  pool->stop(std::chrono::milliseconds(10000));
  EXPECT_EQ(snippets->ReloadSegments(), before);
  EXPECT_TRUE(answerer->messageBoxes.empty()) << "nothing shown to the user";
}

TEST_F(FrameCodeLibrary, TheUserCodePaneComesWithTheFunctionPaneAndInsertsIntoTheViewInFront) {
  ASSERT_EQ(snippets->AddSegment({"止损", "Sell(0, Close);"}), 1);
  // The word lists are reached through free functions, not the fixture, so they are dropped and
  // loaded again now that this test's installation is in place.
  Editor_ReleaseWordLists();
  Editor_LoadWordLists();
  const FrameOnBus onBus(*frame);
  frame->Command(32876)->trigger();
  CUserFuncPropertiesWnd* pane = frame->UserCodePane();
  ASSERT_TRUE(pane);
  EXPECT_EQ(pane->windowTitle().toStdString(), "用户代码");
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  frame->FunWnd()->SelectTab("用户代码");
  EXPECT_TRUE(pane->isVisible());
  QTreeWidgetItem* row = pane->Grid()->topLevelItem(0)->child(0);
  ASSERT_TRUE(row);
  // The row must be in view before its rectangle is taken: visualRect answers in viewport
  // coordinates, and the double-click is sent to the viewport at that point.
  pane->Grid()->scrollToItem(row);
  const QPoint at = pane->Grid()->visualRect(pane->Grid()->indexFromItem(row, 0)).center();
  QTest::mouseDClick(pane->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // Position 0 is required, not merely a match: the snippet goes in ahead of the strategy's own
  // text. The check repeats for up to 3 seconds, so the insertion need not be finished when the
  // click returns.
  EXPECT_TRUE(suitetest::WaitForGui(
      [&] { return frame->ActiveStrategy()->CodeView().text().toStdString().find("Sell(0, Close);") == 0; }, 3000))
      << frame->ActiveStrategy()->CodeView().text().toStdString();
}

}  // namespace
