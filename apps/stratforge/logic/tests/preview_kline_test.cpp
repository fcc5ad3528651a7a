// The preview's plain rules: the profit curve of trade signals
// (`PreviewProfitCurve`) and the settings, period buttons, parameter rows,
// links, module lookup and line styles (`PreviewSettings`), against values
// worked out by hand here.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <filesystem>

#include "platform/json.h"
#include "stratforge/logic/preview_kline.h"
#include "testing/suite_test.h"

namespace {

TradeType T(SIGNAL_KIND d, double price, int vol, double time = 0, const std::string& code = "rb2505") {
  TradeType t;
  t.strCode = code;
  t.direction = d;
  t.price = price;
  t.vol = vol;
  t.tradeTime = time;
  return t;
}

OnePriceMoney Unit(double perUnit) {
  return [perUnit](const std::string&) -> std::optional<double> { return perUnit; };
}

std::vector<ProfitPoint> Curve(const std::vector<TradeType>& trades, const OnePriceMoney& money,
                               std::vector<std::string>* unpriced = nullptr) {
  std::vector<ProfitPoint> points;
  CalcProfitCurve(trades, money, points, unpriced);
  return points;
}

std::vector<double> Values(const std::vector<ProfitPoint>& points) {
  std::vector<double> v;
  for (const ProfitPoint& p : points) v.push_back(p.value);
  return v;
}

Parameter P(const char* name, double value) {
  Parameter p;
  std::snprintf(p.name, sizeof p.name, "%s", name);
  p.par = value;
  return p;
}

}  // namespace

TEST(PreviewProfitCurve, NoClosesNoPoint) {
  EXPECT_TRUE(Curve({}, Unit(10)).empty());
  EXPECT_TRUE(Curve({T(LONG_BUY, 3500, 2), T(SHORT_BUY, 3400, 1), T(SIGNAL_WARNING, 1, 1)}, Unit(10)).empty());
}

