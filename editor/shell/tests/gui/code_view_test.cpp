// The code view in a main window, driven as a user does: typing with call
// tips and the completion list, the caption's mark, the margins, word wrap,
// line copy and paste, the find dialog, go to line, the context menu, hover
// tips and the preview's refusal. Screenshots build/screenshots/editor/
// code_view.png, call_tip.png, completion.png, goto_line.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "editor/shell/code_dialogs.h"
#include "editor/shell/script_editor_view.h"
#include "foundation/ui_events.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

namespace {

using Base = QsciScintillaBase;

const char* const kScript =
    "// 双均线交叉策略\n"
    "Params\n"
    "    Numeric Fast(5);\n"
    "    Numeric Slow(20);\n"
    "Vars\n"
    "    NumericSeries fastLine(0);\n"
    "    NumericSeries slowLine(0);\n"
    "Begin\n"
    "    fastLine = Average(Close, Fast);\n"
    "    slowLine = Average(Close, Slow);\n"
    "    /* 金叉买入 */\n"
    "    If (MarketPosition == 0 And CrossOver(fastLine, slowLine))\n"
    "    {\n"
    "        Buy(1, Close);\n"
    "    }\n"
    "    If (MarketPosition == 1 And CrossUnder(fastLine, slowLine))\n"
    "    {\n"
    "        Sell(1, Close);\n"
    "    }\n"
    "    PlotNumeric(\"Fast\", fastLine);\n"
    "End\n";

// The word lists and system functions the editor publishes at start.
struct PublishedLists {
  // The function rows go out first because InitScintllaWords below reads them back through
  // SysFunc_GetFuncList. The keyword lists are published last, once they are filled.
  PublishedLists() {
    SysFuncList rows;
    EXPECT_TRUE(SysFunc_LoadFuncList(rows, std::string(FORMULA_LIB_DIR) + "/sysfunc.json"));
    SysFunc_PublishFuncList(rows);
    auto lists = std::make_shared<KeywordLists>();
    // The position of a text in this list decides its colour: words of text 0 get style 5 and
    // words of text 1 get style 16. Words within a text are separated by blanks.
    lists->m_dbKeywords = {" Params Vars Begin End If Else For To While Return And Or Numeric NumericSeries Bool",
                           " Close Open High Low MarketPosition"};
    lists->m_dbWords = {"Params", "Vars", "Begin", "End", "If", "Else", "For", "While", "Numeric", "NumericSeries",
                        "Close", "MarketPosition", "AvgPrice"};
    lists->m_keyWordRows = {{"参数声明", "Params", 1, "Params", ""}};
    // Each <r> in the template stands for a line break. On expansion the lines after it also get
    // the indentation of the line where the template was chosen.
    lists->InitScintllaWords({{"If", "If (Condition)<r>{<r>    <r>}"}}, *SysFunc_GetFuncList());
    KeywordLists_Publish(lists);
  }
  // The published lists are global, so they are withdrawn here; otherwise the next test would
  // start with the lists of this one.
  ~PublishedLists() {
    KeywordLists_Publish(nullptr);
    SysFunc_ClearFuncList();
  }
};

// Member order matters here. The lists are published before the view is built, and the window,
// which owns the view as its central widget, is destroyed before the shared switches, the flags
// its callbacks read and the prompt answerer. Moving window above these members would let the view
// outlive what it refers to.
struct CodeWindow {
  PublishedLists lists;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  CodeViewShared shared;
  std::vector<std::string> previews;
  bool evaluating = false;
  QMainWindow window;
  CScriptEditorDemoView* view = nullptr;

