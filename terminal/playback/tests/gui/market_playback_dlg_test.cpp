// The market playback panel's window driven with clicks and keys; its words
// recorded by an owner on the window bus. playback_panel.png.
#include "playback/market_playback_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include <QCoreApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/window_bus.h"

namespace fs = std::filesystem;

namespace {

// 2025-01-10 15:30:00 in Asia/Shanghai.
constexpr std::int64_t kNow = 1736494200;

struct PlaybackPanel : ::testing::Test {
  std::unique_ptr<suitetest::TempInstallDir> install;
  QObject owner;
  std::vector<WindowMessage> sent;
  bool running = false;
  std::vector<int> modes;

  void SetUp() override {
    install = std::make_unique<suitetest::TempInstallDir>();
    fs::create_directories(install->path() + "/res/public");
    for (const auto& e : fs::directory_iterator(fs::path(suitetest::BuiltSuiteDir()) / "res/public"))
      if (e.is_regular_file()) fs::copy_file(e.path(), install->path() + "/res/public/" + e.path().filename().string());
    WindowBus::Instance().Attach(&owner, [this](const WindowMessage& m) {
      sent.push_back(m);
      return std::intptr_t{0};
    });
  }
  void TearDown() override { WindowBus::Instance().Detach(&owner); }

  CMarketPlaybackDlg::Services Services() {
    CMarketPlaybackDlg::Services s;
    s.panel.now = [] { return kNow; };
    s.panel.hasTradeDay = [](const std::string&, const std::string&, const std::string&) { return true; };
    s.panel.settingsFile = [] { return std::string("user/u1/MarketPlayback.json"); };
    s.panel.playbackRunning = [this] { return running; };
    s.panel.setTradeMode = [this](int mode) { modes.push_back(mode); };
    s.pickContract = [](QWidget*) { return std::make_pair(std::string("螺纹钢2505"), std::string("rb2505")); };
    s.pickTime = [](QWidget*, const std::string&, std::int64_t& start, std::int64_t& end) {
      start = 1736092800;  // 2025-01-06
      end = 1736352000;    // 2025-01-09
      return true;
    };
    return s;
  }
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const WindowMessage& m : sent)
      if (m.message == 2025) words.push_back(m.word);
    return words;
  }
  static CPublicButtonBase* Button(QWidget& dlg, int id) {
    // The terminal's button classes declare no meta object: find by the toolkit's base, then check the type.
    for (auto* w : dlg.findChildren<QAbstractButton*>())
      if (auto* b = dynamic_cast<CPublicButtonBase*>(w); b && b->GetDlgCtrlID() == id) return b;
    return nullptr;
  }
};

