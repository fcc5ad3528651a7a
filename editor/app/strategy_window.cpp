// A strategy's tab: the code view and the document (see strategy_window.h).
#include "strategy_window.h"

#include <Qsci/qsciscintilla.h>

#include <QEvent>
#include <QTimer>

#include <chrono>

#include "documents/formula_store.h"
#include "editor_start.h"
#include "foundation/log.h"
#include "editor/shell/name_dlg.h"
#include "editor/shell/password_dlgs.h"
#include "foundation/text.h"
#include "foundation/userdata.h"
#include "ui/prompt.h"

// Joins one StrategyDocument to one Scintilla code view in a tab. The window hands itself to the
// document as its view, which moves the text in and out, and as its prompts, which ask the user;
// the open, save and close work is done by the document. The modified state lives twice, in the
// editor and in the document: an edit travels from the editor to the document, a save travels back
// through SyncModified, and the title's mark follows the document.
CStrategyWindow::CStrategyWindow(FormulaStore& store, StrategyDocumentHost& host, const ChildFrameSite& site,
                                 CodeViewShared& shared, CodeViewServices services, QWidget* parent)
    : CChildFrame(site, parent),
      m_store(store),
      m_host(host),
      m_view(new CScriptEditorDemoView(shared, std::move(services), this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  m_view->Ctrl().setObjectName("codeView");
  setWidget(m_view);
  // A scroll area's paint events arrive at its viewport, so the filter sits there and not on the
  // editor itself.
  m_view->Ctrl().viewport()->installEventFilter(this);
  m_document = std::make_unique<StrategyDocument>(store, static_cast<StrategyView&>(*this),
                                                  static_cast<StrategyPrompts&>(*this), host);
  // Only a change to true reaches the document: undoing back to the editor's save point does not
  // clear the document's own flag.
  connect(&m_view->Ctrl(), &QsciScintilla::modificationChanged, this, [this](bool changed) {
    if (changed) m_document->SetModified(true);
    setWindowModified(m_document->IsModified());
  });
}

CStrategyWindow::~CStrategyWindow() = default;

bool CStrategyWindow::eventFilter(QObject* watched, QEvent* event) {
  // The length test skips paints of a still empty editor, so the time logged is that of the first
  // visible text.
  if (!m_bFirstPaintLogged && event->type() == QEvent::Paint && watched == m_view->Ctrl().viewport() &&
      m_view->Ctrl().length() > 0) {
    // Set before the timer fires, so that a second paint in between does not log again.
    m_bFirstPaintLogged = true;
    // Logged once the paint is done: Scintilla styles the lines it paints.
    QTimer::singleShot(0, this, [this] {
      const long long wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
      Log_Default("CStrategyWindow::FirstPaint", "首次着色显示 %s 启动后 %lld ms 时刻 %lld\n",
                  m_document->Title().c_str(), Editor_MsSinceExec(), wall);
    });
  }
  return CChildFrame::eventFilter(watched, event);
}

bool CStrategyWindow::Open(const std::string& name) {
  if (!m_document->OnOpenDocument(name)) return false;
  // Qt shows the modified mark at "[*]"; setWindowModified needs this placeholder in the title.
  setWindowTitle(QString::fromStdString(m_document->Title()) + "[*]");
  // Makes the loaded text the editor's save point, so the first edit raises modificationChanged.
  m_view->Ctrl().setModified(false);
  setWindowModified(false);
  return true;
}

bool CStrategyWindow::New(const std::string* text) {
  // A null text takes the document's new-strategy path; a given one, even empty, is used as the
  // new script's text.
  if (!(text ? m_document->CreateNewScript2(*text) : m_document->OnNewDocument())) return false;
  setWindowTitle(QString::fromStdString(m_document->Title()) + "[*]");
  return true;
}

bool CStrategyWindow::Save() {
  m_document->SaveScriptFile();
  SyncModified();
  // Success is read from the document's flag: a save that leaves it modified returns false.
  return !m_document->IsModified();
}

void CStrategyWindow::SyncModified() {
  // With the editor's flag left set, the next edit would raise no modificationChanged and the
  // document would not learn of it.
  if (!m_document->IsModified()) m_view->Ctrl().setModified(false);
  setWindowModified(m_document->IsModified());
}

int CStrategyWindow::LineCount() const { return m_view->Ctrl().lines(); }

void CStrategyWindow::GoToLine(int line) {
  m_view->Ctrl().setCursorPosition(line - 1, 0);
  m_view->Ctrl().ensureLineVisible(line - 1);
}

bool CStrategyWindow::OnCloseDocument() {
  // The document asks (captioned with the strategy's name) and saves.
  if (m_document->OnCloseDocument()) return true;
  // The window stays open, so the editor's flag and the title mark are matched to the document
  // again.
  SyncModified();
  return false;
}

void CStrategyWindow::SetText(const std::string& text) { m_view->Ctrl().SetText(text); }

std::size_t CStrategyWindow::GetLength() { return static_cast<std::size_t>(m_view->Ctrl().Length()); }

std::string CStrategyWindow::GetText() { return m_view->Ctrl().Text(); }

void CStrategyWindow::EmptyUndoBuffer() {
  // Undo cannot go back past this point; Scintilla also sets its save point here.
  m_view->Ctrl().SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
}

void CStrategyWindow::ShowMessage(const std::string& text) {
  // The document is still null while its own constructor runs; a message shown then has an empty
  // caption.
  Prompt_MessageBox(this, text, m_document ? m_document->Title() : std::string(), MB_OK | MB_ICONINFORMATION);
}

DocumentPrompts::Answer CStrategyWindow::AskYesNoCancel(const std::string& text) {
  // Captioned with the strategy's name: at close, the questions of several
  // strategies follow each other.
  switch (Prompt_MessageBox(this, text, m_document->Title(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return Answer::Yes;
    case IDNO: return Answer::No;
    // Closing the box counts as Cancel, not as No.
    default: return Answer::Cancel;
  }
}

std::string CStrategyWindow::AskSavePath(const std::string& defaultName, const std::string& filter) {
  FileRequest request;
  request.save = true;
  request.fileName = defaultName;
  request.filter = filter;
  // An empty path means the user cancelled.
  return Prompt_ChooseFile(this, request).value_or("");
}

bool CStrategyWindow::AskNewStrategy(std::string& name, int& kind, std::string& chartText) {
  NameDlg::Services services;
  services.userId = m_store.UserId();
  // Display names of every catalogue: a formula name (pinyin and a time) would let a shown name pass.
  services.taken = [this](const std::string& typed) {
    ScriptFuncInfo row;
    return m_store.Script_FindFuncInfo(typed, row);
  };
  services.deleteStrategy = [this](const std::string& strategy) {
    // A strategy open in a tab stays: its window would save into a container that is gone.
    if (m_host.ActivateOpenView(strategy)) {
      Prompt_MessageBox(this, "当前指标正在编辑,请先关闭指标在尝试删除", strategy, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    return Fun_DelFormula(Str_MultiByteToWide(strategy, 65001), m_store.UserId(), [this](const std::string& text) {
      Prompt_MessageBox(this, text, "提示", MB_OK | MB_ICONEXCLAMATION);
    });
  };
  NameDlg dialog(std::move(services), window());
  if (dialog.exec() != QDialog::Accepted) return false;
  name = dialog.GetScriptName();
  // The dialog's choice is an index, not the kind: 0 gives 3, 1 gives 4, anything else, such as 2,
  // gives 255.
  kind = dialog.KindChoice() == 0 ? 3 : dialog.KindChoice() == 1 ? 4 : 255;
  chartText = dialog.ChartText();
  return true;
}

bool CStrategyWindow::AskPassword(const std::string& name, std::string& typed) {
  PasswordDlg dialog(window());
  dialog.SetCaptionSuffix(name);
  // On cancel `typed` keeps its old value; the caller must go by the result.
  if (dialog.exec() != QDialog::Accepted) return false;
  typed = dialog.GetPassword();
  return true;
}

bool CStrategyWindow::AskChangePassword(std::string& oldPassword, std::string& newPassword) {
  ChangePasswordDlg dialog(window());
  dialog.SetCaption("修改密码----" + m_document->Title());
  if (dialog.exec() != QDialog::Accepted) return false;
  oldPassword = dialog.GetOldPassword();
  newPassword = dialog.GetNewPassword();
  return true;
}
