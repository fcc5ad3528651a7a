/*
 * Works out window geometry from a fixed template, plus the last day open for selection, using
 * values only and no window calls. The template is converted from dialog units to pixels once; the
 * layout then keeps its recorded gaps while the panels follow the client's right and bottom edges.
 * The splitter is derived from the laid-out curve and result panels, so it has to be computed
 * again after each layout.
 */
#include "paramtuner/logic/optimiser_window_logic.h"

#include <cstdio>
#include <ctime>

namespace {

// A template rectangle in dialog units (left, top, width, height) in pixels.
OptRect Du(int x, int y, int w, int h) {
  const auto px = [](int du) { return du * 7 / 4; };
  const auto py = [](int du) { return du * 15 / 8; };
  return {px(x), py(y), px(x + w), py(y + h)};
}

OptimiserTemplate MakeTemplate() {
  OptimiserTemplate t;
  t.width = 778 * 7 / 4;
  t.height = 429 * 15 / 8;
  t.controls = {
      {IDC_OPT_TIME_SETTING, Du(11, 7, 50, 14)},   {IDC_OPT_LABEL_CAPITAL, Du(65, 9, 28, 8)},
      {IDC_OPT_CAPITAL, Du(96, 7, 40, 14)},         {IDC_OPT_LABEL_CONTRACT, Du(145, 9, 28, 8)},
      {IDC_OPT_CONTRACT, Du(182, 7, 40, 14)},       {IDC_OPT_PICK_CONTRACT, Du(229, 7, 16, 14)},
      {IDC_OPT_LABEL_DATA, Du(256, 9, 28, 8)},      {IDC_OPT_DATE_START, Du(291, 7, 52, 15)},
      {IDC_OPT_LABEL_TO, Du(348, 9, 8, 8)},         {IDC_OPT_DATE_END, Du(358, 7, 52, 15)},
      {IDC_OPT_LABEL_CYCLE, Du(421, 9, 26, 8)},     {IDC_OPT_CYCLE_COUNT, Du(457, 7, 40, 14)},
      {IDC_OPT_CYCLE_SPIN, Du(496, 7, 10, 14)},     {IDC_OPT_CYCLE_UNIT, Du(513, 8, 38, 14)},
      {IDC_OPT_KLINE_RUN, Du(558, 7, 50, 14)},      {IDC_OPT_TICK_RUN, Du(614, 7, 50, 14)},
      {IDC_OPT_STOP, Du(667, 7, 50, 14)},           {IDC_OPT_PARAM_PANEL, Du(7, 24, 167, 288)},
      {IDC_OPT_CURVE_PANEL, Du(179, 24, 428, 264)}, {IDC_OPT_REPORT_PANEL, Du(613, 24, 158, 399)},
      {IDC_OPT_STATUS_LABEL, Du(7, 317, 35, 8)},    {IDC_OPT_PROGRESS, Du(7, 328, 166, 9)},
      {IDC_OPT_PROGRESS_PANEL, Du(7, 341, 166, 82)}, {IDC_OPT_RESULT_PANEL, Du(179, 295, 428, 128)},
  };
  return t;
}

}  // namespace

const OptimiserTemplate& Optimiser_Template() {
  // Built on the first call and shared afterwards, so the returned reference stays valid.
  static const OptimiserTemplate t = MakeTemplate();
  return t;
}

