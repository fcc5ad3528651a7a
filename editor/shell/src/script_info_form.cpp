// The properties page's logic (see script_info_form.h).
#include "editor/shell/script_info_form.h"

ScriptInfoFields ScriptInfoForm::FromInfo(const ScriptInfo& info) {
  ScriptInfoFields f;
  f.name = info.name;
  f.author = info.author;
  f.phone = info.phone;
  f.description = info.description;
  f.kindText = info.kindText;
  // The chart text is derived from isMain, not copied from info.chartText: any nonzero isMain
  // gives entry 0, zero gives entry 1.
  f.chartText = kPolicyChartPlaceNames[info.isMain ? 0 : 1];
  return f;
}

ScriptInfo ScriptInfoForm::ToInfo(const ScriptInfoFields& fields) {
  ScriptInfo info;
  info.name = fields.name;
  info.kindText = fields.kindText;
  info.chartText = fields.chartText;
  info.author = fields.author;
  info.phone = fields.phone;
  info.description = fields.description;
  // The reverse of FromInfo: only an exact match with entry 0 gives 1, so an empty selection
  // counts as 0.
  info.isMain = fields.chartText == kPolicyChartPlaceNames[0] ? 1 : 0;
  info.kind = 0;
  return info;
}

// Enforces the minimum size by moving the edge being dragged while the opposite one stays put.
// Dragging the left edge too far with right at 500 gives left = 500 - kMinWidth; without the
// handle check the window would slide along with the mouse.
WindowRect ScriptInfoForm::Sizing(WindowRect rect, SizingEdge edge) {
  const bool leftHandle = edge == SizingEdge::kLeft || edge == SizingEdge::kTopLeft || edge == SizingEdge::kBottomLeft;
  const bool topHandle = edge == SizingEdge::kTop || edge == SizingEdge::kTopLeft || edge == SizingEdge::kTopRight;
  if (rect.Width() < kMinWidth) {
    if (leftHandle)
      rect.left = rect.right - kMinWidth;
    else
      rect.right = rect.left + kMinWidth;
  }
  if (rect.Height() < kMinHeight) {
    if (topHandle)
      rect.top = rect.bottom - kMinHeight;
    else
      rect.bottom = rect.top + kMinHeight;
  }
  return rect;
}