TEST(PreviewProfitCurve, EachCloseIsMatchedInItsOwnDirection) {
  struct Case {
    const char* what;
    std::vector<TradeType> trades;
    double perUnit;
    std::vector<double> values;
  };
  const std::vector<Case> cases = {
      {"long 2 @3500, close 2 @3510, 10 a point", {T(LONG_BUY, 3500, 2), T(LONG_SELL, 3510, 2, 100)}, 10, {200}},
      {"short 1 @3500, close @3490: the fall gains", {T(SHORT_BUY, 3500, 1), T(SHORT_SELL, 3490, 1)}, 10, {100}},
      {"short closed higher loses", {T(SHORT_BUY, 3500, 1), T(SHORT_SELL, 3507, 1)}, 10, {-70}},
      // 20 × 2 + 10 × 1 = 50; the second opening keeps 1 lot, closed next at 130: 20 × 1.
      {"a close across two openings",
       {T(LONG_BUY, 100, 2), T(LONG_BUY, 110, 2), T(LONG_SELL, 120, 3), T(LONG_SELL, 130, 1)}, 1, {50, 70}},
      {"a close of 5 against 3 open counts 3", {T(LONG_BUY, 100, 3), T(LONG_SELL, 104, 5)}, 1, {12}},
      // The short opening in between is skipped, and stays for the short close.
      {"a long close never takes a short opening",
       {T(SHORT_BUY, 200, 1), T(LONG_BUY, 100, 1), T(LONG_SELL, 110, 1), T(SHORT_SELL, 190, 1)}, 1, {10, 20}},
      {"a close with nothing of its direction open",
       {T(SHORT_BUY, 200, 1), T(LONG_SELL, 210, 1)}, 1, {0}},
      // An opening listed after the close is not consumed by it.
      {"a close takes only openings listed before it",
       {T(LONG_SELL, 120, 1), T(LONG_BUY, 100, 1), T(LONG_SELL, 105, 1)}, 1, {0, 5}},
      {"points add up: 100, -30, 50",
       {T(LONG_BUY, 10, 1), T(LONG_SELL, 20, 1), T(LONG_BUY, 20, 1), T(LONG_SELL, 17, 1), T(SHORT_BUY, 30, 1),
        T(SHORT_SELL, 25, 1)},
       10, {100, 70, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Values(Curve(c.trades, Unit(c.perUnit))), c.values);
  }
}

TEST(PreviewProfitCurve, PointsCarryTheClosesTimesAndContracts) {
  // The money per price unit is looked up for each close's own contract.
  const OnePriceMoney money = [](const std::string& code) -> std::optional<double> {
    if (code == "rb2505") return 10;
    if (code == "au2506") return 1000;
    return std::nullopt;
  };
  std::vector<std::string> unpriced;
  const auto points = Curve({T(LONG_BUY, 100, 1, 1, "rb2505"), T(LONG_BUY, 500, 1, 2, "au2506"),
                             T(LONG_SELL, 101, 1, 1741000000.9, "rb2505"), T(LONG_SELL, 501, 1, 1741000100, "au2506"),
                             T(LONG_BUY, 7, 1, 3, "xx"), T(LONG_SELL, 9, 1, 4, "xx"), T(LONG_SELL, 9, 1, 5, "xx")},
                            money, &unpriced);
  ASSERT_EQ(points.size(), 2u) << "a contract without a tick size adds no point";
  EXPECT_EQ(points[0].value, 10);
  EXPECT_EQ(points[0].time, 1741000000);
  EXPECT_EQ(points[1].value, 1010);
  EXPECT_EQ(points[1].time, 1741000100);
  EXPECT_EQ(unpriced, std::vector<std::string>{"xx"});
}

TEST(PreviewProfitCurve, ALongRunStaysLinear) {
  // 20000 short openings first, then 20000 long round trips: each long close
  // finds its opening at once (a shared queue would walk past every short).
  std::vector<TradeType> trades;
  for (int i = 0; i < 20000; ++i) trades.push_back(T(SHORT_BUY, 100, 1));
  for (int i = 0; i < 20000; ++i) {
    trades.push_back(T(LONG_BUY, 100, 1));
    trades.push_back(T(LONG_SELL, 101, 1));
  }
  const auto points = Curve(trades, Unit(1));
  ASSERT_EQ(points.size(), 20000u);
  EXPECT_EQ(points.back().value, 20000);
}

// ---- settings ----

TEST(PreviewSettings, PeriodButtonsLeftToRight) {
  const auto& buttons = Preview_PeriodButtons();
  const int ids[9] = {13105, 13106, 13107, 13108, 13109, 13111, 13102, 13103, 13104};
  const std::pair<int, int> periods[9] = {{1, 60}, {3, 60}, {5, 60}, {10, 60}, {15, 60}, {30, 60},
                                          {1, 3600}, {2, 3600}, {3, 3600}};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(buttons[i].id, ids[i]);
    EXPECT_EQ(Preview_PeriodOfButton(ids[i]), periods[i]);
    const PreviewRect r = Preview_PeriodButtonRect(i);
    EXPECT_EQ(r.x, 480 + 40 * i);
    EXPECT_EQ(r.y, 7);
    EXPECT_EQ(r.width, 30);
    EXPECT_EQ(r.height, 30);
  }
  EXPECT_EQ(Preview_PeriodOfButton(buttons.back().id), std::make_pair(3, 3600));
  for (int other : {13101, 13110, 13112, 5007}) EXPECT_FALSE(Preview_PeriodOfButton(other)) << other;
}

