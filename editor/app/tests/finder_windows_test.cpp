// The editor's two tabbed tool windows, opened as a user opens them in the
// frame of this process, off screen: the function finder (函数查找) with its
// search page, and the strategy information window (策略信息, 多周期指标)
// with the strategy's properties page. Screenshots function_finder.png,
// search_page.png, strategy_info.png and properties_page.png in
// build/screenshots/editor/.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include <filesystem>
#include <memory>
#include <set>

#include "controls/grid_bases.h"
#include "controls/small_controls.h"
#include "documents/formula_store.h"
#include "documents/keyword_lists.h"
#include "documents/system_functions.h"
#include "editor/shell/editor_events.h"
#include "editor/shell/import_registry.h"
#include "editor/shell/script_info_dlg.h"
#include "editor/shell/system_func_wnd.h"
#include "editor/shell/worker_pool.h"
#include "editor_install.h"
#include "editor_start.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/ui_events.h"
#include "frame_on_bus.h"
#include "library/code_segments_host.h"
#include "library/fun_wnd_dlg.h"
#include "library/import_code.h"
#include "library/import_info_dlg.h"
#include "library/policy_info_dlg.h"
#include "library/search_fnd_dlg.h"
#include "library/user_func_wnd.h"
#include "compose.h"
#include "main_frame.h"
#include "preview/dlg_browser.h"
#include "picker/select_contract_dlg.h"
#include "recording_prompts.h"
#include "when_modal.h"
#include "strategy_window.h"
#include "testing/gui_test.h"
#include "type_text.h"  // editor/shell/tests/gui
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"

namespace {

namespace fs = std::filesystem;

// Runs each test against a fresh temporary installation holding one strategy, 均线, with a real
// CMainFrame on top of it. The tests drive the frame by menu commands, tab clicks and typed keys,
// then read the result from the windows, the message boxes recorded by answerer, or the files in
// dir. The installation, store, snippets, pool and import registry belong to the fixture and not
// to the frame, so a test can call CloseEditor and OpenEditor to restart the editor over the same
// data.
class FinderWindows : public ::testing::Test {
 protected:
  // The order matters: the installation must exist before the store opens its databases in it, and
  // the system function list must be copied in before the word lists are loaded. The lists are
  // process-wide, so those of an earlier test are released first. OpenEditor comes last because
  // the frame is built from everything prepared above.
  void SetUp() override {
    MakeEditorInstallation(dir);
    ASSERT_TRUE(store.Script_OpenFormulaDbs());
    // A fatal assertion inside a helper returns from that helper alone; this wrapper makes SetUp
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(AddJunXianOfU1(store, dir.path()));
    fs::copy_file(fs::path(FORMULA_LIB_DIR) / "sysfunc.json", dir / "system/formula/lib/sysfunc.json");
    sync = MakeCodeLibraryOfU1(dir, down.port(), snippets);
    Editor_ReleaseWordLists();
    Editor_LoadWordLists();
    ASSERT_TRUE(KeywordLists_Get());
    OpenEditor();
  }
  // Takes things down in reverse order of use. onBus was made from *frame, so it goes before the
  // frame; the pool and store handed to the frame are stopped and closed after it. The pool gets
  // up to 10 seconds to finish.
  void TearDown() override {
    onBus.reset();
    frame.reset();
    pool->stop(std::chrono::milliseconds(10000));
    store.Script_CloseFormulaDbs();
  }
  std::string funcHelpUrl;  // the help server's pages (none: the frame's empty addresses)
  std::string tutorialUrl;
  // The editor's frame as the program makes it (closing: CloseEditor).
  void OpenEditor() {
    // The addresses are copied in here, so a derived fixture has to set funcHelpUrl and
    // tutorialUrl before this runs.
    CMainFrame::Services services;
    services.codeSegments = std::make_shared<CodeSegmentsHost>(*snippets, *pool, sync);
    // The frame gets a pointer to the fixture's own registry, so a test can change
    // imports.m_policyImports directly and the open windows work on the same records.
    services.imports = &imports;
    services.funcHelpUrl = funcHelpUrl;
    services.tutorialUrl = tutorialUrl;
    frame = std::make_unique<CMainFrame>(store, "u1", services);
    frame->setGeometry(100, 60, 1000, 700);
    frame->show();
    // Off screen or not, geometry and mouse clicks mean little until the window is exposed, so the
    // wait comes before anything else uses the frame.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    onBus = std::make_unique<FrameOnBus>(*frame);
    Editor_LoadWordLists();
  }
  // Destroys the frame but leaves the pool, store and installation alive, unlike TearDown. The
  // window positions are on disk once this returns, which the restart test relies on when it reads
  // them.
  void CloseEditor() {
    onBus.reset();
    frame.reset();
  }
  // Goes through the menu command and then asks the frame for its window, so calling it again also
  // tests reuse. It returns null when the command made no window; callers assert on that. The
  // exposure check is an EXPECT because gtest's fatal assertions can't be used in a function that
  // returns a value.
  CFunWndDlg* OpenFinder() {
    frame->Command(32876)->trigger();
    CFunWndDlg* finder = frame->FunWnd();
    if (finder) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(finder));
    }
    return finder;
  }
  // The default command, 32899, brings up the properties tab; 32898 brings up the 多周期指标 tab of the
  // same window.
  CPolicyInfoDlg* OpenInfo(int command = 32899) {
    frame->Command(command)->trigger();
    CPolicyInfoDlg* info = frame->PolicyInfo();
    if (info) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(info));
    }
    return info;
  }
  // A user's click on the tab of that label.
  static void ClickTab(CToolTabDlg& window, const std::string& label) {
    QTabBar* bar = window.TabCtrl()->tabBar();
    for (int i = 0; i < bar->count(); ++i)
      if (bar->tabText(i).toStdString() == label) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
        return;
      }
    ADD_FAILURE() << "no tab " << label;
  }
  static std::vector<std::string> Tabs(const CToolTabDlg& window) {
    std::vector<std::string> labels;
    for (int i = 0; i < window.TabCtrl()->count(); ++i) labels.push_back(window.TabCtrl()->tabText(i).toStdString());
    return labels;
  }
  // The boxes shown since the test began, as "caption: text" in the order they appeared. Nothing
  // in these tests empties the list, so comparing the whole result also proves that no other box
  // came up earlier.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& m : answerer->messageBoxes) texts.push_back(m.caption + ": " + m.text);
    return texts;
  }
  // Returns the stored rectangle of a position file in the user's folder. A missing key gives a
  // null value, whose asInt is 0, so an absent rectangle shows up as a wrong number and not as an
  // exception.
  Json::Value PositionFile(const std::string& name) const {
    Json::Value root;
    Json_ParseString(dir.read("user/u1/" + name), root);
    return root["current_pos"];
  }

  // Members are built in the order written and destroyed in reverse. The installation therefore
  // comes first, and prompts and descriptors stand before the store that is constructed from them.
  suitetest::TempInstallDir dir;
  RecordingPrompts prompts;
  FuncInfoCatalog descriptors;
  FormulaStore store{prompts, descriptors, "u1"};
  // Shared with scoped, which installs it for the length of the test; the fixture keeps its own
  // pointer to read the recorded boxes.
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answerer};
  suitetest::RefusingLoopbackPort down;
  std::unique_ptr<CodeSegmentsManager> snippets;
  std::shared_ptr<CodeSyncService> sync;
  std::unique_ptr<worker_pool_t> pool = std::make_unique<worker_pool_t>();
  ImportIndicatorRegistry imports;
  // Declared after the store, pool and registry it uses, with onBus after it in turn, so that even
  // without TearDown the destruction order would be right.
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<FrameOnBus> onBus;
};

