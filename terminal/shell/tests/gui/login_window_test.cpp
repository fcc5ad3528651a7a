// The login window tried as a new user would, against suitesrv: pick or type
// the account, type the password, press 登录 (or Enter); then the main window.
// The disclaimer, browser and sign-up windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/public_dlg.h"
#include "controls/small_controls.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/updater.h"
#include "shell/web_windows.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

// Contains # and &, which a URL must escape as %23 and %26, so a leaked password can turn up in
// two spellings; the first login test searches for both.
constexpr const char* kPassword = "Qx-7#pw&9";

// Reads in binary, so pictures are copied byte for byte. A file that can't be opened gives an
// empty string and no error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives fixed answers and starts no program, so the startup test needs no real updater.
class NoUpdate : public UpdaterInteface {
 public:
  int CheckUpdate() override { return 1; }
  bool RunUpdater() override { return false; }
};

// The dialog of this class among the shown top-level windows, or null.
template <typename T>
T* Shown() {
  // Takes the first visible match. The cast is dynamic, so a class derived from T matches too, and
  // hidden dialogs left in the list are passed over.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* found = dynamic_cast<T*>(w); found && found->isVisible()) return found;
  return nullptr;
}

// Sets up a temporary installation, a local server with two accounts and a recording answerer for
// each test. The window's behaviour depends on files and brand settings, so a test changes those
// before it builds the window.
class LoginWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The brand information is one object for the whole process. It is copied here and put back in
    // TearDown, otherwise a changed phone number or picture flag would carry over into later
    // tests.
    brandBefore = UI_CustomBrandInfo();
    UI_CustomBrandInfo().bShowQuarrixPic = true;
    UI_CustomBrandInfo().bCustomBrand = false;
    UI_CustomBrandInfo().strSoftName = "Quarrix";
    UI_CustomBrandInfo().strLinkTel = "400-000-0000";
    File_ClearServers();
    // The port is asked of the running test server, and the same value goes into config.ini below,
    // so both sources name the same server.
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
    File_SetLogFilePath("system/error/formula.txt");
    install.write("config/config.ini",
                  "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(server.port("web")) + "\n");
    // The version label takes its 3.2.1 from this file.
    install.write("config/update.json", R"({"Ver":"3.2.1"})");
    // Marks the disclaimer as already accepted, so most logins run without that dialog. The
    // disclaimer tests overwrite this file with an empty object before they log in.
    install.write("config/sysset.json", R"({"DisclaimerStatus":"1"})");
    File_InitSysSet();
    // The real start pictures are copied in because the login ends at once with a message when a
    // needed one is missing.
    const fs::path views = fs::path(suitetest::BuiltSuiteDir()) / "config/startview";
    for (const char* name : {"startview.json", "start.png", "logo.png"})
      install.write(std::string("config/startview/") + name, ReadAll(views / name));
    const fs::path pictures = fs::path(suitetest::BuiltSuiteDir()) / "res/public";
    for (const char* name : {"ic_eye_n.png", "ic_eye_h.png"})
      install.write(std::string("res/public/") + name, ReadAll(pictures / name));
    // Opening an output stream creates no folders, so the folder has to exist before the account
    // file is written.
    fs::create_directories(server.dataDir() + "/cloud");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any login asks the server about it.
    std::ofstream(server.dataDir() + "/cloud/accounts.json") << R"({"u1":")" << kPassword << R"(","u2":"x"})";
  }
  void TearDown() override {
    // Runs before the members are destroyed, so the log path is already reset when the temporary
    // installation goes away.
    UI_CustomBrandInfo() = brandBefore;
    StartupOptions::ReleaseInstance();
    File_SetLogFilePath("");
    File_ClearServers();
  }

  // The window's services: a recording pre-load and logic initialisation,
  // the real login page, login service and cloud restore.
  CQRXLoaderDlg::Services Services() {
    CQRXLoaderDlg::Services s;
    // Fixes the scale, so the size of 562 by 450 checked below does not depend on the screen the
    // test runs on.
    s.screenDpi = [] { return 96; };
    // Reports no running process, so other programs on the machine cannot affect the login.
    s.flow.findProcesses = [](const std::string&) { return std::vector<pid_t>{}; };
    s.flow.preLoad = [this] { preLoads++; };
    s.flow.preInit = [this] {
      // The file is looked at inside the hook, because a check after the login could not tell
      // whether it was removed before or after this step.
      formulaDbGoneAtPreInit = !fs::exists(install / "system/user/u1/userformula.db");
      preInits++;
      return true;
    };
    s.flow.serverTime = [] {};
    return s;
  }
  // Types into a control as the keyboard does.
  static void Type(QWidget* widget, const std::string& text) {
    QWidget* target = widget;
    // An editable combo box receives its text through the line edit inside it, so the keys go
    // there. The text already present is not cleared first.
    if (auto* box = qobject_cast<QComboBox*>(widget)) target = box->lineEdit();
    target->setFocus();
    QTest::keyClicks(target, QString::fromStdString(text));
  }

  CustomBrandInfo brandBefore;
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scopedAnswers{answers};
  // The counters are atomic, so the hooks may run on another thread than the test that reads them.
  std::atomic<int> preLoads{0};
  std::atomic<int> preInits{0};
  std::atomic<bool> formulaDbGoneAtPreInit{false};
};

