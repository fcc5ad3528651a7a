// The settings centre and its order-sound page as windows, offscreen: real
// mouse clicks on the tree, the prompts answered, the opener recorded.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/jsonconfig.h"
#include "marketdata/contracts.h"
#include "platform/sound.h"
#include "settings/ui/dlg_setting_main.h"
#include "settings/ui/like_set_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

// Notes the paths and reports success without making a sound. The test keeps its own shared
// pointer, so the list can still be read after the player has been taken out.
class RecordingPlayer : public plat::SoundPlayer {
 public:
  std::vector<std::string> played;
  bool PlayFile(const std::string& path, bool) override {
    played.push_back(path);
    return true;
  }
};

// A page of another window: a plain widget that keeps a number as its state.
struct OtherPage : QWidget {
  using QWidget::QWidget;
  // Would be back at 0 if the page were created anew, which shows whether a page was kept.
  int state = 0;
};

// The services built here capture the fixture, so they must not outlive it. The answerer is
// declared before the scoped object because members are initialised in that order and the second
// takes the first.
struct SettingsCentreGui : ::testing::Test {
  suitetest::TempInstallDir dir;
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answerer};
  std::vector<std::string> opened;
  // Stays false once a single address was opened from another thread.
  bool openedOnGuiThread = true;
  bool realLogin = false;

  void SetUp() override {
    // The user id decides which user folder the sound settings go to; the write below creates that
    // folder in the temporary install directory.
    CFuturesInstrumentInfo::SetUserId("u1001", "", "", 0, "");
    dir.write("user/u1001/.keep", "");
  }
  // The user id is static state, so it is emptied again to keep it out of the tests that follow.
  void TearDown() override { CFuturesInstrumentInfo::SetUserId("", "", "", 0, ""); }

  SettingsCentreServices Services(bool showRegisterButton = true) {
    SettingsCentreServices services;
    // Only these two pages get a factory here. The sound page appears without one from the test,
    // and 邮件监控 stays without a page on purpose for the test of an unregistered item.
    for (const char* name : {"CDlgAboutSystem", "CDlgNetWorkStat"}) {
      services.pages[name] = [](QWidget& host) { return std::make_unique<OtherPage>(&host); };
    }
    // Reads the member at the time of the click, so a test could change the login state while the
    // window is open.
    services.isRealLogin = [this] { return realLogin; };
    services.showRegisterButton = showRegisterButton;
    services.openUrl = [this](const std::string& address) {
      opened.push_back(address);
      openedOnGuiThread = openedOnGuiThread && QThread::currentThread() == qApp->thread();
      return 42;
    };
    services.businessHost = [] { return std::string("127.0.0.1:8080"); };
    services.statementAddress = "https://statement.example/";
    return services;
  }
};

// Clicks the item as a user does: the left button on its place in the tree.
void ClickItem(CDlgSettingMain& window, const std::string& text) {
  QTreeWidgetItem* item = window.Item(text);
  // A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_NE(item, nullptr) << text;
  QTreeWidget* tree = window.Tree();
  // The viewport gets the click because visualItemRect gives the item's place in viewport
  // coordinates.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Looks only at the direct children, since the controls inside a page are visible too. Returns
// nullptr when no page shows and fails the test when two do. isVisible needs a shown window, so
// call it after show().
QWidget* ShownPage(CDlgSettingMain& window) {
  QWidget* shown = nullptr;
  for (QWidget* child : window.PageHost()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) {
      EXPECT_EQ(shown, nullptr) << "two pages show";
      shown = child;
    }
  }
  return shown;
}

