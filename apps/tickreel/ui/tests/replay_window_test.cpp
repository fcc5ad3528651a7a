// The replay window as a user meets it, off screen: the title, the run
// controls and their first values, the keys (Enter, Escape, a letter for the
// contract picker), the capital's tooltip, the panes' places; and the formula
// description dialog. Screenshots in build/screenshots/tickreel/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

#include "controls/adjust_edge_ctrl.h"
#include "controls/small_dialogs.h"
#include "formula_description_dlg.h"
#include "picker/select_contract_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "tickreel_dlg.h"

namespace {

// Holds one shown dialog and the two things the tests steer or count around it. The lambdas given
// to the dialog keep this object's address, so a Window must stay where it was built. dlg is
// declared last and so destroyed first, while running and starts are still there for those
// lambdas.
struct Window {
  bool running = false;
  int starts = 0;
  std::unique_ptr<CTickreelDlg> dlg;

  // Builds the dialog with only two services set, shows it and waits until it is exposed, because
  // the visibility and geometry checks need a window really on screen. An EXPECT in here marks the
  // test failed but lets it go on.
  explicit Window(const std::string& user) {
    CTickreelDlg::Services services;
    // Read through the pointer at each call, so a test that flips running changes the answer at
    // once, with nothing to tell the dialog.
    services.replayRunning = [this] { return running; };
    services.makePicker = [](QWidget* parent) {
      return std::make_unique<CSelectContractDlg>(1, false, false, parent, PickerBuild::Replay);
    };
    dlg = std::make_unique<CTickreelDlg>(user, std::move(services));
    // Counts clicks of the start button however they come about, including one that Enter would
    // cause through the default button.
    QObject::connect(static_cast<QPushButton*>(dlg->Control(IDC_BTN_START)), &QPushButton::clicked,
                     [this] { ++starts; });
    dlg->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  }
  // The text of a button, label or line edit. qobject_cast gives null for a null pointer, so an id
  // without a control, or with another kind of widget, yields an empty string and a failed
  // comparison instead of a crash.
  QString Text(int id) const {
    QWidget* w = dlg->Control(id);
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return {};
  }
};

TEST(ReplayWindow, TitleNamesTheUser) {
  // The temporary Window lives until its title has been returned by value. With an empty user the
  // hyphen goes too, not only the name.
  EXPECT_EQ(Window("u1").dlg->windowTitle(), QStringLiteral("dizazidi-u1"));
  EXPECT_EQ(Window("").dlg->windowTitle(), QStringLiteral("dizazidi"));
}

TEST(ReplayWindow, ControlsAndFirstValues) {
  Window w("u1");
  struct Case {
    int id;
    const char* text;
  };
  const Case texts[] = {{1044, "初始资金"}, {1039, "设置K线周期"}, {1040, "设置合约"}, {1041, "画线下单"},
                        {1004, "开  始"},   {1005, "重  放"},     {1010, "暂  停"},   {1006, "停  止"},
                        {1013, "交  易"},   {1014, "导出数据"},   {1000, "1000000"},  {1011, "0"},
                        {1007, "1"}};
  for (const Case& c : texts) EXPECT_EQ(w.Text(c.id), QString::fromUtf8(c.text)) << c.id;
  EXPECT_TRUE(static_cast<QPushButton*>(w.dlg->Control(1004))->isDefault());
  EXPECT_EQ(w.dlg->InitialCapital(), 1000000.0);
  // The cast checks two things at once: the control exists and it is a date edit.
  for (const int id : {1001, 1002}) EXPECT_NE(qobject_cast<QDateEdit*>(w.dlg->Control(id)), nullptr) << id;
  EXPECT_NE(qobject_cast<QProgressBar*>(w.dlg->Control(1012)), nullptr);
  // These exist and hold values (1007 has the text "1" above) but stay hidden, though the window
  // itself is shown.
  for (const int id : {1007, 1008, 1009}) EXPECT_FALSE(w.dlg->Control(id)->isVisible()) << id;
  for (const int id : {1000, 1003, 1004, 1012}) EXPECT_TRUE(w.dlg->Control(id)->isVisible()) << id;

  auto* unit = static_cast<QComboBox*>(w.dlg->Control(1009));
  ASSERT_EQ(unit->count(), 4);
  const char* units[] = {" 秒", " 分钟", " 小时", " 日"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(unit->itemText(i), QString::fromUtf8(units[i]));
  // The entry chosen at first is " 分钟"; the leading space is part of each text.
  EXPECT_EQ(unit->currentIndex(), 1);
  auto* spin = static_cast<QSpinBox*>(w.dlg->Control(1008));
  EXPECT_EQ(spin->minimum(), 1);
  EXPECT_EQ(spin->maximum(), 60);
  auto* speed = static_cast<QSlider*>(w.dlg->Control(1003));
  EXPECT_EQ(speed->minimum(), 0);
  EXPECT_EQ(speed->maximum(), 100);
  EXPECT_EQ(speed->value(), 0);
  EXPECT_EQ(speed->tickInterval(), 1);

  // Vectors compare in order, so the sequence counts as well as the members. The speed slider 1003
  // is not in the list.
  EXPECT_EQ(w.dlg->ControlLockList(), (std::vector<int>{1000, 1001, 1002, 1007, 1009, 1004, 1014}));
  // Ordered too: 1505 comes before 1504. Each timer is then looked up by its object name,
  // "timer1501" and so on, so those names must keep matching the ids.
  const std::vector<std::pair<int, int>> timers = {{1501, 1000}, {1502, 1000}, {1505, 1000}, {1504, 1000}};
  EXPECT_EQ(w.dlg->ArmedTimers(), timers);
  for (const auto& [id, ms] : timers) {
    auto* timer = w.dlg->findChild<QTimer*>(QString("timer%1").arg(id));
    ASSERT_NE(timer, nullptr) << id;
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), ms);
  }
  EXPECT_EQ(w.dlg->ToolTipMaxWidth(), 1000);
  EXPECT_EQ(w.dlg->ToolTipDelayMs(), 200);
  // The first tip is a plain "0" although the box already holds 1000000; the numerals are checked
  // after mouse moves in CapitalTooltipInChineseNumerals.
  EXPECT_EQ(w.dlg->CapitalTip(), "0");
  bool about = false;
  for (const QAction* a : w.dlg->actions()) about |= a->text() == QString::fromUtf8("关于 tickreel(&A)...");
  EXPECT_TRUE(about);
}

