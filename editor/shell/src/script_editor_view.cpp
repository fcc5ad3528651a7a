// The code view (see script_editor_view.h).
#include "editor/shell/script_editor_view.h"

#include <Qsci/qscilexercpp.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLineEdit>
#include <QVBoxLayout>

#include <chrono>

#include "documents/code_commands.h"
#include "editor/shell/code_dialogs.h"
#include "foundation/log.h"
#include "ui/prompt.h"

namespace {

using Base = QsciScintillaBase;

// Fills a widget with the code control and gives it its keywords, colours, margins and commands.
// The constructor connects the control's notifications and then runs OnInitialUpdate, whose steps
// depend on their order; ApplyWordLists brings the keywords later when there were none at that
// time. Commands from the control's keys and menu come to OnCommand. Searches go through FindNext
// and ReplaceAll, which both leave their request in m_lastFind for the repeat command, while the
// wrap, hint and line-copy switches are kept in m_shared.
constexpr int kStyleDefault = 32;     // STYLE_DEFAULT
constexpr int kStyleLineNumber = 33;  // STYLE_LINENUMBER

// The formula language coloured by the C++ lexer: its keyword sets are the
// view's two keyword texts, its colours and face the view's, so the widget's
// own refreshes from the lexer keep them.
class CScriptLexer : public QsciLexerCPP {
 public:
  explicit CScriptLexer(QObject* parent) : QsciLexerCPP(parent) {}
  // The texts are kept as members because keywords hands out pointers into them; a new call makes
  // the old pointers invalid.
  void SetKeywords(std::string text0, std::string text1) {
    m_text0 = std::move(text0);
    m_text1 = std::move(text1);
  }
  const char* keywords(int set) const override {
    // QScintilla numbers the keyword sets from 1 and the component from 0, so set 1 here is set 0
    // in SetKeywords.
    if (set == 1) return m_text0.c_str();
    if (set == 2) return m_text1.c_str();
    return nullptr;
  }
  // Null leaves the word characters to the default.
  const char* wordCharacters() const override { return nullptr; }
  // These are the colours that OnInitialUpdate sets. A change must be made in both places, or a
  // refresh from the lexer would bring the old colour back.
  QColor defaultColor(int style) const override {
    switch (style) {
      case 1: case 2: case 3: case 15: return QColor(0, 150, 0);
      case 4: return QColor(160, 0, 0);
      case 5: return QColor(0, 0, 255);
      case 16: return QColor(125, 0, 0);
      case 6: return QColor(0, 139, 139);
      case 9: return QColor(150, 0, 0);
      case 10: return QColor(192, 0, 192);
      default: return QColor(0, 0, 0);
    }
  }
  QColor defaultPaper(int) const override { return QColor(255, 255, 255); }
  QFont defaultFont(int) const override {
    QFont f(QString::fromStdString(CodeView_FontFace()));
    // The same size as the default style gets in OnInitialUpdate.
    f.setPointSize(11);
    return f;
  }

 private:
  std::string m_text0, m_text1;
};

}  // namespace

// Falls back to the system's fixed-width font, so columns still line up without Consolas. It asks
// Qt's font database, so the application object must exist first.
std::string CodeView_FontFace() {
  if (QFontDatabase::hasFamily("Consolas")) return "consolas";
  return QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString();
}

CScriptEditorDemoView::CScriptEditorDemoView(CodeViewShared& shared, CodeViewServices services, QWidget* parent)
    : QWidget(parent), m_shared(shared), m_services(std::move(services)), m_ctrl(new CScintillaCtrl(shared, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_ctrl);
  // Focus given to the view lands in the control, so typing works at once.
  setFocusProxy(m_ctrl);
  m_ctrl->SetViewCommands([this](int id) { OnCommand(id); });
  connect(m_ctrl, &Base::SCN_UPDATEUI, this, [this](int) { OnUpdateUI(); });
  // The chosen word is copied here, before the component inserts it, because OnAutoCCompleted
  // needs it after the insertion.
  connect(m_ctrl, qOverload<const char*, int, int, int>(&Base::SCN_AUTOCSELECTION), this,
          [this](const char* text, int, int, int) { m_strAutoCompWord = text ? text : ""; });
  connect(m_ctrl, &Base::SCN_AUTOCCOMPLETED, this, [this](const char*, int, int, int) { OnAutoCCompleted(); });
  connect(m_ctrl, &Base::SCN_MARGINCLICK, this, [this](int position, int, int margin) {
    // Margin 2 is the fold margin; a click in it opens or closes the fold of the line that was
    // hit.
    if (margin == 2) m_ctrl->SendScintilla(Base::SCI_TOGGLEFOLD, m_ctrl->LineFromPosition(position));
  });
  // The lists may still be null here; the view then works without keywords until ApplyWordLists.
  OnInitialUpdate(KeywordLists_Get());
}

