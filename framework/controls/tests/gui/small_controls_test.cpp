// The seven small controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "canvas/qt_canvas.h"
#include "canvas/recording_canvas.h"
#include "controls/small_controls.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "testing/gui_test.h"

using gdi::RGB;

// Each row sets the starting text, sends one key press with the caret at the end, and compares the
// whole text afterwards. A refused key therefore shows as an unchanged field, and the same key is
// tried with and without the keypad modifier where both exist on a keyboard.
TEST(SmallControls, NumberFieldKeys) {
  struct Row {
    const char* start;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* expected;
  } rows[] = {
      {"", Qt::Key_5, {}, "5"},
      {"", Qt::Key_7, Qt::KeypadModifier, "7"},
      {"12", Qt::Key_0, {}, "120"},
      {"12", Qt::Key_Backspace, {}, "1"},
      {"12", Qt::Key_Period, {}, "12."},
      {"12", Qt::Key_Period, Qt::KeypadModifier, "12."},
      {"12.5", Qt::Key_Period, {}, "12.5"},  // one point only
      {"", Qt::Key_Period, {}, ""},          // never into an empty field
      {"12", Qt::Key_Minus, {}, "12"},
      {"12", Qt::Key_Minus, Qt::KeypadModifier, "12"},
      {"12", Qt::Key_A, {}, "12"},
      {"12", Qt::Key_Space, {}, "12"},
      {"12", Qt::Key_5, Qt::ControlModifier, "12"},
      {"12", Qt::Key_V, Qt::ControlModifier, "12"},  // no paste by keyboard either
      {"12", Qt::Key_Home, {}, "12"},
  };
  // The clipboard must hold digits the field would accept. Otherwise the Ctrl+V row would pass on
  // an empty clipboard; with "99" a paste that got through would turn "12" into "1299".
  QApplication::clipboard()->setText("99");
  QWidget window;
  auto* edit = new CReEdit(&window);
  window.show();
  for (const Row& row : rows) {
    edit->setText(row.start);
    // With the caret at the end a digit appends and Backspace takes the last character: "12"
    // becomes "120" or "1".
    edit->setCursorPosition(edit->text().size());
    QTest::keyClick(edit, row.key, row.modifiers);
    EXPECT_EQ(edit->text().toStdString(), row.expected) << row.start << " key " << row.key;
  }

  // Delete and the arrows pass.
  edit->setText("12");
  // From the end, Left puts the caret between 1 and 2, so typing 3 gives "132" with the caret
  // behind the 3. The next Left steps in front of the 3 and Delete removes it, which leaves "12".
  edit->setCursorPosition(2);
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_3);
  EXPECT_EQ(edit->text(), "132");
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(edit->text(), "12");
}

// The second button matters: without another widget that takes focus, Tab would have nowhere to go
// and the focus check would prove nothing.
TEST(SmallControls, NumberFieldTabAndEnterStayInTheField) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new CReEdit;
  auto* next = new QPushButton("下单");
  layout->addWidget(edit);
  layout->addWidget(next);
  int returns = 0;
  QObject::connect(edit, &QLineEdit::returnPressed, [&] { ++returns; });
  window.show();
  window.activateWindow();
  edit->setFocus();
  // Focus arrives only once the window system has activated the window, so the test waits for it
  // before sending keys.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return edit->hasFocus(); }));
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_TRUE(edit->hasFocus());
  QTest::keyClick(edit, Qt::Key_Return);
  // A plain QLineEdit emits returnPressed for this key. A count of 0 shows that the field keeps
  // Return from reaching that handling.
  EXPECT_EQ(returns, 0);
}

