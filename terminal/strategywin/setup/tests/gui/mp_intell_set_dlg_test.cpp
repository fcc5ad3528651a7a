// "智能全自动—设置" offscreen, as the playback panel's 设置 opens it: the
// playback's own boxes disabled, a refused slippage, then lots 3, a capital
// above the ceiling refused with its message, the ceiling itself taken, and
// OK with the result; and the replay program's build over the running
// playback. Screenshots build/screenshots/strategy_setup/playback_setup.png
// and playback_replay_build.png.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <memory>

#include "setup/mp_intell_set_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "window_rows_drive.h"

TEST(PlaybackRunDialog, SetsTheOrderRulesAndTheCapital) {
  suitetest::TempInstallDir install;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  int capital = 1000000;
  PlaybackRunPort port;
  port.capital = [&] { return capital; };
  port.setCapital = [&](int c) { capital = c; };
  port.saveCapital = [] { return true; };
  port.configFile = "system/user/u5/AutoTradeGlobalConfig.json";
  CMpIntellSetDlg dialog(nullptr, port);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(dialog.findChild<QLineEdit*>("edit8401")->isEnabled());
  EXPECT_EQ(dialog.findChild<QLineEdit*>("edit8408")->text(), "1000000");
  dialog.findChild<QLineEdit*>("edit8410")->setText("1.5");
  QTest::mouseClick(dialog.findChild<QPushButton*>("button8432"), Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "追价必须为正整数");
  EXPECT_TRUE(dialog.isVisible());

  dialog.findChild<QLineEdit*>("edit8410")->setText("2");
  dialog.findChild<QSpinBox*>("edit8406")->setValue(3);
  dialog.findChild<QLineEdit*>("edit8408")->setText("200000000");
  suitetest::SaveScreenshotIn("strategy_setup", "playback_setup", dialog);
  // Above the cap: refused with its message, the capital kept, the dialog open.
  QTest::mouseClick(dialog.findChild<QPushButton*>("button8432"), Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes[1].text, "放回最大初始资金1个亿");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(capital, 1000000);
  dialog.findChild<QLineEdit*>("edit8408")->setText(" 100000000 ");
  QTest::mouseClick(dialog.findChild<QPushButton*>("button8432"), Qt::LeftButton);
  EXPECT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(capital, 100000000);
  EXPECT_EQ(dialog.GetResult().nBuyNum, 3);
  EXPECT_EQ(dialog.GetResult().addJump, 2);
  EXPECT_EQ(dialog.GetResult().strCode, "");
}