CScriptEditorDemoView::~CScriptEditorDemoView() {
  // The control outlives the view's members: its notifications stop here.
  disconnect(m_ctrl, nullptr, this, nullptr);
  // The dialog's callback holds this view, so it is closed before the view's members go.
  if (m_find) m_find->close();
}

// Gives the texts to the lexer object, for the widget's refreshes, and to the component, for
// effect now. Without lists both are empty. m_lexer must exist, and the cast holds because
// OnInitialUpdate makes it as a CScriptLexer.
void CScriptEditorDemoView::SetKeywords() {
  const std::string text0 = m_lists ? m_lists->m_sciKeywords[0] : std::string();
  const std::string text1 = m_lists ? m_lists->m_sciKeywords[1] : std::string();
  static_cast<CScriptLexer*>(m_lexer)->SetKeywords(text0, text1);
  // The cast picks the overload that takes a number and a text; a plain 0 could also be read as a
  // null pointer.
  m_ctrl->SendScintilla(Base::SCI_SETKEYWORDS, static_cast<uintptr_t>(0), text0.c_str());
  m_ctrl->SendScintilla(Base::SCI_SETKEYWORDS, static_cast<uintptr_t>(1), text1.c_str());
}

// Sets up the control from scratch. A second call keeps the lexer object and repeats the rest, and
// lists may be null.
void CScriptEditorDemoView::OnInitialUpdate(std::shared_ptr<const KeywordLists> lists) {
  const auto start = std::chrono::steady_clock::now();
  CScintillaCtrl& c = *m_ctrl;
  m_lists = std::move(lists);
  c.Assist().SetWords(m_lists, SysFunc_GetFuncList());
  // setLexer applies the lexer's own styles, so it comes before the steps below, which write over
  // them.
  if (!m_lexer) {
    m_lexer = new CScriptLexer(&c);
    c.setLexer(m_lexer);
  }
  // 1. The lexer and its two keyword texts.
  c.SendScintilla(Base::SCI_SETLEXER, Base::SCLEX_CPP);
  // The keywords belong to the lexer in use, so they follow the choice of lexer.
  SetKeywords();
  // 2. The default style, copied to every style; indentation 4.
  const std::string face = CodeView_FontFace();
  c.SendScintilla(Base::SCI_STYLESETFORE, kStyleDefault, QColor(0, 0, 0));
  c.SendScintilla(Base::SCI_STYLESETBACK, kStyleDefault, QColor(255, 255, 255));
  c.SendScintilla(Base::SCI_STYLESETSIZE, kStyleDefault, 11);
  c.SendScintilla(Base::SCI_STYLESETFONT, static_cast<uintptr_t>(kStyleDefault), face.c_str());
  // Copies the default style over the other styles. It has to come after the face, size and
  // colours above and before any style gets a colour of its own, which it would wipe out.
  c.SendScintilla(Base::SCI_STYLECLEARALL);
  c.SendScintilla(Base::SCI_SETINDENT, 4);
  // Indentation written as blanks, a tab four columns wide.
  c.SendScintilla(Base::SCI_SETUSETABS, 0);
  c.SendScintilla(Base::SCI_SETTABWIDTH, 4);
  // 3. The colours of the lexer's styles.
  const auto fore = [&c](int style, QColor colour) { c.SendScintilla(Base::SCI_STYLESETFORE, style, colour); };
  fore(0, QColor(0, 0, 0));
  for (const int style : {1, 2, 3, 15}) fore(style, QColor(0, 150, 0));
  fore(4, QColor(160, 0, 0));
  fore(5, QColor(0, 0, 255));
  fore(16, QColor(125, 0, 0));
  // Typing "ma" also finds "MA" in the completion list.
  c.SendScintilla(Base::SCI_AUTOCSETIGNORECASE, 1);
  fore(6, QColor(0, 139, 139));
  fore(9, QColor(150, 0, 0));
  fore(10, QColor(192, 0, 192));
  // 4. The caret line.
  c.SendScintilla(Base::SCI_SETCARETLINEVISIBLE, 1);
  c.SendScintilla(Base::SCI_SETCARETLINEBACK, QColor(255, 255, 173));
  // 5. Margins: 2 the folds, 1 none, 0 the line numbers.
  c.SendScintilla(Base::SCI_SETMARGINWIDTHN, 2, 16);
  // The L makes this a number beyond doubt; a plain 0 would fit the pointer overloads as well.
  c.SendScintilla(Base::SCI_SETMARGINWIDTHN, 1, 0L);
  c.SendScintilla(Base::SCI_SETMARGINTYPEN, 0, Base::SC_MARGIN_NUMBER);
  c.SendScintilla(Base::SCI_SETMARGINWIDTHN, 0, 45);
  c.SendScintilla(Base::SCI_STYLESETBACK, kStyleLineNumber, QColor(100, 100, 100));
  c.SendScintilla(Base::SCI_STYLESETFORE, kStyleLineNumber, QColor(255, 255, 255));
  // Without this no margin click is reported, and folds could not be toggled by the mouse.
  c.SendScintilla(Base::SCI_SETMARGINSENSITIVEN, 2, 1);
  c.SendScintilla(Base::SCI_SETMARGINTYPEN, 2, Base::SC_MARGIN_SYMBOL);
  // Lets just the fold markers show in this margin.
  c.SendScintilla(Base::SCI_SETMARGINMASKN, 2, static_cast<long>(Base::SC_MASK_FOLDERS));
  // 6. Folding and its markers.
  c.EnableFolding();
  // Boxes with plus or minus stand at the closed and open heads of folds, lines run along their
  // bodies and corners close them.
  const std::pair<int, int> markers[] = {
      {Base::SC_MARKNUM_FOLDEROPEN, Base::SC_MARK_BOXMINUS},
      {Base::SC_MARKNUM_FOLDER, Base::SC_MARK_BOXPLUS},
      {Base::SC_MARKNUM_FOLDERSUB, Base::SC_MARK_VLINE},
      {Base::SC_MARKNUM_FOLDERTAIL, Base::SC_MARK_LCORNER},
      {Base::SC_MARKNUM_FOLDEREND, Base::SC_MARK_BOXPLUSCONNECTED},
      {Base::SC_MARKNUM_FOLDEROPENMID, Base::SC_MARK_BOXMINUSCONNECTED},
      {Base::SC_MARKNUM_FOLDERMIDTAIL, Base::SC_MARK_TCORNER},
  };
  for (const auto& [number, symbol] : markers) {
    c.SendScintilla(Base::SCI_MARKERDEFINE, number, symbol);
    c.SendScintilla(Base::SCI_MARKERSETFORE, number, QColor(239, 239, 239));
    c.SendScintilla(Base::SCI_MARKERSETBACK, number, QColor(16, 16, 16));
  }
  // 7. The completion list, the dwell time, UTF-8.
  c.SendScintilla(Base::SCI_AUTOCSETSEPARATOR, static_cast<int>('\n'));
  // The list holds the word lists' order, then the document's words.
  c.SendScintilla(Base::SCI_AUTOCSETORDER, Base::SC_ORDER_CUSTOM);
  c.SendScintilla(Base::SCI_SETMOUSEDWELLTIME, 500);
  c.SendScintilla(Base::SCI_SETCODEPAGE, Base::SC_CP_UTF8);
  // The horizontal scroll bar as wide as the longest line shown, not a fixed 2,000 pixels.
  c.SendScintilla(Base::SCI_SETSCROLLWIDTH, 1);
  // Tracking raises the width from 1 as wider lines are drawn; without it the width would stay at
  // 1.
  c.SendScintilla(Base::SCI_SETSCROLLWIDTHTRACKING, 1);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  Log_Default("CScriptEditorDemoView::OnInitialUpdate", "\n%s 消耗时间为：%dms\n",
              "CScriptEditorDemoView::OnInitialUpdate()", static_cast<int>(ms.count()));
}

