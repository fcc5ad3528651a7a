// The remembered replay settings: the line's fields as the window gets them
// back, and the file as written and read (a throw-away folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <sstream>

#include "testing/suite_test.h"
#include "foundation/log.h"
#include "tickreel/logic/replay_policies.h"
#include "tickreel/logic/replay_settings.h"

namespace {

// The tests check that saved replay settings and strategy records survive being written and read,
// and that damaged input gives defaults or no model. Replay_ParseSettings is tried on bare lines
// against a fixed time, then the settings file is written, read and spoiled in a temporary folder.
// Strategy records are checked first as text, through Replay_PolicyRecord and
// Replay_ParsePolicyRecord, and then inside their file. Log checks point the log path at a file of
// their own and reset it at the end, because that path outlasts a single call.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ReplaySettings : ::testing::Test {
  // Fixes the zone for the whole process, so local dates do not depend on the machine; tzset makes
  // the C library take up the new value.
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
  const std::int64_t now = 1741330800;  // 2025-03-07 15:00 Beijing time
};

TEST_F(ReplaySettings, ALineGivesBackItsFields) {
  // The fields are capital, start, end, cycle count, cycle unit and speed, so "5/0" is count 5 of
  // unit 0. The speed 150 is brought down to 100, as -20 below is raised to 0.
  const ReplaySavedSettings s = Replay_ParseSettings("500000/1709222400/1711814400/5/0/150", now);
  EXPECT_TRUE(s.applied);
  EXPECT_EQ(s.capital, 500000);
  // Both optionals have to hold a value before they are dereferenced below.
  ASSERT_TRUE(s.start && s.end);
  EXPECT_EQ(*s.start, 1709222400);  // 2024-03-01 00:00
  EXPECT_EQ(*s.end, 1711814400);    // 2024-03-31 00:00
  EXPECT_EQ(s.cycleUnit, 0);
  EXPECT_EQ(s.cycleCount, 5);  // kept, not put back to the unit's first value
  EXPECT_EQ(s.speed, 100);
  struct Case {
    const char* line;
    bool applied, dates;
    int speed;
  } cases[] = {
      {"500000/1709222400/1711814400/5/0/-20", true, true, 0},
      {"500000/1709222400/1711814400/5/0/100", true, true, 100},
      {"500000/1709222400/1741417200/5/0/80", true, false, 80},    // end tomorrow: pickers kept
      {"500000/1741330800/1741330800/5/0/80", true, true, 80},     // end = now
      {"500000/1711814400/1709222400/5/0/80", true, false, 80},    // start after end
      {"500000/0/1709222400/5/0/80", true, false, 80},             // no start
      {"500000/1709222400/1711814400.7/5/0/80", true, true, 80},   // seconds cut
      {"500000/1709222400/1711814400/5/0", false, false, 0},       // five fields: kept, not applied
      {"500000/1709222400/1711814400/5/0/80/1", false, false, 0},
      {"", false, false, 0},
  };
  for (const Case& c : cases) {
    const ReplaySavedSettings r = Replay_ParseSettings(c.line, now);
    // The line is kept as it came even when it is not applied.
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.applied, c.applied) << c.line;
    EXPECT_EQ(r.start.has_value(), c.dates) << c.line;
    // The speed is compared only for applied lines; the 0 in the other cases is a filler.
    if (c.applied) EXPECT_EQ(r.speed, c.speed) << c.line;
  }
}

