// The main frame's snippet services (see code_segments_host.h).
#include "library/code_segments_host.h"

#include <QWidget>

#include "editor/shell/editor_events.h"
#include "foundation/ui_events.h"

// Keeps one snippet dialog, built at first use and shared by adding and editing, and hands server
// work to the worker pool as tasks that hold the sync service. Local deletion runs at once on the
// caller's thread, while the queued calls return before their request is done.
CodeSegmentsHost::CodeSegmentsHost(CodeSegmentsManager& store, worker_pool_t& pool,
                                   std::shared_ptr<CodeSyncService> sync)
    : m_store(store), m_pool(pool), m_sync(std::move(sync)) {}

// Covers the dialog that belongs to an owner widget; one without an owner goes with m_ownedDialog.
CodeSegmentsHost::~CodeSegmentsHost() {
  if (m_dialog && !m_ownedDialog) delete m_dialog.data();
}

CDlgCodeSegments& CodeSegmentsHost::EnsureCodeSegmentsDlg() {
  if (!m_dialog) {
    auto dialog = std::make_unique<CDlgCodeSegments>(m_store, m_owner);
    dialog->SetWindowText("保存代码");
    dialog->SetOnSaved([] { UiEvent_Emit(kEventUpdateUserFunc); });
    dialog->hide();
    m_dialog = dialog.get();
    // Exactly one side may own the dialog. A parent widget deletes its children, so the unique_ptr
    // has to let go, or the dialog could be deleted twice.
    if (m_owner)
      dialog.release();  // goes with its owner
    else
      m_ownedDialog = std::move(dialog);
  }
  return *m_dialog;
}

// `modify` locks the title. The result is the dialog's: 1 after a save, 2 after the cancel button.
int CodeSegmentsHost::Run(const CodeSegment& segment, bool modify) {
  CDlgCodeSegments& dialog = EnsureCodeSegmentsDlg();
  dialog.SetCodeSegment(segment, modify);
  if (m_owner) {
    dialog.adjustSize();
    const QRect owner = m_owner->frameGeometry();
    // Needs the final size, hence adjustSize() first. An owner of 1000 by 800 at (100, 50) has its
    // centre at (599, 449); a 600 by 500 dialog has (299, 249), so it moves to (300, 200).
    dialog.move(owner.center() - dialog.rect().center());
  }
  return dialog.exec();
}

int CodeSegmentsHost::ShowCodeSegmentsDlg(const CodeSegment& segment) { return Run(segment, false); }

int CodeSegmentsHost::EditCodeSegment(const CodeSegment& segment) { return Run(segment, true); }

CodeSegment CodeSegmentsHost::GetCodeSegment() const { return m_dialog ? m_dialog->GetCodeSegment() : CodeSegment(); }

// Touches the local store only; the server's copy goes through QueueServerDelete().
int CodeSegmentsHost::DeleteCodeSegment(const CodeSegment& segment) {
  const int result = m_store.DeleteSegment(segment);
  m_store.GetAllSegments();
  return result;
}

bool CodeSegmentsHost::QueueServerAdd(const CodeSegment& segment) {
  return UserCode_QueueServerAdd(m_pool, m_sync, segment);
}

bool CodeSegmentsHost::QueueServerUpdate(const CodeSegment& segment) {
  return UserCode_QueueServerUpdate(m_pool, m_sync, segment);
}

bool CodeSegmentsHost::QueueServerDelete(const CodeSegment& segment) {
  return UserCode_QueueServerDelete(m_pool, m_sync, segment);
}

// The leading :: is needed: inside the class the plain name finds this member, which takes no
// arguments.
bool CodeSegmentsHost::UserCode_QueueSync() { return ::UserCode_QueueSync(m_pool, m_sync); }

bool CodeSegmentsHost::QueueFetchCommonCode() { return CodeSync_QueueFetchCommonCode(m_pool, m_sync); }
