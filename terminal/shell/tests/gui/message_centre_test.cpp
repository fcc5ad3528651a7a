// The message-centre window: the messages of the log newest on top, the pop-up
// on a key message, the keys it swallows, its size limits, the copy menu, and
// how the main window makes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/small_controls.h"
#include "foundation/install.h"
#include "foundation/loginstate.h"
#include "foundation/messagelog.h"
#include "marketdata/contracts.h"
#include "settings/messagecentre.h"
#include "shell/main_window.h"
#include "shell/message_centre.h"
#include "shell/startup.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

constexpr std::int64_t k0930 = 1798335000;  // 2026-12-27 09:30:00 in Shanghai

// The record line the log keeps for a message at 09:30:00 + `seconds`.
std::string Line(const std::string& text, int seconds = 0) {
  char stamp[32];
  // The hour is fixed, so this holds for 0 to 1799 seconds. 65 gives minute 30 + 1 and second 5:
  // "[2026-12-27 09:31:05]", 21 characters, which fits the buffer.
  std::snprintf(stamp, sizeof stamp, "[2026-12-27 09:%02d:%02d]", 30 + seconds / 60, seconds % 60);
  return stamp + text + "\n";
}

// Takes the first cell of each row as the feed holds it, with the newline that ends a log line.
std::vector<std::string> Texts(const std::vector<MessageCentreFeed::Row>& rows) {
  std::vector<std::string> texts;
  for (const auto& row : rows) texts.push_back(row.at(0));
  return texts;
}

// Reads the table from the top row down. Unlike the feed's rows, the cells carry no closing
// newline, so these texts cannot be compared with Line() directly.
std::vector<std::string> Shown(const CDlgMessageCentre& dlg) {
  std::vector<std::string> texts;
  for (int r = 0; r < dlg.m_listMessages->rowCount(); ++r) texts.push_back(dlg.m_listMessages->item(r, 0)->text().toStdString());
  return texts;
}

class MessageCentre : public ::testing::Test {
 protected:
  void SetUp() override {
    CFuturesInstrumentInfo::SetUserId("u7", "", "", 0, "");
    // Puts a file in user/u7 so that the user's folder is there before a test saves the pop-up
    // setting.
    install.write("user/u7/.keep", "");
    // The lambda reads seconds at each call, so the log's time stands still unless Add moves it,
    // and the stamps can be foretold exactly.
    log.SetClock([this] { return k0930 + seconds; });
  }
  void TearDown() override { CFuturesInstrumentInfo::SetUserId("", "", "", 0, ""); }
  // The clock moves after the message is logged, so the first one is stamped 09:30:00, the second
  // 09:30:01, and Line(text, n) matches the message added after n others.
  void Add(const std::string& text) {
    log.AddText(text);
    ++seconds;
  }

  suitetest::TempInstallDir install;
  // A log of the fixture's own, so messages of one test do not reach the next. The main window
  // test uses the shared instance instead.
  MessagePublicClass log;
  int seconds = 0;
};

}  // namespace

TEST_F(MessageCentre, CollectNewMessagesTakesEveryLineFirstThenOnlyTheNewOnesOldestFirst) {
  MessageCentreFeed feed(log);
  EXPECT_EQ(feed.CollectNewMessages(), 0);  // an empty log
  EXPECT_TRUE(feed.NewRows().empty());

  Add("行情连接成功");
  Add("策略MaCross启动");
  Add("账户登录成功");
  EXPECT_EQ(feed.CollectNewMessages(), 3);  // the first fill: every line
  EXPECT_EQ(Texts(feed.NewRows()),
            (std::vector<std::string>{Line("行情连接成功", 0), Line("策略MaCross启动", 1), Line("账户登录成功", 2)}));

  Add("下单: rb2505 买开 1手");
  Add("成交: rb2505 买开 1手 3500");
  // The rows are replaced, not added to: five lines are in the log by now, but NewRows holds only
  // the last two.
  EXPECT_EQ(feed.CollectNewMessages(), 2);  // k new lines
  EXPECT_EQ(Texts(feed.NewRows()),
            (std::vector<std::string>{Line("下单: rb2505 买开 1手", 3), Line("成交: rb2505 买开 1手 3500", 4)}));

  // A result of 0 leaves the old rows in place. A caller must go by the returned count, or it
  // would show the same two rows again.
  EXPECT_EQ(feed.CollectNewMessages(), 0);  // none: the rows stay as they were
  EXPECT_EQ(feed.NewRows().size(), 2u);
}

