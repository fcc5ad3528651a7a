// The code view's two dialogs. CJumpToLineDlg (调到指定行) asks for a line
// from 1 to the document's line count and refuses anything else with
// "输入的行数不在允许的范围内,请重新输入!", staying open. CFindReplaceDlg is
// the modeless find (and replace) dialog whose buttons the view answers.
// Window thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CJumpToLineDlg : public QDialog {
 public:
  CJumpToLineDlg(int lineCount, QWidget* parent = nullptr);
  // The line chosen (from 1) once the dialog ended with OK; 0 before.
  int Value() const { return m_value; }
  QLineEdit* Edit() const { return m_edit; }
  QLabel* Label() const { return m_label; }
  void accept() override;

 private:
  int m_lineCount;
  int m_value = 0;
  QLabel* m_label;
  QLineEdit* m_edit;
};

// What a find button asks.
struct FindRequest {
  std::string text;
  std::string with;  // the replacement
  bool matchCase = false;
  bool wholeWord = false;
  bool up = false;
};

class CFindReplaceDlg : public QDialog {
 public:
  enum class Action { FindNext, Replace, ReplaceAll };
  CFindReplaceDlg(bool replace, std::function<void(Action, const FindRequest&)> onAction, QWidget* parent = nullptr);
  // The find-what field (its text is what is looked for).
  QLineEdit* FindWhat() const { return m_findWhat; }
  QLineEdit* ReplaceWith() const { return m_replaceWith; }
  FindRequest Request() const;
  // Switches between find only and replace.
  void SetReplaceMode(bool replace);

 private:
  std::function<void(Action, const FindRequest&)> m_onAction;
  QLineEdit* m_findWhat;
  QLineEdit* m_replaceWith;
  QLabel* m_replaceLabel;
  QCheckBox* m_wholeWord;
  QCheckBox* m_matchCase;
  QCheckBox* m_up;
  QPushButton* m_replace;
  QPushButton* m_replaceAll;
};
