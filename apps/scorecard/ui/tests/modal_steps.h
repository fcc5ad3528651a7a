// A modal dialog worked while its exec() runs: the steps are run once a
// dialog of that class is the active modal window (tried for about 4 s).
// Each try holds the steps only until it has run, so nothing is left behind
// when a test ends before its last try.
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

template <class Dialog>
void WhenShownTry(std::shared_ptr<std::function<void(Dialog&)>> act, int tries) {
  if (auto* d = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
    (*act)(*d);
    return;
  }
  if (tries < 200) QTimer::singleShot(20, [act, tries] { WhenShownTry<Dialog>(act, tries + 1); });
}

template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act) {
  auto shared = std::make_shared<std::function<void(Dialog&)>>(std::move(act));
  QTimer::singleShot(0, [shared] { WhenShownTry<Dialog>(shared, 0); });
}