// For a view that was built before the word lists were ready. It works once: a view that has lists
// keeps them, and null is ignored.
void CScriptEditorDemoView::ApplyWordLists(std::shared_ptr<const KeywordLists> lists) {
  if (m_lists || !lists) return;
  m_lists = std::move(lists);
  m_ctrl->Assist().SetWords(m_lists, SysFunc_GetFuncList());
  SetKeywords();
  // 0 to -1 is the whole text. Text coloured before the lists came would otherwise keep its look
  // without keywords.
  m_ctrl->SendScintilla(Base::SCI_COLOURISE, 0, -1);
}

bool CScriptEditorDemoView::IsChecked(int id) const {
  switch (id) {
    // The margins have no flag of their own: a width of 0 means hidden. Wrap and hints are read
    // from the shared switches.
    case ID_VIEW_LINE_NUMBERS: return m_ctrl->SendScintilla(Base::SCI_GETMARGINWIDTHN, 0) != 0;
    case ID_VIEW_FOLD_MARGIN: return m_ctrl->SendScintilla(Base::SCI_GETMARGINWIDTHN, 2) != 0;
    case ID_WORD_WRAP: return m_shared.wordWrap;
    case ID_SYNTAX_HINT: return m_shared.syntaxHint;
    default: return false;
  }
}