  explicit CodeWindow(const std::string& text = kScript) {
    CodeViewServices services;
    // The flag is read when the view asks, not when it is built, so a test can change `evaluating`
    // between two calls.
    services.evaluationRunning = [this] { return evaluating; };
    services.openPreview = [this](const std::string& name) { previews.push_back(name); };
    view = new CScriptEditorDemoView(shared, services, &window);
    window.setCentralWidget(view);
    window.setWindowTitle("MaCross - Lumora-demo");
    window.resize(900, 560);
    window.show();
    Load(text);
    view->setFocus();
  }
  CScintillaCtrl& c() { return view->Ctrl(); }
  // Emptying the undo buffer keeps the loading itself from being undoable. Without it the caption
  // test could not get back to an unmarked title, and an undo in a freshly loaded text would take
  // the text away.
  void Load(const std::string& text) {
    c().SetText(text);
    c().SendScintilla(Base::SCI_EMPTYUNDOBUFFER);
    c().setModified(false);
    c().GotoPos(0);
  }
  // Gives the line without its line break, since the end position lies before the break. Lines
  // count from 0.
  std::string Line(int line) { return c().TextRange(c().PositionFromLine(line), c().LineEndPosition(line)); }
  void Type(const QString& keys) {
    QTest::keyClicks(&c(), keys);
    QApplication::processEvents();
  }
  std::string Title() const { return window.windowTitle().toStdString(); }
  // The window with its popups (call tip, completion list, dialogs) drawn where they are.
  QImage Shot() {
    // Popups the component closed go with their deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // grab() draws the window and its child widgets only. Call tips, lists and dialogs are
    // top-level widgets of their own, so each visible one is painted on top, moved by the window's
    // screen origin: with the window at (100, 50), a popup at (130, 90) is drawn at (30, 40). What
    // sticks out past the window is cut off.
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != &window && top->isVisible()) painter.drawPixmap(top->mapToGlobal(QPoint(0, 0)) - origin, top->grab());
    // The painter must let go of the pixmap before the image is taken from it.
    painter.end();
    return shot.toImage();
  }
  // Scintilla returns the top left corner of the character at the byte position. The 2 and 4
  // pixels added move the point inside the character, so that a hit test doesn't fall on its edge.
  QPoint PointOf(int pos) {
    return {static_cast<int>(c().SendScintilla(Base::SCI_POINTXFROMPOSITION, 0, pos)) + 2,
            static_cast<int>(c().SendScintilla(Base::SCI_POINTYFROMPOSITION, 0, pos)) + 4};
  }
  // The event goes straight to the viewport, so the real pointer plays no part. Pass the held
  // button for a drag; without it the move counts as hovering.
  void MouseMove(const QPoint& at, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, at, c().viewport()->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(c().viewport(), &move);
  }
};

TEST(CodeViewWindow, TheSetUpColoursTheScriptAndShowsItsMargins) {
  CodeWindow w;
  CScintillaCtrl& c = w.c();
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETCODEPAGE), Base::SC_CP_UTF8);
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETLEXER), Base::SCLEX_CPP);
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETMARGINWIDTHN, 2), 16);
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETMARGINWIDTHN, 1), 0);
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETMARGINWIDTHN, 0), 45);
  // Scintilla packs colours as blue, green, red from the high byte down: 0xADFFFF is blue 0xAD =
  // 173, green 255, red 255. By the same order 0xFF0000 below is pure blue.
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETCARETLINEBACK), 0xADFFFF) << "RGB 255,255,173";
  EXPECT_EQ(c.SendScintilla(Base::SCI_STYLEGETSIZE, 32), 11);
  EXPECT_EQ(c.SendScintilla(Base::SCI_STYLEGETFORE, 5), 0xFF0000) << "keyword list 0 blue";
  EXPECT_EQ(c.SendScintilla(Base::SCI_STYLEGETFORE, 1), 0x009600) << "comments green";
  EXPECT_EQ(c.SendScintilla(Base::SCI_AUTOCGETSEPARATOR), '\n');
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETMOUSEDWELLTIME), 500);
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETINDENT), 4);
  // Scintilla styles text lazily, as it is needed for display. Colouring the whole text now, with
  // -1 for its end, makes the style and fold queries below independent of what has been painted.
  c.SendScintilla(Base::SCI_COLOURISE, 0, -1);
  // "Params" is of keyword text 0 (style 5), "Close" of text 1 (style 16).
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETSTYLEAT, c.PositionFromLine(1)), 5);
  const int close = static_cast<int>(std::string(kScript).find("Close"));
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETSTYLEAT, close), 16);
  // The folds: "{" lines are fold headers.
  EXPECT_NE(c.SendScintilla(Base::SCI_GETFOLDLEVEL, 12) & Base::SC_FOLDLEVELHEADERFLAG, 0);
  c.GotoPos(c.PositionFromLine(9));
  suitetest::SaveScreenshotIn("editor", "code_view", w.Shot());
}