// The top row at a window width, by hand: (x, y, width) of the first control
// of each group, and the status line's; the shift of the panes below.
TEST(PreviewSettings, TheTopRowWrapsItsGroupsInANarrowWindow) {
  struct Place {
    int x, y, width;
  };
  struct Case {
    int windowWidth;
    Place timeSet, period0, save, status;
    int shift;
  };
  const Case cases[] = {
      {1200, {10, 10, 70}, {480, 7, 30}, {850, 10, 70}, {1010, 12, 180}, 0},
      {1180, {10, 10, 70}, {480, 7, 30}, {850, 10, 70}, {1010, 12, 160}, 0},
      // The status line no longer has 160 px: a row of its own.
      {1179, {10, 10, 70}, {480, 7, 30}, {850, 10, 70}, {10, 52, 1159}, 40},
      {1006, {10, 10, 70}, {480, 7, 30}, {850, 10, 70}, {10, 52, 986}, 40},
      // 删除配置 would end at 1006 (> 1005 - 10): the file buttons move down, the status after them.
      {1005, {10, 10, 70}, {480, 7, 30}, {10, 50, 70}, {170, 52, 825}, 40},
      {840, {10, 10, 70}, {480, 7, 30}, {10, 50, 70}, {170, 52, 660}, 40},
      // 3h would end at 830 (> 829): the period buttons move down too, the file buttons after them.
      {839, {10, 10, 70}, {10, 47, 30}, {380, 50, 70}, {540, 52, 289}, 40},
      {800, {10, 10, 70}, {10, 47, 30}, {380, 50, 70}, {540, 52, 250}, 40},
      {500, {10, 10, 70}, {10, 47, 30}, {10, 90, 70}, {170, 92, 320}, 80},
      {420, {10, 10, 70}, {10, 47, 30}, {10, 90, 70}, {170, 92, 240}, 80},
      {300, {10, 10, 70}, {10, 47, 30}, {10, 90, 70}, {170, 92, 240}, 80},  // as narrow as the window goes
  };
  for (const Case& c : cases) {
    const PreviewTopLayout l = Preview_TopLayout(c.windowWidth);
    for (const auto& [index, place] : {std::pair{kPreviewTopTimeSet, c.timeSet}, {kPreviewTopPeriodFirst, c.period0},
                                       {kPreviewTopSave, c.save}, {kPreviewTopStatus, c.status}}) {
      const PreviewRect& r = l.rects[index];
      EXPECT_EQ(r.x, place.x) << c.windowWidth << " control " << index;
      EXPECT_EQ(r.y, place.y) << c.windowWidth << " control " << index;
      EXPECT_EQ(r.width, place.width) << c.windowWidth << " control " << index;
    }
    EXPECT_EQ(l.shift, c.shift) << c.windowWidth;
    // Within a group the controls keep their distances: 3h 320 px right of 1, 删除配置 76 right of 保存配置.
    EXPECT_EQ(l.rects[kPreviewTopPeriodFirst + 8].x - l.rects[kPreviewTopPeriodFirst].x, 320) << c.windowWidth;
    EXPECT_EQ(l.rects[kPreviewTopDelete].x - l.rects[kPreviewTopSave].x, 76) << c.windowWidth;
    EXPECT_EQ(l.rects[kPreviewTopDelete].y, l.rects[kPreviewTopSave].y) << c.windowWidth;
  }
  // At every width from the narrowest to a wide screen, every control lies
  // inside the window with a 10 px margin and none overlaps another.
  for (int w = kPreviewMinWidth; w <= 1920; ++w) {
    const PreviewTopLayout l = Preview_TopLayout(w);
    for (std::size_t i = 0; i < kPreviewTopCount; ++i) {
      const PreviewRect& a = l.rects[i];
      ASSERT_GE(a.x, 10) << w << " control " << i;
      ASSERT_LE(a.x + a.width, w - 10) << w << " control " << i;
      ASSERT_GT(a.width, 0) << w << " control " << i;
      ASSERT_LE(a.y + a.height, 37 + l.shift) << w << " control " << i << ": below the row the panes start under";
      for (std::size_t j = i + 1; j < kPreviewTopCount; ++j) {
        const PreviewRect& b = l.rects[j];
        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
        ASSERT_TRUE(apart) << w << ": controls " << i << " and " << j;
      }
    }
  }
}

