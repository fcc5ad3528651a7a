// The main window's settings files of the alert engine and the order sounds:
// Warn_Set.json and Radar_Set.json between the files and a recording engine,
// SetOrderSound.json made with its defaults.
#include <gtest/gtest.h>

#include <json/value.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "settings/alert_engine.h"
#include "shell/settings_files.h"
#include "testing/suite_test.h"
#include "testing/write_faults.h"

namespace {

using CFI = CFuturesInstrumentInfo;

// Keeps what it is given, as the default engine does, and records each call.
class RecordingEngine : public KeptAlertSettings {
 public:
  // The calls in their order. Tests compare the whole list, so an extra call, a missing one or a
  // changed order fails as much as a wrong value.
  std::vector<std::string> calls;
  bool AddWarnCode(const std::string& code, const WarnCodeSetting& setting) override {
    calls.push_back("AddWarnCode " + code);
    return KeptAlertSettings::AddWarnCode(code, setting);
  }
  // One line a call: its codes, or their count past a few.
  std::size_t AddWarnCodes(const WarnCodeMap& alerts) override {
    std::string line = "AddWarnCodes";
    if (alerts.size() <= 4) {
      for (const auto& [code, setting] : alerts) line += " " + code;
    } else {
      line += " " + std::to_string(alerts.size()) + " alerts";
    }
    calls.push_back(line);
    return KeptAlertSettings::AddWarnCodes(alerts);
  }
  void Radar_SetSetting(const RadarSetting& setting) override {
    calls.push_back("Radar_SetSetting");
    KeptAlertSettings::Radar_SetSetting(setting);
  }
  void SetRadarEnabled(bool on) override {
    calls.push_back(std::string("SetRadarEnabled ") + (on ? "1" : "0"));
    KeptAlertSettings::SetRadarEnabled(on);
  }
};

// Gives each test its own installation, the user u7, two known contracts and a recording engine in
// place of the installed one. Load and save functions take no engine argument; they work on the
// installed engine, which the tests fill and read directly.
class SettingsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    CFI::Reset();
    File_Init(&File_TerminalDataFiles());
    CFI::SetUserId("u7", "", "", 0, "");
    // The contract names in the tests are made from this entry: "othername" plus the digits of the
    // code, so rb2505 is 螺纹钢2505. The file must be there before the goods are read below.
    install.write("update/Instrument.json", R"json({
      "SHFE": {"name": "上海商品", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505", "rb2510"],
               "minchange": "1", "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}
    })json");
    CFI::GetAndResolveGoods();
    CFI::CalGoodsAndExchangeData();
    CFI::SetGoodsReady(true);
    // Makes the user's folder, so that a save has a place to write to.
    install.write("user/u7/.keep", "");
    auto owned = std::make_unique<RecordingEngine>();
    // The plain pointer is taken before ownership moves to the installed engine. It is good only
    // while that engine stays installed.
    engine = owned.get();
    previous = AlertEngine_Install(std::move(owned));
  }
  void TearDown() override {
    AlertEngine_Install(std::move(previous));
    // Done after every test, also one that an ASSERT ended early, so that an injected write
    // failure does not reach the next test.
    plat::InjectWriteFailureAfter(-1);
    CFI::SetUserId("", "", "", 0, "");
    CFI::Reset();
  }

  // Has the sizes the loader accepts: 15 switches, 5 numbers, 4 other settings and 4 ranges. Zeros
  // and ones are mixed unevenly, so that a reversed or shifted order is noticed.
  static RadarSetting SampleRadar() {
    RadarSetting r;
    r.vecSwitch = {1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    r.vecData = {3, 5, 2, 10, 1};
    r.vecOtherSet = {0, 1, 1, 0};
    r.vecMonitorRange = {0, 0, 0, 1};
    r.strMarker = "上海商品";
    // Pairs of name and code. The file keeps the codes alone, so these names must be the ones
    // SetUp's contract entry gives, or the setting would not compare equal after reading back.
    r.vecSelfBreed = {{"螺纹钢2505", "rb2505"}, {"螺纹钢2510", "rb2510"}};
    return r;
  }

  Json::Value ReadJson(const std::string& relative) const {
    Json::Value root;
    // EXPECT and not ASSERT, as ASSERT cannot be used in a function that returns a value; after a
    // failure the test goes on with whatever root holds.
    EXPECT_TRUE(Json_ReadFile(install / relative, root)) << relative;
    return root;
  }

  suitetest::TempInstallDir install;
  RecordingEngine* engine = nullptr;
  std::unique_ptr<AlertEngine> previous;
};

}  // namespace

