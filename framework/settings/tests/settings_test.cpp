/*
 * Checks how settings files are found, created with defaults, loaded, saved and kept when a write
 * fails. Most paths come from a file index and the current user id, and a converter object loads
 * the file through a key table into a record. LoadFile ties the converter to that path and record,
 * and SaveData, which takes no arguments, writes the record's present values back. So a load must
 * come before a save, and the record must stay alive until the last save. The tests also cover
 * refused user ids, the order sounds and a strategy's property file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/indicators.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "platform/sound.h"
#include "settings/groups.h"
#include "settings/strategysettings.h"
#include "testing/suite_test.h"
#include "testing/write_faults.h"

namespace fs = std::filesystem;

namespace {

// The id is part of the user paths, so it is set before each test and cleared afterwards to keep
// it out of the next one.
struct SettingsTest : ::testing::Test {
  suitetest::TempInstallDir dir;
  void SetUp() override { CFuturesInstrumentInfo::SetUserId("u1001", "", "", 0, ""); }
  void TearDown() override { CFuturesInstrumentInfo::SetUserId("", "", "", 0, ""); }
};

// Takes the place of the real player and keeps the paths in call order. It reports success, so a
// false from UI_PlayOrderSound means the sound was turned down before it got here.
class RecordingPlayer : public plat::SoundPlayer {
 public:
  std::vector<std::string> played;
  bool PlayFile(const std::string& path, bool async) override {
    EXPECT_TRUE(async);
    played.push_back(path);
    return true;
  }
};

}  // namespace

TEST_F(SettingsTest, NewUserGetsEachGroupFileWithTheTableDefaults) {
  // The record lives inside the lambda and is thrown away; only the file that the load leaves
  // behind is compared.
  struct Case { int index; std::function<bool(const std::string&)> load; std::string content; };
  // Numbers are stored as texts, doubles with six decimals, and the members are in alphabetical
  // order. In the case of index 7 the record starts at 5 but the file gets "0": the defaults come
  // from the key table, not from the record.
  const Case cases[] = {
      {1, [](const std::string& p) { MarketPlaybackSetting r; MarketSetFileToJson f; return f.LoadFile(MarketPlaybackKeyTable, p, &r); },
       R"({"dEndTime":"0.000000","dStartTime":"0.000000","nSpeed":"1","strCode":""})"},
      {0, [](const std::string& p) { SelectedContractSetting r; CSelectedContractFileToJson f; return f.LoadFile(SelectedContractKeyTable, p, &r); },
       R"({"strCode":"","strName":""})"},
      {7, [](const std::string& p) { int r = 5; CCapitalManageFileToJson f; return f.LoadFile(CapitalManageKeyTable, p, &r); },
       R"({"nPlaybackInitCapital":"0"})"},
      {19, [](const std::string& p) { std::string r; CCycleFileToJson f; return f.LoadFile(CustomCycleKeyTable, p, &r); },
       R"({"strCycle":""})"},
  };
  for (const auto& c : cases) {
    const std::string path = UI_GetUserSettingFile(c.index);
    // The load must be what creates the file, so it may not be there yet.
    EXPECT_FALSE(dir.exists(path));
    EXPECT_TRUE(c.load(path)) << path;
    EXPECT_EQ(dir.read(path), c.content + "\n") << path;
  }
  EXPECT_EQ(UI_GetUserSettingFile(2), "user/u1001/SetOrderSound.json");

  OrderSoundSetting sound;
  CSetOrderSoundFileToJson soundFile;
  ASSERT_TRUE(soundFile.LoadFile(OrderSoundKeyTable, UI_GetUserSettingFile(2), &sound));
  EXPECT_EQ(sound.strOrder, "下单.wav");
  EXPECT_EQ(sound.strWaring, "警告.wav");
  // UTF-8 in the file, not escapes.
  EXPECT_NE(dir.read("user/u1001/SetOrderSound.json").find("\"strBackLong\":\"反手男.wav\""), std::string::npos);
}

// Separates two kinds of gap: a key missing from a readable object gives an empty or zero value,
// while a file that is no JSON object gives the defaults of the table.
TEST_F(SettingsTest, MissingKeysEmptyObjectsAndBrokenFiles) {
  const std::string path = UI_GetUserSettingFile(2);
  dir.write(path, R"({"strOrder":"a.wav","strOther":"x"})");
  OrderSoundSetting sound;
  CSetOrderSoundFileToJson file;
  ASSERT_TRUE(file.LoadFile(OrderSoundKeyTable, path, &sound));
  EXPECT_EQ(sound.strOrder, "a.wav");
  EXPECT_EQ(sound.strWaring, "");  // a missing key is empty, not its default
  ASSERT_TRUE(file.SaveData());
  const std::string saved = dir.read(path);
  EXPECT_EQ(saved.find("strOther"), std::string::npos);  // unknown members are dropped on save
  EXPECT_NE(saved.find("\"strWaring\":\"\""), std::string::npos);

  const std::string market = UI_GetUserSettingFile(1);
  // Besides empty and cut-off text there are valid JSON values that are not objects, and 1500 open
  // brackets, a nesting that must end as a failed parse and not exhaust the stack.
  for (const std::string& text : {std::string("{}"), std::string(""), std::string("{ broken"), std::string("[1,2]"),
                                 std::string("42"), "{\"nSpeed\":" + std::string(1500, '[')}) {
    dir.write(market, text);
    MarketPlaybackSetting r;
    MarketSetFileToJson f;
    EXPECT_TRUE(f.LoadFile(MarketPlaybackKeyTable, market, &r)) << text;
    // "{}" is a readable object without nSpeed, hence 0; the other texts fall back to the table's
    // "1".
    if (text == "{}") {
      EXPECT_EQ(r.nSpeed, 0);
    } else {
      EXPECT_EQ(r.nSpeed, 1) << text;  // the table's default
    }
    EXPECT_EQ(dir.read(market), text) << "a load never rewrites the file";
    // A save works even when the load found a broken file: it writes the complete object, with
    // speed 0 after "{}" and 1 after the others.
    r.strCode = "rb2505";
    ASSERT_TRUE(f.SaveData());
    EXPECT_EQ(dir.read(market), std::string(R"({"dEndTime":"0.000000","dStartTime":"0.000000","nSpeed":")") +
                                    (text == "{}" ? "0" : "1") + R"(","strCode":"rb2505"})" + "\n");
  }
}

TEST_F(SettingsTest, ValuesRoundTripWithChineseQuotesAndFractions) {
  const std::string path = UI_GetUserSettingFile(1);
  {
    MarketPlaybackSetting r;
    MarketSetFileToJson f;
    ASSERT_TRUE(f.LoadFile(MarketPlaybackKeyTable, path, &r));
    // The quote and the backslash must be escaped in the file and come back as single characters.
    r.strCode = "螺纹钢\"主力\\连续";
    // A quarter is exact in binary and fits the six decimals of the file, so 1741915805.250000
    // reads back as the same number.
    r.dStartTime = 1741915805.25;
    r.nSpeed = 8;
    ASSERT_TRUE(f.SaveData());
  }
  // A fresh record and converter, so the values can only come from the file.
  MarketPlaybackSetting r;
  MarketSetFileToJson f;
  ASSERT_TRUE(f.LoadFile(MarketPlaybackKeyTable, path, &r));
  EXPECT_EQ(r.strCode, "螺纹钢\"主力\\连续");
  EXPECT_DOUBLE_EQ(r.dStartTime, 1741915805.25);
  EXPECT_EQ(r.nSpeed, 8);
  // An older file with GBK text reads as the same UTF-8.
  dir.write(path, "{\"strCode\":\"\xC2\xDD\xCE\xC6\"}");
  ASSERT_TRUE(f.LoadFile(MarketPlaybackKeyTable, path, &r));
  EXPECT_EQ(r.strCode, "螺纹");
}

TEST_F(SettingsTest, WriteFailuresAreReportedAndKeepThePreviousFile) {
  const std::string path = UI_GetUserSettingFile(7);
  int capital = 0;
  CCapitalManageFileToJson f;
  ASSERT_TRUE(f.LoadFile(CapitalManageKeyTable, path, &capital));
  // Changed after the load: SaveData reads the record through the pointer given to LoadFile, so no
  // second load is needed.
  capital = 500000;
  ASSERT_TRUE(f.SaveData());
  const std::string before = dir.read(path);

  capital = 900000;
  // Each failed save must leave the old file in place; the run ends with one that succeeds, which
  // is why the text differs from before.
  suitetest::RunWriteFaults({[&] { return f.SaveData(); }, {dir / path}});
  EXPECT_NE(dir.read(path), before);

  // A user folder that cannot be made.
  CFuturesInstrumentInfo::SetUserId("u2", "", "", 0, "");
  // A plain file of that name blocks the folder, so the defaults cannot be written and the load
  // reports false.
  dir.write("user/u2", "a file where the folder should be");
  int other = 0;
  CCapitalManageFileToJson g;
  EXPECT_FALSE(g.LoadFile(CapitalManageKeyTable, UI_GetUserSettingFile(7), &other));

  // A settings path that cannot be read (a folder): defaults, false, left as it is.
  CFuturesInstrumentInfo::SetUserId("u3", "", "", 0, "");
  fs::create_directories(dir / "user/u3/CapitalManage.json");
  // A value other than the default, to show that the failed load still sets the record: 7 becomes
  // 0.
  other = 7;
  EXPECT_FALSE(g.LoadFile(CapitalManageKeyTable, UI_GetUserSettingFile(7), &other));
  EXPECT_EQ(other, 0);
  EXPECT_TRUE(g.Map().empty());
  EXPECT_TRUE(fs::is_directory(dir / "user/u3/CapitalManage.json"));
}

// The indexes tested at the edges are 24, the last with a name, and 25 and -1, which give an empty
// path. Ids that are empty, dots or contain either kind of slash are refused the same way.
TEST_F(SettingsTest, UserPathsRefuseUnsafeIds) {
  EXPECT_EQ(UI_GetAutoTradeGlobalConfigFile(), "system/user/u1001/AutoTradeGlobalConfig.json");
  EXPECT_EQ(UI_GetUserSettingFile(24), "user/u1001/PolicySort.json");
  EXPECT_EQ(UI_GetUserSettingFile(25), "");
  EXPECT_EQ(UI_GetUserSettingFile(-1), "");
  for (const std::string id : {"", "..", ".", "a/b", "..\\x"}) {
    EXPECT_EQ(UI_GetUserSettingFileOf(id, 0), "") << id;
    EXPECT_EQ(UI_GetAutoTradeGlobalConfigFileOf(id), "") << id;
  }
}

TEST_F(SettingsTest, SoundsPlayThroughThePlatformPlayer) {
  // Shared ownership keeps the recorder alive after the player is unset, so its list can still be
  // read.
  auto player = std::make_shared<RecordingPlayer>();
  plat::SetSoundPlayer(player);
  OrderSoundSetting sound;
  CSetOrderSoundFileToJson f;
  ASSERT_TRUE(f.LoadFile(OrderSoundKeyTable, UI_GetUserSettingFile(2), &sound));
  EXPECT_TRUE(UI_PlayOrderSound(sound, 3));
  UI_PlayBlockedSound();
  // A sound name that climbs out of the sound folder is refused, as are an empty name and the
  // number 13.
  sound.strWaring = "../../etc/x.wav";
  EXPECT_FALSE(UI_PlayOrderSound(sound, 12));
  sound.strWaring = "";
  EXPECT_FALSE(UI_PlayOrderSound(sound, 12));
  EXPECT_FALSE(UI_PlayOrderSound(sound, 13));
  plat::SetSoundPlayer(nullptr);
  // Exactly two entries, in call order: the three refused calls never reached the player.
  EXPECT_EQ(player->played, (std::vector<std::string>{dir.path() + "/resource/sound/成交声音.wav",
                                                       dir.path() + "/resource/sound/Blocked.wav"}));
}

TEST_F(SettingsTest, AutoTradeDefaultsFile) {
  const std::string path = UI_GetAutoTradeGlobalConfigFile();
  AutoTradeParam r;
  // The constructor value, checked first so that the 0 after the load is seen to come from the
  // table.
  EXPECT_EQ(r.emBuyType, 5);
  CAutoTradeFileToJson f;
  ASSERT_TRUE(f.LoadFile(AutoTradeKeyTable, path, &r));
  // The table's "0" defaults replace the constructor values.
  EXPECT_EQ(r.emBuyType, 0);
  EXPECT_EQ(r.nMaxPosition, 0);
  EXPECT_EQ(f.Map().size(), 34u);
  for (const auto& [key, entry] : f.Map()) {
    // dAddPrice is the one entry stored as a double, hence its six decimals; the other 33 are "0".
    EXPECT_EQ(entry.value, key == "dAddPrice" ? "0.000000" : "0") << key;
  }
  // Above 2147483647, the largest signed 32-bit value, so a narrower type on the way would change
  // it.
  r.startTime = 3000000000LL;  // past 2038: kept whole
  r.isCloseEveryDay = true;
  r.sellTime = 1741932000;
  r.nMaxPosition = 12;
  r.dAddPrice = 1.5;
  ASSERT_TRUE(f.SaveData());
  AutoTradeParam back;
  CAutoTradeFileToJson g;
  ASSERT_TRUE(g.LoadFile(AutoTradeKeyTable, path, &back));
  EXPECT_EQ(back.startTime, 3000000000LL);
  EXPECT_TRUE(back.isCloseEveryDay);
  EXPECT_EQ(back.sellTime, 1741932000);
  EXPECT_EQ(back.nMaxPosition, 12);
  EXPECT_DOUBLE_EQ(back.dAddPrice, 1.5);
  // A fraction in a whole-number field is cut, not rounded: "2.7" gives 2.
  dir.write(path, R"({"addJump":"2.7"})");
  ASSERT_TRUE(g.LoadFile(AutoTradeKeyTable, path, &back));
  EXPECT_EQ(back.addJump, 2);
}

TEST_F(SettingsTest, StrategyPropertyFile) {
  // The extension is replaced by .json, and a name without one gets it added. The dot in the
  // folder "a.b" does not count as an extension.
  const std::string path = File_ModulePropertyFile("system/user/u1001/formula/MaCross.so");
  EXPECT_EQ(path, "system/user/u1001/formula/MaCross.json");
  EXPECT_EQ(File_ModulePropertyFile("a.b/NoExt"), "a.b/NoExt.json");
  PreviewKlineCfg cfg;
  EXPECT_EQ(cfg.nCycle, 1);
  CPreviewKlineFileToJson f;
  // There is no file yet, so the load creates it, folders included, and the table's zeros replace
  // the constructor's nCycle of 1.
  ASSERT_TRUE(f.LoadFile(PreviewKlineKeyTable, path, &cfg));
  EXPECT_EQ(cfg.nCycle, 0);
  EXPECT_EQ(cfg.emCycleType, 0);
  EXPECT_EQ(cfg.dInitMoney, 0.0);
  EXPECT_NE(dir.read(path).find("\"dInitMoney\":\"0.000000\""), std::string::npos);
  cfg.strParam = "5/10/2.5";
  cfg.ttStartTime = 4102444800LL;
  ASSERT_TRUE(f.SaveData());
  PreviewKlineCfg back;
  CPreviewKlineFileToJson g;
  ASSERT_TRUE(g.LoadFile(PreviewKlineKeyTable, path, &back));
  // The text is split at the slashes and each piece read as a number; an empty text gives no
  // numbers, not a single zero.
  EXPECT_EQ(PreviewKline_ParseParams(back.strParam), (std::vector<double>{5, 10, 2.5}));
  EXPECT_EQ(back.ttStartTime, 4102444800LL);
  EXPECT_TRUE(PreviewKline_ParseParams("").empty());
  // Names with values as far as both lists go; none unless the file has both.
  using Named = std::vector<std::pair<std::string, std::string>>;
  PreviewKlineCfg named;
  // Three names against two values: EXTRA has no value and is left out. The values stay texts
  // here.
  named.strParamName = "SHORT1/LONG1/EXTRA";
  named.strParam = "7/10";
  EXPECT_EQ(PreviewKline_NamedParams(named), (Named{{"SHORT1", "7"}, {"LONG1", "10"}}));
  named.strParamName.clear();
  EXPECT_TRUE(PreviewKline_NamedParams(named).empty());
}