// The panes below the top row by window height, worked by hand: a tall
// window keeps the box 640 high and the curve from y 690; a lower one shares
// the column 640 to 200, the curve never below the window.
TEST(PreviewSettings, TheBoxAndTheCurveShareTheWindowsHeight) {
  struct Case {
    int width, height, shift;
    int boxHeight, curveY, curveHeight;
  };
  const Case cases[] = {
      {1200, 900, 0, 640, 690, 200},   // the tallest curve the Part's layout leaves at the least
      {1200, 1080, 0, 640, 690, 380},  // taller: the curve takes the rest
      {1200, 899, 0, 639, 689, 200},   // room 839 shared: 839 * 640 / 840 = 639
      {1024, 740, 0, 500, 550, 180},   // 768 px less a task bar: the share (518) leaves the curve 162
      {800, 600, 40, 320, 410, 180},   // the row wrapped once: from 85, room 500
      {800, 560, 40, 280, 370, 180},   // lower: the box gives way, the curve keeps its least
      {1200, 430, 0, 190, 240, 180},   // the least height: both at their minimums
      {1200, 300, 0, 190, 240, 180},   // lower than the window may go: laid out as the least
      {420, 510, 80, 190, 320, 180},   // the narrowest window, three rows on top: its least height
  };
  for (const Case& c : cases) {
    const PreviewPanes p = Preview_PaneLayout(c.width, c.height, c.shift);
    EXPECT_EQ(p.params.y, 45 + c.shift) << c.height;
    EXPECT_EQ(p.params.height, c.boxHeight) << c.height;
    EXPECT_EQ(p.curve.y, c.curveY) << c.height;
    EXPECT_EQ(p.curve.height, c.curveHeight) << c.height;
    EXPECT_EQ(p.chart.y, 50 + c.shift) << c.height;
    EXPECT_EQ(p.chart.x + p.chart.width, c.width - 10) << c.height;
  }
  EXPECT_EQ(Preview_MinHeight(0), 430);
  EXPECT_EQ(Preview_MinHeight(80), 510);
  // From the least height up: the curve ends 10 px above the bottom, 5 px under
  // the box, neither under its minimum, and neither shrinks as the window grows.
  for (const int shift : {0, 40, 80}) {
    PreviewPanes before = Preview_PaneLayout(1200, Preview_MinHeight(shift), shift);
    for (int h = Preview_MinHeight(shift); h <= 1400; ++h) {
      const PreviewPanes p = Preview_PaneLayout(1200, h, shift);
      ASSERT_EQ(p.curve.y + p.curve.height, h - 10) << h;
      ASSERT_EQ(p.curve.y, p.params.y + p.params.height + 5) << h;
      ASSERT_EQ(p.chart.y + p.chart.height, h - 10) << h;
      ASSERT_GE(p.params.height, kPreviewMinParamBox) << h;
      ASSERT_LE(p.params.height, kPreviewParamBoxHeight) << h;
      ASSERT_GE(p.curve.height, kPreviewMinCurve) << h;
      ASSERT_GE(p.params.height, before.params.height) << h;
      ASSERT_GE(p.curve.height, before.curve.height) << h;
      before = p;
    }
  }
}

struct PreviewSettingsFile : ::testing::Test {
  suitetest::TempInstallDir dir;
  const std::string file = "system/user/u1/ABC_20250101000000.json";
  Json::Value Read() {
    Json::Value v;
    plat::ParseJsonObject(dir.read(file), v, nullptr);
    return v;
  }
};

