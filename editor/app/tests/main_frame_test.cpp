// The main frame in this process, off screen, over a throw-away installation
// with one user strategy: its title, status panes, toolbar, document menu,
// accelerators, tab menu (none while a tab is dragged), message 1144, the
// system function pane and the commands that wait for their windows.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QLineEdit>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

#include "documents/formula_store.h"
#include "documents/keyword_lists.h"
#include "documents/system_functions.h"
#include "documents/strategy_container.h"
#include "editor/shell/code_dialogs.h"
#include "editor/shell/code_text_message.h"
#include "editor/shell/editor_events.h"
#include "editor/shell/import_registry.h"
#include "editor/shell/opened_files.h"
#include "editor/shell/system_func_wnd.h"
#include "editor_start.h"
#include "editor_install.h"  // editor/documents/tests: the catalogues of a throw-away installation
#include "frame_on_bus.h"
#include "foundation/install.h"
#include "library/fun_wnd_dlg.h"
#include "marketdata/contracts.h"
#include "panels/account_windows.h"
#include "compose.h"
#include "main_frame.h"
#include "preview/dlg_preview_kline.h"
#include "strategyhost/evaluation.h"
#include "when_modal.h"
#include "strategy_window.h"
#include "recording_prompts.h"
#include "formula/scriptcc.h"
#include "foundation/ui_events.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeEditorInstallation(dir);
    ASSERT_TRUE(store.Script_OpenFormulaDbs());
    ASSERT_NO_FATAL_FAILURE(AddJunXianOfU1(store, dir.path()));
    frame = std::make_unique<CMainFrame>(store, "u1", CMainFrame::Services{});
    frame->show();
  }
  void TearDown() override {
    frame.reset();
    store.Script_CloseFormulaDbs();
  }
  // The texts of the actions of the popup menu the frame shows at `show`.
  std::vector<std::string> PopupTexts(const std::function<void()>& show) {
    std::vector<std::string> texts;
    // A menu runs its own loop, where the timer reads and closes it; without
    // a menu the timer goes with this call.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (QAction* a : menu->actions()) texts.push_back(a->text().toStdString());
        menu->close();
      }
    });
    show();
    return texts;
  }

  suitetest::TempInstallDir dir;
  RecordingPrompts prompts;
  FuncInfoCatalog descriptors;
  FormulaStore store{prompts, descriptors, "u1"};
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answerer};
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, TitleStatusPanesAndTheToolbarInTheirOrder) {
  EXPECT_EQ(frame->windowTitle().toStdString(), "Lumora-u1");
  auto* kind = frame->findChild<QLabel*>("statusKind");
  auto* compiled = frame->findChild<QLabel*>("statusCompiled");
  ASSERT_TRUE(kind && compiled);
  EXPECT_EQ(kind->text().toStdString(), "系统函数");
  EXPECT_EQ(compiled->text().toStdString(), "已编译");
  EXPECT_GE(kind->minimumWidth(), 50);
  EXPECT_GE(compiled->minimumWidth(), 50);
  const std::vector<std::string> kinds{"用户函数", "系统函数", "用户公式", "系统公式", "用户策略",
                                       "产品策略", "内建函数", "已封装策略", ""};
  for (int k = 0; k <= 8; ++k) {
    frame->SetStatusKind(k);
    EXPECT_EQ(kind->text().toStdString(), kinds[static_cast<std::size_t>(k)]) << k;
  }
  frame->SetStatusKind(-1);
  EXPECT_EQ(kind->text().toStdString(), "");

  const std::vector<int> order{57600, 57601, 57603, 32859, 57635, 57634, 57637, 0,     32780, 32899,
                               32898, 32876, 32904, 32875, 32778, 0,     32784, 32858, 32847, 32836,
                               32821, 32830, 0,     32803, 32804, 32806, 32881, 32882, 32889};
  std::vector<int> shown;
  auto* bar = frame->findChild<QToolBar*>("toolbar");
  ASSERT_TRUE(bar);
  for (QAction* a : bar->actions()) {
    if (a->isSeparator()) {
      shown.push_back(0);
    } else if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
      shown.push_back(b->objectName().mid(8).toInt());
    }
  }
  EXPECT_EQ(shown, order);
  EXPECT_EQ(frame->findChild<QToolButton*>("toolbar_32778")->text().toStdString(), "编译策略");
  EXPECT_EQ(frame->findChild<QToolButton*>("toolbar_32898")->text().toStdString(), "多周期指标");
}