TEST(CodeViewWindow, TheCaptionMarkGoesWithTheLastUndoEvenAfterASave) {
  CodeWindow w;
  w.Type("x");
  ASSERT_TRUE(suitetest::WaitForGui([&] { return w.Title() == "* MaCross - Lumora-demo"; }, 3000)) << w.Title();
  w.Type("y");
  EXPECT_TRUE(suitetest::WaitForGui([&] { return w.Title() == "* MaCross - Lumora-demo"; }, 3000)) << "once";
  // Saved: still something to undo, the mark stays.
  w.c().setModified(false);
  w.c().viewport()->update();
  // There is no change to wait for when the title should stay as it is, so the repaint gets a
  // fixed 50 ms in which a wrong update would show.
  QTest::qWait(50);
  EXPECT_EQ(w.Title(), "* MaCross - Lumora-demo");
  // Two undos for the two typed letters. Should the editor have joined them into one step, the
  // second finds nothing to undo and does no harm.
  w.view->OnCommand(ID_EDIT_UNDO);
  w.view->OnCommand(ID_EDIT_UNDO);
  EXPECT_TRUE(suitetest::WaitForGui([&] { return w.Title() == "MaCross - Lumora-demo"; }, 3000)) << w.Title();
}

TEST(CodeViewWindow, MarginsAndWordWrap) {
  CodeWindow w;
  CScintillaCtrl& c = w.c();
  const auto width = [&c](int margin) { return c.SendScintilla(Base::SCI_GETMARGINWIDTHN, margin); };
  std::vector<long> numbers{width(0)}, folds{width(2)};
  for (int i = 0; i < 2; ++i) {
    w.view->OnCommand(ID_VIEW_LINE_NUMBERS);
    numbers.push_back(width(0));
    w.view->OnCommand(ID_VIEW_FOLD_MARGIN);
    folds.push_back(width(2));
  }
  // The number margin starts at 45 but comes back at 30 after being hidden, so showing it again
  // doesn't restore the first width. The fold margin does return to its 16.
  EXPECT_EQ(numbers, (std::vector<long>{45, 0, 30}));
  EXPECT_EQ(folds, (std::vector<long>{16, 0, 16}));
  EXPECT_TRUE(w.view->IsChecked(ID_VIEW_LINE_NUMBERS));

  // Word wrap: only the view that got the command; one later starts without.
  auto* other = new CScriptEditorDemoView(w.shared, {}, &w.window);
  w.view->OnCommand(ID_WORD_WRAP);
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETWRAPMODE), Base::SC_WRAP_WORD);
  EXPECT_EQ(other->Ctrl().SendScintilla(Base::SCI_GETWRAPMODE), Base::SC_WRAP_NONE);
  EXPECT_TRUE(w.shared.wordWrap);
  // The checked state is read from the shared switch, while the wrap mode belongs to each control.
  // That is how this view can show the entry checked and still not wrap.
  EXPECT_TRUE(other->IsChecked(ID_WORD_WRAP)) << "the switch is shared";
  auto* later = new CScriptEditorDemoView(w.shared, {}, &w.window);
  EXPECT_EQ(later->Ctrl().SendScintilla(Base::SCI_GETWRAPMODE), Base::SC_WRAP_NONE);
  w.view->OnCommand(ID_WORD_WRAP);
  EXPECT_EQ(c.SendScintilla(Base::SCI_GETWRAPMODE), Base::SC_WRAP_NONE);
  EXPECT_FALSE(w.shared.wordWrap);
}