TEST_F(FinderWindows, TheFinderOpensOnItsSearchPageLaidOutBelowItsTabs) {
  CFunWndDlg* finder = OpenFinder();
  ASSERT_TRUE(finder);
  EXPECT_EQ(finder->windowTitle().toStdString(), "函数查找");
  EXPECT_EQ(Tabs(*finder), (std::vector<std::string>{"查找函数", "用户代码", "系统函数", "函数详情"}));
  EXPECT_EQ(finder->ActiveTab(), "查找函数");
  // Visibility is checked on the pages themselves, since a tab label that reads as active says
  // nothing about which page is shown.
  EXPECT_TRUE(finder->FindPage()->isVisible());
  EXPECT_FALSE(finder->UserCodePane()->isVisible());
  EXPECT_FALSE(finder->SystemFuncPane()->isVisible());
  // A first start: the default size, centred on the frame.
  EXPECT_EQ(finder->size(), QSize(350, 750));
  EXPECT_EQ(finder->geometry().center(), frame->frameGeometry().center());
  // Each tab shows its page and hides the others.
  const std::vector<std::pair<std::string, QWidget*>> pages{
      {"用户代码", finder->UserCodePane()}, {"系统函数", finder->SystemFuncPane()}, {"查找函数", finder->FindPage()}};
  // The search page is open at the start and stands last in the list, so each click here is a real
  // change of tab. 函数详情 is left out because it has no page of its own.
  for (const auto& [label, page] : pages) {
    ClickTab(*finder, label);
    EXPECT_EQ(finder->ActiveTab(), label);
    // The comparison is of pointers: the page just clicked must be visible and the other two
    // hidden.
    for (const auto& [other, shown] : pages) EXPECT_EQ(shown->isVisible(), shown == page) << label << " " << other;
  }
  // The tab strip at left 10, the client width - 20 wide; the pages below it to 10 above the bottom.
  finder->resize(420, 640);
  // The resize is handled before the geometry is read, so the numbers below belong to the new size
  // of 420 by 640.
  QApplication::processEvents();
  const QRect strip = finder->TabCtrl()->geometry();
  EXPECT_EQ(strip.left(), 10);
  // 420 wide less 10 on both sides.
  EXPECT_EQ(strip.width(), 400);
  for (const auto& [label, page] : pages) {
    // QRect::bottom() is the last row inside the strip, hence the + 1 for the page's top. With a
    // strip ending at row 39, the page would start at 40 and be 640 - 10 - 39 - 1 = 590 high,
    // ending at 629. Hidden pages are measured too, so they must be laid out along with the
    // visible one.
    EXPECT_EQ(page->geometry(), QRect(10, strip.bottom() + 1, 400, 640 - 10 - strip.bottom() - 1)) << label;
  }
  // A second 函数查找 shows the same window.
  finder->hide();
  // The same pointer, and one such child of the frame below, show that the hidden window was
  // brought back and no second one was made.
  EXPECT_EQ(OpenFinder(), finder);
  EXPECT_TRUE(finder->isVisible());
  EXPECT_EQ(frame->findChildren<CFunWndDlg*>().size(), 1);
  suitetest::SaveScreenshotIn("editor", "function_finder", *finder);
}

TEST_F(FinderWindows, NeitherWindowGetsSmallerThan200From200ItsLeftAndTopEdges) {
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  CFunWndDlg* finder = OpenFinder();
  CPolicyInfoDlg* info = OpenInfo();
  ASSERT_TRUE(finder && info);
  // Both windows are handled through their common base CToolTabDlg, so the minimum is checked as
  // one rule for the two.
  for (CToolTabDlg* window : std::initializer_list<CToolTabDlg*>{finder, info}) {
    // A valid size first, so that the smaller one that follows is a real shrink from a known left
    // and top edge.
    window->setGeometry(300, 100, 350, 600);
    QApplication::processEvents();
    // The right edge dragged to 120 wide, the bottom edge to 80 high.
    window->setGeometry(300, 100, 120, 80);
    QApplication::processEvents();
    // 120 by 80 is raised to 200 by 200 while the corner at 300, 100 stays where it was.
    EXPECT_EQ(window->geometry(), QRect(300, 100, 200, 200)) << window->windowTitle().toStdString();
    // The left edge dragged past the right one's minimum: 200 from the new left edge.
    window->setGeometry(600, 150, 50, 400);
    QApplication::processEvents();
    // The two directions are corrected separately: the width of 50 becomes 200, the height of 400
    // is already enough and is kept.
    EXPECT_EQ(window->geometry(), QRect(600, 150, 200, 400)) << window->windowTitle().toStdString();
  }
}

TEST_F(FinderWindows, FunctionDetailsAsksForTheHelpOncePerActivationAndKeepsThePageShown) {
  int helps = 0;
  // The address of the counter doubles as the subscriber's key, which the last line of the test
  // uses to unsubscribe.
  UiEvent_Subscribe(kEventShowFuncHelper, [&helps] { ++helps; }, &helps);
  CFunWndDlg* finder = OpenFinder();
  ASSERT_TRUE(finder);
  ClickTab(*finder, "系统函数");
  // This tab has no page; activating it raises the event for the help window and leaves the page
  // below as it was.
  ClickTab(*finder, "函数详情");
  EXPECT_EQ(helps, 1);
  EXPECT_EQ(finder->ActiveTab(), "函数详情");
  EXPECT_TRUE(finder->SystemFuncPane()->isVisible()) << "the page shown before stays";
  EXPECT_FALSE(finder->FindPage()->isVisible());
  // The tab is already current, so the tab bar reports no change and the count stays at 1.
  ClickTab(*finder, "函数详情");
  EXPECT_EQ(helps, 1) << "a click on the active tab is no activation";
  ClickTab(*finder, "用户代码");
  ClickTab(*finder, "函数详情");
  // Leaving for 用户代码 made the tab inactive, so clicking it again counts as a second activation.
  // The page left standing is now the user code, not the system functions as before.
  EXPECT_EQ(helps, 2);
  EXPECT_TRUE(finder->UserCodePane()->isVisible());
  // The callback holds a reference to the local counter, so it must be removed before the test
  // returns; a later event would otherwise write to a variable that is gone.
  UiEvent_Unregister(&helps);
}

