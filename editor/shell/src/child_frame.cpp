// A strategy's tab (see child_frame.h).
#include "editor/shell/child_frame.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "documents/formula_store.h"
#include "editor/shell/editor_events.h"
#include "editor/shell/import_registry.h"
#include "editor/shell/opened_files.h"
#include "editor/shell/output_wnd.h"
#include "foundation/log.h"
#include "foundation/ui_events.h"
#include "ui/prompt.h"

// The frame has to be subscribed before it is first activated, and the lambda reduces each state
// report to the WindowActive bit alone.
CChildFrame::CChildFrame(const ChildFrameSite& site, QWidget* parent) : QMdiSubWindow(parent), m_site(site) {
  // Qt reports some changes twice and with an old state that is not the
  // last one reported: the frame keeps its own.
  connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
    const bool active = now.testFlag(Qt::WindowActive);
    // A report that leaves the active bit unchanged, such as a maximize, ends here, so
    // OnMDIActivate runs once for a real change.
    if (active == m_active) return;
    m_active = active;
    OnMDIActivate(active);
  });
}

CChildFrame::~CChildFrame() {
  // The subclass is gone: the base window's last state changes reach nobody.
  disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
}

void CChildFrame::CloseAsked() {
  // Must be set before close(), which delivers the close event at once: closeEvent then skips the
  // save prompt, the opened-file entry and the shared panes.
  m_exiting = true;
  close();
}

// True lets the close go on. Cancel, or a save for which SaveDocument returns false, keeps the tab
// open.
bool CChildFrame::OnCloseDocument() {
  if (!IsDocumentModified()) return true;
  switch (Prompt_MessageBox(this, "是否保存更改?", DocumentTitle(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return SaveDocument();
    case IDNO: return true;
    default: return false;
  }
}

void CChildFrame::OnMDIActivate(bool active) {
  if (!active || m_closed || !HasDocument()) return;
  if (m_site.imports) m_site.imports->ImportInfo_SetActivePolicyName(DocumentTitle());
  UiEvent_Emit(kEventUpdateScriptInfo);
}

bool CChildFrame::IsLastFrame() const {
  const QMdiArea* area = mdiArea();
  // A frame outside an MDI area has no siblings to look for, so it counts as the last.
  if (!area) return true;
  for (QMdiSubWindow* window : area->subWindowList()) {
    const auto* frame = dynamic_cast<const CChildFrame*>(window);
    // A closed frame can still be in the area's list, so it is left out by its flag.
    if (frame && frame != this && !frame->IsClosed()) return false;
  }
  return true;
}

void CChildFrame::ResetSharedPanes() {
  if (m_site.hidePolicyInfo) m_site.hidePolicyInfo();
  if (m_site.output) m_site.output->Clear();
  if (m_site.store) m_site.store->Script_ClearCurrentScriptInfo();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  if (!m_closed && !m_exiting) {
    if (!HasDocument() || !OnCloseDocument()) {
      event->ignore();
      return;
    }
    // Taken once, after the prompt, so the opened-file list and the log use the title as it stands
    // after a save.
    const std::string title = DocumentTitle();
    if (m_site.store) COpenedFileJson(m_site.store->UserId()).RemoveOpenedFile(title);
    if (IsLastFrame()) ResetSharedPanes();
    Log_Default("CChildFrame::OnClose", "关闭策略 %s\n", title.c_str());
  }
  // Set before the base class closes the window: activation changes during the close then stop in
  // OnMDIActivate, and a second close event does not prompt again.
  m_closed = true;
  QMdiSubWindow::closeEvent(event);
}
