// The set-up dialogs' small layout helpers: a label and a named control at a
// fixed place (the dialogs are laid out like their resources). Window thread.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

namespace setupui {

inline QLabel* Label(const char* text, QWidget* parent, int x, int y, int w = 110) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setGeometry(x, y, w, 24);
  return l;
}

template <class W>
W* Named(W* w, const char* name, int x, int y, int width, int height = 24) {
  w->setObjectName(name);
  w->setGeometry(x, y, width, height);
  return w;
}

}  // namespace setupui
