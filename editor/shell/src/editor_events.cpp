// The editor's named events (see editor_events.h).
#include "editor/shell/editor_events.h"

#include <QVariant>

#include "foundation/ui_events.h"

namespace {

// Once per window: its handlers leave the registry with it.
void RemoveWithWindow(QObject* window) {
  if (window->property("uiEventsOwner").toBool()) return;
  window->setProperty("uiEventsOwner", true);
  QObject::connect(window, &QObject::destroyed, [window] { UiEvent_Unregister(window); });
}

}  // namespace

void EditorEvent_Subscribe(QObject* window, const std::string& name, std::function<void()> handler) {
  RemoveWithWindow(window);
  UiEvent_Subscribe(name, std::move(handler), window);
}

void EditorEvent_Subscribe(QObject* window, const std::string& name,
                           std::function<void(std::vector<std::string>&)> handler) {
  RemoveWithWindow(window);
  UiEvent_Subscribe(name, std::move(handler), window);
}
