// The condition windows in the running terminal, as a new user meets them:
// the real dedizirez off screen, logged in to simfront's account. The user
// opens the order panel from the chart's 下单板, switches its 条件 combo to
// kinds 1 to 7 in turn, fills each window and files; each window's close
// button brings the panel back. The waiting orders are the account's
// condition orders (its file, the note list's 条件单); kind 5 opens at once.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

struct KindStep {
  int kind;
  const char* entry;   // the panel's combo entry
  const char* window;  // the window's class
  const char* steps;   // what the user types and presses in it
  const char* close;   // its close button
  const char* memo;    // the waiting order's description ("" when it does not wait)
};

// Prices far from the market, so nothing fires while the test runs.
const KindStep kKinds[] = {
    {1, "单向限价反手", "CPaoCusConBhDlg", "type price6964 1\npress buy6962\n", "close6954",
     "单向限价反手 反手价=1 追价=0跳 反多"},
    {2, "突破顺势开仓", "CPaoBreakoutOpenDlg", "type price6317 99999\ntype price6318 1\npress confirm6319\n",
     "close6306", "突破顺势开仓 开多价=99999 开空价=1 追价=0跳"},
    {3, "突破反向开仓", "CPaoBreakReversePosition", "type price6415 99999\ntype price6417 1\npress confirm6419\n",
     "close6404", "突破反向开仓 开空价=99999 开多价=1 追价=0跳"},
    {4, "双向限价盈损", "CPaoTwoLimitProfitDlg", "type price6221 1\ntype price6202 99999\npress buy6216\n",
     "close6208", "双向限制盈损 止盈价=1 止损价=99999 追价=0跳 平空"},
    {5, "开仓自带盈损", "CPaoOpenByoProfitDlg", "type price6515 20\ntype price6517 10\npress buy6519\n",
     "close6504", ""},
    {6, "梯级自动盈损", "CPaoRundleAutoProfitDlg",
     "type price6615 1\ntype price6617 99999\ntype price6621 1\npress buy6619\n", "close6604",
     "梯级自动盈损 目标价=1 止损价=99999 追价=0跳 梯级=1 平空"},
    // The date picker's first section is the year: one year ahead.
    {7, "预定时间发送", "CPaoDestineTimeSendDlg", "type slippage6121 0\nkey Tab\nkey Up\npress buy6117\n",
     "close6107", "预定时间发送 时间日期="},
};

}  // namespace

TEST(ConditionWindowsGui, ANewUserFilesEveryKindFromThePanelsCombo) {
  terminaltest::TerminalInstall road;
  // simfront's own market: its ask lies below the replayed prices, so kind 5's buy at the ask fills.
  road.front->Control(R"({"cmd":"quote","code":"rb2505","last":3500,"bid":3499,"ask":3501})");
  std::string steps = road.LoginSteps() +
                      "wait-log 实盘退出处理 60000\n"
                      "wait-quotes StockGraph 5 60000\n"
                      "right-click StockGraph\n"
                      "menu 下单板\n"
                      "wait-window CPlaceAnOrderDlg\n";
  for (const KindStep& k : kKinds) {
    const std::string shot = road.root.path() + "/kind_" + std::to_string(k.kind) + ".png";
    steps += std::string("choose kind6022 ") + k.entry + "\n" + "wait-window " + k.window + "\n" + k.steps +
             "screenshot " + shot + " " + k.window + "\n" + "press " + k.close + "\n" +
             "wait-window CPlaceAnOrderDlg\n";
  }
  const std::string list = road.root.path() + "/conditions.png";
  steps += "tab noteLeftTabs 条件单\n"
           "screenshot " + list + " CDedizirezDlg\n"
           "close CPlaceAnOrderDlg\n"
           "close CDedizirezDlg\n";
  const plat::ProgramRun run = road.Run("conditions", steps);
  ASSERT_EQ(run.status, 0) << run.err << road.Log();
  for (const KindStep& k : kKinds) {
    const std::string shot = road.root.path() + "/kind_" + std::to_string(k.kind) + ".png";
    suitetest::SaveScreenshotIn("order_windows", "kind_" + std::to_string(k.kind), QImage(QString::fromStdString(shot)));
  }
  suitetest::SaveScreenshotIn("order_windows", "condition_list", QImage(QString::fromStdString(list)));

  // Every waiting kind is the account's condition order, with its description.
  const std::string conditions = plat::ReadWholeFile(road.install / "user/demo/conditionData.config").value_or("");
  for (const KindStep& k : kKinds) {
    if (*k.memo == '\0') continue;
    EXPECT_NE(conditions.find(k.memo), std::string::npos) << k.kind << "\n" << conditions;
  }
  // Kind 5 opened at once: one buy of rb2505 at simfront, not kept.
  EXPECT_EQ(conditions.find("开仓自带盈损"), std::string::npos) << conditions;
  const std::vector<std::string> inserts = road.front->Requests("ReqOrderInsert");
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_NE(inserts[0].find("rb2505"), std::string::npos) << inserts[0];
}