TEST_F(FinderWindows, MultiPeriodIndicatorsRefreshesTheListAtEveryActivation) {
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  // The import records are kept under the strategy's name, and the page lists those of the active
  // one, so the name has to be right before records are planted under it.
  ASSERT_EQ(imports.ImportInfo_GetActivePolicyName(), "均线");
  // The fields are indicator, period in seconds, reference name, parameters and contract. 300
  // seconds is a period of 5 minutes; the empty contract means that none was picked.
  imports.m_policyImports["均线"] = {{"MA", 300, "Ref_1", "(5)", ""}};
  CPolicyInfoDlg* info = OpenInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->windowTitle().toStdString(), "策略信息");
  EXPECT_EQ(Tabs(*info), (std::vector<std::string>{"策略信息", "多周期指标"}));
  EXPECT_EQ(info->ActiveTab(), "策略信息");
  EXPECT_TRUE(info->InfoPage()->isVisible());
  EXPECT_FALSE(info->ImportPage()->isVisible());
  CGridCtrl* grid = info->ImportPage()->Grid();
  // Reads the grid afresh at each call. A row without a first cell gives an empty text, so it
  // still counts as a row in the comparison.
  const auto names = [grid] {
    std::vector<std::string> out;
    for (int r = 0; r < grid->rowCount(); ++r) out.push_back(grid->item(r, 0) ? grid->item(r, 0)->text().toStdString() : "");
    return out;
  };
  const auto header = [grid](int c) { return grid->horizontalHeaderItem(c)->text().toStdString(); };
  EXPECT_EQ((std::vector<std::string>{header(0), header(1), header(2), header(3)}),
            (std::vector<std::string>{"名称", "周期", "引用名", "输入参数"}));
  ClickTab(*info, "多周期指标");
  EXPECT_TRUE(info->ImportPage()->isVisible());
  EXPECT_FALSE(info->InfoPage()->isVisible());
  EXPECT_EQ(names(), std::vector<std::string>{"MA"});
  // Changed while another tab shows: read again at the next activation.
  ClickTab(*info, "策略信息");
  imports.m_policyImports["均线"].push_back({"KDJ", 60, "Ref_2", "无参数", ""});
  // The record is in the registry but the hidden grid still shows the old list, which proves that
  // the refresh comes from the activation and not from the change.
  EXPECT_EQ(names(), std::vector<std::string>{"MA"});
  ClickTab(*info, "多周期指标");
  EXPECT_EQ(names(), (std::vector<std::string>{"MA", "KDJ"}));
  suitetest::SaveScreenshotIn("editor", "strategy_info", *info);
  // 32899 brings the first tab back, 32898 the second.
  OpenInfo(32899);
  EXPECT_EQ(info->ActiveTab(), "策略信息");
  // Removed while the first tab is in front, so the list can be right after the next command only
  // if that command activates the tab as a click does.
  imports.m_policyImports["均线"].pop_back();
  OpenInfo(32898);
  EXPECT_EQ(info->ActiveTab(), "多周期指标");
  EXPECT_EQ(names(), std::vector<std::string>{"MA"});
  EXPECT_EQ(frame->findChildren<CPolicyInfoDlg*>().size(), 1);
}

TEST_F(FinderWindows, ClosingAndReopeningTheEditorRestoresBothWindows) {
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  CFunWndDlg* finder = OpenFinder();
  CPolicyInfoDlg* info = OpenInfo();
  ASSERT_TRUE(finder && info);
  // A first start: the information window from the default file, centred too.
  EXPECT_TRUE(info->Positions().UsedDefault());
  EXPECT_EQ(info->geometry().center(), frame->frameGeometry().center());
  // Sizes and places unlike the defaults, so that a restored window can't be mistaken for a
  // freshly placed one.
  finder->setGeometry(50, 20, 420, 600);
  info->setGeometry(30, 40, 380, 640);
  QApplication::processEvents();
  CloseEditor();
  // The stored right and bottom are left + width and top + height: 50 + 420 = 470 here, 40 + 640 =
  // 680 for the other window. QRect::right() would give one less, 469.
  EXPECT_EQ(PositionFile("FunWndDlgPos.json")["right"].asInt(), 470);
  EXPECT_EQ(PositionFile("PolicyInfoDlgPos.json")["bottom"].asInt(), 680);

  OpenEditor();
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  finder = OpenFinder();
  info = OpenInfo();
  ASSERT_TRUE(finder && info);
  // The two windows restore differently: the finder takes back its size and is centred on the
  // frame again, while the information window takes back size and place.
  EXPECT_EQ(finder->size(), QSize(420, 600));
  EXPECT_EQ(finder->geometry().center(), frame->frameGeometry().center()) << "the finder opens over the frame";
  EXPECT_FALSE(info->Positions().UsedDefault());
  EXPECT_EQ(info->geometry(), QRect(30, 40, 380, 640)) << "where the user left it";
  CloseEditor();

  // A file edited into nonsense: the default rectangle, centred; the next close stores a rectangle again.
  dir.write("user/u1/PolicyInfoDlgPos.json", "{ nonsense");
  // The file was spoiled between closing and opening because closing writes it and the reopened
  // editor reads it; at any other moment the nonsense would be overwritten or go unseen.
  OpenEditor();
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  info = OpenInfo();
  ASSERT_TRUE(info);
  // An unreadable file is treated like a missing one: default size, centred on the frame, and no
  // message expected of the user.
  EXPECT_TRUE(info->Positions().UsedDefault());
  EXPECT_EQ(info->size(), QSize(350, 750));
  EXPECT_EQ(info->geometry().center(), frame->frameGeometry().center());
  CloseEditor();
  // Read as a width because the place depends on the frame: right minus left is the default 350.
  // It also shows that the spoiled file was replaced by a readable one.
  EXPECT_EQ(PositionFile("PolicyInfoDlgPos.json")["right"].asInt() - PositionFile("PolicyInfoDlgPos.json")["left"].asInt(), 350);

  // A rectangle on a monitor that is gone comes back onto the screen.
  dir.write("user/u1/PolicyInfoDlgPos.json", R"({"current_pos":{"left":9000,"top":40,"right":9380,"bottom":680}})");
  OpenEditor();
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  info = OpenInfo();
  ASSERT_TRUE(info);
  // The stored width, 9380 - 9000 = 380, survives; the position is what gets corrected.
  EXPECT_EQ(info->width(), 380);
  EXPECT_TRUE(info->screen()->availableGeometry().contains(info->geometry()))
      << info->geometry().x() << "," << info->geometry().y() << " " << info->width() << "x" << info->height();
}

// ---- the properties page ----

using PropertiesPage = FinderWindows;