TEST_F(MessageCentre, TheNewestMessageIsOnTopAndTheWindowStartsAsItShould) {
  CDlgMessageCentre dlg(nullptr, log, 1000000);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.windowTitle().toStdString(), "消息中心");
  EXPECT_EQ(dlg.geometry(), QRect(0, 0, 500, 350));
  // The list leaves 20 of the width and 50 of the height: 500 - 20 = 480 and 350 - 50 = 300. The
  // resize test checks the same sums for other sizes.
  EXPECT_EQ(dlg.m_listMessages->geometry(), QRect(10, 40, 480, 300));
  ASSERT_EQ(dlg.m_listMessages->columnCount(), 1);
  EXPECT_EQ(dlg.m_listMessages->horizontalHeaderItem(0)->text().toStdString(), "消息");
  EXPECT_EQ(dlg.m_listMessages->columnWidth(0), 500 - 30);
  EXPECT_EQ(dlg.m_listMessages->rowCount(), 0);  // no message at the start
  EXPECT_TRUE(dlg.m_checkAutoPopup->isChecked());  // no settings file: ticked

  Add("行情连接成功");
  dlg.Refresh();
  Add("策略MaCross启动");
  Add("账户登录成功");
  dlg.Refresh();
  // A refresh with nothing new must not insert the last rows a second time.
  dlg.Refresh();
  EXPECT_EQ(Shown(dlg), (std::vector<std::string>{"[2026-12-27 09:30:02]账户登录成功", "[2026-12-27 09:30:01]策略MaCross启动",
                                                  "[2026-12-27 09:30:00]行情连接成功"}));
  // MessageTexts keeps the newline that the table cells drop. The copy menu's texts end in it as
  // well.
  EXPECT_EQ(dlg.MessageTexts().front(), Line("账户登录成功", 2));
}

TEST_F(MessageCentre, AKeyMessagePopsTheHiddenWindowOnceOnlyWhileTheBoxIsTicked) {
  CDlgMessageCentre dlg(nullptr, log, 1000000);
  // The steps share one window, so their order matters. The second needs no hiding because nothing
  // has shown the window yet; the later ones hide it first, so that a visible window can only come
  // from a new pop-up.
  struct Step { const char* message; bool hideFirst; bool visible; };
  const Step steps[] = {
      {"策略MaCross启动", false, false},       // not a key message
      {"下单: rb2505 买开 1手", false, true},  // pops up
      {nullptr, true, false},                  // hidden again: no new key message, stays hidden
      {"撤单: rb2505 委托号 12", true, true},
      {"错误: 资金不足", true, true},
  };
  for (const Step& s : steps) {
    if (s.hideFirst) dlg.hide();
    if (s.message) Add(s.message);
    dlg.Refresh();
    EXPECT_EQ(dlg.isVisible(), s.visible) << (s.message ? s.message : "(no message)");
  }
  // Popping up uses the flag up. If it stayed set, the step without a message would have shown the
  // window again.
  EXPECT_EQ(log.GetAttention(), 0);

  // Unticked: the box's state is written, the flag stays set and the window hidden.
  dlg.hide();
  // The box starts ticked, so one click clears it and saves the setting.
  QTest::mouseClick(dlg.m_checkAutoPopup, Qt::LeftButton);
  EXPECT_FALSE(dlg.m_bAutoPopup);
  EXPECT_FALSE(MsgCentre_IsPopupOn());
  Add("下单: rb2510 卖开 2手");
  dlg.Refresh();
  EXPECT_FALSE(dlg.isVisible());
  // With the pop-up off, a refresh must leave the flag alone, as no window has shown the message.
  EXPECT_EQ(log.GetAttention(), 1);

  // The next window starts with the box cleared.
  CDlgMessageCentre next(nullptr, log, 1000000);
  // A new window reads the saved setting, so the cleared box outlives the window in which it was
  // clicked.
  EXPECT_FALSE(next.m_checkAutoPopup->isChecked());
}

