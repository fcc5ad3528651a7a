// The note list's bar commands in the running terminal, as a trader uses
// them: the real dedizirez off screen, logged in to suitesrv and to
// simfront's account, which holds 3 lots of rb2505 long. The trader selects
// the position under the charts and presses 平100%: simfront fills the close
// and the row goes. Then 详细成交记录 opens the records window and 风控设置 the
// risk window, each closed again.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(NoteListCommandsInTerminal, CloseAllHandsThenTheRecordsAndTheRiskWindows) {
  terminaltest::TerminalInstall road(R"([{"code":"rb2505","direction":"long","volume":3,"openPrice":3450}])");
  // simfront's own market: its bid lies above the replayed prices, so a close at the terminal's bid fills.
  road.front->Control(R"({"cmd":"quote","code":"rb2505","last":9000,"bid":9000,"ask":9001})");
  const std::string shot = road.root.path() + "/closed.png";
  const plat::ProgramRun run = road.Run("commands", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "wait-rows noteRightList 2 60000\n"
                                        "wait-quotes StockGraph 5 60000\n"
                                        "right-click noteRightList 0\n"
                                        "press noteButton23\n"
                                        "wait-log 下单交易成功 60000\n"
                                        "wait-rows noteRightList 0 60000\n"
                                        "press noteButton27\n"
                                        "wait-window CDetaiTradeRecordDlg\n"
                                        "close CDetaiTradeRecordDlg\n"
                                        "press noteButton20\n"
                                        "wait-window CRiskSetDlg\n"
                                        "close CRiskSetDlg\n"
                                        "screenshot " + shot + " CDedizirezDlg\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err << road.Log().substr(road.Log().size() > 6000 ? road.Log().size() - 6000 : 0);
  EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
  // One order reached simfront: the close of the 3 lots long.
  const std::vector<std::string> inserts = road.front->Requests("ReqOrderInsert");
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_NE(inserts[0].find("rb2505"), std::string::npos) << inserts[0];
  EXPECT_NE(inserts[0].find("\"VolumeTotalOriginal\":3"), std::string::npos) << inserts[0];
  EXPECT_NE(inserts[0].find("\"Direction\":\"1\""), std::string::npos) << inserts[0];  // a sell
  // Both windows were opened by their buttons: a drive step that waits for
  // a window in vain ends the terminal with status 3.
  suitetest::SaveScreenshotIn("note_list", "terminal_commands", QImage(QString::fromStdString(shot)));
}
