// The code view's editing control (see scintilla_ctrl.h).
#include "editor/shell/scintilla_ctrl.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <vector>

#include "foundation/ui_events.h"

namespace {

using Base = QsciScintillaBase;

// The edit keys the view answers (its line-mode copy, cut and paste).
int ViewKeyCommand(const QKeyEvent& key) {
  // Other modifier bits, such as the keypad's, are masked off so that they don't spoil the
  // comparisons. Those are exact: Ctrl+Shift+C matches neither group and gives 0.
  const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (mods == Qt::ControlModifier) {
    if (key.key() == Qt::Key_C || key.key() == Qt::Key_Insert) return ID_EDIT_COPY;
    if (key.key() == Qt::Key_X) return ID_EDIT_CUT;
    if (key.key() == Qt::Key_V) return ID_EDIT_PASTE;
  }
  if (mods == Qt::ShiftModifier) {
    if (key.key() == Qt::Key_Delete) return ID_EDIT_CUT;
    if (key.key() == Qt::Key_Insert) return ID_EDIT_PASTE;
  }
  // With 0 the key goes on to the widget's own handling in keyPressEvent.
  return 0;
}

}  // namespace

const std::vector<CodeMenuEntry>& CScintillaCtrl_MenuEntries() {
  // Built at the first call and kept until the program ends, so the reference stays good. An id of
  // 0 makes a separator; in a text, & marks the access key and the tab starts the shortcut column.
  static const std::vector<CodeMenuEntry> entries{
      {ID_SCRIPT_INFO, "策略信息"},
      {ID_EDIT_UNDO, "撤销(&U)\tCtrl+Z"},
      {ID_EDIT_REDO, "重做(&R)\tCtrl+Y"},
      {0, ""},
      {ID_EDIT_CUT, "剪切(&X)\tCtrl+X"},
      {ID_EDIT_COPY, "复制(&C)\tCtrl+C"},
      {ID_EDIT_PASTE, "粘贴(&P)\tCtrl+V"},
      {ID_EDIT_CLEAR, "删除(&D)\t"},
      {0, ""},
      {ID_EDIT_SELECT_ALL, "选择所有(&A)\tCtrl+A"},
      {0, ""},
      {ID_FORMAT_CODE, "格式化代码"},
      {0, ""},
      {ID_INDENT, "增加缩进\t选中+Tab"},
      {ID_UNINDENT, "减少缩进\t选中+Shift+Tab"},
      {ID_LINE_COMMENT, "行注释/删除行注释\tCtrl+E"},
      {ID_BLOCK_COMMENT, "块注释"},
      {ID_DELETE_BLOCK_COMMENT, "删除块注释"},
      {ID_ADD_USER_CODE, "添加到用户代码"},
  };
  return entries;
}

CScintillaCtrl::CScintillaCtrl(const CodeViewShared& shared, QWidget* parent)
    : QsciScintilla(parent), m_shared(shared), m_assist(*this, shared) {
  // With this code page the buffer holds UTF-8, so std::string text goes in and out unconverted.
  // Positions count bytes: a common Chinese character moves them by three.
  SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
  // The typing rules are ours: none of the widget's own helpers.
  setAutoCompletionSource(AcsNone);
  setCallTipsStyle(CallTipsNone);
  setAutoIndent(false);
  setBraceMatching(NoBraceMatch);
  // Without tracking, Qt reports mouse moves just while a button is held, and no hover tip would
  // come up.
  viewport()->setMouseTracking(true);
  connect(this, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) {
    m_assist.OnCharAdded(static_cast<char32_t>(static_cast<unsigned>(ch)));
  });
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
            OnModified(position, type, length);
          });
}

CScintillaCtrl::~CScintillaCtrl() {
  // The component goes after the assistant: nothing of it reaches the assistant any more.
  disconnect(this, nullptr, this, nullptr);
}

// type is a set of bits. The "before" notices come while the old text is still there and the
// "after" ones once it has changed, so the word store sees both sides of a change. The last test
// compares the whole value, so a deletion made by undo or redo, which carries other flags, is not
// taken for the user's.
void CScintillaCtrl::OnModified(int position, int type, int length) {
  DocumentWords& words = m_assist.Words();
  if (type & SC_MOD_BEFOREINSERT) words.BeforeInsert(*this, position);
  if (type & SC_MOD_BEFOREDELETE) words.BeforeDelete(*this, position, length);
  if (type & SC_MOD_INSERTTEXT) words.AfterInsert(*this, position, length);
  if (type & SC_MOD_DELETETEXT) words.AfterDelete(*this, position);
  // Text the user deleted consumes the last character.
  if (type == (SC_MOD_DELETETEXT | SC_PERFORMED_USER) || type == (SC_MOD_DELETETEXT | SC_PERFORMED_USER | SC_STARTACTION))
    m_assist.OnUserDeletion();
}

