// Interim layout records of a page until the page store's own come in.
#pragma once

#include <cstdlib>

struct LinePoint {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int Length() const {
    if (x1 == x2) return std::abs(y2 - y1);
    if (y1 == y2) return std::abs(x2 - x1);
    return -1;
  }
};

struct PaneRect {
  int nLeft = -1, nRight = -1, nTop = -1, nBottom = -1;
  int nKind = 0;
  bool bFocus = false;
};
