// The order dialogs' and the arbitrage picker's windows in this process
// (OrderWindows): what stays open, what the stop section and the tabs allow,
// and which legs a confirmation takes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstring>

#include "dialogkit/order_dlgs.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

// Answers every code with the same quote: a last price of 3500 and zero bytes in all other fields.
// The memset relies on QuoteRecord being plain data; a member with a constructor, such as a
// std::string, would be corrupted by it.
QuoteRecord At3500(const std::string&) {
  QuoteRecord q;
  std::memset(&q, 0, sizeof(q));
  q.close = 3500;
  return q;
}
// Lets a test tell a submission the callback refused from one the dialog never sent. SetUp sets it
// back to 0, so each test counts from there.
int g_submitted = 0;
// Returns 0, which the dialog takes as a refusal: it reports the failure and does not close.
int Refuse(ConditionOrderRequest*, int) {
  ++g_submitted;
  return 0;
}

InstrumentDetailInfo Rebar() {
  InstrumentDetailInfo info;
  info.dMinChange = 1;
  info.dOnePriceMoney = 10;
  return info;
}

// The callbacks are shared by the whole process, so SetUp installs them before a test body builds
// a dialog and TearDown clears them again. Message boxes go to the recording answerer, where a
// test reads their text and caption.
class OrderWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    g_submitted = 0;
    OrderDlg_Callbacks() = {At3500, Refuse, nullptr};
  }
  void TearDown() override { OrderDlg_Callbacks() = {}; }
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  // Must stay below the answers member: members are initialised in the order of their declaration,
  // and this one takes the pointer made above. It is also destroyed first.
  ScopedPromptAnswerer scope{answers};
};

// The price 3510 lies above the last price of 3500, so the input passes the check and the refusal
// comes from the callback.
TEST_F(OrderWindows, AConditionOrderTheHostRefusesStaysOpenAndSaysSo) {
  ConditionOrderParam param;
  param.strCode = "rb2505";
  CConditionOrderDlg dialog(param, Rebar());
  dialog.show();
  dialog.findChild<QLineEdit*>("CondPrice")->setText("3510");
  dialog.OnConfirm();
  EXPECT_EQ(g_submitted, 1);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "条件单失败");
  EXPECT_EQ(answers->messageBoxes[0].caption, "温馨提示");
  EXPECT_TRUE(dialog.isVisible());
  // QDialog::Rejected is 0 too, so it is the visibility above that shows the dialog was not
  // dismissed.
  EXPECT_EQ(dialog.result(), 0);
  // A refused input is not submitted.
  dialog.findChild<QLineEdit*>("CondPrice")->setText("3500");
  // With the last price at 3500, ">=" 3500 already holds. The check ends before the callback, so
  // the count stays at 1 and a second message is recorded.
  dialog.OnConfirm();
  EXPECT_EQ(g_submitted, 1);
  EXPECT_EQ(answers->messageBoxes.back().text, "价格已经达到触发条件，请重新设置");
}

TEST_F(OrderWindows, TheOffsetSwitchesTheStopSection) {
  ConditionOrderParam param;
  param.strCode = "rb2505";
  CConditionOrderDlg dialog(param, Rebar());
  auto* offset = dialog.findChild<QComboBox*>("CondOffset");
  auto* stop = dialog.findChild<QComboBox*>("CondStop");
  // Closing is chosen before opening, so the enabled state seen afterwards comes from the switch
  // back and not from the initial state.
  offset->setCurrentText("平仓");
  EXPECT_FALSE(stop->isEnabled());
  offset->setCurrentText("开仓");
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_EQ(dialog.findChild<QLineEdit*>("CondPrice")->text(), "3500") << "the last price to start with";
  EXPECT_EQ(dialog.findChild<QLineEdit*>("CondOrderPrice")->text(), "对手价");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("CondVolume")->text(), "1");
}

TEST_F(OrderWindows, ModifyModeKeepsItsTab) {
  ProfitLossOrderParam param;
  param.strCode = "rb2505";
  param.strPositionSide = "开多";
  param.nAvailable = 3;
  param.dRefPrice = 3500;
  // With modify set, the order kind picks the tab (止盈单 is tab 1), and the trigger 3530 and volume
  // 2 fill the fields in place of the starting values.
  param.nModify = 1;
  param.strOrderKind = "止盈单";
  param.dTriggerPrice = 3530;
  param.nOrderVolume = 2;
  CProfitLossOrderDlg dialog(param, Rebar());
  auto* tabs = dialog.findChild<QTabBar*>("PlTabs");
  EXPECT_EQ(dialog.Tab(), 1);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_FALSE(tabs->isEnabled()) << "an edited order keeps its kind";
  EXPECT_EQ(dialog.windowTitle(), "修改止盈单");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("PlPrice")->text(), "3530");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("PlVolume")->text(), "2");
  dialog.show();
  // The click aims at tab 0. A disabled widget takes no mouse input in Qt, so the current tab
  // stays at 1.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  EXPECT_EQ(dialog.Tab(), 1);
}

TEST_F(OrderWindows, TheArbitragePickerAsksForASelectionAndCrossSpreadsTakeTwoLegs) {
  // The picker gets the bare name spreads.json and the file is read back through this directory,
  // so it has to exist before the dialog saves.
  suitetest::TempInstallDir install;
  std::map<std::string, ContractRecord> contracts = {{"rb2505", {"上海商品", "SHFE", "螺纹钢", "螺纹钢2505", "rb"}},
                                                     {"hc2505", {"上海商品", "SHFE", "热卷", "热卷2505", "hc"}}};
  std::vector<ExchangeProducts> groups = {{"SHFE", "上海商品", {{"rb", "螺纹钢"}, {"hc", "热卷"}}}};
  std::map<std::string, StrListMap> products = {{"螺纹钢", {{"valid_instrument", {"螺纹钢2505    rb2505"}}}},
                                                {"热卷", {{"valid_instrument", {"热卷2505    hc2505"}}}}};
  CAddArbitrageCodeDlg dialog(ArbitrageRows(contracts, groups, products), "spreads.json", 2);
  dialog.show();
  // The clicks below use item rectangles, which need a window that has been laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.OnConfirm();
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "请选择合约列表");
  EXPECT_TRUE(dialog.isVisible());
  dialog.findChild<QCheckBox*>("ArbButterfly")->setChecked(true);  // hidden on this tab: it does not count
  // The assertion leaves only this lambda, not the test. If an item is missing, the click is
  // skipped and the row count below fails as well.
  const auto click = [](QTreeWidget* tree, const char* text) {
    QTreeWidgetItem* item = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(item, nullptr) << text;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  };
  click(dialog.findChild<QTreeWidget*>("ArbLeftTree"), "螺纹钢");
  click(dialog.findChild<QTreeWidget*>("ArbRightTree"), "热卷");
  auto* rows = dialog.findChild<QTableWidget*>("ArbRows");
  // One month of the left product against one month of the right gives a single row.
  ASSERT_EQ(rows->rowCount(), 1);
  rows->selectRow(0);
  dialog.OnConfirm();
  // Two codes and the attribute make three entries; a counted butterfly would have added a third
  // leg.
  EXPECT_EQ(dialog.Result(), (std::vector<std::string>{"rb2505", "hc2505", "自设套利合约"}));
  EXPECT_NE(install.read("spreads.json").find("rb2505&hc2505"), std::string::npos);
}

}  // namespace
