// The dialog library's splitter edge rules: its window text names its style
// ("DtaryUdEdge", "AccUdEdge", "LcdEdge"), an edge of any other text ignores
// the mouse, and each style keeps the cursor away from its parent's edges
// while it drags. Plain functions; all points are screen pixels.
#pragma once

#include <string>

#include "canvas/canvas.h"

enum class UdEdgeStyle { None, Dtary, Acc, Lcd };

UdEdgeStyle UdEdge_StyleOf(const std::string& windowText);
// Whether a drag step may follow the cursor: "DtaryUdEdge" and "AccUdEdge"
// keep it 170 pixels inside the parent's top and bottom, "LcdEdge" 150
// inside its left and right; None never.
bool UdEdge_CursorWithinLimits(UdEdgeStyle style, const gdi::RECT& parentWindow, gdi::POINT cursor);

// The owner of an "LcdEdge": the run-information panel.
class UdEdgeOwner {
 public:
  virtual ~UdEdgeOwner() = default;
  // Adds a horizontal drag step to the left list's width.
  virtual void AddLeftWidth(int dx) = 0;
  // Shows the drag line at the cursor, or hides it.
  virtual void ShowDragLine(bool show) = 0;
  // Queues a lay-out with the current left width (after the release).
  virtual void PostLayout() = 0;
};