TEST_F(MainFrameTest, TheDocumentMenuTextsAndTheCommandsStateWithAStrategyOpen) {
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  EXPECT_EQ(frame->windowTitle().toStdString(), "均线 - Lumora-u1");
  EXPECT_EQ(frame->findChild<QLabel*>("statusKind")->text().toStdString(), "用户策略");
  EXPECT_EQ(frame->findChild<QLabel*>("statusCompiled")->text().toStdString(), "未编译");
  EXPECT_EQ(frame->Command(57603)->text().toStdString(), "保存(&S)\tCtrl+S");
  EXPECT_EQ(frame->Command(32777)->statusTip().toStdString() + "\n" + frame->Command(32777)->toolTip().toStdString(),
            "编译前代码语法检查\n语法检查");
  EXPECT_EQ(frame->Command(32778)->text().toStdString(), "编译策略\tF5");
  QAction* debug = frame->Command(32782);
  EXPECT_EQ(debug->text().toStdString(), "显示调试信息");
  EXPECT_TRUE(debug->isCheckable());
  frame->SetDebugInfo(true);
  EXPECT_TRUE(debug->isChecked());
  EXPECT_TRUE(frame->DebugInfo());
  debug->trigger();
  EXPECT_FALSE(frame->DebugInfo()) << "the menu item switches the flag off again";
  for (const int on : {57600, 57601, 57603, 32777, 32778, 32780, 32858, 32847, 57634, 1, 3, 4, 5, 6, 7, 32859, 32876,
                       32821, 32830, 32831, 32833, 32852, 32899, 32898, 32904})
    EXPECT_TRUE(frame->Command(on)->isEnabled()) << on;
  // 新建窗口 never; the commands whose windows come later are shown but off.
  for (const int off : {57648})
    EXPECT_FALSE(frame->Command(off)->isEnabled()) << off;
  EXPECT_EQ(frame->Command(57648)->text().toStdString(), "新建窗口");
}

TEST_F(MainFrameTest, TheAcceleratorTable) {
  const struct {
    int key, modifiers, command;
  } rows[] = {{Qt::Key_F5, 0, 32778},
              {Qt::Key_S, Qt::ControlModifier, 57603},
              {Qt::Key_O, Qt::ControlModifier, 57601},
              {Qt::Key_N, Qt::ControlModifier, 57600},
              {Qt::Key_G, Qt::ControlModifier, 32773},
              {Qt::Key_E, Qt::ControlModifier, 32803},
              {Qt::Key_F3, 0, 1},
              {Qt::Key_F3, Qt::ControlModifier, 32860},
              {Qt::Key_Down, Qt::AltModifier, 32863},
              {Qt::Key_Up, Qt::AltModifier, 32862},
              {Qt::Key_Insert, Qt::ShiftModifier, 57637},
              {Qt::Key_Delete, Qt::ShiftModifier, 57635},
              {Qt::Key_Backspace, Qt::AltModifier, 57643},
              {Qt::Key_S, 0, 0},
              {Qt::Key_F5, Qt::ShiftModifier, 0}};
  for (const auto& r : rows)
    EXPECT_EQ(MainFrame_AcceleratorCommand(r.key, r.modifiers), r.command) << r.key << " " << r.modifiers;
  // Ctrl+S in the view saves: the key never reaches the text.
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  CStrategyWindow* w = frame->ActiveStrategy();
  ASSERT_TRUE(w);
  w->CodeView().insert("// x\n");
  ASSERT_TRUE(w->Document().IsModified());
  QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13");
  QApplication::sendEvent(&w->CodeView(), &save);
  EXPECT_FALSE(w->Document().IsModified());
  std::string text, password;
  ASSERT_TRUE(StrategyContainer::Read(dir / "system/user/u1/JunXian.qrx", text, password));
  EXPECT_EQ(text, "// x\nBegin\nEnd\n");
  // F3 sends command 1, which nothing of the frame answers: the tab menu's
  // 关闭策略 (also 1) is not reached, changed or not.
  w->CodeView().insert("// y\n");
  QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
  QApplication::sendEvent(&w->CodeView(), &f3);
  QApplication::processEvents();
  EXPECT_EQ(frame->ActiveStrategy(), w);
  EXPECT_FALSE(w->IsClosed());
  EXPECT_TRUE(w->Document().IsModified());
  EXPECT_EQ(w->CodeView().text().toStdString(), "// y\n// x\nBegin\nEnd\n") << "nor does the key reach the text";
}

