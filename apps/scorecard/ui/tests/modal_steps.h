// A modal dialog worked while its exec() runs: the steps are run once a
// dialog of that class is the active modal window (tried for about 4 s).
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act) {
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, tries, poll] {
    if (auto* d = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
      act(*d);
      // The cycle through the capture ends once this call is over.
      QTimer::singleShot(0, [poll] { *poll = nullptr; });
      return;
    }
    if (++*tries < 200)
      QTimer::singleShot(20, [poll] {
        if (*poll) (*poll)();
      });
    else
      QTimer::singleShot(0, [poll] { *poll = nullptr; });
  };
  QTimer::singleShot(0, [poll] { (*poll)(); });
}
