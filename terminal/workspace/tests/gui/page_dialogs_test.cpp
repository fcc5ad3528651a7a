// The template picker and the page management dialog as a user drives them:
// the picker's buttons, pictures and words (into a page window), the page
// dialog's lists over the page store in a throw-away installation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "marketdata/contracts.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "workspace/page_dialogs.h"
#include "workspace/page_window.h"
#include "workspace/workspace_manager.h"

namespace {

using Names = std::vector<std::string>;

// Texts of the recorded message boxes, oldest first, so one comparison checks wording, number and
// order.
Names Texts(const RecordingAnswerer& answers) {
  Names texts;
  for (const MessageBoxRequest& r : answers.messageBoxes) texts.push_back(r.text);
  return texts;
}

// Row texts from top to bottom; comparing the result also checks the order.
Names Rows(const QListWidget& list) {
  Names rows;
  for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text().toStdString());
  return rows;
}

// Types `text` into the widget one character at a time, as a keyboard would.
void Type(QWidget* widget, const QString& text) {
  // The key code is 0 and only the event's text carries the character. sendEvent delivers at once,
  // so a message box raised by a character is already recorded when Type() returns.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
  }
}

// The mask drops the alpha byte, leaving only red, green and blue to compare.
bool Black(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0; }
bool Grey(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0xD3D3D3; }

// Signs user u1 on for each test and resets afterwards. The members are built before SetUp, so the
// temporary installation and the prompt recorder are already in place.
class TemplatePicker : public ::testing::Test {
 protected:
  void SetUp() override { CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, ""); }
  void TearDown() override { CFuturesInstrumentInfo::Reset(); }
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope{answers};
};

// Fixture for the page dialog over a real page store, with a plain QObject in the role of the page
// window. The store's words reach it over the window bus, and the handler keeps the shown list as
// a page window would.
class PageManager : public ::testing::Test {
 protected:
  void SetUp() override {
    CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, "");
    store.SetOwnerWnd(&pageWindow);
    WindowBus::Instance().Attach(&pageWindow, [this](const WindowMessage& m) -> std::intptr_t {
      const std::string* name = m.Payload<std::string>();
      words.push_back(m.word);
      // Only ADD_SHOW and DEL_SHOW read the name, so other words may come with a different
      // payload. MOVE_SHOW is recorded but changes nothing here.
      if (m.word == "ADD_SHOW") store.m_arryWorkSpaceShow.push_back(*name);
      if (m.word == "DEL_SHOW") std::erase(store.m_arryWorkSpaceShow, *name);
      return 1;
    });
    // Five pages exist and three are shown, in a different order from the full list, so a mix-up
    // of the two lists' row numbers shows up.
    store.m_arryWorkSpace = {"新建K线图页面", "螺纹钢五分钟", "黄金日线", "新建列表页面", "白银1分钟"};
    store.m_arryWorkSpaceShow = {"螺纹钢五分钟", "新建K线图页面", "黄金日线"};
  }
  void TearDown() override {
    // The handler captures the fixture, so it is detached before the members go.
    WindowBus::Instance().Detach(&pageWindow);
    CFuturesInstrumentInfo::Reset();
  }
  const std::string kList = "user/u1/workSpace/workSpaceList.jn";
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope{answers};
  QObject pageWindow;
  _CWorkSpaceManager store;
  Names words;
};

}  // namespace

