/*
 * Grabs widgets as images and acts as the user on them. The screenshot functions all end in the
 * one that takes a group and a QImage, which writes the PNG. Waiting and clicking go through
 * QTest. A QApplication must exist before a widget is handed in here.
 */
#include "testing/gui_test.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QWidget>

namespace suitetest {

std::string SaveScreenshot(const std::string& name, const QImage& image) {
  // current_test_info() is null while no test runs, so such a picture goes to the group "other".
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return SaveScreenshotIn(info ? info->test_suite_name() : "other", name, image);
}

std::string SaveScreenshotIn(const std::string& group, const std::string& name, const QImage& image) {
  const std::filesystem::path dir = std::filesystem::path(SUITE_BINARY_DIR) / "screenshots" / group;
  std::error_code ec;
  // The error code is not looked at: without the folder the save below fails, and that failure
  // names the path.
  std::filesystem::create_directories(dir, ec);
  const std::string path = (dir / (name + ".png")).string();
  if (image.isNull() || !image.save(QString::fromStdString(path), "PNG")) {
    ADD_FAILURE() << "screenshot not written: " << path;
    return {};
  }
  return path;
}

std::string SaveScreenshot(const std::string& name, QWidget& widget) {
  return SaveScreenshot(name, widget.grab().toImage());
}

std::string SaveScreenshotIn(const std::string& group, const std::string& name, QWidget& widget) {
  return SaveScreenshotIn(group, name, widget.grab().toImage());
}

bool BottomRowsPlain(QWidget& widget, int rows) {
  const QImage image = widget.grab().toImage();
  if (image.height() < rows || image.width() == 0) return false;
  // The bottom left pixel stands for the background. With 3 rows of an image 100 high, rows 97 to
  // 99 are compared with it.
  const QRgb background = image.pixel(0, image.height() - 1);
  for (int y = image.height() - rows; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) return false;
  return true;
}

bool WaitForGui(const std::function<bool()>& done, int limitMs) {
  return QTest::qWaitFor(done, limitMs);
}

bool ClickLink(QTextBrowser& view, const std::string& text, int skip) {
  const QString wanted = QString::fromStdString(text);
  for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // `skip` is counted down only at a matching link, as the tests before it end the condition
      // early. With skip = 1 the first match sees 1 and is passed over, the second sees 0 and is
      // clicked.
      if (!fragment.charFormat().isAnchor() || fragment.text() != wanted || skip-- > 0) continue;
      QTextCursor cursor(view.document());
      cursor.setPosition(fragment.position() + fragment.length() / 2);
      view.setTextCursor(cursor);
      view.ensureCursorVisible();
      // cursorRect is in viewport coordinates, so it is taken after the scrolling, and the click
      // goes to the viewport.
      const QPoint at = view.cursorRect(cursor).center();
      QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
      return true;
    }
  }
  return false;
}

}  // namespace suitetest