TEST_F(MainFrameTest, TheTabMenuInItsOrderAndNoneWhileATabIsDragged) {
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  const std::vector<std::string> expected{"关闭策略", "导出策略", "删除策略", "复制策略", "策略历史版本（云端）",
                                          "上传（更新）至云端"};
  EXPECT_EQ(PopupTexts([&] { frame->OnShowMDITabContextMenu(QPoint(10, 10), false); }), expected);
  EXPECT_TRUE(PopupTexts([&] { frame->OnShowMDITabContextMenu(QPoint(10, 10), true); }).empty());
  // On the tab bar: a right click shows it, one while the left button drags a tab does not.
  auto* tabs = frame->findChild<QTabBar*>("strategyTabs");
  ASSERT_TRUE(tabs);
  const QPoint at = tabs->tabRect(0).center();
  const auto rightClick = [&] {
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
    QApplication::sendEvent(tabs, &menu);
  };
  EXPECT_EQ(PopupTexts(rightClick), expected);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), tabs->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tabs, &press);
  const QPointF away(at.x() + 40, at.y());
  QMouseEvent move(QEvent::MouseMove, away, tabs->mapToGlobal(away), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tabs, &move);
  EXPECT_TRUE(PopupTexts(rightClick).empty());
  QMouseEvent release(QEvent::MouseButtonRelease, away, tabs->mapToGlobal(away), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(tabs, &release);
  EXPECT_EQ(PopupTexts(rightClick), expected);
}

TEST_F(MainFrameTest, Message1144InsertsItsTextAtTheCaretOfTheViewInFront) {
  WindowBus::Instance().Attach(frame.get(), [this](const WindowMessage& m) -> std::intptr_t {
    return m.message == WND_INSERT_CODE_TEXT ? frame->OnInsertCodeText(m) : 0;
  });
  EXPECT_EQ(WindowBus::Instance().Send(frame.get(), Shell_InsertCodeTextMessage("x")), -1) << "no view";
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  std::string text = "Average(Close, 5)";
  const WindowMessage m = Shell_InsertCodeTextMessage(text);
  text.assign("changed by the sender");
  EXPECT_EQ(WindowBus::Instance().Send(frame.get(), m), 0);
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString(), "Average(Close, 5)Begin\nEnd\n");
  WindowBus::Instance().Detach(frame.get());
}

TEST_F(MainFrameTest, TheFunctionPaneComesAfterTheListsAndInsertsAPrototypeIntoTheViewInFront) {
  // The installation's function list, as the build generates it.
  std::filesystem::copy_file(std::filesystem::path(FORMULA_LIB_DIR) / "sysfunc.json",
                             dir / "system/formula/lib/sysfunc.json");
  Editor_ReleaseWordLists();
  const FrameOnBus onBus(*frame);

  // 函数查找 asked before the start-up worker published: no empty pane, it
  // comes when the lists do. No strategy needs to be open.
  QAction* command = frame->Command(32876);
  ASSERT_TRUE(command->isEnabled());
  command->trigger();
  EXPECT_EQ(frame->SystemFunctionPane(), nullptr);
  EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), "正在读取系统函数...");
  Editor_LoadWordLists();
  ASSERT_TRUE(KeywordLists_Get());
  frame->OnWordListsPublished();
  CSystemFuncPropertiesWnd* pane = frame->SystemFunctionPane();
  ASSERT_TRUE(pane);
  EXPECT_EQ(pane->windowTitle().toStdString(), "系统函数");
  ASSERT_TRUE(frame->FunWnd() && frame->FunWnd()->isVisible()) << "in the function finder";
  frame->FunWnd()->SelectTab("系统函数");
  EXPECT_TRUE(pane->isVisible());
  EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
  EXPECT_TRUE(answerer->messageBoxes.empty()) << answerer->messageBoxes[0].text;
  const std::vector<std::string> groups{"变量类型", "K线数据", "指标函数", "即时行情", "策略交易", "策略状态",
                                        "策略性能", "商品属性", "金融统计", "绘图函数", "颜色函数", "数学函数",
                                        "时间函数", "字符串函数", "数组函数", "其他函数"};
  std::vector<std::string> shown;
  for (int i = 0; i < pane->Grid()->topLevelItemCount(); ++i)
    shown.push_back(pane->Grid()->topLevelItem(i)->text(0).toStdString());
  EXPECT_EQ(shown, groups);
  // A second 函数查找 shows the same pane.
  command->trigger();
  EXPECT_EQ(frame->SystemFunctionPane(), pane);
  EXPECT_EQ(frame->findChildren<QDockWidget*>("SystemFunctionPane").size(), 1);
  EXPECT_EQ(frame->findChildren<CFunWndDlg*>().size(), 1);

  // A double-click on a function's name: its prototype at the caret of the view in front.
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  pane->ExpandAll(true);
  SysFuncPropGridCtrl* grid = pane->Grid();
  const auto found = grid->findItems("Average", Qt::MatchExactly | Qt::MatchRecursive, 0);
  ASSERT_EQ(found.size(), 1);
  ASSERT_EQ(found.first()->parent()->text(0).toStdString(), "金融统计");
  grid->scrollToItem(found.first());
  const QRect rect = grid->visualItemRect(found.first());
  const QPoint at(rect.left() + grid->indentation() + 12, rect.center().y());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  const std::string expected = "Numeric Average(NumericSeries Price, Numeric Length);Begin\nEnd\n";
  EXPECT_TRUE(suitetest::WaitForGui([&] { return frame->ActiveStrategy()->CodeView().text().toStdString() == expected; }, 3000))
      << frame->ActiveStrategy()->CodeView().text().toStdString();
  suitetest::SaveScreenshotIn("editor", "editor_functions", *frame);
  // At exit the published lists go.
  Editor_ReleaseWordLists();
  EXPECT_EQ(KeywordLists_Get(), nullptr);
  EXPECT_TRUE(SysFunc_GetFuncList()->empty());
}