// Runs the whole startup: InitInstance calls the login hook, and since that succeeds, the main
// window hook. The checks after it then read the traces both left in files, logs and server
// requests.
TEST_F(LoginWindow, ANewUserLogsInAndTheMainWindowOpens) {
  // A zero-byte file stands where the user's formula database belongs; the login has to remove it
  // before preInit runs.
  install.write("system/user/u1/userformula.db", "");
  bool mainWindowShown = false;
  std::string loginShot, mainShot;
  CDedizirezApp::Hooks hooks;
  hooks.updater = std::make_shared<NoUpdate>();
  hooks.businessHost = "127.0.0.1";
  hooks.runLogin = [&] {
    CQRXLoaderDlg login(Services());
    EXPECT_EQ(login.width(), 562);
    EXPECT_EQ(login.height(), 450);
    EXPECT_EQ(login.windowTitle().toStdString(), UI_CustomBrandInfo().strSoftName + "Darvex");
    EXPECT_TRUE(login.windowFlags() & Qt::FramelessWindowHint);
    // DoModal blocks, so the typing is queued first and runs once its event loop starts. Passing
    // the window as context drops the call if the window is gone by then.
    QTimer::singleShot(0, &login, [&] {
      Type(login.AccountBox(), "u1");
      Type(login.PasswordEdit(), kPassword);
      loginShot = suitetest::SaveScreenshot("login_window", login);
      QTest::mouseClick(login.LoginButton(), Qt::LeftButton);
    });
    return login.DoModal();
  };
  hooks.runMainWindow = [&] {
    CDedizirezDlg::Services services;
    // Called once the main window is up. Closing it here ends its DoModal, which lets InitInstance
    // return.
    services.onShown = [&](CDedizirezDlg& window) {
      mainWindowShown = true;
      mainShot = suitetest::SaveScreenshot("login_to_main", window);
      window.close();
    };
    CDedizirezDlg window(std::move(services));
    return window.DoModal();
  };
  CDedizirezApp app(std::move(hooks));
  // Returns only after both hooks have finished, so everything checked below is final.
  EXPECT_EQ(app.InitInstance({"-dontupdate"}), 0);
  EXPECT_FALSE(app.LoginLeft());
  EXPECT_TRUE(mainWindowShown);
  EXPECT_FALSE(loginShot.empty());
  EXPECT_FALSE(mainShot.empty());
  EXPECT_TRUE(answers->messageBoxes.empty()) << answers->messageBoxes[0].text;

  EXPECT_EQ(preLoads.load(), 1);
  EXPECT_EQ(preInits.load(), 1);
  EXPECT_TRUE(formulaDbGoneAtPreInit) << "the zero-byte database goes before the loader";
  EXPECT_GE(server.countRequests("/UpFile/UpdateFileList.ashx", "web"), 1) << "the cloud restore ran";
  // Exactly one request, so the login is neither repeated nor sent twice by one click.
  EXPECT_EQ(server.countRequests("/LoginSer.aspx", "web"), 1);
  EXPECT_TRUE(fs::exists(install / "system/error/FormulaLog"));
  // The markers and the history (the main window's close then deletes the markers).
  EXPECT_NE(install.read("config/AccountHis.json").find("\"Recent\" : \"u1\""), std::string::npos);
  EXPECT_TRUE(fs::is_directory(install / "user/u1"));
  const std::string mainLog = install.read("system/error/qrx_main.log");
  EXPECT_NE(mainLog.find("Loader UI Destory\n"), std::string::npos) << mainLog;
  EXPECT_LT(mainLog.find("Loader UI Destory"), mainLog.find("Main UI Init")) << mainLog;
  // The password reached no file of the installation, not even escaped.
  for (const auto& entry : fs::recursive_directory_iterator(install.path())) {
    // The walk also returns folders, which have no content to search.
    if (!entry.is_regular_file()) continue;
    const std::string text = ReadAll(entry.path());
    EXPECT_EQ(text.find(kPassword), std::string::npos) << entry.path();
    // The same password as it looks after URL escaping, with # as %23 and & as %26.
    EXPECT_EQ(text.find("Qx-7%23pw%269"), std::string::npos) << entry.path();
  }
  // The first four characters need no escaping, so this short search finds the password in a
  // request line in either spelling.
  for (const std::string& line : server.requestLines()) EXPECT_EQ(line.find("Qx-7"), std::string::npos) << line;
}

