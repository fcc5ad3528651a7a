/*
 * Puts UTF-8 text on the system clipboard and returns false when there is no application object or
 * clipboard.
 */
#include "editor/shell/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

bool Clipboard_SetText(const std::string& text) {
  if (!QGuiApplication::instance()) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(QString::fromStdString(text));
  return true;
}
