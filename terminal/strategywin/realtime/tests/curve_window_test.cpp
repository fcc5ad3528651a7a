// The floating window's plain rules: size modes, border zones, alpha and the
// settings file it keeps.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <fstream>
#include <sstream>

#include "realtime/curve_window.h"
#include "testing/suite_test.h"

namespace {

using G = CurveWindowGeometry;

// Checks the window's rules as plain functions and values, without opening a window.
// CurveWindowGeometry is stateless: a tab selects a mode, the mode fixes the size limits, and a
// point in the client area maps to a border zone and from there to the edges it moves.
// CurveWindowState carries transparency, tab and rectangle to a JSON file and back, correcting
// out-of-range values while loading.
TEST(RealTimeCurve, TheModesTrackLimits) {
  EXPECT_EQ(G::MinTrack(G::Mode::Grid), (CurveSize{280, 350}));
  EXPECT_EQ(G::MaxTrack(G::Mode::Grid), (CurveSize{280, 700}));
  EXPECT_EQ(G::EnterSize(G::Mode::Grid), (CurveSize{280, 350}));
  EXPECT_EQ(G::MinTrack(G::Mode::Curve), (CurveSize{800, 460}));
  EXPECT_EQ(G::MaxTrack(G::Mode::Curve), (CurveSize{800, 460}));
  EXPECT_EQ(G::ModeOfTab(0), G::Mode::Grid);
  EXPECT_EQ(G::ModeOfTab(1), G::Mode::Curve);
  EXPECT_EQ(G::ModeOfTab(2), G::Mode::Curve);
}

TEST(RealTimeCurve, TheBorderZoneOfAPoint) {
  const CurveRect client{0, 0, 280, 350};
  struct Case { int x, y, zone, edges; };
  // The border is six units deep on each side: x = 5 is inside it and x = 6 is not, and at width
  // 280 the right border begins at 275. Edges are bits, 1 top, 2 left, 4 right and 8 bottom, so a
  // corner joins two of them, as in 1 | 4 at (279, 2).
  const Case cases[] = {
      {0, 0, 13, 1 | 2},     {5, 5, 13, 1 | 2},     {6, 6, 0, 0},         {140, 175, 0, 0},
      {280, 350, 17, 8 | 4}, {275, 345, 17, 8 | 4}, {274, 344, 0, 0},     {279, 2, 14, 1 | 4},
      {2, 349, 16, 8 | 2},   {3, 100, 10, 2},       {6, 100, 0, 0},       {276, 100, 11, 4},
      {274, 100, 0, 0},      {140, 4, 12, 1},       {140, 347, 15, 8},    {140, 344, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(G::BorderZone(client, c.x, c.y), c.zone) << c.x << "," << c.y;
    EXPECT_EQ(G::ZoneEdges(c.zone), c.edges) << c.zone;
  }
}

TEST(RealTimeCurve, AlphaFromPercentInSinglePrecision) {
  struct Case { float percent; int alpha; };
  // The result is truncated: 50 percent of 255 is 127.5 and gives 127, where rounding would give
  // 128.
  for (const Case& c : {Case{30, 76}, Case{100, 255}, Case{50, 127}, Case{31, 79}, Case{0, 0}}) {
    EXPECT_EQ(CurveWindowState::AlphaFromPercent(c.percent), c.alpha) << c.percent;
  }
}

Json::Value ReadJson(const std::string& path) {
  std::ifstream in(path);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
  // after a failure the caller goes on with whatever root holds.
  EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
  return root;
}

TEST(RealTimeCurve, TheSettingsFileHoldsTheSixKeysAndReadsBack) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/ProfitLossCurveCfg.json";
  CurveWindowState state;
  state.transparency = 45.0f;
  state.tabIndex = 1;
  // Four different numbers, so exchanged edges would show up below.
  state.rect = {100, 120, 900, 580};
  ASSERT_TRUE(state.Save(path));
  const Json::Value root = ReadJson(path);
  // JsonCpp returns member names sorted, so this order says nothing about the order of writing.
  EXPECT_EQ(root.getMemberNames(),
            (std::vector<std::string>{"pos_bottom", "pos_left", "pos_right", "pos_top", "tab_sel", "transparent"}));
  EXPECT_TRUE(root["transparent"].isDouble());
  EXPECT_EQ(root["transparent"].asDouble(), 45.0);
  EXPECT_EQ(root["pos_left"].asInt(), 100);
  EXPECT_EQ(root["pos_top"].asInt(), 120);
  EXPECT_EQ(root["pos_right"].asInt(), 900);
  EXPECT_EQ(root["pos_bottom"].asInt(), 580);
  EXPECT_EQ(root["tab_sel"].asInt(), 1);

  // A fresh object, so the values checked must come from the file.
  CurveWindowState read;
  ASSERT_TRUE(read.Load(path));
  EXPECT_EQ(read.transparency, 45.0f);
  EXPECT_EQ(read.tabIndex, 1);
  EXPECT_EQ(read.rect, (CurveRect{100, 120, 900, 580}));
}

TEST(RealTimeCurve, AReadTransparencyIsAtLeast30AndABadTabIsTheAccountTab) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/ProfitLossCurveCfg.json";
  struct Case { std::string text; float transparency; int tab; };
  // Transparency is held within 30 to 100 and loses its fraction, so 30.9 reads as 30. Tab 2 is
  // accepted, while 7 and -1 fall back to 0. No text has position keys, yet loading succeeds.
  const Case cases[] = {
      {R"({"transparent": 10, "tab_sel": 2})", 30.0f, 2},
      {R"({"transparent": 30.9, "tab_sel": 7})", 30.0f, 0},
      {R"({"transparent": 250, "tab_sel": -1})", 100.0f, 0},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on file before
    // Load() reads it.
    std::ofstream(path, std::ios::trunc) << c.text;
    CurveWindowState state;
    ASSERT_TRUE(state.Load(path)) << c.text;
    EXPECT_EQ(state.transparency, c.transparency) << c.text;
    EXPECT_EQ(state.tabIndex, c.tab) << c.text;
  }
  CurveWindowState missing;
  // A non-default tab shows that a failed load leaves the state as it was.
  missing.tabIndex = 2;
  EXPECT_FALSE(missing.Load(dir.path() + "/none.json"));
  EXPECT_EQ(missing.tabIndex, 2);
  EXPECT_FALSE(missing.loaded);
}

}  // namespace