// 全部已读 hides the window and keeps it hidden until a new key message; the
// pop-up follows the user's setting also when it changed outside the window.
TEST_F(MessageCentre, ReadAllKeepsThePopUpClosedUntilANewKeyMessage) {
  CDlgMessageCentre dlg(nullptr, log, 1000000);
  Add("下单: rb2505 买开 1手");
  dlg.Refresh();
  ASSERT_TRUE(dlg.isVisible());
  // No refresh follows, so the message is in the log but not yet in the table when the button is
  // pressed.
  Add("撤单: rb2505 委托号 12");  // arrives before 全部已读 is pressed
  QTest::mouseClick(dlg.m_btnReadAll, Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());
  // The button has to bring in the waiting message itself and count it as read. Otherwise the next
  // refresh would find it new and pop the window up again. The substr cuts off the newline, which
  // the cell does not have.
  EXPECT_EQ(Shown(dlg).front(), Line("撤单: rb2505 委托号 12", 1).substr(0, Line("撤单: rb2505 委托号 12", 1).size() - 1));
  // A null message means a refresh alone. Neither that nor an ordinary message may show the
  // window; only the new order does.
  const struct {
    const char* message;
    bool visible;
  } steps[] = {{nullptr, false}, {"策略MaCross启动", false}, {"下单: rb2510 卖开 2手", true}};
  for (const auto& s : steps) {
    if (s.message) Add(s.message);
    dlg.Refresh();
    EXPECT_EQ(dlg.isVisible(), s.visible) << (s.message ? s.message : "(no message)");
  }
  // Switched off in the user's file (not by this window's box): a fill's message no longer pops it.
  dlg.hide();
  // Changes the setting behind the window's back. The refresh has to read it again and clear the
  // box to match.
  ASSERT_TRUE(MsgCentre_SetPopup(false));
  Add("下单: rb2510 平仓 2手");
  dlg.Refresh();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_FALSE(dlg.m_checkAutoPopup->isChecked());
  EXPECT_FALSE(MsgCentre_IsPopupOn());
}

TEST_F(MessageCentre, EscapeAndEnterAreSwallowedAndTheSizeStaysInItsLimits) {
  CDlgMessageCentre dlg(nullptr, log, 1000000);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  // The casts give the list one element type, which the braces need. Focus goes to each widget in
  // turn because a key is first offered to the focused one, and a child could act on it before the
  // window does.
  for (QWidget* target : {static_cast<QWidget*>(&dlg), static_cast<QWidget*>(dlg.m_btnCancel),
                          static_cast<QWidget*>(dlg.m_btnReadAll), static_cast<QWidget*>(dlg.m_listMessages)}) {
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      target->setFocus();
      QTest::keyClick(target, key);
      // Clicking either button hides the window, so Enter on a focused button must not count as a
      // click.
      EXPECT_TRUE(dlg.isVisible()) << target->objectName().toStdString() << " " << key;
    }
  }
  QTest::mouseClick(dlg.m_btnReadAll, Qt::LeftButton);  // read: hidden
  EXPECT_FALSE(dlg.isVisible());
  dlg.show();

  struct Case { QSize asked, got; };
  // Each side is held on its own, the width to 465..1080 and the height to 315..900. So 300x200
  // becomes 465x315, 2000x1200 becomes 1080x900, and sizes on a limit stay as they are.
  for (const Case& c : {Case{{300, 200}, {465, 315}}, Case{{465, 315}, {465, 315}}, Case{{700, 500}, {700, 500}},
                        Case{{1080, 900}, {1080, 900}}, Case{{2000, 1200}, {1080, 900}}}) {
    dlg.resize(c.asked);
    EXPECT_EQ(dlg.size(), c.got) << c.asked.width() << "x" << c.asked.height();
    // For 700x500 the list is 680x450 and its column 670 wide, so the list has to be laid out
    // again on each resize.
    EXPECT_EQ(dlg.m_listMessages->geometry(), QRect(10, 40, c.got.width() - 20, c.got.height() - 50));
    EXPECT_EQ(dlg.m_listMessages->columnWidth(0), c.got.width() - 30);
  }

  QTest::mouseClick(dlg.m_btnCancel, Qt::LeftButton);  // "取消" hides
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(MessageCentre, TheMenuCopiesOneMessageOrAllOfThemAsUtf8) {
  CDlgMessageCentre dlg(nullptr, log, 1000000);
  Add("行情连接成功");
  Add("下单: rb2505 买开 1手");
  dlg.Refresh();
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

  // Below the rows: no menu.
  emit dlg.m_listMessages->customContextMenuRequested(QPoint(20, dlg.m_listMessages->viewport()->height() - 5));
  EXPECT_EQ(dlg.ContextMenu(), nullptr);

  // Finds the cell's place from its row and sends the menu signal directly, without a real right
  // click. Row 0 is the newest message, so here it is the order and row 1 the connection message.
  auto choose = [&](int row, const char* caption) {
    const QRect cell = dlg.m_listMessages->visualItemRect(dlg.m_listMessages->item(row, 0));
    emit dlg.m_listMessages->customContextMenuRequested(cell.center());
    QMenu* menu = dlg.ContextMenu();
    // A fatal check leaves only this lambda, not the test. It works here because the lambda
    // returns nothing.
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> captions;
    for (QAction* a : menu->actions()) captions.push_back(a->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"复制消息", "复制消息[所有]"}));
    for (QAction* a : menu->actions()) {
      // Compares the whole caption, because "复制消息" is also the start of the other entry.
      if (a->text().toStdString() == caption) a->trigger();
    }
    menu->close();
  };
  // Empties the clipboard so that text left by another program or test cannot pass the first
  // check.
  QApplication::clipboard()->clear();
  choose(1, "复制消息");
  EXPECT_EQ(QApplication::clipboard()->text().toUtf8().toStdString(), Line("行情连接成功", 0));
  choose(0, "复制消息");
  EXPECT_EQ(QApplication::clipboard()->text().toUtf8().toStdString(), Line("下单: rb2505 买开 1手", 1));
  choose(1, "复制消息[所有]");
  // Copying all follows the table, newest first, whichever row was clicked.
  EXPECT_EQ(QApplication::clipboard()->text().toUtf8().toStdString(),
            Line("下单: rb2505 买开 1手", 1) + Line("行情连接成功", 0));
}

