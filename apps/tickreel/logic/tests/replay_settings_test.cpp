// The remembered replay settings: the line's fields as the window gets them
// back, and the file as written and read (a throw-away folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <sstream>

#include "testing/suite_test.h"
#include "tickreel/logic/replay_settings.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ReplaySettings : ::testing::Test {
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
  const std::int64_t now = 1741330800;  // 2025-03-07 15:00 Beijing time
};

TEST_F(ReplaySettings, ALineGivesBackItsFields) {
  const ReplaySavedSettings s = Replay_ParseSettings("500000/1709222400/1711814400/5/0/150", now);
  EXPECT_TRUE(s.applied);
  EXPECT_EQ(s.capital, 500000);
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
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.applied, c.applied) << c.line;
    EXPECT_EQ(r.start.has_value(), c.dates) << c.line;
    if (c.applied) EXPECT_EQ(r.speed, c.speed) << c.line;
  }
}

TEST_F(ReplaySettings, TheFileIsIndentedJsonReplacedWhole) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/Tickreel_Cfg.json";
  const ReplaySettingsFile file(path);
  EXPECT_FALSE(file.ReadLine());  // a first run: defaults
  ASSERT_TRUE(file.WriteLine("1000000/1709222400/1711814400/1/1/80"));
  const std::string text = Read(path);
  EXPECT_NE(text.find("\n   \"data\" : \"1000000/1709222400/1711814400/1/1/80\"\n"), std::string::npos) << text;
  EXPECT_EQ(file.ReadLine().value_or("-"), "1000000/1709222400/1711814400/1/1/80");
  // Nothing of a temporary file stays beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
  // Malformed or without a text "data": defaults.
  for (const char* bad : {"{ \"data\": ", "[1,2]", "{\"data\": 5}"}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
    EXPECT_FALSE(file.ReadLine()) << bad;
  }
}

}  // namespace
