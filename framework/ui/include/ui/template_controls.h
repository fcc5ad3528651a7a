// TemplateControls: the controls of a window laid out from its template: each
// placed at its rectangle, named "c<id>" and found again by its id (id 0: a
// label nobody asks for, placed but not kept). Window thread.
#pragma once

#include <QRect>

#include <map>

class QLabel;
class QPushButton;
class QWidget;

class TemplateControls {
 public:
  explicit TemplateControls(QWidget* owner) : m_owner(owner) {}

  // `w` placed at `at` and kept under `id`; `w` back.
  QWidget* Put(int id, QWidget* w, const QRect& at);
  // A label or a button (never the default one) of UTF-8 `text`, made in the owner and put.
  QLabel* Label(int id, const char* text, const QRect& at);
  QPushButton* Button(int id, const char* text, const QRect& at);
  // A control the window places itself, kept under `id` (not renamed).
  void Keep(int id, QWidget* w) { m_controls[id] = w; }
  // The control of `id`, null for none.
  QWidget* Control(int id) const;

 private:
  QWidget* m_owner;
  std::map<int, QWidget*> m_controls;
};