TEST_F(TemplatePicker, ButtonsTooltipsAndWords) {
  QObject owner;
  std::vector<std::intptr_t> picked;
  WindowBus::Instance().Attach(&owner, [&](const WindowMessage& m) -> std::intptr_t {
    // The message code carries the template's index.
    if (m.message == 2028 && m.word == "ADDTEMPLATE") picked.push_back(m.code);
    return 1;
  });
  CTemplateDlg dialog(nullptr, &owner);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle().toStdString(), "多屏模板");
  // Some pane counts appear twice, such as "3屏" at 1 and 2: these are different layouts with
  // equally many panes.
  const char* tips[] = {"2屏",  "3屏",  "3屏",  "4屏",  "5屏",  "6屏",  "7屏",  "8屏",  "9屏",  "10屏",
                        "12屏", "12屏", "14屏", "15屏", "16屏", "18屏", "20屏", "21屏", "24屏", "24屏"};
  for (int i = 0; i < 20; ++i) {
    QPushButton* b = dialog.Button(i);
    ASSERT_NE(b, nullptr) << i;
    // Two columns at x 20 and 97, rows 50 apart. Button 9 is odd and in row 4, so it sits at (97,
    // 210).
    EXPECT_EQ(b->geometry(), QRect(i % 2 ? 97 : 20, 10 + 50 * (i / 2), 57, 40)) << i;
    EXPECT_EQ(b->toolTip().toStdString(), tips[i]) << i;
  }
  EXPECT_EQ(dialog.Button(20), nullptr);
  QTest::mouseClick(dialog.Button(9), Qt::LeftButton);
  QTest::mouseClick(dialog.Button(0), Qt::LeftButton);
  EXPECT_EQ(picked, (std::vector<std::intptr_t>{9, 0}));
  // A pick leaves the dialog open, so several templates can be chosen in a row.
  EXPECT_TRUE(dialog.isVisible());
  suitetest::SaveScreenshot("templates", dialog);
  WindowBus::Instance().Detach(&owner);
}

TEST_F(TemplatePicker, PicturesFollowTheLayouts) {
  // 57 x 40: the lines are drawn in the 56 x 39 client of the layout, k/n of it truncated.
  const QImage halves = TemplatePicture(0);   // 2 x 1: a line at x 28
  const QImage quarters = TemplatePicture(3);  // 2 x 2: x 28, y 19
  const QImage special = TemplatePicture(2);   // left third full height: x 18
  ASSERT_EQ(halves.size(), QSize(57, 40));
  EXPECT_TRUE(Black(halves, 28, 20));
  // Taken at y 19, where a horizontal split would draw its line, so grey shows that the halves are
  // divided only side by side.
  EXPECT_TRUE(Grey(halves, 14, 19));
  EXPECT_TRUE(Grey(halves, 42, 19));
  EXPECT_TRUE(Black(quarters, 28, 5) && Black(quarters, 10, 19) && Black(quarters, 45, 19));
  EXPECT_TRUE(Grey(quarters, 14, 10));
  EXPECT_TRUE(Black(special, 18, 30));
  EXPECT_TRUE(Grey(special, 9, 19));  // the left pane is not split
  for (const QImage& image : {halves, quarters, special}) {
    // (0, 0) and (56, 39) are the first and last pixels of a 57 x 40 picture.
    EXPECT_TRUE(Black(image, 0, 0) && Black(image, 56, 39));  // the border
  }
}

TEST_F(TemplatePicker, EachClickMakesAnEmptyPageInThePageWindow) {
  CQRXWnd window(nullptr);
  window.resize(800, 600);
  QObject main;
  Names tabs;
  WindowBus::Instance().Attach(&main, [&](const WindowMessage& m) -> std::intptr_t {
    if (m.word == "ADDTAB") tabs.push_back(*m.Payload<std::string>());
    return 1;
  });
  window.SetOwnerWindow(&main);
  // The picker reports to the page window, which in turn tells `main` about each new tab.
  CTemplateDlg dialog(nullptr, &window);
  QTest::mouseClick(dialog.Button(3), Qt::LeftButton);
  QTest::mouseClick(dialog.Button(3), Qt::LeftButton);
  // An index with no template makes no page.
  EXPECT_EQ(WindowBus::Instance().Send(&window, WindowMessage(2028, 20, "ADDTEMPLATE")), 0);
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_NE(tabs[0], tabs[1]);
  PageLayoutRecord* page = window.WorkSpace().CurrentPage();
  ASSERT_NE(page, nullptr);
  // The page made last is the current one.
  EXPECT_EQ(page->name, tabs[1]);
  ASSERT_EQ(page->panes.size(), 4u);
  for (const PaneRect& pane : page->panes) {
    // The panes have their places but no window yet, and none has the focus.
    EXPECT_EQ(pane.pWnd, nullptr);
    EXPECT_FALSE(pane.bFocus);
  }
  // `main` is destroyed before `window`, so the window must let go of it first.
  window.SetOwnerWindow(nullptr);
  WindowBus::Instance().Detach(&main);
}

