// The dialog library in the running terminal, as a new user meets it: the
// real dedizirez off screen, logged in to suitesrv. The user presses 评估回测记录
// (3047) on the toolbar: the record browser opens over the user's
// evaluationdb.db, and a double click on a record opens its trade records.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "../../dialogkit/tests/evaluation_fixture.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(DialogkitInTerminal, TheToolbarOpensTheRecordBrowserAndADoubleClickItsTradeRecords) {
  terminaltest::TerminalInstall road;
  std::filesystem::create_directories(road.install / "system/user/demo");
  {
    dialogkittest::Db db((road.install / "system/user/demo/evaluationdb.db").string());
    db.Exec(dialogkittest::TemplateSql());
    db.AddRecord(1, "双均线", "rb2505", "1分钟", "Tick", "2025-03-01 09:00:00");
    db.AddRecord(2, "海龟交易", "ag2506", "5分钟", "K线", "2025-03-02 09:00:00");
  }
  const std::string browser = road.root.path() + "/browser.png", records = road.root.path() + "/records.png";
  const plat::ProgramRun run = road.Run("dialogkit", road.LoginSteps() +
                                        "press toolbar_3047\n"
                                        "wait-window Veltra评测记录\n"
                                        "screenshot " + browser + " Veltra评测记录\n"
                                        "double-click EvaRecordList 1\n"
                                        "wait-window 成交记录\n"
                                        "screenshot " + records + " 成交记录\n"
                                        "close 成交记录\n"
                                        "close Veltra评测记录\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const QImage shown(QString::fromStdString(browser));
  ASSERT_FALSE(shown.isNull());
  suitetest::SaveScreenshotIn("dialogkit", "terminal_browser", shown);
  const QImage opened(QString::fromStdString(records));
  ASSERT_FALSE(opened.isNull()) << "the trade records of the double-clicked record";
  suitetest::SaveScreenshotIn("dialogkit", "terminal_records", opened);
}