// Text that comes in as a block is taken whole or refused whole. "3." with "1.2" stays "3."
// instead of picking up the digits alone, and ".5" into an empty field leaves it empty. Each row
// runs through paste() and then insert(), because both routes must give the same answer.
TEST(SmallControls, NumberFieldPasteAndDropFollowTheTypingRule) {
  struct Row {
    const char* start;
    const char* pasted;
    const char* expected;
  } rows[] = {
      {"", "3.5", "3.5"},
      {"", "1200", "1200"},
      {"", ".5", ""},       // a point into an empty field
      {"", "-5", ""},       // no sign
      {"3.", "1.2", "3."},  // a second point
      {"3", "1,5", "3"},
      {"3", "5e2", "3"},
      {"3", "４", "3"},     // full-width digits are not digits
  };
  CReEdit edit;
  for (const Row& row : rows) {
    edit.setText(row.start);
    edit.setCursorPosition(edit.text().size());
    // fromUtf8 keeps the full-width digit of the last row intact on its way to the clipboard.
    QApplication::clipboard()->setText(QString::fromUtf8(row.pasted));
    edit.paste();  // the context menu's paste
    EXPECT_EQ(edit.text().toStdString(), row.expected) << row.start << " + " << row.pasted;
    // The paste above may have changed the field, so the row's start is set again before the
    // second route.
    edit.setText(row.start);
    edit.setCursorPosition(edit.text().size());
    edit.insert(QString::fromUtf8(row.pasted));  // what a drop inserts
    EXPECT_EQ(edit.text().toStdString(), row.expected) << row.start << " + " << row.pasted;
  }
  // A paste over a selection is judged on what stays.
  edit.setText("1.5");
  // The whole "1.5" is selected, so nothing stays and the point in "2.25" is the only one. If the
  // selected text still counted, this would be a second point and the paste would be refused.
  edit.selectAll();
  QApplication::clipboard()->setText("2.25");
  edit.paste();
  EXPECT_EQ(edit.text(), "2.25");

  // The rule alone (text before, text after).
  EXPECT_TRUE(ReEdit_EditPasses("12", ".12"));  // typing a point in front of digits
  // Losing the point and the digit behind it is allowed; the next case fails because the new text
  // would hold two points.
  EXPECT_TRUE(ReEdit_EditPasses("12.5", "12"));
  EXPECT_FALSE(ReEdit_EditPasses("1.2", "1.2."));
}

// Two kinds of traffic go from the tab control up to its owner. Command ids 1 to 30 arrive as code
// 7 with the id as payload, while 0 and 31 just outside that range are dropped. Of the list
// notices sent in, 8 to 11 pass on with their code and text, and 4, 7 and 12 do not.
TEST(SmallControls, TabControlRelaysCommandsAndListNotices) {
  QWidget owner;
  std::vector<WindowMessage> seen;
  // The handler answers 1 so that the owner's answer differs from the 0 which Send on the tab
  // control is expected to return below.
  WindowBus::Instance().Attach(&owner, [&](const WindowMessage& m) {
    seen.push_back(m);
    return 1;
  });
  auto* tabs = new CMFCTabCtrlEx(&owner);
  for (int id : {0, 1, 17, 30, 31}) tabs->OnCommand(id);
  ASSERT_EQ(seen.size(), 3u);
  const int ids[] = {1, 17, 30};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].message, WND_NOTIFY);
    EXPECT_EQ(seen[i].code, 7);
    // ASSERT ends the test on a null payload, before the next line dereferences it.
    ASSERT_NE(seen[i].Payload<std::intptr_t>(), nullptr);
    EXPECT_EQ(*seen[i].Payload<std::intptr_t>(), ids[i]);
  }
  // The three command messages are removed so that the notices below start at index 0.
  seen.clear();
  for (int code : {4, 7, 8, 9, 10, 11, 12}) {
    EXPECT_EQ(WindowBus::Instance().Send(tabs, WindowMessage{WND_NOTIFY, code, "", std::string("行")}), 0);
  }
  ASSERT_EQ(seen.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // The notices must arrive in the order sent: index 0 is code 8 and index 3 is code 11.
    EXPECT_EQ(seen[i].code, static_cast<std::intptr_t>(8 + i));
    EXPECT_EQ(*seen[i].Payload<std::string>(), "行");
  }
}

namespace {

// Counts repaint requests by overriding the virtual Invalidate that the label calls on itself,
// then passes each one on to the base class. A change that makes the label repaint by another
// route would escape this count.
class CountingLabel : public CStaticEx_2 {
 public:
  int invalidations = 0;

 protected:
  void Invalidate() override {
    ++invalidations;
    CStaticEx_2::Invalidate();
  }
};

}  // namespace

