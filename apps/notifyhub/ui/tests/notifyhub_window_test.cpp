// The message centre's window off screen in a throw-away installation: the
// lists at start, rows another connection writes appearing within two ticks,
// the close box that hides, the popup at the bottom right that closes itself,
// and the composition's services.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QTableWidget>

#include <filesystem>

#include <chrono>

#include "compose.h"
#include "foundation/sqlite.h"
#include "notifyhub_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

namespace {

struct NotifyhubWindow : ::testing::Test {
  suitetest::TempInstallDir install;
  void SetUp() override {
    install.write("system/error/.keep", "");
    ASSERT_EQ(MsgDb_Open(""), 1);
  }
  void TearDown() override { MsgDb_Close(); }
  NotifyhubServices Services() {
    NotifyhubServices s;
    s.title = "测试信息中心-内盘";
    s.businessHost = [] { return std::string("127.0.0.1:9"); };
    s.probe = [](const std::string&) { return true; };
    s.popupSetting = [] { return true; };
    s.openUrl = [this](const std::string& url) { opened.push_back(url); };
    return s;
  }
  std::vector<std::string> opened;
};

TEST_F(NotifyhubWindow, EveryServiceOfTheProgramIsInstalled) {
  const NotifyhubServices s = Notifyhub_Compose();
  EXPECT_NE(s.title.find("信息中心-内盘"), std::string::npos) << s.title;
  const struct {
    const char* name;
    bool set;
  } services[] = {{"businessHost", bool(s.businessHost)}, {"probe", bool(s.probe)},
                  {"popupSetting", bool(s.popupSetting)}, {"openUrl", bool(s.openUrl)},
                  {"makeTray", bool(s.makeTray)}};
  for (const auto& service : services) EXPECT_TRUE(service.set) << service.name;
}

TEST_F(NotifyhubWindow, ListsNewRowsHidesAndPopsUp) {
  MsgDb_AddMessage("通知事件", "已存的系统消息", "2026-12-30 09:00:00", 1);
  MsgDb_AddMessage("通知事件", "已存的活动", "2026-12-30 09:01:00", 3);
  CNotifyhubDlg window(Services());
  window.show();
  EXPECT_EQ(window.SystemList()->rowCount(), 1);
  EXPECT_EQ(window.ServerList()->rowCount(), 1);
  EXPECT_EQ(window.ServerList()->item(0, 0)->text().toStdString(), "已存的活动");
  EXPECT_EQ(window.SystemList()->horizontalHeaderItem(4)->text().toStdString(), "等级");
  EXPECT_EQ(window.SystemList()->columnWidth(0), 300);

  {
    // Another program's connection writes two rows; the poller and the
    // one-second take list them.
    SQLite other;
    ASSERT_EQ(other.Open(kMsgDbFile), 1);
    for (const char* d : {"新消息一", "新消息二"})
      ASSERT_EQ(other.ExecuteDML("insert into message (event, level, description, time, userid) "
                                 "values ('通知事件', '0', ?, '2026-12-30 10:00:00', '')",
                                 {d}),
                1);
  }
  EXPECT_TRUE(suitetest::WaitForGui([&] { return window.SystemList()->rowCount() == 3; }, 6000))
      << window.SystemList()->rowCount();
  EXPECT_EQ(window.SystemList()->item(0, 0)->text().toStdString(), "新消息二") << "the newest at the top";
  suitetest::SaveScreenshotIn("notifyhub", "main_window", window);

  window.close();
  EXPECT_FALSE(window.isVisible()) << "the close box hides";
  EXPECT_EQ(window.result(), 0);

  window.OnTextMessage("重要消息#网络状态已恢复");
  ASSERT_TRUE(suitetest::WaitForGui([&] { return window.Popup() && window.Popup()->isVisible(); }, 2000));
  CMsgWindow* popup = window.Popup();
  EXPECT_EQ(popup->Texts().title, "重要消息");
  EXPECT_EQ(popup->Texts().content, "网络状态已恢复");
  EXPECT_EQ(popup->Texts().link, "");
  EXPECT_EQ(popup->size(), QSize(250, 180));
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(popup->frameGeometry().bottomRight(), work.bottomRight()) << "at the bottom right";
  suitetest::SaveScreenshotIn("notifyhub", "popup", *popup);
  window.OnTextMessage("第二条#替换内容");
  suitetest::WaitForGui([&] { return window.Popup()->Texts().title == "第二条"; }, 1000);
  EXPECT_EQ(window.Popup(), popup) << "replaced in place";
  const auto shown = std::chrono::steady_clock::now();
  EXPECT_TRUE(suitetest::WaitForGui([&] { return !window.Popup(); }, 7000)) << "closes itself";
  EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(4000));
  EXPECT_TRUE(opened.empty());
}

TEST_F(NotifyhubWindow, NoPopupsStopsStoredMessagesOnly) {
  NotifyhubServices s = Services();
  s.startWorkers = false;
  CNotifyhubDlg window(s);
  window.OnTrayCommand(kTrayNoPopup);
  MessageRecord important;
  important.level = 2;
  important.description = "重要";
  window.Queue().Push(important);
  window.TakeQueued();
  EXPECT_TRUE(window.Flashing());
  EXPECT_FALSE(window.Popup()) << "a stored message is held back";
  window.OnTextMessage("重要消息#网络状态比较差，请检查网络。");
  EXPECT_TRUE(suitetest::WaitForGui([&] { return window.Popup() != nullptr; }, 1000)) << "a text message still shows";

  window.OnUserNotice("u1001");
  window.OnUserNotice("u1001");
  window.OnUserNotice("../x");
  suitetest::WaitForGui([] { return false; }, 100);
  EXPECT_EQ(window.Users(), std::set<std::string>{"u1001"});
}

// The skin: the frame nine-sliced, magenta transparent, the close button's
// state from its row; a skin too small is refused (a plain frame then).
TEST_F(NotifyhubWindow, ThePopupsSkin) {
  QImage skin(150, 100, QImage::Format_RGB32);
  skin.fill(QColor(255, 0, 255));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x)
      if (x > 2 && y > 2 && x < 77 && y < 57) skin.setPixelColor(x, y, QColor(0, 128, 0));  // frame, magenta rim
  for (int state = 0; state < 3; ++state)
    for (int y = 60; y < 78; ++y)
      for (int x = state * 40; x < state * 40 + 40; ++x) skin.setPixelColor(x, y, QColor(state == 0 ? 200 : 0, 0, 200));
  const std::string file = install / "res/notifyhub/msgskin.bmp";
  std::filesystem::create_directories(install / "res/notifyhub");
  ASSERT_TRUE(skin.save(QString::fromStdString(file)));
  skin.copy(0, 0, 100, 50).save(QString::fromStdString(install / "small.bmp"));

  CMsgWindow popup(nullptr);
  EXPECT_FALSE(popup.SetSkin(install / "small.bmp"));
  EXPECT_FALSE(popup.HasSkin());
  EXPECT_FALSE(popup.SetSkin(install / "missing.bmp"));
  ASSERT_TRUE(popup.SetSkin(file));
  const QImage shown = popup.grab().toImage();
  EXPECT_EQ(shown.pixelColor(125, 100), QColor(0, 128, 0)) << "the frame's centre stretched";
  EXPECT_EQ(shown.pixelColor(215, 17), QColor(200, 0, 200)) << "the close button's normal state";
  EXPECT_NE(shown.pixelColor(0, 0), QColor(255, 0, 255)) << "magenta is transparent";
  suitetest::SaveScreenshotIn("notifyhub", "popup_skinned", popup);
}

}  // namespace
