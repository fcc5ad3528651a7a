// The baseline of bench/terminalstart: a plain Qt program that opens one
// frameless window of the terminal's size off screen, paints it once into a
// PNG file (argv[1]) and ends.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window.setGeometry(0, 0, 1600, 900);
  for (int i = 0; i < 8; ++i) {
    auto* part = new QLabel(QString("区域 %1").arg(i), &window);
    part->setGeometry(10, 10 + i * 100, 1580, 90);
  }
  window.show();
  int status = 0;
  QTimer::singleShot(0, &window, [&] {
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) status = 1;
    app.quit();
  });
  app.exec();
  return status;
}