// The alias gives these tests a suite name of their own over the same fixture. No strategy is
// opened here, so the window comes up by the event alone, and the test takes it from the frame
// without OpenInfo.
TEST_F(PropertiesPage, DisabledUntilAStrategyIsLoadedAndSavingThenDoesNothing) {
  // Raised by another window with no strategy open.
  UiEvent_Emit(kEventShowScriptInfo);
  CPolicyInfoDlg* info = frame->PolicyInfo();
  ASSERT_TRUE(info);
  CDlgScriptInfo* page = info->InfoPage();
  for (QWidget* w : std::initializer_list<QWidget*>{page->NameEdit(), page->ChartList(), page->AuthorEdit(),
                                                    page->PhoneEdit(), page->KindList(), page->DescriptionEdit(),
                                                    page->SaveButton(), page->PasswordButton()})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // A disabled button swallows the click, so the handler is also called directly on the next line
  // to show that it does nothing by itself without a strategy.
  QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
  page->OnSaveEdit();
  EXPECT_TRUE(answerer->messageBoxes.empty());
  // A successful save leaves this file behind, as the next test shows; its absence means the save
  // stopped before writing.
  EXPECT_FALSE(dir.exists("system/user/u1/UpdatePolicy"));
}

TEST_F(PropertiesPage, LoadsEditsAndSavesTheStrategyInFront) {
  // Stored before the strategy is opened, so that the page has a value to load for every field.
  ScriptInfo stored;
  stored.name = "均线";
  stored.kindText = "策略模型";
  stored.chartText = "显示在主图";
  stored.author = "张三";
  stored.phone = "13800000000";
  stored.description = "两条均线的交叉";
  ASSERT_TRUE(store.Script_SaveIndicatorInfo(stored));
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  // The code view's menu entry 策略信息.
  EXPECT_TRUE(frame->ActiveStrategy()->CodeView().OnCommand(32884));
  CPolicyInfoDlg* info = frame->PolicyInfo();
  ASSERT_TRUE(info && info->isVisible());
  CDlgScriptInfo* page = info->InfoPage();
  EXPECT_EQ(page->NameEdit()->text().toStdString(), "均线");
  EXPECT_FALSE(page->NameEdit()->isEnabled());
  EXPECT_TRUE(page->AuthorEdit()->isEnabled());
  EXPECT_EQ(page->AuthorEdit()->text().toStdString(), "张三");
  EXPECT_EQ(page->PhoneEdit()->text().toStdString(), "13800000000");
  EXPECT_EQ(page->DescriptionEdit()->toPlainText().toStdString(), "两条均线的交叉");
  EXPECT_EQ(page->KindList()->currentText().toStdString(), "策略模型");
  EXPECT_EQ(page->ChartList()->currentText().toStdString(), "显示在主图");
  // Phone and kind are hidden for this strategy although their values were loaded, as checked
  // above. The save must therefore carry them along unseen.
  EXPECT_FALSE(page->PhoneEdit()->isVisible());
  EXPECT_FALSE(page->KindList()->isVisible());
  EXPECT_TRUE(page->ChartList()->isVisible());
  suitetest::SaveScreenshotIn("editor", "properties_page", *info);

  // 显示在副图 and new texts, saved.
  page->ChartList()->setCurrentIndex(page->ChartList()->findText("显示在副图"));
  page->AuthorEdit()->setText("李四");
  page->DescriptionEdit()->setPlainText("改过的说明");
  QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
  // Exactly one box since the test began, so opening, loading and showing the page raised none.
  EXPECT_EQ(Messages(), std::vector<std::string>{"提示: 已保存，请重新编译代码！"});
  ScriptFuncInfo row;
  ASSERT_TRUE(store.Script_FindFuncInfo("均线", row));
  // 显示在副图 is stored as 0; the strategy began as 显示在主图.
  EXPECT_EQ(row.isMain, 0);
  EXPECT_EQ(row.type, 4);
  // Author, phone and description are joined by |||. The phone was not touched and its box is
  // hidden, yet it has to come through the save unchanged.
  EXPECT_EQ(row.detailInfo, "李四|||13800000000|||改过的说明");
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy").substr(0, 1), "1");
  // Loaded again: 显示在副图.
  page->Clear();
  // The page was cleared first, so the values checked next must have been read from the store and
  // can't be left over from the edit.
  frame->ShowPolicyInfo();
  EXPECT_EQ(page->ChartList()->currentText().toStdString(), "显示在副图");
  EXPECT_EQ(page->AuthorEdit()->text().toStdString(), "李四");

  // Dragged narrower than 335 by the left handle: the right edge stays.
  const WindowRect dragged = page->OnSizing(SizingEdge::kLeft, {500, 100, 700, 900});
  // The dragged rectangle is 700 - 500 = 200 wide. With the left handle, the left edge is moved
  // back to 700 - 335 = 365 and the right edge stays at 700.
  EXPECT_EQ(dragged, (WindowRect{365, 100, 700, 900}));

  // 设置查看密码: the password command of the strategy in front.
  bool asked = false;
  // Set up before the click because the click doesn't return while the dialog is open. The timer
  // fires inside the dialog's own event loop, notes the title and closes it, which lets the click
  // return. Without a dialog, asked stays false.
  QTimer::singleShot(50, [&asked] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      asked = dialog->windowTitle().toStdString().find("密码") != std::string::npos;
      dialog->close();
    }
  });
  QTest::mouseClick(page->PasswordButton(), Qt::LeftButton);
  EXPECT_TRUE(asked);

  // The last strategy tab closed: the page empties and is disabled, the window hides.
  frame->OnClosePolicy();
  QApplication::processEvents();
  EXPECT_TRUE(page->NameEdit()->text().isEmpty());
  EXPECT_TRUE(page->AuthorEdit()->text().isEmpty());
  EXPECT_TRUE(page->DescriptionEdit()->toPlainText().isEmpty());
  // The choices themselves are removed, not just the selection, so the list has to be filled again
  // at the next load.
  EXPECT_EQ(page->ChartList()->count(), 0);
  EXPECT_FALSE(page->SaveButton()->isEnabled());
  EXPECT_FALSE(page->AuthorEdit()->isEnabled());
  EXPECT_FALSE(info->isVisible());
}

// ---- the search page ----

using SearchPage = FinderWindows;

// The grid's rows as texts.
std::vector<std::vector<std::string>> GridRows(const CReGridCtrl& grid) {
  // The cells are copied out, so a result stays valid after the grid is filtered again. A cell
  // that was not set reads as an empty text.
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < grid.rowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < grid.columnCount(); ++c)
      rows.back().push_back(grid.item(r, c) ? grid.item(r, c)->text().toStdString() : "");
  }
  return rows;
}

// The box emptied, then the text typed key by key.
void TypeInto(QLineEdit* edit, const std::string& text) {
  // Real keys make the page filter after each character, as it does for a user. Backspace deletes
  // the selected text, so an empty argument simply empties the box.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  TypeText(edit, text);
}

// The row of a first-column text, -1 when the grid has none.
int RowOf(const CReGridCtrl& grid, const std::string& text) {
  // Compares the whole text with its capitals, unlike the page's own search, and returns the first
  // such row.
  for (int r = 0; r < grid.rowCount(); ++r)
    if (grid.item(r, 0) && grid.item(r, 0)->text().toStdString() == text) return r;
  return -1;
}

