/*
 * Builds a fixed-size window around a read-only edit; SetDescription only stores the text, and
 * showing the window puts it into the edit.
 */
#include "formula_description_dlg.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// The dialog's template is measured in dialog units of its 8-point font.
QRect Dlu(int x, int y, int w, int h) { return {x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8}; }
}  // namespace

CFormulaDescriptionDlg::CFormulaDescriptionDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CFormulaDescriptionDlg");
  setWindowTitle(QString::fromUtf8("公式说明"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // 249 x 149 dialog units come to 373 x 242 pixels, since the integer division drops the
  // fraction.
  setFixedSize(Dlu(0, 0, 249, 149).size());
  m_edit = new QPlainTextEdit(this);
  m_edit->setObjectName("c1115");
  m_edit->setReadOnly(true);
  m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_edit->setGeometry(Dlu(7, 7, 235, 117));
  auto* close = new QPushButton(QString::fromUtf8("关闭"), this);
  close->setObjectName("c1");
  close->setDefault(true);
  close->setGeometry(Dlu(181, 128, 50, 14));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void CFormulaDescriptionDlg::SetDescription(const std::string& text) { m_strDescription = text; }

// A show event copies the stored text again, so a text set while the window is open stays unseen
// until the next one.
void CFormulaDescriptionDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_edit->setPlainText(QString::fromStdString(m_strDescription));
  m_edit->setFocus();
}