TEST_F(SettingsFiles, AnAlertWithOnlyItsUpperPriceIsElevenEmptyFieldsAndThreeZerosAndReadsBack) {
  WarnCodeSetting alert;
  alert.strCode = "rb2505";
  alert.strUpPrice1 = "3450";
  alert.strRemark = "突破";
  alert.strSetTime = "2026-12-27 09:30:00";
  engine->AddWarnCode("rb2505", alert);
  ASSERT_TRUE(SaveWarnSettings());

  const Json::Value root = ReadJson("user/u7/Warn_Set.json");
  ASSERT_TRUE(root["data"].isArray());
  ASSERT_EQ(root["data"].size(), 1u);
  // code, price, eleven empty fields (twelve slashes), the two flags and the mode, remark, time.
  EXPECT_EQ(root["data"][0].asString(), "rb2505/3450" + std::string(12, '/') + "0/0/0/突破/2026-12-27 09:30:00");

  auto fresh = std::make_unique<RecordingEngine>();
  RecordingEngine& reader = *fresh;
  // The engine handed back is dropped here, and SetUp's recorder goes with it. From this line on
  // `reader` must be used instead of `engine`.
  AlertEngine_Install(std::move(fresh));
  ASSERT_TRUE(LoadWarnSettings());
  WarnCodeMap loaded;
  reader.CopyWarnCodes(loaded);
  ASSERT_EQ(loaded.size(), 1u);
  // Compares the whole setting, so the fields left empty must come back empty and not as "0" or
  // another default.
  EXPECT_EQ(loaded["rb2505"], alert);
}

TEST_F(SettingsFiles, AlertTextsAreReadFieldByFieldAndBadOnesSkipped) {
  // Fields: code, 12 conditions, limit up, limit down, mode, remark, time.
  const std::string full = "rb2510/1/2/3/4/5/6/7/8/9/10/11/12/1/0/1/备注/2026-01-02 03:04:05";
  // Two of the five entries are taken. The first has 4 fields instead of at least 18, the third
  // has an empty code and the last is a number, not a text.
  install.write("user/u7/Warn_Set.json", R"({"data": [
      "ag2506/1/2/3",
      ")" + full + R"(",
      "/1/2/3/4/5/6/7/8/9/10/11/12/1/1/1/no code/2026-01-02 03:04:05",
      "rb2505/1/2/3/4/5/6/7/8/9/10/11/12/7/-2/0/a/b/c/2026-01-02 03:04:05",
      42]})");
  ASSERT_TRUE(LoadWarnSettings());
  // One call holds both alerts, and rb2505 comes first although the file has it second: the map is
  // ordered by code.
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"AddWarnCodes rb2505 rb2510"}));

  WarnCodeMap loaded;
  engine->CopyWarnCodes(loaded);
  const WarnCodeSetting& a = loaded["rb2510"];
  EXPECT_EQ((std::vector<std::string>{a.strUpPrice1, a.strLowPrice1, a.strUpPrice2, a.strLowPrice2, a.strRiseRate,
                                      a.strFallRate, a.strCurHand, a.strVolume, a.strHoldUp, a.strHoldLow,
                                      a.strFastRise, a.strFastFall}),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
  EXPECT_TRUE(a.bLimitUp);
  EXPECT_FALSE(a.bLimitDown);
  EXPECT_EQ(a.nMode, 1);
  EXPECT_EQ(a.strRemark, "备注");
  EXPECT_EQ(a.strSetTime, "2026-01-02 03:04:05");

  // A remark holding "/" is whole again and the time is the last field;
  // flags are "not zero".
  const WarnCodeSetting& b = loaded["rb2505"];
  // This entry splits into 20 fields, two more than the usual 18. The first 16 are fixed and the
  // last is the time, so the three between them, a, b and c, are joined again with "/".
  EXPECT_EQ(b.strRemark, "a/b/c");
  EXPECT_EQ(b.strSetTime, "2026-01-02 03:04:05");
  EXPECT_TRUE(b.bLimitUp);
  EXPECT_TRUE(b.bLimitDown);
  EXPECT_EQ(b.nMode, 0);

  // ... and it is written back as it was read.
  ASSERT_TRUE(SaveWarnSettings());
  const Json::Value saved = ReadJson("user/u7/Warn_Set.json");
  ASSERT_EQ(saved["data"].size(), 2u);
  // The flags 7 and -2 were kept as plain true and are therefore written as 1 and 1; the other
  // fields are unchanged.
  EXPECT_EQ(saved["data"][0].asString(), "rb2505/1/2/3/4/5/6/7/8/9/10/11/12/1/1/0/a/b/c/2026-01-02 03:04:05");
  EXPECT_EQ(saved["data"][1].asString(), full);
}

