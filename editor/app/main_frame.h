// CMainFrame: the editor's main window. A tabbed document area (QMdiArea)
// of strategy windows, the menu bar with the document menu, the toolbar,
// the status bar (kind and compile state), the accelerators, the build
// output pane docked at the bottom, the tool windows function finder (函数查找,
// once the start-up worker published the function list) and strategy
// information (策略信息, 多周期指标), and the tab menu of the strategy commands. It runs F5 and the syntax
// check on the build worker (both disabled while one runs), answers the
// notices of other programs (close, raise) and the inserted code text (1144),
// and closes with a save question for every changed strategy (Cancel keeps
// the editor open). New strategies (Ctrl+N, the tab menu's 复制策略) are
// named in the new-strategy dialog and then open as any strategy does;
// 添加密码 sets, changes or clears the viewing password.
//
// The strategy windows' services (programs, the open dialog, the build log
// viewer) come from the program's composition. Window thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/strategy_document.h"
#include "editor/shell/child_frame.h"
#include "editor/shell/output_wnd.h"
#include "editor/shell/script_editor_view.h"
#include "editor/shell/system_func_wnd.h"
#include "foundation/window_message.h"
#include "library/cloud_page.h"
#include "library/code_template_dlg.h"
#include "library/fun_wnd_dlg.h"
#include "library/policy_info_dlg.h"
#include "library/user_func_wnd.h"
#include "preview/dlg_browser.h"
#include "ui/browser.h"

class CStrategyWindow;
class CloudPolicyClient;
class CloudPolicyListCache;
class EditorWorker;
class FormulaStore;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class QToolBar;

// The frame title before the user id: "Lumora-" + user.
inline constexpr const char* kFrameTitlePrefix = "Lumora-";

// One key of the accelerator table: Qt key, modifiers, command.
struct AcceleratorRow {
  int key;
  int modifiers;
  int command;
};
// The accelerator table 128 (F5 build, Ctrl+S save, ...).
const std::vector<AcceleratorRow>& MainFrame_Accelerators();
// The command of a key, 0 when the table has none.
int MainFrame_AcceleratorCommand(int key, int modifiers);
// Status pane 1's text of a document kind (0 用户函数 ... 7 已封装策略, else "").
std::string MainFrame_StatusKindText(int kind);
// A command's tool tip, which its toolbar button shows ("" for none).
std::string MainFrame_ToolTip(int id);
// The toolbar's commands in their order (0: a separator).
const std::vector<int>& MainFrame_ToolbarCommands();

class CMainFrame : public QMainWindow, public OutputTarget, public StrategyDocumentHost {
 public:
  struct Services {
    EditorWorker* worker = nullptr;  // the check and the build
    std::function<bool(const std::string& program, const std::string& argument)> startProgram;
    std::function<int(const std::string& program, const std::string& userId, const std::string& extra)> openProgram;
    std::function<void(const std::string& path)> openBuildLog;
    // The open dialog in open mode (1) or indicator-pick mode (2): the
    // display name chosen, empty when cancelled or opened by the dialog itself.
    std::function<std::string(CMainFrame& frame, int mode)> openDialog;
    // The cloud strategy service and the one list of the user's cloud strategies.
    std::shared_ptr<CloudPolicyClient> cloud;
    CloudPolicyListCache* cloudList = nullptr;
    // The opened-file list: a strategy opened.
    std::function<void(const std::string& name)> addOpenedFile;
    // The imported-indicator registry, whose active strategy follows the tabs.
    ImportIndicatorRegistry* imports = nullptr;
    // What the code views ask for (the evaluation's state, the preview, the snippets).
    CodeViewServices codeView;
    // The code library: the snippet dialog and services, the server tasks
    // (添加代码片段 32836, 同步代码片段 32901, the pane "用户代码").
    std::shared_ptr<CodeSegmentsHost> codeSegments;
    // The desktop's file manager at a folder (the phone build's and the batch's output).
    std::function<void(const std::string& folder)> openFolder;
    // The contract picker of the import page (添加合约): a contract code, nothing when cancelled.
    std::function<std::optional<std::string>(QWidget* parent)> pickContract;
    // The contract tables read, before a window that names contracts opens
    // (the template browser's 演示 chart of rbZL, named from them).
    std::function<void()> loadContracts;
    // The help web server's pages: the function help (port 2100) and the
    // tutorial (port 2200), each "http://host:port/".
    std::string funcHelpUrl;
    std::string tutorialUrl;
    // 云端策略管理 (32857): the site of the cloud strategy page and its import.
    std::function<CloudPageServices()> cloudPage;
  };

