/*
 * Checks the calculations and saved settings behind the preview window without opening one. Layout
 * tests set the client size and the two adjustable sizes, call Compute and compare the resulting
 * rectangles. Settings tests write JSON into a temporary installation, load it, turn it into
 * display fields and save those back, to see which values change and which survive. The rest
 * covers the end date's last accepted value, cycle and parameter limits, the one fetch per bar,
 * and the look and list of indicators.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "foundation/timeutil.h"
#include "platform/json.h"
#include "preview/indicator_styles.h"
#include "preview/preview_indicators.h"
#include "preview/preview_layout.h"
#include "preview/preview_settings.h"
#include "preview/side_panes.h"
#include "testing/suite_test.h"

namespace {

// --- the layout ---

TEST(PreviewLayout, RegionsOfAThousandBySevenHundredClient) {
  PreviewLayout l;
  l.Compute({0, 0, 1000, 700});
  // With h = 315 the parameter region ends at 700 - 315 - 20 = 365 and the strategy data starts at
  // 375, which leaves a gap of 10.
  const int h = (700 - 0 - 70) / 2;  // 315
  struct Row { int region; gdi::RECT rc; };
  const Row rows[] = {
      {PreviewLayout::kCharts, {10, 50, 775, 455}},
      {PreviewLayout::kResults, {10, 460, 775, 690}},
      {PreviewLayout::kUpDownBar, {10, 455, 775, 460}},
      {PreviewLayout::kParams, {780, 50, 998, 700 - h - 20}},
      {PreviewLayout::kStrategyData, {780, 700 - h - 10, 998, 690}},
      {PreviewLayout::kLrBar, {775, 50, 780, 690}},
  };
  // The charts end at 700 - 240 - 5 = 455 and at 1000 - 220 - 5 = 775: the default bottom height
  // and right width, each less a 5-pixel bar.
  for (const Row& r : rows) EXPECT_EQ(l.m_rc[r.region], r.rc) << "region " << r.region;
  EXPECT_EQ(l.ParamGridRect(), (gdi::RECT{790, 70, 988, 700 - h - 30}));
  EXPECT_EQ(l.TimeLineRect(), (gdi::RECT{790, 700 - h + 10, 988, 700 - h + 30}));
  EXPECT_EQ(l.InfoGridRect(), (gdi::RECT{790, 700 - h + 30, 988, 680}));
  // The region is 998 - 780 = 218 wide. The value column takes 188 of it, 10 less than the 198 of
  // the grid that holds it.
  EXPECT_EQ(l.InfoValueWidth(), 218 - 30);
  // The edge bars change the two sizes.
  l.m_nBottomHeight = 300;
  l.m_nRightWidth = 250;
  // The rectangles are stored results, so Compute has to run again after a size is changed. Now
  // the charts end at 700 - 300 - 5 = 395 and 1000 - 250 - 5 = 745.
  l.Compute({0, 0, 1000, 700});
  EXPECT_EQ(l.m_rc[PreviewLayout::kCharts], (gdi::RECT{10, 50, 745, 395}));
}

TEST(PreviewLayout, ChartsShareTheirRegionTheLastTakesTheRest) {
  PreviewLayout l;
  // The client is one pixel higher than before so that the height of 406 does not divide by three
  // and the remainder has to go somewhere.
  l.Compute({0, 0, 1000, 701});  // region 0: 50..456, 406 high
  const auto one = l.ChartRects(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], l.m_rc[0]);
  const auto two = l.ChartRects(2);
  // Two charts divide the height evenly: 406 / 2 = 203, so the border lies at 50 + 203 = 253.
  EXPECT_EQ(two[0], (gdi::RECT{10, 50, 775, 253}));
  EXPECT_EQ(two[1], (gdi::RECT{10, 253, 775, 456}));
  const auto three = l.ChartRects(3);  // 406 / 3 = 135, the last 136
  EXPECT_EQ(three[0], (gdi::RECT{10, 50, 775, 185}));
  EXPECT_EQ(three[1], (gdi::RECT{10, 185, 775, 320}));
  EXPECT_EQ(three[2], (gdi::RECT{10, 320, 775, 456}));
}

TEST(PreviewLayout, WindowsLargerThanTheScreenAndTheBusyPrompt) {
  // The size is limited, not the position: the left edge stays at 20 and the right edge becomes 20
  // + 1920 = 1940. Width and height are cut independently, as the next case with only its height
  // reduced shows.
  EXPECT_EQ(PreviewLayout_FitToScreen({20, 30, 2020, 1230}, 1920, 1050), (gdi::RECT{20, 30, 1940, 1080}));
  EXPECT_EQ(PreviewLayout_FitToScreen({20, 30, 1020, 2030}, 1920, 1050), (gdi::RECT{20, 30, 1020, 1080}));
  EXPECT_EQ(PreviewLayout_FitToScreen({20, 30, 1020, 730}, 1920, 1050), (gdi::RECT{20, 30, 1020, 730}));
  // Below the middle: top = 50 + 200 + 20 - 20.
  const PreviewCuePlace cue = PreviewLayout_CuePlace({10, 50, 810, 450}, 400, 40);
  // Across, the prompt is centred in the region: 10 + (800 - 400) / 2 = 210.
  EXPECT_EQ(cue.rc, (gdi::RECT{210, 250, 610, 290}));
  EXPECT_TRUE(cue.shown);
  struct Row { int width, height; bool shown; };
  // The region is 800 by 400. The prompt is shown only while it is more than 120 narrower and more
  // than 100 lower than that, so 680 and 300 just fail while 679 and 299 just pass.
  const Row rows[] = {{400, 300, false}, {400, 299, true}, {680, 40, false}, {679, 40, true}};
  for (const Row& r : rows)
    EXPECT_EQ(PreviewLayout_CuePlace({10, 50, 810, 450}, r.width, r.height).shown, r.shown) << r.width << "x" << r.height;
}

// --- the settings ---

struct PreviewSettingsTest : ::testing::Test {
  // The settings get relative paths, which resolve inside this temporary installation. Its member
  // therefore has to exist before Make, Read or a load is used.
  suitetest::TempInstallDir dir;
  const std::string user = "user/u1/PreviewKlineCfg.json";
  const std::string strategy = "system/formula/user/u1/MaCross.json";
  // The flag selects the foreign default contract. The lookup knows rb2505 only and returns an
  // empty text for other codes.
  PreviewSettings Make(bool foreign = false) {
    return PreviewSettings(user, strategy, "MaCross", foreign, [](const std::string& code) {
      return code == "rb2505" ? std::string("螺纹钢2505") : std::string();
    });
  }
  Json::Value Read(const std::string& file) {
    Json::Value v;
    plat::ParseJsonObject(dir.read(file), v, nullptr);
    return v;
  }
  static std::int64_t Day(const char* text) { return Time_StringToTime(text, 0); }
};

TEST_F(PreviewSettingsTest, AFileWithoutAContractGivesEveryDefault) {
  for (const bool foreign : {false, true}) {
    // The other values are valid and differ from the defaults, so the test shows that an empty
    // contract code discards them all: cycle 5 becomes 1, capital 777 becomes 100000000 and the
    // lock is off.
    dir.write(user, R"({"strCode":"","nCycle":"5","emCycleType":"3600","dInitMoney":"777","nLockCode":"1",)"
                    R"("ttStartTime":"1735000000","strTradeTime1":"09:00:00"})");
    PreviewSettings s = Make(foreign);
    s.Load();
    EXPECT_EQ(s.Request().strCode, foreign ? "HSIZL" : "ruZL");
    EXPECT_EQ(s.Request().nCycle, 1);
    EXPECT_EQ(s.Request().emCycleType, 60);
    EXPECT_EQ(s.Request().tradeDate1, 0);
    EXPECT_EQ(s.Request().hrType, 1);
    EXPECT_EQ(s.Request().strPolicyModel, "MaCross");
    EXPECT_EQ(s.InitMoney(), 100000000);
    // Index 2 is the first trade time, the third key in the order used by the next test; the
    // file's 09:00:00 must not get through.
    EXPECT_EQ(s.Times()[2], "");
    EXPECT_FALSE(s.Show(Day("2026-01-01 00:00:00")).lockCode);
  }
  // No file: the defaults, and no file is made by the load.
  std::filesystem::remove(dir / user);
  PreviewSettings s = Make();
  s.Load();
  EXPECT_EQ(s.Request().strCode, "ruZL");
  EXPECT_FALSE(dir.exists(user));
}

TEST_F(PreviewSettingsTest, TheUserFileLoadsShowsAndSavesWithItsTimeTextsWhole) {
  // The twelve texts are all different, so two keys exchanged on loading or saving would be
  // noticed.
  const char* texts[12] = {"2025-01-02", "2025-02-03", "09:00:00", "15:00:00", "09:30:00", "10:00:00",
                           "13:00:00",   "13:30:00",   "21:00:00", "22:00:00", "14:50:00", "14:59:00"};
  const char* keys[12] = {"strTestDate1",   "strTestDate2",   "strTradeTime1",  "strTradeTime2",
                          "strFilterTime1", "strFilterTime2", "strFilterTime3", "strFilterTime4",
                          "strFilterTime5", "strFilterTime6", "strSellTime1",   "strSellTime2"};
  // Numbers are stored as JSON strings. The contract name is left out on purpose, so the name
  // expected after the load can only come from the lookup.
  std::string json = R"({"strCode":"rb2505","nCycle":"15","emCycleType":"1","dInitMoney":"500000000",)"
                     R"("ttStartTime":")" + std::to_string(Day("2025-03-03 00:00:00")) + R"(","ttEndTime":")" +
                     std::to_string(Day("2025-03-07 00:00:00")) + R"(","nLockCycle":"1","strParam":"7/9")";
  for (int i = 0; i < 12; ++i) json += std::string(",\"") + keys[i] + "\":\"" + texts[i] + "\"";
  dir.write(user, json + "}");
  PreviewSettings s = Make();
  s.Load();
  EXPECT_EQ(s.Request().strCodeName, "螺纹钢2505");
  EXPECT_EQ(s.InitMoney(), 500000000);
  PreviewFields f = s.Show(Day("2026-01-01 00:00:00"));
  EXPECT_EQ(f.code, "rb2505");
  EXPECT_EQ(f.cycle, "15");
  // The cycle type holds seconds per unit: 1 is index 0 in the unit list, and index 2, set further
  // down, is saved as 3600.
  EXPECT_EQ(f.unitIndex, 0);
  EXPECT_EQ(f.capital, "500000000");
  EXPECT_TRUE(f.showDates);
  EXPECT_TRUE(f.lockCycle);
  EXPECT_FALSE(f.lockCode);
  // Dates that end after now, or end before they start, are not shown.
  EXPECT_FALSE(s.Show(Day("2025-03-06 00:00:00")).showDates);
  // Save: the fields, the time texts unchanged, the parameter keys kept.
  f.unitIndex = 2;
  f.cycle = "3";
  f.capital = "0";
  f.lockCode = true;
  // A capital of 0 counts as not entered, and the parameter text is not among the fields, so both
  // keep what the file had.
  ASSERT_TRUE(s.SaveUser(f));
  const Json::Value v = Read(user);
  EXPECT_EQ(v["emCycleType"].asString(), "3600");
  EXPECT_EQ(v["nCycle"].asString(), "3");
  EXPECT_EQ(std::atof(v["dInitMoney"].asString().c_str()), 500000000.0) << "capital 0 leaves the file's";
  EXPECT_EQ(v["nLockCode"].asString(), "1");
  EXPECT_EQ(v["strParam"].asString(), "7/9");
  for (int i = 0; i < 12; ++i) EXPECT_EQ(v[keys[i]].asString(), texts[i]) << keys[i];
  // No temporary file may be left beside the saved one.
  EXPECT_FALSE(dir.exists(user + ".tmp-write"));
}

TEST_F(PreviewSettingsTest, SavingIntoTheStrategy) {
  dir.write(strategy, R"({"ttStartTime":"100","ttEndTime":"200","dInitMoney":"300000","strTradeTime1":"09:05:00"})");
  PreviewSettings s = Make();
  s.Load();
  // The fields below carry no contract code, so the code and name that are saved come from this
  // call.
  s.SetContract("rb2505", "螺纹钢2505");
  const std::int64_t now = Day("2025-06-01 12:00:00");
  PreviewFields f;
  f.capital = "0";
  f.cycle = "5";
  f.unitIndex = 1;
  f.startDate = Day("2025-05-01 00:00:00");
  f.endDate = Day("2025-06-02 00:00:00");  // after now: the file's dates stay
  // The end lies after now, which rejects the pair: the start date is not written either, although
  // it is valid. An empty parameter list writes empty texts for values and names.
  ASSERT_TRUE(s.SaveIntoStrategy(f, {}, now));
  Json::Value v = Read(strategy);
  EXPECT_EQ(v["ttStartTime"].asString(), "100");
  EXPECT_EQ(v["ttEndTime"].asString(), "200");
  EXPECT_EQ(std::atof(v["dInitMoney"].asString().c_str()), 300000.0);
  EXPECT_EQ(v["strParam"].asString(), "");
  EXPECT_EQ(v["strParamName"].asString(), "");
  EXPECT_EQ(v["strCode"].asString(), "rb2505");
  EXPECT_EQ(v["strCodeName"].asString(), "螺纹钢2505");
  EXPECT_EQ(v["strTradeTime1"].asString(), "09:05:00");
  // Dates inside, two parameters, a capital of 500000000.
  f.endDate = Day("2025-05-30 00:00:00");
  f.capital = "500000000";
  // Parameters are joined with a slash in the order given, values and names in separate keys, so
  // position ties them together: Fast is 5 and Slow is 20.
  ASSERT_TRUE(s.SaveIntoStrategy(f, {{"Fast", "5"}, {"Slow", "20"}}, now));
  v = Read(strategy);
  EXPECT_EQ(v["ttStartTime"].asString(), std::to_string(f.startDate));
  EXPECT_EQ(v["ttEndTime"].asString(), std::to_string(f.endDate));
  EXPECT_EQ(v["strParam"].asString(), "5/20");
  EXPECT_EQ(v["strParamName"].asString(), "Fast/Slow");
  EXPECT_EQ(std::atof(v["dInitMoney"].asString().c_str()), 500000000.0);
  EXPECT_EQ(v["nCycle"].asString(), "5");
  EXPECT_EQ(v["emCycleType"].asString(), "60");
  EXPECT_FALSE(dir.exists(strategy + ".tmp-write"));
  // 删除配置: gone once, then nothing to delete.
  EXPECT_TRUE(s.DeleteStrategyConfig());
  EXPECT_FALSE(dir.exists(strategy));
  // The return value tells whether there was a file to delete, which is how a caller can tell the
  // second attempt from the first.
  EXPECT_FALSE(s.DeleteStrategyConfig());
}

TEST(PreviewSettings, TheCycleSpinOfEachUnitTakesItsRangeFromTheStart) {
  struct Row { const char* unit; CycleSpin spin; };
  // The numbers are step, lower, upper and position. The unit texts start with a blank, which is
  // part of the text being looked up.
  const Row rows[] = {{" 秒", {5, 1, 1000, 5}}, {" 分钟", {1, 1, 120, 1}}, {" 小时", {1, 1, 3, 1}}, {" 日", {1, 1, 1, 1}}};
  for (const Row& r : rows) {
    const CycleSpin s = PreviewSettings::SpinFor(r.unit);
    EXPECT_EQ(std::tie(s.step, s.lower, s.upper, s.position),
              std::tie(r.spin.step, r.spin.lower, r.spin.upper, r.spin.position)) << r.unit;
  }
  EXPECT_EQ(PreviewSettings::UnitIndexOf(3600), 2);
  // A number of seconds that matches no unit falls back to index 0.
  EXPECT_EQ(PreviewSettings::UnitIndexOf(7), 0);
  EXPECT_EQ(PreviewSettings::SecondsOfIndex(3, 60), 86400);
  // The second argument is the fallback for an index without a unit, such as -1 for no selection.
  // With a valid index it is ignored: 3 gives 86400 although 60 was passed.
  EXPECT_EQ(PreviewSettings::SecondsOfIndex(-1, 3600), 3600);
}

TEST(PreviewSettings, AnEndDateAfterTodayIsRefusedWhenTheCalendarCloses) {
  const std::int64_t now = Time_StringToTime("2025-06-01 08:00:00", 0);
  PreviewEndDate end(now);
  // Later today passes (the dates are compared as days).
  EXPECT_TRUE(end.Check(Time_StringToTime("2025-06-01 23:00:00", 0), now));
  end.DropDown();
  EXPECT_FALSE(end.ChangeNeedsCheck()) << "a date picked in the open calendar waits";
  // Closing runs the check that was held back. The refused date does not replace the last accepted
  // one, and later changes are checked at once again.
  EXPECT_FALSE(end.CloseUp(Time_StringToTime("2025-06-02 00:00:00", 0), now));
  EXPECT_EQ(end.LastAccepted(), Time_StringToTime("2025-06-01 23:00:00", 0));
  EXPECT_TRUE(end.ChangeNeedsCheck());
  EXPECT_TRUE(end.Check(Time_StringToTime("2025-05-20 00:00:00", 0), now));
  EXPECT_EQ(end.LastAccepted(), Time_StringToTime("2025-05-20 00:00:00", 0));
}

// --- the side panes ---

TEST(SidePanes, CycleValuesByUnit) {
  struct Row { int value, unit; const char* message; };
  // Seconds have to be multiples of 5 from 5 to 1000: 12 fails on the multiple, 0 and 1005 on the
  // range. The spin's own lower bound for seconds is 1, so the spin alone does not ensure this. A
  // unit the check does not know, such as 7, passes with any value tried here.
  const Row rows[] = {
      {15, 1, ""}, {5, 1, ""}, {1000, 1, ""}, {12, 1, "K线周期以秒为单位，请输入5到1000间且为5的倍数的整数值！"},
      {0, 1, "K线周期以秒为单位，请输入5到1000间且为5的倍数的整数值！"},
      {1005, 1, "K线周期以秒为单位，请输入5到1000间且为5的倍数的整数值！"},
      {120, 60, ""}, {121, 60, "K线周期以分钟为单位，请输入1到120间的整数值！"},
      {0, 60, "K线周期以分钟为单位，请输入1到120间的整数值！"},
      {3, 3600, ""}, {4, 3600, "K线周期以时为单位，请输入1到3间的整数值！"},
      {1, 86400, ""}, {2, 86400, "K线周期以日为单位，请输入1！"}, {99, 7, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(CheckCycleValue(r.value, r.unit), r.message) << r.value << " x " << r.unit;
}

TEST(SidePanes, ParameterValuesFromTheSpinCells) {
  SidePanes p;
  p.SetParams({{"Fast", "5"}, {"Slow", "10000000"}, {"Len", "3"}});
  // Only the first value differs from the stored one, so only it is rewritten with six decimals;
  // the other two keep their texts. 10000000 itself is still in range.
  EXPECT_EQ(p.OnValuesChanged({"1.5", "10000000", "3"}), "");
  EXPECT_EQ(p.Values(), (std::vector<std::string>{"1.500000", "10000000", "3"}));
  // Above the range: the message, the value kept, later rows not looked at.
  EXPECT_EQ(p.OnValuesChanged({"1.5", "10000001", "4"}), "请输入0到10000000间的整数值！");
  // The third row was offered as 4 but still reads 3, because checking ended at the second row.
  EXPECT_EQ(p.Values(), (std::vector<std::string>{"1.500000", "10000000", "3"}));
  EXPECT_EQ(p.OnValuesChanged({"-1", "10000000", "3"}), "请输入0到10000000间的整数值！");
  EXPECT_EQ(p.OnValuesChanged({"0", "9999999", "3"}), "");
  // Both ends of the range matter here: 0 is accepted, and 9999999 is rewritten because it differs
  // from the stored 10000000.
  EXPECT_EQ(p.Values(), (std::vector<std::string>{"0.000000", "9999999.000000", "3"}));
}

TEST(SidePanes, InformationRowsAreFetchedOncePerBarAndStopWithoutARun) {
  SidePanes p;
  int fetches = 0;
  // The counter shows whether a call really fetched, and the time in the text shows which bar the
  // rows belong to.
  const auto fetch = [&fetches](std::int64_t t) {
    ++fetches;
    return std::vector<std::vector<std::string>>{{"a", "b", "第一 " + std::to_string(t)}, {"c", "d", "第二"}};
  };
  // A time past 2038 stays whole.
  const std::int64_t late = 4102444800;  // 2100-01-01
  EXPECT_TRUE(p.RefreshInfo(late, fetch));
  // The same bar time again returns false and leaves the rows as they are. The value is above
  // 2147483647, so a 32-bit copy of it would not match.
  EXPECT_FALSE(p.RefreshInfo(late, fetch));
  EXPECT_EQ(fetches, 1);
  // Row 0 is the heading; below it, row n shows the third text of fetched row n - 1. Cells outside
  // the rows or the single column give an empty text.
  EXPECT_EQ(p.InfoCellText(0, 0), "策略信息");
  EXPECT_EQ(p.InfoCellText(1, 0), "第一 4102444800");
  EXPECT_EQ(p.InfoCellText(2, 0), "第二");
  EXPECT_EQ(p.InfoCellText(3, 0), "");
  EXPECT_EQ(p.InfoCellText(1, 3), "");
  EXPECT_TRUE(p.RefreshInfo(late + 60, fetch));
  EXPECT_EQ(fetches, 2);
  EXPECT_EQ(SidePanes_TimeLine(Time_StringToTime("2025-03-03 09:01:00", 0)), "时间：2025-03-03 09:01:00");
  int stops = 0;
  // The callback runs only when a run is active, and the result tells the caller whether it did.
  EXPECT_FALSE(SidePanes::Stop(false, [&stops] { ++stops; }));
  EXPECT_EQ(stops, 0);
  EXPECT_TRUE(SidePanes::Stop(true, [&stops] { ++stops; }));
  EXPECT_EQ(stops, 1);
}

}  // namespace

namespace {

// --- the indicators' default look ---

IndicatorInfo Indicator(const char* name, int outputs) {
  // The colour 7, the solid line and DRAW_NO are markers: an output that still has them was not
  // touched by the styling. The number of outputs must fit the target array, as the loop does not
  // check it.
  IndicatorInfo i{};
  std::snprintf(i.chName, sizeof i.chName, "%s", name);
  i.nArryTargetSize = outputs;
  for (int k = 0; k < outputs; ++k) {
    i.arryTarget[k].lcolor = 7;
    i.arryTarget[k].lstyle = LINE_TYPE_SOLID;
    i.arryTarget[k].targetStyle = DRAW_NO;
  }
  return i;
}

TEST(PreviewIndicatorStyles, FiveColoursThenTheNamedIndicators) {
  // Windows RGB values: red in the low byte.
  const long grey = 231 | 231 << 8 | 231 << 16, yellow = 220 | 220 << 8 | 10 << 16, pink = 255 | 255 << 16,
             green = 240 << 8, dark = 120 | 120 << 8 | 120 << 16;
  IndicatorInfo plain = Indicator("MA 均线", 6);
  Preview_ApplyIndicatorStyles(plain);
  // There are five colours for six outputs, so the last one keeps the marker 7.
  const long expected[6] = {grey, yellow, pink, green, dark, 7};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(plain.arryTarget[k].lcolor, expected[k]) << k;
  EXPECT_EQ(plain.arryTarget[0].lstyle, LINE_TYPE_SOLID);

  // The styling works in two steps. The third and fourth outputs first get the general colours and
  // then the ones for this name, while the second keeps its yellow from the first step.
  IndicatorInfo macd = Indicator("MACD 平滑异同移动平均线", 4);
  Preview_ApplyIndicatorStyles(macd);
  EXPECT_EQ(macd.arryTarget[2].lcolor, -1);
  EXPECT_EQ(macd.arryTarget[2].targetStyle, DRAW_CURVE);
  EXPECT_EQ(macd.arryTarget[2].lstyle, LINE_TYPE_THIN_COLUMN);
  EXPECT_EQ(macd.arryTarget[3].lcolor, 100 | 100 << 8 | 100 << 16);
  EXPECT_EQ(macd.arryTarget[1].lcolor, yellow);

  // Each row names the one output to look at. The entry with two outputs has no third one to
  // restyle, and the name with a trailing blank matches no known indicator, so both keep the solid
  // line.
  const struct {
    const char* name;
    int outputs, output;
    long colour;
    LINE_TYPE style;
  } rows[] = {
      {"Vol 成交量", 1, 0, grey, LINE_TYPE_COARSE_COLUMN1},
      {"DDI 方向标准离差指数", 3, 2, -1, LINE_TYPE_THIN_COLUMN},
      {"MV 均量线", 3, 2, -1, LINE_TYPE_COARSE_COLUMN1},
      {"OPI 持仓量指标", 1, 0, 255, LINE_TYPE_COARSE_COLUMN1},
      {"MV 均量线", 2, 1, yellow, LINE_TYPE_SOLID},  // two outputs: step 1 only
      {"Vol 成交量 ", 1, 0, grey, LINE_TYPE_SOLID},  // names are whole texts
  };
  for (const auto& r : rows) {
    // A fresh indicator for each row, so that no style is carried over from the one before.
    IndicatorInfo i = Indicator(r.name, r.outputs);
    Preview_ApplyIndicatorStyles(i);
    EXPECT_EQ(i.arryTarget[r.output].lcolor, r.colour) << r.name << " " << r.outputs;
    EXPECT_EQ(i.arryTarget[r.output].lstyle, r.style) << r.name << " " << r.outputs;
  }
}

TEST(PreviewIndicatorList, TheKeptNamesInTheirOrderAndNothingFromABrokenFile) {
  suitetest::TempInstallDir dir;
  EXPECT_TRUE(PreviewIndicatorList_Read().empty()) << "no file";
  // Duplicates stay and the order is kept. Entries whose key is missing or not a string, or which
  // are not objects, are skipped without losing their neighbours. If the outer object or its array
  // is not as expected, or the text is cut short, the list is empty even when a complete entry
  // came first.
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {R"({"array": [{"key": "MACD"}, {"key": "Vol"}, {"key": "MACD"}]})", {"MACD", "Vol", "MACD"}},
      {R"({"array": [{"key": "KDJ"}, {"key": 5}, {"other": "x"}, "MA", {"key": "MA"}]})", {"KDJ", "MA"}},
      {R"({"array": {"key": "MACD"}})", {}},
      {R"({"list": [{"key": "MACD"}]})", {}},
      {R"([{"key": "MACD"}])", {}},
      {R"({"array": [{"key": "MACD"})", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    dir.write("config/PreviewIndicator.json", c.text);
    EXPECT_EQ(PreviewIndicatorList_Read(), c.names) << c.text;
  }
}

}  // namespace
