// MainWindowCommands: the commands as the running main window serves them
// itself: its toolbar's images and the order-sound switch, the message
// centre, the message box, and the launcher as a new user meets it (the
// satellite programs are not in the installation, so each tells its failure).
#include <gtest/gtest.h>

#include <QToolButton>

#include <string>
#include <vector>

#include "controls/small_controls.h"
#include "controls/small_dialogs.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "shell/main_window.h"
#include "shell/message_centre.h"
#include "shell/startup.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "trading/trade_env.h"
#include "ui/prompt.h"

namespace {

// Runs the window with its own default peers; only the timer scale, the bound account and the
// shown callback are replaced. The tests therefore reach the real commands, while message boxes go
// to the recording answerer.
class MainWindowCommands : public ::testing::Test {
 protected:
  // The sound player, user, brand and log path are process-wide. The sound is switched on here and
  // again in TearDown, so a test that stops halfway cannot leave it off for the next one.
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    CFuturesInstrumentInfo::SetUserId(user, "", "1.0", 0, "");
    UI_CustomBrandInfo() = CustomBrandInfo{};
    Trade_GetSoundPlayer().SetEnabled(true);
  }
  void TearDown() override {
    Trade_GetSoundPlayer().SetEnabled(true);
    CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
    File_SetLogFilePath("");
  }
  void Run(const std::function<void(CDedizirezDlg&)>& body) {
    CDedizirezDlg::Services services;
    services.timerScale = 0.01;
    // An empty text stands for a user with no bound account.
    services.commands.boundAccount = [] { return std::string(); };
    // The close comes after body even when an ASSERT ends body early; otherwise DoModal would not
    // return.
    services.onShown = [&](CDedizirezDlg& window) {
      body(window);
      window.close();
    };
    CDedizirezDlg window(std::move(services));
    window.DoModal();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const MessageBoxRequest& r : answerer->messageBoxes) out.push_back(r.text);
    return out;
  }

  // Read by SetUp before the test body runs. A test that wants another user has to call SetUserId
  // again itself.
  std::string user = "A77";
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope{answerer};
};

TEST_F(MainWindowCommands, TheToolbarsSwitchesChangeTheirImagesAndTheSoundPlayer) {
  Run([](CDedizirezDlg& window) {
    auto* bar = dynamic_cast<CMyMFCToolBar*>(window.m_toolBar);
    ASSERT_NE(bar, nullptr);
    // Each switch has a pair of images: 1 and 0 for on and off at button 3034, 3 and 2 at button
    // 3035.
    EXPECT_EQ(bar->UserImage(3034), 1);  // the set-up: signals on, sound on
    EXPECT_EQ(bar->UserImage(3035), 3);
    bar->Button(3035)->click();
    // Image and sound player are checked together at each step, so a button that only changed its
    // picture would fail.
    EXPECT_FALSE(Trade_GetSoundPlayer().IsEnabled());
    EXPECT_EQ(bar->UserImage(3035), 2);
    bar->Button(3035)->click();
    EXPECT_TRUE(Trade_GetSoundPlayer().IsEnabled());
    EXPECT_EQ(bar->UserImage(3035), 3);
    bar->Button(3034)->click();
    EXPECT_EQ(bar->UserImage(3034), 0);
    bar->Button(3034)->click();
    EXPECT_EQ(bar->UserImage(3034), 1);
    window.OnMenuCommand(3012);
    ASSERT_NE(CInterfaceDlg::Existing(), nullptr);
    EXPECT_TRUE(CInterfaceDlg::Existing()->isVisible());
    // The panel offers the four chart cycle commands.
    EXPECT_EQ(CInterfaceDlg::Existing()->m_vecValues, (std::vector<int>{4005, 4006, 4007, 4008}));
    // Hidden by hand, since the panel is reached through Existing and not through this window.
    CInterfaceDlg::Existing()->hide();
    bar->Button(3054)->click();
    ASSERT_NE(window.m_spMessageCentre, nullptr);
    EXPECT_TRUE(window.m_spMessageCentre->isVisible());
  });
}

