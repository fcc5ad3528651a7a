// CFormulaDescriptionDlg "公式说明": an indicator formula's description in a
// read-only edit that does not wrap (long lines scroll sideways) and 关闭.
// The indicator-parameter dialog makes one for every press of 指标说明 and
// runs it modally; nothing is kept between two openings.
#pragma once

#include <QDialog>

#include <string>

class QPlainTextEdit;

class CFormulaDescriptionDlg : public QDialog {
 public:
  explicit CFormulaDescriptionDlg(QWidget* parent = nullptr);
  // The text to show (UTF-8); before the dialog is shown.
  void SetDescription(const std::string& text);
  QPlainTextEdit* DescriptionEdit() const { return m_edit; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::string m_strDescription;
  QPlainTextEdit* m_edit = nullptr;
};
