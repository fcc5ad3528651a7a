// The equity-curve control's logic and drawing: named value series (money or
// profit and loss over time) against the point number, the value and point
// ranges that follow the data, the mapping to pixels, hit tests, keyboard
// stepping, the selected-point read-out with the first series' maximum
// drawdown, the right-click menu's items and the colour scheme switch.
//
// Plain C++ over the canvas; the window (curve_ctrl.h) only forwards mouse,
// keys and paints, so every rule here is testable without a screen.
//
// Ranges: the first value after construction or clearing opens the value
// range around itself (-10..10 for a value near 0, else +-30 %); each value
// that widens the data's extent refits the range with a quarter of a tenth of
// the extent as padding, a low end near or below 0 lowered by another 0.5.
// The point axis spans 0..the largest point number (one more for a series
// with the end mark), never less than 0..8.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"

// One point of a series. Pixel x and y are recomputed before every paint;
// -1, -1: not on the plot.
struct CurvePoint {
  double value = 0.0;
  double time = 0.0;  // seconds since 1970 (UTC), shown in local time
  int x = -1;
  int y = -1;
  int number = 0;  // 0 for a series' first point, counting up
};

// What a hit test found.
struct CurveHit {
  enum Kind { None, Point, Segment } kind = None;
  int index = -1;  // the point, for Point
};

enum class CurveHitMode { Click, Near };

// The value and time of a point, as the control hands it to its parent.
struct CurvePointValue {
  double value = 0.0;
  double time = 0.0;
};

class CCurve {
 public:
  std::string m_strName;
  gdi::COLORREF m_clr = gdi::RGB(0, 0, 255);
  int m_nWidth = 1;
  int m_nKind = 0;
  std::string m_strLegend;
  std::vector<CurvePoint> m_points;
  bool m_bEndMark = false;

  // Click mode: the first point right of the cursor, else the last point
  // within reach (closer than 4 pixels). Near mode: the nearest of the two
  // points around the cursor within reach, else a hit on the segment
  // between them without a point.
  CurveHit HitTest(int cx, int cy, CurveHitMode mode) const;
};

// The largest fall of the first series from a peak to a later trough.
struct CurveDrawdown {
  double drawdown = 0.0;
  double start = 0.0;  // time of the peak
  double end = 0.0;    // time of the trough
};

// Settings that owners write after construction.
struct CurveSettings {
  int marginLeft = 80;
  int marginTop = 50;
  int marginRight = 70;
  int marginBottom = 40;
  gdi::COLORREF background = gdi::RGB(255, 255, 255);
  gdi::COLORREF grid = gdi::RGB(192, 192, 192);
  gdi::COLORREF label = gdi::RGB(0, 0, 255);
  gdi::COLORREF title = gdi::RGB(0, 255, 0);
  // Owners always set it; blue until they do.
  gdi::COLORREF highlight = gdi::RGB(0, 0, 255);
  int lightScheme = -1;  // 1 light, 0 dark, -1 not yet known
  std::string xTitle;
  std::string yTitle;
};

// The displayed ranges.
struct CurveRanges {
  double xMin = 0.0;
  double xMax = 8.0;
  double valueMin = 0.0;
  double valueMax = 10.0;
};

// Keys the control steps with.
enum class CurveKey { Left, Right };

// Context-menu commands.
enum CurveMenuId : int { CURVE_MENU_DOTS = 1, CURVE_MENU_SCHEME = 2 };

struct CurveMenuItem {
  int id = 0;
  std::string text;
};

class CurveModel {
 public:
  CurveModel();

  CurveSettings& Settings() { return m_settings; }
  const CurveSettings& Settings() const { return m_settings; }

  // -1 for an empty name or a name already used; else the new series' index.
  // The kind and width are always 0 and 1. With `addZeroPoint` the series
  // starts with the point (0, now).
  int AddCurve(const std::string& name, gdi::COLORREF color, int kind = 0, int width = 1,
               const std::string& legend = {}, bool addZeroPoint = false);
  // The series spans one more slot on the point axis; false when no series
  // has that name.
  bool SetCurveMark(const std::string& name);
  // Appends a point and follows it with the ranges; false (nothing changed)
  // for an empty or unknown name and for a value that is not finite.
  bool AddCurveData(const std::string& name, double value, double time);
  // Drops every series and resets the ranges; margins, colours and the
  // selection stay.
  void ClearAllCurves();
  // Sets the colours, the title colour to grey, and the scheme from the
  // background's brightness.
  void SetColors(gdi::COLORREF background, gdi::COLORREF grid, gdi::COLORREF label,
                 gdi::COLORREF highlight);

  const std::vector<CCurve>& Curves() const { return m_curves; }
  const CurveRanges& Ranges() const { return m_ranges; }
  // The plot rectangle of the last paint.
  const gdi::RECT& PlotRect() const { return m_plot; }
  bool ShowDots() const { return m_bShowDots; }

  // The range (low, high) for a data extent m..M.
  static std::pair<double, double> FitValueRange(double m, double M);
  // Pixel of (point number, value) on `plot`; nullopt when not on the plot.
  std::optional<gdi::POINT> ValueToPoint(double x, double value) const;

  // Paints the whole client area.
  void Paint(gdi::Canvas& dc, const gdi::RECT& client);

  // A left click selects the first series' hit point (click mode); the
  // read-out shows until the next paint. The control repaints afterwards.
  void OnLButtonDown(gdi::POINT at);
  // Left/Right step the selection along the first series; false when the
  // first series has no points (no repaint needed).
  bool OnKeyDown(CurveKey key);
  // The point a double-click names (near mode, the first series hit decides).
  std::optional<CurvePointValue> OnDoubleClick(gdi::POINT at) const;
  bool SelectionPending() const { return m_bSelectionPending; }
  gdi::POINT SelectedPixel() const { return m_selPixel; }
  CurvePointValue Selected() const { return {m_selValue, m_selTime}; }
  CurvePointValue Latest() const { return {m_latestValue, m_latestTime}; }

  // The right-click menu in its current state, and its commands.
  std::vector<CurveMenuItem> ContextMenu() const;
  void OnMenuCommand(int id);

  static CurveDrawdown CalcMaxDrawdown(const std::vector<CurvePoint>& points);

  // One read-out time, "2024-01-02 09:30:00" in local time.
  static std::string FormatTime(double time);

  // The font of every text of the control.
  static gdi::Font LabelFont();

 private:
  CCurve* Find(const std::string& name);
  void ResetRanges();
  void DrawAxes(gdi::Canvas& dc, const gdi::RECT& client);
  void UpdatePointPositions();
  void DrawCurves(gdi::Canvas& dc);
  void DrawLegend(gdi::Canvas& dc, const CCurve& curve, const CurvePoint& at);
  void DrawSelectionTip(gdi::Canvas& dc);
  void Select(const CCurve& curve, const CurvePoint& point);

  CurveSettings m_settings;
  std::vector<CCurve> m_curves;
  CurveRanges m_ranges;
  // The extent of all data.
  double m_extentXMax = 8.0;
  double m_extentValueMax = 10.0;
  double m_extentValueMin = 0.0;
  bool m_bRangeStarted = false;
  bool m_bLabelWidthDirty = false;
  gdi::RECT m_plot;
  bool m_bShowDots = false;
  bool m_bSelectionPending = false;
  gdi::POINT m_selPixel{-1, -1};
  double m_selValue = -1.0;
  double m_selTime = -1.0;
  double m_latestValue = -1.0;
  double m_latestTime = -1.0;
};
