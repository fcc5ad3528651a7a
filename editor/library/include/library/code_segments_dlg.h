// CDlgCodeSegments: the dialog "保存代码片段" in which a snippet is written or
// changed: a title, the code in a coloured preview, a description; 确定 saves
// through CodeSegmentEdit, 取消 closes with 2, 格式化代码 formats the preview.
//
// The host (the main frame) makes one, sets the window text and the on-saved
// callback, and before every show calls SetCodeSegment. A refusal is a
// message box (framework/ui prompts) and the dialog stays open with the input
// as it was. Window thread only.
//
// CodeView_SetUpPreview sets a QsciScintilla up as the editor's previews are
// (the template browser and the cloud history take it too): the C-like lexer
// with the code view's two keyword texts, UTF-8, "consolas" 11, the colours
// of comments, numbers, keywords (italic), strings, preprocessor and
// operators, the caret line, a 30-pixel line-number margin, tab width 4.
// The template browser's preview keeps its keywords upright (`italicKeywords` false).
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "library/code_segment_edit.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QsciScintilla;

void CodeView_SetUpPreview(QsciScintilla& preview, bool italicKeywords = true);

class CDlgCodeSegments : public QDialog {
 public:
  CDlgCodeSegments(CodeSegmentsManager& store, QWidget* parent = nullptr);
  ~CDlgCodeSegments() override;

  void SetWindowText(const std::string& text);
  void SetOnSaved(std::function<void()> onSaved) { m_onSaved = std::move(onSaved); }
  void SetCodeSegment(const CodeSegment& segment, bool titleReadOnly);
  // The snippet last loaded or saved.
  CodeSegment GetCodeSegment() const { return m_edit.Current(); }

  void OnSave();
  void OnFormatCode();

  QLineEdit* TitleEdit() const { return m_title; }
  QsciScintilla* Preview() const { return m_preview; }
  QPlainTextEdit* DescriptionEdit() const { return m_description; }

 private:
  CodeSegmentEdit m_edit;
  std::function<void()> m_onSaved;
  QLineEdit* m_title = nullptr;
  QsciScintilla* m_preview = nullptr;
  QPlainTextEdit* m_description = nullptr;
};