// The replay program's build, opened by this test host as the replay
// program will: with the running playback's contract, strategy and cycle
// (shown, disabled), no capital row, and its rows. A playback on 45 minutes
// is refused (the playback set-up takes 1..30); on 15 minutes a trade
// window 09:30 to 09:30 and a deviation of 101 are refused in turn, then the
// record carries the playback and the rows, the capital untouched, and the
// next opening shows the rows remembered.
// Screenshot build/screenshots/strategy_setup/playback_replay_build.png.
TEST(PlaybackRunDialog, TheReplayBuildTakesThePlaybackAndItsRows) {
  suitetest::TempInstallDir install;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  int capital = 1000000, capitalSets = 0;
  PlaybackRunPort port;
  port.capital = [&] { return capital; };
  port.setCapital = [&](int c) { capital = c, ++capitalSets; };
  port.saveCapital = [&] { return ++capitalSets, true; };
  port.configFile = "system/user/u6/AutoTradeGlobalConfig.json";
  {
    CMpIntellSetDlg dialog(nullptr, port, SetupBuild::Replay, {"rb2505", "螺纹钢2505", "双均线", 45, 60});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edit8434")->text(), "45");
    QTest::mouseClick(dialog.findChild<QPushButton*>("button8432"), Qt::LeftButton);
    ASSERT_EQ(answers->messageBoxes.size(), 1u);
    EXPECT_EQ(answers->messageBoxes[0].text, "K线周期以分钟为单位，请输入1到30间的整数值！");
    EXPECT_TRUE(dialog.isVisible());
  }
  answers->messageBoxes.clear();
  CMpIntellSetDlg dialog(nullptr, port, SetupBuild::Replay, {"rb2505", "螺纹钢2505", "双均线", 15, 60});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  for (const char* shown : {"edit8401", "edit8403", "edit8434"})
    EXPECT_FALSE(dialog.findChild<QLineEdit*>(shown)->isEnabled()) << shown;
  EXPECT_EQ(dialog.findChild<QLineEdit*>("edit8401")->text(), "rb2505");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("edit8403")->text(), "双均线");
  EXPECT_EQ(dialog.findChild<QComboBox*>("combo8438")->currentText(), " 分钟");
  EXPECT_FALSE(dialog.findChild<QLineEdit*>("edit8408")->isVisible());
  EXPECT_EQ(dialog.findChild<QCheckBox*>("checkDate"), nullptr);
  EXPECT_EQ(dialog.findChild<QCheckBox*>("checkCloseEnd"), nullptr);
  EXPECT_EQ(dialog.findChild<QSpinBox*>("editCancel"), nullptr);
  auto* deviation = dialog.findChild<QSpinBox*>("editDeviation");
  ASSERT_NE(deviation, nullptr);
  EXPECT_EQ(deviation->value(), 3);  // nothing remembered yet

  auto* set = dialog.findChild<QPushButton*>("button8432");
  setuptest::TickTradeWindow(dialog, QTime(9, 30), QTime(9, 30));
  QTest::mouseClick(set, Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes.back().text, "交易时段有误！");
  dialog.findChild<QTimeEdit*>("time1")->setTime(QTime(9, 0));
  dialog.findChild<QTimeEdit*>("time2")->setTime(QTime(11, 30));
  QTest::mouseClick(dialog.findChild<QCheckBox*>("checkFilter1"), Qt::LeftButton);
  dialog.findChild<QTimeEdit*>("filter1a")->setTime(QTime(10, 15));
  dialog.findChild<QTimeEdit*>("filter1b")->setTime(QTime(10, 30));
  QTest::mouseClick(dialog.findChild<QCheckBox*>("checkClose"), Qt::LeftButton);
  dialog.findChild<QTimeEdit*>("closeTime")->setTime(QTime(14, 55));
  dialog.findChild<QLineEdit*>("edit8410")->setText("2");
  deviation->setValue(101);
  suitetest::SaveScreenshotIn("strategy_setup", "playback_replay_build", dialog);
  QTest::mouseClick(set, Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes.back().text, "发单价偏离现价比为0到100间整数值");
  // Nothing remembered by the refusals.
  EXPECT_FALSE(PlaybackRunSetup(port, SetupBuild::Replay).Open().windows.isSetTradeTime);
  deviation->setValue(5);
  QTest::mouseClick(set, Qt::LeftButton);
  EXPECT_EQ(answers->messageBoxes.size(), 2u);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const AutoTradeParam& p = dialog.GetResult();
  EXPECT_EQ(p.strCode, "rb2505");
  EXPECT_EQ(p.strCodeName, "螺纹钢2505");
  EXPECT_EQ(p.strPolicyModel, "双均线");
  EXPECT_EQ(p.nCycle, 15);
  EXPECT_EQ(p.emCycleType, 60);
  EXPECT_EQ(p.addJump, 2);
  EXPECT_EQ(p.tradeTime1, 9 * 3600);
  EXPECT_EQ(p.tradeTime2, 11 * 3600 + 1800);
  EXPECT_EQ(p.filterTime1, 10 * 3600 + 900);
  EXPECT_EQ(p.filterTime2, 10 * 3600 + 1800);
  EXPECT_EQ(p.sellTime, 14 * 3600 + 55 * 60);
  EXPECT_EQ(p.nDevPriceRatio, 5);
  EXPECT_EQ(capitalSets, 0);
  EXPECT_EQ(capital, 1000000);

  // The next opening shows what was set.
  CMpIntellSetDlg again(nullptr, port, SetupBuild::Replay, {"rb2505", "螺纹钢2505", "双均线", 15, 60});
  EXPECT_TRUE(again.findChild<QCheckBox*>("checkTime")->isChecked());
  EXPECT_TRUE(again.findChild<QTimeEdit*>("time1")->isEnabled());
  EXPECT_EQ(again.findChild<QTimeEdit*>("time1")->time(), QTime(9, 0));
  EXPECT_EQ(again.findChild<QTimeEdit*>("closeTime")->time(), QTime(14, 55));
  EXPECT_FALSE(again.findChild<QCheckBox*>("checkFilter2")->isChecked());
  EXPECT_EQ(again.findChild<QTimeEdit*>("filter2a")->time(), QTime(0, 0));
  EXPECT_EQ(again.findChild<QSpinBox*>("editDeviation")->value(), 5);
}