void Press(QWidget& window, const char* name) {
  auto* button = window.findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

TEST_F(SettingsCentreGui, AUserChoosesASoundPreviewsItAndFindsItAgain) {
  auto player = std::make_shared<RecordingPlayer>();
  plat::SetSoundPlayer(player);
  {
    // The inner block destroys the first window before the player is removed and the file is read,
    // so the second window can know the choice only from what was stored.
    CDlgSettingMain window(Services());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle().toStdString(), "关于");
    EXPECT_NE(ShownPage(window), nullptr);
    // The opening page is shown without selecting its tree item.
    EXPECT_TRUE(window.Tree()->selectedItems().isEmpty());
    suitetest::SaveScreenshotIn("settings", "settings_centre", window);

    ClickItem(window, "声音设置");
    auto* page = dynamic_cast<CLikeSetDlg*>(ShownPage(window));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "声音设置");
    EXPECT_EQ(page->Combo(0)->currentText().toStdString(), "下单");
    page->Combo(0)->setCurrentIndex(page->Combo(0)->findText("止盈"));
    QTest::mouseClick(page->PreviewButton(6), Qt::LeftButton);  // the 止盈 button
    suitetest::SaveScreenshotIn("settings", "order_sound", window);
    // OK saves because 声音设置 is still the selected item.
    Press(window, "IDOK");
    EXPECT_FALSE(window.isVisible());
  }
  plat::SetSoundPlayer(nullptr);
  EXPECT_EQ(player->played, std::vector<std::string>{dir.path() + "/resource/sound/止盈.wav"});
  Json::Value stored;
  ASSERT_TRUE(Json_ReadFile(dir / "user/u1001/SetOrderSound.json", stored));
  // The file holds the name with its extension, while the combo box shows it without.
  EXPECT_EQ(stored["strOrder"].asString(), "止盈.wav");

  CDlgSettingMain again(Services());
  again.show();
  ClickItem(again, "声音设置");
  auto* page = dynamic_cast<CLikeSetDlg*>(ShownPage(again));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Combo(0)->currentText().toStdString(), "止盈");
}

// Selecting with the keyboard and clicking are kept apart: the arrow key moves only the selection,
// while the page and caption follow the mouse. OK goes by the selection.
TEST_F(SettingsCentreGui, OnlyAMouseClickSwitchesPagesAndOkActsOnTheSelectedItem) {
  CDlgSettingMain window(Services());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QWidget* about = ShownPage(window);
  // OK right after opening: no item is selected, the window stays.
  Press(window, "IDOK");
  EXPECT_TRUE(window.isVisible());

  window.Tree()->setFocus();
  window.Tree()->setCurrentItem(window.Item("网络状态"));
  // Moves from 网络状态 to the next root, 发送报告, while the page on show has to stay the first one.
  QTest::keyClick(window.Tree(), Qt::Key_Down);
  EXPECT_EQ(window.Tree()->selectedItems().front()->text(0).toStdString(), "发送报告");
  EXPECT_EQ(ShownPage(window), about);
  EXPECT_EQ(window.windowTitle().toStdString(), "关于");

  // A page clicked again is the same page with its state.
  ClickItem(window, "网络状态");
  auto* network = dynamic_cast<OtherPage*>(ShownPage(window));
  ASSERT_NE(network, nullptr);
  network->state = 7;
  ClickItem(window, "关于");
  ClickItem(window, "网络状态");
  // The same pointer and the same number together show that the page was hidden and shown again,
  // not rebuilt.
  EXPECT_EQ(ShownPage(window), network);
  EXPECT_EQ(network->state, 7);

  // An unregistered page: nothing shows, the caption changes.
  ClickItem(window, "邮件监控");
  EXPECT_EQ(ShownPage(window), nullptr);
  EXPECT_EQ(window.windowTitle().toStdString(), "邮件监控");

  // A QPointer becomes null when its widget is destroyed, so it can be checked after the window
  // closes, when the plain pointer must no longer be used.
  QPointer<QWidget> kept = network;
  Press(window, "IDOK");
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(kept.isNull());  // closing destroys the pages
}