// An equal text makes the setter do nothing at all, so a new colour given with an unchanged text
// is dropped as well. A caller who wants another colour through SetTextAndColor has to bring
// another text.
TEST(SmallControls, LabelRepaintsOnlyForAChangedText) {
  CountingLabel label;
  label.resize(120, 24);
  label.SetStyle("0", gdi::DT_RIGHT, 100, RGB(230, 60, 60), RGB(20, 22, 28));
  // SetStyle may request repaints of its own, so the later counts are measured from here and not
  // from zero.
  const int afterStyle = label.invalidations;
  label.SetText("3985.0");
  EXPECT_EQ(label.invalidations, afterStyle + 1);
  label.SetText("3985.0");
  EXPECT_EQ(label.invalidations, afterStyle + 1);
  label.SetTextAndColor("3985.0", RGB(60, 200, 60));  // same text: colour stays too
  EXPECT_EQ(label.invalidations, afterStyle + 1);
  EXPECT_EQ(label.TextColor(), RGB(230, 60, 60));
  label.SetTextAndColor("3986.0", RGB(60, 200, 60));
  EXPECT_EQ(label.invalidations, afterStyle + 2);
  EXPECT_EQ(label.TextColor(), RGB(60, 200, 60));

  gdi::RecordingCanvas canvas;
  // Drawing onto the recording canvas lets the test read the fill, text, font and rectangle as
  // values, without depending on rendered pixels.
  label.DrawItem(canvas);
  ASSERT_FALSE(canvas.Of(gdi::Op::FillRect).empty());
  EXPECT_EQ(canvas.Of(gdi::Op::FillRect).front().color, RGB(20, 22, 28));
  const auto texts = canvas.Of(gdi::Op::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "3986.0");
  EXPECT_EQ(texts[0].textColor, RGB(60, 200, 60));
  // The 100 passed to SetStyle comes back as the point argument of the font.
  EXPECT_EQ(texts[0].font, gdi::Font::Point(100, "微软雅黑"));
  EXPECT_EQ(texts[0].rect.right, 120);  // right-aligned
}