// visualItemRect gives viewport coordinates, so the row is scrolled into view first; otherwise the
// click could land outside the viewport. The cell must exist.
QPoint CellCentre(CReGridCtrl& grid, int row, int column) {
  grid.scrollToItem(grid.item(row, column));
  return grid.visualItemRect(grid.item(row, column)).center();
}

TEST_F(SearchPage, FindsSnippetsAndFunctionsAsTheUserTypes) {
  // Added before the finder opens, because the page searches copies taken when it is shown.
  // AddSegment returns 1 for a stored snippet.
  ASSERT_EQ(snippets->AddSegment({"MACD金叉", "If(CrossOver(a, b)) Buy(1, Close);", "快线金叉慢线"}), 1);
  ASSERT_EQ(snippets->AddSegment({"止损", "Sell(0, Close);", "固定点数止损"}), 1);
  CFunWndDlg* finder = OpenFinder();
  ASSERT_TRUE(finder);
  CSearchFndDlg* page = finder->FindPage();
  CReGridCtrl* grid = page->Grid();
  // An empty box: every snippet title and every system function name, each once.
  std::set<std::string> expected{"MACD金叉", "止损"};
  for (const SysFuncRow& f : *SysFunc_GetFuncList()) expected.insert(f.func_name);
  // Guards against an empty or tiny function list, with which the comparison below would prove
  // very little.
  ASSERT_GT(expected.size(), 100u);
  std::set<std::string> shown;
  for (const auto& row : GridRows(*grid)) shown.insert(row[0]);
  EXPECT_EQ(shown, expected);
  // The set above folds duplicates, so comparing names alone would miss a name listed twice; the
  // row count catches that.
  EXPECT_EQ(static_cast<std::size_t>(grid->rowCount()), expected.size());
  EXPECT_EQ(grid->columnCount(), 2);
  // With no fixed header row, row 0 is the first result, which the indexes in these tests depend
  // on.
  EXPECT_EQ(grid->GetFixedRowCount(), 0);

  // Lower case finds the title in capitals; a title and description match gives one row.
  TypeInto(page->SearchEdit(), "macd");
  ASSERT_GE(grid->rowCount(), 1);
  EXPECT_EQ(GridRows(*grid)[0], (std::vector<std::string>{"MACD金叉", "快线金叉慢线"}));
  // Functions may match as well as the snippet, so the check is that each row has the text in its
  // name or its description, in either case.
  for (const auto& row : GridRows(*grid))
    EXPECT_NE(QString::fromStdString(row[0] + row[1]).indexOf("macd", 0, Qt::CaseInsensitive), -1) << row[0];
  TypeInto(page->SearchEdit(), "金叉");
  // The text is in the title and in the description of the same snippet, which must still give a
  // single row.
  EXPECT_EQ(GridRows(*grid), (std::vector<std::vector<std::string>>{{"MACD金叉", "快线金叉慢线"}}));
  // A function by its name; the grid keeps its two columns half the width each.
  TypeInto(page->SearchEdit(), "average");
  ASSERT_GE(RowOf(*grid, "Average"), 0);
  // 20 pixels are taken off the grid's width before it is halved.
  EXPECT_EQ(grid->columnWidth(0), (grid->width() - 20) / 2);
  // Nothing matches: an empty grid.
  TypeInto(page->SearchEdit(), "zzqq");
  EXPECT_EQ(grid->rowCount(), 0);
  // Emptying the box brings the complete list back, so the earlier filters didn't drop anything
  // from the page's copies.
  TypeInto(page->SearchEdit(), "");
  EXPECT_EQ(static_cast<std::size_t>(grid->rowCount()), expected.size());
}

TEST_F(SearchPage, ClicksPreviewCopyAndInsertIntoTheViewInFront) {
  ASSERT_EQ(snippets->AddSegment({"止损", "Sell(0, Close);", "固定点数止损"}), 1);
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  CFunWndDlg* finder = OpenFinder();
  ASSERT_TRUE(finder);
  CSearchFndDlg* page = finder->FindPage();
  CReGridCtrl* grid = page->Grid();
  TypeInto(page->SearchEdit(), "止损");
  ASSERT_EQ(RowOf(*grid, "止损"), 0);

  // A click on the title: its code in the preview.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(*grid, 0, 0));
  // The preview may be filled some time after the click, so the test waits for it, for up to 3
  // seconds.
  EXPECT_TRUE(suitetest::WaitForGui([&] { return !page->Preview()->toPlainText().isEmpty(); }, 3000));
  // The plain text of an edit box has bare line feeds, so the two CR LF pairs are read back as two
  // \n.
  EXPECT_EQ(page->Preview()->toPlainText().toStdString(), "止损\n\nSell(0, Close);")
      << "the title, CR LF CR LF, the code";
  suitetest::SaveScreenshotIn("editor", "search_page", *finder);

  // The right button on the title: 复制代码 copies the code.
  QApplication::clipboard()->clear();
  QTest::mousePress(grid->viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(*grid, 0, 0));
  QTest::mouseRelease(grid->viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(*grid, 0, 0));
  ASSERT_TRUE(suitetest::WaitForGui([&] { return page->ContextMenu() != nullptr; }, 3000));
  ASSERT_EQ(page->ContextMenu()->actions().size(), 1);
  EXPECT_EQ(page->ContextMenu()->actions()[0]->text().toStdString(), "复制代码");
  // The menu is open without blocking the test, so its entry is triggered directly and the menu
  // closed by hand; left open, it would get in the way of the clicks that follow.
  page->ContextMenu()->actions()[0]->trigger();
  page->ContextMenu()->close();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Sell(0, Close);");

  // A double-click on the snippet inserts its code; on a function its declaration.
  CScintillaCtrl& view = frame->ActiveStrategy()->CodeView();
  // With the cursor at the very start, the inserted code must be found at position 0.
  view.setCursorPosition(0, 0);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(*grid, 0, 0));
  EXPECT_TRUE(suitetest::WaitForGui([&] { return view.text().toStdString().find("Sell(0, Close);") == 0; }, 3000))
      << view.text().toStdString();
  TypeInto(page->SearchEdit(), "Average");
  const int average = RowOf(*grid, "Average");
  ASSERT_GE(average, 0);
  // Fresh text removes the snippet inserted above, so the declaration can't be confused with it.
  view.setText("Begin\nEnd\n");
  view.setCursorPosition(1, 0);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(*grid, average, 0));
  EXPECT_TRUE(suitetest::WaitForGui(
      [&] { return view.text().toStdString().find("Numeric Average(NumericSeries Price, Numeric Length);") != std::string::npos; },
      3000))
      << view.text().toStdString();
  // A description inserts nothing.
  const std::string before = view.text().toStdString();
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(*grid, average, 1));
  // There is no change to wait for when nothing should happen, so a fixed pause gives a late
  // insertion the chance to show itself.
  QTest::qWait(50);
  EXPECT_EQ(view.text().toStdString(), before);
}