TEST_F(ReplaySettings, TheFileIsIndentedJsonReplacedWhole) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/Tickreel_Cfg.json";
  const ReplaySettingsFile file(path);
  // No file exists yet, which gives an empty result, not an empty line.
  EXPECT_FALSE(file.ReadLine());  // a first run: defaults
  ASSERT_TRUE(file.WriteLine("1000000/1709222400/1711814400/1/1/80"));
  const std::string text = Read(path);
  EXPECT_NE(text.find("\n   \"data\" : \"1000000/1709222400/1711814400/1/1/80\"\n"), std::string::npos) << text;
  EXPECT_EQ(file.ReadLine().value_or("-"), "1000000/1709222400/1711814400/1/1/80");
  // Nothing of a temporary file stays beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
  // Malformed or without a text "data": defaults, one log line each.
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/replay.txt");
  int logged = 0;
  for (const char* bad : {"{ \"data\": ", "[1,2]", "{\"data\": 5}"}) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before ReadLine opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
    EXPECT_FALSE(file.ReadLine()) << bad;
    const std::string log = install.read("system/error/replay.txt");
    int lines = 0;
    // Counts the message by searching on from one past each hit. The log grows across the three
    // files, so the expected totals are 1, 2 and 3.
    for (std::size_t at = 0; (at = log.find("使用默认设置", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, ++logged) << bad << "\n" << log;
  }
  File_SetLogFilePath("");
}

}  // namespace

// High_Policy_Cfg.json: one record of 51 fields per model.
namespace {

// Differing values such as 5, 7, 9 and 11 make swapped fields visible in the record. Members not
// set here keep their defaults, which the expected text shows as zeros.
AutoTradeParam Model() {
  AutoTradeParam p;
  p.strCode = "rb2505";
  p.strCodeName = "螺纹钢2505";
  p.strPolicyModel = "MaCross";
  p.nCycle = 5;
  p.hrType = 2;
  p.emCycleType = 60;
  p.emTradeMode = 2;
  p.emBuyType = 4;
  p.nBuyNum = 3;
  p.addJump = 2;
  p.dAddPrice = 1.25;
  p.nCancelOrder = 7;
  p.emRepeat = 1;
  p.nRepeatNum = 4;
  p.nMaxPosition = 9;
  p.nSameDirectionPosition = 6;
  // Larger than 32 bits can hold, so a narrowing on either way would change the text.
  p.startTime = 1741000000123LL;
  p.nDevPriceRatio = 11;
  p.isSetData = true;
  p.tradeDate1 = 1740931200;
  p.tradeDate2 = 1741276800;
  p.isSetTradeTime = true;
  p.tradeTime1 = 32400;
  p.tradeTime2 = 54000;
  p.isSetFilterTime2 = true;
  p.filterTime3 = 36000;
  p.filterTime4 = 37800;
  p.isCloseEndDay = true;
  p.endCloseTime = 53700;
  p.emSellMode = 8;
  p.nModalLongPosition = 2;
  p.nModalTotalPosition = 2;
  p.dModalLongPositionAvgPrice = 3512.5;
  p.nLogicShortPosition = 1;
  p.dLogicShortPositionAvgPrice = 3498.75;
  p.dataStartTime = 0;
  p.nTradeRef1 = -1;
  return p;
}

}  // namespace

TEST_F(ReplaySettings, AStrategyRecordHasItsFiftyOneFieldsAndReadsBack) {
  const std::optional<std::string> record = Replay_PolicyRecord(Model());
  ASSERT_TRUE(record);
  // Floating-point values are written with six decimals, 1.25 as 1.250000. The 24th field carries
  // three tabs after its 1, and reading has to accept them.
  EXPECT_EQ(*record,
            "rb2505/螺纹钢2505/MaCross/0/0/5/2/60/2/4/3/2/1.250000/7/1/4/9/6/1741000000123/11/1/1740931200/1741276800/"
            "1\t\t\t/32400/54000/0/0/0/1/36000/37800/0/0/0/0/0/1/53700/8/2/0/2/3512.500000/0.000000/0/1/0.000000/"
            "3498.750000/0/-1");
  const std::optional<AutoTradeParam> back = Replay_ParsePolicyRecord(*record);
  ASSERT_TRUE(back);
  // Written again, the model read back gives the same text: every field came back.
  EXPECT_EQ(Replay_PolicyRecord(*back).value_or(""), *record);
  EXPECT_TRUE(back->isSetTradeTime);  // field 24 despite its tabs
  EXPECT_EQ(back->tradeTime1, 32400);
  EXPECT_EQ(back->startTime, 1741000000123LL);
  // Exact comparison works because 3498.75 has an exact binary form and fits in six decimals.
  EXPECT_EQ(back->dLogicShortPositionAvgPrice, 3498.75);
  EXPECT_EQ(back->nTradeRef1, -1);
  // Fifty or fifty-two fields: no model.
  EXPECT_FALSE(Replay_ParsePolicyRecord(record->substr(0, record->rfind('/'))));
  EXPECT_FALSE(Replay_ParsePolicyRecord(*record + "/0"));
}

