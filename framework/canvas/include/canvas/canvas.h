// The drawing surface of the windows and the chart engine, in the terms their
// rules are written in:
//
// - integer pixels; colours as COLORREF (0x00BBGGRR);
// - pens by style, width and colour, solid or null brushes, the DC pen and DC
//   brush whose colours the canvas holds (SetDCPenColor/SetDCBrushColor);
// - rectangles exclude their right and bottom coordinate, so
//   FillSolidRect(10, 10, 5, 5) covers x 10..14;
// - LineTo leaves out its last pixel, so (0,0)->(10,0) sets x 0..9; a
//   zero-length line of a pen wider than 1 is a round dot;
// - Polygon fills by the alternate (even-odd) rule; Arc takes a bounding box
//   and two radial points, counter-clockwise, start = end drawing the whole
//   ellipse;
// - text is UTF-8, drawn with DrawText's DT_ flags or TextOut, over an opaque
//   or a transparent background; point fonts name their face ("宋体",
//   "微软雅黑"), which the painting backend maps to an installed face;
// - pictures are premultiplied ARGB images blended over what is below them;
//   a white-keyed bitmap is an image whose white was made transparent once;
// - SaveDC/RestoreDC keep the whole state, clip rectangle included.
//
// Canvas holds that state and lays text out; a backend draws the primitives:
// RecordingCanvas (recording_canvas.h) records them for tests and measures
// text by a fixed rule, QtCanvas (qt_canvas.h) paints them with QPainter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gdi {

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

struct POINT {
  int x = 0;
  int y = 0;
  bool operator==(const POINT&) const = default;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
  bool operator==(const SIZE&) const = default;
};

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // The right and bottom edges lie outside.
  bool Contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  // The common part; an empty rectangle at 0 when there is none.
  RECT Intersect(const RECT& other) const;
  bool operator==(const RECT&) const = default;
};

// (x, y, width, height) as a rectangle.
constexpr RECT RectXYWH(int x, int y, int cx, int cy) { return RECT{x, y, x + cx, y + cy}; }

enum PenStyle : int {
  PS_SOLID = 0,
  PS_DASH = 1,
  PS_DOT = 2,  // single pixels on and off
  PS_DASHDOT = 3,
  PS_DASHDOTDOT = 4,
  PS_NULL = 5,
  PS_INSIDEFRAME = 6,  // rectangles and ellipses keep the pen inside their box
};

struct Pen {
  int style = PS_SOLID;
  int width = 1;  // a pen wider than 1 draws solid whatever its style
  COLORREF color = 0;
  bool dc = false;  // the stock DC pen: its colour is the canvas's DC pen colour

  static Pen Solid(COLORREF color, int width = 1) { return Pen{PS_SOLID, width, color, false}; }
  static Pen Null() { return Pen{PS_NULL, 1, 0, false}; }
  static Pen Dc() { return Pen{PS_SOLID, 1, 0, true}; }
  bool IsNull() const { return style == PS_NULL; }
  bool operator==(const Pen&) const = default;
};

struct Brush {
  bool null = false;
  COLORREF color = RGB(255, 255, 255);
  bool dc = false;  // the stock DC brush: its colour is the canvas's DC brush colour

  static Brush Solid(COLORREF color) { return Brush{false, color, false}; }
  static Brush Null() { return Brush{true, 0, false}; }
  static Brush Dc() { return Brush{false, 0, true}; }
  bool operator==(const Brush&) const = default;
};

enum FontWeight : int { FW_NORMAL = 400, FW_BOLD = 700 };

struct Font {
  std::string face = "宋体";
  int height = 12;  // character height in pixels
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;

  // A font given in tenths of a point, as on a screen of `dpi` pixels per
  // inch: 100 is 10 points, 13 pixels at 96.
  static Font Point(int tenths, std::string face, int dpi = 96);
  bool operator==(const Font&) const = default;
};

enum BkMode : int { TRANSPARENT = 1, OPAQUE = 2 };

