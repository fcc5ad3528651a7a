// What gui-labelled tests add to the fixtures of suite_test.h. Their main
// (linked by suite_test(... LABEL gui)) makes the QApplication on the
// offscreen platform, with a private runtime folder (mode 0700) removed at
// exit, and keeps the C number format after Qt set the user's locale.
#pragma once

#include <functional>
#include <string>

class QImage;
class QTextBrowser;
class QWidget;

namespace suitetest {

// Writes build/screenshots/<test suite>/<name>.png (the build folder of this
// test program); returns the path, or "" after reporting a test failure.
std::string SaveScreenshot(const std::string& name, QWidget& widget);
std::string SaveScreenshot(const std::string& name, const QImage& image);
// The same in the group a test names: build/screenshots/<group>/<name>.png.
std::string SaveScreenshotIn(const std::string& group, const std::string& name, QWidget& widget);
std::string SaveScreenshotIn(const std::string& group, const std::string& name, const QImage& image);

// Whether the widget's lowest `rows` pixel rows, as it paints now, are of
// one colour (its background): nothing it draws reaches its foot.
bool BottomRowsPlain(QWidget& widget, int rows);

// Processes events until `done` is true; false when `limitMs` passed first.
bool WaitForGui(const std::function<bool()>& done, int limitMs = 10000);

// Clicks the link of the view whose text is `text` (the first, or the one
// `skip` such links later) with the mouse, scrolled into view first; false
// when the page has no such link.
bool ClickLink(QTextBrowser& view, const std::string& text, int skip = 0);

}  // namespace suitetest
