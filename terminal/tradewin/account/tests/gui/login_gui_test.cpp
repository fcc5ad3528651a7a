// The real-account login window and the server chooser offscreen, over a
// recording trading core: the server chosen and kept, the checks, the wait
// and its outcomes, the keys and the eye.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>

#include <filesystem>

#include "account/login_dlg.h"
#include "platform/fileio.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

// Every test gets its own temporary install folder and its own recordings. The services capture
// the fixture, so a dialog built from them must not outlive the test body.
struct LoginGui : ::testing::Test {
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  // Declared after answerer because it is initialised from it; members are set up in order of
  // declaration.
  ScopedPromptAnswerer scoped{answerer};
  std::vector<std::string> calls;
  bool loggedIn = false;
  std::vector<TradeLoginInfo> starts;

  void SetUp() override {
    // With an error code the copy does not throw, so a missing res folder does not end the test
    // here.
    std::error_code ec;
    std::filesystem::copy(suitetest::BuiltSuiteDir() + "/res", install / "res", std::filesystem::copy_options::recursive, ec);
  }
  RealLoginServices Services() {
    RealLoginServices s;
    s.installDir = install.path() + "/";
    s.userId = "u1001";
    s.fundsAccount = "8800123";
    s.company = "示例期货";
    // The map sorts its keys by their bytes, which puts 电信 in group row 0 and 联通 in row 1. The
    // tests choose groups by these rows.
    s.companyServers = [](const std::string&) {
      return std::map<std::string, std::vector<std::string>>{
          {"电信", {"电信一|9999|tcp://127.0.0.1:41205", "电信二|9999|tcp://127.0.0.1:41206"}},
          {"联通", {"联通一|9999|tcp://127.0.0.2:41205"}}};
    };
    s.login.runningModels = [] { return std::size_t{0}; };
    // Read anew on each call, so a test can let the login succeed between two ticks by setting the
    // flag.
    s.login.isRealLogin = [this] { return loggedIn; };
    // True only says that the attempt has started; its outcome comes through isRealLogin.
    s.login.startRealTrade = [this](const TradeLoginInfo& l) {
      starts.push_back(l);
      return true;
    };
    // The core never reports a text here, so an attempt ends through the login flag or by running
    // out of ticks.
    s.login.popLoginMessage = [] { return std::optional<std::string>(); };
    s.login.closeTrade = [this] { calls.push_back("close"); };
    s.login.loggedIn = [this] { calls.push_back("15005/2 15001/26"); };
    // Goes through the real prompt function, so the texts land in the recording answerer instead
    // of opening a box.
    s.login.prompt = [](const std::string& text, const std::string& caption, bool question) {
      return Prompt_MessageBox(nullptr, text, caption, question ? MB_OKCANCEL : MB_OK);
    };
    return s;
  }
};

