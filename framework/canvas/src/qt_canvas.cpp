/*
 * Carries out GDI-style drawing calls on a QPainter, turning pens, brushes, fonts and images into
 * their Qt counterparts. Shapes pass through Prepare, which touches the painter only when the
 * wanted pen or brush differs from the one last applied, so code that sets either directly must
 * reset the remembered copy. Clips stay inside the region the painter had at construction. The
 * painter's state is saved on construction and restored on destruction.
 */
#include "canvas/qt_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace gdi {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

QFont ToQFont(const Font& font) {
  QFont f(QString::fromStdString(MapFontFace(font.face)));
  f.setPixelSize(std::max(1, font.height));
  f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  return f;
}

Image FromQImage(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Image out(img.width(), img.height());
  for (int y = 0; y < img.height(); ++y) {
    std::memcpy(out.bits() + static_cast<std::size_t>(y) * img.width(), img.constScanLine(y),
                static_cast<std::size_t>(img.width()) * 4);
  }
  return out;
}

QImage ToQImage(const Image& image) {
  if (image.isNull()) return {};
  // This constructor only borrows the pixels, so the copy lets the result outlive the image.
  return QImage(reinterpret_cast<const uchar*>(image.bits()), image.width(), image.height(),
                image.width() * 4, QImage::Format_ARGB32_Premultiplied)
      .copy();
}

bool LoadImageFile(const std::string& path, Image& out) {
  QImage img;
  if (path.empty() || !img.load(QString::fromStdString(path))) return false;
  out = FromQImage(img);
  return !out.isNull();
}