TEST_F(MainFrameTest, TheSyntaxCheckListsTheCompilersRowsInThePane) {
  scriptcc::SetLibraryDir(FORMULA_LIB_DIR);
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  CStrategyWindow* w = frame->ActiveStrategy();
  // Without a worker the check runs at once; the rows are the compiler's.
  w->CodeView().setText("Vars\n  Numeric a;\nBegin\n  a = Zork1(1);\nEnd\n");
  frame->Command(32777)->trigger();
  auto* pane = frame->findChild<COutputWnd*>();
  ASSERT_TRUE(pane);
  ASSERT_EQ(pane->Rows().Count(), 1);
  EXPECT_NE(pane->Rows().At(0).description.find("找不到函数\"Zork1\""), std::string::npos) << pane->Rows().At(0).description;
  EXPECT_EQ(pane->Rows().At(0).line, 4);
  EXPECT_EQ(pane->Rows().At(0).name, "均线");
  EXPECT_FALSE(frame->Busy());
  EXPECT_TRUE(frame->Command(32778)->isEnabled());
  w->CodeView().setText("Vars\n  Numeric a;\nBegin\n  a = 1;\nEnd\n");
  frame->Command(32777)->trigger();
  ASSERT_EQ(pane->Rows().Count(), 1);
  EXPECT_EQ(pane->Rows().At(0).description, "编译检查成功");
  EXPECT_EQ(frame->findChild<QLabel*>("statusCompiled")->text().toStdString(), "已编译");
  scriptcc::SetLibraryDir("");
}

TEST_F(MainFrameTest, AStrategyNoCatalogueHoldsOpensNothing) {
  EXPECT_FALSE(frame->OnFileOpen("没有"));
  ASSERT_EQ(answerer->messageBoxes.size(), 1u);
  EXPECT_EQ(answerer->messageBoxes[0].text, "策略\"没有\"不存在");
  EXPECT_TRUE(frame->Strategies().empty());
  // The second open of an open strategy brings its tab up, no second tab.
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  EXPECT_FALSE(frame->OnFileOpen("均线"));
  EXPECT_EQ(frame->Strategies().size(), 1u);
}

