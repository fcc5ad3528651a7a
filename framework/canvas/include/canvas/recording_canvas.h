// Canvases without pixels, for tests and measurements of the drawing logic.
//
// Both measure text by one fixed rule instead of a font, so tests take their
// expected sizes from the canvas: every character below U+0100 is half the
// font's pixel height wide (truncated), every other character the full
// height; a line is the pixel height high.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"

namespace gdi {

// Draws nothing (the engine's own cost in benchmarks).
class NullCanvas : public Canvas {
 public:
  static SIZE FixedTextExtent(const Font& font, std::string_view text);

 protected:
  void DoLine(POINT, POINT) override {}
  void DoPolyline(const std::vector<POINT>&) override {}
  void DoFillRect(const RECT&, COLORREF) override {}
  void DoRectangle(const RECT&) override {}
  void DoRoundRect(const RECT&, int, int) override {}
  void DoEllipse(const RECT&) override {}
  void DoPolygon(const std::vector<POINT>&) override {}
  void DoArc(const RECT&, POINT, POINT) override {}
  void DoPixel(int, int, COLORREF) override {}
  void DoText(int, int, std::string_view, const std::optional<RECT>&, unsigned) override {}
  void DoImage(const Image&, const RECT&, int) override {}
  SIZE DoMeasureText(const Font& font, std::string_view text) override {
    return FixedTextExtent(font, text);
  }
};

enum class Op { Line, Polyline, FillRect, Rectangle, RoundRect, Ellipse, Polygon, Arc, Pixel, Text, Image };

// One drawing call with the state it was drawn in.
struct Primitive {
  Op op = Op::Line;
  // Line: from and to; Polyline, Polygon: the points; Arc: start and end
  // rays; RoundRect: the corner ellipse's (width, height); Pixel: the pixel.
  std::vector<POINT> points;
  // FillRect, Rectangle, RoundRect, Ellipse: the rectangle; Arc: the box;
  // Text: the cell of the run; Image: the target.
  RECT rect;
  COLORREF color = 0;  // FillRect, Pixel
  std::string text;    // Text
  unsigned format = 0;                // Text: DrawText's flags (TextOut: DT_NOCLIP)
  std::optional<RECT> textClip;       // Text: DrawText's rectangle unless DT_NOCLIP
  int alpha = 255;                    // Image: the constant alpha
  SIZE imageSize;                     // Image: the picture's own size
  // State (pen and brush as drawn, DC colours filled in).
  Pen pen;
  Brush brush;
  Font font;
  COLORREF textColor = 0;
  COLORREF bkColor = 0;
  int bkMode = OPAQUE;
  bool antialias = false;
  std::optional<RECT> clip;
};

class RecordingCanvas : public NullCanvas {
 public:
  const std::vector<Primitive>& primitives() const { return m_primitives; }
  // The primitives of one kind, in drawing order.
  std::vector<Primitive> Of(Op op) const;
  // The text of every Text primitive, in drawing order.
  std::vector<std::string> Texts() const;
  void Clear() { m_primitives.clear(); }

 protected:
  void DoLine(POINT from, POINT to) override;
  void DoPolyline(const std::vector<POINT>& points) override;
  void DoFillRect(const RECT& rect, COLORREF color) override;
  void DoRectangle(const RECT& rect) override;
  void DoRoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) override;
  void DoEllipse(const RECT& rect) override;
  void DoPolygon(const std::vector<POINT>& points) override;
  void DoArc(const RECT& box, POINT start, POINT end) override;
  void DoPixel(int x, int y, COLORREF color) override;
  void DoText(int x, int y, std::string_view text, const std::optional<RECT>& clip,
              unsigned format) override;
  void DoImage(const Image& image, const RECT& target, int alpha) override;

 private:
  Primitive& Add(Op op);
  std::vector<Primitive> m_primitives;
};

}  // namespace gdi
