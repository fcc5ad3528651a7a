// The re-send and cancel settings over the process's trading object: what
// the dialog shows, what 保存 and 使用默认设置 store in the user's
// "policyControlSetting.json", and what the trading object then applies.
#include <gtest/gtest.h>
#include <json/json.h>

#include "foundation/jsonconfig.h"
#include "marketdata/contracts.h"
#include "setup/resend_cancel_settings.h"
#include "testing/suite_test.h"
#include "trading/policytrade.h"

namespace {

class PlaybackResend : public ::testing::Test {
 protected:
  void SetUp() override {
    CFuturesInstrumentInfo::SetUserId("u7", "", "", 0, "");
    // The user's own settings before the dialog opens.
    PolicyControlConfig user;
    user.bSound = false;
    user.nSoundCount = 9;
    user.strEmailList = "trader@example.com";
    user.bSplitVol = false;
    user.nCancelTime = 12;
    user.bAfterCancelReSend = true;
    user.nReSendNum = 2;
    ASSERT_TRUE(Trade_GetPolicyTrade().SavePolicyControlSetting(user));
    // A shipped defaults file that says otherwise: it takes no part.
    install.write("config/PolicyControlDefault.json",
                  R"({"bSound":true,"nSoundCount":1,"nCancelTime":30,"bAfterCancelReSend":false,"nReSendNum":9})");
  }
  void TearDown() override {
    Trade_GetPolicyTrade().SavePolicyControlSetting(PolicyControlConfig{});
    CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
  }
  Json::Value File() const {
    Json::Value v;
    EXPECT_TRUE(Json_ReadFile(install / "user/u7/policyControlSetting.json", v));
    return v;
  }
  // The three values the trading object applies now.
  static ResendCancelForm Core() {
    PolicyControlConfig c;
    Trade_GetPolicyTrade().GetPolicyControl(c);
    return {c.nCancelTime, c.bAfterCancelReSend, c.nReSendNum};
  }

  suitetest::TempInstallDir install;
};

TEST_F(PlaybackResend, TheDialogShowsTheTradingObjectsValues) {
  EXPECT_EQ(ResendCancelSettings().Open(), (ResendCancelForm{12, true, 2}));
}

TEST_F(PlaybackResend, SavingStoresTheThreeValuesAndKeepsTheUsersOtherSettings) {
  ResendCancelSettings settings;
  ASSERT_TRUE(settings.Save({8, false, 3}));  // " 不重发", the count as typed
  const Json::Value file = File();
  EXPECT_EQ(file["nCancelTime"].asInt(), 8);
  EXPECT_FALSE(file["bAfterCancelReSend"].asBool());
  EXPECT_EQ(file["nReSendNum"].asInt(), 3);
  EXPECT_EQ(file["strRecentUser"].asString(), "u7");
  // The user's sound, e-mail and split settings are not replaced.
  EXPECT_FALSE(file["bSound"].asBool());
  EXPECT_EQ(file["nSoundCount"].asInt(), 9);
  EXPECT_EQ(file["strEmailList"].asString(), "trader@example.com");
  EXPECT_FALSE(file["bSplitVol"].asBool());
  EXPECT_EQ(Core(), (ResendCancelForm{8, false, 3}));
  EXPECT_EQ(settings.Open(), (ResendCancelForm{8, false, 3}));
}

TEST_F(PlaybackResend, ACancelTimeOfZeroSwitchesTheCancelOffAndValuesStayInRange) {
  ResendCancelSettings settings;
  ASSERT_TRUE(settings.Save({0, true, 20000}));
  EXPECT_EQ(Core().nCancelTime, 0);
  EXPECT_EQ(Core().nReSendNum, 10000);
  ASSERT_TRUE(settings.Save({-5, true, 1}));
  EXPECT_EQ(Core().nCancelTime, 0);
}

TEST_F(PlaybackResend, DefaultsAreTheBuiltInOnesWhateverTheDefaultsFileHolds) {
  ResendCancelSettings settings;
  bool saved = false;
  EXPECT_EQ(settings.UseDefaults(&saved), (ResendCancelForm{6, true, 4}));
  EXPECT_TRUE(saved);
  const Json::Value file = File();
  EXPECT_EQ(file["nCancelTime"].asInt(), 6);
  EXPECT_TRUE(file["bAfterCancelReSend"].asBool());
  EXPECT_EQ(file["nReSendNum"].asInt(), 4);
  EXPECT_TRUE(file["bSound"].asBool());
  EXPECT_EQ(file["nSoundCount"].asInt(), 3);
  EXPECT_TRUE(file["bSplitVol"].asBool());
  EXPECT_EQ(file["strEmailList"].asString(), "");
  EXPECT_EQ(settings.Open(), (ResendCancelForm{6, true, 4}));
}

}  // namespace