TEST_F(PreviewSettingsFile, SaveWritesTheTestSettingsAndKeepsTheRest) {
  dir.write(file, R"({"emCycleType":"3600","nCycle":"2","dInitMoney":"500","strTradeTime1":"09:00:00"})");
  PreviewSaveState s;
  s.pickerTime = 1741305600;
  s.testCode = "rb2505";
  s.testName = "螺纹钢2505";
  s.cycleCount = 4;
  s.cycleUnit = 120;  // no unit of the file's: "emCycleType" stays
  s.params = {12, 26, 9.4};
  ASSERT_TRUE(Preview_SaveConfig(file, s));
  Json::Value v = Read();
  EXPECT_EQ(v["strParam"].asString(), "12/26/9");
  EXPECT_EQ(v["emCycleType"].asString(), "3600");
  EXPECT_EQ(v["nCycle"].asString(), "4");
  EXPECT_EQ(v["strCode"].asString(), "rb2505");
  EXPECT_EQ(v["strCodeName"].asString(), "螺纹钢2505");
  EXPECT_EQ(v["ttEndTime"].asString(), "1741305600");
  EXPECT_EQ(v["strTradeTime1"].asString(), "09:00:00");
  EXPECT_EQ(std::stod(v["dInitMoney"].asString()), 500);
  // A unit of the table is written.
  for (int unit : {1, 60, 3600, 86400}) {
    s.cycleUnit = unit;
    ASSERT_TRUE(Preview_SaveConfig(file, s));
    EXPECT_EQ(Read()["emCycleType"].asString(), std::to_string(unit));
  }
}

TEST_F(PreviewSettingsFile, ApplyRestoresThePeriodAndTheEnd) {
  struct Case {
    const char* json;
    std::string code;
    bool hasPeriod;
    int count, unit;
    bool endNow;
  };
  const Case cases[] = {
      {R"({"strCode":"rb2505","nCycle":"1","emCycleType":"86400","ttEndTime":"0"})", "rb2505", true, 1, 86400, true},
      {R"({"strCode":"rb2505","nCycle":"3","emCycleType":"120","ttEndTime":"1741305600"})", "rb2505", true, 3, 1, false},
      {R"({"strCode":"rb2505","nCycle":"5","emCycleType":"60"})", "rb2505", true, 5, 60, true},
      {R"({"strCode":"","nCycle":"5","emCycleType":"3600"})", "", false, 1, 1, true},
      {"not json", "", false, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    dir.write(file, c.json);
    const PreviewAppliedConfig a = Preview_ReadConfig(file);
    EXPECT_EQ(a.code, c.code);
    EXPECT_EQ(a.hasPeriod, c.hasPeriod);
    if (c.hasPeriod) {
      EXPECT_EQ(a.cycleCount, c.count);
      EXPECT_EQ(a.cycleUnit, c.unit);
    }
    EXPECT_EQ(a.endNow, c.endNow);
  }
  // A saved end ends the history.
  EXPECT_EQ(Preview_ReadConfig(file).endTime, 0);
  dir.write(file, R"({"strCode":"rb2505","ttEndTime":"1741305600"})");
  EXPECT_EQ(Preview_ReadConfig(file).endTime, 1741305600);
  // Reading a missing file makes none; deleting says whether it was there.
  EXPECT_TRUE(Preview_DeleteConfig(file));
  EXPECT_FALSE(dir.exists(file));
  EXPECT_TRUE(Preview_ReadConfig(file).endNow);
  EXPECT_FALSE(dir.exists(file));
  EXPECT_FALSE(Preview_DeleteConfig(file));
}

TEST(PreviewSettings, DefaultContractAndParameterRows) {
  EXPECT_EQ(Preview_DefaultContract("螺纹钢主力/rbZL"), std::make_pair(std::string("螺纹钢主力"), std::string("rbZL")));
  EXPECT_EQ(Preview_DefaultContract("rb2505"), std::make_pair(std::string("rb2505"), std::string("rb2505")));
  EXPECT_EQ(Preview_DefaultContract("a/b/c"), std::make_pair(std::string("a"), std::string("b/c")));

  IndicatorInfo info;
  for (int i = 0; i < 25; ++i) info.arryPar_push_back(P(("P" + std::to_string(i)).c_str(), i * 10 + 0.4));
  const auto rows = Preview_ParamRows(info);
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[19].name, "P19");
  EXPECT_EQ(rows[19].value, "190");
  EXPECT_EQ(rows[0].value, "0");

  struct Typed {
    const char* text;
    std::optional<int> value;
  };
  const Typed typed[] = {{"5000", std::nullopt}, {"1001", std::nullopt}, {"-1", std::nullopt}, {"1000", 1000},
                         {"0", 0},                {"", 0},                {"abc", 0},           {"12x", 12}};
  for (const Typed& t : typed) EXPECT_EQ(Preview_ParamValue(t.text), t.value) << t.text;
}