// Hover state, ground, size and clicks are checked in turn on one link, so each step starts from
// the state the previous one left. The address rules use a fresh link per row.
TEST(SmallControls, LinkHoverWidthAndClicks) {
  QWidget window;
  auto* link = new CHyperLink(&window);
  link->SetWindowText("忘记密码");
  link->setGeometry(10, 10, 40, 20);
  window.show();

  // Each call draws onto a new canvas, so the colour belongs to the link's state at that moment
  // and not to an earlier drawing.
  auto textColour = [&] {
    gdi::RecordingCanvas canvas;
    link->DrawItem(canvas);
    return canvas.Of(gdi::Op::Text).front().textColor;
  };
  gdi::RecordingCanvas idle;
  link->DrawItem(idle);
  ASSERT_EQ(idle.Of(gdi::Op::FillRect).size(), 1u);
  EXPECT_EQ(idle.Of(gdi::Op::FillRect).front().color, RGB(34, 34, 34));
  EXPECT_EQ(textColour(), RGB(250, 250, 165));

  // The enter and leave events are sent by hand, which keeps the hover checks independent of where
  // the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
  QApplication::sendEvent(link, &enter);
  EXPECT_TRUE(link->IsHovering());
  EXPECT_EQ(textColour(), RGB(44, 135, 200));
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(link, &leave);
  EXPECT_EQ(textColour(), RGB(250, 250, 165));
  // The setting is made before the next enter event, and the cursor is checked after it. No leave
  // follows, so the link stays hovered; the checks below look only at ground and size.
  link->SetNoHand(true);
  QApplication::sendEvent(link, &enter);
  EXPECT_NE(link->cursor().shape(), Qt::PointingHandCursor);

  // With kNoColor as the third colour the link fills no ground, and whatever lies behind it stays
  // visible.
  link->SetColors(RGB(90, 170, 250), RGB(0, 100, 200), kNoColor);
  gdi::RecordingCanvas clear;
  link->DrawItem(clear);
  EXPECT_TRUE(clear.Of(gdi::Op::FillRect).empty());

  // Only the width follows the text: the 40 set above becomes the text's advance plus 5, while
  // position and height stay.
  link->PositionWindow();
  // The expected width is measured with the link's own font, so the check holds whatever glyph
  // widths the machine has.
  const QFontMetrics metrics(gdi::ToQFont(gdi::Font::Point(100, "微软雅黑")));
  EXPECT_EQ(link->width(), metrics.horizontalAdvance("忘记密码") + 5);
  EXPECT_EQ(link->geometry().topLeft(), QPoint(10, 10));
  EXPECT_EQ(link->height(), 20);

  // Opens web addresses only; the click function runs every time.
  struct Row {
    const char* address;
    const char* text;
    bool opens;
  } rows[] = {
      {"http://help.example.cn", "", true},
      {"HTTPS://help.example.cn/a", "", true},
      {"https://x", "", true},
      {"file:///etc/passwd?http://x", "", false},
      {"www.example.cn", "", false},
      {"javascript:alert(1)//http://", "", false},
      {"", "http://from.text.cn", true},  // no address: the text is the address
      {"", "退出", false},
  };
  for (const Row& row : rows) {
    CHyperLink l;
    l.SetAddress(row.address);
    l.SetWindowText(row.text);
    std::vector<std::string> opened;
    int clicks = 0;
    // The opener records the address instead of starting a browser, so the rows can check exactly
    // what would be opened.
    l.SetOpener([&](const std::string& a) {
      opened.push_back(a);
      return 42;
    });
    l.SetClickFunc([&] { ++clicks; });
    QTest::mouseClick(&l, Qt::LeftButton);
    EXPECT_EQ(opened.size(), row.opens ? 1u : 0u) << row.address << row.text;
    if (row.opens) {
      // The first character decides which text is expected: an empty address yields '\0', and the
      // window text is compared instead.
      EXPECT_EQ(opened[0], *row.address ? row.address : row.text);
    }
    EXPECT_EQ(clicks, 1);
  }

  // A failed browser start is told to the user, and the click function still runs.
  auto answers = std::make_shared<RecordingAnswerer>();
  // While this scope lives, message boxes are recorded in answers, so the error text can be read
  // back and no dialog waits for a user.
  ScopedPromptAnswerer scope(answers);
  CHyperLink failing;
  failing.SetAddress("https://help.example.cn");
  // The opener's return value is a status. The 2 counts as a failure here and appears as the
  // number in the message text.
  failing.SetOpener([](const std::string&) { return 2; });
  int clicks = 0;
  failing.SetClickFunc([&] { ++clicks; });
  failing.OnClick();
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "打开网页错误:2,找不到浏览器，请设置默认浏览器后再次打开");
  EXPECT_EQ(clicks, 1);
}

// Titles, widths and format are plain members that InitColumns reads, so they are filled in first.
// The number of titles sets the number of columns: three titles with two widths still give three
// columns.
TEST(SmallControls, ReportListRowsAndClicks) {
  CListCtrl2 list;
  list.resize(400, 200);
  list.m_vecTitles = {"时间", "来源", "内容"};
  list.m_vecWidths = {90, 70};
  list.m_nFormat = 2;
  list.InitColumns();
  ASSERT_EQ(list.columnCount(), 3);
  EXPECT_EQ(list.columnWidth(0), 90);
  EXPECT_EQ(list.columnWidth(1), 70);
  EXPECT_EQ(list.horizontalHeaderItem(2)->text(), "内容");

  // The second row has two texts for three columns. Its last cell must still get an item with
  // empty text, because reading through a null item would crash the check below.
  EXPECT_EQ(list.SetRows({{"09:00", "系统", "开盘"}, {"09:01", "策略"}}), 0);
  ASSERT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.item(0, 2)->text(), "开盘");
  EXPECT_EQ(list.item(1, 0)->text(), "09:01");
  EXPECT_EQ(list.item(1, 2)->text(), "");
  // Format 2 shows up as centred cells.
  EXPECT_EQ(list.item(0, 0)->textAlignment(), int(Qt::AlignCenter));
  list.SetRows({});  // an empty vector keeps the rows
  EXPECT_EQ(list.rowCount(), 2);
  // The new row goes to index 0 and pushes the others down by one, so "09:00" moves from row 0 to
  // row 1 and "09:01" to row 2.
  list.InsertTopRow({"08:59", "行情", "集合竞价"});
  ASSERT_EQ(list.rowCount(), 3);
  EXPECT_EQ(list.item(0, 2)->text(), "集合竞价");
  EXPECT_EQ(list.item(1, 0)->text(), "09:00");

  list.show();
  // Item views take mouse input on their viewport, so the click goes there. The y comes from the
  // row's real position plus 3, which keeps the test free of header and row heights.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.rowViewportPosition(2) + 3));
  EXPECT_EQ(list.ClickedRow(), 2);
  EXPECT_EQ(list.ClickedFirstText(), "09:01");
  // The empty third cell is part of the answer, so the result has one text per column.
  EXPECT_EQ(list.ClickedRowTexts(), (std::vector<std::string>{"09:01", "策略", ""}));
}

