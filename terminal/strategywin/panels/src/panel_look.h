// What the panels' windows share of Qt's colours and fonts: a COLORREF
// (0x00BBGGRR) as a QColor, and a font face of the Parts' names at a point
// size (mapped to the installed face).
#pragma once

#include <cstdint>
#include <string>

#include <QColor>
#include <QFont>
#include <QString>

#include "canvas/canvas.h"

inline QColor Panels_Color(std::uint32_t colorref) {
  return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

inline QFont Panels_Font(const std::string& face, double points) {
  QFont font(QString::fromStdString(gdi::MapFontFace(face)));
  font.setPointSizeF(points);
  return font;
}