TEST_F(SearchPage, TheCopiesAreTakenAgainEachTimeThePageIsShown) {
  CFunWndDlg* finder = OpenFinder();
  ASSERT_TRUE(finder);
  CSearchFndDlg* page = finder->FindPage();
  TypeInto(page->SearchEdit(), "Average");
  // So far Average is just a function, which needs two columns.
  EXPECT_EQ(page->Grid()->columnCount(), 2);
  // A snippet named as a function, stored while the page is open: not yet.
  ASSERT_EQ(snippets->AddSegment({"Average", "Value1 = Average(Close, 5);", "五日均价"}), 1);
  TypeInto(page->SearchEdit(), "五日");
  // The snippet is already stored, but the page still searches the copies it took when it was
  // shown.
  EXPECT_EQ(page->Grid()->rowCount(), 0);
  ClickTab(*finder, "系统函数");
  ClickTab(*finder, "查找函数");
  // Nothing was typed again: the page kept 五日 in its box and applied it to the new copies when it
  // came back.
  EXPECT_EQ(GridRows(*page->Grid()), (std::vector<std::vector<std::string>>{{"Average", "五日均价"}}));
  // Both a snippet and a function: three columns.
  TypeInto(page->SearchEdit(), "Average");
  ASSERT_EQ(RowOf(*page->Grid(), "Average"), 0);
  // The name now has two sources, so the grid adds a column: name, snippet description, function
  // comment.
  EXPECT_EQ(page->Grid()->columnCount(), 3);
  EXPECT_EQ(GridRows(*page->Grid())[0][1], "五日均价");
  EXPECT_FALSE(GridRows(*page->Grid())[0][2].empty()) << "the function's comment";
}

}  // namespace

// ---- the import tab ----

namespace {

using ImportTab = FinderWindows;

// Goes key by key because the period box corrects its value while typing, which setting the text
// at once might not exercise.
void Retype(QLineEdit* edit, const std::string& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  TypeText(edit, text);
}

// Does not scroll, so the row has to be in view and its first cell set.
void ClickRow(CImportInfoGridCtrl& grid, int row) {
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                    grid.visualItemRect(grid.item(row, 0)).center());
}

// Reads cells without a null check: unlike GridRows, it needs every row to have a cell in that
// column.
std::vector<std::string> Column(const CImportInfoGridCtrl& grid, int column) {
  std::vector<std::string> texts;
  for (int r = 0; r < grid.rowCount(); ++r) texts.push_back(grid.item(r, column)->text().toStdString());
  return texts;
}