TEST(PreviewSettings, ParametersLinkToTheIndicatorOfEqualValues) {
  const std::map<std::string, std::string> map = {{"MA 均线(5,10)", "MA 均线|5,10"},
                                                  {"MACD 平滑异同移动平均线(12,26,9)", "MACD 平滑异同移动平均线|12,26,9"}};
  std::vector<Parameter> params = {P("MA_1", 5), P("MA_2", 10), P("MACD1_SHORT", 12), P("MACD1_LONG", 26),
                                   P("MACD1_M", 9), P("LOTS", 1)};
  const auto all = [](const std::string&) { return true; };
  const PreviewParamLinks links = Preview_ParamLinks(params, map, all);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links.at("MA").valueText, "MA 均线|5,10");
  EXPECT_EQ(links.at("MA").first, 0);
  EXPECT_EQ(links.at("MACD1").valueText, "MACD 平滑异同移动平均线|12,26,9");
  EXPECT_EQ(links.at("MACD1").first, 2);
  // Editing MA_2 sets the MA's second parameter; LOTS has no link.
  const auto counts = [](const std::string& v) { return v.rfind("MA ", 0) == 0 ? 2 : 3; };
  const PreviewParamEdit second = Preview_EditTarget(params, 1, links, counts);
  EXPECT_EQ(second.linkedValueText, "MA 均线|5,10");
  EXPECT_EQ(second.linkedIndex, 1);
  EXPECT_EQ(Preview_EditTarget(params, 4, links, counts).linkedIndex, 2);
  EXPECT_FALSE(Preview_EditTarget(params, 5, links, counts).linkedValueText);
  // A run longer than the instance's parameters changes only the strategy.
  EXPECT_FALSE(Preview_EditTarget(params, 4, links, [](const std::string&) { return 2; }).linkedValueText);
  // An instance that was not made is not linked.
  EXPECT_EQ(Preview_ParamLinks(params, map, [](const std::string& v) { return v[1] == 'A' && v[2] == ' '; }).size(), 1u);

  // Two entries of the same values: the later key wins.
  const std::map<std::string, std::string> twin = {{"A(5,10)", "A|5,10"}, {"B(5,10)", "B|5,10"}};
  EXPECT_EQ(Preview_ParamLinks({P("MA_1", 5), P("MA_2", 10)}, twin, all).at("MA").valueText, "B|5,10");
  // A prefix that comes back after another starts again at the later index.
  const PreviewParamLinks back =
      Preview_ParamLinks({P("X_1", 5), P("Y_1", 3), P("X_2", 10)}, {{"k", "Q|5,10"}}, all);
  EXPECT_EQ(back.at("X").first, 2);
  // Values are truncated to integers in the group text; no "_" uses the whole name.
  EXPECT_EQ(Preview_ParamLinks({P("N", 7.9)}, {{"k", "Q|7"}}, all).count("N"), 1u);

  EXPECT_EQ(Preview_SplitMapValue("MACD|12,26,9"), std::make_pair(std::string("MACD"), std::string("12,26,9")));
  EXPECT_EQ(Preview_MapParams("12,26,9"), (std::vector<int>{12, 26, 9}));
  EXPECT_TRUE(Preview_MapParams("").empty());
}