  CMainFrame(FormulaStore& store, std::string userId, Services services);
  ~CMainFrame() override;

  // Opens a strategy in a new tab (`name` empty: the open dialog picks it).
  // A name no catalogue holds: "策略\"NAME\"不存在", nothing opens.
  bool OnFileOpen(const std::string& name);
  // 57600 (Ctrl+N): the new-strategy dialog names a strategy, made from its
  // template (or with `text`, the tab menu's copy); it then opens in a new tab.
  bool OnFileNew(const std::string* text = nullptr);
  // A strategy downloaded from the cloud opens in a new tab under its title
  // (catalogued and saved as a user strategy indicator).
  bool OnOpenCloudPolicy(const std::string& title, const std::string& code);
  // 32844 (the import tab's 添加指标): the open dialog in indicator-pick mode.
  void OnAddImportIndicator();
  // The open dialog's pick mode: the import page's rows (-1 while the
  // strategy-information window was never opened, so the dialog closes with
  // the name), and a picked indicator added as a row, the list rebuilt.
  int ImportRowCount() const;
  void AddPickedImport(const std::string& name);
  // Tab command 6 and 32859 保存到云端: the strategy in front to the cloud.
  void OnUploadPolicy();
  // Tab command 7: the cloud versions of the strategy in front.
  void OnPolicyHistory();

  CStrategyWindow* ActiveStrategy() const;
  CStrategyWindow* FindStrategy(const std::string& name) const;  // letter case ignored
  std::vector<CStrategyWindow*> Strategies() const;

  void SetStatusKind(int kind);
  void SetStatusCompiled(bool compiled);
  QAction* Command(int id) const;
  void SetDebugInfo(bool on);
  bool DebugInfo() const { return m_debugInfo; }
  // A check or build runs.
  bool Busy() const { return !m_building.isNull(); }
  const std::string& UserId() const { return m_userId; }

  // The commands.
  void OnFileSave();
  void OnCheckSyntax();
  void OnCompilePolicy();
  void OnClosePolicy();
  // Deletes the active strategy; a deleted one leaves the categories that listed it.
  void OnDeletePolicy();
  // Tab command 5: a new strategy with the whole text of the active one.
  void OnCopyPolicy();
  // The tab menu at a point of the screen; nothing while a tab is dragged.
  void OnShowMDITabContextMenu(const QPoint& global, bool tabDrop);
  // 1144: its text into the active view at the caret; 0 taken, -1 no text or no view.
  std::intptr_t OnInsertCodeText(const WindowMessage& message);
  // 函数查找: shows the function finder, made on first use once the word
  // lists are published (asked before that, it comes when they are), at its
  // stored size and centred over the frame.
  void OnShowFunWnd();
  // The start-up worker published the word lists and the system functions.
  void OnWordListsPublished();
  // The function finder and its panes, null until it was first shown.
  CFunWndDlg* FunWnd() const { return m_funWnd; }
  CSystemFuncPropertiesWnd* SystemFunctionPane() const;
  CUserFuncPropertiesWnd* UserCodePane() const;

  // 32904 策略模板: the template browser, made on first use without owner and
  // kept; later commands show it again. A list that does not read ends that
  // first browser ("获取函数模板失败！") and the next command tries again.
  void OnShowCodeTemplate();
  CDlgCodeTemplate* CodeTemplate() const { return m_codeTemplate.get(); }

  // The strategy information window ("show_script_info", 32899, 32884): made
  // on first use at its stored rectangle (centred when the file gave the
  // default), the active strategy's properties loaded, its first tab shown.
  void ShowPolicyInfo();
  // 32898 多周期指标: the window as ShowPolicyInfo makes it, on its second tab.
  void OnMultiPeriod();
  // "update_script_info": the window's pages follow the strategy in front.
  void RefreshPolicyInfo();
  // "show_func_helper": the function help, 32875: the tutorial, each a
  // CDlgBrowserHelper of 1280 × 900 made on first use and shown again later.
  void ShowFuncHelper();
  void OnShowTutorial();
  CDlgBrowserHelper* FuncHelper() const { return m_funcHelper.get(); }
  CDlgBrowserHelper* Tutorial() const { return m_tutorial.get(); }
  // 32857 云端策略管理: the cloud strategy page in its own window (a second
  // opening replaces the first page).
  void OnCloudPage();
  QTextBrowser* CloudPageView() const { return m_cloudPage.View(); }
  CPolicyInfoDlg* PolicyInfo() const { return m_policyInfo; }
  // 32836: the snippet dialog with an empty snippet (add mode); no server task.
  void OnAddCodeSegment(const std::string& code = {});
  void Raise();