TEST(ReplayWindow, PanesAtTheirPlacesAfterAResize) {
  Window w("u1");
  w.dlg->resize(1280, 800);
  // The right edge is inclusive: 1280 less a margin of 10 leaves 1269 as the last pixel. Waiting
  // for it makes sure the new size has been laid out before the other panes are read.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return w.dlg->Pane(kPaneChart)->geometry().right() == 1269; }));
  // M = (1280 - 193) / 2 + 255 = 798; h = 200.
  EXPECT_EQ(w.dlg->Pane(kPaneFund)->geometry(), QRect(QPoint(10, 42), QPoint(244, 594)));
  EXPECT_EQ(w.dlg->Pane(kPaneCurve)->geometry(), QRect(QPoint(10, 600), QPoint(244, 789)));
  EXPECT_EQ(w.dlg->Pane(kPaneChart)->geometry(), QRect(QPoint(255, 42), QPoint(1269, 594)));
  EXPECT_EQ(w.dlg->Pane(kPaneUdEdge)->geometry(), QRect(QPoint(255, 595), QPoint(1269, 599)));
  EXPECT_EQ(w.dlg->Pane(kPaneUpperList)->geometry(), QRect(QPoint(255, 600), QPoint(797, 789)));
  EXPECT_EQ(w.dlg->Pane(kPaneLrEdge)->geometry(), QRect(QPoint(798, 600), QPoint(802, 789)));
  EXPECT_EQ(w.dlg->Pane(kPaneLowerList)->geometry(), QRect(QPoint(803, 600), QPoint(1269, 789)));
  EXPECT_EQ(w.dlg->Pane(kPaneChart)->objectName(), QStringLiteral("chartPage"));
  // The drags' owner: a bottom height set by "udEdge" shows at the release.
  w.dlg->SetPaneHeight(90);
  // The 90 set above comes out as a bottom height of 120. The chart then ends at 800 - 120 - 5 - 1
  // = 674: the lists, the 5-pixel bar, and one because bottom() is the last pixel inside.
  w.dlg->LayoutPanes();
  EXPECT_EQ(w.dlg->Layout().BottomHeight(), 120);
  EXPECT_EQ(w.dlg->Pane(kPaneChart)->geometry().bottom(), 800 - 120 - 5 - 1);
}