// Plain edits go straight to the component, while comments, formatting and user code are passed to
// the view. True means the id is known, even when there was nothing to undo or no view is set.
bool CScintillaCtrl::OnCommand(int id) {
  switch (id) {
    case ID_EDIT_UNDO:
      if (SendScintilla(SCI_CANUNDO) != 0) SendScintilla(SCI_UNDO);
      return true;
    case ID_EDIT_REDO: SendScintilla(SCI_REDO); return true;
    // Cut, copy and paste are the component's plain ones here. The line mode is reached by the
    // keys, which keyPressEvent sends to the view.
    case ID_EDIT_CUT: SendScintilla(SCI_CUT); return true;
    case ID_EDIT_COPY: SendScintilla(SCI_COPY); return true;
    case ID_EDIT_PASTE: SendScintilla(SCI_PASTE); return true;
    case ID_EDIT_CLEAR: SendScintilla(SCI_CLEAR); return true;
    case ID_EDIT_SELECT_ALL: SendScintilla(SCI_SELECTALL); return true;
    case ID_LINE_COMMENT:
    case ID_BLOCK_COMMENT:
    case ID_DELETE_BLOCK_COMMENT:
    case ID_ADD_USER_CODE:
    case ID_FORMAT_CODE:
      if (m_view) m_view(id);
      return true;
    // With several lines selected this indents them; otherwise it puts in a tab or the blanks that
    // stand for one.
    case ID_INDENT: SendScintilla(SCI_TAB); return true;
    case ID_UNINDENT: SendScintilla(SCI_BACKTAB); return true;
    case ID_SCRIPT_INFO: UiEvent_Emit("show_script_info"); return true;
    default: return false;
  }
}

bool CScintillaCtrl::event(QEvent* event) {
  if (event->type() == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse) {
    // A mouse request is handed over directly and does not go through the base class's event
    // handling.
    contextMenuEvent(static_cast<QContextMenuEvent*>(event));
    return true;
  }
  return QsciScintilla::event(event);
}

void CScintillaCtrl::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // Only a point inside the control opens the menu; a request from the
  // keyboard names none.
  if (event->reason() == QContextMenuEvent::Keyboard || !rect().contains(mapFromGlobal(event->globalPos()))) return;
  // At most one menu is up: the old one is closed, and so deleted, before the next is made.
  if (m_menu) m_menu->close();
  auto* menu = new QMenu(this);
  menu->setObjectName("codeViewMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const CodeMenuEntry& entry : CScintillaCtrl_MenuEntries()) {
    if (entry.id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(entry.text));
    // The id travels with the action, so one handler serves all entries.
    action->setData(entry.id);
  }
  connect(menu, &QMenu::triggered, this, [this](QAction* action) { OnCommand(action->data().toInt()); });
  // deleteLater waits for the event loop. That matters because QMenu hides before it emits
  // triggered, and the action must still exist at that point.
  connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  m_menu = menu;
  menu->popup(event->globalPos());
}

