// CScintillaCtrl: the editing control of a code view, a QsciScintilla that
// the view configures with the component's own messages (SendScintilla).
// It runs in UTF-8 (every text in and out is UTF-8), is the CodeBuffer the
// view's commands and the typing rules work on, hands every typed character
// to its TypingAssist, keeps the assistant's index of document words from
// the modification notifications, shows the hover tip of the word under the
// mouse (while 语法提示 is on) and owns the code view's one context menu.
//
// Its own commands (undo only when there is something to undo, redo, cut,
// copy, paste, clear, select all) act plainly on the component; the comment,
// format and user-code commands go on to its view (`SetViewCommands`); Tab
// and Shift+Tab indentation it sends itself; 策略信息 raises the editor
// event "show_script_info". Ctrl+C, Ctrl+X and Ctrl+V (and their Insert and
// Delete forms) are the view's commands, so the keys copy and paste whole
// lines as the menu entries do. Window thread only.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QMenu>
#include <QPointer>

#include <functional>
#include <string>

#include "documents/code_buffer.h"
#include "documents/typing_assist.h"

// The command ids of the code view and its control.
enum CodeViewCommand : int {
  ID_VIEW_LINE_NUMBERS = 32771,
  ID_GOTO_LINE = 32773,
  ID_VIEW_FOLD_MARGIN = 32776,
  ID_LINE_COMMENT = 32803,
  ID_BLOCK_COMMENT = 32804,
  ID_DELETE_BLOCK_COMMENT = 32806,
  ID_ADD_USER_CODE = 32842,
  ID_FORMAT_CODE = 32853,
  ID_SYNTAX_HINT = 32855,
  ID_INDENT = 32881,
  ID_UNINDENT = 32882,
  ID_SCRIPT_INFO = 32884,
  ID_WORD_WRAP = 32889,
  ID_EDIT_CLEAR = 57632,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_FIND = 57636,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_REPEAT = 57640,
  ID_EDIT_REPLACE = 57641,
  ID_EDIT_SELECT_ALL = 57642,
  ID_EDIT_UNDO = 57643,
  ID_EDIT_REDO = 57644,
};

// One entry of the control's context menu (id 0: a separator).
struct CodeMenuEntry {
  int id;
  const char* text;
};
// The 19 entries in their order, "策略信息" first.
const std::vector<CodeMenuEntry>& CScintillaCtrl_MenuEntries();

class CScintillaCtrl : public QsciScintilla, public CodeBuffer {
 public:
  CScintillaCtrl(const CodeViewShared& shared, QWidget* parent = nullptr);
  ~CScintillaCtrl() override;

  // Where the commands the view answers go (line comment, block comment,
  // their removal, format, user code, and the edit keys).
  void SetViewCommands(std::function<void(int id)> view) { m_view = std::move(view); }
  // The control's command map and its routing; true when the id is one of them.
  bool OnCommand(int id);

  TypingAssist& Assist() { return m_assist; }
  // The selected text ("" when nothing is selected).
  std::string GetSelText() const;
  // The line's text with its line end.
  std::string GetLine(int line) const;
  // The "fold" property on.
  void EnableFolding();
  // The context menu while it is shown (null otherwise).
  QMenu* ContextMenu() const { return m_menu; }
  // The word of the last hover tip shown ("" none).
  const std::string& HoverWord() const { return m_hoverWord; }

  // CodeBuffer
  int Length() const override;
  int CharAt(int pos) const override;
  std::string TextRange(int start, int end) const override;
  std::string Text() const override;
  int LineCount() const override;
  int LineFromPosition(int pos) const override;
  int PositionFromLine(int line) const override;
  int LineEndPosition(int line) const override;
  int LineIndentation(int line) const override;
  int LineIndentPosition(int line) const override;
  int Column(int pos) const override;
  std::string Eol() const override;
  int CurrentPos() const override;
  int Anchor() const override;
  void SetSel(int anchor, int caret) override;
  void GotoPos(int pos) override;
  void ReplaceSel(const std::string& text) override;
  void InsertText(int pos, const std::string& text) override;
  void DeleteRange(int pos, int length) override;
  void ReplaceRange(int start, int end, const std::string& text) override;
  // The text; new lines end as its first line does ("\r\n" or "\n").
  void SetText(const std::string& text) override;
  void SetLineIndentation(int line, int indentation) override;
  void BeginUndoAction() override;
  void EndUndoAction() override;
  void CallTipShow(int pos, const std::string& text) override;
  void CallTipCancel() override;
  bool CallTipActive() const override;
  void CallTipSetHighlight(int start, int end) override;
  void AutoCShow(int entered, const std::string& words) override;
  void AutoCCancel() override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // A mouse's menu request sent to the control itself (a drive, an
  // accessibility tool) opens the menu as one at its viewport does.
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void OnModified(int position, int type, int length);
  void ShowHoverTip(const QPoint& at);

  const CodeViewShared& m_shared;
  TypingAssist m_assist;
  std::function<void(int)> m_view;
  QPointer<QMenu> m_menu;
  std::string m_hoverWord;
};
