// The risk settings form: the texts kept per unit, what it stores, and the
// record saved through the trading core and shown again on the next opening.
#include <gtest/gtest.h>
#include <json/value.h>

#include "foundation/jsonconfig.h"
#include "risk/risk_form.h"
#include "testing/suite_test.h"
#include "trading/risk_control.h"

namespace {

// Runs the core's settings for a user without a saved file through Load. The amounts read "0.00"
// because Fixed2 formats them, while the trade count is a whole number and reads "0".
TEST(RiskSettings, ANewUserShowsTheDefaults) {
  suitetest::TempInstallDir install;
  FutureControlClass control;
  control.SetUser("r1");
  RiskControlSetting live;
  control.CopySetting(live);
  RiskForm form;
  form.Load(live);
  for (auto line : {RiskForm::kWarn, RiskForm::kClose}) {
    EXPECT_FALSE(form.PercentUnit(line));
    EXPECT_EQ(form.EditText(line), "0.00");
  }
  EXPECT_TRUE(form.stopOpenAfterClose);
  for (const auto& w : form.windows) EXPECT_EQ(w.start + "|" + w.end, "00:00:00|00:00:00");
  EXPECT_EQ(form.tradeCount, "0");
  EXPECT_EQ(form.minAvailable, "0.00");
}

// Switches the warning line from 元 to "%" and back twice to show that neither text overwrites the
// other, then checks how Store converts what was typed.
TEST(RiskSettings, EachUnitKeepsItsOwnText) {
  RiskControlSetting s;
  s.dWarnLine = 1000;
  RiskForm form;
  form.Load(s);
  EXPECT_EQ(form.EditText(RiskForm::kWarn), "1000.00");
  form.SetUnit(RiskForm::kWarn, true);
  // The record had no percentage, so the "%" side still holds the default "0" that Load left.
  EXPECT_EQ(form.EditText(RiskForm::kWarn), "0");
  EXPECT_EQ(form.ComputedLabel(RiskForm::kWarn), "（按动态权益计算）");
  form.EditChanged(RiskForm::kWarn, "5");
  form.SetUnit(RiskForm::kWarn, false);
  EXPECT_EQ(form.EditText(RiskForm::kWarn), "1000.00");
  form.SetUnit(RiskForm::kWarn, true);
  EXPECT_EQ(form.EditText(RiskForm::kWarn), "5");

  RiskControlSetting out;
  // Both flags start as true so that the checks below prove Store clears them, not merely that
  // they were false already.
  out.bProfitClose = out.bLossClose = true;
  form.profitLimit = "800";
  form.lossLimit = "abc";  // no number: 0
  // The count is parsed as 12.7 and then cut to 12, not rounded to 13.
  form.tradeCount = "12.7";
  form.Store(out);
  EXPECT_EQ(out.dWarnPercent, 5);
  EXPECT_EQ(out.dWarnLine, 0);
  EXPECT_EQ(out.dProfitTarget, 800);
  EXPECT_EQ(out.dLossLimit, 0);
  EXPECT_FALSE(out.bProfitClose);
  EXPECT_FALSE(out.bLossClose);
  EXPECT_EQ(out.nTradeCountLimit, 12);
}

// Of the three 是否清仓 flags only the equity limit's follows the window (its
// 清仓 radio button); the profit and the loss limit are stored as warnings
// whatever the record or the equity choice hold.
TEST(RiskSettings, OnlyTheEquityLimitCanClosePositions) {
  // The two loops cover four cases: each equity choice with the profit and loss flags set and not
  // set beforehand.
  for (const bool equityClose : {true, false}) {
    for (const bool before : {true, false}) {
      RiskControlSetting record;
      record.bEquityClose = equityClose;
      record.bProfitClose = record.bLossClose = before;
      RiskForm form;
      form.Load(record);
      EXPECT_EQ(form.equityClose, equityClose) << "the radio button shows the stored flag";
      form.profitLimit = "5000";
      form.lossLimit = "3000";
      RiskControlSetting out;
      // The target starts with the opposite flag, so the check passes only if Store really writes
      // the form's choice.
      out.bEquityClose = !equityClose;
      out.bProfitClose = out.bLossClose = before;
      form.Store(out);
      const std::string what = std::string(equityClose ? "清仓" : "预警") + (before ? ", flags were set" : "");
      EXPECT_EQ(out.bEquityClose, equityClose) << what;
      EXPECT_FALSE(out.bProfitClose) << what;
      EXPECT_FALSE(out.bLossClose) << what;
      EXPECT_EQ(out.dProfitTarget, 5000) << what;
      EXPECT_EQ(out.dLossLimit, 3000) << what;
    }
  }
}

// The block's control object is gone before the file is read, and a second one loads the same
// user, so the values shown at the end must have come through the file.
TEST(RiskSettings, ASavedPercentLineAndWindowsShowOnTheNextOpening) {
  suitetest::TempInstallDir install;
  {
    FutureControlClass control;
    control.SetUser("r2");
    RiskControlSetting record;
    control.CopySetting(record);
    RiskForm form;
    form.Load(record);
    // The unit is switched before the text is typed, because EditChanged writes to the selected
    // unit: in the other order "5" would become the amount.
    form.SetUnit(RiskForm::kWarn, true);
    form.EditChanged(RiskForm::kWarn, "5");
    // Only the second window is set, which lets the file checks tell a used window from two
    // untouched ones.
    form.windows[1] = {"14:55:00", "15:00:00"};
    form.Store(record);
    ASSERT_TRUE(control.SaveRiskSetting(record));
  }
  Json::Value file;
  ASSERT_TRUE(Json_ReadFile(install / "config/r2Info.json", file));
  EXPECT_EQ(file["警告线百分比"].asDouble(), 5);
  EXPECT_EQ(file["警告线"].asDouble(), 0);
  EXPECT_EQ(file["强平时间1"].asString(), "无");  // untouched pickers
  EXPECT_EQ(file["强平时间2"].asString(), "14:55:00至15:00:00");
  EXPECT_EQ(file["强平时间3"].asString(), "无");

  FutureControlClass again;
  again.SetUser("r2");
  RiskControlSetting live;
  again.CopySetting(live);
  RiskForm shown;
  shown.Load(live);
  EXPECT_TRUE(shown.PercentUnit(RiskForm::kWarn));
  // The form stored the number 5, and Load gives it back as "5.00".
  EXPECT_EQ(shown.EditText(RiskForm::kWarn), "5.00");
  EXPECT_EQ(shown.windows[1].start + "至" + shown.windows[1].end, "14:55:00至15:00:00");
}

// The refused characters include "-" and "e", so a sign or an exponent cannot be typed although
// strtod would read them.
TEST(RiskSettings, KeysAndPickerTimes) {
  for (char32_t c : {U'0', U'9', U'.', U'\b'}) EXPECT_TRUE(RiskForm_AcceptsChar(c));
  for (char32_t c : {U'a', U'-', U' ', U'元', U'e'}) EXPECT_FALSE(RiskForm_AcceptsChar(c));
  // One-digit parts are padded, while "14:55" has only two parts and falls back to "00:00:00".
  EXPECT_EQ(RiskForm_PickerTime("9:5:0"), "09:05:00");
  EXPECT_EQ(RiskForm_PickerTime("14:55"), "00:00:00");
  EXPECT_EQ(RiskForm_PickerTime(""), "00:00:00");
  EXPECT_NE(std::string(RiskForm_Hint()).find("动态权益值乘以百分比值"), std::string::npos);
  EXPECT_NE(std::string(RiskForm_Hint()).find("直接赋值为0或者清空即可"), std::string::npos);
}

}  // namespace
