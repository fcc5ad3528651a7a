// The main frame's strategy package commands: export, cloud upload, phone
// build, the local package import and the batch compile (see main_frame.h).
#include <QStatusBar>

#include "documents/package_export.h"
#include "editor/shell/batch_compile.h"
#include "editor/shell/package_import_command.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "main_frame.h"
#include "strategy_window.h"
#include "ui/prompt.h"

namespace {

// The frame's own message boxes for commands that belong to no strategy
// window: its questions are OK/Cancel ("提示"), OK meaning yes.
class FramePrompts : public DocumentPrompts {
 public:
  FramePrompts(QWidget* parent, std::string caption) : m_parent(parent), m_caption(std::move(caption)) {}
  void ShowMessage(const std::string& text) override {
    Prompt_MessageBox(m_parent, text, m_caption, MB_OK | MB_ICONINFORMATION);
  }
  Answer AskYesNoCancel(const std::string& text) override {
    return Prompt_MessageBox(m_parent, text, "提示", MB_OKCANCEL | MB_ICONQUESTION) == IDOK ? Answer::Yes
                                                                                           : Answer::Cancel;
  }
  std::string AskSavePath(const std::string& defaultName, const std::string& filter) override {
    FileRequest request;
    request.save = true;
    request.fileName = defaultName;
    request.filter = filter;
    return Prompt_ChooseFile(m_parent, request).value_or("");
  }

 private:
  QWidget* m_parent;
  std::string m_caption;
};

}  // namespace

void CMainFrame::OnExportPolicy(int mode) {
  if (CStrategyWindow* w = ActiveStrategy()) w->Document().ExportPolicy(mode, "", true);
}

void CMainFrame::OnUploadPolicyPackage() {
  if (CStrategyWindow* w = ActiveStrategy()) w->Document().OnUploadPolicy(WorkerFor(w));
}

void CMainFrame::OnCompilePhone() {
  RunBuild("CMainFrame::OnCompilePhone", "编译手机策略", &StrategyDocument::CompilePhone);
}

void CMainFrame::OnPolicyImport() {
  FileRequest request;
  request.title = "导入本地策略";
  request.filter = kImportFilter;
  const std::optional<std::string> chosen = Prompt_ChooseFile(this, request);
  if (!chosen) return;
  FramePrompts prompts(this, "导入本地策略");
  PolicyImport_FromLocalFile(*chosen, m_userId, prompts, [this](const std::string& name, bool build) {
    // An overwritten strategy open in a tab opens afresh with the package's
    // text (the user chose to overwrite it: its edits are not saved over it).
    if (CStrategyWindow* open = FindStrategy(name)) {
      open->Document().SetModified(false);
      open->close();
    }
    if (!OnFileOpen(name)) return;
    Log_Default("CMainFrame::OnPolicyImport", "导入策略 %s\n", name.c_str());
    // The packaged module is never used: the strategy's own source builds it.
    if (build) OnCompilePolicy();
  });
}

void CMainFrame::OnBatchCompile() {
  if (Busy()) return;
  Log_Default("CMainFrame::PreTranslateMessage", "批量编译\n");
  statusBar()->showMessage("正在批量编译...");
  FramePrompts prompts(this, "批量编译");
  BatchCompileHooks hooks;
  hooks.debugInfo = m_debugInfo;
  hooks.openFolder = [this](const std::string& folder) { OpenFolder(folder); };
  Batch_CompileAll(m_store, prompts, hooks);
  statusBar()->clearMessage();
}

void CMainFrame::OpenFolder(const std::string& path) {
  Log_Default("CMainFrame::OpenFolder", "%s\n", path.c_str());
  if (m_services.openFolder) m_services.openFolder(path);
}