TEST_F(SettingsFiles, SixtyThousandAlertsAreOneHandOverOfTheFirstTwoThousandAndOneLogLine) {
  const std::string savedLog = File_GetLogFilePath();
  // The log goes to a file of its own in the temporary installation, so that its lines can be
  // counted below.
  File_SetLogFilePath("system/error/formula.txt");
  // Codes from c59999 down to c00000: the file's first 2,000 are c59999 .. c58000.
  std::string text = R"({"data": [)";
  char code[16];
  // Counting down sets the order of the file against the order of the map. A limit applied after
  // sorting by code would keep c00000 to c01999 and fail the checks below.
  for (int i = 59999; i >= 0; --i) {
    std::snprintf(code, sizeof code, "c%05d", i);
    // Gives a full entry of 18 fields: the code, "1" as the upper price, 15 empty fields (11
    // conditions, two flags, mode and remark) and "t" as the time.
    text += std::string(i == 59999 ? "" : ",") + "\"" + code + "/1" + std::string(15, '/') + "/t\"";
  }
  text += "]}";
  install.write("user/u7/Warn_Set.json", text);

  ASSERT_TRUE(LoadWarnSettings());
  // Put back before the checks that follow, as a failing ASSERT there would leave the test with
  // the log still redirected.
  File_SetLogFilePath(savedLog);
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"AddWarnCodes 2000 alerts"}));
  WarnCodeMap loaded;
  engine->CopyWarnCodes(loaded);
  ASSERT_EQ(loaded.size(), 2000u);
  EXPECT_EQ(loaded.begin()->first, "c58000");
  EXPECT_EQ(loaded.rbegin()->first, "c59999");
  EXPECT_EQ(loaded.begin()->second.strUpPrice1, "1");

  const std::string log = install.read("system/error/formula.txt");
  std::size_t lines = 0;
  // Counts the loader's tag through the whole log; going on from at + 1 keeps the search from
  // finding the same place again.
  for (std::size_t at = log.find("<LoadWarnSettings>"); at != std::string::npos;
       at = log.find("<LoadWarnSettings>", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << log.substr(0, 2000);
  // 60000 entries less the 2000 kept are 58000, told in one line instead of one line for each
  // entry.
  EXPECT_NE(log.find("58000 alerts beyond the 2000 kept"), std::string::npos) << log.substr(0, 2000);
}

TEST_F(SettingsFiles, RadarSettingsAreTextsAndReadBackWithTheContractNames) {
  RadarSetting radar = SampleRadar();
  engine->Radar_SetSetting(radar);
  engine->SetRadarEnabled(false);
  ASSERT_TRUE(SaveRadarSettings());

  const Json::Value root = ReadJson("user/u7/Radar_Set.json");
  EXPECT_EQ(root["radarSwitch"].asString(), "101100000000000");
  // Every number is followed by a "/", the last one too, and so is every code in selfBreed below.
  // The loader drops the empty piece this leaves at the end.
  EXPECT_EQ(root["radarData"].asString(), "3/5/2/10/1/");
  EXPECT_EQ(root["otherSet"].asString(), "0110");
  EXPECT_EQ(root["monitorRange"].asString(), "0001");
  EXPECT_EQ(root["marker"].asString(), "上海商品");
  EXPECT_EQ(root["selfBreed"].asString(), "rb2505/rb2510/");
  EXPECT_EQ(root["radarEnable"].asString(), "0");

  // Read into a fresh engine: the names come from the contract information,
  // and the switch is the file's, after the settings switched it on.
  install.write("user/u7/Radar_Set.json", R"({"radarSwitch": "101100000000000", "radarData": "3/5/2/10/1/",
      "otherSet": "0110", "monitorRange": "0001", "marker": "上海商品", "selfBreed": "rb2505/rb2510/",
      "radarEnable": "0"})");
  auto fresh = std::make_unique<RecordingEngine>();
  RecordingEngine& reader = *fresh;
  AlertEngine_Install(std::move(fresh));
  ASSERT_TRUE(LoadRadarSettings());
  // The order matters: handing over the settings switches the radar on, so the file's "0" has to
  // be applied after it or it would be lost.
  EXPECT_EQ(reader.calls, (std::vector<std::string>{"Radar_SetSetting", "SetRadarEnabled 0"}));
  RadarSetting loaded;
  reader.Radar_GetSetting(loaded);
  EXPECT_EQ(loaded, radar);
  EXPECT_FALSE(reader.IsRadarEnabled());
}