TEST_F(ImportTab, EditsTheImportedIndicatorsAndSavesTheStrategyWithTheirBlock) {
  ScriptStudio_ComposeImportCode(store, imports);
  // Parameters with their defaults, then the output names. MA has N=5 and M=10, from which the row
  // text (5,10) is made; KDJ has no parameters and shows 无参数.
  imports.m_meta["MA"] = {{{"N", 5}, {"M", 10}}, {"MA1", "MA2"}};
  imports.m_meta["KDJ"] = {{}, {"K", "D", "J"}};
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  CPolicyInfoDlg* info = OpenInfo(32898);
  ASSERT_TRUE(info);
  CDlgImportInfo* page = info->ImportPage();
  CImportInfoGridCtrl& grid = *page->Grid();
  const auto click = [page](const char* button) { QTest::mouseClick(page->findChild<QPushButton*>(button), Qt::LeftButton); };
  const auto lastMessage = [this] { return answerer->messageBoxes.empty() ? std::string() : answerer->messageBoxes.back().text; };
  // Reads the strategy file from disk at each call, so it shows what a save really wrote and not
  // what the view or the registry holds.
  const auto saved = [this] {
    std::string text, password;
    StrategyContainer::Read(dir / "system/user/u1/JunXian.qrx", text, password);
    return text;
  };
  // Returns a copy taken at the moment of the call, so it has to be called again after each
  // change.
  const auto records = [this] { return imports.m_policyImports["均线"]; };
  // A new page.
  EXPECT_EQ(page->PeriodEdit()->text().toStdString(), "5");
  EXPECT_EQ(page->UnitList()->currentText().toStdString(), "秒");
  EXPECT_EQ(page->ContractEdit()->text().toStdString(), "合约和指标一致");
  EXPECT_FALSE(page->ContractEdit()->isEnabled());
  EXPECT_EQ(grid.rowCount(), 0);
  EXPECT_EQ(grid.columnCount(), 4);
  // The period stays inside its unit's range while typing.
  page->UnitList()->setCurrentIndex(page->UnitList()->findText("分钟"));
  EXPECT_EQ(page->PeriodEdit()->text().toStdString(), "1");
  Retype(page->PeriodEdit(), "150");
  // The value is held at the unit's upper limit while the keys arrive: 1 and 15 are in range, 150
  // becomes 120.
  EXPECT_EQ(page->PeriodEdit()->text().toStdString(), "120");
  page->UnitList()->setCurrentIndex(page->UnitList()->findText("日"));
  Retype(page->PeriodEdit(), "2");
  // For days the limit is 1, so the 2 is corrected at once.
  EXPECT_EQ(page->PeriodEdit()->text().toStdString(), "1");

  // Two indicators picked, as the picker adds them: Ref_1 and Ref_2, saved at once.
  for (const char* name : {"MA", "KDJ"}) {
    std::string params, usage;
    ImportInfo_DescribeIndicator(imports, name, "", params, usage);
    ASSERT_TRUE(page->AddIndicatorRow(name, ImportInfo_NormaliseParams(imports, name, params)));
    // Adding a row changes the grid alone; this call turns the rows into records and saves the
    // strategy.
    page->RebuildImportList();
  }
  EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{"Ref_1", "Ref_2"}));
  EXPECT_EQ(Column(grid, 3), (std::vector<std::string>{"(5,10)", "无参数"}));
  // Each record is indicator|seconds|reference|parameters|contract, and @ separates two of them.
  // The new rows have 60 seconds although the unit box stands on 日. (5,10) loses its brackets, 无参数
  // becomes an empty field, and 合约和指标一致 leaves the contract empty.
  EXPECT_NE(saved().find("Indicator Ref_1;\r\nIndicator Ref_2;\r\nString  strImportIndicator9527(\"<MA|60|Ref_1|5,10|@KDJ|60|Ref_2||>\");"),
            std::string::npos)
      << saved();
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString(), "Begin\nEnd\n") << "the view never shows the block";
  ScriptFuncInfo row;
  ASSERT_TRUE(store.Script_FindFuncInfo("均线", row));
  // The stored description also gets a mark that the strategy has imports.
  EXPECT_NE(row.detailInfo.find("|||多周期指标"), std::string::npos) << row.detailInfo;

  // The first row: its fields; 20 seconds refused, 15 seconds saved.
  ClickRow(grid, 0);
  EXPECT_EQ(page->RefNameEdit()->text().toStdString(), "Ref_1");
  // The record's 60 seconds are shown in the larger unit, as 1 分钟.
  EXPECT_EQ(page->UnitList()->currentText().toStdString(), "分钟");
  EXPECT_EQ(page->PeriodEdit()->text().toStdString(), "1");
  EXPECT_EQ(page->ParamEdit()->toPlainText().toStdString(), "N=5\nM=10\n");
  // Position 0 means that the usage text starts with this passage; what follows it is left open.
  EXPECT_EQ(page->UsageEdit()->toPlainText().toStdString().find("MA指标用法:\n\n引用名.输出参数[索引值]"), 0u);
  page->UnitList()->setCurrentIndex(page->UnitList()->findText("秒"));
  Retype(page->PeriodEdit(), "20");
  click("saveImportSettings");
  // 20 can be typed, since it is within the range for seconds, but saving accepts just the listed
  // values. The refusal leaves row and record as they were.
  EXPECT_EQ(lastMessage(), "单位为秒的时候，数值应该为5,10,15,30");
  EXPECT_EQ(Column(grid, 1)[0], "1分钟") << "nothing changes";
  Retype(page->PeriodEdit(), "15");
  click("saveImportSettings");
  EXPECT_EQ(records()[0].cycle, 15);
  EXPECT_EQ(Column(grid, 1)[0], "15秒");
  // 2 小时 and 90 分钟 come back as they were typed.
  page->UnitList()->setCurrentIndex(page->UnitList()->findText("小时"));
  Retype(page->PeriodEdit(), "2");
  click("saveImportSettings");
  // 2 × 3600 seconds.
  EXPECT_EQ(records()[0].cycle, 7200);
  ClickRow(grid, 1);
  page->UnitList()->setCurrentIndex(page->UnitList()->findText("分钟"));
  Retype(page->PeriodEdit(), "90");
  click("saveImportSettings");
  // 90 × 60 seconds.
  EXPECT_EQ(records()[1].cycle, 5400);
  // Fills the grid again from the records, so the texts come from the seconds: 7200 is a whole
  // number of hours and reads 2小时, 5400 is not and reads 90分钟.
  page->UpdateImportInfo();
  EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"2小时", "90分钟"}));

  // Parameters with a letter: "错误", and the strategy still saves.
  ClickRow(grid, 0);
  page->ParamEdit()->setPlainText("N=5x\nM=10");
  click("saveImportSettings");
  // 5x is not a number, so the whole parameter text is replaced by 错误. This is no reason to refuse
  // the save: the word goes into the record and into the source.
  EXPECT_EQ(Column(grid, 3)[0], "错误");
  EXPECT_EQ(records()[0].params, "错误");
  EXPECT_NE(saved().find("MA|7200|Ref_1|错误|"), std::string::npos);
  page->ParamEdit()->setPlainText("N = 8\nM=12");
  click("saveImportSettings");
  // The blanks around the equals sign are ignored, and the names are dropped in favour of their
  // order.
  EXPECT_EQ(records()[0].params, "(8,12)");
  // A reference name with a quote never reaches the source.
  Retype(page->RefNameEdit(), "Ref\"1");
  // Counted before the click, so that exactly one new box is proved and an older one with the same
  // text can't pass for it.
  const std::size_t before = answerer->messageBoxes.size();
  click("saveImportSettings");
  EXPECT_EQ(answerer->messageBoxes.size(), before + 1);
  EXPECT_EQ(lastMessage(), "引用名或合约不合法");
  EXPECT_EQ(records()[0].refName, "Ref_1");
  // The refused name is still in the box and would block the saves that follow, so a valid one is
  // put back.
  Retype(page->RefNameEdit(), "Ref_1");

  // A picked contract goes into every record.
  CDlgImportInfo::Services services;
  // The page's services are replaced as a set here, so saving is supplied again along with the
  // picker; it goes through the frame's own save.
  services.save = [this] { frame->OnFileSave(); };
  services.pickContract = [] { return std::optional<std::string>("rb2405"); };
  page->SetServices(services);
  click("addContract");
  EXPECT_EQ(page->ContractEdit()->text().toStdString(), "rb2405");
  click("saveImportSettings");
  // A single row was being edited, but the contract belongs to the page and is written to both
  // records.
  for (const ImportRecord& r : records()) EXPECT_EQ(r.contract, "rb2405") << r.refName;
  suitetest::SaveScreenshotIn("editor", "import_tab", *info);

  // Deleting: nothing selected, then the first row; another added is Ref_2 again.
  grid.clearSelection();
  // With no row selected, the button answers with a message and deletes nothing.
  click("deleteIndicator");
  EXPECT_EQ(lastMessage(), "还未选中！");
  ClickRow(grid, 0);
  click("deleteIndicator");
  EXPECT_EQ(Column(grid, 0), std::vector<std::string>{"KDJ"});
  EXPECT_EQ(records().size(), 1u);
  ASSERT_TRUE(page->AddIndicatorRow("MA", "(5,10)"));
  EXPECT_EQ(Column(grid, 2).back(), "Ref_2");
  // At most 20.
  while (grid.rowCount() < 20) ASSERT_TRUE(page->AddIndicatorRow("MA", "(5,10)"));
  // The limit is checked before adding: the twenty-first row returns false, brings the message and
  // leaves the grid at 20.
  EXPECT_FALSE(page->AddIndicatorRow("MA", "(5,10)"));
  EXPECT_EQ(lastMessage(), "导入数不允许超过20个。");
  EXPECT_EQ(grid.rowCount(), 20);
  // The rows added since the delete were never turned into records, so reading the records back
  // leaves the one KDJ row.
  page->UpdateImportInfo();
  // The row menu's 删除 rebuilds and saves as the button does.
  ASSERT_EQ(grid.rowCount(), 1);
  const QPoint at = grid.visualItemRect(grid.item(0, 0)).center();
  // Sent straight to the viewport, with the same point in local and global coordinates. The menu
  // exists when sendEvent returns, and its entry is then triggered directly.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid.viewport(), &menuEvent);
  ASSERT_TRUE(page->RowMenu());
  page->RowMenu()->actions().at(0)->trigger();
  EXPECT_TRUE(records().empty());
  // Removing the last import takes the whole block out of the saved source, not just its records.
  EXPECT_EQ(saved().find("导入指标"), std::string::npos) << "no imports: no block";

  // Saved and opened again: the list comes back, the view without the block.
  page->ParamEdit()->clear();
  ASSERT_TRUE(page->AddIndicatorRow("MA", "(5,10)"));
  // Stores and saves the new row before the strategy is closed, since the reopened list has to
  // come from the file.
  page->RebuildImportList();
  frame->OnClosePolicy();
  QApplication::processEvents();
  // Empties the registry's memory, so the record found after opening can only have been read from
  // the saved source.
  imports.m_policyImports.clear();
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString().find("导入指标"), std::string::npos);
  // The brackets dropped in the file are back in the parameters, 60 is the period of a new row,
  // and rb2405 is the contract still in the page's box when the row was saved.
  EXPECT_EQ(records(), (std::vector<ImportRecord>{{"MA", 60, "Ref_1", "(5,10)", "rb2405"}}));
}