// Reads the markers while the login object still exists and no main window has run, since closing
// the main window deletes them.
TEST_F(LoginWindow, TheMarkersOfAPassedLoginWhileTheWindowRuns) {
  CQRXLoaderDlg login(Services());
  QTimer::singleShot(0, &login, [&] {
    // The recent account is picked from the history; Enter logs in.
    Type(login.AccountBox(), "u1");
    Type(login.PasswordEdit(), kPassword);
    // Escape closes a Qt dialog by default, so the window has to handle the key itself to stay
    // open.
    QTest::keyClick(login.PasswordEdit(), Qt::Key_Escape);
    EXPECT_TRUE(login.isVisible()) << "Escape does not close the window";
    QTest::keyClick(login.PasswordEdit(), Qt::Key_Return);
  });
  ASSERT_TRUE(login.DoModal());
  EXPECT_EQ(login.LoginStep(), kLoginStepPassed);
  EXPECT_TRUE(fs::exists(install / "system/user/u1/login_stat.mark"));
  // The file holds the id of the process that logged in, here the test process itself.
  EXPECT_EQ(install.read("system/user/u1/pid.txt"), std::to_string(::getpid()));
}

// Three attempts in one session, each ending in one message. The first two stop at the missing
// name and the missing password, the third at the refusal.
TEST_F(LoginWindow, ARefusalSaysWhyAndTheButtonWorksAgain) {
  CQRXLoaderDlg login(Services());
  QTimer::singleShot(0, &login, [&] {
    QTest::mouseClick(login.LoginButton(), Qt::LeftButton);  // nothing typed
    Type(login.AccountBox(), "u1");
    QTest::mouseClick(login.LoginButton(), Qt::LeftButton);  // no password
    Type(login.PasswordEdit(), "wrong");
    QTest::mouseClick(login.LoginButton(), Qt::LeftButton);
    // The click returns once the refusal has been handled, so the state can be read straight away
    // without waiting.
    EXPECT_TRUE(login.LoginButton()->isEnabled());
    EXPECT_TRUE(login.PasswordEdit()->hasSelectedText()) << "the password is selected for typing again";
    // Leaves the window as a user would, which ends DoModal with false. Without it the test would
    // hang in the event loop.
    login.ExitLink()->OnClick();
  });
  EXPECT_FALSE(login.DoModal());
  ASSERT_EQ(answers->messageBoxes.size(), 3u);
  EXPECT_EQ(answers->messageBoxes[0].text, "请输入用户名！");
  EXPECT_EQ(answers->messageBoxes[1].text, "请输入密码！");
  EXPECT_EQ(answers->messageBoxes[2].text, "登录失败，请检查用户名和密码！");
  EXPECT_EQ(login.LoginStep(), kLoginStepRefused);
  // The user's folders appear only with a passed login, so a mistyped name leaves nothing on disk.
  EXPECT_FALSE(fs::exists(install / "user/u1")) << "a refused login makes no user folder";
  EXPECT_FALSE(fs::exists(install / "system/user/u1"));
  EXPECT_NE(install.read("system/error/qrx_main.log").find("Loader UI Destory"), std::string::npos);
}

TEST_F(LoginWindow, TheVersionLabelNamesTheEdition) {
  {
    // The inner block destroys this window before the second one is built. The label is filled
    // during construction, as it is read without showing the window.
    CQRXLoaderDlg login(Services());
    EXPECT_EQ(login.VersionLabel()->text().toStdString(), "（正式版）V3.2.1");
  }
  // The mere presence of this file switches the edition name; its content here is an empty object.
  // It must exist before the window is built.
  install.write("DebugSettings.json", "{}");
  CQRXLoaderDlg login(Services());
  EXPECT_EQ(login.VersionLabel()->text().toStdString(), "（抢鲜版）V3.2.1");
}

