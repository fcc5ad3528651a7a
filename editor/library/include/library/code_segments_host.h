// CodeSegmentsHost: the main frame's part of the code library, one per frame:
// its one snippet dialog (made on first use, hidden, kept for the frame's
// life), the snippet services the pane and the commands call, and the
// queueing of the server tasks on the editor's pool.
//
// - ShowCodeSegmentsDlg (add mode) and EditCodeSegment (modify mode, the
//   title fixed) run the dialog modally, centred on its owner: 1 after a
//   save, 2 after cancel. Every save raises "update_user_func".
// - GetCodeSegment: the dialog's current snippet (empty before the first show).
// - DeleteCodeSegment: the title out of the store (the pane rebuilds itself).
// Window thread; the tasks run on the pool's worker with their own copies.
#pragma once

#include <QPointer>

#include <memory>
#include <string>

#include "library/code_segments_dlg.h"
#include "library/code_sync.h"

class QWidget;
class worker_pool_t;

class CodeSegmentsHost {
 public:
  CodeSegmentsHost(CodeSegmentsManager& store, worker_pool_t& pool, std::shared_ptr<CodeSyncService> sync);
  ~CodeSegmentsHost();
  CodeSegmentsHost(const CodeSegmentsHost&) = delete;
  CodeSegmentsHost& operator=(const CodeSegmentsHost&) = delete;

  // The window the dialog belongs to (the main frame).
  void SetOwner(QWidget* owner) { m_owner = owner; }

  CDlgCodeSegments& EnsureCodeSegmentsDlg();
  int ShowCodeSegmentsDlg(const CodeSegment& segment);
  int EditCodeSegment(const CodeSegment& segment);
  CodeSegment GetCodeSegment() const;
  int DeleteCodeSegment(const CodeSegment& segment);
  // The dialog while it exists (tests, the drive).
  CDlgCodeSegments* Dialog() const { return m_dialog; }

  bool QueueServerAdd(const CodeSegment& segment);
  bool QueueServerUpdate(const CodeSegment& segment);
  bool QueueServerDelete(const CodeSegment& segment);
  // 同步代码片段 (command 32901) and the start's common-code refresh.
  bool UserCode_QueueSync();
  bool QueueFetchCommonCode();

  CodeSegmentsManager& Store() { return m_store; }
  std::string CommonCodeCachePath() const { return m_sync->CommonCodeCachePath(); }

 private:
  int Run(const CodeSegment& segment, bool modify);

  CodeSegmentsManager& m_store;
  worker_pool_t& m_pool;
  std::shared_ptr<CodeSyncService> m_sync;
  QPointer<QWidget> m_owner;
  QPointer<CDlgCodeSegments> m_dialog;
  std::unique_ptr<CDlgCodeSegments> m_ownedDialog;  // when it has no owner to go with
};
