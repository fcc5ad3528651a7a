// The copy-trading window as a user meets it, off screen, in a throw-away
// installation whose documentary.db holds followed accounts, over the
// program's own services (a clock the test sets): the title, the accounts in
// their lists with their cells, presses on the lists, the five areas through
// resizing and minimising, Enter and Esc, the account limit, the close at
// 23:30 and a database that cannot be opened.
// Screenshot build/screenshots/mirrordesk/main_window.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "compose.h"
#include "controls/grid_bases.h"
#include "foundation/log.h"
#include "grid_cell_button.h"
#include "mirrordesk/logic/follow_store.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

// Gives a local time on one fixed day. The struct counts years from 1900 and months from 0, so 11
// is December, and tm_isdst = -1 leaves the daylight-saving question to mktime.
std::int64_t At(int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 30;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t));
}

// One window over its own installation. The order of the members matters: they are destroyed from
// the last to the first, so the dialog goes before `now` and `lines`, which its services use
// through `this`, and before the state, the answerer and the installation directory.
struct Window {
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  std::shared_ptr<MirrordeskComposition> state;
  std::int64_t now = At(9, 0, 0);
  std::vector<std::string> lines;
  std::unique_ptr<CMirrordeskDlg> dlg;

  // `accounts` futures accounts (every second one paused) and one platform account.
  explicit Window(int futures = 2, bool database = true) {
    File_SetLogFilePath("system/error/decumentary.txt");
    if (database) {
      fs::create_directories(install / "user/u1");
      fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/documentary.db",
                    install / "user/u1/documentary.db");
      // The store lives only inside this block, so the accounts are written and the store is gone
      // before the composition below starts on the same database.
      FollowStore store("u1", {});
      EXPECT_EQ(store.Qry_OpenDb(), 1);
      for (int i = 0; i < futures; ++i) {
        UserRow row;
        row.strFutCom = "中信期货";
        row.strId = "F" + std::to_string(i + 1);
        row.strPwd = "secret";
        // The flag is true for even i, which stores F1, F3 and so on as stopped and F2, F4 and so
        // on as running; the cell texts in the first test rest on this.
        store.Qry_AddOneRecord(row, i % 2 == 0);
      }
      UserRow q;
      q.strFutCom = kQuarrixCompany;
      q.strId = "Q1";
      store.Qry_AddOneRecord(q, false);
    }
    bool failed = false;
    // `failed` is not looked at here: a database that does not open shows itself to the tests as a
    // message box caught by the answerer.
    Mirrordesk_ComposeStartup({"", ""}, state, failed);
    CMirrordeskDlg::Services s = Mirrordesk_WindowServices(state, "u1");
    s.productTitle = "Quarrix跟单系统";
    // The window asks for the time through this lambda, so a test moves the clock by assigning
    // `now`. It captures `this`, so a Window must stay where it was built.
    s.now = [this] { return now; };
    s.log = [this](const char* function, const std::string& line) { lines.push_back(std::string(function) + ":" + line); };
    dlg = std::make_unique<CMirrordeskDlg>("u1", std::move(s));
    dlg->show();
    QApplication::processEvents();
  }
  std::string Cell(int list, int row, int column) const {
    QTableWidgetItem* item = dlg->List(list)->item(row, column);
    return item ? item->text().toStdString() : std::string("<none>");
  }
  // A press on a list cell (row counted in the grid's rows, the header not among them).
  void Press(int list, int row, int column, Qt::MouseButton button = Qt::LeftButton) {
    CNoteListEx* grid = dlg->List(list);
    // visualRect is in viewport coordinates, and the events go to the viewport as well, because an
    // item view takes its mouse input there and not on its frame.
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mousePress(grid->viewport(), button, {}, cell.center());
    QTest::mouseRelease(grid->viewport(), button, {}, cell.center());
    QApplication::processEvents();
    QApplication::processEvents();
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : answers->messageBoxes) texts.push_back(box.text);
    return texts;
  }
  // Compares the widgets with Mirrordesk_Layout at the present size of the window, so no
  // coordinates are repeated here. The layout gives edges and QRect wants a size: left 10 and
  // right 110 make a width of 100.
  void ExpectAreas() const {
    const auto rects = Mirrordesk_Layout(dlg->width(), dlg->height());
    for (int i = 0; i < 5; ++i) {
      const QRect g = dlg->Area(i)->geometry();
      EXPECT_EQ(g, QRect(rects[i].left, rects[i].top, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top))
          << "area " << i << " at " << dlg->width() << "x" << dlg->height();
    }
  }
};

