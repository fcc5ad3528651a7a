// Canvas state, the GDI rules that do not depend on a backend, and the text
// layout of DrawText (lines, word breaks, ellipsis, alignment), measured with
// the backend's own text widths so recorded and painted text agree.
#include "canvas/canvas.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "platform/codepage.h"

namespace gdi {

// Rectangles that only touch share nothing: x 0..10 with 10..20 gives left = right = 10, so the
// result is RECT{}. As a clip, that empty rectangle still counts as a clip and is not the same as
// having none.
RECT RECT::Intersect(const RECT& o) const {
  RECT r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
         std::min(bottom, o.bottom)};
  if (r.IsEmpty()) return RECT{};
  return r;
}

Font Font::Point(int tenths, std::string face, int dpi) {
  Font f;
  f.face = std::move(face);
  // Rounded to the nearest pixel, halves away from zero.
  const long long scaled = static_cast<long long>(tenths) * dpi;
  // A point is 1/72 inch, so tenths times dpi is divided by 720. The division truncates toward
  // zero, hence the half of 720 added with the value's own sign: 90 tenths at 96 dpi is (8640 +
  // 360) / 720 = 12.
  f.height = static_cast<int>((scaled + (scaled >= 0 ? 360 : -360)) / 720);
  return f;
}

// The pixel count uses the clamped members, which works because m_width and m_height are declared
// before m_pixels. A negative size gives a null image with no pixels.
Image::Image(int width, int height, std::uint32_t fill)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, fill) {}

void Image::KeyColor(COLORREF color) {
  const std::uint32_t key = ArgbOf(color);
  // Only exact matches change, so a near-white or partly transparent pixel keeps its value. 0 is
  // also the valid premultiplied form of full transparency.
  for (std::uint32_t& p : m_pixels) {
    if (p == key) p = 0;
  }
}

std::string MapFontFace(const std::string& face) {
  static const std::map<std::string, std::string> kFaces = {
      {"宋体", "Noto Serif CJK SC"},      {"新宋体", "Noto Serif CJK SC"},
      {"SimSun", "Noto Serif CJK SC"},    {"NSimSun", "Noto Serif CJK SC"},
      {"微软雅黑", "Noto Sans CJK SC"},   {"Microsoft YaHei", "Noto Sans CJK SC"},
      {"黑体", "Noto Sans CJK SC"},       {"SimHei", "Noto Sans CJK SC"},
  };
  const auto it = kFaces.find(face);
  return it == kFaces.end() ? face : it->second;
}

// --- state ---

Pen Canvas::SelectPen(const Pen& pen) { return std::exchange(m_state.pen, pen); }
Brush Canvas::SelectBrush(const Brush& brush) { return std::exchange(m_state.brush, brush); }
Font Canvas::SelectFont(const Font& font) { return std::exchange(m_state.font, font); }
COLORREF Canvas::SetDCPenColor(COLORREF c) { return std::exchange(m_state.dcPenColor, c); }
COLORREF Canvas::SetDCBrushColor(COLORREF c) { return std::exchange(m_state.dcBrushColor, c); }
COLORREF Canvas::SetTextColor(COLORREF c) { return std::exchange(m_state.textColor, c); }
COLORREF Canvas::SetBkColor(COLORREF c) { return std::exchange(m_state.bkColor, c); }
int Canvas::SetBkMode(int mode) {
  // An unknown mode leaves the state alone and returns 0, which is neither of the two modes.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(m_state.bkMode, mode);
}
bool Canvas::SetAntialias(bool on) { return std::exchange(m_state.antialias, on); }

// The DC colour is looked up at each call, so SetDCPenColor also affects a DC pen selected
// earlier. The result has dc cleared and reads as an ordinary pen.
Pen Canvas::EffectivePen() const {
  Pen p = m_state.pen;
  if (p.dc) {
    p.color = m_state.dcPenColor;
    p.dc = false;
  }
  return p;
}

