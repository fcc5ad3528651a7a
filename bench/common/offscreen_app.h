// The one QApplication of a widget benchmark, on the offscreen platform,
// made at the first call and kept for the process. Header only; the main
// thread.
#pragma once

#include <QApplication>
#include <QByteArray>

namespace benchplain {

inline QApplication& OffscreenApp(const char* programName) {
  static int argc = 1;
  static QByteArray name(programName);
  static char* argv[] = {name.data(), nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

}  // namespace benchplain