TEST(CodeViewWindow, CopyAndPasteOfWholeLines) {
  CodeWindow w("Begin\n    x = Close;\n        y = 2;\nEnd\n");
  CScintillaCtrl& c = w.c();
  // Ctrl+C with no selection copies the caret's line.
  c.GotoPos(c.PositionFromLine(1) + 6);
  QTest::keyClick(&c, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(w.shared.lineCopied);
  c.GotoPos(c.PositionFromLine(2) + 10);
  QTest::keyClick(&c, Qt::Key_V, Qt::ControlModifier);
  // The pasted line goes above the caret's line rather than at the caret, and its own four blanks
  // give way to the eight of the line it was pasted on. The caret ends up behind the pasted text.
  EXPECT_EQ(w.Line(2), "        x = Close;");
  EXPECT_EQ(w.Line(3), "        y = 2;");
  EXPECT_EQ(c.CurrentPos(), c.LineEndPosition(2));
  // One undo takes the whole paste back.
  w.view->OnCommand(ID_EDIT_UNDO);
  EXPECT_EQ(c.Text(), "Begin\n    x = Close;\n        y = 2;\nEnd\n");

  // On line 0: indentation 4.
  c.GotoPos(c.PositionFromLine(0) + 2);
  w.view->OnCommand(ID_EDIT_PASTE);
  EXPECT_EQ(w.Line(0), "    x = Close;");
  EXPECT_EQ(w.Line(1), "Begin");

  // A line cut, then a copy of a selection: a plain paste.
  c.GotoPos(c.PositionFromLine(4));
  w.view->OnCommand(ID_EDIT_CUT);
  // The two flags tell a later paste that the clipboard holds a whole line. A line cut sets one
  // and clears the other; copying a selection clears both, so the paste further down goes in at
  // the caret.
  EXPECT_TRUE(w.shared.lineCut);
  EXPECT_FALSE(w.shared.lineCopied);
  c.SetSel(c.PositionFromLine(1), c.PositionFromLine(1) + 3);
  w.view->OnCommand(ID_EDIT_COPY);
  EXPECT_FALSE(w.shared.lineCut);
  EXPECT_FALSE(w.shared.lineCopied);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Beg");
  c.GotoPos(c.LineEndPosition(0));
  w.view->OnCommand(ID_EDIT_PASTE);
  EXPECT_EQ(w.Line(0), "    x = Close;Beg");
  // The clipboard holds the text as text: Chinese comes back whole.
  w.Load("// 金叉买入\n");
  // Position 3 skips the two slashes and the blank. The end is a byte position as well: 3 plus
  // four characters of three bytes each is 15.
  c.SetSel(3, c.LineEndPosition(0));
  w.view->OnCommand(ID_EDIT_COPY);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "金叉买入");
}

TEST(CodeViewWindow, PasteWhileTheFindDialogIsOpenFillsItsField) {
  CodeWindow w;
  CScintillaCtrl& c = w.c();
  w.view->OnCommand(ID_EDIT_FIND);
  CFindReplaceDlg* find = w.view->FindDialog();
  ASSERT_TRUE(find);
  QApplication::clipboard()->setText("CrossUnder");
  const std::string before = c.Text();
  w.view->OnCommand(ID_EDIT_PASTE);
  EXPECT_EQ(find->FindWhat()->text().toStdString(), "CrossUnder");
  EXPECT_EQ(c.Text(), before) << "nothing pasted into the code";
  QTest::mouseClick(find->findChild<QPushButton*>("findNext"), Qt::LeftButton);
  EXPECT_EQ(c.GetSelText(), "CrossUnder");
  find->FindWhat()->setText("Nowhere");
  QTest::mouseClick(find->findChild<QPushButton*>("findNext"), Qt::LeftButton);
  // The answerer records the box and replies to it, so the click returns instead of waiting in a
  // modal dialog.
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].text, "找不到\"Nowhere\"");
  // Replace all, one undo.
  w.view->OnCommand(ID_EDIT_REPLACE);
  // The same pointer is used after the replace command, so this relies on the command keeping the
  // open dialog rather than making a new one.
  find->FindWhat()->setText("fastLine");
  find->ReplaceWith()->setText("quick");
  QTest::mouseClick(find->findChild<QPushButton*>("replaceAll"), Qt::LeftButton);
  EXPECT_EQ(c.Text().find("fastLine"), std::string::npos);
  // The five places are the declaration, the assignment, the two crossing conditions and the plot
  // call. "Fast" in quotes doesn't match.
  EXPECT_EQ(w.answers->messageBoxes.back().text, "已替换5处");
  find->close();
  QApplication::processEvents();
  EXPECT_FALSE(w.view->FindDialog());
}