TEST_F(SettingsFiles, RadarDigitsAreOneUnlessZeroAndEmptyPiecesAreDropped) {
  install.write("user/u7/Radar_Set.json", R"({"radarSwitch": "0x9000000000000", "radarData": "/7//8/9/10/11",
      "otherSet": "0000", "monitorRange": "1a00", "marker": "", "selfBreed": "/rb2505//", "radarEnable": "2"})");
  ASSERT_TRUE(LoadRadarSettings());
  RadarSetting loaded;
  engine->Radar_GetSetting(loaded);
  // Any character but '0' counts as one: "0x9" followed by twelve zeros gives 0, 1, 1 and twelve
  // zeros, which are the 15 switches required.
  EXPECT_EQ(loaded.vecSwitch, (std::vector<int>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The empty pieces before 7 and between 7 and 8 are dropped before the count is checked, so five
  // numbers remain and the file is accepted.
  EXPECT_EQ(loaded.vecData, (std::vector<int>{7, 8, 9, 10, 11}));
  EXPECT_EQ(loaded.vecMonitorRange, (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(loaded.vecSelfBreed, (std::vector<std::pair<std::string, std::string>>{{"螺纹钢2505", "rb2505"}}));
  EXPECT_TRUE(engine->IsRadarEnabled());
}

TEST_F(SettingsFiles, BadFilesAndWrongRadarSizesLeaveTheEngineAsItWas) {
  WarnCodeSetting kept;
  kept.strCode = "rb2510";
  kept.strFallRate = "2";
  engine->AddWarnCode("rb2510", kept);
  const RadarSetting radar = SampleRadar();
  engine->Radar_SetSetting(radar);
  // Switched on because the radar texts with a wrong size all carry "radarEnable": "0": a file
  // taken in part would show as a radar switched off.
  engine->SetRadarEnabled(true);
  // Forgets the calls made while preparing, so that whatever is recorded afterwards comes from the
  // loads.
  engine->calls.clear();

  // The rest of a valid radar file without its opening brace and switches. The cases put a switch
  // text of 14 or 16 digits before it, so that the length is the one thing wrong.
  const std::string good = R"("radarData": "3/5/2/10/1/", "otherSet": "0110", "monitorRange": "0001",
      "marker": "", "selfBreed": "", "radarEnable": "0")";
  // No value means that the file does not exist; an empty text means a file without content.
  struct Case { const char* what; std::optional<std::string> warn, radar; };
  const Case cases[] = {
      {"missing files", std::nullopt, std::nullopt},
      {"empty files", "", ""},
      {"not JSON", "{ broken", "{ broken"},
      {"not objects", "[1,2]", "[1,2]"},
      {"14 switches", std::nullopt, R"({"radarSwitch": "10110000000000", )" + good + "}"},
      {"16 switches", std::nullopt, R"({"radarSwitch": "1011000000000000", )" + good + "}"},
      {"4 numbers", std::nullopt, R"({"radarSwitch": "101100000000000", "radarData": "3/5/2/10",
          "otherSet": "0110", "monitorRange": "0001", "radarEnable": "0"})"},
      {"3 other settings", std::nullopt, R"({"radarSwitch": "101100000000000", "radarData": "3/5/2/10/1/",
          "otherSet": "011", "monitorRange": "0001", "radarEnable": "0"})"},
      {"5 ranges", std::nullopt, R"({"radarSwitch": "101100000000000", "radarData": "3/5/2/10/1/",
          "otherSet": "0110", "monitorRange": "00010", "radarEnable": "0"})"},
  };
  for (const Case& c : cases) {
    // The previous case's files must go first, or a case without a file would read them. The
    // result is not checked, since there may be nothing to remove.
    std::remove((install / "user/u7/Warn_Set.json").c_str());
    std::remove((install / "user/u7/Radar_Set.json").c_str());
    if (c.warn) install.write("user/u7/Warn_Set.json", *c.warn);
    if (c.radar) install.write("user/u7/Radar_Set.json", *c.radar);
    EXPECT_FALSE(LoadWarnSettings()) << c.what;
    EXPECT_FALSE(LoadRadarSettings()) << c.what;
    // Stricter than comparing values: a loader that handed over the same settings again, or a part
    // of them, is noticed as well.
    EXPECT_TRUE(engine->calls.empty()) << c.what;
    WarnCodeMap alerts;
    engine->CopyWarnCodes(alerts);
    EXPECT_EQ(alerts, (WarnCodeMap{{"rb2510", kept}})) << c.what;
    RadarSetting now;
    engine->Radar_GetSetting(now);
    EXPECT_EQ(now, radar) << c.what;
    EXPECT_TRUE(engine->IsRadarEnabled()) << c.what;
  }
}

