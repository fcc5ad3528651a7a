// The optimiser window's rules without a widget: the controls' template
// places in pixels, the layout of the panels for a client size (the margins
// recorded from the template), the splitter between the curve and the
// results, the smallest window a drag may leave, and the last day the date
// pickers offer.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct OptRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const OptRect&) const = default;
};

// Control ids of the window.
enum OptimiserControl : int {
  IDC_OPT_TIME_SETTING = 1000,
  IDC_OPT_CAPITAL = 1001,
  IDC_OPT_CONTRACT = 1002,
  IDC_OPT_PICK_CONTRACT = 1003,
  IDC_OPT_DATE_START = 1004,
  IDC_OPT_DATE_END = 1005,
  IDC_OPT_CYCLE_COUNT = 1006,
  IDC_OPT_CYCLE_SPIN = 1007,
  IDC_OPT_CYCLE_UNIT = 1008,
  IDC_OPT_TICK_RUN = 1009,
  IDC_OPT_KLINE_RUN = 1010,
  IDC_OPT_PARAM_PANEL = 1011,
  IDC_OPT_CURVE_PANEL = 1012,
  IDC_OPT_STOP = 1013,
  IDC_OPT_PROGRESS_PANEL = 1014,
  IDC_OPT_RESULT_PANEL = 1015,
  IDC_OPT_LABEL_CAPITAL = 1016,
  IDC_OPT_LABEL_CONTRACT = 1017,
  IDC_OPT_LABEL_DATA = 1018,
  IDC_OPT_LABEL_TO = 1019,
  IDC_OPT_LABEL_CYCLE = 1020,
  IDC_OPT_REPORT_PANEL = 1021,
  IDC_OPT_STATUS_LABEL = 1022,
  IDC_OPT_PROGRESS = 1024,
};

// The template's client size and every control's place, in pixels (dialog
// units of the 9-point window font: 7/4 pixel across, 15/8 down).
struct OptimiserTemplate {
  int width = 0, height = 0;
  std::map<int, OptRect> controls;
};
const OptimiserTemplate& Optimiser_Template();

// The places for a client of W x H: the top row and the stop button as
// recorded; the report panel's right and bottom follow W and H; the progress
// text box, the results panel and the bar follow the bottom; the status label
// and the parameter panel end above them; the curve panel fills what is left.
std::map<int, OptRect> Optimiser_Layout(int width, int height);
// The splitter "SplitTab": as wide as the curve panel, from 2 pixels below it
// to 2 pixels above the results panel.
OptRect Optimiser_SplitterRect(const OptRect& curve, const OptRect& results);

inline constexpr int kOptimiserMinWidth = 1366;
inline constexpr int kOptimiserMinHeight = 768;
// A window rectangle being dragged: too narrow or too low, the dragged edge
// (left or top when `leftEdge`/`topEdge`, else right or bottom) moves back.
OptRect Optimiser_LimitSizing(OptRect proposed, bool leftEdge, bool topEdge);

// The last day the pickers offer: yesterday in exchange time (UTC+8), as
// "YYYYMMDD", for a moment given in seconds since 1970 UTC.
std::string Optimiser_LastSelectableDay(std::int64_t nowUtc);

// The period unit list: its texts and their seconds, and the spin's range.
inline constexpr const char* kOptimiserUnits[4] = {"秒", "分钟", "小时", "日"};
inline constexpr int kOptimiserUnitSeconds[4] = {1, 60, 3600, 86400};
