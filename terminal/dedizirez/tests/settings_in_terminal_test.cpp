// The settings centre in the running terminal, as a new user meets it: the
// real dedizirez off screen, logged in to suitesrv. The user presses 系统设置
// on the toolbar, clicks 声音设置, chooses 止盈 for 下单, previews it and
// presses OK; opened again, the page shows the choice.
#include <gtest/gtest.h>

#include <QImage>
#include <json/json.h>

#include <filesystem>
#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(SettingsGui, TheToolbarOpensTheCentreAndTheOrderSoundIsKept) {
  terminaltest::TerminalInstall road;
  const std::string centre = road.root.path() + "/centre.png", sound = road.root.path() + "/sound.png";
  const plat::ProgramRun run = road.Run("settings", road.LoginSteps() +
                                        "press toolbar_3049\n"
                                        "wait-window CDlgSettingMain\n"
                                        "screenshot " + centre + " CDlgSettingMain\n"
                                        "item settingsTree 声音设置\n"
                                        "choose combo7201 止盈\n"
                                        "press preview6\n"
                                        "press IDOK\n"
                                        "press toolbar_3049\n"
                                        "wait-window CDlgSettingMain\n"
                                        "item settingsTree 声音设置\n"
                                        "screenshot " + sound + " CDlgSettingMain\n"
                                        "press IDCANCEL\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  suitetest::SaveScreenshotIn("settings", "terminal_settings_centre", QImage(QString::fromStdString(centre)));
  suitetest::SaveScreenshotIn("settings", "terminal_order_sound", QImage(QString::fromStdString(sound)));
  // The choice is the user's: 下单 ("strOrder") plays 止盈.wav.
  std::string order;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(road.install)) {
    if (entry.path().filename() != "SetOrderSound.json") continue;
    Json::Value root;
    if (Json::Reader().parse(plat::ReadWholeFile(entry.path()).value_or(""), root) && root.isObject())
      order = root["strOrder"].asString();
  }
  EXPECT_EQ(order, "止盈.wav");
}
