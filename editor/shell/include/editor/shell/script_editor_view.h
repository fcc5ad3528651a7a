// CScriptEditorDemoView: the code view of a strategy, a syntax-coloured,
// folding editor of the formula language over its CScintillaCtrl. The view
// sets the control up once (lexer and its two keyword texts, the default
// style "consolas" 11 or the installed monospace face, the colours, caret
// line, margins, fold markers, completion list, dwell time), answers the
// editing commands of the menus, toolbar, keys and the control's menu (line
// mode cut, copy and paste, comments, format, indentation, word wrap, 语法提示,
// find and replace, go to line), expands completion templates, marks the
// main window's caption with "* " while there is something to undo, and
// inserts the code blocks the main frame hands it.
//
// The switches the views share (`CodeViewShared`) and the services
// (`CodeViewServices`) come from the main frame. Window thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "documents/keyword_lists.h"
#include "documents/typing_assist.h"
#include "editor/shell/code_dialogs.h"
#include "editor/shell/scintilla_ctrl.h"

class QsciLexerCPP;

struct CodeViewServices {
  // True while an evaluation runner runs (the preview then stays shut).
  std::function<bool()> evaluationRunning;
  // Opens the K-line preview of a strategy (null: no preview yet).
  std::function<void(const std::string& name)> openPreview;
  // 添加到用户代码 with the selected code (null: no snippet window yet).
  std::function<void(const std::string& code)> addUserCode;
};

// The face of the default style: "consolas" when installed, else the
// system's monospace face.
std::string CodeView_FontFace();

class CScriptEditorDemoView : public QWidget {
 public:
  CScriptEditorDemoView(CodeViewShared& shared, CodeViewServices services, QWidget* parent = nullptr);
  ~CScriptEditorDemoView() override;

  CScintillaCtrl& Ctrl() { return *m_ctrl; }
  const CScintillaCtrl& Ctrl() const { return *m_ctrl; }

  // The set-up, once per view, in its order; `lists` null: empty keyword
  // texts until ApplyWordLists brings them.
  void OnInitialUpdate(std::shared_ptr<const KeywordLists> lists);
  // The published word lists reach a view that was set up without them.
  void ApplyWordLists(std::shared_ptr<const KeywordLists> lists);
  bool HasWordLists() const { return m_lists != nullptr; }

  // A command of the menus, toolbar, keys or the control's menu; false when
  // the view does not answer it.
  bool OnCommand(int id);
  // Whether a command's menu item shows checked (line numbers, fold margin,
  // word wrap, 语法提示).
  bool IsChecked(int id) const;
  // The code block of message 1144 at the caret (see CodeView_InsertCodeBlock).
  void InsertCodeBlock(const std::string& text);
  // The K-line preview of `name`; refused with "正在评测策略,请停止再重试"
  // while an evaluation runs. True when it was opened.
  bool OpenPreviewDialog(const std::string& name);
  // The find dialog while it is open (null otherwise).
  CFindReplaceDlg* FindDialog() const { return m_find; }
  // The item last chosen from a completion list.
  const std::string& AutoCompWord() const { return m_strAutoCompWord; }

 private:
  void OnUpdateUI();
  void OnAutoCCompleted();
  void OnGoToLine();
  void OnFind(bool replace);
  bool FindNext(const std::string& text, bool matchCase, bool wholeWord, bool up, bool report);
  void Replace(const std::string& text, const std::string& with, bool matchCase, bool wholeWord, bool up);
  int ReplaceAll(const std::string& text, const std::string& with, bool matchCase, bool wholeWord);
  void SetKeywords();

  CodeViewShared& m_shared;
  CodeViewServices m_services;
  CScintillaCtrl* m_ctrl;
  QsciLexerCPP* m_lexer = nullptr;  // a child of the control
  std::shared_ptr<const KeywordLists> m_lists;
  std::string m_strAutoCompWord;
  QPointer<CFindReplaceDlg> m_find;
  struct LastFind {
    std::string text;
    bool matchCase = false, wholeWord = false, up = false;
  } m_lastFind;
};