// Each panel is placed from ones already placed, so the order matters: report, progress box, bar,
// label, parameters, results, curve. No minimum is applied here, so a very small client gives
// negative sizes.
std::map<int, OptRect> Optimiser_Layout(int W, int H) {
  const OptimiserTemplate& t = Optimiser_Template();
  const auto rec = [&t](int id) { return t.controls.at(id); };
  std::map<int, OptRect> out = t.controls;  // the top row and the stop button stay
  const OptRect p3r = rec(IDC_OPT_REPORT_PANEL), p4r = rec(IDC_OPT_PROGRESS_PANEL), barR = rec(IDC_OPT_PROGRESS),
                labR = rec(IDC_OPT_STATUS_LABEL), p1r = rec(IDC_OPT_PARAM_PANEL), p5r = rec(IDC_OPT_RESULT_PANEL),
                cr = rec(IDC_OPT_CURVE_PANEL);
  // The recorded margins are 1361 - 1349 = 12 on the right and 804 - 793 = 11 at the bottom. A
  // 1366 x 768 client puts the right edge at 1354 and the bottom at 757; the left edge follows
  // from the fixed width, 1354 - 277 = 1077.
  OptRect p3{0, p3r.top, W - (t.width - p3r.right), H - (t.height - p3r.bottom)};
  p3.left = p3.right - p3r.Width();
  OptRect p4{p4r.left, 0, p4r.right, H - (t.height - p4r.bottom)};
  p4.top = p4.bottom - p4r.Height();
  // The bar hangs from the report panel's bottom by a negative offset, 615 - 793 = -178, so at
  // height 768 its top is 757 - 178 = 579.
  OptRect bar{barR.left, p3.bottom + (barR.top - p3r.bottom), barR.right, 0};
  bar.bottom = bar.top + barR.Height();
  OptRect lab{labR.left, 0, labR.right, bar.top - (barR.top - labR.bottom)};
  lab.top = lab.bottom - labR.Height();
  // Only the bottom moves, so the parameter panel takes up the change in height on the left side.
  OptRect p1{p1r.left, p1r.top, p1r.right, lab.top - (labR.top - p1r.bottom)};
  OptRect p5{p4.right + (p5r.left - p4r.right), 0, p3.left - (p3r.left - p5r.right), H - (t.height - p5r.bottom)};
  p5.top = p5.bottom - p5r.Height();
  // The curve takes the width and height left between the fixed-size neighbours; at 1366 x 768 it
  // ends at 504, 13 pixels above the results at 517.
  OptRect c{p1.right + (cr.left - p1r.right), cr.top, p3.left - (p3r.left - cr.right),
            p5.top - (p5r.top - cr.bottom)};
  out[IDC_OPT_REPORT_PANEL] = p3;
  out[IDC_OPT_PROGRESS_PANEL] = p4;
  out[IDC_OPT_PROGRESS] = bar;
  out[IDC_OPT_STATUS_LABEL] = lab;
  out[IDC_OPT_PARAM_PANEL] = p1;
  out[IDC_OPT_RESULT_PANEL] = p5;
  out[IDC_OPT_CURVE_PANEL] = c;
  return out;
}

OptRect Optimiser_SplitterRect(const OptRect& curve, const OptRect& results) {
  return {curve.left, curve.bottom + 2, curve.right, results.top - 2};
}

// Moves only the dragged edge, so the opposite one stays put: a left drag to a width of 1200 with
// the right edge at 1500 sets left to 134. Width and height are limited independently.
OptRect Optimiser_LimitSizing(OptRect r, bool leftEdge, bool topEdge) {
  if (r.Width() < kOptimiserMinWidth) {
    if (leftEdge)
      r.left = r.right - kOptimiserMinWidth;
    else
      r.right = r.left + kOptimiserMinWidth;
  }
  if (r.Height() < kOptimiserMinHeight) {
    if (topEdge)
      r.top = r.bottom - kOptimiserMinHeight;
    else
      r.bottom = r.top + kOptimiserMinHeight;
  }
  return r;
}

std::string Optimiser_LastSelectableDay(std::int64_t nowUtc) {
  // The shift to UTC+8 is put into the number itself, so gmtime_r gives the same day whatever the
  // machine's time zone. The day changes at 16:00 UTC: 86400 gives "19700101", 144000 gives
  // "19700102".
  const std::time_t t = static_cast<std::time_t>(nowUtc + 8 * 3600 - 86400);
  std::tm day{};
  gmtime_r(&t, &day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
  return text;
}