  // Strategy packages (main_frame_packages.cpp). 32830 / 32831 and the tab's 3:
  // the active strategy's package with (1) or without (2) its source, to a
  // file the save dialog names.
  void OnExportPolicy(int mode);
  // 32833: the package without source to the cloud (on the build worker).
  void OnUploadPolicyPackage();
  // 32852: the phone build of the active strategy (as F5, off while one runs).
  void OnCompilePhone();
  // 32821 (导入策略): a package file chosen in the open dialog, imported and opened;
  // a strategy that came with its source is built at once.
  void OnPolicyImport();
  // Ctrl+Shift+M: every formula of the user built and exported (Batch_CompileAll).
  void OnBatchCompile();

  // OutputTarget
  bool IsOpen(const std::string& name) override;
  int LineCount(const std::string& name) override;
  void GoToLine(const std::string& name, int line) override;
  void Activate(const std::string& name) override;
  void Open(const std::string& name) override;

  // StrategyDocumentHost
  bool ActivateOpenView(const std::string& name) override;
  void AddOpenedFile(const std::string& name) override;
  bool StartProgram(const std::string& program, const std::string& argument) override;
  int OpenProgram(const std::string& program, const std::string& userId, const std::string& extra) override;
  void OpenBuildLog(const std::string& path) override;
  void OpenFolder(const std::string& path) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateCommands();
  void CreateMenus();
  void CreateToolbar();
  void CreateStatusBar();
  QAction* AddCommand(int id, const QString& text, std::function<void()> handler, bool enabled = true);
  void UpdateCommands();
  // A command of the code view in front, its menu item's check following it.
  void ViewCommand(int id);
  void OnActivated(QMdiSubWindow* window);
  void ShowReport(CStrategyWindow* window, const BuildReport& report);
  DocumentWorker WorkerFor(CStrategyWindow* window);
  // F5 and the phone build: the active strategy's build by `build`, the
  // frame busy and pulsing until its report is shown.
  void RunBuild(const char* origin, const char* what,
                void (StrategyDocument::*build)(const DocumentWorker&, BuildReportCallback));
  void Activate(CStrategyWindow* window);
  void SaveLayout();
  void RestoreLayout();
  // The strategy the information window shows: the registry's active one.
  std::string ActivePolicyName() const;
  // The window thread's pulse while a build runs: the longest gap between
  // two beats of a 20 ms timer, logged with the build's time.
  void StartPulse();
  void EndPulse(const std::string& name);

  FormulaStore& m_store;
  std::string m_userId;
  Services m_services;
  QMdiArea* m_mdi = nullptr;
  QTabBar* m_tabs = nullptr;
  QToolBar* m_toolbar = nullptr;
  QLabel* m_statusKind = nullptr;
  QLabel* m_statusCompiled = nullptr;
  COutputWnd* m_output = nullptr;
  ChildFrameSite m_childSite;  // what the strategy windows share
  QPointer<CFunWndDlg> m_funWnd;
  QPointer<CPolicyInfoDlg> m_policyInfo;
  std::unique_ptr<CDlgCodeTemplate> m_codeTemplate;  // a window of its own, kept with the frame
  std::shared_ptr<CDlgBrowserHelper> m_funcHelper;
  std::shared_ptr<CDlgBrowserHelper> m_tutorial;
  WebViewWindow m_cloudPage;
  bool m_sysFuncWanted = false;  // 函数查找 asked before the lists were published
  std::map<int, QAction*> m_commands;
  QPointer<CStrategyWindow> m_building;
  QPointer<CStrategyWindow> m_current;  // the strategy in front
  CodeViewShared m_codeViews;  // the switches every code view shares
  bool m_debugInfo = false;
  bool m_tabPressed = false;
  bool m_tabDragged = false;
  QPoint m_tabPressAt;
  QTimer m_pulse;
  int m_builds = 0;
  std::chrono::steady_clock::time_point m_buildStart, m_lastBeat;
  std::chrono::steady_clock::duration m_longestGap{};
};
