// The optimiser window's rules: the panels for three screen sizes (worked by
// hand from the template's margins), the splitter, the smallest window a drag
// may leave, and the last day the pickers offer.
#include <gtest/gtest.h>

#include <ctime>

#include "paramtuner/logic/optimiser_window_logic.h"

namespace {

TEST(OptimiserWindowLogic, TheTemplateInPixels) {
  const OptimiserTemplate& t = Optimiser_Template();
  EXPECT_EQ(t.width, 1361);
  EXPECT_EQ(t.height, 804);
  EXPECT_EQ(t.controls.at(IDC_OPT_TIME_SETTING), (OptRect{19, 13, 106, 39}));
  EXPECT_EQ(t.controls.at(IDC_OPT_REPORT_PANEL), (OptRect{1072, 45, 1349, 793}));
}

TEST(OptimiserWindowLogic, PanelsForThreeSizes) {
  const struct {
    int w, h;
    OptRect report, progressBox, bar, label, params, results, curve;
  } cases[] = {
      {1366, 768, {1077, 45, 1354, 757}, {12, 603, 302, 757}, {12, 579, 302, 595}, {12, 558, 73, 573},
       {12, 45, 304, 549}, {313, 517, 1067, 757}, {313, 45, 1067, 504}},
      {1920, 1080, {1631, 45, 1908, 1069}, {12, 915, 302, 1069}, {12, 891, 302, 907}, {12, 870, 73, 885},
       {12, 45, 304, 861}, {313, 829, 1621, 1069}, {313, 45, 1621, 816}},
      {2560, 1440, {2271, 45, 2548, 1429}, {12, 1275, 302, 1429}, {12, 1251, 302, 1267}, {12, 1230, 73, 1245},
       {12, 45, 304, 1221}, {313, 1189, 2261, 1429}, {313, 45, 2261, 1176}},
  };
  for (const auto& c : cases) {
    const auto l = Optimiser_Layout(c.w, c.h);
    EXPECT_EQ(l.at(IDC_OPT_REPORT_PANEL), c.report) << c.w;
    EXPECT_EQ(l.at(IDC_OPT_PROGRESS_PANEL), c.progressBox) << c.w;
    EXPECT_EQ(l.at(IDC_OPT_PROGRESS), c.bar) << c.w;
    EXPECT_EQ(l.at(IDC_OPT_STATUS_LABEL), c.label) << c.w;
    EXPECT_EQ(l.at(IDC_OPT_PARAM_PANEL), c.params) << c.w;
    EXPECT_EQ(l.at(IDC_OPT_RESULT_PANEL), c.results) << c.w;
    EXPECT_EQ(l.at(IDC_OPT_CURVE_PANEL), c.curve) << c.w;
    // The top row and the stop button never move.
    EXPECT_EQ(l.at(IDC_OPT_STOP), Optimiser_Template().controls.at(IDC_OPT_STOP));
    EXPECT_EQ(l.at(IDC_OPT_KLINE_RUN), Optimiser_Template().controls.at(IDC_OPT_KLINE_RUN));
    const OptRect split = Optimiser_SplitterRect(c.curve, c.results);
    EXPECT_EQ(split, (OptRect{c.curve.left, c.curve.bottom + 2, c.curve.right, c.results.top - 2}));
  }
}

TEST(OptimiserWindowLogic, TheSmallestWindowPerDraggedEdge) {
  // Dragged from the right and bottom: those edges stop.
  EXPECT_EQ(Optimiser_LimitSizing({100, 50, 1000, 500}, false, false), (OptRect{100, 50, 1466, 818}));
  // From the left and top: those move back.
  EXPECT_EQ(Optimiser_LimitSizing({100, 50, 1000, 500}, true, true), (OptRect{-366, -268, 1000, 500}));
  // Large enough: unchanged.
  EXPECT_EQ(Optimiser_LimitSizing({0, 0, 1366, 768}, true, false), (OptRect{0, 0, 1366, 768}));
}

TEST(OptimiserWindowLogic, TheLastDayIsYesterdayInExchangeTime) {
  // 2025-03-07 23:00 UTC is 2025-03-08 07:00 in Beijing: the last day is the 7th, not the 6th.
  std::tm t{};
  t.tm_year = 125;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 23;
  const std::int64_t late = timegm(&t);
  EXPECT_EQ(Optimiser_LastSelectableDay(late), "20250307");
  // 2025-03-07 15:59 UTC is 23:59 in Beijing: the 6th.
  t.tm_hour = 15;
  t.tm_min = 59;
  EXPECT_EQ(Optimiser_LastSelectableDay(timegm(&t)), "20250306");
  // Across a year's end.
  t = {};
  t.tm_year = 125;
  t.tm_mon = 0;
  t.tm_mday = 1;
  EXPECT_EQ(Optimiser_LastSelectableDay(timegm(&t)), "20241231");
}

}  // namespace
