// The splitter edge's rules: see ud_edge.h.
#include "dialogkit/ud_edge.h"

UdEdgeStyle UdEdge_StyleOf(const std::string& windowText) {
  if (windowText == "DtaryUdEdge") return UdEdgeStyle::Dtary;
  if (windowText == "AccUdEdge") return UdEdgeStyle::Acc;
  if (windowText == "LcdEdge") return UdEdgeStyle::Lcd;
  return UdEdgeStyle::None;
}

bool UdEdge_CursorWithinLimits(UdEdgeStyle style, const gdi::RECT& parent, gdi::POINT cursor) {
  switch (style) {
    case UdEdgeStyle::Dtary:
    case UdEdgeStyle::Acc: return cursor.y >= parent.top + 170 && cursor.y <= parent.bottom - 170;
    case UdEdgeStyle::Lcd: return cursor.x >= parent.left + 150 && cursor.x <= parent.right - 150;
    case UdEdgeStyle::None: return false;
  }
  return false;
}
