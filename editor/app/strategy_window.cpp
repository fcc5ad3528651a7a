// A strategy's tab: the code view and the document (see strategy_window.h).
#include "strategy_window.h"

#include <Qsci/qsciscintilla.h>

#include "ui/prompt.h"

CStrategyWindow::CStrategyWindow(FormulaStore& store, StrategyDocumentHost& host, const ChildFrameSite& site,
                                 CodeViewShared& shared, CodeViewServices services, QWidget* parent)
    : CChildFrame(site, parent), m_view(new CScriptEditorDemoView(shared, std::move(services), this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  m_view->Ctrl().setObjectName("codeView");
  setWidget(m_view);
  m_document = std::make_unique<StrategyDocument>(store, static_cast<StrategyView&>(*this),
                                                  static_cast<StrategyPrompts&>(*this), host);
  connect(&m_view->Ctrl(), &QsciScintilla::modificationChanged, this, [this](bool changed) {
    if (changed) m_document->SetModified(true);
    setWindowModified(m_document->IsModified());
  });
}

CStrategyWindow::~CStrategyWindow() = default;

bool CStrategyWindow::Open(const std::string& name) {
  if (!m_document->OnOpenDocument(name)) return false;
  setWindowTitle(QString::fromStdString(m_document->Title()) + "[*]");
  m_view->Ctrl().setModified(false);
  setWindowModified(false);
  return true;
}

bool CStrategyWindow::Save() {
  m_document->SaveScriptFile();
  SyncModified();
  return !m_document->IsModified();
}

void CStrategyWindow::SyncModified() {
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
  SyncModified();
  return false;
}

void CStrategyWindow::SetText(const std::string& text) { m_view->Ctrl().SetText(text); }

std::size_t CStrategyWindow::GetLength() { return static_cast<std::size_t>(m_view->Ctrl().Length()); }

std::string CStrategyWindow::GetText() { return m_view->Ctrl().Text(); }

void CStrategyWindow::EmptyUndoBuffer() {
  m_view->Ctrl().SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
}

void CStrategyWindow::ShowMessage(const std::string& text) {
  Prompt_MessageBox(this, text, m_document ? m_document->Title() : std::string(), MB_OK | MB_ICONINFORMATION);
}

DocumentPrompts::Answer CStrategyWindow::AskYesNoCancel(const std::string& text) {
  // Captioned with the strategy's name: at close, the questions of several
  // strategies follow each other.
  switch (Prompt_MessageBox(this, text, m_document->Title(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return Answer::Yes;
    case IDNO: return Answer::No;
    default: return Answer::Cancel;
  }
}

std::string CStrategyWindow::AskSavePath(const std::string& defaultName, const std::string& filter) {
  FileRequest request;
  request.save = true;
  request.fileName = defaultName;
  request.filter = filter;
  return Prompt_ChooseFile(this, request).value_or("");
}

// The new-strategy and password dialogs come with their own windows; until
// then a question for them is answered "cancelled".
bool CStrategyWindow::AskNewStrategy(std::string&, int&, std::string&) { return false; }

bool CStrategyWindow::AskPassword(const std::string& name, std::string&) {
  Prompt_MessageBox(this, "策略\"" + name + "\"有查看密码,密码窗口尚未提供", name, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

bool CStrategyWindow::AskChangePassword(std::string&, std::string&) { return false; }