TEST_F(LoginWindow, TheHistoryFillsTheAccountBoxAndUncheckingSaveAccountEmptiesIt) {
  // Names are separated by a bar and keep their order in the box, so u2 comes first. Recent
  // selects the current entry, here u1, which is the second.
  install.write("config/AccountHis.json", R"({"AccountHis":"u2|u1","Recent":"u1"})");
  CQRXLoaderDlg login(Services());
  ASSERT_EQ(login.AccountBox()->count(), 2);
  EXPECT_EQ(login.AccountBox()->itemText(0).toStdString(), "u2");
  EXPECT_EQ(login.AccountBox()->currentText().toStdString(), "u1");
  // Takes effect at once: the file is already rewritten when the next line reads it, without a
  // login or closing the window.
  login.SaveAccountBox()->setChecked(false);
  const std::string history = install.read("config/AccountHis.json");
  EXPECT_EQ(history.find("u1"), std::string::npos) << history;
  EXPECT_EQ(history.find("u2"), std::string::npos) << history;
}

TEST_F(LoginWindow, TheHotLineAndTheWebLinkShowOnlyWhenTheBrandHasThem) {
  UI_CustomBrandInfo().strCompanyWeb = "http://www.example.com";
  {
    CQRXLoaderDlg login(Services());
    // A child widget counts as visible only when its window is shown, so the test calls show, and
    // not DoModal, which would block.
    login.show();
    EXPECT_EQ(login.HotlineLabel()->text().toStdString(), "热线：400-000-0000");
    EXPECT_TRUE(login.HotlineLabel()->isVisible());
    EXPECT_TRUE(login.WebsiteLink()->isVisible());
    EXPECT_EQ(login.WebsiteLink()->GetAddress(), "http://www.example.com");
  }
  UI_CustomBrandInfo().strLinkTel.clear();
  UI_CustomBrandInfo().strCompanyWeb.clear();
  CQRXLoaderDlg login(Services());
  login.show();
  EXPECT_FALSE(login.HotlineLabel()->isVisible()) << "no empty 热线：";
  EXPECT_FALSE(login.WebsiteLink()->isVisible()) << "no link that opens nothing";
  EXPECT_TRUE(login.ExitLink()->isVisible());
}