TEST_F(PageManager, OpenTypeMoveAndClose) {
  {
    // The inner block ends the dialog's life before the last check, which reads the page list
    // file.
    CSaveAlterPageDlg dialog(store);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "保存/修改页面");
    EXPECT_EQ(Rows(*dialog.AllList()), store.m_arryWorkSpace);
    EXPECT_EQ(Rows(*dialog.ShownList()), store.m_arryWorkSpaceShow);
    // The name field starts with the first shown page and stays locked until "改名" is clicked.
    EXPECT_EQ(dialog.NameEdit()->text().toStdString(), "螺纹钢五分钟");
    EXPECT_FALSE(dialog.NameEdit()->isEnabled());

    // Row 2 is "黄金日线", which is already shown, so it is refused with a message. Row 4, "白银1分钟", is
    // not shown yet and goes to the end.
    dialog.AllList()->setCurrentRow(2);
    QTest::mouseClick(dialog.Button("选入>>"), Qt::LeftButton);
    EXPECT_EQ(Texts(*answers), (Names{"页面已存在"}));
    dialog.AllList()->setCurrentRow(4);
    QTest::mouseClick(dialog.Button("选入>>"), Qt::LeftButton);
    EXPECT_EQ(Rows(*dialog.ShownList()), (Names{"螺纹钢五分钟", "新建K线图页面", "黄金日线", "白银1分钟"}));

    dialog.ShownList()->setCurrentRow(0);
    // Clears the words left by the addition, so an empty list proves that moving the top row up
    // sends nothing.
    words.clear();
    QTest::mouseClick(dialog.Button("上移"), Qt::LeftButton);
    EXPECT_TRUE(words.empty());
    // Moving row 2 up swaps "黄金日线" with the row above it. The selection follows to row 1, which is
    // why the rename below applies to that page.
    dialog.ShownList()->setCurrentRow(2);
    QTest::mouseClick(dialog.Button("上移"), Qt::LeftButton);
    const Names moved{"螺纹钢五分钟", "黄金日线", "新建K线图页面", "白银1分钟"};
    EXPECT_EQ(Rows(*dialog.ShownList()), moved);
    EXPECT_EQ(store.GetPageList(), moved);
    EXPECT_EQ(dialog.ShownList()->currentRow(), 1);
    EXPECT_EQ(words, (Names{"MOVE_SHOW"}));

    QTest::mouseClick(dialog.Button("改名"), Qt::LeftButton);
    ASSERT_TRUE(dialog.NameEdit()->isEnabled());
    dialog.NameEdit()->clear();
    // Ten Chinese characters are exactly the limit and are accepted; the eleventh is refused with
    // a message and leaves the text as it was.
    Type(dialog.NameEdit(), QString::fromUtf8("一二三四五六七八九十"));
    EXPECT_EQ(dialog.NameEdit()->text().toStdString(), "一二三四五六七八九十");
    answers->messageBoxes.clear();
    Type(dialog.NameEdit(), QString::fromUtf8("一"));
    EXPECT_EQ(Texts(*answers), (Names{"页面名称最大10个汉字或者20个字符！"}));
    EXPECT_EQ(dialog.NameEdit()->text().toStdString(), "一二三四五六七八九十");
    QTest::mouseClick(dialog.Button("保存修改名称"), Qt::LeftButton);
    // The renamed page is row 1 of the shown list but row 2 of the full list; both must change.
    EXPECT_EQ(Rows(*dialog.ShownList())[1], "一二三四五六七八九十");
    EXPECT_EQ(Rows(*dialog.AllList())[2], "一二三四五六七八九十");
    EXPECT_FALSE(dialog.NameEdit()->isEnabled());
    dialog.ShownList()->setCurrentRow(1);
    suitetest::SaveScreenshot("page_manager", dialog);
    // Moves and renames stay in memory while the dialog lives; the list file appears only once it
    // is gone.
    EXPECT_FALSE(install.exists(kList));
  }
  EXPECT_NE(install.read(kList).find("一二三四五六七八九十"), std::string::npos);
}
