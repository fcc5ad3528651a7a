// What the panels' windows share of Qt (colours are gdi::ToQColor): a font
// by its Windows face name at a point size (mapped to the installed face),
// and the guide line a pane edge's drag shows. Window thread.
#pragma once

#include <string>

#include <QCursor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

#include "canvas/canvas.h"
#include "canvas/qt_canvas.h"

inline QFont Panels_Font(const std::string& face, double points) {
  QFont font(QString::fromStdString(gdi::MapFontFace(face)));
  font.setPointSizeF(points);
  return font;
}

// The hidden 2-pixel black line across `owner` that follows the cursor while
// a pane edge is dragged (owned by `owner`, named "edgeGuide").
inline QWidget* Panels_NewGuideLine(QWidget* owner) {
  auto* guide = new QWidget(owner);
  guide->setObjectName("edgeGuide");
  guide->setAutoFillBackground(true);
  QPalette palette = guide->palette();
  palette.setColor(QPalette::Window, Qt::black);
  guide->setPalette(palette);
  guide->hide();
  return guide;
}

// Shows the guide line at the cursor's height across `owner`, or hides it.
inline void Panels_ShowGuideLine(QWidget* guide, QWidget* owner, bool show) {
  if (guide == nullptr) return;
  if (show) {
    guide->setGeometry(0, owner->mapFromGlobal(QCursor::pos()).y(), owner->width(), 2);
    guide->raise();
  }
  guide->setVisible(show);
}