Brush Canvas::EffectiveBrush() const {
  Brush b = m_state.brush;
  if (b.dc) {
    b.color = m_state.dcBrushColor;
    b.dc = false;
  }
  return b;
}

int Canvas::SaveDC() {
  m_saved.push_back(m_state);
  return static_cast<int>(m_saved.size());
}

// With three saves, -1 means depth 3 and -2 depth 2; 0, -4 or 4 return false and change nothing.
// Restoring depth 2 drops saves 2 and 3 and leaves one.
bool Canvas::RestoreDC(int saved) {
  if (saved < 0) saved = static_cast<int>(m_saved.size()) + 1 + saved;
  if (saved < 1 || saved > static_cast<int>(m_saved.size())) return false;
  // The state is copied out before the resize destroys its entry, and the backend is notified last
  // so that it reads the restored state.
  m_state = m_saved[static_cast<std::size_t>(saved) - 1];
  m_saved.resize(static_cast<std::size_t>(saved) - 1);
  OnStateRestored();
  return true;
}

void Canvas::IntersectClipRect(const RECT& rect) {
  // Without a clip in force the rectangle itself becomes the clip; otherwise the clip can only
  // shrink.
  m_state.clip = m_state.clip ? m_state.clip->Intersect(rect) : rect;
  OnStateRestored();
}

void Canvas::SelectClipRect(const std::optional<RECT>& rect) {
  m_state.clip = rect;
  OnStateRestored();
}

// --- lines and areas ---

POINT Canvas::MoveTo(int x, int y) { return std::exchange(m_state.position, POINT{x, y}); }

namespace {

// A box's coordinate at the ends of the int range stays at its ends.
int Saturated(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The box of pixels a line of `width` through the points can touch (round
// caps and joins reach half the width beyond them; one pixel more for safety).
RECT LineBox(int left, int top, int right, int bottom, int width) {
  // The margin is 64-bit so that the sums below cannot overflow before they are saturated. A line
  // (0,0)->(10,0) of width 1 has a margin of 2 and the box (-2, -2, 13, 3); the extra 1 is there
  // because right and bottom are exclusive.
  const long long m = std::max(width, 1) / 2 + 2;
  return RECT{Saturated(left - m), Saturated(top - m), Saturated(right + m + 1), Saturated(bottom + m + 1)};
}

}  // namespace

void Canvas::LineTo(int x, int y) {
  const POINT from = m_state.position;
  // The position moves before the early returns, so a line that is not drawn still sets the start
  // of the next one.
  m_state.position = POINT{x, y};
  if (m_state.pen.IsNull()) return;
  if (!DoMayShow(LineBox(std::min(from.x, x), std::min(from.y, y), std::max(from.x, x), std::max(from.y, y),
                         m_state.pen.width)))
    return;
  DoLine(from, POINT{x, y});
}

void Canvas::Polyline(const std::vector<POINT>& points) {
  if (points.size() < 2 || m_state.pen.IsNull()) return;
  const Pen& pen = m_state.pen;
  int left = points.front().x, right = left, top = points.front().y, bottom = top;
  for (const POINT& p : points) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  // The box around all points is tested first, which settles a wholly hidden line without looking
  // at its segments.
  if (!DoMayShow(LineBox(left, top, right, bottom, pen.width))) return;
  // A solid line with round (or no) joins draws the same pixels in pieces:
  // only the runs of segments that can show are drawn. A dash pattern runs
  // on along the whole line, and a mitred join reaches out: those are drawn whole.
  const bool cuttable = pen.width > 1 ? pen.style != PS_INSIDEFRAME : pen.style == PS_SOLID;
  if (!cuttable) {
    DoPolyline(points);
    return;
  }
  // Segment i joins points i - 1 and i, so indexes start at 1. The doubled pen width gives a
  // larger margin than the test of the whole line: 5 instead of 3 for a width of 3.
  const auto shows = [&](std::size_t i) {
    const POINT& a = points[i - 1];
    const POINT& b = points[i];
    return DoMayShow(LineBox(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
                             2 * pen.width));
  };
  // When every segment shows, the caller's points are passed on without copying any.
  std::size_t first = 1;
  while (first < points.size() && shows(first)) ++first;
  if (first == points.size()) {
    DoPolyline(points);
    return;
  }
  std::vector<POINT> run;
  // Each pass skips a hidden segment or gathers a run of visible ones. With six points and
  // segments 1, 2 and 5 visible, the runs are points 0..2 and 4..5. The last pixel that a run
  // leaves out, when more segments follow, lies in the box of the next, hidden segment, so it is
  // not missed.
  for (std::size_t i = 1; i < points.size();) {
    if (!shows(i)) {
      ++i;
      continue;
    }
    const std::size_t start = i - 1;
    while (i < points.size() && shows(i)) ++i;
    run.assign(points.begin() + static_cast<std::ptrdiff_t>(start), points.begin() + static_cast<std::ptrdiff_t>(i));
    DoPolyline(run);
  }
}

void Canvas::SetPixel(int x, int y, COLORREF color) { DoPixel(x, y, color); }

void Canvas::FillSolidRect(const RECT& rect, COLORREF color) {
  // The background colour changes even if the rectangle is empty or hidden, because later opaque
  // text depends on it.
  m_state.bkColor = color;
  if (!rect.IsEmpty() && DoMayShow(rect)) DoFillRect(rect, color);
}

void Canvas::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  // A negative size counts from the other side, as an ordered rectangle.
  RECT r = RectXYWH(x, y, cx, cy);
  // The RECT overload draws nothing for reversed edges, so they are swapped here: x = 10 with cx =
  // -3 covers x 7..9.
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  FillSolidRect(r, color);
}

void Canvas::FillRect(const RECT& rect, const Brush& brush) {
  if (brush.null || rect.IsEmpty() || !DoMayShow(rect)) return;
  // Unlike FillSolidRect, this leaves the background colour as it was.
  DoFillRect(rect, brush.dc ? m_state.dcBrushColor : brush.color);
}

void Canvas::Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  Draw3dRect(r.left, r.top, r.Width(), r.Height(), topLeft, bottomRight);
}