// The edge bars dragged with the mouse: "udEdge" shows its guide line while
// it moves and lays the panes out anew at the release; "lrEdge" moves the
// border between the lists at once; a cursor past a bar's limit moves
// nothing; the next resize puts the border back in the middle.
TEST(ReplayWindow, DraggingTheEdgeBarsWithTheMouse) {
  Window w("u1");
  w.dlg->resize(1280, 800);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return w.dlg->Pane(kPaneChart)->geometry().right() == 1269; }));
  // A mouse event at a point of the window, to the bar that has the drag.
  auto mouse = [&](QWidget* bar, QEvent::Type type, QPoint inWindow) {
    // Qt's buttons() is the state after the event, so a release no longer holds the left button,
    // while a press and a move do.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(bar->mapFrom(w.dlg.get(), inWindow)), QPointF(w.dlg->mapToGlobal(inWindow)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    // Sent straight to the bar without asking what lies under the point, so the bar goes on
    // getting moves when the cursor is far outside it, as in a real drag.
    QApplication::sendEvent(bar, &event);
  };
  QWidget* chart = w.dlg->Pane(kPaneChart);
  QWidget* upper = w.dlg->Pane(kPaneUpperList);
  QWidget* lower = w.dlg->Pane(kPaneLowerList);
  CAdjustEdgeCtrl* ud = w.dlg->UpDownEdge();

  // Up by 150 pixels in two moves (the bar sits at y 595 to 599).
  mouse(ud, QEvent::MouseButtonPress, {700, 597});
  mouse(ud, QEvent::MouseMove, {700, 520});
  ASSERT_NE(w.dlg->EdgeLine(), nullptr);
  EXPECT_TRUE(w.dlg->EdgeLine()->isVisible());
  mouse(ud, QEvent::MouseMove, {700, 447});
  mouse(ud, QEvent::MouseMove, {700, 150});  // above the 200-pixel limit: nothing
  // The height follows the distance from the press: 597 - 447 = 150 up, and 200 + 150 = 350. It
  // changes during the drag already; the move to 150 left it alone.
  EXPECT_EQ(w.dlg->Layout().BottomHeight(), 350);
  mouse(ud, QEvent::MouseButtonRelease, {700, 447});
  EXPECT_FALSE(w.dlg->EdgeLine()->isVisible());
  ASSERT_TRUE(suitetest::WaitForGui([&] { return chart->geometry().bottom() == 800 - 350 - 5 - 1; }, 2000));
  EXPECT_EQ(upper->geometry().top(), 800 - 350);
  EXPECT_EQ(lower->geometry().top(), 800 - 350);
  EXPECT_EQ(ud->geometry(), QRect(QPoint(255, 445), QPoint(1269, 449)));
  // Down to the 130-pixel limit above the bottom and no further.
  mouse(ud, QEvent::MouseButtonPress, {700, 447});
  // 670 is exactly 130 above the bottom and still counts. From the press at 447 that is 223 down,
  // so 350 - 223 = 127; the move to 760 changes nothing.
  mouse(ud, QEvent::MouseMove, {700, 670});
  mouse(ud, QEvent::MouseMove, {700, 760});
  mouse(ud, QEvent::MouseButtonRelease, {700, 670});
  ASSERT_TRUE(suitetest::WaitForGui([&] { return w.dlg->Layout().BottomHeight() == 127; }, 2000));
  ASSERT_TRUE(suitetest::WaitForGui([&] { return chart->geometry().bottom() == 800 - 127 - 5 - 1; }, 2000));

  // "lrEdge": the border between the lists follows the mouse, down to 275 from the left.
  CAdjustEdgeCtrl* lr = w.dlg->LeftRightEdge();
  const int m = (1280 - 193) / 2 + 255;  // 798
  const int y = 800 - 60;
  // m + 2 is the middle of the 5-pixel bar, 798 to 802.
  mouse(lr, QEvent::MouseButtonPress, {m + 2, y});
  mouse(lr, QEvent::MouseMove, {m + 2 - 300, y});
  mouse(lr, QEvent::MouseMove, {200, y});  // left of the limit: nothing
  mouse(lr, QEvent::MouseButtonRelease, {m + 2 - 300, y});
  // Read without waiting, since the lists move within the events themselves: 797 - 300 = 497 here,
  // the bar from 498 and the lower list from 503.
  EXPECT_EQ(upper->geometry().right(), m - 300 - 1);
  EXPECT_EQ(lower->geometry().left(), m + 5 - 300);
  EXPECT_EQ(lr->geometry().left(), m - 300);
  // The next resize: back at M.
  w.dlg->resize(1281, 800);
  // Integer division gives 544 + 255 = 799, one more than at width 1280, so the border must have
  // been worked out anew and not put back to its old value.
  const int m2 = (1281 - 193) / 2 + 255;
  ASSERT_TRUE(suitetest::WaitForGui([&] { return upper->geometry().right() == m2 - 1; }, 2000));
  EXPECT_EQ(lower->geometry().left(), m2 + 5);
}

