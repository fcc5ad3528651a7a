// A right click at `at` on a list's viewport, then the entry `caption` of
// the menu the list shows; false when it shows none or lacks the entry.
#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPoint>
#include <QWidget>

template <typename List>
bool ChooseFromContextMenu(List* list, const QPoint& at, const QString& caption) {
  QWidget* viewport = list->viewport();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &event);
  QMenu* menu = list->ContextMenu();
  if (!menu) return false;
  for (QAction* action : menu->actions()) {
    if (action->text() == caption) {
      action->trigger();
      menu->close();
      return true;
    }
  }
  return false;
}