// The frame's editing commands reach the code view in front: Ctrl+E, the
// margins of the view menu (checked as the view shows them), Ctrl+G with its
// dialog, and a code block on a blank line.
TEST_F(MainFrameTest, TheEditingCommandsActOnTheCodeViewInFront) {
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  CStrategyWindow* w = frame->ActiveStrategy();
  ASSERT_TRUE(w);
  CScintillaCtrl& c = w->CodeView();
  EXPECT_EQ(c.objectName().toStdString(), "codeView");
  c.GotoPos(0);
  QKeyEvent comment(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier, "\x05");
  QApplication::sendEvent(&c, &comment);
  EXPECT_EQ(c.Text(), "// Begin\nEnd\n");
  frame->Command(32803)->trigger();
  EXPECT_EQ(c.Text(), "Begin\nEnd\n");
  QAction* numbers = frame->Command(32771);
  ASSERT_TRUE(numbers && numbers->isEnabled());
  EXPECT_TRUE(numbers->isChecked());
  numbers->trigger();
  EXPECT_FALSE(numbers->isChecked());
  EXPECT_EQ(c.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0), 0);

  std::string label;
  QTimer::singleShot(0, [&label] {
    auto* dialog = dynamic_cast<CJumpToLineDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    label = dialog->Label()->text().toStdString();
    dialog->Edit()->setText("2");
    dialog->accept();
  });
  QKeyEvent go(QEvent::KeyPress, Qt::Key_G, Qt::ControlModifier, "\x07");
  QApplication::sendEvent(&c, &go);
  EXPECT_EQ(label, "行号(&L)(1-3):");
  EXPECT_EQ(c.LineFromPosition(c.CurrentPos()), 1);

  // 1144 on a blank line: the block takes the line above's indentation.
  c.SetText("Begin\n    a = 1;\n\nEnd\n");
  c.GotoPos(c.PositionFromLine(2));
  EXPECT_EQ(frame->OnInsertCodeText(Shell_InsertCodeTextMessage("b = 2;\nc = 3;")), 0);
  EXPECT_EQ(c.Text(), "Begin\n    a = 1;\n    b = 2;\n    c = 3;\nEnd\n");
}

}  // namespace

namespace {

TEST_F(MainFrameTest, AStrategyTabNamesTheImportsStrategyAndLeavesTheOpenedListWhenTheUserClosesIt) {
  ImportIndicatorRegistry imports;
  CMainFrame::Services services;
  services.imports = &imports;
  services.addOpenedFile = [](const std::string& name) { COpenedFileJson("u1").AddOpenedFile(name); };
  frame = std::make_unique<CMainFrame>(store, "u1", services);
  frame->show();
  QApplication::setActiveWindow(frame.get());
  int refreshes = 0;
  UiEvent_Subscribe(kEventUpdateScriptInfo, [&refreshes] { ++refreshes; }, &refreshes);
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  EXPECT_EQ(imports.ImportInfo_GetActivePolicyName(), "均线");
  EXPECT_EQ(refreshes, 1);
  std::vector<std::string> opened;
  COpenedFileJson("u1").GetOpenedFiles(opened);
  EXPECT_EQ(opened, (std::vector<std::string>{"均线"}));
  ScriptInfo current;
  current.name = "均线";
  store.Script_SetCurrentScriptInfo(current);
  frame->OnClosePolicy();
  QApplication::processEvents();
  opened.clear();
  COpenedFileJson("u1").GetOpenedFiles(opened);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(store.CurrentScriptInfo().name, "");  // the last tab closed
  EXPECT_TRUE(answerer->messageBoxes.empty());
  UiEvent_Unregister(&refreshes);
  frame.reset();
}

}  // namespace

// 预览评估 of the strategy in front opens its preview, modal over the frame:
// the strategy was never built, so the runner is refused with its message and
// the window opens all the same; its contract picker without dialogkit says
// so; closing it leaves no runner.
TEST_F(MainFrameTest, ThePreviewCommandOpensThePreviewOfTheStrategyInFront) {
  CMainFrame::Services services;
  ScriptStudio_ComposePreview(services);
  frame = std::make_unique<CMainFrame>(store, "u1", std::move(services));
  frame->show();
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  ASSERT_TRUE(frame->Command(32784)->isEnabled());
  std::string title;
  WhenModal<CDlgPreViewKline>([&](CDlgPreViewKline& dialog) {
    title = dialog.windowTitle().toStdString();
    EXPECT_EQ(Evaluation_RunnerCount(), 0);
    // The contract picker lives in dialogkit, which this installation lacks.
    QTest::mouseClick(dialog.Control(CDlgPreViewKline::IDC_PICK), Qt::LeftButton);
    dialog.reject();
  });
  frame->Command(32784)->trigger();
  EXPECT_EQ(title, "策略评测-均线");
  std::vector<std::string> texts;
  for (const auto& m : answerer->messageBoxes) texts.push_back(m.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"指标不存在,请确认!", "dialogkit.so 加载失败"}));
  EXPECT_EQ(Evaluation_RunnerCount(), 0);
}

