// The plain baseline of a chart's paint: what a K-line chart shows, drawn
// straight with QPainter into an image of any size, without the engine: a
// black background, dotted grid lines and their value labels, the last
// `shown` candles of `bars` with their volume columns below, two curve panes,
// the cross-hair lines and a title text. The main window takes two fifths
// of the height, the three panes one fifth each. Header only; the thread
// that owns the image.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "marketdata/kline.h"

namespace benchplain {

inline void PaintPlainChartFrame(QImage& image, const std::vector<TickValue>& bars, int shown) {
  QPainter p(&image);
  const int width = image.width(), height = image.height();
  p.fillRect(0, 0, width, height, QColor(0, 0, 0));
  if (bars.empty() || shown <= 0) return;
  const int left = 3, right = width - 70, top = 25, bottom = height - 20;
  const int h = (bottom - top) / 5;  // main window 2 h, three panes of h
  const double w = (right - left - 30) / static_cast<double>(shown);
  const std::size_t first = bars.size() > static_cast<std::size_t>(shown) ? bars.size() - shown : 0;
  double lo = 1e300, hi = -1e300, vmax = 0;
  for (std::size_t i = first; i < bars.size(); ++i) {
    lo = std::min(lo, bars[i].low);
    hi = std::max(hi, bars[i].high);
    vmax = std::max(vmax, bars[i].volume);
  }
  if (!(hi > lo)) hi = lo + 1;
  if (!(vmax > 0)) vmax = 1;
  const auto y = [&](double v) { return top + static_cast<int>((hi - v) / (hi - lo) * 2 * h); };
  QFont font("Noto Serif CJK SC");
  font.setPixelSize(13);
  p.setFont(font);
  p.setPen(QPen(QColor(132, 0, 0), 1, Qt::DotLine));
  for (int k = 1; k < 10; ++k) p.drawLine(left, top + k * h / 2, right, top + k * h / 2);
  p.setPen(QColor(210, 0, 0));
  for (int k = 0; k < 10; ++k) p.drawText(right + 2, top + k * h / 2 + 6, QString::number(3800 + k * 10));
  QPolygon curves[2];
  for (std::size_t i = first; i < bars.size(); ++i) {
    const TickValue& b = bars[i];
    const int x = left + static_cast<int>((i - first) * w);
    const QColor colour = b.close >= b.open ? QColor(210, 0, 0) : QColor(0, 210, 210);
    p.setPen(colour);
    p.drawLine(x + static_cast<int>(w / 2), y(b.high), x + static_cast<int>(w / 2), y(b.low));
    p.fillRect(x + 1, std::min(y(b.open), y(b.close)), std::max(1, static_cast<int>(w) - 2),
               std::abs(y(b.open) - y(b.close)) + 1, colour);
    const int vh = static_cast<int>(b.volume / vmax * h);
    p.fillRect(x + 1, top + 3 * h - vh, std::max(1, static_cast<int>(w) - 2), vh, colour);
    curves[0] << QPoint(x, top + 3 * h + static_cast<int>(h / 2 + (b.close - b.open) * 5) % h);
    curves[1] << QPoint(x, top + 4 * h + static_cast<int>(b.interest) % h);
  }
  p.setPen(QColor(231, 231, 231));
  for (const QPolygon& curve : curves) p.drawPolyline(curve);
  p.setPen(QColor(255, 255, 255));
  p.drawLine(width / 2, top, width / 2, bottom);
  p.drawLine(left, top + h, right, top + h);
  p.drawText(left + 4, top + 14, QStringLiteral("MA 移动平均线组合(5,10,20,30,60) MA1 3801.00 MA2 3802.50"));
}

}  // namespace benchplain