void CScintillaCtrl::keyPressEvent(QKeyEvent* event) {
  // These keys go to the view, which can take the whole line when nothing is selected. While no
  // view is set, the component answers them itself.
  if (const int id = ViewKeyCommand(*event); id != 0 && m_view) {
    event->accept();
    m_view(id);
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

void CScintillaCtrl::mouseMoveEvent(QMouseEvent* event) {
  // The component's own handling always runs (selecting by dragging).
  QsciScintilla::mouseMoveEvent(event);
  if (m_shared.syntaxHint) ShowHoverTip(event->position().toPoint());
}

// Shows, keeps or takes away the tip for the word under the mouse. m_hoverWord remembers whose tip
// was shown last, so small moves within a word do not show it anew; CallTipActive is asked as well
// because the tip may have been closed in the meantime.
void CScintillaCtrl::ShowHoverTip(const QPoint& at) {
  if (SendScintilla(SCI_GETLINECOUNT) <= 0) return;
  // Scintilla answers with the nearest position, even for a point beside the text.
  const int pos = static_cast<int>(SendScintilla(SCI_POSITIONFROMPOINT, at.x(), at.y()));
  if (pos < 0 || LineFromPosition(pos) >= LineCount()) return;
  const std::string word = GetWordAt(*this, pos);
  // Over blanks the tip stays as it is.
  if (word.empty()) return;
  const std::string tip = m_assist.HoverTip(word);
  // A word without a tip removes the one showing. The remembered word is cleared too, so that
  // going back to it shows its tip again.
  if (tip.empty()) {
    CallTipCancel();
    m_hoverWord.clear();
    return;
  }
  // The same word again: the tip already shows.
  if (word == m_hoverWord && CallTipActive()) return;
  SendScintilla(SCI_CALLTIPSETBACK, QColor(248, 248, 248));
  SendScintilla(SCI_CALLTIPSETFORE, QColor(80, 120, 180));
  CallTipShow(pos, tip);
  m_hoverWord = word;
}

// The two positions are in text order whichever way the user selected. With no selection they are
// equal and the result is empty.
std::string CScintillaCtrl::GetSelText() const {
  return TextRange(static_cast<int>(SendScintilla(SCI_GETSELECTIONSTART)),
                   static_cast<int>(SendScintilla(SCI_GETSELECTIONEND)));
}

// SCI_LINELENGTH counts the line end characters, so the text comes with its line end, which the
// last line does not have.
std::string CScintillaCtrl::GetLine(int line) const {
  return TextRange(PositionFromLine(line), PositionFromLine(line) + static_cast<int>(SendScintilla(SCI_LINELENGTH, line)));
}

// With this property set, the lexer works out the fold levels; without them the fold margin would
// have nothing to show.
void CScintillaCtrl::EnableFolding() { SendScintilla(SCI_SETPROPERTY, "fold", "1"); }

// ---- CodeBuffer ----

int CScintillaCtrl::Length() const { return static_cast<int>(SendScintilla(SCI_GETLENGTH)); }

// A position outside the text gives 0. The mask undoes the sign of a char: a UTF-8 byte 0xE4 that
// arrives as -28 becomes 228.
int CScintillaCtrl::CharAt(int pos) const {
  if (pos < 0 || pos >= Length()) return 0;
  return static_cast<int>(SendScintilla(SCI_GETCHARAT, pos)) & 0xFF;
}

// Both ends are brought into the text and end is raised to start at least, so a reversed range is
// empty: 5 to 3 becomes 5 to 5.
std::string CScintillaCtrl::TextRange(int start, int end) const {
  const int length = Length();
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  if (start == end) return {};
  const QByteArray bytes = this->bytes(start, end);
  // bytes() ends with the component's terminating zero.
  return std::string(bytes.constData(), static_cast<std::size_t>(end - start));
}

std::string CScintillaCtrl::Text() const { return TextRange(0, Length()); }

int CScintillaCtrl::LineCount() const { return static_cast<int>(SendScintilla(SCI_GETLINECOUNT)); }

// A negative position counts as the start of the text.
int CScintillaCtrl::LineFromPosition(int pos) const {
  return static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, std::max(pos, 0)));
}

// A line past the last gives the end of the text, so the start of "the next line" can close a
// range even on the last line.
int CScintillaCtrl::PositionFromLine(int line) const {
  if (line >= LineCount()) return Length();
  return static_cast<int>(SendScintilla(SCI_POSITIONFROMLINE, std::max(line, 0)));
}

// This is the position before the line end characters. The upper limit is never below 0, as a
// Scintilla document has one line even when it is empty.
int CScintillaCtrl::LineEndPosition(int line) const {
  return static_cast<int>(SendScintilla(SCI_GETLINEENDPOSITION, std::clamp(line, 0, LineCount() - 1)));
}

// Measured in columns, so a tab counts by its width.
int CScintillaCtrl::LineIndentation(int line) const {
  return static_cast<int>(SendScintilla(SCI_GETLINEINDENTATION, std::max(line, 0)));
}

// The position of the first character after the indentation.
int CScintillaCtrl::LineIndentPosition(int line) const {
  return static_cast<int>(SendScintilla(SCI_GETLINEINDENTPOSITION, std::max(line, 0)));
}

// Tabs count by their width here, so the column can differ from the distance in bytes to the
// line's start.
int CScintillaCtrl::Column(int pos) const { return static_cast<int>(SendScintilla(SCI_GETCOLUMN, std::max(pos, 0))); }