TEST_F(ReplaySettings, NamesHoldingASlashRoundTripAndALongRecordIsRefused) {
  AutoTradeParam p = Model();
  p.strPolicyModel = "MA/均线%2F";
  p.strCodeName = "a/b";
  const std::optional<std::string> record = Replay_PolicyRecord(p);
  ASSERT_TRUE(record);
  // The percent sign is escaped as well: a name holding the literal text %2F becomes %252F and is
  // not read back as a slash. The 37 counts bytes, six of them for 均线.
  EXPECT_EQ(record->substr(0, 37), "rb2505/a%2Fb/MA%2F均线%252F/0/0/5/2");
  const std::optional<AutoTradeParam> back = Replay_ParsePolicyRecord(*record);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->strPolicyModel, "MA/均线%2F");
  EXPECT_EQ(back->strCodeName, "a/b");
  EXPECT_EQ(back->nCycle, 5);

  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/replay.txt");
  AutoTradeParam wide = Model();
  // A name of 1000 bytes takes the record past 1023; one byte over the limit too.
  wide.strPolicyModel = std::string(1000, 'x');
  EXPECT_FALSE(Replay_PolicyRecord(wide));
  // What remains after taking off both names in their escaped form is the length of all other
  // fields and separators. It holds for wide too, since that starts from the same Model().
  const std::size_t fixed = record->size() - std::string("a%2Fb").size() - std::string("MA%2F均线%252F").size();
  // Emptied so that the strategy name alone fills the record up to the limit.
  wide.strCodeName.clear();
  wide.strPolicyModel = std::string(kPolicyRecordMaxBytes - fixed, 'y');  // exactly 1023 bytes
  ASSERT_TRUE(Replay_PolicyRecord(wide));
  EXPECT_EQ(Replay_PolicyRecord(wide)->size(), kPolicyRecordMaxBytes);
  wide.strPolicyModel += "y";
  EXPECT_FALSE(Replay_PolicyRecord(wide));
  EXPECT_NE(install.read("system/error/replay.txt").find("的记录超过1023字节，未保存"), std::string::npos);
  File_SetLogFilePath("");
}

TEST_F(ReplaySettings, ThePolicyFileHoldsTheModelsOrNull) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/u1/High_Policy_Cfg.json";
  const ReplayPolicyFile file(path);
  // The u1 folder is not there yet, so Write has to create it. An empty list is stored as null,
  // which reads back as no models.
  ASSERT_TRUE(file.Write({}));
  EXPECT_EQ(Read(path), "null\n");
  EXPECT_TRUE(file.Read({"MaCross"}).empty());
  AutoTradeParam other = Model();
  other.strPolicyModel = "Breakout";
  other.strCode = "cu2505";
  ASSERT_TRUE(file.Write({Model(), other}));
  EXPECT_NE(Read(path).find("   \"policy\" : \n   [\n      \"rb2505/"), std::string::npos) << Read(path);
  // Only the restored pane's strategies get theirs back.
  const std::vector<AutoTradeParam> mine = file.Read({"Breakout"});
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].strCode, "cu2505");
  // The filter goes by strategy name, so asking for both names returns both records.
  EXPECT_EQ(file.Read({"MaCross", "Breakout"}).size(), 2u);
}