namespace {

QPointF Centre(POINT p) { return QPointF(p.x + 0.5, p.y + 0.5); }

// The shape box of an outline drawn with a cosmetic pen: its pixels then
// cover left..right-1 and top..bottom-1.
QRectF ShapeBox(const RECT& r) { return QRectF(r.left, r.top, r.Width() - 1, r.Height() - 1); }

// Only pens of width 1 or less keep their dash style; a PS_DASH pen of width 3 comes out solid.
// The thin pen is cosmetic, one pixel wide under any scaling, and its dashes count in pen widths:
// {6, 2} is six pixels on and two off.
QPen ToQPen(const Pen& pen) {
  if (pen.IsNull()) return QPen(Qt::NoPen);
  if (pen.width > 1) {
    QPen p(ToQColor(pen.color), pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (pen.style == PS_INSIDEFRAME) p.setJoinStyle(Qt::MiterJoin);
    return p;
  }
  QPen p(ToQColor(pen.color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  p.setCosmetic(true);
  switch (pen.style) {
    case PS_DASH: p.setDashPattern({6, 2}); break;
    case PS_DOT: p.setDashPattern({1, 1}); break;
    case PS_DASHDOT: p.setDashPattern({6, 2, 1, 2}); break;
    case PS_DASHDOTDOT: p.setDashPattern({6, 2, 1, 2, 1, 2}); break;
    default: break;
  }
  return p;
}

// The y difference is reversed because device y grows downwards, giving degrees counter-clockwise
// from three o'clock as Qt arcs expect: a point straight above the centre yields 90.
double RayAngle(const QPointF& centre, POINT p) {
  return std::atan2(centre.y() - (p.y + 0.0), (p.x + 0.0) - centre.x()) * 180.0 / std::numbers::pi;
}

}  // namespace

// The returned pointer refers into the map, so copy the extent before calling Keep, which may
// clear it. Plain joining of key and text works because QtFont ends its key with a separator byte.
const SIZE* TextExtentCache::Find(const std::string& fontKey, std::string_view text) {
  m_key.assign(fontKey).append(text);
  const auto found = m_extents.find(m_key);
  return found == m_extents.end() ? nullptr : &found->second;
}

void TextExtentCache::Keep(const std::string& fontKey, std::string_view text, SIZE extent) {
  if (m_extents.size() >= kMaxEntries) m_extents.clear();
  m_key.assign(fontKey).append(text);
  m_extents.emplace(m_key, extent);
}

QtCanvas::QtCanvas(QPainter& painter, TextExtentCache* extents) : m_painter(painter), m_extents(extents) {
  m_painter.save();
  if (m_painter.hasClipping()) m_baseClip = m_painter.clipRegion();
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setBackgroundMode(Qt::TransparentMode);
}

QtCanvas::~QtCanvas() { m_painter.restore(); }

void QtCanvas::OnStateRestored() { ApplyClip(); }

// The base region is set afresh before intersecting, since intersecting with the painter's current
// clip could never widen it again after a narrower one. An inverted clip, left 50 and right 20,
// gets width 0 rather than -30.
void QtCanvas::ApplyClip() {
  const auto& clip = state().clip;
  if (clip) {
    const QRect r(clip->left, clip->top, std::max(0, clip->Width()), std::max(0, clip->Height()));
    if (m_baseClip) {
      m_painter.setClipRegion(*m_baseClip);
      m_painter.setClipRect(r, Qt::IntersectClip);
    } else {
      m_painter.setClipRect(r);
    }
  } else if (m_baseClip) {
    m_painter.setClipRegion(*m_baseClip);
  } else {
    m_painter.setClipping(false);
  }
}

void QtCanvas::ApplyAntialias() {
  if (m_appliedAntialias != state().antialias) {
    m_painter.setRenderHint(QPainter::Antialiasing, state().antialias);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, state().antialias);
    m_appliedAntialias = state().antialias;
  }
}

// A part not wanted is applied as the null pen or brush, so a leftover pen cannot outline a shape.
// An empty remembered value equals nothing and forces the painter call.
void QtCanvas::Prepare(bool withPen, bool withBrush) {
  ApplyAntialias();
  const Pen pen = withPen ? EffectivePen() : Pen::Null();
  if (m_appliedPen != pen) {
    m_painter.setPen(ToQPen(pen));
    m_appliedPen = pen;
  }
  const Brush brush = withBrush ? EffectiveBrush() : Brush::Null();
  if (m_appliedBrush != brush) {
    if (brush.null) {
      m_painter.setBrush(Qt::NoBrush);
    } else {
      m_painter.setBrush(ToQColor(brush.color));
    }
    m_appliedBrush = brush;
  }
}

// A wide line covers both end points with round caps, so a zero-length one still leaves a dot. A
// thin one leaves out its last pixel: without antialiasing, (0,0) to (10,0) paints x 0 to 9.
void QtCanvas::DoLine(POINT from, POINT to) {
  const Pen pen = EffectivePen();
  if (pen.width > 1) {
    if (from == to) {
      RoundDot(from, pen);
      return;
    }
    Prepare(true, false);
    m_painter.drawLine(Centre(from), Centre(to));
    return;
  }
  if (from == to) return;  // the one pixel is the left-out last one
  Prepare(true, false);
  m_painter.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void QtCanvas::RoundDot(POINT at, const Pen& pen) {
  const double r = pen.width / 2.0;
  if (state().antialias) {
    Prepare(false, false);
    m_painter.setBrush(ToQColor(pen.color));
    m_appliedBrush.reset();
    m_painter.drawEllipse(Centre(at), r, r);
    return;
  }
  // The pixels whose centres lie within the pen's radius of the point's centre.
  const QColor color = ToQColor(pen.color);
  const int reach = static_cast<int>(r);
  for (int dy = -reach; dy <= reach; ++dy) {
    // Width 5 gives r 2.5 and rows 3, 5, 5, 5 and 3 pixels wide; dy stays within r, so the root is
    // never taken of a negative number.
    const int half = static_cast<int>(std::sqrt(r * r - dy * dy));
    m_painter.fillRect(QRect(at.x - half, at.y + dy, 2 * half + 1, 1), color);
  }
}

void QtCanvas::DoPolyline(const std::vector<POINT>& points) {
  Prepare(true, false);
  if (EffectivePen().width > 1) {
    QPolygonF poly;
    for (const POINT& p : points) poly << Centre(p);
    m_painter.drawPolyline(poly);
    return;
  }
  QPolygon poly;
  for (const POINT& p : points) poly << QPoint(p.x, p.y);
  m_painter.drawPolyline(poly);
}

void QtCanvas::DoFillRect(const RECT& r, COLORREF color) {
  ApplyAntialias();
  m_painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(color));
}

void QtCanvas::DoRectangle(const RECT& r) {
  const Pen pen = EffectivePen();
  Prepare(true, true);
  if (pen.width > 1) {
    const double w = pen.width;
    // The path moves inwards by half the width so the stroke stays inside: edges 0 and 10 with
    // width 4 run the path from 2 to 8. Other wide pens run through the edge pixels' centres and
    // spill outwards.
    if (pen.style == PS_INSIDEFRAME) {
      m_painter.drawRect(QRectF(r.left + w / 2, r.top + w / 2, r.Width() - w, r.Height() - w));
    } else {
      m_painter.drawRect(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1));
    }
    return;
  }
  m_painter.drawRect(ShapeBox(r));
}

void QtCanvas::DoRoundRect(const RECT& r, int ellipseWidth, int ellipseHeight) {
  Prepare(true, true);
  // The arguments are full corner diameters while Qt wants radii: 16 becomes 8.
  m_painter.drawRoundedRect(ShapeBox(r), ellipseWidth / 2.0, ellipseHeight / 2.0, Qt::AbsoluteSize);
}

void QtCanvas::DoEllipse(const RECT& r) {
  Prepare(true, true);
  const Pen pen = EffectivePen();
  if (pen.width > 1 && pen.style == PS_INSIDEFRAME) {
    const double w = pen.width;
    m_painter.drawEllipse(QRectF(r.left + w / 2, r.top + w / 2, r.Width() - w, r.Height() - w));
    return;
  }
  m_painter.drawEllipse(ShapeBox(r));
}

void QtCanvas::DoPolygon(const std::vector<POINT>& points) {
  Prepare(true, true);
  QPolygon poly;
  for (const POINT& p : points) poly << QPoint(p.x, p.y);
  m_painter.drawPolygon(poly, Qt::OddEvenFill);
}

void QtCanvas::DoArc(const RECT& box, POINT start, POINT end) {
  Prepare(true, false);
  const QRectF shape = ShapeBox(box);
  const QPointF centre((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
  const double a0 = RayAngle(centre, start);
  // The arc runs counter-clockwise, so the span is lifted above 0: from 170 to -170 degrees, -340
  // becomes 20. Equal rays give 360, a full ellipse.
  double span = RayAngle(centre, end) - a0;
  while (span <= 0) span += 360.0;
  if (span >= 360.0 - 1e-9) {
    m_painter.drawEllipse(shape);
    return;
  }
  m_painter.drawArc(shape, static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16)));
}

void QtCanvas::DoPixel(int x, int y, COLORREF color) {
  m_painter.fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

// Also refreshes m_fontKey, so DoMeasureText must call this before using that key. The returned
// reference shows the new font once another one is asked for.
const QFont& QtCanvas::QtFont(const Font& font) {
  if (!m_hasCachedFont || !(m_cachedFont == font)) {
    m_cachedFont = font;
    m_cachedQtFont = ToQFont(font);
    m_hasCachedFont = true;
    // The font as the key of its measures: everything ToQFont reads, ended by a byte no face holds.
    m_fontKey = font.face;
    m_fontKey += '\x01';
    m_fontKey += std::to_string(font.height) + ',' + std::to_string(font.weight);
    m_fontKey += font.italic ? 'i' : '-';
    m_fontKey += font.underline ? 'u' : '-';
    m_fontKey += '\x01';
  }
  return m_cachedQtFont;
}

SIZE QtCanvas::DoMeasureText(const Font& font, std::string_view text) {
  const QFont& qfont = QtFont(font);
  if (m_extents != nullptr) {
    if (const SIZE* kept = m_extents->Find(m_fontKey, text)) return *kept;
  }
  const QFontMetrics fm(qfont);
  const int width = text.empty() ? 0 : fm.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  const SIZE extent{width, fm.height()};
  if (m_extents != nullptr) m_extents->Keep(m_fontKey, text, extent);
  return extent;
}

// Tests only the base region, not the current clip, so true means possibly visible.
bool QtCanvas::DoMayShow(const RECT& box) const {
  if (!m_baseClip) return true;
  return m_baseClip->intersects(QRect(box.left, box.top, std::max(0, box.Width()), std::max(0, box.Height())));
}

void QtCanvas::DoText(int x, int y, std::string_view text, const std::optional<RECT>& clip,
                      unsigned) {
  const QFont& font = QtFont(state().font);
  m_painter.setFont(font);
  m_painter.setPen(ToQColor(state().textColor));
  // Text takes its colour from the painter's pen, so the next Prepare has to apply the shape pen
  // again.
  m_appliedPen.reset();
  ApplyAntialias();
  const QFontMetrics fm(font);
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (clip) {
    // Font, pen and antialiasing are set before this save, so the restore undoes just the text
    // clip and the remembered values stay true.
    m_painter.save();
    m_painter.setClipRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()),
                          m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // y is the top of the line and Qt wants the baseline, hence the added ascent.
    m_painter.drawText(QPoint(x, y + fm.ascent()), s);
    m_painter.restore();
  } else {
    m_painter.drawText(QPoint(x, y + fm.ascent()), s);
  }
}

void QtCanvas::DoImage(const Image& image, const RECT& target, int alpha) {
  ApplyAntialias();
  // The wrapper borrows the pixels without copying, which holds because it is used only within
  // this call.
  const QImage wrapped(reinterpret_cast<const uchar*>(image.bits()), image.width(), image.height(),
                       image.width() * 4, QImage::Format_ARGB32_Premultiplied);
  const double opacity = m_painter.opacity();
  // Alpha scales the opacity already in force: 0.5 with alpha 128 gives about 0.25.
  if (alpha < 255) m_painter.setOpacity(opacity * alpha / 255.0);
  m_painter.drawImage(QRect(target.left, target.top, target.Width(), target.Height()), wrapped);
  if (alpha < 255) m_painter.setOpacity(opacity);
}

}  // namespace gdi