TEST(PreviewSettings, ModulesSubWindowsAndLineStyles) {
  std::vector<IndicatorEntry> catalogue(2);
  IndicatorFileInfo macd;
  macd.name = "MACD";
  macd.displayName = "MACD 平滑异同移动平均线";
  macd.modulePath = "system/formula/standard/MACD.so";
  macd.isMain = false;
  IndicatorFileInfo again = macd;
  again.modulePath = "other.so";
  IndicatorFileInfo ma;
  ma.name = "RuvUz";
  ma.modulePath = "catalogue-ruvuz.so";
  catalogue[0].list = {ma};
  catalogue[1].list = {macd, again};
  // "RuvUz" needs no catalogue and is off the main chart.
  const auto ruv = Preview_FindModule("RuvUz", {});
  ASSERT_TRUE(ruv);
  EXPECT_EQ(ruv->path, "system/formula/standard/RuvUz.so");
  EXPECT_FALSE(ruv->isMain);
  EXPECT_EQ(Preview_FindModule("RuvUz", catalogue)->path, "system/formula/standard/RuvUz.so");
  EXPECT_EQ(Preview_FindModule("MACD 平滑异同移动平均线", catalogue)->path, "system/formula/standard/MACD.so");
  EXPECT_EQ(Preview_FindModule("MACD", catalogue)->path, "system/formula/standard/MACD.so");
  EXPECT_FALSE(Preview_FindModule("KDJ", catalogue));
  // A built strategy is found by its module's name and titled by its own.
  IndicatorFileInfo built;
  built.name = "JunXianCeShi_20250307100000";
  built.displayName = "均线测试";
  built.modulePath = "system/user/u1/JunXianCeShi_20250307100000.so";
  catalogue.resize(6);
  catalogue[5].list = {built};
  const auto strategy = Preview_FindModule(built.name, catalogue);
  ASSERT_TRUE(strategy);
  EXPECT_EQ(strategy->path, built.modulePath);
  EXPECT_EQ(strategy->displayName, "均线测试");

  int sub = 0;
  EXPECT_EQ(Preview_ShowRect(false, sub), 1u);
  EXPECT_EQ(Preview_ShowRect(true, sub), 0u);
  EXPECT_EQ(Preview_ShowRect(false, sub), 2u);
  EXPECT_EQ(sub, 2);

  const auto make = [](const char* name, int lines) {
    IndicatorInfo info;
    std::snprintf(info.chName, sizeof info.chName, "%s", name);
    for (int i = 0; i < lines; ++i) info.arryTarget_push_back(IndicatorProperty{});
    Preview_ApplyLineStyles(info);
    return info;
  };
  const long rgb[5] = {231 | 231 << 8 | 231 << 16, 220 | 220 << 8 | 10 << 16, 255 | 0 << 8 | 255 << 16,
                       0 | 240 << 8 | 0 << 16, 120 | 120 << 8 | 120 << 16};
  const IndicatorInfo plain = make("KDJ", 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(plain.arryTarget[i].lcolor, rgb[i]) << i;
  EXPECT_EQ(plain.arryTarget[5].lcolor, IndicatorProperty{}.lcolor) << "a sixth line keeps its colour";
  const IndicatorInfo m = make("MACD 平滑异同移动平均线", 5);
  EXPECT_EQ(m.arryTarget[0].lcolor, rgb[0]);
  EXPECT_EQ(m.arryTarget[1].lcolor, rgb[1]);
  EXPECT_EQ(m.arryTarget[2].lcolor, -1);
  EXPECT_EQ(m.arryTarget[2].targetStyle, DRAW_CURVE);
  EXPECT_EQ(m.arryTarget[2].lstyle, LINE_TYPE_THIN_COLUMN);
  EXPECT_EQ(m.arryTarget[3].lcolor, 100 | 100 << 8 | 100 << 16);
  EXPECT_EQ(m.arryTarget[4].lcolor, rgb[4]);
  EXPECT_EQ(make("Vol", 2).arryTarget[0].lstyle, LINE_TYPE_COARSE_COLUMN1);
  EXPECT_EQ(make("Vol 成交量", 2).arryTarget[0].lstyle, LINE_TYPE_SOLID) << "the whole name only";
  EXPECT_EQ(make("KDJ", 2).arryTarget[0].lstyle, LINE_TYPE_SOLID);

  EXPECT_EQ(Preview_ParamLogLine("Dec 30 2026", "23:00:00", "MACD1_SHORT", 12),
            "指标参数, Dec 30 2026, 23:00:00, MACD1_SHORT = 12.000000\n");
}