// Carries out a command and returns false for an id it does not know. True does not mean that
// something changed.
bool CScriptEditorDemoView::OnCommand(int id) {
  CScintillaCtrl& c = *m_ctrl;
  switch (id) {
    case ID_EDIT_CUT:
      // With no selection the whole caret line is cut. The two flags tell the later paste how the
      // text was taken, and after a cut or a copy at most one of them is set.
      if (!c.GetSelText().empty()) {
        c.SendScintilla(Base::SCI_CUT);
        m_shared.lineCut = false;
      } else {
        c.SendScintilla(Base::SCI_LINECUT);
        m_shared.lineCut = true;
      }
      m_shared.lineCopied = false;
      return true;
    case ID_EDIT_COPY:
      if (!c.GetSelText().empty()) {
        c.SendScintilla(Base::SCI_COPY);
        m_shared.lineCopied = false;
      } else {
        c.SendScintilla(Base::SCI_LINECOPY);
        m_shared.lineCopied = true;
      }
      m_shared.lineCut = false;
      return true;
    case ID_EDIT_PASTE:
      // While the find dialog is open the clipboard's text goes into its field.
      if (m_find) {
        if (QClipboard* clipboard = QApplication::clipboard()) m_find->FindWhat()->setText(clipboard->text());
        return true;
      }
      // The flags left by cut and copy go along in m_shared, and the plain paste is handed over as
      // a function.
      CodeView_Paste(c, m_shared, [&c] { c.SendScintilla(Base::SCI_PASTE); });
      return true;
    case ID_EDIT_CLEAR: c.SendScintilla(Base::SCI_CLEAR); return true;
    case ID_EDIT_UNDO: c.SendScintilla(Base::SCI_UNDO); return true;
    case ID_EDIT_REDO: c.SendScintilla(Base::SCI_REDO); return true;
    case ID_EDIT_SELECT_ALL: c.SendScintilla(Base::SCI_SELECTALL); return true;
    case ID_EDIT_FIND: OnFind(false); return true;
    case ID_EDIT_REPLACE: OnFind(true); return true;
    case ID_EDIT_REPEAT:
      // With no search made so far there is nothing to repeat, so the dialog opens instead.
      if (m_lastFind.text.empty())
        OnFind(false);
      else
        FindNext(m_lastFind.text, m_lastFind.matchCase, m_lastFind.wholeWord, m_lastFind.up, true);
      return true;
    case ID_GOTO_LINE: OnGoToLine(); return true;
    case ID_VIEW_LINE_NUMBERS:
      // Any width but 0 counts as shown: the 45 set at the start goes to 0, and the next call
      // gives 30.
      c.SendScintilla(Base::SCI_SETMARGINWIDTHN, 0, c.SendScintilla(Base::SCI_GETMARGINWIDTHN, 0) != 0 ? 0 : 30);
      return true;
    case ID_VIEW_FOLD_MARGIN:
      c.SendScintilla(Base::SCI_SETMARGINWIDTHN, 2, c.SendScintilla(Base::SCI_GETMARGINWIDTHN, 2) != 0 ? 0 : 16);
      return true;
    case ID_LINE_COMMENT: CodeView_ToggleLineComment(c); return true;
    case ID_BLOCK_COMMENT: CodeView_BlockComment(c); return true;
    case ID_DELETE_BLOCK_COMMENT: CodeView_RemoveBlockComment(c); return true;
    case ID_FORMAT_CODE: CodeView_FormatCode(c); return true;
    case ID_ADD_USER_CODE:
      // The selection is passed on even when it is empty.
      if (m_services.addUserCode) m_services.addUserCode(c.GetSelText());
      return true;
    case ID_INDENT: c.SendScintilla(Base::SCI_TAB); return true;
    case ID_UNINDENT: c.SendScintilla(Base::SCI_BACKTAB); return true;
    case ID_WORD_WRAP:
      // The mode is chosen from the old flag, before the flag is turned: with wrap off this sets
      // SC_WRAP_WORD and the flag then becomes true.
      c.SendScintilla(Base::SCI_SETWRAPMODE, m_shared.wordWrap ? Base::SC_WRAP_NONE : Base::SC_WRAP_WORD);
      m_shared.wordWrap = !m_shared.wordWrap;
      return true;
    case ID_SYNTAX_HINT:
      m_shared.syntaxHint = !m_shared.syntaxHint;
      // A tip that is already up would otherwise stay after hints are switched off.
      if (!m_shared.syntaxHint) c.CallTipCancel();
      return true;
    default: return false;
  }
}

