// The canvas painted with QPainter, on a widget in its paint event or on a
// QImage, and the conversions between the canvas's types and Qt's.
//
// The canvas's conventions hold in pixels: rectangles and LineTo keep their
// right, bottom and last pixel out (cosmetic pens with flat caps), PS_DOT
// alternates single pixels, wider pens have round caps and joins, a
// zero-length wide line is a round dot, polygons fill even-odd. Fonts map
// their face through MapFontFace and take their size in pixels.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>

#include "canvas/canvas.h"

class QPainter;

namespace gdi {

// The measured extents of texts, kept across paints by the window that
// paints them (the same font and text measure the same every time, and a
// measure lays the text out anew). At most kMaxEntries are kept: the next
// one empties the cache first. The thread that owns the window.
class TextExtentCache {
 public:
  static constexpr std::size_t kMaxEntries = 4096;
  // The kept extent of `text` in the font whose key is `fontKey`; null when not kept.
  const SIZE* Find(const std::string& fontKey, std::string_view text);
  void Keep(const std::string& fontKey, std::string_view text, SIZE extent);
  std::size_t Size() const { return m_extents.size(); }

 private:
  std::string m_key;  // the look-up key, reused
  std::unordered_map<std::string, SIZE> m_extents;
};

class QtCanvas : public Canvas {
 public:
  // Paints with an active painter; the painter's own state is restored when
  // the canvas goes. A clip the painter already has (a widget's update
  // region) stays in force under the canvas's clip, and what lies wholly
  // outside it is not drawn. `extents`, when given, keeps text measures
  // across canvases (the owner's, outliving the canvas).
  explicit QtCanvas(QPainter& painter, TextExtentCache* extents = nullptr);
  ~QtCanvas() override;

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
  SIZE DoMeasureText(const Font& font, std::string_view text) override;
  void OnStateRestored() override;
  bool DoMayShow(const RECT& box) const override;

 private:
  void Prepare(bool withPen, bool withBrush);
  void ApplyAntialias();
  void RoundDot(POINT at, const Pen& pen);
  void ApplyClip();
  const QFont& QtFont(const Font& font);

  QPainter& m_painter;
  TextExtentCache* m_extents;
  std::string m_fontKey;  // of m_cachedFont, for m_extents
  std::optional<QRegion> m_baseClip;
  std::optional<Pen> m_appliedPen;
  std::optional<Brush> m_appliedBrush;
  std::optional<bool> m_appliedAntialias;
  Font m_cachedFont;
  QFont m_cachedQtFont;
  bool m_hasCachedFont = false;
};

QColor ToQColor(COLORREF color);
COLORREF FromQColor(const QColor& color);
QFont ToQFont(const Font& font);

// A picture file (BMP, PNG, ...) as premultiplied ARGB; false when the file
// is missing or cannot be read.
bool LoadImageFile(const std::string& path, Image& out);
Image FromQImage(const QImage& image);
// A copy of the pixels as a QImage.
QImage ToQImage(const Image& image);

}  // namespace gdi
