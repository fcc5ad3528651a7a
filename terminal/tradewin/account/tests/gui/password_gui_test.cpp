// The password pages in the settings centre and the change dialog, offscreen:
// the system password through a recording business server, the account
// passwords through a recording trading core.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "account/password_dlg.h"
#include "settings/ui/dlg_setting_main.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

// The centre's page of that class (the pages declare no meta object: found by type).
template <class Page>
Page* PageOf(CDlgSettingMain& window) {
  // Only direct children of the host are searched, so a widget nested deeper inside a page is not
  // found. The result is null if the centre shows another page.
  for (QWidget* w : window.PageHost()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (auto* page = dynamic_cast<Page*>(w)) return page;
  return nullptr;
}

// A failed ASSERT leaves only this helper, not the test that called it. The item's rectangle is in
// viewport coordinates, so the click goes to the viewport and not to the tree.
void ClickItem(CDlgSettingMain& window, const std::string& text) {
  QTreeWidgetItem* item = window.Item(text);
  ASSERT_NE(item, nullptr) << text;
  QTest::mouseClick(window.Tree()->viewport(), Qt::LeftButton, {}, window.Tree()->visualItemRect(item).center());
}

// sent collects the calls of both servers in order, so a test can also prove that a refused change
// sent nothing.
struct PasswordGui : ::testing::Test {
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answerer};
  std::vector<std::string> sent;
  // reply is the business server's answer to the next request, while slot holds the trading core's
  // text until the dialog fetches it.
  std::string account, reply = "1", slot;

  PasswordServices Services() {
    PasswordServices s;
    s.userId = [] { return std::string("u1001"); };
    s.loginAccount = [this] { return account; };
    s.modifyTrade = [this](const std::string&, const std::string&) { sent.push_back("trade"); };
    s.modifyFund = [this](const std::string&, const std::string&) { sent.push_back("fund"); };
    s.businessGet = [this](const std::string& path) -> std::optional<std::string> {
      sent.push_back(path);
      return reply;
    };
    // Taking the text empties the slot, so one answer is delivered once.
    s.takeReply = [this] { return std::exchange(slot, std::string()); };
    return s;
  }
  SettingsCentreServices Centre() {
    SettingsCentreServices centre;
    centre.isRealLogin = [] { return true; };
    // The last argument becomes part of the dialog's title, checked below as 修改量化密码.
    Account_RegisterPasswordPages(centre, Services(), "量化");
    return centre;
  }
  // Types key by key instead of setting the text, so the dialog's filtering of blanks takes part.
  // The edits are cleared first because typing adds to what is there.
  static void Fill(CModifyPasswordDlg& dlg, const char* oldPw, const char* newPw, const char* confirm) {
    for (int i = 0; i < 3; ++i) dlg.Field(i)->clear();
    QTest::keyClicks(dlg.Field(0), oldPw);
    QTest::keyClicks(dlg.Field(1), newPw);
    QTest::keyClicks(dlg.Field(2), confirm);
  }
};