// The steps share one dialog and build on each other: the password typed first is still needed for
// the login at the end, after the chooser has been used twice.
TEST_F(LoginGui, AFirstLoginChoosesAServerThenLogsIn) {
  CRealLoginDlg dlg(Services());
  dlg.show();
  EXPECT_EQ(dlg.AddressEdit()->text().toStdString(), "");
  EXPECT_EQ(dlg.AccountEdit()->text().toStdString(), "8800123");
  QTest::keyClicks(dlg.PasswordEdit(), "se cret");  // the blank cannot be typed
  EXPECT_EQ(dlg.PasswordEdit()->text().toStdString(), "secret");
  // The password is there but no server is, so the attempt must stop at the prompt without
  // reaching startRealTrade.
  QTest::keyClick(dlg.PasswordEdit(), Qt::Key_Return);
  ASSERT_EQ(answerer->messageBoxes.size(), 1u);
  EXPECT_EQ(answerer->messageBoxes[0].text, "请选择服务器！");
  EXPECT_TRUE(starts.empty());

  // The chooser: 联通 shows its first server; OK takes it; the file is made.
  dlg.runChooser = [](CSelFCDlg& chooser) {
    chooser.show();
    chooser.Fill();
    EXPECT_EQ(chooser.Groups()->count(), 2);
    EXPECT_EQ(chooser.Servers()->item(0)->text().toStdString(), "电信一");
    chooser.Groups()->setCurrentRow(1);
    // No server was clicked: changing the group alone has to select its first server, which OK
    // then takes.
    EXPECT_EQ(chooser.Servers()->currentItem()->text().toStdString(), "联通一");
    suitetest::SaveScreenshotIn("account", "server_chooser", chooser);
    QTest::mouseClick(chooser.findChild<QWidget*>("button1"), Qt::LeftButton);
  };
  QTest::mouseClick(dlg.findChild<QWidget*>("button9020"), Qt::LeftButton);
  EXPECT_EQ(dlg.AddressEdit()->text().toStdString(), "联通 （联通一）");
  const std::string file = install.read("user/u1001/TradeServerAddress.json");
  EXPECT_NE(file.find("tcp://127.0.0.2:41205"), std::string::npos);
  // The saved file may hold the server but not the password typed before it was written.
  EXPECT_EQ(file.find("secret"), std::string::npos);
  // Choosing then cancelling keeps the file.
  dlg.runChooser = [](CSelFCDlg& chooser) {
    chooser.show();
    chooser.Fill();
    // Moves to the other group before cancelling; otherwise an unchanged file would prove nothing.
    chooser.Groups()->setCurrentRow(0);
    QTest::mouseClick(chooser.findChild<QWidget*>("button2"), Qt::LeftButton);
  };
  QTest::mouseClick(dlg.findChild<QWidget*>("button9020"), Qt::LeftButton);
  EXPECT_EQ(install.read("user/u1001/TradeServerAddress.json"), file);
  EXPECT_EQ(dlg.AddressEdit()->text().toStdString(), "联通 （联通一）");

  // The eye, twice; Escape and Space do nothing.
  dlg.OnBnClickedShowPassword();
  EXPECT_FALSE(dlg.PasswordMasked());
  EXPECT_EQ(dlg.PasswordEdit()->echoMode(), QLineEdit::Normal);
  dlg.OnBnClickedShowPassword();
  EXPECT_TRUE(dlg.PasswordMasked());
  // A QDialog closes on Escape by default, so the key is sent both to the window and to an edit
  // inside it.
  QTest::keyClick(&dlg, Qt::Key_Escape);
  QTest::keyClick(dlg.PasswordEdit(), Qt::Key_Escape);
  EXPECT_TRUE(dlg.isVisible());
  suitetest::SaveScreenshotIn("account", "login", dlg);

  // Enter from the account field logs in; the window waits, disabled.
  QTest::keyClick(dlg.AccountEdit(), Qt::Key_Return);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].strFrontAddress, "tcp://127.0.0.2:41205");
  EXPECT_EQ(starts[0].strPassword, "secret");
  EXPECT_TRUE(dlg.Waiting());
  EXPECT_FALSE(dlg.isEnabled());
  // Fourteen ticks, one short of the fifteen after which the next test expects the attempt to
  // fail.
  for (int i = 1; i < 15; ++i) dlg.OnLoginTick();
  EXPECT_EQ(dlg.Progress()->value(), 14);
  loggedIn = true;
  // Success arriving on the fifteenth tick still counts: the calls hold the login notice and no
  // "close".
  dlg.OnLoginTick();
  EXPECT_EQ(calls, (std::vector<std::string>{"15005/2 15001/26"}));
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(LoginGui, NoResultInFifteenSecondsKeepsThePasswordAndTheServer) {
  // Saving the address beforehand makes the dialog open with a server, so this test needs no
  // chooser.
  TradeServerAddressFile(install.path() + "/", "u1001")
      .Save("电信 （电信一）", {"示例期货", "电信", "电信一", "tcp://127.0.0.1:41205", "9999"});
  CRealLoginDlg dlg(Services());
  dlg.show();
  EXPECT_EQ(dlg.AddressEdit()->text().toStdString(), "电信 （电信一）");
  QTest::keyClicks(dlg.PasswordEdit(), "pw");
  QTest::mouseClick(dlg.findChild<QWidget*>("button9019"), Qt::LeftButton);
  // The ticks are called by hand, so the fifteen seconds do not really pass.
  for (int i = 0; i < 15; ++i) dlg.OnLoginTick();
  EXPECT_FALSE(dlg.Waiting());
  EXPECT_TRUE(dlg.isEnabled());
  EXPECT_EQ(dlg.Progress()->value(), 0);
  // Giving up must close the trade connection exactly once and must not report a login.
  EXPECT_EQ(calls, (std::vector<std::string>{"close"}));
  EXPECT_EQ(answerer->messageBoxes.back().text, "登录失败！");
  EXPECT_EQ(dlg.PasswordEdit()->text().toStdString(), "pw");
  EXPECT_TRUE(dlg.isVisible());
}