// The preview's contract picker is dialogkit's (here the stub, which picks
// the first contract it is given) over the installation's contract tables,
// read the first time it opens; its money-curve window is the terminal's,
// made once a preview and given each run's points.
TEST_F(MainFrameTest, ThePreviewsPickerIsDialogkitsAndItsMoneyCurveWindowTheTerminals) {
  const std::filesystem::path suiteUpdate =
      std::filesystem::path(FORMULA_LIB_DIR).parent_path().parent_path().parent_path() / "update";
  const std::filesystem::path update = std::filesystem::path(dir.path()) / "update";
  std::filesystem::create_directories(update);
  for (const char* file : {"Instrument.json", "holiday.json", "OneYearGoods.json"})
    std::filesystem::copy_file(suiteUpdate / file, update / file, std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(File_Init(&File_TerminalDataFiles()));
  std::filesystem::copy_file(DIALOGKIT_STUB, dir / "dialogkit.so", std::filesystem::copy_options::overwrite_existing);
  const PreviewServices p = ScriptStudio_PreviewServices("均线");
  std::string code, name;
  ASSERT_TRUE(p.pickContract(frame.get(), code, name));
  std::map<std::string, ContractRecord> contracts;
  std::vector<ExchangeProducts> aliases;
  std::map<std::string, StrListMap> products;
  CFuturesInstrumentInfo::CopyGoodsMaps(contracts, aliases, products);
  ASSERT_FALSE(contracts.empty());
  EXPECT_EQ(code, contracts.begin()->first);
  EXPECT_EQ(name, contracts.begin()->second.displayName);
  EXPECT_TRUE(answerer->messageBoxes.empty());

  QWidget preview;
  const auto windows = [&preview] {
    std::vector<CMoneyCurveOnlyDlg*> found;
    for (QObject* child : preview.children())
      if (auto* w = dynamic_cast<CMoneyCurveOnlyDlg*>(child)) found.push_back(w);
    return found;
  };
  p.moneyCurve(&preview, {{100, 1741000000}, {250, 1741000600}}, false);
  EXPECT_TRUE(windows().empty()) << "a run's points make no window";
  p.moneyCurve(&preview, {{100, 1741000000}, {250, 1741000600}}, true);
  ASSERT_EQ(windows().size(), 1u);
  CMoneyCurveOnlyDlg* window = windows()[0];
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle().toStdString(), "实时盈亏曲线");
  ASSERT_EQ(window->Points().size(), 2u);
  EXPECT_EQ(std::make_pair(window->Points()[1].money, window->Points()[1].time), std::make_pair(250.0, 1741000600.0));
  p.moneyCurve(&preview, {{-40, 1741003600}}, false);
  ASSERT_EQ(windows().size(), 1u);
  ASSERT_EQ(window->Points().size(), 1u);
  EXPECT_EQ(window->Points()[0].money, -40.0);
  window->close();
}

// 32904 策略模板 opens the one template browser of the frame and shows it
// again later; a list that does not read closes that first browser, and the
// command tries again once the list is there.
TEST_F(MainFrameTest, TheTemplateCommandOpensOneBrowserAndShowsItAgain) {
  const std::filesystem::path folder = dir / "system/formula/template/policytemplate";
  std::filesystem::create_directories(folder);
  frame->Command(32904)->trigger();
  ASSERT_EQ(answerer->messageBoxes.size(), 1u);
  EXPECT_EQ(answerer->messageBoxes[0].text, "获取函数模板失败！");
  EXPECT_EQ(frame->CodeTemplate(), nullptr);

  for (const auto& entry : std::filesystem::directory_iterator(SHIPPED_TEMPLATES))
    std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
  frame->Command(32904)->trigger();
  CDlgCodeTemplate* browser = frame->CodeTemplate();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->isVisible());
  EXPECT_EQ(browser->parentWidget(), nullptr) << "a window of its own";
  EXPECT_EQ(browser->windowTitle(), "策略模板 - 均线买入");
  browser->ShowTemplate("MACD买入");
  browser->close();
  frame->Command(32904)->trigger();
  EXPECT_EQ(frame->CodeTemplate(), browser) << "made once";
  EXPECT_TRUE(browser->isVisible());
  EXPECT_EQ(browser->windowTitle(), "策略模板 - MACD买入") << "the template last shown stays shown";
  EXPECT_EQ(answerer->messageBoxes.size(), 1u);
  // The frame's close takes the browser with it.
  frame->close();
  EXPECT_FALSE(browser->isVisible());
}
