/*
 * Supplies the window's size limits, its border hit test and its settings file without touching a
 * widget. A cursor position goes through BorderZone and then ZoneEdges to give the edges of a
 * resize. Load brings transparency and tab into range before they are used, and an empty path
 * makes both Load and Save return false.
 */
#include "realtime/curve_window.h"

#include <json/value.h>

#include "foundation/jsonconfig.h"
#include "foundation/userdata.h"

CurveSize CurveWindowGeometry::MinTrack(Mode mode) {
  return mode == Mode::Grid ? CurveSize{280, 350} : CurveSize{800, 460};
}

CurveSize CurveWindowGeometry::MaxTrack(Mode mode) {
  return mode == Mode::Grid ? CurveSize{280, 700} : CurveSize{800, 460};
}

// Points exactly 5 pixels in, or beyond an edge, count as near. In a 280 x 350 client (3, 348) is
// near left and bottom and gives kBottomLeft. Corners are tested before the plain edges, which
// would otherwise win.
int CurveWindowGeometry::BorderZone(const CurveRect& c, int x, int y) {
  const bool nearLeft = x <= c.left + kBorder, nearRight = x >= c.right - kBorder;
  const bool nearTop = y <= c.top + kBorder, nearBottom = y >= c.bottom - kBorder;
  if (nearLeft && nearTop) return kTopLeft;
  if (nearRight && nearBottom) return kBottomRight;
  if (nearRight && nearTop) return kTopRight;
  if (nearLeft) return nearBottom ? kBottomLeft : kLeft;
  if (nearRight) return kRight;
  if (nearTop) return kTop;
  if (nearBottom) return kBottom;
  return kNone;
}

int CurveWindowGeometry::ZoneEdges(int zone) {
  constexpr int top = 1, left = 2, right = 4, bottom = 8;
  switch (zone) {
    case kLeft: return left;
    case kRight: return right;
    case kTop: return top;
    case kTopLeft: return top | left;
    case kTopRight: return top | right;
    case kBottom: return bottom;
    case kBottomLeft: return bottom | left;
    case kBottomRight: return bottom | right;
    default: return 0;
  }
}

int CurveWindowState::AlphaFromPercent(float percent) {
  // The cast below drops the fraction: 50 gives 127.5 and so 127.
  const float alpha = percent * 255.0f / 100.0f;
  return static_cast<int>(alpha);
}

std::string CurveWindowState::PathOf(const std::string& userId) {
  const std::string dir = Path_GetUserDir(userId);
  return dir.empty() ? std::string() : dir + "ProfitLossCurveCfg.json";
}

bool CurveWindowState::Load(const std::string& path) {
  Json::Value root;
  if (path.empty() || !Json_ReadFile(path, root) || !root.isObject()) return false;
  // A missing or non-numeric key takes the fallback; a fraction is cut, so 45.8 reads as 45.
  auto intOf = [&root](const char* key, int fallback) {
    const Json::Value& v = root[key];
    return v.isNumeric() ? static_cast<int>(v.asDouble()) : fallback;
  };
  transparency = static_cast<float>(intOf("transparent", static_cast<int>(transparency)));
  if (transparency < kMinTransparency) transparency = kMinTransparency;
  if (transparency > 100.0f) transparency = 100.0f;
  // Four missing edges read as all 0, for which HasRect() is false.
  rect = {intOf("pos_left", 0), intOf("pos_top", 0), intOf("pos_right", 0), intOf("pos_bottom", 0)};
  tabIndex = intOf("tab_sel", 0);
  if (tabIndex < 0 || tabIndex > 2) tabIndex = 0;
  loaded = true;
  return true;
}

bool CurveWindowState::Save(const std::string& path) const {
  if (path.empty()) return false;
  Json::Value root(Json::objectValue);
  root["transparent"] = static_cast<double>(transparency);
  root["pos_left"] = rect.left;
  root["pos_top"] = rect.top;
  root["pos_right"] = rect.right;
  root["pos_bottom"] = rect.bottom;
  root["tab_sel"] = tabIndex;
  return Json_WriteFile(path, root);
}