// A saved or chosen server whose name is wider than its field shows the
// name's start (the broker's name), whole in the field's tip.
TEST_F(LoginGui, AServerNameWiderThanItsFieldShowsItsStart) {
  const TradeServerAddress saved{"示例期货", "示例期货有限公司(电信)", "主席服务器1", "tcp://127.0.0.1:41205", "9999"};
  // Login_FrontName joins the second and third parts, here 示例期货有限公司(电信) and 主席服务器1, with the
  // latter in full-width brackets.
  TradeServerAddressFile(install.path() + "/", "u1001").Save(Login_FrontName(saved), saved);
  CRealLoginDlg dlg(Services());
  dlg.show();
  // The width compared below is meaningful only once the window is laid out and exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const QLineEdit& field = *dlg.AddressEdit();
  EXPECT_EQ(field.text().toStdString(), "示例期货有限公司(电信) （主席服务器1）");
  // Guards the case itself: if the text fitted, its start would be visible wherever the cursor
  // stood.
  ASSERT_GT(QFontMetrics(field.font()).horizontalAdvance(field.text()), field.width()) << "the case needs a wide name";
  // QLineEdit leaves the cursor at the end after setText and scrolls a long text there, so
  // position 0 shows that it was moved back.
  EXPECT_EQ(field.cursorPosition(), 0) << "the field shows the name from its start";
  EXPECT_EQ(field.toolTip(), field.text());

  dlg.runChooser = [](CSelFCDlg& chooser) {
    chooser.show();
    chooser.Fill();
    chooser.Groups()->setCurrentRow(0);
    QTest::mouseClick(chooser.findChild<QWidget*>("button1"), Qt::LeftButton);
  };
  // The second way a name gets into the field, through the chooser, has to set cursor and tip as
  // well.
  QTest::mouseClick(dlg.findChild<QWidget*>("button9020"), Qt::LeftButton);
  EXPECT_EQ(field.text().toStdString(), "电信 （电信一）");
  EXPECT_EQ(field.cursorPosition(), 0);
  EXPECT_EQ(field.toolTip(), field.text());
}

}  // namespace

// The terminal's own services: the attempt's texts and questions reach the
// user (without a prompt every refusal was silent and every question answered
// Cancel).
TEST_F(LoginGui, TheTerminalsLoginServicesAskTheUser) {
  // Uses the terminal's real services instead of the fixture's, so a missing prompt would show
  // here.
  const RealLoginServices terminal = RealLogin_DefaultServices();
  ASSERT_TRUE(terminal.login.prompt);
  answerer->messageBoxAnswer = IDOK;
  EXPECT_EQ(terminal.login.prompt("此账号已登陆，是否要重新登陆！", "温馨提示", true), IDOK);
  EXPECT_EQ(terminal.login.prompt("登录失败！", "温馨提示", false), IDOK);
  ASSERT_EQ(answerer->messageBoxes.size(), 2u);
  EXPECT_EQ(answerer->messageBoxes[0].text, "此账号已登陆，是否要重新登陆！");
  // The low four bits of the type hold the button set; the mask leaves out icon and other flags,
  // which this test does not fix.
  EXPECT_EQ(answerer->messageBoxes[0].type & 0xF, static_cast<unsigned>(MB_OKCANCEL));
  EXPECT_EQ(answerer->messageBoxes[1].type & 0xF, static_cast<unsigned>(MB_OK));
}