TEST(CodeViewWindow, GoToLineAsksUntilTheLineIsInRange) {
  // An empty document has one line; 0, a line past it and a letter are refused.
  CodeWindow w("");
  std::vector<std::string> labels;
  std::vector<bool> stayed;
  // The command below blocks in the modal dialog until it closes, so the work on the dialog is
  // queued first and runs inside the dialog's own event loop. The locals captured by reference are
  // still alive then, because the command hasn't returned.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<CJumpToLineDlg*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    labels.push_back(dialog->Label()->text().toStdString());
    labels.push_back(dialog->windowTitle().toStdString());
    for (const char* typed : {"0", "2", "a"}) {
      dialog->Edit()->clear();
      QTest::keyClicks(dialog->Edit(), typed);
      QTest::keyClick(dialog->Edit(), Qt::Key_Return);
      // A refused entry must leave the dialog open and its field empty, ready for the next try.
      stayed.push_back(dialog->isVisible() && dialog->Edit()->text().isEmpty());
    }
    dialog->Edit()->setText("1");
    suitetest::SaveScreenshotIn("editor", "goto_line", w.Shot());
    // Ends the modal loop; without it the command would never return.
    dialog->accept();
  });
  w.view->OnCommand(ID_GOTO_LINE);
  EXPECT_EQ(labels, (std::vector<std::string>{"行号(&L)(1-1):", "调到指定行"}));
  EXPECT_EQ(stayed, (std::vector<bool>{true, true, true}));
  ASSERT_EQ(w.answers->messageBoxes.size(), 3u);
  for (const MessageBoxRequest& box : w.answers->messageBoxes) {
    EXPECT_EQ(box.text, "输入的行数不在允许的范围内,请重新输入!");
    EXPECT_EQ(box.caption, "输入提示");
  }

  // In range: the caret goes to that line.
  w.Load(kScript);
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<CJumpToLineDlg*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->Edit(), "12");
    QTest::keyClick(dialog->Edit(), Qt::Key_Return);
  });
  w.view->OnCommand(ID_GOTO_LINE);
  EXPECT_EQ(w.c().LineFromPosition(w.c().CurrentPos()), 11);
}