// The tooltip tells what the next click will do, so it changes together with the echo mode. Two
// calls bring the field back to hidden.
TEST_F(LoginWindow, TheEyeShowsAndHidesThePassword) {
  CQRXLoaderDlg login(Services());
  EXPECT_EQ(login.PasswordEdit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(login.EyeButton()->toolTip().toStdString(), "显示密码");
  login.OnShowPassword();
  EXPECT_EQ(login.PasswordEdit()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(login.EyeButton()->toolTip().toStdString(), "不显示密码");
  login.OnShowPassword();
  EXPECT_EQ(login.PasswordEdit()->echoMode(), QLineEdit::Password);
}

// Each row removes one picture and says whether the login must end for it. The same missing logo
// is fatal with the brand picture on and harmless with it off.
TEST_F(LoginWindow, AMissingStartPictureOrLogoEndsTheLogin) {
  struct Case {
    const char* removed;
    bool brandPicture;
    bool ends;
  };
  const Case cases[] = {
      {"config/startview/start.png", false, true},
      {"config/startview/logo.png", true, true},
      {"config/startview/logo.png", false, false},  // the logo is drawn only with the brand picture
  };
  // Both pictures are kept in memory, since each row deletes one and the next row needs it back.
  const std::string start = install.read("config/startview/start.png");
  const std::string logo = install.read("config/startview/logo.png");
  for (const Case& c : cases) {
    install.write("config/startview/start.png", start);
    install.write("config/startview/logo.png", logo);
    fs::remove(install / c.removed);
    UI_CustomBrandInfo().bShowQuarrixPic = c.brandPicture;
    answers->messageBoxes.clear();
    CQRXLoaderDlg login(Services());
    if (!c.ends) {
      // Only in this row does the window stay open, so only here must the test press the exit. In
      // the others DoModal has to return by itself.
      QTimer::singleShot(0, &login, [&] { login.ExitLink()->OnClick(); });
      EXPECT_FALSE(login.DoModal());
      EXPECT_TRUE(answers->messageBoxes.empty()) << c.removed;
      continue;
    }
    EXPECT_FALSE(login.DoModal()) << c.removed;
    ASSERT_EQ(answers->messageBoxes.size(), 1u) << c.removed;
    EXPECT_EQ(answers->messageBoxes[0].text, "启动资源丢失！");
  }
}

// With no servers configured the box holds one placeholder entry, which must not block the login;
// the selected server is then index 0.
TEST_F(LoginWindow, AnEmptyServerListStillLogsInWithTheFirstIndex) {
  CQRXLoaderDlg login(Services());
  ASSERT_EQ(login.ServerBox()->count(), 1);
  EXPECT_EQ(login.ServerBox()->itemText(0).toStdString(), "无法获取列表");
  QTimer::singleShot(0, &login, [&] {
    Type(login.AccountBox(), "u1");
    Type(login.PasswordEdit(), kPassword);
    login.OnLogin();
  });
  ASSERT_TRUE(login.DoModal());
  EXPECT_EQ(CFuturesInstrumentInfo::GetSelectServer(), 0);
  EXPECT_EQ(CFuturesInstrumentInfo::GetUserId(), "u1");
}

TEST_F(LoginWindow, TheUpdateNoteAnimatesWhileTheCloudRestoreRuns) {
  std::atomic<bool> release{false};
  CQRXLoaderDlg::Services s = Services();
  // Holds the restore until the test sets the flag, or for 20 seconds at most, so the note has
  // time to go through its texts.
  s.flow.cloudRestore = [&](const std::string&, const std::string&) {
    return suitetest::WaitUntil([&] { return release.load(); }, std::chrono::seconds(20));
  };
  CQRXLoaderDlg login(std::move(s));
  std::vector<std::string> texts;
  QTimer::singleShot(0, &login, [&] {
    Type(login.AccountBox(), "u1");
    Type(login.PasswordEdit(), kPassword);
    // Has to return while the restore is still waiting, because the flag is set only further down.
    login.OnLogin();
    // Four ticks of the note: 1, 2, 3 dots, then 1 again.
    EXPECT_TRUE(suitetest::WaitForGui([&] {
      const std::string text = login.UpdatingLabel()->text().toStdString();
      // Polling sees the same text many times, so a text is added only when it differs from the
      // last one, and only while the note is visible.
      if (login.UpdatingLabel()->isVisible() && (texts.empty() || texts.back() != text)) texts.push_back(text);
      return texts.size() >= 5;
    }));
    // Reached even when the wait above fails, since EXPECT does not leave the function. The login
    // then ends without running into the 20 seconds.
    release = true;
  });
  ASSERT_TRUE(login.DoModal());
  ASSERT_GE(texts.size(), 5u);
  // The note starts without dots, goes up to three and returns to one, not to none. Only the first
  // five texts are compared.
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
            (std::vector<std::string>{"正在更新用户配置", "正在更新用户配置.", "正在更新用户配置..",
                                      "正在更新用户配置...", "正在更新用户配置."}));
}

// The disclaimer at the first login: shown, accepted once, stored.
TEST_F(LoginWindow, TheDisclaimerMustBeAcceptedOnce) {
  install.write("config/sysset.json", "{}");
  CQRXLoaderDlg login(Services());
  // Each flag starts with the opposite of the expected value, so a dialog that never opens makes
  // the test fail.
  bool pageShown = false, okDisabledFirst = false, okAfterAgree = false, okAfterUncheck = true;
  QTimer::singleShot(0, &login, [&] {
    Type(login.AccountBox(), "u1");
    Type(login.PasswordEdit(), kPassword);
    // The click below stays inside the modal disclaimer until it is closed. This timer is queued
    // before the click and fires in the dialog's own event loop, the only place where the test can
    // reach it.
    QTimer::singleShot(0, [&] {
      CDlgDisclaimer* dialog = Shown<CDlgDisclaimer>();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle().toStdString(), "免责声明");
      // The page is loaded after the dialog opens, so its text is awaited while events keep
      // running.
      pageShown = suitetest::WaitForGui([&] { return dialog->Page()->toPlainText().contains("免责声明"); });
      suitetest::SaveScreenshot("disclaimer", *dialog);
      okDisabledFirst = !dialog->OkButton()->isEnabled();
      QTest::mouseClick(dialog->AgreeBox(), Qt::LeftButton);
      okAfterAgree = dialog->OkButton()->isEnabled();
      // Unticking must disable the button again, so the box is clicked three times: on, off, and
      // on again to accept.
      QTest::mouseClick(dialog->AgreeBox(), Qt::LeftButton);
      okAfterUncheck = dialog->OkButton()->isEnabled();
      QTest::mouseClick(dialog->AgreeBox(), Qt::LeftButton);
      QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(login.LoginButton(), Qt::LeftButton);
  });
  ASSERT_TRUE(login.DoModal());
  EXPECT_TRUE(pageShown);
  EXPECT_TRUE(okDisabledFirst);
  EXPECT_TRUE(okAfterAgree);
  EXPECT_FALSE(okAfterUncheck);
  // The acceptance is written with the value SetUp uses to skip the dialog.
  EXPECT_NE(install.read("config/sysset.json").find("\"DisclaimerStatus\" : \"1\""), std::string::npos);
  EXPECT_EQ(preInits.load(), 1);
}

// Declining does not close the login window. It stays in its loading state with the button
// disabled, and Enter is ignored, so the exit link is the way out.
TEST_F(LoginWindow, ADeclinedDisclaimerLeavesOnlyTheExit) {
  install.write("config/sysset.json", "{}");
  CQRXLoaderDlg login(Services());
  bool buttonDisabled = false;
  QTimer::singleShot(0, &login, [&] {
    Type(login.AccountBox(), "u1");
    Type(login.PasswordEdit(), kPassword);
    QTimer::singleShot(0, [&] {
      CDlgDisclaimer* dialog = Shown<CDlgDisclaimer>();
      ASSERT_NE(dialog, nullptr);
      QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(login.LoginButton(), Qt::LeftButton);
    // Read after the click returns, which is after the disclaimer was declined.
    buttonDisabled = !login.LoginButton()->isEnabled();
    QTest::keyClick(login.PasswordEdit(), Qt::Key_Return);  // does nothing now
    EXPECT_TRUE(login.isVisible());
    login.ExitLink()->OnClick();
  });
  EXPECT_FALSE(login.DoModal());
  EXPECT_TRUE(buttonDisabled);
  EXPECT_TRUE(login.Loading());
  EXPECT_EQ(preInits.load(), 0);
  // One request although the disclaimer was declined: the account is checked before the dialog
  // opens, and the later Enter sends nothing more.
  EXPECT_EQ(server.countRequests("/LoginSer.aspx", "web"), 1);
  // A refusal is not stored, so the file still has no status for a later login to find.
  EXPECT_EQ(install.read("config/sysset.json").find("DisclaimerStatus"), std::string::npos);
}

TEST_F(LoginWindow, TheBrowserAndTheSignUpWindows) {
  CDlgBrowser browser;
  browser.m_strTitle = "期货圈";
  browser.SetUrl(server.url("web") + "/InfoMessage/Disclaimer.html");
  browser.show();
  EXPECT_EQ(browser.size(), QSize(1200, 920));
  EXPECT_EQ(browser.windowTitle().toStdString(), "期货圈");
  // The page arrives from the test server after show, so the text is polled while the event loop
  // runs.
  EXPECT_TRUE(suitetest::WaitForGui([&] { return browser.Page()->toPlainText().contains("免责声明"); }));
  browser.close();

  struct Case {
    bool brandPicture;
    const char* path;
  };
  // The brand picture flag chooses between the two sign-up pages. It is set before the address is
  // asked for and before the window is built, since both depend on it.
  for (const Case c : {Case{true, "/Login/RegB.aspx"}, Case{false, "/Login/RegXV.aspx"}}) {
    UI_CustomBrandInfo().bShowQuarrixPic = c.brandPicture;
    EXPECT_EQ(Register_PageUrl(), server.url("web") + c.path);
    CDlgRegister sign;
    sign.show();
    EXPECT_EQ(sign.size(), QSize(1200, 800));
    EXPECT_EQ(sign.windowTitle().toStdString(), "注册");
    EXPECT_TRUE(suitetest::WaitForGui([&] { return sign.Page()->toPlainText().contains("注册"); }));
    // Asking for the address sends no request by itself; the one counted here comes from the
    // window's own loading.
    EXPECT_EQ(server.countRequests(c.path, "web"), 1);
  }
}

}  // namespace
