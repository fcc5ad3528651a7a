// "智能全自动—设置" offscreen, as the playback panel's 设置 opens it: the
// playback's own boxes disabled, a refused slippage, then lots 3, a capital
// above the ceiling refused with its message, the ceiling itself taken, and
// OK with the result.
// Screenshot build/screenshots/strategy_setup/playback_setup.png.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "setup/mp_intell_set_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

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
