// What the evaluation window decides without a widget: its layout worked by
// hand, the last-used settings file, the list buttons' selection, the list's
// rows and the sub-chart colours.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "formula/public.h"
#include "foundation/timeutil.h"
#include "scorecard/logic/scorecard_layout.h"
#include "scorecard/logic/scorecard_window_logic.h"
#include "settings/strategysettings.h"
#include "testing/suite_test.h"

namespace {

TEST(ScorecardWindowLogic, LayoutForThreeSizes) {
  // 1200 x 800: (1200 - 193) / 2 = 503 would leave the strategy list 503 px, cutting 加载配置 (90 + 432 + 4
  // = 526 needed), so X = 255 + 526 = 781; the trade list keeps 1190 - 786 = 404.
  const ScorecardRects big = Scorecard_LayoutRects({0, 0, 1200, 800}, 200);
  const ScorecardRects bigExpected = {{{10, 42, 245, 790},
                                       {255, 65, 1190, 595},
                                       {255, 595, 1190, 600},
                                       {255, 600, 781, 790},
                                       {781, 600, 786, 790},
                                       {786, 600, 1190, 790},
                                       {255, 40, 400, 65}}};
  EXPECT_EQ(big, bigExpected);
  // 800 x 500, h 150: 255 + 607 / 2 = 558; the buttons would want 781, the trade list keeps 200:
  // X = 800 - 10 - 200 - 5 = 585.
  const ScorecardRects mid = Scorecard_LayoutRects({0, 0, 800, 500}, 150);
  EXPECT_EQ(mid[kScorePaneChart], (ScorecardRect{255, 65, 790, 345}));
  EXPECT_EQ(mid[kScorePaneStrategyTab], (ScorecardRect{255, 350, 585, 490}));
  EXPECT_EQ(mid[kScorePaneLeftRightEdge], (ScorecardRect{585, 350, 590, 490}));
  // An offset client: every rectangle follows L and T; X = 5 + 255 + 526 = 786 (the spread: 666).
  const ScorecardRects off = Scorecard_LayoutRects({5, 3, 1005, 603}, 200);
  EXPECT_EQ(off[kScorePaneGrid], (ScorecardRect{15, 45, 250, 593}));
  EXPECT_EQ(off[kScorePaneTradeTab], (ScorecardRect{791, 403, 995, 593}));
  EXPECT_EQ(off[kScorePaneViewTabs], (ScorecardRect{260, 43, 405, 68}));
  // Wide windows share the lower pane as before: 1920: X = 255 + 1727 / 2 = 1118.
  EXPECT_EQ(Scorecard_ListBorder({0, 0, 1920, 1000}), 1118);
  EXPECT_EQ(Scorecard_ListBorder({0, 0, 1245, 1000}), 781);  // 255 + 1052 / 2: the spread reaches the buttons
  EXPECT_EQ(Scorecard_ListBorder({0, 0, 1247, 1000}), 782);  // the spread takes over
  // From 1024 to 1920 px every list button shows whole and the trade list keeps 200 px.
  for (int width = 1024; width <= 1920; ++width) {
    const ScorecardRects r = Scorecard_LayoutRects({0, 0, width, 800}, 200);
    const ScorecardRect& tab = r[kScorePaneStrategyTab];
    ASSERT_GE(tab.right - tab.left, Scorecard_ListButtonRect(6).right + 4) << width;
    ASSERT_GE(r[kScorePaneTradeTab].right - r[kScorePaneTradeTab].left, 200) << width;
    ASSERT_EQ(r[kScorePaneLeftRightEdge].left, tab.right) << width;
  }
}

TEST(ScorecardWindowLogic, LowerHeightClampAndResize) {
  struct Case {
    int h, bottom, expected;
  };
  const Case cases[] = {
      {200, 800, 200}, {200, 399, 199}, {200, 400, 200}, {200, 250, 50},  // too low: B - 200, even below 120
      {100, 800, 120}, {119, 320, 120}, {119, 318, 118}, {500, 900, 500},
  };
  for (const Case& c : cases) EXPECT_EQ(Scorecard_ClampLowerHeight(c.h, c.bottom), c.expected) << c.h << " " << c.bottom;
  ScorecardLayout layout;
  layout.Init({0, 0, 1200, 800});
  EXPECT_FALSE(layout.OnSize({0, 0, 1200, 300}, false));  // before the set-up ended
  layout.SetReady();
  EXPECT_FALSE(layout.OnSize({0, 0, 1200, 300}, true));  // minimised
  EXPECT_TRUE(layout.OnSize({0, 0, 1200, 300}, false));
  EXPECT_EQ(layout.LowerHeight(), 100);
  EXPECT_EQ(layout.Rects()[kScorePaneUpDownEdge], (ScorecardRect{255, 195, 1190, 200}));
  layout.SetLowerHeight(60);
  layout.OnSize({0, 0, 1200, 800}, false);
  EXPECT_EQ(layout.LowerHeight(), 120);
}

TEST(ScorecardWindowLogic, OpeningSizeAndListButtons) {
  // Wider than the screen: 1200 where the screen holds it, else the screen's width.
  EXPECT_EQ(Scorecard_OpeningSize({1455, 845}, {1280, 1024}), (ScorecardSize{1200, 845}));
  EXPECT_EQ(Scorecard_OpeningSize({1455, 845}, {1200, 1024}), (ScorecardSize{1200, 845}));
  EXPECT_EQ(Scorecard_OpeningSize({1455, 845}, {1199, 1024}), (ScorecardSize{1199, 845}));
  EXPECT_EQ(Scorecard_OpeningSize({1455, 845}, {1024, 768}), (ScorecardSize{1024, 768}));
  EXPECT_EQ(Scorecard_OpeningSize({1455, 845}, {1920, 1080}), (ScorecardSize{1455, 845}));
  EXPECT_EQ(Scorecard_OpeningSize({1455, 845}, {1455, 845}), (ScorecardSize{1455, 845}));
  // The opening rectangle inside the screen's free area.
  struct Place {
    ScorecardRect window, room, expected;
  };
  const Place places[] = {
      {{0, 0, 1455, 845}, {0, 0, 1024, 768}, {0, 0, 1024, 768}},       // a 1024 x 768 screen: all of it
      {{0, 0, 1455, 845}, {0, 0, 1024, 740}, {0, 0, 1024, 740}},       // less a task bar
      {{0, 0, 1455, 845}, {0, 0, 1280, 1024}, {0, 0, 1200, 845}},      // 1200 wide where the screen holds it
      {{0, 0, 1455, 845}, {0, 0, 1920, 1040}, {0, 0, 1455, 845}},      // held whole: as it was
      {{600, 300, 2055, 1145}, {0, 0, 1920, 1080}, {465, 235, 1920, 1080}},  // moved in as little as needed
      {{0, 0, 1455, 845}, {1920, 30, 3200, 1024}, {1920, 30, 3120, 875}},   // a second screen's area, a top bar
  };
  for (const Place& p : places)
    EXPECT_EQ(Scorecard_OpeningRect(p.window, p.room), p.expected) << p.room.right << "x" << p.room.bottom;
  // 90, 142, 194, 246, 308, 380, 452.
  const ScorecardRect expected[7] = {{90, 1, 140, 21},  {142, 1, 192, 21}, {194, 1, 244, 21}, {246, 1, 306, 21},
                                     {308, 1, 378, 21}, {380, 1, 450, 21}, {452, 1, 522, 21}};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(Scorecard_ListButtonRect(i), expected[i]) << i;
  // A tab control 526 wide holds the row whole (452 + 70 + 4); one px less sends 加载配置 to a
  // second row 2 px into the page (there 26 down) from x 4, and the list 24 down.
  const ScorecardListButtons whole = Scorecard_ListButtons(526, 26);
  EXPECT_EQ(whole.extra, 0);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(whole.buttons[i], expected[i]) << i;
  const ScorecardListButtons last = Scorecard_ListButtons(525, 26);
  EXPECT_EQ(last.buttons[5], expected[5]);
  EXPECT_EQ(last.buttons[6], (ScorecardRect{4, 28, 74, 48}));
  EXPECT_EQ(last.extra, 24);
  // 800 px: the strategy tab control is 330 wide (X = 585); 删除 to 无效 beside the tab, the rest below.
  const ScorecardListButtons narrow = Scorecard_ListButtons(330, 26);
  const ScorecardRect narrowExpected[7] = {{90, 1, 140, 21},  {142, 1, 192, 21}, {194, 1, 244, 21}, {246, 1, 306, 21},
                                           {4, 28, 74, 48},   {76, 28, 146, 48}, {148, 28, 218, 48}};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(narrow.buttons[i], narrowExpected[i]) << i;
  EXPECT_EQ(narrow.extra, 24);
  // Narrower still: each further row 22 below the last, the list below the fourth.
  const ScorecardListButtons four = Scorecard_ListButtons(160, 26);
  EXPECT_EQ(four.buttons[0], expected[0]);
  EXPECT_EQ(four.buttons[1], (ScorecardRect{4, 28, 54, 48}));
  EXPECT_EQ(four.buttons[3], (ScorecardRect{4, 50, 64, 70}));
  EXPECT_EQ(four.buttons[6], (ScorecardRect{76, 72, 146, 92}));
  EXPECT_EQ(four.extra, 68);
}

// The top strip's nine buttons (their widths as the window makes them): the
// whole row from 1195 px wide, the ones past the right edge less 10 on a
// second row below in a narrower window, the panes moved down with it.
TEST(ScorecardWindowLogic, TheTopStripWrapsInANarrowWindow) {
  const std::vector<int> widths = {90, 66, 66, 54, 66, 66, 90, 90, 114};
  const std::vector<int> rowLefts = {435, 531, 603, 675, 735, 807, 879, 975, 1071};
  for (const int width : {1920, 1200, 1195}) {
    const ScorecardStrip strip = Scorecard_StripButtons(width, widths);
    ASSERT_EQ(strip.buttons.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i)
      EXPECT_EQ(strip.buttons[i], (ScorecardRect{rowLefts[i], 8, rowLefts[i] + widths[i], 30})) << width << " " << i;
    EXPECT_EQ(strip.extra, 0) << width;
  }
  // 1194: the last would end at 1185 > 1184.
  ScorecardStrip strip = Scorecard_StripButtons(1194, widths);
  EXPECT_EQ(strip.buttons[8], (ScorecardRect{435, 36, 549, 58}));
  EXPECT_EQ(strip.buttons[7], (ScorecardRect{975, 8, 1065, 30}));
  EXPECT_EQ(strip.extra, 28);
  // A 1024-px screen: 打开评测记录 would end at 1065 > 1014; it and the last go below.
  strip = Scorecard_StripButtons(1024, widths);
  EXPECT_EQ(strip.buttons[6], (ScorecardRect{879, 8, 969, 30}));
  EXPECT_EQ(strip.buttons[7], (ScorecardRect{435, 36, 525, 58}));
  EXPECT_EQ(strip.buttons[8], (ScorecardRect{531, 36, 645, 58}));
  EXPECT_EQ(strip.extra, 28);
  // Without the last (publishing off) the row holds from 1075.
  EXPECT_EQ(Scorecard_StripButtons(1075, std::vector<int>(widths.begin(), widths.end() - 1)).extra, 0);
  EXPECT_EQ(Scorecard_StripButtons(1074, std::vector<int>(widths.begin(), widths.end() - 1)).extra, 28);
  // Narrower still: four rows, each inside the edge.
  strip = Scorecard_StripButtons(700, widths);
  EXPECT_EQ(strip.extra, 3 * 28);
  for (const ScorecardRect& r : strip.buttons) EXPECT_LE(r.right, 690) << r.left << "," << r.top;
  // Narrower than a button: a row still holds one, none moves into an empty row's place.
  strip = Scorecard_StripButtons(500, widths);
  EXPECT_EQ(strip.buttons[0], (ScorecardRect{435, 8, 525, 30}));
  EXPECT_EQ(strip.buttons[1], (ScorecardRect{435, 36, 501, 58}));
  EXPECT_EQ(strip.buttons[8], (ScorecardRect{435, 232, 549, 254}));
  EXPECT_EQ(strip.extra, 8 * 28);
}

TEST(ScorecardWindowLogic, EvaluationConfigFile) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/EvaluationConfig.json";
  EXPECT_FALSE(Scorecard_ReadEvaluationConfig(path).has_value());  // missing: defaults
  ASSERT_TRUE(Scorecard_WriteEvaluationConfig(path, {2500000, "20250303", "20250307"}));
  const auto back = Scorecard_ReadEvaluationConfig(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->nInitCapital, 2500000);
  EXPECT_EQ(back->strStartTime, "20250303");
  EXPECT_EQ(back->strEndTime, "20250307");
  EXPECT_EQ(Scorecard_ConfigDate(back->strStartTime), Time_MakeLocal(2025, 3, 3, 0, 0, 0));
  EXPECT_EQ(Scorecard_ConfigDate("2025033"), 0);
  EXPECT_EQ(Scorecard_ConfigDate("202503031"), 0);
  EXPECT_EQ(Scorecard_ConfigDate(""), 0);
  std::ofstream(path) << "{ not json";
  std::string problem;
  EXPECT_FALSE(Scorecard_ReadEvaluationConfig(path, &problem).has_value());
  EXPECT_FALSE(problem.empty());
}

