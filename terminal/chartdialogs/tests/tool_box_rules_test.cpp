// The tool box's button table and pen without a window.
#include <gtest/gtest.h>

#include <set>

#include "chartdialogs/tool_box_rules.h"
#include "testing/suite_test.h"

namespace {

TEST(ToolBoxRules, EachButtonPostsItsToolCode) {
  // (id, code): the two last rows do not follow the button order.
  const struct { int id; int code; } rows[] = {
      {10000, 0},  {10001, 1},  {10002, 2},  {10003, 3},  {10004, 4},  {10100, 5},  {10101, 6},  {10102, 7},
      {10103, 8},  {10104, 9},  {10200, 10}, {10201, 11}, {10202, 12}, {10203, 13}, {10204, 14}, {10300, 15},
      {10301, 16}, {10302, 17}, {10303, 18}, {10304, 19}, {10400, 24}, {10401, 25}, {10402, 27}, {10403, 20},
      {10500, 22}, {10501, 23}, {10502, 26}, {10503, 21},
  };
  for (const auto& r : rows) EXPECT_EQ(ToolBox_CodeOf(r.id), r.code) << r.id;
  for (int spare : {10404, 10504, 9999, 10005, 20001}) EXPECT_FALSE(ToolBox_CodeOf(spare)) << spare;
}

TEST(ToolBoxRules, NamesAndIdsStandRowByRow) {
  const char* names[] = {"趋势线", "标注", "删除", "全删", "做多信号", "平多做空信号"};
  const int ids[] = {10000, 10304, 10403, 10503, 10500, 10402};
  for (int i = 0; i < 6; ++i) {
    bool found = false;
    for (const ToolButtonSpec& b : kToolBoxButtons)
      if (b.id == ids[i]) found = std::string(b.name) == names[i];
    EXPECT_TRUE(found) << names[i];
  }
  for (int r = 0; r < kToolBoxRows; ++r)
    for (int c = 0; c < kToolBoxColumns; ++c)
      EXPECT_EQ(kToolBoxButtons[static_cast<std::size_t>(r * 5 + c)].id, 10000 + 100 * r + c);
}

TEST(ToolBoxRules, BitmapsLieUnderTheInstallationFolder) {
  suitetest::TempInstallDir install;
  EXPECT_EQ(ToolBox_BitmapPath(0, 0), install / "resource/ToolBmp/tool_1_1.bmp");
  EXPECT_EQ(ToolBox_BitmapPath(5, 3), install / "resource/ToolBmp/tool_6_4.bmp");
}

TEST(ToolBoxRules, WidthAndStyleEditThePen) {
  const DrawingPen start{0x0000FF, 1, 0};
  EXPECT_EQ(DrawingPen_WithStyle(DrawingPen_WithWidth(start, "3"), "虚线"), (DrawingPen{0x0000FF, 3, 2}));
  EXPECT_EQ(DrawingPen_WithStyle(DrawingPen{0x0000FF, 4, 2}, "实线"), (DrawingPen{0x0000FF, 4, 0}));
  // A text that is no width leaves the pen alone.
  for (const char* bad : {"", "0", "-2", "3x", "粗"}) EXPECT_EQ(DrawingPen_WithWidth(start, bad), start) << bad;
}

// The box opens beside the chart, never over its bars while the screen has
// room beside it; with none, inside against the chart's left edge (over the
// oldest bars, not the newest at the right).
TEST(ToolBoxRules, TheBoxOpensBesideTheChart) {
  const gdi::SIZE box{143, 263};
  const struct {
    gdi::RECT chart, screen;
    gdi::POINT at;
  } cases[] = {
      {{100, 80, 1300, 700}, {0, 0, 1920, 1080}, {1300, 128}},   // room on the right
      {{1157, 80, 1300, 700}, {0, 0, 1443, 1080}, {1300, 128}},  // exactly room on the right
      {{600, 80, 1920, 700}, {0, 0, 1920, 1080}, {457, 128}},    // room on the left only
      {{143, 80, 1920, 700}, {0, 0, 1920, 1080}, {0, 128}},      // exactly room on the left
      {{30, 60, 1600, 560}, {0, 0, 1600, 900}, {30, 108}},       // a chart as wide as the screen
      {{30, 800, 1600, 890}, {0, 0, 1600, 900}, {30, 637}},      // kept on the screen
      {{30, -50, 1600, 560}, {0, 0, 1600, 900}, {30, 0}},
      {{1500, 60, 1600, 560}, {0, 0, 1600, 900}, {1357, 108}},   // a narrow chart at the right: left of it
  };
  for (const auto& c : cases) {
    const gdi::POINT at = ToolBox_PlaceBeside(c.chart, box, c.screen);
    EXPECT_EQ(at.x, c.at.x) << c.chart.left << "," << c.chart.top;
    EXPECT_EQ(at.y, c.at.y) << c.chart.left << "," << c.chart.top;
  }
}

TEST(ToolBoxRules, ThePenIsWhatNewItemsCopy) {
  const DrawingPen before = DrawingPen_Current();
  DrawingPen_Store({0x00FF00, 5, 2});
  EXPECT_EQ(DrawingPen_Current(), (DrawingPen{0x00FF00, 5, 2}));
  DrawingPen_Store(before);
}

}  // namespace