// A swap works on exactly one selected item or none, and leaves the item at the second index as
// current and selected. An index outside the list or a multiple selection makes it a no-op.
TEST(SmallControls, ListBoxSwapsSelectsAndCopies) {
  CMyListBox box;
  box.SetAllItems({"rb2410", "cu2409", "au2412"});
  box.SwapItems(0, 2);
  std::vector<std::string> items;
  box.GetAllItems(items);
  EXPECT_EQ(items, (std::vector<std::string>{"au2412", "cu2409", "rb2410"}));
  EXPECT_EQ(box.currentRow(), 2);
  EXPECT_TRUE(box.item(2)->isSelected());

  box.SwapItems(1, 1);  // same index: unchanged, that item selected
  // The vector still holds the three names of the previous call. An equal result shows that
  // GetAllItems replaces the contents and does not append to them.
  box.GetAllItems(items);
  EXPECT_EQ(items, (std::vector<std::string>{"au2412", "cu2409", "rb2410"}));
  EXPECT_EQ(box.currentRow(), 1);
  EXPECT_EQ(box.selectedItems().size(), 1);

  // With three items, -1 is just below the first index and 3 just past the last one.
  for (auto [a, b] : {std::pair{-1, 0}, std::pair{0, 3}}) {  // outside the list: nothing
    box.SwapItems(a, b);
    box.GetAllItems(items);
    EXPECT_EQ(items, (std::vector<std::string>{"au2412", "cu2409", "rb2410"}));
  }
  box.SelectAll();
  EXPECT_EQ(box.selectedItems().size(), 3);
  box.SwapItems(0, 1);  // several selected: nothing
  box.GetAllItems(items);
  EXPECT_EQ(items, (std::vector<std::string>{"au2412", "cu2409", "rb2410"}));
}

// The search goes down into the start item's children first and then along the siblings that
// follow it. It does not climb to the parent, so the result depends on where it starts.
TEST(SmallControls, TreeFindsDepthFirstAndKeepsItsSelectionVisible) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* tree = new CMyTreeCtrl;
  auto* other = new QPushButton("其他");
  layout->addWidget(tree);
  layout->addWidget(other);
  auto* shfe = new QTreeWidgetItem(tree, QStringList{"上期所"});
  auto* metals = new QTreeWidgetItem(shfe, QStringList{"有色"});
  auto* cu = new QTreeWidgetItem(metals, QStringList{"铜"});
  new QTreeWidgetItem(shfe, QStringList{"黑色"});
  auto* dce = new QTreeWidgetItem(tree, QStringList{"大商所"});
  auto* secondCu = new QTreeWidgetItem(tree, QStringList{"铜"});  // later in depth-first order
  EXPECT_EQ(tree->FindItem(tree->topLevelItem(0), "铜"), cu);
  // "大商所" has no children, so the search moves on to the next top-level item and finds the second
  // "铜", not the one nested under "上期所".
  EXPECT_EQ(tree->FindItem(dce, "铜"), secondCu);
  EXPECT_EQ(tree->FindItem(metals, "大商所"), nullptr);  // only from the start along its siblings
  EXPECT_EQ(tree->FindItem(tree->topLevelItem(0), "锌"), nullptr);

  tree->expandAll();
  tree->setCurrentItem(dce);
  window.resize(360, 220);
  window.show();
  window.activateWindow();
  // The focus must be elsewhere before the picture is taken, because the point is the selection's
  // look in a tree without focus.
  other->setFocus();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return other->hasFocus(); }));
  const QRect cell = tree->visualItemRect(dce);
  const QImage unfocused = tree->viewport()->grab().toImage();
  // Right of the text, inside the item's cell: the selection colour.
  EXPECT_EQ(QColor(unfocused.pixel(cell.right() - 3, cell.center().y())), QColor(51, 153, 255));
  // The item stays selected; only the enabled state differs between the two pictures, and with it
  // the selection colour must go.
  tree->setEnabled(false);
  const QImage disabled = tree->viewport()->grab().toImage();
  EXPECT_NE(QColor(disabled.pixel(cell.right() - 3, cell.center().y())), QColor(51, 153, 255));
}

