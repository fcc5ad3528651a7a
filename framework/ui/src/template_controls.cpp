// TemplateControls: see template_controls.h.
#include "ui/template_controls.h"

#include <QLabel>
#include <QPushButton>
#include <QString>

// Id 0 marks a control nobody looks up: no name, no entry. Id 101 is named "c101"; using an id
// again replaces its entry in the map.
QWidget* TemplateControls::Put(int id, QWidget* w, const QRect& at) {
  w->setGeometry(at);
  if (id != 0) {
    w->setObjectName(QString("c%1").arg(id));
    m_controls[id] = w;
  }
  return w;
}

QLabel* TemplateControls::Label(int id, const char* text, const QRect& at) {
  auto* l = new QLabel(QString::fromUtf8(text), m_owner);
  Put(id, l, at);
  return l;
}

QPushButton* TemplateControls::Button(int id, const char* text, const QRect& at) {
  auto* b = new QPushButton(QString::fromUtf8(text), m_owner);
  // Otherwise a focused button in a dialog would be pressed by Enter.
  b->setAutoDefault(false);
  Put(id, b, at);
  return b;
}

// Null for an id that was never put.
QWidget* TemplateControls::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}