TEST(CodeViewWindow, TheContextMenuItsEntriesAndItsCommands) {
  CodeWindow w("Begin\na;\nb;\nEnd\n");
  CScintillaCtrl& c = w.c();
  // From the keyboard (no point in the control): nothing.
  QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(-1, -1), c.mapToGlobal(QPoint(-1, -1)));
  QApplication::sendEvent(&c, &keyboard);
  EXPECT_FALSE(c.ContextMenu());
  EXPECT_FALSE(QApplication::activePopupWidget());
  // The menu must be shown without blocking, since it is fetched after sendEvent returns. Each
  // call raises a fresh menu.
  const auto open = [&c]() -> QMenu* {
    const QPoint at(100, 40);
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, at, c.viewport()->mapToGlobal(at));
    QApplication::sendEvent(c.viewport(), &mouse);
    return c.ContextMenu();
  };
  QMenu* menu = open();
  ASSERT_TRUE(menu);
  std::vector<std::string> texts;
  for (QAction* a : menu->actions()) texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  EXPECT_EQ(texts, (std::vector<std::string>{"策略信息", "撤销(&U)\tCtrl+Z", "重做(&R)\tCtrl+Y", "-",
                                             "剪切(&X)\tCtrl+X", "复制(&C)\tCtrl+C", "粘贴(&P)\tCtrl+V",
                                             "删除(&D)\t", "-", "选择所有(&A)\tCtrl+A", "-", "格式化代码", "-",
                                             "增加缩进\t选中+Tab", "减少缩进\t选中+Shift+Tab",
                                             "行注释/删除行注释\tCtrl+E", "块注释", "删除块注释", "添加到用户代码"}));
  // Opens a menu of its own and closes it before triggering the entry, so no popup is left open
  // while the command runs. The text must match in full, including the tab and the shortcut behind
  // it; a text that isn't found fails the test.
  const auto choose = [&](const char* text) {
    QMenu* m = open();
    ASSERT_TRUE(m);
    for (QAction* a : m->actions())
      if (a->text() == QString::fromUtf8(text)) {
        m->close();
        a->trigger();
        return;
      }
    ADD_FAILURE() << text;
  };
  menu->close();
  // 增加缩进 indents the selected lines as Tab does.
  c.SetSel(c.PositionFromLine(1), c.PositionFromLine(3));
  choose("增加缩进\t选中+Tab");
  EXPECT_EQ(c.Text(), "Begin\n    a;\n    b;\nEnd\n");
  QTest::keyClick(&c, Qt::Key_Tab);
  EXPECT_EQ(c.Text(), "Begin\n        a;\n        b;\nEnd\n") << "the same as the Tab key";
  choose("减少缩进\t选中+Shift+Tab");
  EXPECT_EQ(c.Text(), "Begin\n    a;\n    b;\nEnd\n");
  // The view's commands: line comment.
  choose("行注释/删除行注释\tCtrl+E");
  EXPECT_EQ(c.Text(), "Begin\n    // a;\n    // b;\nEnd\n");
  // 策略信息 raises "show_script_info" once.
  int shown = 0;
  UiEvent_Subscribe("show_script_info", [&shown] { ++shown; }, &w);
  choose("策略信息");
  EXPECT_EQ(shown, 1);
  // The handler refers to the local counter, so it is removed under the same owner key before the
  // counter goes out of scope.
  UiEvent_Unregister(&w);
  // Undo from the menu with nothing to undo does nothing.
  w.Load("x");
  choose("撤销(&U)\tCtrl+Z");
  EXPECT_EQ(c.Text(), "x");
}

TEST(CodeViewWindow, CallTipAndCompletionListWhileTyping) {
  CodeWindow w;
  CScintillaCtrl& c = w.c();
  c.GotoPos(c.LineEndPosition(9));
  QTest::keyClick(&c, Qt::Key_Return);
  EXPECT_EQ(w.Line(10), "    ") << "the line's indentation";
  w.Type("Average(");
  ASSERT_TRUE(c.CallTipActive());
  suitetest::SaveScreenshotIn("editor", "call_tip", w.Shot());
  w.Type("Close)");
  EXPECT_FALSE(c.CallTipActive());
  w.Type(";");
  EXPECT_EQ(w.Line(10), "    Average(Close);");
  QTest::keyClick(&c, Qt::Key_Return);
  w.Type("Cr");
  ASSERT_TRUE(c.SendScintilla(Base::SCI_AUTOCACTIVE));
  // The system functions beginning with "Cr", then the document's words.
  EXPECT_EQ(w.view->Ctrl().Assist().CompletionList("Cr").find("CrossOver"), 0u) << w.view->Ctrl().Assist().CompletionList("Cr");
  suitetest::SaveScreenshotIn("editor", "completion", w.Shot());
  QTest::keyClick(&c, Qt::Key_Escape);
  EXPECT_FALSE(c.SendScintilla(Base::SCI_AUTOCACTIVE));
}

TEST(CodeViewWindow, ATextOfCarriageReturnsKeepsThemOnEnter) {
  CodeWindow w("Begin\r\n    a = 1;\r\nEnd\r\n");
  CScintillaCtrl& c = w.c();
  c.GotoPos(c.LineEndPosition(1));
  QTest::keyClick(&c, Qt::Key_Return);
  w.Type("b;");
  // The new line takes both the text's own line break, \r\n, and the four blanks of the line
  // above.
  EXPECT_EQ(c.Text(), "Begin\r\n    a = 1;\r\n    b;\r\nEnd\r\n");
}