TEST_F(SettingsCentreGui, EditedSoundsAreNotSavedWhenAnotherItemIsSelectedAtOk) {
  CDlgSettingMain window(Services());
  window.show();
  ClickItem(window, "声音设置");
  auto* page = dynamic_cast<CLikeSetDlg*>(ShownPage(window));
  ASSERT_NE(page, nullptr);
  // Changes a sound in the page without saving it; the next click then moves the selection away.
  page->Combo(3)->setCurrentIndex(page->Combo(3)->findText("做空"));
  ClickItem(window, "网络状态");
  // Read after the edit but before OK, so that a difference could come only from OK.
  const std::string before = dir.read("user/u1001/SetOrderSound.json");
  Press(window, "IDOK");
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(dir.read("user/u1001/SetOrderSound.json"), before);
  EXPECT_FALSE(dir.exists("user/u1001/configModify.txt"));
}

// realLogin stays false throughout, so both guarded items must end in the prompt and leave page
// and caption alone.
TEST_F(SettingsCentreGui, GuardedItemsAskForTheBrokerLoginAndLinksGoToTheOpener) {
  CDlgSettingMain window(Services());
  window.show();
  for (const char* item : {"期银转账", "密码修改"}) ClickItem(window, item);
  ASSERT_EQ(answerer->messageBoxes.size(), 2u);
  for (const MessageBoxRequest& box : answerer->messageBoxes) {
    EXPECT_EQ(box.text, "请先登录实盘！");
    EXPECT_EQ(box.caption, "温馨提示");
    // The mask keeps only the icon bits of the message box type, so the button flags do not affect
    // the comparison.
    EXPECT_EQ(box.type & 0xF0u, unsigned(MB_ICONEXCLAMATION));
  }
  EXPECT_EQ(window.windowTitle().toStdString(), "关于");
  // The parent item has no page behind it, so the caption must not change.
  ClickItem(window, "银期管理");
  EXPECT_EQ(window.windowTitle().toStdString(), "关于");

  ClickItem(window, "帮助");
  ClickItem(window, "中国保证金监控中心账单查询");
  // The help address is built from the business host of the services, the statement address is
  // passed on as given, and both come in the order of the clicks.
  EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1:8080/help/Index.aspx", "https://statement.example/"}));
  EXPECT_TRUE(openedOnGuiThread);

  Press(window, "IDCANCEL");
  EXPECT_FALSE(window.isVisible());
}

TEST_F(SettingsCentreGui, TheBrandsIconIsTheWindowsIconOnlyWithTheCustomBranding) {
  dir.write("res/custom/.keep", "");
  // One plain colour fills the icon, so the pixel in its middle is enough to recognise it.
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(QColor(49, 125, 194));
  ASSERT_TRUE(picture.save(QString::fromStdString(dir / "res/custom/custom.ico"), "ICO"));
  // The icon file is there in both rounds and only the flag differs. Without the brand, either no
  // icon or one of another colour passes.
  for (bool brand : {false, true}) {
    SettingsCentreServices services = Services();
    services.customBrandActive = brand;
    CDlgSettingMain window(std::move(services));
    const QImage shown = window.windowIcon().pixmap(16, 16).toImage();
    EXPECT_EQ(!shown.isNull() && shown.pixelColor(8, 8) == QColor(49, 125, 194), brand) << brand;
  }
}

// The window need not be shown, as only the tree's items are counted: eleven lists give eleven
// roots, and without the help item ten are left.
TEST_F(SettingsCentreGui, WithoutTheRegisterButtonThereAreTenRootsAndNoHelp) {
  CDlgSettingMain window(Services(false));
  EXPECT_EQ(window.Tree()->topLevelItemCount(), 10);
  EXPECT_EQ(window.Item("帮助"), nullptr);
  CDlgSettingMain branded(Services(true));
  EXPECT_EQ(branded.Tree()->topLevelItemCount(), 11);
  EXPECT_TRUE(branded.Item("银期管理")->isExpanded());
}