// The line end that new lines get; SetText chooses the mode.
std::string CScintillaCtrl::Eol() const {
  switch (SendScintilla(SCI_GETEOLMODE)) {
    case SC_EOL_CRLF: return "\r\n";
    case SC_EOL_CR: return "\r";
    default: return "\n";
  }
}

int CScintillaCtrl::CurrentPos() const { return static_cast<int>(SendScintilla(SCI_GETCURRENTPOS)); }

int CScintillaCtrl::Anchor() const { return static_cast<int>(SendScintilla(SCI_GETANCHOR)); }

// A caret before the anchor makes a backward selection. Scintilla also scrolls the caret into
// view.
void CScintillaCtrl::SetSel(int anchor, int caret) { SendScintilla(SCI_SETSEL, anchor, caret); }

void CScintillaCtrl::GotoPos(int pos) { SendScintilla(SCI_GOTOPOS, std::clamp(pos, 0, Length())); }

// With nothing selected the text goes in at the caret. It is passed as a C string, so it ends at
// the first zero byte.
void CScintillaCtrl::ReplaceSel(const std::string& text) {
  SendScintilla(SCI_REPLACESEL, static_cast<uintptr_t>(0), text.c_str());
}

// Leaves the selected text in place, unlike ReplaceSel; a caret behind the insertion moves along
// with its text.
void CScintillaCtrl::InsertText(int pos, const std::string& text) {
  SendScintilla(SCI_INSERTTEXT, static_cast<uintptr_t>(std::clamp(pos, 0, Length())), text.c_str());
}

// The range is passed on unclamped, so the caller must keep it inside the text.
void CScintillaCtrl::DeleteRange(int pos, int length) { SendScintilla(SCI_DELETERANGE, pos, length); }

// Works through Scintilla's target, so the text need not be selected first. Both ends must be set
// before the replacement, and they are not clamped here.
void CScintillaCtrl::ReplaceRange(int start, int end, const std::string& text) {
  SendScintilla(SCI_SETTARGETSTART, start);
  SendScintilla(SCI_SETTARGETEND, end);
  SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(text.size()), text.c_str());
}

void CScintillaCtrl::SetText(const std::string& text) {
  // New lines end as the text's first line does.
  const std::size_t lf = text.find('\n');
  // A text without a line feed leaves the mode as it was. In "a\r\nb" the line feed is at 2 with a
  // carriage return before it, so CRLF is chosen; lf > 0 guards a text that begins with the line
  // feed.
  if (lf != std::string::npos) SendScintilla(SCI_SETEOLMODE, lf > 0 && text[lf - 1] == '\r' ? SC_EOL_CRLF : SC_EOL_LF);
  SendScintilla(SCI_SETTEXT, static_cast<uintptr_t>(0), text.c_str());
}

void CScintillaCtrl::SetLineIndentation(int line, int indentation) {
  // A caller may subtract a step from a small indentation; what falls below 0 becomes 0.
  SendScintilla(SCI_SETLINEINDENTATION, line, std::max(indentation, 0));
}

// Each call needs its EndUndoAction, or later edits would join the same undo step. Pairs may be
// nested.
void CScintillaCtrl::BeginUndoAction() { SendScintilla(SCI_BEGINUNDOACTION); }

void CScintillaCtrl::EndUndoAction() { SendScintilla(SCI_ENDUNDOACTION); }

void CScintillaCtrl::CallTipShow(int pos, const std::string& text) {
  SendScintilla(SCI_CALLTIPSHOW, static_cast<uintptr_t>(pos), text.c_str());
}

void CScintillaCtrl::CallTipCancel() { SendScintilla(SCI_CALLTIPCANCEL); }

bool CScintillaCtrl::CallTipActive() const { return SendScintilla(SCI_CALLTIPACTIVE) != 0; }

// Start and end are byte offsets in the tip's text, not positions in the document.
void CScintillaCtrl::CallTipSetHighlight(int start, int end) { SendScintilla(SCI_CALLTIPSETHLT, start, end); }

// entered is the number of bytes of the word already typed before the caret. The words are divided
// by the separator, which the view sets to a line feed.
void CScintillaCtrl::AutoCShow(int entered, const std::string& words) {
  SendScintilla(SCI_AUTOCSHOW, static_cast<uintptr_t>(entered), words.c_str());
}

void CScintillaCtrl::AutoCCancel() { SendScintilla(SCI_AUTOCCANCEL); }
