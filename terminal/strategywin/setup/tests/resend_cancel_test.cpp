// The re-send and cancel settings over the process's trading object: what
// the dialog shows, what 保存 and 使用默认设置 store in the user's
// "policyControlSetting.json", and what the trading object then applies.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/jsonconfig.h"
#include "marketdata/contracts.h"
#include "setup/playback_run_setup.h"
#include "setup/resend_cancel_settings.h"
#include "testing/suite_test.h"
#include "trading/policy_trade.h"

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

namespace {

// The playback's strategy run set-up: its checks, the capital's ceiling and
// what the result carries.
class PlaybackRunTest : public ::testing::Test {
 protected:
  PlaybackRunTest() {
    PlaybackRunPort port;
    port.capital = [this] { return capital; };
    port.setCapital = [this](int c) { capital = c; };
    port.saveCapital = [this] { return ++saves, true; };
    port.configFile = "system/user/u7/AutoTradeGlobalConfig.json";
    setup = std::make_unique<PlaybackRunSetup>(port);
  }
  static PlaybackRunForm Form() {
    PlaybackRunForm f;
    f.fixedLots = true;
    f.lots = 2;
    f.maxPosition = 8;
    f.sameDirectionPosition = 4;
    f.capital = "500000";
    return f;
  }
  suitetest::TempInstallDir install;
  int capital = 1000000, saves = 0;
  std::unique_ptr<PlaybackRunSetup> setup;
};

TEST_F(PlaybackRunTest, PlaybackResendSlippageMustBeAWholeNumberNotBelowZero) {
  for (const char* bad : {"1.5", "-1"}) {
    PlaybackRunForm f = Form();
    f.slippage = bad;
    const PlaybackRunResult r = setup->Apply(f);
    EXPECT_FALSE(r.done) << bad;
    EXPECT_EQ(r.messages, std::vector<std::string>{"追价必须为正整数"}) << bad;
  }
  EXPECT_EQ(saves, 0);
  PlaybackRunForm f = Form();
  f.slippage = "";
  const PlaybackRunResult r = setup->Apply(f);
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.param.addJump, 0);
  // The playback fills in contract and strategy.
  EXPECT_EQ(r.param.strCode, "");
  EXPECT_EQ(r.param.strCodeName, "");
  EXPECT_EQ(r.param.strPolicyModel, "");
  EXPECT_EQ(r.param.nBuyNum, 2);
  EXPECT_EQ(r.param.nMaxPosition, 8);
}

// The capital is taken whole or refused: a refusal keeps the capital, writes
// neither file and leaves the dialog open.
TEST_F(PlaybackRunTest, PlaybackResendCapitalOutsideOneToOneHundredMillionIsRefusedNeverCut) {
  const std::string above = "放回最大初始资金1个亿", below = "初始资金必须为正整数";
  const struct {
    const char* typed;
    long long stored;  // 0: refused
    std::string message;
  } rows[] = {
      {"-3000000000", 0, below},  // 2^32 - 3e9 = 1294967296 if cut to 32 bits
      {"0", 0, below},
      {"1", 1, ""},
      {"100000000", 100000000, ""},
      {"100000001", 0, above},
      {"4294967297", 0, above},  // 2^32 + 1: 1 if cut to 32 bits
      {"99999999999999999999", 0, above},
      {"-99999999999999999999", 0, below},
      {"", 0, below},
      {"12abc", 0, below},
      {"2.5", 0, below},
  };
  const std::string settingsFile = "system/user/u7/AutoTradeGlobalConfig.json";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    capital = 777;
    saves = 0;
    std::filesystem::remove(install / settingsFile);
    PlaybackRunForm f = Form();
    f.capital = r.typed;
    const PlaybackRunResult result = setup->Apply(f);
    if (r.stored == 0) {
      EXPECT_FALSE(result.done);
      EXPECT_EQ(result.messages, std::vector<std::string>{r.message});
      EXPECT_EQ(capital, 777);
      EXPECT_EQ(saves, 0);
      EXPECT_FALSE(install.exists(settingsFile));
    } else {
      EXPECT_TRUE(result.done);
      EXPECT_TRUE(result.messages.empty());
      EXPECT_EQ(capital, r.stored);
      EXPECT_EQ(saves, 1);
      EXPECT_TRUE(install.exists(settingsFile));
      EXPECT_EQ(setup->Open().capital, std::to_string(r.stored));  // the next opening shows it
    }
  }
}

TEST_F(PlaybackRunTest, PlaybackResendCustomLotsOfZeroPassFixedOnesDoNot) {
  PlaybackRunForm f = Form();
  f.lots = 0;
  EXPECT_EQ(setup->Apply(f).messages, std::vector<std::string>{"固定手数不能为0"});
  f.fixedLots = false;
  const PlaybackRunResult r = setup->Apply(f);
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.param.emBuyType, 6);
  EXPECT_EQ(r.param.nBuyNum, 0);
  // Remembered buy type 6: 策略自定义 at the next opening; a never-written file (type 0) shows 固定手数.
  EXPECT_FALSE(setup->Open().fixedLots);
}

TEST_F(PlaybackRunTest, PlaybackResendANeverWrittenSettingsFileShowsFixedLots) {
  const PlaybackRunForm f = setup->Open();
  EXPECT_TRUE(f.fixedLots);
  EXPECT_EQ(f.lots, 1);
  EXPECT_EQ(f.capital, "1000000");
}

}  // namespace