TEST_F(ImportTab, AddContractOpensTheContractPickerOverTheInstallationsTables) {
  // The installation's contract tables (the suite's sample files).
  const fs::path suiteUpdate = fs::path(FORMULA_LIB_DIR).parent_path().parent_path().parent_path() / "update";
  const fs::path update = fs::path(dir.path()) / "update";
  fs::create_directories(update);
  // The installation may already have some of these tables; the samples replace them, so that the
  // picker's contents are known.
  for (const char* file : {"Instrument.json", "holiday.json", "OneYearGoods.json"})
    fs::copy_file(suiteUpdate / file, update / file, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  CPolicyInfoDlg* info = OpenInfo(32898);
  ASSERT_TRUE(info);
  CDlgImportInfo* page = info->ImportPage();
  // As the program composes it: the terminal's data files, the terminal's picker.
  ASSERT_TRUE(File_Init(&File_TerminalDataFiles()));
  CDlgImportInfo::Services services;
  // The picker is opened over the information window and its answer goes back to the page.
  services.pickContract = [info] { return ScriptStudio_PickContract(info); };
  page->SetServices(services);
  // The picker is modal and the click returns when it has closed, so what to do with it must be
  // arranged before the click.
  const auto pick = [page](std::function<void(CSelectContractDlg&)> act) {
    WhenModal<CSelectContractDlg>(std::move(act));
    QTest::mouseClick(page->findChild<QPushButton*>("addContract"), Qt::LeftButton);
  };
  // Cancelled: the box keeps its text.
  pick([](CSelectContractDlg& d) { d.reject(); });
  // A cancelled choice is no choice: it neither empties the box nor writes to it.
  EXPECT_EQ(page->ContractEdit()->text().toStdString(), "合约和指标一致");
  // rb2510 typed, chosen and confirmed: the box shows its code.
  pick([](CSelectContractDlg& d) {
    d.SearchBox()->setFocus();
    QTest::keyClicks(d.SearchBox(), "rb2510");
    // The search may leave several rows, and a row's text can hold more than the code, so the row
    // is looked up by its ending and has to be the single one.
    const QList<QListWidgetItem*> rows = d.ListBox()->findItems("rb2510", Qt::MatchEndsWith);
    ASSERT_EQ(rows.size(), 1);
    QListWidgetItem* row = rows.front();
    QTest::mouseClick(d.ListBox()->viewport(), Qt::LeftButton, Qt::NoModifier, d.ListBox()->visualItemRect(row).center());
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
  });
  EXPECT_EQ(page->ContractEdit()->text().toStdString(), "rb2510");
}

// 函数详情 and 查看入门教程: the help server's two pages, each in its window.
class HelpWindows : public FinderWindows {
 protected:
  // The server is a member and already running at this point. Both addresses have to be set before
  // the base SetUp, which opens the editor and copies them into the frame.
  void SetUp() override {
    funcHelpUrl = help.url("help") + "/";
    tutorialUrl = help.url("tutorial") + "/";
    FinderWindows::SetUp();
  }
  // The page loads in its own time and may not exist at first, so the pointer is tested at each
  // try until the text appears or the wait runs out.
  static bool Shows(CDlgBrowserHelper& window, const std::string& text) {
    return suitetest::WaitForGui([&] { return window.Page() && window.Page()->toPlainText().contains(QString::fromStdString(text)); });
  }
  suitetest::SuiteServer help;
};

TEST_F(HelpWindows, TheFunctionHelpAndTheTutorialOnTheirPortsMadeOnceShownAgain) {
  CFunWndDlg* finder = OpenFinder();
  ASSERT_TRUE(finder);
  ClickTab(*finder, "系统函数");
  ClickTab(*finder, "函数详情");
  CDlgBrowserHelper* functions = frame->FuncHelper();
  ASSERT_TRUE(functions);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(functions));
  EXPECT_EQ(functions->size(), QSize(1280, 900));
  // It must not be modal: the finder is clicked again further down while the help windows are in
  // use.
  EXPECT_FALSE(functions->isModal());
  EXPECT_EQ(functions->Page()->geometry(), functions->rect());
  ASSERT_TRUE(Shows(*functions, "函数按类别列出"));
  EXPECT_EQ(functions->windowTitle().toStdString(), "函数帮助");
  // One request for the page so far; the counts at the end are compared with this one.
  EXPECT_EQ(help.countRequests("/", "help"), 1);
  EXPECT_EQ(*functions->Bridge().GetGridData({0}), "{}") << "no report in a help window";
  suitetest::SaveScreenshotIn("editor", "help_window", *functions);

  frame->Command(32875)->trigger();
  CDlgBrowserHelper* tutorial = frame->Tutorial();
  ASSERT_TRUE(tutorial);
  // Two separate windows, so opening the tutorial doesn't take over the function help.
  ASSERT_NE(tutorial, functions);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tutorial));
  EXPECT_EQ(tutorial->size(), QSize(1280, 900));
  ASSERT_TRUE(Shows(*tutorial, "第一步"));
  EXPECT_EQ(tutorial->windowTitle().toStdString(), "入门教程");
  EXPECT_EQ(help.countRequests("/", "tutorial"), 1);

  // A second request shows the same window again, its page kept.
  functions->close();
  // 函数详情 is still the active tab after the window was closed, and clicking it again would be no
  // activation. Going to another tab first makes it one.
  ClickTab(*finder, "用户代码");
  ClickTab(*finder, "函数详情");
  EXPECT_EQ(frame->FuncHelper(), functions);
  EXPECT_TRUE(functions->isVisible());
  frame->Command(32875)->trigger();
  EXPECT_EQ(frame->Tutorial(), tutorial);
  // Still one request each: showing the windows again didn't load their pages a second time.
  EXPECT_EQ(help.countRequests("/", "help"), 1);
  EXPECT_EQ(help.countRequests("/", "tutorial"), 1);
}

// The help server down: the window shows the browser's error for that address.
class HelpServerDown : public FinderWindows {
 protected:
  void SetUp() override {
    {
      // Lives just long enough to give an address. When the block ends the server is gone, so the
      // frame gets a well-formed address at which nothing answers.
      suitetest::SuiteServer gone;
      funcHelpUrl = gone.url("help") + "/";
    }
    FinderWindows::SetUp();
  }
};

TEST_F(HelpServerDown, TheWindowTellsThePageCannotBeOpened) {
  CFunWndDlg* finder = OpenFinder();
  ASSERT_TRUE(finder);
  ClickTab(*finder, "函数详情");
  CDlgBrowserHelper* functions = frame->FuncHelper();
  ASSERT_TRUE(functions);
  // The address is part of the message, so the user can see which page failed.
  const QString error = QString::fromStdString("页面无法打开：" + funcHelpUrl);
  // A failed connection can take a while to be reported, hence the longer limit of 15 seconds.
  EXPECT_TRUE(suitetest::WaitForGui([&] { return functions->Page()->toPlainText().contains(error); }, 15000))
      << functions->Page()->toPlainText().toStdString();
}

}  // namespace