// The fixture's default gives F1 and F2 in list 1 and the platform account Q1 in list 0.
TEST(MirrordeskWindow, OpensWithTheTitleAndTheFollowedAccounts) {
  Window w;
  EXPECT_EQ(w.dlg->windowTitle().toStdString(), "Quarrix跟单系统-u1  [未登录]");
  EXPECT_EQ(w.dlg->size(), CMirrordeskDlg::DialogSize());
  CNoteListEx* futures = w.dlg->List(1);
  ASSERT_EQ(futures->rowCount(), 2);
  EXPECT_EQ(futures->horizontalHeaderItem(0)->text().toStdString(), "序号");
  EXPECT_EQ(futures->horizontalHeaderItem(3)->text().toStdString(), "运行状态");
  EXPECT_EQ(futures->columnWidth(0), 50);
  EXPECT_EQ(futures->columnWidth(1), 80);
  const std::vector<std::vector<std::string>> rows = {{"1", "F1", "未登录", "已停止"}, {"2", "F2", "未登录", "运行中"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(w.Cell(1, r, c), rows[r][c]) << r << "," << c;
  // A plain item with the same text would pass the comparison above, so the type of the cell is
  // checked too.
  EXPECT_NE(dynamic_cast<CGridCellButton*>(futures->item(0, 3)), nullptr);
  EXPECT_EQ(futures->item(0, 2)->foreground().color(), QColor(0, 0, 255));
  ASSERT_EQ(w.dlg->List(0)->rowCount(), 1);
  EXPECT_EQ(w.Cell(0, 0, 1), "Q1");
  EXPECT_EQ(w.Cell(0, 0, 3), "运行中");
  EXPECT_EQ(w.dlg->Button(12001)->text().toStdString(), "添加用户");
  EXPECT_EQ(w.dlg->Button(12001)->geometry(), QRect(15, 10, 80, 23));
  EXPECT_EQ(w.dlg->Button(2)->text().toStdString(), "全停止");
  EXPECT_EQ(w.dlg->Button(3)->geometry(), QRect(174, 1, 55, 20));
  EXPECT_TRUE(w.Boxes().empty());
  w.ExpectAreas();
  suitetest::SaveScreenshotIn("mirrordesk", "main_window", *w.dlg);
}

TEST(MirrordeskWindow, PressesOnTheListsSelectOrAskForTheMainAccount) {
  Window w;
  // The run/stop cell without the main account logged in: the message, the state kept.
  w.Press(1, 0, 3);
  EXPECT_EQ(w.Boxes(), std::vector<std::string>{"还没有启动跟单,请启动跟单并登陆主账户再重试!"});
  EXPECT_EQ(w.Cell(1, 0, 3), "已停止");
  // The run-all button the same.
  QTest::mouseClick(w.dlg->Button(3), Qt::LeftButton);
  QApplication::processEvents();
  QApplication::processEvents();
  // The boxes add up over the whole test: one from the cell and one from this button.
  EXPECT_EQ(w.Boxes().size(), 2u);
  // Another column selects the account: the detail label names it.
  w.Press(1, 1, 1);
  EXPECT_EQ(w.dlg->Logic().Selected(), "F2");
  EXPECT_EQ(w.dlg->DetailLabel()->text().toStdString(), "（F2-详细信息)");
  // The header selects nothing.
  QTest::mousePress(w.dlg->List(0)->horizontalHeader(), Qt::LeftButton, {}, QPoint(60, 5));
  QApplication::processEvents();
  EXPECT_EQ(w.dlg->Logic().Selected(), "F2");
  // Deleting the selected account from its menu: gone from the list and the database, the label empty.
  ASSERT_TRUE(const_cast<MirrordeskWindowLogic&>(w.dlg->Logic()).RightDown(1, 2));
  // RightDown has fixed the account the command works on, so the command can be called without
  // opening a menu. RightDown counts the header as row 0, unlike Press: its row 2 is the grid's
  // row 1, which is F2.
  w.dlg->OnMenuCommand(CMirrordeskDlg::kDeleteCommand);
  EXPECT_EQ(w.dlg->List(1)->rowCount(), 1);
  EXPECT_EQ(w.Cell(1, 0, 1), "F1");
  EXPECT_EQ(w.dlg->DetailLabel()->text().toStdString(), "");
  EXPECT_EQ(w.dlg->Logic().Selected(), "");
}

// The areas are checked after growing or shrinking to two sizes and again after a trip through the
// minimised state. The keys matter because a QDialog by default closes on Esc and lets Enter press
// its default button.
TEST(MirrordeskWindow, ResizingAndMinimisingKeepTheFiveAreasAndKeysDoNothing) {
  Window w;
  for (const QSize size : {QSize(1000, 700), QSize(1600, 900)}) {
    w.dlg->resize(size);
    QApplication::processEvents();
    w.ExpectAreas();
  }
  w.dlg->showMinimized();
  QApplication::processEvents();
  w.dlg->showNormal();
  QApplication::processEvents();
  w.ExpectAreas();
  for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(w.dlg.get(), static_cast<Qt::Key>(key));
    QApplication::processEvents();
    EXPECT_TRUE(w.dlg->isVisible()) << key;
  }
  EXPECT_TRUE(w.answers->messageBoxes.empty());
}

TEST(MirrordeskWindow, TheLimitTheTitleAfterTheLoginAndTheCloseAt2330) {
  Window w(19);
  // 19 futures accounts and the one platform account make exactly 20, so the next press on the add
  // button has to be refused with the message.
  EXPECT_EQ(w.dlg->Logic().List(0).size() + w.dlg->Logic().List(1).size(), 20u);
  QTest::mouseClick(w.dlg->Button(12001), Qt::LeftButton);
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].text, "最多可添加20个用户");
  EXPECT_EQ(w.answers->messageBoxes[0].caption, "温馨提示");
  // The flags are shared through the composition state: setting one on a second set of services
  // reaches the open window, which shows it in its title at the next timer call.
  Mirrordesk_WindowServices(w.state, "u1").flags->mainLoggedIn = true;
  w.now = At(23, 29, 59);
  w.dlg->OnSecondTimer();
  EXPECT_EQ(w.dlg->windowTitle().toStdString(), "Quarrix跟单系统-u1  [已登录]");
  EXPECT_TRUE(w.dlg->isVisible());
  // The two times lie on both sides of the limit: at 23:29:59 the window stays, at 23:30:01 the
  // same timer call closes it.
  w.now = At(23, 30, 1);
  w.dlg->OnSecondTimer();
  EXPECT_FALSE(w.dlg->isVisible());
  EXPECT_EQ(w.dlg->result(), QDialog::Accepted);
  // The whole log is compared, so a further line logged by the window anywhere in this test would
  // fail it. The order shows that the timer closes the window by way of OnOK, which also gives the
  // Accepted result.
  const std::vector<std::string> expected = {"CMirrordeskDlg::OnTimer:23:30 自动关闭Quarrix跟单系统",
                                             "CMirrordeskDlg::OnOK:关闭程序！"};
  EXPECT_EQ(w.lines, expected);
}

TEST(MirrordeskWindow, ADatabaseThatCannotBeOpenedStillOpensTheWindow) {
  Window w(0, false);
  EXPECT_EQ(w.Boxes(), std::vector<std::string>{"跟单数据库初始化失败!"});
  EXPECT_EQ(w.dlg->List(0)->rowCount(), 0);
  EXPECT_EQ(w.dlg->List(1)->rowCount(), 0);
  EXPECT_TRUE(w.dlg->isVisible());
  // The failed start must not leave a new, empty database behind.
  EXPECT_FALSE(fs::exists(w.install / "user/u1/documentary.db"));
}

}  // namespace
