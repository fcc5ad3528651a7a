// Strategy tabs in a tabbed document area beside the output pane, driven as a
// user does: tabs activated, closed by their cross, a changed one asked about.
// Screenshot build/screenshots/editor/child_frames.png.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "../recording_target.h"
#include "documents/formula_store.h"
#include "editor/shell/child_frame.h"
#include "editor/shell/editor_events.h"
#include "editor/shell/import_registry.h"
#include "editor/shell/opened_files.h"
#include "editor/shell/output_wnd.h"
#include "foundation/ui_events.h"
#include "testing/gui_test.h"
#include "recording_prompts.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

// A strategy tab over a text: changed while `modified`; a save clears it
// unless `saveFails`.
class TestFrame : public CChildFrame {
 public:
  TestFrame(const ChildFrameSite& site, std::string title, const std::string& text)
      : CChildFrame(site), m_title(std::move(title)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(m_title));
    auto* view = new QPlainTextEdit(QString::fromStdString(text));
    setWidget(view);
  }
  std::string DocumentTitle() const override { return m_title; }
  bool modified = false;
  bool saveFails = false;
  int saves = 0;

 protected:
  bool IsDocumentModified() const override { return modified; }
  bool SaveDocument() override {
    ++saves;
    if (!saveFails) modified = false;
    return !modified;
  }

 private:
  std::string m_title;
};

class ChildFrames : public ::testing::Test {
 protected:
  ChildFrames() : store(prompts, descriptors, "u1") {
    UiEvent_Clear();
    answers = std::make_shared<RecordingAnswerer>();
    scope = std::make_unique<ScopedPromptAnswerer>(answers);
    area = new QMdiArea(&window);
    area->setViewMode(QMdiArea::TabbedView);
    area->setTabsClosable(true);
    area->setDocumentMode(true);
    window.setCentralWidget(area);
    output = new COutputWnd(target, &window);
    window.addDockWidget(Qt::BottomDockWidgetArea, output);
    info = new QLabel("策略信息", &window);
    info->setWindowFlags(Qt::Tool);
    site.store = &store;
    site.output = output;
    site.imports = &imports;
    site.hidePolicyInfo = [this] { info->hide(); };
    EditorEvent_Subscribe(&window, kEventUpdateScriptInfo, [this] { ++refreshes; });
    window.resize(760, 420);
    window.show();
    info->show();
    QApplication::setActiveWindow(&window);
  }
  ~ChildFrames() override { UiEvent_Clear(); }

  TestFrame* Open(const std::string& title) {
    auto* frame = new TestFrame(site, title, "均线 := MA(C,5);\n");
    area->addSubWindow(frame);
    frame->showMaximized();
    COpenedFileJson("u1").AddOpenedFile(title);
    area->setActiveSubWindow(frame);
    return frame;
  }
  std::vector<std::string> OpenedFiles() {
    std::vector<std::string> names;
    COpenedFileJson("u1").GetOpenedFiles(names);
    return names;
  }
  // The cross of a tab, as the user clicks it.
  void ClickCross(int tab) {
    QTabBar* tabs = area->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QWidget* cross = tabs->tabButton(tab, QTabBar::RightSide);
    ASSERT_NE(cross, nullptr);
    QTest::mouseClick(cross, Qt::LeftButton);
    QApplication::processEvents();
  }
  void Report() {
    output->InsertRow(OutputRow{"语法错误", 3, "双均线", 4});
    ScriptInfo current;
    current.name = "双均线";
    store.Script_SetCurrentScriptInfo(current);
  }

  suitetest::TempInstallDir install;
  RecordingPrompts prompts;
  FuncInfoCatalog descriptors;
  FormulaStore store;
  std::shared_ptr<RecordingAnswerer> answers;
  std::unique_ptr<ScopedPromptAnswerer> scope;
  RecordingTarget target;
  ImportIndicatorRegistry imports;
  ChildFrameSite site;
  QMainWindow window;
  QMdiArea* area = nullptr;
  COutputWnd* output = nullptr;
  QLabel* info = nullptr;
  int refreshes = 0;
};