// The first two strips stop one pixel short, so the top right and bottom left corners take the
// second colour. For 5 by 5 at (0,0), the top covers x 0..3 and the right edge is x = 4, y 0..4.
// The background colour ends up as bottomRight.
void Canvas::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

void Canvas::Rectangle(const RECT& rect) {
  if (rect.IsEmpty()) return;
  // This path goes through FillRect, which resolves a DC brush and draws nothing for a null one or
  // for a rectangle that was one pixel wide.
  if (m_state.pen.IsNull()) {
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    FillRect(RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, m_state.brush);
    return;
  }
  DoRectangle(rect);
}

void Canvas::RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) {
  if (!rect.IsEmpty()) DoRoundRect(rect, ellipseWidth, ellipseHeight);
}

void Canvas::Ellipse(const RECT& rect) {
  if (!rect.IsEmpty()) DoEllipse(rect);
}

void Canvas::Polygon(const std::vector<POINT>& points) {
  if (points.size() >= 2) DoPolygon(points);
}

void Canvas::Arc(const RECT& box, POINT start, POINT end) {
  // An arc has no inside to fill, so a null pen leaves nothing to draw, whereas Ellipse and
  // Polygon still go to the backend for their brush.
  if (!box.IsEmpty() && !m_state.pen.IsNull()) DoArc(box, start, end);
}

// --- pictures ---

void Canvas::DrawImage(const Image& image, int x, int y, int alpha) {
  if (image.isNull() || alpha <= 0) return;
  DoImage(image, RectXYWH(x, y, image.width(), image.height()), std::min(alpha, 255));
}

void Canvas::StretchImage(const Image& image, const RECT& target, int alpha) {
  if (image.isNull() || target.IsEmpty() || alpha <= 0) return;
  DoImage(image, target, std::min(alpha, 255));
}

// --- text ---

