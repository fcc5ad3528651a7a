// The curve settings the panels' windows share: frame and grid 0x969696,
// title 0xC0C0C0, margins left 50 (or given), top 30, right 20, bottom 30;
// the ground, label and marker colours and the light flag as given.
#pragma once

#include "controls/curve_model.h"

inline void Panels_SetCurveLook(CurveSettings& look, gdi::COLORREF background, gdi::COLORREF label,
                                gdi::COLORREF highlight, int lightScheme, int marginLeft = 50) {
  look.background = background;
  look.grid = 0x969696;
  look.label = label;
  look.title = 0xC0C0C0;
  look.highlight = highlight;
  look.lightScheme = lightScheme;
  look.marginLeft = marginLeft;
  look.marginTop = 30;
  look.marginRight = 20;
  look.marginBottom = 30;
}
