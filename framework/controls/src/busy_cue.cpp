// The busy prompt (see busy_cue.h).
#include "controls/busy_cue.h"

#include <QLabel>
#include <QPainter>

#include "canvas/qt_canvas.h"

CEsCueDlg::CEsCueDlg(QWidget* parent) : QWidget(parent), m_text(new QLabel(this)) {
  setObjectName("CEsCueDlg");
  // Removes the title bar and border, so the cue shows only the text on black.
  setWindowFlag(Qt::FramelessWindowHint);
  // 291 x 21 dialog units.
  resize(291 * 3 / 2, 21 * 13 / 8);
  m_text->setObjectName("cue_1042");
  m_text->setAlignment(Qt::AlignCenter);
  gdi::Font face;
  face.height = 25;
  m_text->setFont(gdi::ToQFont(face));
  QPalette palette = m_text->palette();
  palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
  palette.setColor(QPalette::Window, Qt::black);
  m_text->setPalette(palette);
  // The label fills its own background, and without this the Window colour set above would not
  // show.
  m_text->setAutoFillBackground(true);
  m_text->setText(kEsCueDefaultText);
  // Runs after resize, so rect() already has the final start size: 291 * 3 / 2 = 436 by 21 * 13 /
  // 8 = 34 in integer arithmetic.
  m_text->setGeometry(rect());
}

void CEsCueDlg::SetCueText(const std::string& text) { m_text->setText(QString::fromStdString(text)); }

std::string CEsCueDlg::CueText() const { return m_text->text().toStdString(); }

void CEsCueDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

// The label is in no layout, so it has to be stretched by hand on each size change.
void CEsCueDlg::resizeEvent(QResizeEvent*) { m_text->setGeometry(rect()); }