TEST_F(PasswordGui, TheSystemPasswordFromTheCentre) {
  CDlgSettingMain window(Centre());
  window.show();
  ClickItem(window, "密码");
  auto* page = PageOf<CQRXModifyPwDlg>(window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Account()->currentText().toStdString(), "u1001 (国内期货)");
  // The page calls run with the dialog it has built and uses the returned result, so the whole
  // conversation happens inside the button click further down.
  page->run = [this](CModifyPasswordDlg& dlg) {
    dlg.show();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "修改量化密码");
    Fill(dlg, "old 111", "new111", "new111x");  // a blank cannot be typed
    EXPECT_EQ(dlg.Field(0)->text().toStdString(), "old111");
    QTest::mouseClick(dlg.findChild<QWidget*>("button8604"), Qt::LeftButton);
    EXPECT_EQ(answerer->messageBoxes.back().text, "两次密码不一致");
    // Both entries agree but have five characters, one below the minimum, so only the length rule
    // can refuse them.
    Fill(dlg, "old111", "new11", "new11");
    QTest::mouseClick(dlg.findChild<QWidget*>("button8604"), Qt::LeftButton);
    EXPECT_EQ(answerer->messageBoxes.back().text, "新密码为6到16位！");
    // The answer "2" stands for wrong credentials: the dialog shows the text and stays open for
    // another try.
    reply = "2";
    Fill(dlg, "old111", "new111", "new111");
    QTest::mouseClick(dlg.findChild<QWidget*>("button8604"), Qt::LeftButton);
    EXPECT_EQ(answerer->messageBoxes.back().text, "帐户或密码错误");
    EXPECT_TRUE(dlg.isVisible());
    suitetest::SaveScreenshotIn("account", "password", dlg);
    // Enter from the cancel button starts the change; "1" closes with OK.
    reply = "1";
    // The edits still hold the values of the refused attempt, so Enter sends the same change again
    // without typing.
    dlg.findChild<QWidget*>("button8605")->setFocus();
    QTest::keyClick(dlg.findChild<QWidget*>("button8605"), Qt::Key_Return);
    QTest::keyClick(&dlg, Qt::Key_Escape);  // nothing: it is closed already, or would stay
    return dlg.result();
  };
  QTest::mouseClick(page->findChild<QWidget*>("button8551"), Qt::LeftButton);
  EXPECT_EQ(answerer->messageBoxes.back().text, "系统密码修改成功");
  // The mismatch and the short password stopped before the server; only the attempts answered "2"
  // and "1" were sent.
  EXPECT_EQ(sent.size(), 2u);
  // The new password is followed by %20, an encoded blank, which belongs to the expected request.
  EXPECT_EQ(sent.back(), "user/ChangeLoginPass.ashx?AppKey=u1001|old111|new111%20");
}

TEST_F(PasswordGui, TheTradePasswordClosesOnItsSuccessTheFundPasswordStays) {
  CDlgSettingMain window(Centre());
  window.show();
  ClickItem(window, "密码修改");
  auto* page = PageOf<CDlgSettingCapitalPWDModify>(window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Account()->currentText().toStdString(), " (国内期货)");  // no broker account yet
  // Qt's results are 0 for rejected and 1 for accepted, so -1 can mean that the dialog was still
  // open.
  int closedWith = -1;
  // One function serves both buttons and tells the two dialogs apart by their title when it picks
  // the success text.
  page->run = [&](CModifyPasswordDlg& dlg) {
    dlg.show();
    Fill(dlg, "old111", "new111", "new111");
    QTest::mouseClick(dlg.findChild<QWidget*>("button8604"), Qt::LeftButton);  // nothing without an account
    EXPECT_TRUE(sent.empty());
    account = "8800123";
    QTest::mouseClick(dlg.findChild<QWidget*>("button8604"), Qt::LeftButton);
    slot = dlg.windowTitle().toStdString() == "修改交易密码" ? "交易密码修改成功!" : "资金密码修改成功!";
    // Called directly so that the test need not wait for the dialog's timer to fetch the slot.
    dlg.OnTimer();
    // Read before reject, which would overwrite the result of a dialog that had closed with
    // success.
    closedWith = dlg.isVisible() ? -1 : dlg.result();
    dlg.reject();
    // Emptied again so that the second dialog also begins without an account and its first click
    // must send nothing.
    account.clear();
    return dlg.result();
  };
  QTest::mouseClick(page->findChild<QWidget*>("button8651"), Qt::LeftButton);
  EXPECT_EQ(closedWith, QDialog::Accepted);
  EXPECT_EQ(answerer->messageBoxes.back().text, "交易密码修改成功!");
  // The function expects an empty record at its start, so the trade password's entry has to go
  // first.
  sent.clear();
  QTest::mouseClick(page->findChild<QWidget*>("button8652"), Qt::LeftButton);
  EXPECT_EQ(closedWith, -1);  // still open after its success text
  EXPECT_EQ(answerer->messageBoxes.back().text, "资金密码修改成功!");
  EXPECT_EQ(sent, (std::vector<std::string>{"fund"}));
}

}  // namespace