namespace {

// The CJK blocks from U+2E80 up allow a break around each character. The marker for malformed
// UTF-8 is excluded, so such bytes stay within their word.
bool IsBreakableWide(char32_t c) { return c >= 0x2E80 && c != plat::kBadUtf8; }

// "&&" shows "&"; a lone "&" marks the next character and is not shown.
std::string StripPrefixes(std::string_view text) {
  // Working on bytes is enough, since '&' never occurs inside a multi-byte UTF-8 sequence. "&File
  // && Edit" becomes "File & Edit".
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// Pieces of a paragraph between break opportunities: a word with the blanks
// after it, or one wide character (with the blanks after it).
std::vector<std::string> BreakPieces(const std::string& text) {
  // Joined together, the pieces give back the text unchanged; trimming is left to DrawText. "ab
  // cd中" yields "ab ", "cd" and "中".
  std::vector<std::string> pieces;
  std::string cur;
  bool curEndsInBlank = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = plat::NextUtf8CodePoint(text, i);
    const std::string_view bytes(text.data() + start, i - start);
    if (c == U' ' || c == U'\t') {
      cur += bytes;
      curEndsInBlank = true;
      continue;
    }
    if (IsBreakableWide(c) || curEndsInBlank) {
      if (!cur.empty()) pieces.push_back(std::move(cur));
      // A moved-from string has unspecified contents, so it is cleared before reuse.
      cur.clear();
      curEndsInBlank = false;
    }
    cur += bytes;
    if (IsBreakableWide(c)) {
      pieces.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (!cur.empty()) pieces.push_back(std::move(cur));
  return pieces;
}

std::string_view TrimLeadingBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Byte offset of the start of the last code point.
std::size_t LastCodePointStart(const std::string& s) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are stepped over: in "a中", four bytes
  // long, the result is 1. If only such bytes are found the result is 0, so erasing from it always
  // shortens a non-empty string.
  std::size_t i = s.size();
  while (i > 0) {
    --i;
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
  }
  return 0;
}

}  // namespace

SIZE Canvas::GetTextExtent(std::string_view text) { return DoMeasureText(m_state.font, text); }

void Canvas::TextOut(int x, int y, std::string_view text) {
  // The text goes out as a single run: line breaks and '&' get no treatment here, unlike in
  // DrawText.
  const SIZE size = DoMeasureText(m_state.font, text);
  TextRun(x, y, text, size.cx, size.cy, std::nullopt, DT_NOCLIP);
}

void Canvas::TextRun(int x, int y, std::string_view text, int width, int height,
                     const std::optional<RECT>& clip, unsigned format) {
  // Glyphs may reach a little beyond their advances: a margin of half the
  // line height sideways and two pixels up and down.
  const long long m = height / 2 + 2;
  const RECT box{Saturated(x - m), Saturated(y - 2LL), Saturated(x + m + width), Saturated(y + 2LL + height)};
  if (!DoMayShow(clip ? box.Intersect(*clip) : box)) return;
  if (m_state.bkMode == OPAQUE) {
    RECT cell = RectXYWH(x, y, width, height);
    // DoFillRect is not told of DrawText's rectangle, so the background has to be cut to it here.
    // It is painted before the glyphs, which would otherwise be covered.
    if (clip) cell = cell.Intersect(*clip);
    if (!cell.IsEmpty()) DoFillRect(cell, m_state.bkColor);
  }
  if (!text.empty()) DoText(x, y, text, clip, format);
}

int Canvas::DrawText(std::string_view text, const RECT& rect, unsigned format) {
  // The copy is non-const, which selects the other overload instead of recursing. With DT_CALCRECT
  // the computed edges are lost and only the height is returned.
  RECT copy = rect;
  return DrawText(text, copy, format);
}

int Canvas::DrawText(std::string_view rawText, RECT& rect, unsigned format) {
  const std::string text = (format & DT_NOPREFIX) ? std::string(rawText) : StripPrefixes(rawText);
  const Font& font = m_state.font;
  const int lineHeight = DoMeasureText(font, "").cy;
  const int boxWidth = rect.Width();
  auto width = [&](std::string_view s) { return DoMeasureText(font, s).cx; };

  // Lines before alignment.
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    std::string one;
    for (char c : text) {
      // Line breaks are removed, not replaced by blanks, so "a\r\nb" becomes "ab". DT_SINGLELINE
      // also overrides DT_WORDBREAK.
      if (c != '\r' && c != '\n') one += c;
    }
    lines.push_back(std::move(one));
  } else {
    std::size_t start = 0;
    while (true) {
      // Every newline starts another line, even at the end: "a\n" gives "a" and an empty line, and
      // empty text gives one empty line, so the height is at least one line.
      std::size_t nl = text.find('\n', start);
      std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!para.empty() && para.back() == '\r') para.pop_back();
      if (!(format & DT_WORDBREAK)) {
        lines.push_back(std::move(para));
      } else {
        std::string line;
        for (const std::string& piece : BreakPieces(para)) {
          const std::string candidate = line + piece;
          // Blanks at the end do not count toward the width. With 6 pixels per character and a box
          // of 30, "aaa bbb" needs 42 and wraps after "aaa". A piece too wide for the box is not
          // split; it takes a line of its own and sticks out.
          if (!line.empty() && width(TrimTrailingBlanks(candidate)) > boxWidth) {
            lines.emplace_back(TrimTrailingBlanks(line));
            line = std::string(TrimLeadingBlanks(piece));
          } else {
            line = candidate;
          }
        }
        lines.emplace_back(TrimTrailingBlanks(line));
      }
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }

