// The plain logic of the floating real-time profit-and-loss window: its two
// size modes and border zones (`CurveWindowGeometry`) and what it keeps
// between runs (`CurveWindowState`, the user's "ProfitLossCurveCfg.json").
// No Qt: the windows of realtime_windows.h only show and forward.
#pragma once

#include <string>

// Screen rectangle: left, top, right, bottom.
struct CurveRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const CurveRect&) const = default;
};

struct CurveSize {
  int width = 0, height = 0;
  bool operator==(const CurveSize&) const = default;
};

class CurveWindowGeometry {
 public:
  enum class Mode { Grid, Curve };
  // Resize zones under the cursor.
  enum Zone {
    kNone = 0, kLeft = 10, kRight = 11, kTop = 12, kTopLeft = 13, kTopRight = 14,
    kBottom = 15, kBottomLeft = 16, kBottomRight = 17,
  };
  static constexpr int kBorder = 5;

  // Track limits of a mode: grid 280 x 350 .. 280 x 700, curve 800 x 460 fixed.
  static CurveSize MinTrack(Mode mode);
  static CurveSize MaxTrack(Mode mode);
  // The size a mode sets when it is entered (its minimum).
  static CurveSize EnterSize(Mode mode) { return MinTrack(mode); }
  // The mode of a content tab: 0 the account grid, 1 and 2 the curves.
  static Mode ModeOfTab(int tab) { return tab == 0 ? Mode::Grid : Mode::Curve; }

  // The zone of the cursor (x, y) in the client rectangle: within 5 pixels
  // of an edge, corners first (top-left, bottom-right, top-right, then the
  // left edge's bottom corner).
  static int BorderZone(const CurveRect& client, int x, int y);
  // The edge flags a system resize starts from (Qt::Edges values: left 2,
  // top 1, right 4, bottom 8); 0 for no zone.
  static int ZoneEdges(int zone);
};

// The window's settings: transparency in percent, tab and screen rectangle.
class CurveWindowState {
 public:
  static constexpr float kMinTransparency = 30.0f;

  // The layered alpha of a percentage, in single precision: 100 -> 255, 30 -> 76.
  static int AlphaFromPercent(float percent);

  float transparency = 30.0f;  // percent
  int tabIndex = 0;
  CurveRect rect;              // last screen rectangle; all 0 when none is kept
  bool loaded = false;         // the file was read

  // "<user folder>ProfitLossCurveCfg.json" of a user ("" for an unsafe id).
  static std::string PathOf(const std::string& userId);
  // Reads the file: "transparent" (integer), the four "pos_" edges and
  // "tab_sel"; a transparency below 30 becomes 30 and a tab outside 0..2
  // becomes 0. False (members unchanged) when the file is missing or no
  // JSON object. Window thread.
  bool Load(const std::string& path);
  // Writes the six keys, indented (a temporary file renamed into place);
  // false when it cannot be written (the old file stays). Window thread.
  bool Save(const std::string& path) const;
  // True when the kept rectangle has the given size and is non-empty.
  bool HasRect() const { return rect.Width() > 0 && rect.Height() > 0; }
};
