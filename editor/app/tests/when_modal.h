// The frame tests' hands on modal windows: WhenModal runs an action on the
// modal dialog of a type once it is up (looked for again and again while the
// caller's exec starts it; a dialog a failed check left open is closed, so
// the test ends instead of waiting), and Click presses a dialog's button.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <typeinfo>

template <typename T>
void WhenModal(std::function<void(T&)> act, int tries = 400) {
  QTimer::singleShot(5, [act = std::move(act), tries] {
    if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) {
      QPointer<T> guard(dialog);
      act(*dialog);
      if (guard && guard->isVisible() && ::testing::Test::HasFailure()) guard->reject();
    } else if (tries > 0) {
      WhenModal<T>(act, tries - 1);
    } else {
      ADD_FAILURE() << "no modal " << typeid(T).name();
    }
  });
}

inline void Click(QWidget& dialog, const char* button) {
  auto* b = dialog.findChild<QPushButton*>(button);
  ASSERT_TRUE(b) << button;
  QTest::mouseClick(b, Qt::LeftButton);
}