  if (format & DT_END_ELLIPSIS) {
    for (std::string& line : lines) {
      // Whole code points are removed until the dots fit: at 6 pixels per character in a box of
      // 30, "abcdefg" becomes "ab...". A box too narrow even for the dots still gets them.
      if (width(line) <= boxWidth) continue;
      while (!line.empty() && width(line + "...") > boxWidth) line.erase(LastCodePointStart(line));
      line += "...";
    }
  }

  // Widths are taken after the ellipsis step, so alignment and DT_CALCRECT use the text as it will
  // be shown.
  std::vector<int> widths;
  int widest = 0;
  for (const std::string& line : lines) {
    widths.push_back(width(line));
    widest = std::max(widest, widths.back());
  }
  const int total = lineHeight * static_cast<int>(lines.size());

  if (format & DT_CALCRECT) {
    if ((format & DT_SINGLELINE) || !(format & DT_WORDBREAK)) {
      rect.right = rect.left + widest;
    } else {
      // Wrapped text never narrows the rectangle and widens it only for an oversized piece: with a
      // box of 100 and a widest line of 80 it stays 100, while the branch above would give 80.
      rect.right = rect.left + std::max(boxWidth, widest);
    }
    rect.bottom = rect.top + total;
    return total;
  }

  int y = rect.top;
  if (format & DT_SINGLELINE) {
    // Centring wins if both vertical flags are set. A box from 0 to 20 with a line height of 12
    // starts the text at y = 4; several lines always start at the top.
    if (format & DT_VCENTER) {
      y = (rect.top + rect.bottom - lineHeight) / 2;
    } else if (format & DT_BOTTOM) {
      y = rect.bottom - lineHeight;
    }
  }
  const std::optional<RECT> clip =
      (format & DT_NOCLIP) ? std::nullopt : std::optional<RECT>(rect);
  for (std::size_t k = 0; k < lines.size(); ++k, y += lineHeight) {
    int x = rect.left;
    if (format & DT_CENTER) {
      // A line wider than the box gets an x left of it and loses both ends to the clip, unless
      // DT_NOCLIP is set.
      x = (rect.left + rect.right - widths[k]) / 2;
    } else if (format & DT_RIGHT) {
      x = rect.right - widths[k];
    }
    TextRun(x, y, lines[k], widths[k], lineHeight, clip, format);
  }
  return total;
}

}  // namespace gdi