// DrawText's format flags.
enum : unsigned {
  DT_TOP = 0x0,
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,  // with DT_SINGLELINE
  DT_BOTTOM = 0x8,   // with DT_SINGLELINE
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,  // measure into the rectangle, draw nothing
  DT_NOPREFIX = 0x800,  // without it "&&" shows "&" and a lone "&" is dropped
  DT_END_ELLIPSIS = 0x8000,
};

// A picture: premultiplied ARGB pixels (0xAARRGGBB), rows top to bottom.
class Image {
 public:
  Image() = default;
  Image(int width, int height, std::uint32_t fill = 0);

  int width() const { return m_width; }
  int height() const { return m_height; }
  bool isNull() const { return m_width <= 0 || m_height <= 0; }
  std::uint32_t pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
  void setPixel(int x, int y, std::uint32_t argb) { m_pixels[static_cast<std::size_t>(y) * m_width + x] = argb; }
  const std::uint32_t* bits() const { return m_pixels.data(); }
  std::uint32_t* bits() { return m_pixels.data(); }

  // Every opaque pixel of exactly this colour becomes fully transparent: a
  // bitmap keyed on white is then drawn without its white.
  void KeyColor(COLORREF color);

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<std::uint32_t> m_pixels;
};

// An opaque premultiplied pixel of a COLORREF.
constexpr std::uint32_t ArgbOf(COLORREF c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | static_cast<std::uint32_t>(GetBValue(c));
}

class Canvas {
 public:
  Canvas() = default;
  virtual ~Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // --- objects and modes (each returns what was selected before) ---
  Pen SelectPen(const Pen& pen);
  Brush SelectBrush(const Brush& brush);
  Font SelectFont(const Font& font);
  const Pen& GetPen() const { return m_state.pen; }
  const Brush& GetBrush() const { return m_state.brush; }
  const Font& GetFont() const { return m_state.font; }
  COLORREF SetDCPenColor(COLORREF color);
  COLORREF SetDCBrushColor(COLORREF color);
  COLORREF SetTextColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const { return m_state.bkColor; }
  COLORREF GetTextColor() const { return m_state.textColor; }
  int SetBkMode(int mode);
  bool SetAntialias(bool on);

  // --- lines ---
  POINT MoveTo(int x, int y);
  POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // From the current position to (x, y), without the last pixel; (x, y)
  // becomes the current position.
  void LineTo(int x, int y);
  void LineTo(POINT p) { LineTo(p.x, p.y); }
  POINT GetCurrentPosition() const { return m_state.position; }
  // Joined segments; the last point is left out like LineTo's.
  void Polyline(const std::vector<POINT>& points);
  void SetPixel(int x, int y, COLORREF color);

  // --- areas (outline with the pen, inside with the brush) ---
  // Fills with the colour and makes it the background colour, as the window
  // toolkit the rules were written for does.
  void FillSolidRect(const RECT& rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void FillRect(const RECT& rect, const Brush& brush);
  // One-pixel frame: top and left in the first colour, right and bottom in
  // the second (made of FillSolidRect calls).
  void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  void Rectangle(const RECT& rect);
  void Rectangle(int left, int top, int right, int bottom) { Rectangle(RECT{left, top, right, bottom}); }
  void RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight);
  void Ellipse(const RECT& rect);
  void Polygon(const std::vector<POINT>& points);
  // Counter-clockwise along the ellipse in `box` from the ray through
  // `start` to the ray through `end`; the same ray draws the whole ellipse.
  void Arc(const RECT& box, POINT start, POINT end);

  // --- text ---
  // Top left of the text at (x, y).
  void TextOut(int x, int y, std::string_view text);
  // Lays the text out in `rect` by `format`; returns the height of the text.
  // With DT_CALCRECT it only sets the rectangle's right and bottom.
  int DrawText(std::string_view text, RECT& rect, unsigned format);
  int DrawText(std::string_view text, const RECT& rect, unsigned format);
  SIZE GetTextExtent(std::string_view text);
  // Width and height of text in a font, without selecting it.
  SIZE MeasureText(const Font& font, std::string_view text) { return DoMeasureText(font, text); }

