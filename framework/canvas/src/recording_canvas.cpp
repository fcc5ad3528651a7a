/*
 * Turns each drawing call into a Primitive that holds its arguments and a copy of the state in
 * force, so output can be checked without pixels. Add fills in the common state first, then the
 * calling method adds what is particular to its operation. Text is measured by a fixed rule, so
 * results do not depend on installed fonts.
 */
#include "canvas/recording_canvas.h"

#include "platform/codepage.h"

namespace gdi {

// NextUtf8CodePoint moves i forward, as the loop itself does not. At height 13 the narrow width is
// 6, so "é中" measures 6 + 13 = 19.
SIZE NullCanvas::FixedTextExtent(const Font& font, std::string_view text) {
  const int narrow = font.height / 2;
  int width = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = plat::NextUtf8CodePoint(text, i);
    width += c < 0x100 ? narrow : font.height;
  }
  return SIZE{width, font.height};
}

std::vector<Primitive> RecordingCanvas::Of(Op op) const {
  std::vector<Primitive> out;
  for (const Primitive& p : m_primitives) {
    if (p.op == op) out.push_back(p);
  }
  return out;
}

std::vector<std::string> RecordingCanvas::Texts() const {
  std::vector<std::string> out;
  for (const Primitive& p : m_primitives) {
    if (p.op == Op::Text) out.push_back(p.text);
  }
  return out;
}

// The reference points into m_primitives, so finish filling it before the next Add, which may move
// the elements. Pen and brush are stored as they resolve now; later colour changes leave them
// alone.
Primitive& RecordingCanvas::Add(Op op) {
  Primitive& p = m_primitives.emplace_back();
  p.op = op;
  const State& s = state();
  p.pen = EffectivePen();
  p.brush = EffectiveBrush();
  p.font = s.font;
  p.textColor = s.textColor;
  p.bkColor = s.bkColor;
  p.bkMode = s.bkMode;
  p.antialias = s.antialias;
  p.clip = s.clip;
  return p;
}

void RecordingCanvas::DoLine(POINT from, POINT to) { Add(Op::Line).points = {from, to}; }

void RecordingCanvas::DoPolyline(const std::vector<POINT>& points) { Add(Op::Polyline).points = points; }

void RecordingCanvas::DoFillRect(const RECT& rect, COLORREF color) {
  Primitive& p = Add(Op::FillRect);
  p.rect = rect;
  p.color = color;
}

void RecordingCanvas::DoRectangle(const RECT& rect) { Add(Op::Rectangle).rect = rect; }

void RecordingCanvas::DoRoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) {
  Primitive& p = Add(Op::RoundRect);
  p.rect = rect;
  // Holds the size of the corner ellipse, not a position.
  p.points = {POINT{ellipseWidth, ellipseHeight}};
}

void RecordingCanvas::DoEllipse(const RECT& rect) { Add(Op::Ellipse).rect = rect; }

void RecordingCanvas::DoPolygon(const std::vector<POINT>& points) { Add(Op::Polygon).points = points; }

void RecordingCanvas::DoArc(const RECT& box, POINT start, POINT end) {
  Primitive& p = Add(Op::Arc);
  p.rect = box;
  p.points = {start, end};
}

void RecordingCanvas::DoPixel(int x, int y, COLORREF color) {
  Primitive& p = Add(Op::Pixel);
  p.points = {POINT{x, y}};
  p.color = color;
}

void RecordingCanvas::DoText(int x, int y, std::string_view text, const std::optional<RECT>& clip,
                             unsigned format) {
  Primitive& p = Add(Op::Text);
  const SIZE size = FixedTextExtent(state().font, text);
  p.rect = RectXYWH(x, y, size.cx, size.cy);
  p.text = std::string(text);
  p.textClip = clip;
  p.format = format;
}

void RecordingCanvas::DoImage(const Image& image, const RECT& target, int alpha) {
  Primitive& p = Add(Op::Image);
  p.rect = target;
  p.alpha = alpha;
  // The size stands for the image here; its pixels are not recorded.
  p.imageSize = SIZE{image.width(), image.height()};
}

}  // namespace gdi
