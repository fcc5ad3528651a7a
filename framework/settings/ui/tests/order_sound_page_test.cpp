// The order-sound page's choices against the user's SetOrderSound.json.
#include <gtest/gtest.h>

#include <json/value.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "foundation/jsonconfig.h"
#include "marketdata/contracts.h"
#include "platform/sound.h"
#include "settings/ui/order_sound_choices.h"
#include "testing/suite_test.h"

namespace {

// Stands in for the platform player and makes no sound. PlayFile appends to both vectors on each
// call, so played[i] and async[i] describe the same call, and the order of entries is the order of
// playback.
class RecordingPlayer : public plat::SoundPlayer {
 public:
  std::vector<std::string> played;
  std::vector<bool> async;
  bool PlayFile(const std::string& path, bool isAsync) override {
    played.push_back(path);
    async.push_back(isAsync);
    return true;
  }
};

constexpr const char* kFile = "user/u1001/SetOrderSound.json";
// Index k here is row k of the page: strStopLoss is row 4 and strWaring row 12. The save test
// pairs this list by index with its list of old values, so the order must not change. The keys
// must also match the stored file letter for letter.
const std::vector<std::string> kKeys = {"strOrder",     "strOrderErr",   "strGuaDan",   "strTransaction", "strStopLoss",
                                        "strStopProfit", "strOpenLong",  "strOpenShort", "strPingLong",   "strPingShort",
                                        "strBackLong",  "strBackShort",  "strWaring"};

// gtest builds a new fixture object for each test, so every test starts with its own install
// directory. The user is set through a static call and outlives the object, which is why TearDown
// has to clear it.
struct OrderSoundPage : ::testing::Test {
  suitetest::TempInstallDir dir;
  void SetUp() override {
    // The id must agree with the directory in kFile, since the tests look for the stored file
    // under user/u1001.
    CFuturesInstrumentInfo::SetUserId("u1001", "", "", 0, "");
    dir.write("user/u1001/.keep", "");
  }
  void TearDown() override { CFuturesInstrumentInfo::SetUserId("", "", "", 0, ""); }
  // Reads from disk on each call, so a test sees what was written and not what a choices object
  // holds in memory. If the read fails, the test is marked failed but goes on with a null value,
  // whose members read as empty strings.
  Json::Value Stored() {
    Json::Value root;
    EXPECT_TRUE(Json_ReadFile(dir / kFile, root));
    return root;
  }
  // Rows as a fresh page shows them: checked, each at its loaded position.
  std::array<OrderSoundRowState, OrderSoundChoices::kRowCount> Shown(const OrderSoundChoices& choices) {
    std::array<OrderSoundRowState, OrderSoundChoices::kRowCount> rows;
    for (int k = 0; k < OrderSoundChoices::kRowCount; ++k) {
      // A row carries the label of its sound, not the file name. Save has to map it back: the
      // label 反手女, for instance, stands for 反手.wav.
      rows[k] = {choices.Checked(k), OrderSoundChoices::Sounds()[choices.SelectedPosition(k)].label};
    }
    return rows;
  }
};

}  // namespace

TEST_F(OrderSoundPage, AFreshUserGetsTheDefaultsEveryBoxCheckedAndEachRowAtItsSound) {
  OrderSoundChoices choices;
  choices.Load();
  ASSERT_TRUE(dir.exists(kFile));
  EXPECT_EQ(Stored()["strOrder"].asString(), "下单.wav");
  // Row 0's default "下单.wav" is no sound file: position 0 (its own row
  // number); 警告.wav is sound 14 though it is row 12.
  const std::array<int, 13> positions = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14};
  for (int k = 0; k < 13; ++k) {
    EXPECT_TRUE(choices.Checked(k)) << k;
    EXPECT_EQ(choices.SelectedPosition(k), positions[k]) << k;
  }
}

TEST_F(OrderSoundPage, EmptyValuesFallBackPerRowAndUnknownFilesSelectTheRowNumber) {
  // Five keys cover three situations: an empty value (rows 0, 10 and 11), a listed sound that
  // belongs to another row (row 4), and a file that is in no list entry (row 6). The other eight
  // keys are absent.
  dir.write(kFile, R"({"strOrder": "", "strBackLong": "", "strBackShort": "", "strStopLoss": "警告.wav",
                       "strOpenLong": "自己的.wav"})");
  OrderSoundChoices choices;
  choices.Load();
  const auto& files = choices.CurrentFiles();
  // The fallback of row 0 differs from the value a fresh user's file gets: 下单声音.wav here, 下单.wav
  // there. Only the fallback is a listed sound.
  EXPECT_EQ(files[0], "下单声音.wav");
  EXPECT_EQ(files[10], "反手男.wav");
  EXPECT_EQ(files[11], "反手.wav");
  EXPECT_EQ(files[1], "下单错误.wav");  // a key missing from the file reads empty, then falls back
  EXPECT_EQ(files[4], "警告.wav");
  struct Case { int row; int position; };
  // Row 4 holds 警告.wav, which is listed at position 14, so the stored file wins over the row
  // number. Row 6 holds an unlisted file and gets its own number, 6.
  for (const Case c : {Case{0, 0}, Case{10, 10}, Case{11, 11}, Case{4, 14}, Case{6, 6}}) {
    EXPECT_EQ(choices.SelectedPosition(c.row), c.position) << c.row;
  }
}