TEST_F(PlaybackPanel, WindowStartsPausesClosesAndOpensAgain) {
  CMarketPlaybackDlg dlg(&owner, Services());
  dlg.OpenOver(nullptr);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg.isVisible(); }));
  EXPECT_EQ(Words(), std::vector<std::string>{"PLAYBACK_SHOWSIGNAL"});
  EXPECT_EQ(modes, std::vector<int>{2});

  QTest::mouseClick(Button(dlg, 4334), Qt::LeftButton);
  QTest::mouseClick(Button(dlg, 4338), Qt::LeftButton);
  auto* code = dlg.findChild<QLineEdit*>("contractBox");
  EXPECT_EQ(code->text().toStdString(), "rb2505");
  EXPECT_EQ(dlg.findChild<QDateEdit*>("startDate")->date(), QDate(2025, 1, 6));

  suitetest::SaveScreenshot("playback_panel_fresh", dlg);
  sent.clear();
  QTest::mouseClick(Button(dlg, ::PlaybackPanel::kStart), Qt::LeftButton);
  ASSERT_EQ(Words(), (std::vector<std::string>{"PLAYBACK", "PLAYBACK_SPEED"}));
  EXPECT_EQ(sent.back().code, 100);
  const PlaybackRequest* r = sent[1].Payload<PlaybackRequest>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dStartTime, 1736092800);
  EXPECT_FALSE(code->isEnabled());
  EXPECT_FALSE(dlg.findChild<QDateEdit*>("endDate")->isEnabled());
  suitetest::SaveScreenshot("playback_panel", dlg);

  // Space while the playback runs pauses it.
  running = true;
  sent.clear();
  QTest::keyClick(&dlg, Qt::Key_Space);
  EXPECT_EQ(Words(), std::vector<std::string>{"PLAYBACK_PAUSE"});
  // Enter pauses as in the main window; Esc leaves the panel open.
  sent.clear();
  QTest::keyClick(&dlg, Qt::Key_Return);
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_EQ(Words(), std::vector<std::string>{"PLAYBACK_PAUSE"});
  EXPECT_TRUE(dlg.isVisible());

  // The playback ended: the inputs on again.
  dlg.EnableInputs();
  EXPECT_TRUE(code->isEnabled());

  sent.clear();
  QTest::mouseClick(Button(dlg, 4324), Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].word, "PLAYBACK_CLOSE");
  EXPECT_EQ(sent[0].code, 200);
  EXPECT_EQ(sent[1].message, WND_NOTIFY);
  EXPECT_EQ(sent[1].code, 14);

  // A new window of the next run reads what the close saved.
  CMarketPlaybackDlg again(&owner, Services());
  again.OpenOver(nullptr);
  EXPECT_EQ(again.findChild<QLineEdit*>("contractBox")->text().toStdString(), "rb2505");
  EXPECT_EQ(again.findChild<QDateEdit*>("endDate")->date(), QDate(2025, 1, 9));
  running = false;
  sent.clear();
  QTest::keyClick(&again, Qt::Key_Space);
  EXPECT_EQ(Words().front(), "PLAYBACK");
}

TEST_F(PlaybackPanel, SpeedBarSendsWhenTheDragEnds) {
  CMarketPlaybackDlg dlg(&owner, Services());
  dlg.OpenOver(nullptr);
  sent.clear();
  dlg.SpeedBar()->setValue(1);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().word, "PLAYBACK_SPEED");
  EXPECT_EQ(sent.back().code, 198);
  dlg.SpeedBar()->setValue(100);
  EXPECT_EQ(sent.back().code, 0);
  dlg.AutoTradeBox()->setChecked(false);
  EXPECT_EQ(modes.back(), 0);
}

// Drives press the panel's buttons by name: each name is the button of its
// command, the playback buttons in the order the strip shows them.
TEST_F(PlaybackPanel, ButtonsCarryTheNamesDrivesPressThemBy) {
  CMarketPlaybackDlg dlg(&owner, Services());
  dlg.OpenOver(nullptr);
  const struct {
    const char* name;
    int id;
    const char* tip;
  } kNamed[] = {
      {"button4318", 4318, "重放"}, {"button4319", 4319, "暂停"}, {"button4320", 4320, "回放"},
      {"button4321", 4321, "启动"}, {"button4322", 4322, "停止"}, {"button4323", 4323, "设置"},
      {"button4334", 4334, "选合约"}, {"button4338", 4338, "选时间"}, {"button4324", 4324, nullptr},
  };
  int lastX = -1;
  for (const auto& row : kNamed) {
    auto* button = dynamic_cast<CPublicButtonBase*>(dlg.findChild<QWidget*>(row.name));
    ASSERT_NE(button, nullptr) << row.name;
    EXPECT_EQ(button->GetDlgCtrlID(), row.id) << row.name;
    if (row.tip) {
      EXPECT_EQ(button->GetTipText(), row.tip) << row.name;
    }
    if (row.id >= 4318 && row.id <= 4323) {
      EXPECT_GT(button->x(), lastX) << row.name;
      lastX = button->x();
    }
  }
  EXPECT_EQ(dlg.findChild<QCheckBox*>("autoTrade"), dlg.AutoTradeBox());
  auto* speed = dlg.findChild<QLabel*>("speedText");
  ASSERT_NE(speed, nullptr);
  dlg.SpeedBar()->setValue(100);
  EXPECT_EQ(speed->text().toStdString(), "100%");
  // Pressed by name as a drive does: the contract picked, 启动 sends the start.
  QTest::mouseClick(dlg.findChild<QWidget*>("button4334"), Qt::LeftButton);
  EXPECT_EQ(dlg.findChild<QLineEdit*>("contractBox")->text().toStdString(), "rb2505");
  sent.clear();
  QTest::mouseClick(dlg.findChild<QWidget*>("button4321"), Qt::LeftButton);
  ASSERT_FALSE(Words().empty());
  EXPECT_EQ(Words().front(), "PLAYBACK");
}