TEST(ScorecardWindowLogic, SelectionTable) {
  struct Case {
    int focus, strategies, row;
    bool ask;
  };
  const Case cases[] = {
      {-1, 0, -1, false},  // none listed: nothing
      {-1, 1, 1, false},   // one: that one without a selection
      {0, 1, 1, false},    // the header row is no selection
      {-1, 2, -1, true},   // several without one: the box
      {2, 3, 2, false},    {3, 3, 3, false}, {4, 3, -1, true},
  };
  for (const Case& c : cases) {
    const ScorecardSelection s = Scorecard_SelectStrategy(c.focus, c.strategies);
    EXPECT_EQ(s.row, c.row) << c.focus << " " << c.strategies;
    EXPECT_EQ(s.askToSelect, c.ask) << c.focus << " " << c.strategies;
  }
}

TEST(ScorecardWindowLogic, PolicyRows) {
  AutoTradeParam p;
  p.strCode = "rb2505";
  p.strCodeName = "螺纹钢2505";
  p.strPolicyModel = "MaCross";
  p.nBuyNum = 3;
  p.nCycle = 5;
  p.emCycleType = 60;
  p.emTradeMode = 1;
  p.startTime = Time_MakeLocal(2025, 3, 3, 9, 5, 7);
  EXPECT_EQ(Scorecard_PolicyRow(2, p), (std::vector<std::string>{"2", "rb2505", "螺纹钢2505", "MaCross", "3",
                                                                  "5 分钟", "全自动", "无", "无",
                                                                  "2025-03-03 09:05:07"}));
  p.emTradeMode = 7;
  p.startTime = 0;
  p.emCycleType = 86400;
  const auto off = Scorecard_PolicyRow(1, p);
  EXPECT_EQ(off[5], "5 日");
  EXPECT_EQ(off[6], "无效");
  EXPECT_EQ(off[9], "无");
  EXPECT_EQ(Scorecard_CycleUnit(1), "秒");
  EXPECT_EQ(Scorecard_CycleUnit(3600), "小时");
  EXPECT_EQ(kScorecardPolicyColumns.size(), 10u);
  EXPECT_EQ(kScorecardPolicyColumns.front(), "序号");
  EXPECT_EQ(kScorecardPolicyColumns.back(), "启动时间");
  EXPECT_EQ(Scorecard_CellColour("买"), 0xFF0000u);
  EXPECT_EQ(Scorecard_CellColour("卖"), 0x0000FFu);
  EXPECT_EQ(Scorecard_CellColour("买入"), 0u);
}

