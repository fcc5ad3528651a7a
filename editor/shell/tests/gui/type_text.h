// Types a text into a widget key by key as a keyboard with an input method
// does: one key event a character, Chinese characters too (QTest's key
// clicks take ASCII only).
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <string>

inline void TypeText(QWidget* widget, const std::string& text) {
  widget->setFocus();
  for (const QChar c : QString::fromStdString(text)) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}