TEST(CodeViewWindow, ATemplateChosenFromTheListExpandsAtItsColumn) {
  CodeWindow w("Begin\n    \nEnd\n");
  CScintillaCtrl& c = w.c();
  c.GotoPos(c.LineEndPosition(1));
  w.Type("If");
  ASSERT_TRUE(c.SendScintilla(Base::SCI_AUTOCACTIVE));
  // With the list open, Return picks the entry instead of breaking the line.
  QTest::keyClick(&c, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(w.view->AutoCompWord(), "If");
  // The typed "If" is replaced, not added to. The template's own lines are shifted by the four
  // blanks of the caret's line, so its inner line has 4 + 4 = 8.
  EXPECT_EQ(c.Text(), "Begin\n    If (Condition)\n    {\n        \n    }\nEnd\n");
}

TEST(CodeViewWindow, HoverTipsFollowTheSwitchAndDraggingStillSelects) {
  CodeWindow w;
  CScintillaCtrl& c = w.c();
  const int average = static_cast<int>(std::string(kScript).find("Average"));
  w.MouseMove(w.PointOf(average + 2));
  EXPECT_TRUE(c.CallTipActive());
  EXPECT_EQ(c.HoverWord(), "Average");
  // Over blanks the tip stays; over a word without help it goes.
  const int params = static_cast<int>(std::string(kScript).find("Params"));
  w.MouseMove(w.PointOf(params + 1));
  EXPECT_EQ(c.HoverWord(), "Params");
  const int fastLine = static_cast<int>(std::string(kScript).find("fastLine"));
  // The tip for Average is still up until this move; fastLine has no help text, so hovering over
  // it closes the tip.
  w.MouseMove(w.PointOf(fastLine + 1));
  EXPECT_FALSE(c.CallTipActive());

  w.view->OnCommand(ID_SYNTAX_HINT);
  EXPECT_FALSE(w.view->IsChecked(ID_SYNTAX_HINT));
  w.MouseMove(w.PointOf(average + 2));
  EXPECT_FALSE(c.CallTipActive()) << "hints off: no hover tip";
  c.GotoPos(c.LineEndPosition(9));
  QTest::keyClick(&c, Qt::Key_Return);
  w.Type("Summation(");
  EXPECT_FALSE(c.CallTipActive()) << "hints off: no call tip";
  // Dragging over words selects them.
  const QPoint from = w.PointOf(average), to = w.PointOf(average + 7);
  QTest::mousePress(c.viewport(), Qt::LeftButton, Qt::NoModifier, from);
  w.MouseMove(to, Qt::LeftButton);
  QTest::mouseRelease(c.viewport(), Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_EQ(c.GetSelText(), "Average");
}

TEST(CodeViewWindow, ThePreviewWaitsForARunningEvaluation) {
  CodeWindow w;
  w.evaluating = true;
  // While an evaluation runs the call reports false, shows one message and never reaches the
  // openPreview callback.
  EXPECT_FALSE(w.view->OpenPreviewDialog("MaCross"));
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].text, "正在评测策略,请停止再重试");
  EXPECT_TRUE(w.previews.empty());
  w.evaluating = false;
  EXPECT_TRUE(w.view->OpenPreviewDialog("MaCross"));
  EXPECT_EQ(w.previews, (std::vector<std::string>{"MaCross"}));
}

TEST(CodeViewWindow, InsertedCodeBlocksAndTheWordListsThatComeLater) {
  // Set up before the lists were published: empty keyword texts, then the lists.
  KeywordLists_Publish(nullptr);
  CodeViewShared shared;
  QMainWindow window;
  auto* view = new CScriptEditorDemoView(shared, {}, &window);
  window.setCentralWidget(view);
  EXPECT_FALSE(view->HasWordLists());
  PublishedLists lists;
  view->ApplyWordLists(KeywordLists_Get());
  EXPECT_TRUE(view->HasWordLists());
  view->Ctrl().SetText("Begin\n    a = 1;\n\nEnd\n");
  view->Ctrl().GotoPos(view->Ctrl().PositionFromLine(2));
  view->InsertCodeBlock("If (x)\n{\n}");
  // The block takes the place of the empty line. Each of its lines gets four blanks, matching the
  // statement above, although the caret's line has none, and the line break already there ends the
  // block.
  EXPECT_EQ(view->Ctrl().Text(), "Begin\n    a = 1;\n    If (x)\n    {\n    }\nEnd\n");
}

}  // namespace
