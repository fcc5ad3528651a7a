// ScriptInfoForm: what the strategy properties page (CDlgScriptInfo) shows
// and saves, without a window: the fields from a strategy's ScriptInfo and
// back, and the page's size rule while it is dragged.
//
// - Shown: the display name, author, phone, description, the kind text, and
//   the chart by the main-chart flag ("显示在主图" when set, else
//   "显示在副图"; the flag decides, not the stored chart text).
// - Saved: the same texts; the main-chart flag is 1 for "显示在主图" and 0
//   for "显示在副图"; the kind number stays 0 (the store takes a known
//   strategy's kind from the kind text).
// - Dragged below 335 x 745 pixels: the edge being dragged moves to give the
//   minimum (the left edge for the left handles, the top edge for the top
//   handles, else the right or bottom edge).
#pragma once

#include <string>

#include "documents/formula_store.h"
#include "editor/shell/window_pos_json.h"

// The handle a window is dragged by.
enum class SizingEdge { kLeft, kRight, kTop, kTopLeft, kTopRight, kBottom, kBottomLeft, kBottomRight };

struct ScriptInfoFields {
  std::string name, author, phone, description;
  std::string kindText;   // "策略指标" or "策略模型"
  std::string chartText;  // "显示在主图" or "显示在副图"
  bool operator==(const ScriptInfoFields&) const = default;
};

class ScriptInfoForm {
 public:
  static constexpr int kMinWidth = 335;
  static constexpr int kMinHeight = 745;

  static ScriptInfoFields FromInfo(const ScriptInfo& info);
  static ScriptInfo ToInfo(const ScriptInfoFields& fields);
  // The dragged rectangle kept at the minimum size.
  static WindowRect Sizing(WindowRect rect, SizingEdge edge);
};
