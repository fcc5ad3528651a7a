// The settings centre in the running terminal, as a new user meets it: the
// real dedizirez off screen, logged in to suitesrv. The user presses 系统设置
// on the toolbar, clicks 声音设置, chooses 止盈 for 下单, previews it and
// presses OK; opened again, the page shows the choice. Closing the terminal
// backs the changed settings up on suitesrv's file service. The page 关于
// names the quote server the login chose.
#include <gtest/gtest.h>

#include <QImage>
#include <json/json.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/zipdir.h"
#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

// The backups suitesrv stores for the user "demo" ("<uptime>_<name>"), by name.
std::vector<std::filesystem::path> StoredBackups(const terminaltest::TerminalInstall& road) {
  std::vector<std::filesystem::path> stored;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(road.root.path() + "/serverdata/upfile/user/demo", ec))
    if (entry.is_regular_file() && entry.path().filename().string().front() != '.') stored.push_back(entry.path());
  return stored;
}

// Reads the "strOrder" member of a SetOrderSound.json ("" when it does not read).
std::string OrderSound(const std::filesystem::path& file) {
  Json::Value root;
  if (!Json::Reader().parse(plat::ReadWholeFile(file).value_or(""), root) || !root.isObject()) return {};
  return root["strOrder"].asString();
}

}  // namespace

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
    order = OrderSound(entry.path());
  }
  EXPECT_EQ(order, "止盈.wav");

  // The close backed the changed settings up: one archive on the file
  // service holding the user's folder with the new choice.
  const std::vector<std::filesystem::path> stored = StoredBackups(road);
  ASSERT_EQ(stored.size(), 1u);
  const std::string name = stored[0].filename().string();
  EXPECT_EQ(name.substr(name.find('_') + 1), "qrx_cfg.zip");
  const std::string unpacked = road.root.path() + "/unpacked";
  ASSERT_EQ(File_UnzipToDir(stored[0].string(), unpacked), UNZIP_OK);
  EXPECT_EQ(OrderSound(unpacked + "/user/demo/SetOrderSound.json"), "止盈.wav");
  // The computer's own state does not travel with the settings.
  EXPECT_FALSE(std::filesystem::exists(unpacked + "/user/demo/configModify.txt"));
  // The settings are no longer marked changed, and the computer is in step
  // with the backup the server stored (its time, the name's first part).
  const std::string mark = plat::ReadWholeFile(road.install / "user/demo/configModify.txt").value_or("missing");
  EXPECT_EQ(mark.find('1'), std::string::npos) << mark;
  EXPECT_EQ(plat::ReadWholeFile(road.install / "user/demo/uploadtime.log").value_or(""),
            name.substr(0, name.find('_')) + "\n");
}

TEST(SettingsGui, TheAboutPageNamesTheQuoteServerTheLoginChose) {
  terminaltest::TerminalInstall road;
  // The login window's server box selects the server the user chose last time, 联通.
  Json::Value sysset;
  ASSERT_TRUE(Json::Reader().parse(plat::ReadWholeFile(road.install / "config/sysset.json").value_or(""), sysset));
  sysset["SelectedServer"] = "联通";
  ASSERT_TRUE(plat::WriteFileAtomic(road.install / "config/sysset.json", sysset.toStyledString()));
  const std::string about = road.root.path() + "/about.png";
  const plat::ProgramRun run = road.Run("about", road.LoginSteps() +
                                        "press toolbar_3049\n"
                                        "wait-window CDlgSettingMain\n"
                                        "item settingsTree 关于\n"
                                        "wait-text label8721 联通 5000\n"
                                        "wait-text label1142 demo 5000\n"
                                        "screenshot " + about + " CDlgSettingMain\n"
                                        "press IDCANCEL\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  suitetest::SaveScreenshotIn("settings", "terminal_about", QImage(QString::fromStdString(about)));
  // Nothing was changed in this run: nothing was backed up.
  EXPECT_TRUE(StoredBackups(road).empty());
}
