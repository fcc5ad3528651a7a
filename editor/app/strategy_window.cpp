// A strategy's tab: the code view and the document (see strategy_window.h).
#include "strategy_window.h"

#include <Qsci/qsciscintilla.h>

#include <QFont>

#include "ui/prompt.h"

CStrategyWindow::CStrategyWindow(FormulaStore& store, StrategyDocumentHost& host, const ChildFrameSite& site,
                                 QWidget* parent)
    : CChildFrame(site, parent), m_view(new QsciScintilla(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  m_view->setObjectName("codeView");
  m_view->setUtf8(true);
  m_view->setMarginType(0, QsciScintilla::NumberMargin);
  m_view->setMarginWidth(0, "00000");
  m_view->setTabWidth(4);
  m_view->setCaretLineVisible(true);
  m_view->setCaretLineBackgroundColor(QColor(0xf0, 0xf5, 0xff));
  setWidget(m_view);
  m_document = std::make_unique<StrategyDocument>(store, static_cast<StrategyView&>(*this),
                                                  static_cast<StrategyPrompts&>(*this), host);
  connect(m_view, &QsciScintilla::modificationChanged, this, [this](bool changed) {
    if (changed) m_document->SetModified(true);
    setWindowModified(m_document->IsModified());
  });
}

CStrategyWindow::~CStrategyWindow() = default;

bool CStrategyWindow::Open(const std::string& name) {
  if (!m_document->OnOpenDocument(name)) return false;
  setWindowTitle(QString::fromStdString(m_document->Title()) + "[*]");
  m_view->setModified(false);
  setWindowModified(false);
  return true;
}

bool CStrategyWindow::Save() {
  m_document->SaveScriptFile();
  SyncModified();
  return !m_document->IsModified();
}

void CStrategyWindow::SyncModified() {
  if (!m_document->IsModified()) m_view->setModified(false);
  setWindowModified(m_document->IsModified());
}

int CStrategyWindow::LineCount() const { return m_view->lines(); }

void CStrategyWindow::GoToLine(int line) {
  m_view->setCursorPosition(line - 1, 0);
  m_view->ensureLineVisible(line - 1);
}

bool CStrategyWindow::OnCloseDocument() {
  // The document asks (captioned with the strategy's name) and saves.
  if (m_document->OnCloseDocument()) return true;
  SyncModified();
  return false;
}

void CStrategyWindow::SetText(const std::string& text) { m_view->setText(QString::fromStdString(text)); }

std::size_t CStrategyWindow::GetLength() { return static_cast<std::size_t>(m_view->length()); }

std::string CStrategyWindow::GetText() { return m_view->text().toStdString(); }

void CStrategyWindow::EmptyUndoBuffer() {
  m_view->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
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
