// The transfer page in the settings centre, offscreen, over a recording
// trading core: the banks arrive, a transfer empties the passwords, a
// balance query keeps them, 刷新记录 sends nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "account/transfer_dlg.h"
#include "settings/ui/dlg_setting_main.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

// The centre's page of that class (the pages declare no meta object: found by type).
template <class Page>
Page* PageOf(CDlgSettingMain& window) {
  // Looks only at the host's direct children, where the centre puts its pages, and gives null if
  // none has the type.
  for (QWidget* w : window.PageHost()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (auto* page = dynamic_cast<Page*>(w)) return page;
  return nullptr;
}

// Follows one deposit from opening the page to the finished record. Every request leaves a short
// text in sent, and the steps rely on the state left by those before them.
TEST(TransferGui, ATraderMovesMoneyFromTheBank) {
  auto answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answerer};
  std::vector<std::string> sent;
  bool banksCame = false;
  std::vector<BankTransferRecord> records;
  TransferServices s;
  s.account = [] { return std::string("8001"); };
  s.qrySignedBanks = [&](const std::string&) { sent.push_back("banks"); };
  s.takeBanks = [&](std::vector<SignedBank>& out) {
    out = {{"0102", "工商银行"}, {"0103", "建设银行"}};
    // The first call returns true and later ones false, so the list is fresh once although each
    // call fills it.
    return !std::exchange(banksCame, true);
  };
  s.qrySerial = [&](const std::string&, const std::string& bank, const std::string&) { sent.push_back("serial " + bank); };
  s.serial = [&] { return records; };
  s.qryBankMoney = [&](const std::string&, const std::string&, const std::string&, const std::string&) {
    sent.push_back("money");
  };
  s.bankMoneyText = [] { return std::string("52000.00"); };
  s.transferableText = [] { return std::string("1234.50"); };
  // The text keeps direction, bank and amount; to_string writes six decimals, so 100 becomes
  // 100.000000.
  s.transfer = [&](bool in, const std::string&, const std::string& bank, const std::string&, const std::string&,
                   double amount) { sent.push_back((in ? "in " : "out ") + bank + " " + std::to_string(amount)); };
  std::string reply;
  // Hands the reply over once and leaves an empty text, so later ticks do not show it again.
  s.takeReply = [&] { return std::exchange(reply, std::string()); };

  SettingsCentreServices centre;
  centre.isRealLogin = [] { return true; };
  Account_RegisterTransferPage(centre, s);
  CDlgSettingMain window(centre);
  window.show();
  QTreeWidgetItem* item = window.Item("期银转账");
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(window.Tree()->viewport(), Qt::LeftButton, {}, window.Tree()->visualItemRect(item).center());
  auto* page = PageOf<CTransferDlg>(window);
  ASSERT_NE(page, nullptr);
  // Building the page sends the bank query and nothing else; no record query goes out before a
  // bank is chosen or a transfer succeeds.
  EXPECT_EQ(sent, (std::vector<std::string>{"banks"}));
  // Stands in for a tick of the poll timer, and the first bank is selected without a click.
  page->OnPollTimer();
  EXPECT_EQ(page->BankList()->rowCount(), 2);
  EXPECT_EQ(page->Field(8503)->text().toStdString(), "工商银行");

  page->Field(8508)->setText("100");
  // Typed, not set, because the blank is filtered from key presses only.
  QTest::keyClicks(page->Field(8505), "f pw");  // no blank in a password
  QTest::keyClicks(page->Field(8504), "bpw");
  EXPECT_EQ(page->Field(8505)->text().toStdString(), "fpw");
  QTest::mouseClick(page->findChild<QWidget*>("button8509"), Qt::LeftButton);  // the balance keeps them
  EXPECT_EQ(page->Field(8504)->text().toStdString(), "bpw");
  QTest::mouseClick(page->findChild<QWidget*>("button8511"), Qt::LeftButton);
  // Bank 0102 was never clicked; it is the selection made by the poll.
  EXPECT_EQ(sent.back(), "in 0102 100.000000");
  EXPECT_EQ(page->Field(8504)->text().toStdString(), "");
  EXPECT_EQ(page->Field(8505)->text().toStdString(), "");
  EXPECT_EQ(page->Field(8508)->text().toStdString(), "0");

  // The broker's answer, then the new record.
  reply = "交易成功";
  BankTransferRecord rec;
  rec.nSerial = 5;
  rec.strBankId = "0102";
  rec.strBankName = "工商银行";
  rec.strTime = "10:01:02";
  rec.strDirection = "银行转期货";
  rec.dAmount = 100;
  rec.strErrorMsg = "交易成功";
  // One tick shows the reply and, because it reports success, asks for the records of the selected
  // bank.
  page->OnRefreshTimer();
  EXPECT_EQ(answerer->messageBoxes.back().text, "交易成功");
  EXPECT_EQ(sent.back(), "serial 0102");
  EXPECT_EQ(page->Field(8507)->text().toStdString(), "1234.50");
  // Supplied only after the tick, as the records would arrive after their query; the button below
  // then has something new to show.
  records = {rec};
  // The size is taken just before the click, so the comparison covers the refresh button alone.
  const std::size_t before = sent.size();
  QTest::mouseClick(page->findChild<QWidget*>("button8513"), Qt::LeftButton);
  EXPECT_EQ(sent.size(), before);  // 刷新记录 asks nothing
  ASSERT_EQ(page->RecordList()->rowCount(), 1);
  // Column 5 is the amount, which the record rows write with two decimals.
  EXPECT_EQ(page->RecordList()->item(0, 5)->text().toStdString(), "100.00");
  suitetest::SaveScreenshotIn("account", "bank_transfer", window);
}

}  // namespace