TEST(SmallControls, Screenshot) {
  // The owner's dark theme, handed down by the palette.
  QWidget panel;
  panel.resize(560, 300);
  panel.setAutoFillBackground(true);
  QPalette p = panel.palette();
  // Active and inactive get the same colours, so the picture does not depend on whether the window
  // has focus. The disabled group keeps its defaults.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Window, QColor(30, 33, 41));
    p.setColor(group, QPalette::Base, QColor(22, 24, 31));
    p.setColor(group, QPalette::AlternateBase, QColor(28, 31, 39));
    p.setColor(group, QPalette::Button, QColor(40, 44, 54));
    p.setColor(group, QPalette::Text, QColor(214, 218, 226));
    p.setColor(group, QPalette::WindowText, QColor(214, 218, 226));
    p.setColor(group, QPalette::ButtonText, QColor(214, 218, 226));
    p.setColor(group, QPalette::Highlight, QColor(38, 110, 190));
    p.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  panel.setPalette(p);

  auto* price = new CReEdit(&panel);
  price->setGeometry(12, 12, 110, 24);
  price->setText("3985.5");
  auto* label = new CStaticEx_2(&panel);
  label->setGeometry(132, 12, 120, 24);
  label->SetStyle("+1.25%", gdi::DT_CENTER, 100, RGB(240, 80, 80), RGB(30, 33, 41));
  auto* link = new CHyperLink(&panel);
  link->setGeometry(262, 14, 60, 20);
  link->SetWindowText("帮助中心");
  link->SetColors(RGB(90, 170, 250), RGB(0, 100, 200), RGB(30, 33, 41));
  // The width is measured from the text, so this call comes after SetWindowText.
  link->PositionWindow();
  auto* tabs = new CMFCTabCtrlEx(&panel);
  tabs->setGeometry(12, 46, 260, 120);
  // No parent is given here because addTab below takes the list into the tab control.
  auto* list = new CListCtrl2;
  list->m_vecTitles = {"时间", "消息"};
  list->m_vecWidths = {60, 150};
  // Columns come from the titles and widths just set and have to exist before the rows go in.
  list->InitColumns();
  list->SetRows({{"09:00", "开盘"}, {"09:30", "策略 MaCross 开多 1 手"}});
  tabs->addTab(list, "消息");
  tabs->addTab(new QWidget, "预警");
  auto* box = new CMyListBox(&panel);
  box->setGeometry(282, 46, 120, 120);
  box->SetAllItems({"rb2410", "cu2409", "au2412", "IF2409"});
  box->setCurrentRow(1);
  auto* tree = new CMyTreeCtrl(&panel);
  tree->setGeometry(412, 46, 136, 240);
  auto* shfe = new QTreeWidgetItem(tree, QStringList{"上期所"});
  for (const char* name : {"铜", "铝", "螺纹钢"}) new QTreeWidgetItem(shfe, QStringList{name});
  auto* dce = new QTreeWidgetItem(tree, QStringList{"大商所"});
  tree->expandAll();
  // Index 2 is the third name from the loop, "螺纹钢"; expandAll has already made it visible.
  tree->setCurrentItem(shfe->child(2));
  (void)dce;
  panel.show();
  price->setFocus();
  // The picture is not compared with a reference here; the check is only that saving it returned a
  // non-empty result.
  EXPECT_FALSE(suitetest::SaveScreenshot("small_controls", panel).empty());
}