TEST_F(MessageCentre, ScreenshotOfADayOfMessages) {
  CDlgMessageCentre dlg(nullptr, log, 1000000);
  for (const char* text : {"Quarrix量化系统启动成功!", "行情连接成功,已订阅 rb2505 rb2510 ag2506",
                           "策略MaCross(rb2505 1分钟)启动", "下单: rb2505 买开 1手 限价3500 委托号 1001",
                           "成交: rb2505 买开 1手 成交价3500 手续费3.50", "撤单: rb2510 卖开 2手 委托号 1002",
                           "错误: ag2506 可用资金不足,下单失败"})
    Add(text);
  dlg.Refresh();
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_FALSE(suitetest::SaveScreenshot("message_centre", dlg).empty());
}

TEST_F(MessageCentre, TheMainWindowMakesItHiddenAndAKeyMessageShowsIt) {
  // Gives the login service an address that refuses connections, so the main window cannot reach a
  // real one from this test.
  suitetest::RefusingLoopbackPort loginService;
  install.write("config/sysset.json", "{\"LoginInfoServer\":\"127.0.0.1:" + std::to_string(loginService.port()) + "\"}");
  // The settings are read here, so the file must be written first.
  File_InitSysSet();
  User_ResetLoginState();
  MessagePublicClass& shared = MessagePublicClass_Instance();
  // The shared log may still carry the flag from earlier messages. That would pop the window up
  // before the check that it starts hidden.
  shared.ClearAttention();

  CDedizirezDlg::Services services;
  services.timerScale = 0.02;  // timer 3 after 60 ms, the centre's refresh every 60 ms
  bool madeHidden = false, popped = false, hiddenAgain = false, shownByMenu = false;
  // Runs while DoModal is still going. The outcomes are kept in flags and checked after the window
  // has closed.
  services.onShown = [&](CDedizirezDlg& window) {
    // The && looks at the window only if the wait succeeded, so a centre that was never made gives
    // false and not a null access.
    madeHidden = suitetest::WaitForGui([&] { return window.m_spMessageCentre != nullptr; }, 5000) &&
                 !window.m_spMessageCentre->isVisible();
    if (madeHidden) {
      // Goes to the shared log, because the main window's message centre does not read the
      // fixture's own.
      shared.AddText("下单: rb2505 买开 1手");
      popped = suitetest::WaitForGui([&] { return window.m_spMessageCentre->isVisible(); }, 5000);
      window.ShowMessageCentre(false);
      hiddenAgain = !window.m_spMessageCentre->isVisible();
      // No new message arrives here, so the window must show on request alone.
      window.ShowMessageCentre(true);  // the menu's "消息中心"
      shownByMenu = window.m_spMessageCentre->isVisible();
      EXPECT_NE(Shown(*window.m_spMessageCentre).front().find("下单: rb2505 买开 1手"), std::string::npos);
    }
    // Stands outside the if on purpose: DoModal returns only once the window closes, so a failed
    // first check would otherwise hang the test.
    window.close();
  };
  {
    // The inner block destroys the window before the settings are put back below.
    CDedizirezDlg window(std::move(services));
    EXPECT_EQ(window.DoModal(), 0);
  }
  EXPECT_TRUE(madeHidden);
  EXPECT_TRUE(popped);
  EXPECT_TRUE(hiddenAgain);
  EXPECT_TRUE(shownByMenu);
  install.write("config/sysset.json", "{}");
  // Loads the emptied file again, so later tests do not keep the refused login address.
  File_InitSysSet();
}