TEST_F(MainWindowCommands, ANewUserMeetsTheFailureTextsOfTheProgramsNotInstalled) {
  Run([](CDedizirezDlg& window) {
    // The order of the ids is the order of the expected texts below, one message box for each
    // command.
    for (const int id : {3043, 3044, 3045, 3046, 3051, 3002, 3047}) window.OnMenuCommand(id);
    EXPECT_TRUE(window.isVisible());  // the terminal goes on
  });
  EXPECT_EQ(Texts(), (std::vector<std::string>{"打开dizazidi失败 !", "打开Veltra评测系统失败 !",
                                               "打开快捷组合策略生成器失败 !", "打开Quillex失败 !",
                                               "打开套利系统失败 !",
                                               "M类模拟账户不支持实盘登录,请使用A类账户登录",
                                               "dialogkit.so 加载失败"}));
}

TEST_F(MainWindowCommands, AnMUserIsRefusedSpreadTradingAndNothingStarts) {
  user = "M12";
  // SetUp has already registered A77, so changing the member alone would have no effect.
  CFuturesInstrumentInfo::SetUserId(user, "", "1.0", 0, "");
  Run([](CDedizirezDlg& window) { window.OnMenuCommand(3051); });
  // One text only. For A77 the same command ends in 打开套利系统失败, so the refusal must come before any
  // attempt to start the program.
  EXPECT_EQ(Texts(), std::vector<std::string>{"M类模拟账户不支持套利，请使用A实盘类账户操作 !"});
}

}  // namespace

namespace {

// 3005 and the menu bar's 盯盘: the floating watched-contract window, made
// once at its default place, then hidden and shown; its place is kept over a
// restart of the window.
TEST_F(MainWindowCommands, TheWatchedContractsWindowTogglesAndOpensAtItsSavedPlace) {
  // Declared outside the bodies, because the places are compared after each window has been
  // destroyed.
  QPoint firstPlace, secondPlace;
  Run([&](CDedizirezDlg& window) {
    // No value at all means there is no watched-contracts window; the empty list further down
    // means there is one, but without contracts.
    EXPECT_EQ(window.WatchedContracts(), std::nullopt);  // no window yet: the worker asks nothing
    window.m_dlgMenu->Link(CDlgMenu::kWatch)->OnClick();
    ASSERT_NE(window.m_pFloatContracts, nullptr);
    EXPECT_TRUE(window.m_pFloatContracts->isVisible());
    // Compared in the main window's coordinates, so the result does not depend on where that
    // window lies on the screen. The default place is 300 left of its right edge and 44 down.
    EXPECT_EQ(window.mapFromGlobal(window.m_pFloatContracts->pos()), QPoint(window.width() - 300, 44));
    EXPECT_EQ(window.WatchedContracts(), std::vector<std::string>{});
    // The menu link and command 3005 act on the same window: opened by the link, it is hidden by
    // the first command and shown by the second.
    window.OnMenuCommand(3005);
    EXPECT_FALSE(window.m_pFloatContracts->isVisible());
    window.OnMenuCommand(3005);
    EXPECT_TRUE(window.m_pFloatContracts->isVisible());
    window.m_pFloatContracts->move(window.mapToGlobal(QPoint(120, 160)));
    firstPlace = window.mapFromGlobal(window.m_pFloatContracts->pos());
  });
  EXPECT_EQ(firstPlace, QPoint(120, 160));
  // The place is on disk once the first window has ended; the second one can only know it from
  // there.
  EXPECT_TRUE(install.exists("config/CareContractCfg.json"));
  Run([&](CDedizirezDlg& window) {
    window.OnMenuCommand(3005);
    ASSERT_NE(window.m_pFloatContracts, nullptr);
    secondPlace = window.mapFromGlobal(window.m_pFloatContracts->pos());
  });
  EXPECT_EQ(secondPlace, QPoint(120, 160));
}

}  // namespace