// Keeps a "* " before the window's title while the text has changes: "a" becomes "* a". This runs
// at every update of the control, and the test for a leading star stops the marks from piling up.
void CScriptEditorDemoView::OnUpdateUI() {
  QWidget* frame = window();
  QString caption = frame->windowTitle();
  if (m_ctrl->SendScintilla(Base::SCI_GETMODIFY) != 0 && !caption.isEmpty() && !caption.startsWith("*")) {
    caption = "* " + caption;
    frame->setWindowTitle(caption);
  }
  // With nothing left to undo, the two characters of the mark are cut off again. caption was
  // brought up to date above, so this test sees the title as it is now.
  if (m_ctrl->SendScintilla(Base::SCI_CANUNDO) == 0 && caption.startsWith("* ")) frame->setWindowTitle(caption.mid(2));
}

void CScriptEditorDemoView::OnAutoCCompleted() {
  // The templates come with the word lists, so without them the completed word stays as it is.
  if (!m_lists) return;
  CodeView_ExpandTemplate(*m_ctrl, m_strAutoCompWord, m_lists->m_autoCompModel);
}

void CScriptEditorDemoView::InsertCodeBlock(const std::string& text) { CodeView_InsertCodeBlock(*m_ctrl, text); }

// Returns true when the preview was asked for. A running evaluation refuses it with a message, and
// an evaluationRunning that is not set counts as not running.
bool CScriptEditorDemoView::OpenPreviewDialog(const std::string& name) {
  if (m_services.evaluationRunning && m_services.evaluationRunning()) {
    Prompt_MessageBox(this, "正在评测策略,请停止再重试", name, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (!m_services.openPreview) return false;
  m_services.openPreview(name);
  return true;
}

void CScriptEditorDemoView::OnGoToLine() {
  const int lines = m_ctrl->LineCount();
  if (lines <= 0) return;
  CJumpToLineDlg dialog(lines, this);
  if (dialog.exec() != QDialog::Accepted) return;
  m_ctrl->SendScintilla(Base::SCI_GOTOLINE, dialog.Value() - 1);
  m_ctrl->setFocus(Qt::OtherFocusReason);
}

// The dialog is made when there is none and otherwise switched between find and replace. Its
// buttons come back through the callback, which calls the same methods as the repeat command and
// does nothing for an empty text.
void CScriptEditorDemoView::OnFind(bool replace) {
  if (!m_find) {
    m_find = new CFindReplaceDlg(
        replace,
        [this](CFindReplaceDlg::Action action, const FindRequest& r) {
          if (r.text.empty()) return;
          switch (action) {
            case CFindReplaceDlg::Action::FindNext: FindNext(r.text, r.matchCase, r.wholeWord, r.up, true); break;
            case CFindReplaceDlg::Action::Replace: Replace(r.text, r.with, r.matchCase, r.wholeWord, r.up); break;
            case CFindReplaceDlg::Action::ReplaceAll: {
              const int n = ReplaceAll(r.text, r.with, r.matchCase, r.wholeWord);
              Prompt_MessageBox(m_find, "已替换" + std::to_string(n) + "处", "替换", MB_OK | MB_ICONINFORMATION);
              break;
            }
          }
        },
        this);
  } else {
    m_find->SetReplaceMode(replace);
  }
  // The selection, when it is one line, is what to look for.
  const std::string selected = m_ctrl->GetSelText();
  // A selection over several lines is not taken over, and the field keeps what it had.
  if (!selected.empty() && selected.find('\n') == std::string::npos)
    m_find->FindWhat()->setText(QString::fromStdString(selected));
  m_find->show();
  m_find->raise();
  m_find->FindWhat()->setFocus(Qt::OtherFocusReason);
  m_find->FindWhat()->selectAll();
}

bool CScriptEditorDemoView::FindNext(const std::string& text, bool matchCase, bool wholeWord, bool up, bool report) {
  // Stored before the search, so the repeat command has it even when nothing is found.
  m_lastFind = {text, matchCase, wholeWord, up};
  const QString expr = QString::fromStdString(text);
  bool found = false;
  if (up) {
    // Backwards from the selection's start.
    int line = 0, index = 0;
    // A match is left selected with the caret at its end, so going back from the caret could find
    // the same match again; the start of the selection avoids that.
    m_ctrl->lineIndexFromPosition(m_ctrl->SelectionStart(), &line, &index);
    found = m_ctrl->findFirst(expr, false, matchCase, wholeWord, true, false, line, index);
  } else {
    // The text is taken literally, not as a regular expression. The last two flags let the search
    // wrap round the end and go forward from the caret.
    found = m_ctrl->findFirst(expr, false, matchCase, wholeWord, true, true);
  }
  if (!found && report) {
    // The message belongs to the find dialog while there is one, so it does not come up behind it.
    QWidget* owner = m_find ? static_cast<QWidget*>(m_find) : this;
    Prompt_MessageBox(owner, "找不到\"" + text + "\"", "查找", MB_OK | MB_ICONINFORMATION);
  }
  return found;
}

// Replaces the selection when it is the wanted text and then goes to the next match. If something
// else is selected, the first call just finds a match, and the next one replaces it.
void CScriptEditorDemoView::Replace(const std::string& text, const std::string& with, bool matchCase, bool wholeWord,
                                    bool up) {
  const QString selected = QString::fromStdString(m_ctrl->GetSelText());
  const QString wanted = QString::fromStdString(text);
  if (!selected.isEmpty() && selected.compare(wanted, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
    m_ctrl->ReplaceSel(with);
  FindNext(text, matchCase, wholeWord, up, true);
}

int CScriptEditorDemoView::ReplaceAll(const std::string& text, const std::string& with, bool matchCase, bool wholeWord) {
  // Joins the replacements into one undo step, which ends when this object goes out of scope.
  CodeUndoGroup undo(*m_ctrl);
  int count = 0;
  // Starts at the top and does not wrap, so the loop comes to an end even when the new text
  // contains the old one.
  bool found = m_ctrl->findFirst(QString::fromStdString(text), false, matchCase, wholeWord, false, true, 0, 0, false);
  while (found) {
    m_ctrl->ReplaceSel(with);
    ++count;
    // The -1 values go on from the caret, which is behind the text just put in. Replacing a with
    // aa in "aa" gives "aaaa" and a count of 2.
    found = m_ctrl->findFirst(QString::fromStdString(text), false, matchCase, wholeWord, false, true, -1, -1, false);
  }
  // A later repeat searches forward, as this run did.
  m_lastFind = {text, matchCase, wholeWord, false};
  return count;
}