// Shown without taking the focus, the panel becomes the active window when
// clicked: the keys then go to the control clicked (End on the speed bar).
TEST_F(PlaybackPanel, AClickMakesThePanelActiveForTheKeys) {
  QWidget elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  CMarketPlaybackDlg dlg(&owner, Services());
  dlg.OpenOver(nullptr);
  QWidget* bar = dlg.findChild<QWidget*>("speedBar");
  ASSERT_NE(bar, nullptr);
  // Clicked as a drive clicks: the events sent to the bar, no window system in between.
  const QPointF middle(bar->width() / 2.0, bar->height() / 2.0);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, middle, bar->mapToGlobal(middle), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &click);
  }
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg.isActiveWindow(); }));
  ASSERT_EQ(QApplication::focusWidget(), bar);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  EXPECT_EQ(dlg.SpeedBar()->value(), 100);
  // In the active panel too: a code typed into the contract box, then the bar
  // clicked the same way takes the keys from the box.
  auto* box = dlg.findChild<QWidget*>("contractBox");
  ASSERT_NE(box, nullptr);
  box->setFocus(Qt::OtherFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), box);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, middle, bar->mapToGlobal(middle), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &click);
  }
  ASSERT_EQ(QApplication::focusWidget(), bar);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
  EXPECT_EQ(dlg.SpeedBar()->value(), 1);
}

// A whole date typed over the selected field, as a trader (or a drive) types
// it, becomes the field's date and the playback's range.
TEST_F(PlaybackPanel, DateTypedOverTheSelectedFieldIsTheFieldsDate) {
  CMarketPlaybackDlg dlg(&owner, Services());
  dlg.OpenOver(nullptr);
  auto* start = dlg.findChild<QDateEdit*>("startDate");
  auto* end = dlg.findChild<QDateEdit*>("endDate");
  ASSERT_TRUE(start && end);
  auto typeOver = [](QDateEdit* edit, const char* text) {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(text));
  };
  const struct {
    const char* typed;
    QDate shown;  // null: the date before stays
  } kTyped[] = {
      {"2025-01-07", QDate(2025, 1, 7)}, {"20250108", QDate(2025, 1, 8)}, {"2025/01/06", QDate(2025, 1, 6)},
      {"20251340", QDate()},             {"2025-01", QDate()},
  };
  for (const auto& row : kTyped) {
    start->setDate(QDate(2024, 12, 30));
    typeOver(start, row.typed);
    EXPECT_EQ(start->date(), row.shown.isNull() ? QDate(2024, 12, 30) : row.shown) << row.typed;
  }
  // The unfinished entry of the last row ends with the date the picker sets.
  QTest::mouseClick(dlg.findChild<QWidget*>("button4338"), Qt::LeftButton);
  EXPECT_EQ(start->date(), QDate(2025, 1, 6));
  typeOver(start, "2025-01-07");
  typeOver(end, "20250109");
  EXPECT_EQ(start->date(), QDate(2025, 1, 7));
  QTest::mouseClick(dlg.findChild<QWidget*>("button4334"), Qt::LeftButton);
  sent.clear();
  QTest::mouseClick(dlg.findChild<QWidget*>("button4321"), Qt::LeftButton);
  const PlaybackRequest* r = nullptr;
  for (const WindowMessage& m : sent)
    if (m.word == "PLAYBACK") r = m.Payload<PlaybackRequest>();
  ASSERT_NE(r, nullptr) << testing::PrintToString(Words()) << start->date().toString().toStdString() << " "
                        << end->date().toString().toStdString();
  EXPECT_EQ(r->dStartTime, 1736179200);  // 2025-01-07 00:00 in Shanghai
  EXPECT_EQ(r->dEndTime, 1736352000);    // 2025-01-09 00:00
}

}  // namespace