TEST(ReplayWindow, EnterAndEscapeNeitherStartNorClose) {
  Window w("u1");
  QWidget* capital = w.dlg->Control(IDC_EDIT_CAPITAL);
  capital->setFocus();
  // Return and the keypad's Enter are separate keys in Qt. Either could press a dialog's default
  // button, which the start button is.
  QTest::keyClick(capital, Qt::Key_Return);
  QTest::keyClick(capital, Qt::Key_Enter);
  QTest::keyClick(capital, Qt::Key_Escape);
  QTest::keyClick(w.dlg.get(), Qt::Key_Escape);
  QApplication::processEvents();
  // This is the check that Escape did not close the window: a result of 0 is also what a rejected
  // dialog has.
  EXPECT_TRUE(w.dlg->isVisible());
  EXPECT_EQ(w.starts, 0);
  EXPECT_EQ(w.dlg->result(), 0);
}

TEST(ReplayWindow, LetterWhileIdleOpensThePicker) {
  Window w("u1");
  QWidget* capital = w.dlg->Control(IDC_EDIT_CAPITAL);
  capital->setFocus();
  w.running = true;  // during a replay the letter is the edit's
  QTest::keyClick(capital, Qt::Key_R);
  EXPECT_EQ(w.dlg->Picker(), nullptr);
  EXPECT_EQ(w.Text(IDC_EDIT_CAPITAL), QStringLiteral("1000000r"));
  w.running = false;
  QTest::keyClick(capital, Qt::Key_R);
  // The same key as before, but now the edit does not get it: the text still has its single r.
  EXPECT_EQ(w.Text(IDC_EDIT_CAPITAL), QStringLiteral("1000000r"));
  CSelectContractDlg* picker = w.dlg->Picker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(picker->SearchBox()->text().isEmpty());  // the letter comes 100 ms later
  ASSERT_TRUE(suitetest::WaitForGui([&] { return picker->SearchBox()->text() == QStringLiteral("r"); }, 2000));
  EXPECT_EQ(picker->SearchBox()->cursorPosition(), 1);
  EXPECT_EQ(picker->Model().ListMode(), 1);
  // The same picker again once it was closed.
  picker->hide();
  // Hiding keeps the picker object, so the pointer stays the same. The search box must end as "c"
  // and not "rc": the last search is not carried over.
  QTest::keyClick(capital, Qt::Key_C);
  EXPECT_EQ(w.dlg->Picker(), picker);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return picker->SearchBox()->text() == QStringLiteral("c"); }, 2000));
}

TEST(ReplayWindow, CapitalTooltipInChineseNumerals) {
  Window w("u1");
  auto* capital = static_cast<QLineEdit*>(w.dlg->Control(IDC_EDIT_CAPITAL));
  struct Case {
    const char* text;
    const char* tip;
  };
  // 1000000 is a hundred times 万, hence 一百万; the empty tens place of 205 is spoken as 零; text
  // without a number reads 零.
  const Case cases[] = {{"1000000", "一百万"}, {"abc", "零"}, {"205", "二百零五"}};
  for (const Case& c : cases) {
    capital->setText(QString::fromUtf8(c.text));
    // Two different points, so that the cursor really moves over the box for each case.
    QTest::mouseMove(capital, QPoint(5, 5));
    QTest::mouseMove(capital, QPoint(8, 6));
    EXPECT_EQ(w.dlg->CapitalTip(), c.tip) << c.text;
    EXPECT_EQ(capital->toolTip(), QString::fromUtf8(c.tip)) << c.text;
  }
  capital->setText("1000000");
  suitetest::SaveScreenshotIn("tickreel", "replay_window", *w.dlg);
}

TEST(ReplayWindow, FormulaDescriptionDialog) {
  // No spaces and 300 letters, so the line is wider than the edit.
  const std::string line(300, 'x');
  {
    CFormulaDescriptionDlg dlg;
    dlg.SetDescription("MA 均线: " + line + "\n第二行");
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("公式说明"));
    QPlainTextEdit* edit = dlg.DescriptionEdit();
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Blocks are split by the newline alone: two, however long the first line is.
    EXPECT_EQ(edit->document()->blockCount(), 2);
    EXPECT_GT(edit->horizontalScrollBar()->maximum(), 0);  // scrolls sideways instead of wrapping
    const QString before = edit->toPlainText();
    edit->setFocus();
    // Typing and Backspace show by their effect that the text cannot be edited, even with the
    // focus in it.
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->toPlainText(), before);
    suitetest::SaveScreenshotIn("tickreel", "formula_description", dlg);
    auto* close = dlg.findChild<QPushButton*>("c1");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("关闭"));
    close->click();
    EXPECT_FALSE(dlg.isVisible());
    // The close button ends the dialog as accepted, not rejected.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  CFormulaDescriptionDlg empty;  // a new one keeps nothing of the last
  empty.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty));
  EXPECT_TRUE(empty.DescriptionEdit()->toPlainText().isEmpty());
}

}  // namespace
