// "重发撤单设置" offscreen, as a user works it: the trading object's values
// shown with the note that only strategy orders are chased, Escape ignored,
// 使用默认设置 shows and stores 6 / 重发 / 4 with its
// message and the dialog stays, a changed cancel time saved with Enter.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include <memory>

#include "marketdata/contracts.h"
#include "setup/policy_public_set_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

TEST(ResendCancelDialog, ShowsDefaultsAndSavesWithEnter) {
  suitetest::TempInstallDir install;
  // The user id comes before the first save because the settings file is kept under it: the check
  // further down looks for user/u8 inside the temporary install.
  CFuturesInstrumentInfo::SetUserId("u8", "", "", 0, "");
  PolicyControlConfig user;
  // All three values differ from the defaults 6, true and 4, so the check after the default button
  // cannot pass on values left unchanged.
  user.nCancelTime = 15;
  user.bAfterCancelReSend = false;
  user.nReSendNum = 1;
  ASSERT_TRUE(Trade_GetPolicyTrade().SavePolicyControlSetting(user));
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);

  CPolicyPublicSetDlg dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.Shown(), (ResendCancelForm{15, false, 1}));
  auto* combo = dialog.findChild<QComboBox*>("combo9267");
  ASSERT_NE(combo, nullptr);
  // The leading space belongs to the item's text, and the comparison is exact.
  EXPECT_EQ(combo->currentText(), " 不重发");
  auto* note = dialog.findChild<QLabel*>("policyControlNote");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->text().contains(QStringLiteral("只对策略委托单生效，手动下单不会自动撤单"))) << note->text().toStdString();
  // A plain QDialog rejects and hides on Escape, so still being visible shows the key was
  // swallowed.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());

  QTest::mouseClick(dialog.findChild<QPushButton*>("button9266"), Qt::LeftButton);
  EXPECT_EQ(dialog.Shown(), (ResendCancelForm{6, true, 4}));
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "恢复默认成功!");
  EXPECT_TRUE(dialog.isVisible());
  suitetest::SaveScreenshotIn("strategy_setup", "resend_cancel", dialog);

  auto* seconds = dialog.findChild<QSpinBox*>("edit9252");
  // Only the seconds change here, so the record read back should be 9 with the button's true and
  // 4.
  seconds->setValue(9);
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  PolicyControlConfig core;
  Trade_GetPolicyTrade().GetPolicyControl(core);
  EXPECT_EQ(core.nCancelTime, 9);
  EXPECT_TRUE(core.bAfterCancelReSend);
  EXPECT_EQ(core.nReSendNum, 4);
  EXPECT_TRUE(install.exists("user/u8/policyControlSetting.json"));
  // The trading object outlives this test, so a default record replaces the 9 seconds while u8 is
  // still set, and then the user is cleared.
  Trade_GetPolicyTrade().SavePolicyControlSetting(PolicyControlConfig{});
  CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
}
