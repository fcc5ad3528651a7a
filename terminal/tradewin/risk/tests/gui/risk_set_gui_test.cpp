// The risk settings window offscreen over a trading-core risk object of a
// throw-away installation: typing, the unit switch, the windows, save.
#include <gtest/gtest.h>
#include <json/value.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

#include <filesystem>

#include "foundation/jsonconfig.h"
#include "risk/risk_set_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "trading/risk_control.h"
#include "ui/prompt.h"

namespace {

// Prompts go to the recording answerer, so tests read message texts from it. The install directory
// is declared first and therefore destroyed last, after the answerer and its scope.
struct RiskGui : ::testing::Test {
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answerer};
  void SetUp() override {
    std::error_code ec;
    // The error_code overload reports a failed copy through ec instead of throwing out of SetUp.
    std::filesystem::copy(suitetest::BuiltSuiteDir() + "/res", install / "res", std::filesystem::copy_options::recursive, ec);
  }
};

// Drives the real widgets from typing to the saved file, then opens a second dialog on the same
// control object to see the stored unit and value.
TEST_F(RiskGui, ATraderSetsALineAWindowAndSaves) {
  FutureControlClass control;
  control.SetUser("r5");
  CRiskSetDlg dlg(control);
  dlg.show();
  QLineEdit* warn = dlg.LineEdit(RiskForm::kWarn);
  EXPECT_EQ(warn->text().toStdString(), "0.00");
  EXPECT_EQ(dlg.UnitCombo(RiskForm::kWarn)->currentText().toStdString(), "元");
  EXPECT_NE(dlg.findChild<QLabel*>("hint")->text().toStdString().find("动态权益值乘以百分比值"), std::string::npos);

  // Letters have no effect; digits and "." do.
  warn->selectAll();
  // The filter drops a, b and x, which leaves 8, 0, 0, 0, "." and 5.
  QTest::keyClicks(warn, "8a0b00.5x");
  EXPECT_EQ(warn->text().toStdString(), "8000.5");
  // To "%": the amount stays with 元; 5 typed for %; back to 元 and again.
  dlg.UnitCombo(RiskForm::kWarn)->setCurrentIndex(1);
  // The text is "0", not "0.00", because Load formats only the unit in use and leaves the other at
  // its default.
  EXPECT_EQ(warn->text().toStdString(), "0");
  warn->selectAll();
  QTest::keyClicks(warn, "5");
  dlg.UnitCombo(RiskForm::kWarn)->setCurrentIndex(0);
  EXPECT_EQ(warn->text().toStdString(), "8000.5");
  dlg.UnitCombo(RiskForm::kWarn)->setCurrentIndex(1);
  EXPECT_EQ(warn->text().toStdString(), "5");
  // Window 1 counts from zero, so it appears in the file as "强平时间2".
  dlg.WindowPicker(1, false)->setTime(QTime(14, 55, 0));
  dlg.WindowPicker(1, true)->setTime(QTime(15, 0, 0));
  dlg.Edit(9213)->selectAll();
  QTest::keyClicks(dlg.Edit(9213), "30");
  // Escape does not close the window.
  QTest::keyClick(&dlg, Qt::Key_Escape);
  // Sent to the edit, Escape meets the event filter; sent to the dialog just before, it met
  // keyPressEvent.
  QTest::keyClick(warn, Qt::Key_Escape);
  EXPECT_TRUE(dlg.isVisible());
  suitetest::SaveScreenshotIn("trade_records", "risk_settings_window", dlg);

  // The click runs the whole path through OnCommand and OnSave, including the message box.
  QTest::mouseClick(dlg.findChild<QWidget*>("button9221"), Qt::LeftButton);
  ASSERT_EQ(answerer->messageBoxes.size(), 1u);
  EXPECT_EQ(answerer->messageBoxes[0].text, "保存配置成功");
  Json::Value file;
  ASSERT_TRUE(Json_ReadFile(install / "config/r5Info.json", file));
  EXPECT_EQ(file["警告线百分比"].asDouble(), 5);
  // The typed 8000.5 is not stored: with "%" selected, Store writes 0 as the amount.
  EXPECT_EQ(file["警告线"].asDouble(), 0);
  // A window left at 00:00:00 for both start and end is written as "无".
  EXPECT_EQ(file["强平时间1"].asString(), "无");
  EXPECT_EQ(file["强平时间2"].asString(), "14:55:00至15:00:00");
  EXPECT_EQ(file["当日交易次数达到值"].asInt(), 30);
  EXPECT_FALSE(file["当日总盈利是否清仓"].asBool());

  // The next opening shows "%" and 5.00.
  CRiskSetDlg again(control);
  again.show();
  EXPECT_EQ(again.UnitCombo(RiskForm::kWarn)->currentText().toStdString(), "%");
  // The edit held "5" before saving; Load now formats the stored number with two decimals.
  EXPECT_EQ(again.LineEdit(RiskForm::kWarn)->text().toStdString(), "5.00");
}

// The user id "../r6" is the case for which the save must report failure, and the dialog must pass
// that on instead of the success text.
TEST_F(RiskGui, ASaveThatWritesNothingSaysSo) {
  FutureControlClass control;
  control.SetUser("../r6");
  CRiskSetDlg dlg(control);
  dlg.show();
  QTest::mouseClick(dlg.findChild<QWidget*>("button9221"), Qt::LeftButton);
  ASSERT_EQ(answerer->messageBoxes.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means the message begins
  // with this text, whatever follows.
  EXPECT_EQ(answerer->messageBoxes[0].text.rfind("保存配置失败", 0), 0u) << answerer->messageBoxes[0].text;
}

}  // namespace