TEST_F(ChildFrames, ActivatingATabNamesItsStrategyAndRefreshesTheInformation) {
  TestFrame* a = Open("双均线");
  EXPECT_EQ(imports.ImportInfo_GetActivePolicyName(), "双均线");
  EXPECT_EQ(refreshes, 1);
  TestFrame* b = Open("MaCross");
  // One refresh for the activation; the tab that went to the back adds none.
  EXPECT_EQ(imports.ImportInfo_GetActivePolicyName(), "MaCross");
  EXPECT_EQ(refreshes, 2);
  area->setActiveSubWindow(a);
  EXPECT_EQ(imports.ImportInfo_GetActivePolicyName(), "双均线");
  EXPECT_EQ(refreshes, 3);
  // Deactivation alone: the name stays as the import code left it.
  imports.ImportInfo_SetActivePolicyName("set by the import");
  area->setActiveSubWindow(nullptr);
  EXPECT_EQ(imports.ImportInfo_GetActivePolicyName(), "set by the import");
  EXPECT_EQ(refreshes, 3);
  area->setActiveSubWindow(b);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Report();
  suitetest::SaveScreenshotIn("editor", "child_frames", window);
}

TEST_F(ChildFrames, ClosingOneOfTwoLeavesThePanesClosingTheLastResetsThem) {
  Open("双均线");
  Open("MaCross");
  Report();
  ClickCross(1);  // MaCross, unchanged: no question
  EXPECT_TRUE(answers->messageBoxes.empty());
  EXPECT_EQ(area->subWindowList().size(), 1);
  EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{"双均线"}));
  EXPECT_EQ(output->Rows().Count(), 1);
  EXPECT_EQ(store.CurrentScriptInfo().name, "双均线");
  EXPECT_TRUE(info->isVisible());

  ClickCross(0);
  EXPECT_TRUE(answers->messageBoxes.empty());
  EXPECT_TRUE(area->subWindowList().isEmpty());
  EXPECT_TRUE(OpenedFiles().empty());
  EXPECT_EQ(output->Rows().Count(), 0);
  EXPECT_EQ(output->List()->rowCount(), 0);
  EXPECT_EQ(store.CurrentScriptInfo().name, "");
  EXPECT_FALSE(info->isVisible());
}

TEST_F(ChildFrames, AChangedTabAsksCaptionedWithItsTitle) {
  const struct {
    int answer;
    bool saveFails;
    bool closed;
    int saves;
  } cases[] = {
      {IDNO, false, true, 0},
      {IDYES, false, true, 1},
      {IDYES, true, false, 1},  // a save that failed keeps the tab and its changes
      {IDCANCEL, false, false, 0},
  };
  for (const auto& c : cases) {
    QPointer<TestFrame> frame = Open("双均线");
    frame->modified = true;
    frame->saveFails = c.saveFails;
    answers->messageBoxes.clear();
    answers->messageBoxAnswer = c.answer;
    ClickCross(0);
    ASSERT_EQ(answers->messageBoxes.size(), 1u) << c.answer;
    EXPECT_EQ(answers->messageBoxes[0].text, "是否保存更改?");
    EXPECT_EQ(answers->messageBoxes[0].caption, "双均线");
    EXPECT_EQ(area->subWindowList().isEmpty(), c.closed) << c.answer;
    EXPECT_EQ(OpenedFiles().empty(), c.closed) << c.answer;
    if (frame) {
      EXPECT_EQ(frame->saves, c.saves);
      frame->modified = false;
      frame->close();
    }
    QApplication::processEvents();
  }
}

TEST_F(ChildFrames, TheEditorsExitClosesWithoutQuestionAndKeepsTheList) {
  TestFrame* a = Open("双均线");
  TestFrame* b = Open("MaCross");
  a->modified = true;
  Report();
  a->CloseAsked();
  b->CloseAsked();
  QApplication::processEvents();
  EXPECT_TRUE(answers->messageBoxes.empty());
  EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{"双均线", "MaCross"}));
}

}  // namespace