TEST_F(OrderSoundPage, SavingStoresTheChosenFilesOfCheckedRowsOnly) {
  dir.write(kFile, R"({"strOrder": "下单声音.wav", "strOrderErr": "下单错误.wav", "strGuaDan": "挂单声音.wav",
      "strTransaction": "成交声音.wav", "strStopLoss": "止损.wav", "strStopProfit": "止盈.wav",
      "strOpenLong": "开多.wav", "strOpenShort": "开空.wav", "strPingLong": "平多.wav", "strPingShort": "平空.wav",
      "strBackLong": "反手男.wav", "strBackShort": "反手.wav", "strWaring": "警告.wav"})");
  OrderSoundChoices choices;
  choices.Load();
  // Starting from the loaded rows means that an unedited row saves its own file again, so any
  // difference found later comes from the edits below.
  auto rows = Shown(choices);
  // Row 5 already holds 止盈.wav; two rows may use the same sound.
  rows[0].comboText = "止盈";
  rows[3].comboText = "反手女";
  rows[5] = {false, "做空"};  // a cleared box keeps the stored value
  rows[7].comboText = "";     // nothing chosen keeps it too
  rows[12].comboText = "做多";
  ASSERT_TRUE(choices.Save(rows));

  const Json::Value stored = Stored();
  // Only three of the five edited rows are expected to change. Rows 5 and 7 are left out because a
  // cleared box and an empty text both keep the old value.
  const std::map<std::string, std::string> changed = {
      {"strOrder", "止盈.wav"}, {"strTransaction", "反手.wav"}, {"strWaring", "做多.wav"}};
  const std::vector<std::string> before = {"下单声音.wav", "下单错误.wav", "挂单声音.wav", "成交声音.wav",
                                           "止损.wav", "止盈.wav", "开多.wav", "开空.wav", "平多.wav",
                                           "平空.wav", "反手男.wav", "反手.wav", "警告.wav"};
  for (size_t k = 0; k < kKeys.size(); ++k) {
    const auto it = changed.find(kKeys[k]);
    EXPECT_EQ(stored[kKeys[k]].asString(), it == changed.end() ? before[k] : it->second) << kKeys[k];
  }
  // A successful save also leaves this marker file in the user's directory; the test without a
  // user checks that it is absent.
  EXPECT_EQ(dir.read("user/u1001/configModify.txt"), "1\n");
}

TEST_F(OrderSoundPage, SavingReadsTheFileAgainAndKeepsWhatChangedMeanwhile) {
  OrderSoundChoices choices;
  choices.Load();
  auto rows = Shown(choices);
  // With the box cleared, Save must take row 2's value from the file. That shows whether it uses
  // the file as it is now or the copy from Load, which held another sound.
  rows[2].checked = false;
  // Another window stores 挂单 after the page was read.
  dir.write(kFile, R"({"strGuaDan": "做空.wav"})");
  ASSERT_TRUE(choices.Save(rows));
  EXPECT_EQ(Stored()["strGuaDan"].asString(), "做空.wav");
  EXPECT_EQ(Stored()["strOrder"].asString(), "下单声音.wav");  // row 0 showed 下单
}

TEST_F(OrderSoundPage, NoUserMeansNothingIsSaved) {
  // Undoes the user that SetUp has just set. Load must still give usable rows, because Shown reads
  // a position for each of them.
  CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
  OrderSoundChoices choices;
  choices.Load();
  EXPECT_FALSE(choices.Save(Shown(choices)));
  EXPECT_FALSE(dir.exists("user/u1001/configModify.txt"));
}

TEST_F(OrderSoundPage, PreviewPlaysTheButtonsOwnFileAsynchronously) {
  auto player = std::make_shared<RecordingPlayer>();
  // The test keeps its own shared pointer, so the recording can still be read after the player is
  // taken out again.
  plat::SetSoundPlayer(player);
  const std::vector<std::string> files = {"下单声音.wav", "下单错误.wav", "挂单声音.wav", "成交声音.wav", "止损.wav",
                                          "止盈.wav",     "开多.wav",     "开空.wav",     "平多.wav",     "平空.wav",
                                          "反手男.wav",   "反手.wav",     "做多.wav",     "做空.wav",     "警告.wav"};
  // Button ids run from 1 to 15. Neither 0 nor 16 may reach the player, which the count of 16
  // calls below confirms.
  EXPECT_FALSE(OrderSoundChoices::Preview(0));
  EXPECT_FALSE(OrderSoundChoices::Preview(16));
  // Playing 12 first puts 反手.wav, entry 11 of the list, at played[0]. The loop then fills
  // played[1] to played[15], so there the index equals the button id.
  EXPECT_TRUE(OrderSoundChoices::Preview(12));
  for (int id = 1; id <= 15; ++id) EXPECT_TRUE(OrderSoundChoices::Preview(id)) << id;
  // Taken out before the ASSERT below, which would leave the test early on failure and keep the
  // recorder installed.
  plat::SetSoundPlayer(nullptr);
  ASSERT_EQ(player->played.size(), 16u);
  EXPECT_EQ(player->played[0], dir.path() + "/resource/sound/反手.wav");
  for (int id = 1; id <= 15; ++id) EXPECT_EQ(player->played[id], dir.path() + "/resource/sound/" + files[id - 1]) << id;
  for (bool a : player->async) EXPECT_TRUE(a);
}