IndicatorInfo Indicator(const char* name, int lines) {
  IndicatorInfo info;
  std::strncpy(info.name, name, sizeof(info.name) - 1);
  info.nArryTargetSize = lines;
  for (int i = 0; i < IndicatorInfo::kMaxTargets; ++i) info.arryTarget[i].lcolor = 7;
  return info;
}

TEST(ScorecardWindowLogic, SubChartColours) {
  // Colours as 0xBBGGRR values.
  const long plain[5] = {0xE7E7E7, 0x0ADCDC, 0xFF00FF, 0x00F000, 0x787878};
  for (const char* name : {"KDJ", "macd"}) {
    IndicatorInfo info = Indicator(name, 6);
    SetSubChartColors(&info);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(info.arryTarget[i].lcolor, plain[i]) << name << i;
    EXPECT_EQ(info.arryTarget[5].lcolor, 7) << name;  // beyond the fifth: kept
    EXPECT_EQ(info.arryTarget[2].lstyle, LINE_TYPE_SOLID) << name;
  }
  IndicatorInfo macd = Indicator("MACD", 4);
  SetSubChartColors(&macd);
  EXPECT_EQ(macd.arryTarget[1].lcolor, 0x0ADCDC);
  EXPECT_EQ(macd.arryTarget[2].lcolor, -1);
  EXPECT_EQ(macd.arryTarget[2].targetStyle, DRAW_CURVE);
  EXPECT_EQ(macd.arryTarget[2].lstyle, LINE_TYPE_THIN_COLUMN);
  EXPECT_EQ(macd.arryTarget[3].lcolor, 0x646464);
  EXPECT_EQ(macd.arryTarget[4].lcolor, 7);  // only four lines exist
  IndicatorInfo vol = Indicator("Vol", 2);
  SetSubChartColors(&vol);
  EXPECT_EQ(vol.arryTarget[0].lstyle, LINE_TYPE_COARSE_COLUMN1);
  EXPECT_EQ(vol.arryTarget[0].lcolor, 0xE7E7E7);
  EXPECT_EQ(vol.arryTarget[2].lcolor, 7);
  SetSubChartColors(nullptr);  // nothing happens
}

}  // namespace