  // --- pictures ---
  // The whole image with its top left at (x, y), blended by its alpha and a
  // constant alpha 0..255 over it.
  void DrawImage(const Image& image, int x, int y, int alpha = 255);
  void StretchImage(const Image& image, const RECT& target, int alpha = 255);

  // --- state ---
  // Pushes the whole state; returns the new depth (1 for the first save).
  int SaveDC();
  // Back to the state saved with that depth (-1: the latest), dropping the
  // later ones; false when there is no such save.
  bool RestoreDC(int saved);
  // Drawing is limited to the part of the current clip inside `rect`.
  void IntersectClipRect(const RECT& rect);
  // Replaces the clip; nullopt removes it.
  void SelectClipRect(const std::optional<RECT>& rect);
  const std::optional<RECT>& GetClipRect() const { return m_state.clip; }

 protected:
  struct State {
    Pen pen;
    Brush brush;
    Font font;
    COLORREF dcPenColor = 0;
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF textColor = 0;
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    bool antialias = false;
    POINT position;
    std::optional<RECT> clip;
  };
  const State& state() const { return m_state; }
  // The pen and brush as drawn (DC colours filled in).
  Pen EffectivePen() const;
  Brush EffectiveBrush() const;

  // Backends draw with state(): pen, brush, font, colours, clip, anti-aliasing.
  // `text` runs come laid out: cell at (x, y), opaque background already
  // painted by the caller when the mode asks for it.
  virtual void DoLine(POINT from, POINT to) = 0;
  virtual void DoPolyline(const std::vector<POINT>& points) = 0;
  virtual void DoFillRect(const RECT& rect, COLORREF color) = 0;
  virtual void DoRectangle(const RECT& rect) = 0;
  virtual void DoRoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) = 0;
  virtual void DoEllipse(const RECT& rect) = 0;
  virtual void DoPolygon(const std::vector<POINT>& points) = 0;
  virtual void DoArc(const RECT& box, POINT start, POINT end) = 0;
  virtual void DoPixel(int x, int y, COLORREF color) = 0;
  // A run of one line; `clip` is DrawText's rectangle unless DT_NOCLIP.
  virtual void DoText(int x, int y, std::string_view text, const std::optional<RECT>& clip,
                      unsigned format) = 0;
  virtual void DoImage(const Image& image, const RECT& target, int alpha) = 0;
  virtual SIZE DoMeasureText(const Font& font, std::string_view text) = 0;
  // Called after the clip or the state as a whole changed.
  virtual void OnStateRestored() {}
  // Whether anything drawn inside `box` can show on the device (a backend
  // painting only part of its device answers false outside that part, and
  // the lines, fills and texts wholly outside it are then not drawn at all).
  virtual bool DoMayShow(const RECT& box) const { return (void)box, true; }

 private:
  void TextRun(int x, int y, std::string_view text, int width, int height,
               const std::optional<RECT>& clip, unsigned format);

  State m_state;
  std::vector<State> m_saved;
};

// Limits drawing to `rect` (inside the clip already in force) while it lives
// and puts the previous clip back when it ends. Allocates nothing, so a
// painter may scope each window's drawing. Thread: the canvas's one thread.
class ClipScope {
 public:
  ClipScope(Canvas& dc, const RECT& rect) : m_dc(dc), m_previous(dc.GetClipRect()) { dc.IntersectClipRect(rect); }
  ~ClipScope() { m_dc.SelectClipRect(m_previous); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Canvas& m_dc;
  std::optional<RECT> m_previous;
};

// The face installed in place of a face the rules name ("宋体" and "新宋体"
// become the serif CJK face, "微软雅黑" and "黑体" the sans one); any other
// name is kept.
std::string MapFontFace(const std::string& face);

}  // namespace gdi