TEST_F(SettingsFiles, AnInterruptedSaveKeepsTheOldFileWhole) {
  WarnCodeSetting alert;
  alert.strCode = "rb2505";
  alert.strUpPrice1 = "3450";
  engine->AddWarnCode("rb2505", alert);
  engine->Radar_SetSetting(SampleRadar());
  ASSERT_TRUE(SaveWarnSettings());
  ASSERT_TRUE(SaveRadarSettings());

  // A second alert under a new code, so the new file can be told from the old one by "rb2510".
  alert.strCode = "rb2510";
  engine->AddWarnCode("rb2510", alert);
  RadarSetting changed = SampleRadar();
  changed.strMarker = "大连商品";
  engine->Radar_SetSetting(changed);
  // Fail the writes after 0, 1, 2, ... bytes: each file is the old one or the new one, never a part.
  suitetest::RunWriteFaults({[] {
                               // Both saves run before their results are joined. Written as one &&
                               // expression, a failed first save would skip the second, and the
                               // radar file would not meet that fault.
                               const bool warnSaved = SaveWarnSettings();
                               const bool radarSaved = SaveRadarSettings();
                               return warnSaved && radarSaved;
                             },
                             {install / "user/u7/Warn_Set.json", install / "user/u7/Radar_Set.json"}});
  // After the faults the changed values are in both files, so the run ended with a complete save
  // and not just with the old files preserved.
  EXPECT_NE(install.read("user/u7/Warn_Set.json").find("rb2510/3450"), std::string::npos);
  EXPECT_NE(install.read("user/u7/Radar_Set.json").find("大连商品"), std::string::npos);
}

TEST_F(SettingsFiles, TheOrderSoundFileIsMadeWithItsDefaultsAndAnExistingOneIsLeftAsItIs) {
  ASSERT_FALSE(install.exists("user/u7/SetOrderSound.json"));
  ASSERT_TRUE(EnsureOrderSoundFile());
  const Json::Value root = ReadJson("user/u7/SetOrderSound.json");
  const std::vector<std::pair<const char*, const char*>> defaults = {
      {"strOrder", "下单.wav"},       {"strOrderErr", "下单错误.wav"},   {"strGuaDan", "挂单声音.wav"},
      {"strTransaction", "成交声音.wav"}, {"strStopLoss", "止损.wav"},     {"strStopProfit", "止盈.wav"},
      {"strOpenLong", "开多.wav"},     {"strOpenShort", "开空.wav"},      {"strPingLong", "平多.wav"},
      {"strPingShort", "平空.wav"},    {"strBackLong", "反手男.wav"},     {"strBackShort", "反手.wav"},
      {"strWaring", "警告.wav"}};
  // The count catches an extra key and the loop a missing one, which reads as an empty text and so
  // differs from its file name.
  EXPECT_EQ(root.size(), defaults.size());
  for (const auto& [key, name] : defaults) EXPECT_EQ(root[key].asString(), name) << key;

  // Holds one key of the thirteen: the others must not be filled in. The text is compared as it
  // stands, so writing the same content in another layout would fail too.
  install.write("user/u7/SetOrderSound.json", R"({"strOrder": "mine.wav"})");
  ASSERT_TRUE(EnsureOrderSoundFile());
  EXPECT_EQ(install.read("user/u7/SetOrderSound.json"), R"({"strOrder": "mine.wav"})");
}
