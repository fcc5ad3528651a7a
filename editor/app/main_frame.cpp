// The editor's main window (see main_frame.h).
#include "main_frame.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "documents/formula_store.h"
#include "documents/keyword_lists.h"
#include "documents/package_export.h"
#include "editor/shell/code_text_message.h"
#include "editor/shell/elapsed_time_log.h"
#include "editor/shell/editor_events.h"
#include "editor/shell/import_registry.h"
#include "editor/shell/script_info_dlg.h"
#include "editor/shell/system_func_wnd.h"
#include "editor_start.h"
#include "editor_worker.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/policytypes.h"
#include "foundation/text.h"
#include "library/cloud_commands.h"
#include "foundation/ui_events.h"
#include "library/fun_wnd_dlg.h"
#include "library/import_code.h"
#include "library/import_info_dlg.h"
#include "library/policy_info_dlg.h"
#include "platform/cli.h"
#include "strategy_window.h"
#include "ui/prompt.h"

namespace {

// Command ids of the menus, the toolbar and the tab menu.
enum Command : int {
  // Zero is not a command: the toolbar and menu lists use it for a separator, and the key lookup
  // returns it for "no command". The values also reach object names such as command_1 and
  // toolbar_57600, so renumbering changes more than this enum.
  kClosePolicy = 1,
  kExportPolicy = 3,
  kDeletePolicy = 4,
  kCopyPolicy = 5,
  kUploadPolicy = 6,
  kPolicyHistory = 7,
  kLineNumbers = 32771,
  kGoToLine = 32773,
  kFoldMargin = 32776,
  kCheckSyntax = 32777,
  kCompilePolicy = 32778,
  kSetPassword = 32780,
  kDebugInfo = 32782,
  kPreview = 32784,
  kLineComment = 32803,
  kBlockComment = 32804,
  kDeleteBlockComment = 32806,
  kCompilePhone = 32852,
  kFormatCode = 32853,
  kSyntaxHint = 32855,
  kImportPolicy = 32821,
  kExportAll = 32830,
  kExportCompiled = 32831,
  kUploadCloud = 32833,
  kAddCodeSegment = 32836,
  kAddImportIndicator = 32844,
  kOptimizePolicy = 32847,
  kCloudPage = 32857,
  kStrategyGenerator = 32858,
  kSaveToCloud = 32859,
  kShowTutorial = 32875,
  kShowFunWnd = 32876,
  kIndent = 32881,
  kUnindent = 32882,
  kWordWrap = 32889,
  kMultiPeriod = 32898,
  kPolicyInfo = 32899,
  kSyncCodeSegments = 32901,
  kCodeTemplate = 32904,
  kNew = 57600,
  kOpen = 57601,
  kSave = 57603,
  kClear = 57632,
  kCopy = 57634,
  kCut = 57635,
  kFind = 57636,
  kPaste = 57637,
  kSelectAll = 57642,
  kReplace = 57641,
  kUndo = 57643,
  kRedo = 57644,
  kNewWindow = 57648,
  kAbout = 57664,
  kExit = 57665,
};

// The commands the tabs, the code view and the frame act on without a
// strategy open are few; these need one.
bool NeedsStrategy(int id) {
  // The default is true, so a command added later stays disabled without an open strategy until it
  // is listed here. The tab menu's commands rely on that default too.
  switch (id) {
    case kNew:
    case kOpen:
    case kImportPolicy:
    case kShowFunWnd:
    case kCodeTemplate:
    case kShowTutorial:
    case kCloudPage:
    case kAddCodeSegment:
    case kSyncCodeSegments:
    case kDebugInfo:
    case kStrategyGenerator:
    case kAbout:
    case kExit:
      return false;
    default: return true;
  }
}

// The commands whose windows come with later work: shown, never enabled.
bool WaitsForItsWindow(int id) {
  switch (id) {
    case kNewWindow:
      return true;
    default: return false;
  }
}

// The editing keys the code view answers itself (the same commands).
bool ViewHandlesKey(int id) {
  // The key filter lets these pass to the focused widget, so Ctrl+C in a text field of the frame
  // copies from that field and not from the code view. A menu click on the same command still goes
  // through ViewCommand.
  return id == kCopy || id == kCut || id == kPaste || id == kUndo;
}

// The tab menu's choices (1-7) are picked from that menu only. The key table's
// F3 sends command 1, which no window of the frame answers: it must not close
// the strategy in front, as the tab menu's 1 does.
bool IsTabMenuChoice(int id) { return id >= kClosePolicy && id <= kPolicyHistory; }

// Every std::string that reaches the user interface through here is taken as UTF-8, which is what
// fromStdString assumes.
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

const std::vector<AcceleratorRow>& MainFrame_Accelerators() {
  // The lookup takes the first row that matches, and modifiers must match exactly. Rows whose id
  // has no registered action (32863, 32862, 57680, 57681, 32860) do nothing here: the key filter
  // finds no action and lets the key travel on.
  static const std::vector<AcceleratorRow> rows{
      {Qt::Key_F5, 0, kCompilePolicy},
      {Qt::Key_C, Qt::ControlModifier, kCopy},
      {Qt::Key_Insert, Qt::ControlModifier, kCopy},
      {Qt::Key_Delete, Qt::ShiftModifier, kCut},
      {Qt::Key_X, Qt::ControlModifier, kCut},
      {Qt::Key_F, Qt::ControlModifier, kFind},
      {Qt::Key_V, Qt::ControlModifier, kPaste},
      {Qt::Key_Insert, Qt::ShiftModifier, kPaste},
      {Qt::Key_R, Qt::ControlModifier, kReplace},
      {Qt::Key_Backspace, Qt::AltModifier, kUndo},
      {Qt::Key_Z, Qt::ControlModifier, kUndo},
      {Qt::Key_N, Qt::ControlModifier, kNew},
      {Qt::Key_O, Qt::ControlModifier, kOpen},
      {Qt::Key_S, Qt::ControlModifier, kSave},
      {Qt::Key_G, Qt::ControlModifier, kGoToLine},
      {Qt::Key_Down, Qt::AltModifier, 32863},
      {Qt::Key_Up, Qt::AltModifier, 32862},
      {Qt::Key_F6, 0, 57680},                 // next pane
      {Qt::Key_F6, Qt::ShiftModifier, 57681},  // previous pane
      {Qt::Key_F3, Qt::ControlModifier, 32860},
      {Qt::Key_F3, 0, 1},
      {Qt::Key_E, Qt::ControlModifier, kLineComment},
  };
  return rows;
}

int MainFrame_AcceleratorCommand(int key, int modifiers) {
  // Other modifier bits, such as the one Qt sets for keypad keys, are masked away first, so
  // Ctrl+Insert matches from either Insert key. Ctrl+Shift+S keeps both bits and matches no row,
  // as the comparison is exact.
  const int mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  for (const AcceleratorRow& row : MainFrame_Accelerators())
    if (row.key == key && row.modifiers == mods) return row.command;
  return 0;
}

std::string MainFrame_StatusKindText(int kind) {
  static const char* const texts[] = {"用户函数", "系统函数", "用户公式", "系统公式",
                                      "用户策略", "产品策略", "内建函数", "已封装策略"};
  // The bound must follow the length of the table above. Kind 4 gives "用户策略"; -1 or 8 gives an
  // empty text, so an unknown kind blanks the status pane instead of reading past the array.
  return kind >= 0 && kind < 8 ? texts[kind] : "";
}

const std::vector<int>& MainFrame_ToolbarCommands() {
  // Each 0 becomes a separator. Every other id must have been registered by CreateCommands,
  // because CreateToolbar fetches the action with at(), which throws for an unknown id.
  static const std::vector<int> commands{
      kNew,          kOpen,      kSave,        kSaveToCloud,   kCut,         kCopy,
      kPaste,        0,          kSetPassword, kPolicyInfo,    kMultiPeriod, kShowFunWnd,
      kCodeTemplate, kShowTutorial, kCompilePolicy, 0,         kPreview,     kStrategyGenerator,
      kOptimizePolicy, kAddCodeSegment, kImportPolicy, kExportAll, 0,       kLineComment,
      kBlockComment, kDeleteBlockComment, kIndent, kUnindent,  kWordWrap};
  return commands;
}

std::string MainFrame_ToolTip(int id) {
  // These texts serve as both tool tip and visible label of the toolbar buttons, which show text
  // and no icon. An id on the toolbar but missing here would get a blank button.
  static const std::map<int, const char*> tips{
      {kNew, "新建"},           {kOpen, "打开"},         {kSave, "保存"},          {kSaveToCloud, "保存到云端"},
      {kCut, "剪切"},           {kCopy, "复制"},         {kPaste, "粘贴"},         {kSetPassword, "密码"},
      {kPolicyInfo, "策略信息"}, {kMultiPeriod, "多周期指标"}, {kShowFunWnd, "函数查找"}, {kCodeTemplate, "策略模板"},
      {kShowTutorial, "入门教程"}, {kCompilePolicy, "编译策略"}, {kPreview, "预览评估"}, {kStrategyGenerator, "策略生成器"},
      {kOptimizePolicy, "策略优化器"}, {kAddCodeSegment, "代码片段"}, {kImportPolicy, "导入策略"}, {kExportAll, "导出策略"},
      {kLineComment, "行注释"}, {kBlockComment, "块注释"}, {kDeleteBlockComment, "删除块注释"}, {kIndent, "增加缩进"},
      {kUnindent, "减少缩进"}, {kWordWrap, "自动换行"}, {kCheckSyntax, "语法检查"}};
  const auto it = tips.find(id);
  return it == tips.end() ? std::string() : it->second;
}

CMainFrame::CMainFrame(FormulaStore& store, std::string userId, Services services)
    : m_store(store), m_userId(std::move(userId)), m_services(std::move(services)) {
  setObjectName("CMainFrame");
  setWindowTitle(Q(kFrameTitlePrefix + m_userId));
  resize(1280, 800);
  m_mdi = new QMdiArea(this);
  m_mdi->setObjectName("documentArea");
  m_mdi->setViewMode(QMdiArea::TabbedView);
  m_mdi->setTabsClosable(true);
  m_mdi->setTabsMovable(true);
  m_mdi->setDocumentMode(true);
  setCentralWidget(m_mdi);
  // The area creates its tab bar when it is switched to the tabbed view, so this search has to
  // come after setViewMode. The frame watches the bar through eventFilter for drags and the
  // context menu.
  m_tabs = m_mdi->findChild<QTabBar*>();
  if (m_tabs) {
    m_tabs->setObjectName("strategyTabs");
    m_tabs->setExpanding(false);
    m_tabs->setContextMenuPolicy(Qt::PreventContextMenu);
    m_tabs->installEventFilter(this);
  }
  connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { OnActivated(w); });

  // The commands come first: the menus and the toolbar look their actions up in m_commands with
  // at(), which throws on an id that is not there yet.
  CreateCommands();
  CreateMenus();
  CreateToolbar();
  CreateStatusBar();
  // The output window must exist before m_childSite is filled, since each strategy window opened
  // later is given that site and its output pointer.
  m_output = new COutputWnd(*this, this);
  addDockWidget(Qt::BottomDockWidgetArea, m_output);
  // This height is a starting value: RestoreLayout runs later in the constructor and replaces it
  // when a layout was stored.
  resizeDocks({m_output}, {180}, Qt::Vertical);
  m_childSite.store = &m_store;
  m_childSite.output = m_output;
  m_childSite.imports = m_services.imports;
  // The last strategy tab closed: the information window empties and hides.
  m_childSite.hidePolicyInfo = [this] {
    if (!m_policyInfo) return;
    m_policyInfo->InfoPage()->Clear();
    m_policyInfo->hide();
  };
  EditorEvent_Subscribe(this, kEventShowScriptInfo, [this] {
    Log_Default("CMainFrame::OnCreate", "lambda _show_script_info entry\n");
    ShowPolicyInfo();
  });
  EditorEvent_Subscribe(this, kEventUpdateScriptInfo, [this] { RefreshPolicyInfo(); });
  EditorEvent_Subscribe(this, kEventShowFuncHelper, [this] { ShowFuncHelper(); });
  if (m_services.codeSegments) m_services.codeSegments->SetOwner(this);
  // 添加到用户代码 (32842) of a code view: the snippet dialog in add mode with
  // the view's selection; its save reaches the pane "用户代码" as 32836's does.
  if (m_services.codeSegments && !m_services.codeView.addUserCode)
    m_services.codeView.addUserCode = [this](const std::string& code) { OnAddCodeSegment(code); };
  // restoreState matches toolbars and docks by object name, so it can place only those that exist
  // already. Moving this above CreateToolbar or addDockWidget would lose their stored positions.
  RestoreLayout();
  // The beat measures how long the window's thread was held up. With nothing in the way the
  // timeouts lie about 20 ms apart; if the thread is blocked for 300 ms, the next one comes late
  // and the gap records roughly that time.
  m_pulse.setInterval(20);
  connect(&m_pulse, &QTimer::timeout, this, [this] {
    const auto now = std::chrono::steady_clock::now();
    m_longestGap = std::max(m_longestGap, now - m_lastBeat);
    m_lastBeat = now;
  });
  UpdateCommands();
  // Set on the application, the filter sees a key press before the widget that has the focus does,
  // which lets the key table win over the code view's own bindings. It goes in last, when the
  // members eventFilter uses are set up.
  qApp->installEventFilter(this);
  Log_Default("CMainFrame::OnCreate", "%s\n", windowTitle().toStdString().c_str());
}

CMainFrame::~CMainFrame() {
  // The filter goes first, so that events raised while the frame is being taken apart no longer
  // enter eventFilter.
  qApp->removeEventFilter(this);
  // The tabs that go with the frame raise events on their way out.
  UiEvent_Unregister(this);
  // The tabs that go with the frame activate each other on their way out:
  // the commands are gone by then.
  disconnect(m_mdi, nullptr, this, nullptr);
  m_pulse.stop();
}

// Creates the action, owned by the frame, and files it under its id for the menus, the toolbar and
// the key filter. The part of a text after the tab is display only: no shortcut is set on the
// action, and the keys arrive through eventFilter. An empty handler is allowed and makes the
// trigger do nothing.
QAction* CMainFrame::AddCommand(int id, const QString& text, std::function<void()> handler, bool enabled) {
  auto* action = new QAction(text, this);
  action->setObjectName(QString("command_%1").arg(id));
  action->setEnabled(enabled);
  connect(action, &QAction::triggered, this, [handler = std::move(handler)] {
    if (handler) handler();
  });
  m_commands[id] = action;
  return action;
}

void CMainFrame::CreateCommands() {
  // Wraps a handler so that the strategy in front is looked up when the command fires, not when it
  // is created. Without an open strategy the call does nothing.
  const auto doc = [this](auto f) {
    return [this, f] {
      if (CStrategyWindow* w = ActiveStrategy()) f(*w);
    };
  };
  AddCommand(kNew, "新建(&N)\tCtrl+N", [this] { OnFileNew(); });
  AddCommand(kOpen, "打开(&O)...\tCtrl+O", [this] { OnFileOpen(""); });
  AddCommand(kSave, "保存(&S)\tCtrl+S", [this] { OnFileSave(); });
  AddCommand(kExportAll, "全部导出(包括策略源码)", [this] { OnExportPolicy(kPackageWithSource); });
  AddCommand(kExportCompiled, "只导出编译的策略(不包括策略源码)", [this] { OnExportPolicy(kPackageWithoutSource); });
  AddCommand(kUploadCloud, "上传策略到云端", [this] { OnUploadPolicyPackage(); });
  AddCommand(kSaveToCloud, "仅上传策略代码到云端", [this] { OnUploadPolicy(); });
  AddCommand(kExit, "退出(&X)", [this] { close(); });
  // The editing commands act on the code view in front.
  const auto edit = [this](int id, const QString& text) { return AddCommand(id, text, [this, id] { ViewCommand(id); }); };
  edit(kUndo, "撤消(&U)\tCtrl+Z");
  edit(kRedo, "重做(&R)");
  edit(kCut, "剪切(&T)\tCtrl+X");
  edit(kCopy, "复制(&C)\tCtrl+C");
  edit(kPaste, "粘贴(&P)\tCtrl+V");
  edit(kSelectAll, "全选(&A)");
  edit(kFind, "查找(&F)...\tCtrl+F");
  edit(kReplace, "替换(&E)...\tCtrl+R");
  edit(kGoToLine, "跳转到指定行\tCtrl+G");
  edit(kLineComment, "行注释/删除行注释\tCtrl+E");
  edit(kBlockComment, "块注释");
  edit(kDeleteBlockComment, "删除块注释");
  edit(kFormatCode, "格式化代码");
  edit(kIndent, "增加缩进");
  edit(kUnindent, "减少缩进");
  // These four carry a check mark that mirrors the view in front. Qt flips the mark on a click
  // before the handler runs, so ViewCommand sets it again from the view's real state, and
  // OnActivated does the same on a tab change.
  for (const auto& [id, text] : {std::pair<int, const char*>{kWordWrap, "自动换行"}, {kSyntaxHint, "语法提示"},
                                 {kLineNumbers, "显示行号"}, {kFoldMargin, "显示代码折叠"}})
    edit(id, text)->setCheckable(true);
  m_commands.at(kSyntaxHint)->setChecked(m_codeViews.syntaxHint);
  m_commands.at(kLineNumbers)->setChecked(true);
  m_commands.at(kFoldMargin)->setChecked(true);
  QAction* check = AddCommand(kCheckSyntax, "编译前代码语法检查", [this] { OnCheckSyntax(); });
  check->setToolTip("语法检查");
  check->setStatusTip("编译前代码语法检查");
  AddCommand(kCompilePolicy, "编译策略\tF5", [this] { OnCompilePolicy(); })->setToolTip("编译策略");
  AddCommand(kSetPassword, "添加密码", doc([](CStrategyWindow& w) {
               w.Document().OnSetPassword();
               w.SyncModified();
             }))->setToolTip("密码");
  // The handler is empty because the work hangs on toggled, which fires for a click and also when
  // SetDebugInfo changes the mark from code. RunBuild passes the flag to the document at the start
  // of each build.
  QAction* debug = AddCommand(kDebugInfo, "显示调试信息", {});
  debug->setCheckable(true);
  connect(debug, &QAction::toggled, this, [this](bool on) { m_debugInfo = on; });
  AddCommand(kPreview, "预览评估", doc([](CStrategyWindow& w) { w.View().OpenPreviewDialog(w.Title()); }));
  AddCommand(kStrategyGenerator, "策略生成", doc([](CStrategyWindow& w) { w.Document().OnStrategyGenerator(); }))
      ->setToolTip("策略生成器");
  AddCommand(kOptimizePolicy, "策略优化", doc([](CStrategyWindow& w) { w.Document().OnOptimizePolicy(); }))
      ->setToolTip("策略优化器");
  AddCommand(kPolicyInfo, "策略信息", [this] { ShowPolicyInfo(); });
  AddCommand(kMultiPeriod, "多周期指标", [this] { OnMultiPeriod(); });
  AddCommand(kShowFunWnd, "函数查找", [this] { OnShowFunWnd(); });
  AddCommand(kCodeTemplate, "策略模板", [this] { OnShowCodeTemplate(); });
  AddCommand(kShowTutorial, "查看入门教程", [this] { OnShowTutorial(); })->setToolTip("入门教程");
  AddCommand(kCloudPage, "云端策略管理", [this] { OnCloudPage(); });
  AddCommand(kAddCodeSegment, "添加代码片段", [this] { OnAddCodeSegment(); })->setToolTip("代码片段");
  AddCommand(kImportPolicy, "策略导入", [this] { OnPolicyImport(); })->setToolTip("导入策略");
  // The phone build: no menu item or button, its command only.
  AddCommand(kCompilePhone, "编译手机策略", [this] { OnCompilePhone(); });
  m_commands[kExportAll]->setToolTip("导出策略");
  m_commands[kSaveToCloud]->setToolTip("保存策略代码到云端");
  m_commands[kLineComment]->setToolTip("行注释");
  AddCommand(kSyncCodeSegments, "同步代码片段", [this] {
    if (m_services.codeSegments) m_services.codeSegments->UserCode_QueueSync();
  });
  AddCommand(kNewWindow, "新建窗口", {});
  AddCommand(kAbout, "关于Lumora(&A)...", [this] {
    Prompt_MessageBox(this, std::string("scriptstudio ") + plat::SuiteVersion() + "\n策略编辑器", "关于Lumora");
  });
  // The tab menu's commands.
  AddCommand(kClosePolicy, "关闭策略", [this] { OnClosePolicy(); });
  AddCommand(kExportPolicy, "导出策略", [this] { OnExportPolicy(kPackageWithSource); });
  AddCommand(kDeletePolicy, "删除策略", [this] { OnDeletePolicy(); });
  AddCommand(kCopyPolicy, "复制策略", [this] { OnCopyPolicy(); });
  AddCommand(kPolicyHistory, "策略历史版本（云端）", [this] { OnPolicyHistory(); });
  AddCommand(kUploadPolicy, "上传（更新）至云端", [this] { OnUploadPolicy(); });
  AddCommand(kAddImportIndicator, "添加指标", [this] { OnAddImportIndicator(); });
}

void CMainFrame::CreateMenus() {
  // Turns a list of ids into a menu, 0 standing for a separator. The actions are shared with the
  // toolbar and the tab menu, so one setEnabled or setChecked shows in all of them.
  const auto menu = [this](const QString& title, std::initializer_list<int> ids) {
    QMenu* m = menuBar()->addMenu(title);
    for (const int id : ids) {
      if (id == 0)
        m->addSeparator();
      else
        m->addAction(m_commands.at(id));
    }
  };
  menu("文件(&F)", {kNew, kOpen, kSave, 0, kExportAll, kExportCompiled, kUploadCloud, kSaveToCloud, 0, kExit});
  menu("编辑(&E)", {kUndo, kRedo, 0, kCut, kCopy, kPaste, kSelectAll, 0, kFind, kReplace, kGoToLine, 0,
                    kLineComment, kBlockComment, kDeleteBlockComment, kFormatCode, kIndent, kUnindent, kWordWrap, 0,
                    kSyntaxHint});
  menu("视图(&V)", {kLineNumbers, kFoldMargin});
  menu("策略(&P)", {kCheckSyntax, kCompilePolicy, 0, kSetPassword, kDebugInfo, 0, kPreview, kStrategyGenerator,
                    kOptimizePolicy, 0, kPolicyInfo, kMultiPeriod, kShowFunWnd, kCodeTemplate, kAddCodeSegment,
                    kSyncCodeSegments, kImportPolicy, kCloudPage});
  menu("窗口(&W)", {kNewWindow});
  menu("帮助(&H)", {kShowTutorial, kAbout});
}

void CMainFrame::CreateToolbar() {
  m_toolbar = addToolBar("标准");
  m_toolbar->setObjectName("toolbar");
  m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  m_toolbar->setMovable(false);
  for (const int id : MainFrame_ToolbarCommands()) {
    if (id == 0) {
      m_toolbar->addSeparator();
      continue;
    }
    // The button's text is the command's tool tip.
    QAction* command = m_commands.at(id);
    const QString text = Q(MainFrame_ToolTip(id));
    // This replaces any tool tip CreateCommands gave the action, so the wording of a toolbar
    // command is changed in MainFrame_ToolTip.
    command->setToolTip(text);
    // The button reads its label again from the action's icon text whenever the action changes,
    // for instance when it is enabled. Setting the text on the button alone would not last.
    command->setIconText(text);
    auto* button = new QToolButton(m_toolbar);
    button->setDefaultAction(command);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setObjectName(QString("toolbar_%1").arg(id));
    m_toolbar->addWidget(button);
  }
}

void CMainFrame::CreateStatusBar() {
  m_statusKind = new QLabel("系统函数");
  m_statusCompiled = new QLabel("已编译");
  for (QLabel* pane : {m_statusKind, m_statusCompiled}) {
    pane->setAlignment(Qt::AlignCenter);
    // Fifty pixels at 96 dpi, the font's width of four characters at least.
    pane->setMinimumWidth(std::max(50, pane->fontMetrics().horizontalAdvance("系统函数") + 8));
    // The status bar takes ownership of the label here. Permanent widgets stay visible while a
    // temporary message such as "正在编译..." is shown, which ordinary ones do not.
    statusBar()->addPermanentWidget(pane);
  }
  m_statusKind->setObjectName("statusKind");
  m_statusCompiled->setObjectName("statusCompiled");
}

void CMainFrame::SetStatusKind(int kind) { m_statusKind->setText(Q(MainFrame_StatusKindText(kind))); }

void CMainFrame::SetStatusCompiled(bool compiled) { m_statusCompiled->setText(compiled ? "已编译" : "未编译"); }

// Returns null for an id without an action, unlike the at() lookups elsewhere. The key filter
// depends on that, since its table holds ids that were never registered.
QAction* CMainFrame::Command(int id) const {
  const auto it = m_commands.find(id);
  return it == m_commands.end() ? nullptr : it->second;
}

void CMainFrame::SetDebugInfo(bool on) {
  m_debugInfo = on;
  Log_Default("CMainFrame::SetDebugInfo", "显示调试信息 %d\n", on ? 1 : 0);
  // Changing the mark fires toggled, whose handler stores the same value in m_debugInfo once more;
  // when the mark already agrees, nothing fires, so the member is set directly above.
  m_commands.at(kDebugInfo)->setChecked(on);
}

// Recomputes the enabled state of every command from scratch, so it has to be called after any
// change of the active strategy or of the running build. With no strategy open, kNew stays on and
// kSave goes off.
void CMainFrame::UpdateCommands() {
  const bool open = ActiveStrategy() != nullptr;
  for (auto& [id, action] : m_commands) {
    bool enabled = !WaitsForItsWindow(id) && (open || !NeedsStrategy(id));
    // While a build or check runs, its three starting commands are off whatever is open. Editing
    // and saving stay available.
    if ((id == kCheckSyntax || id == kCompilePolicy || id == kCompilePhone) && Busy()) enabled = false;
    action->setEnabled(enabled);
  }
}

void CMainFrame::ViewCommand(int id) {
  CStrategyWindow* w = ActiveStrategy();
  if (!w) return;
  // The view carries the command out first; its state is read back afterwards, so the check mark
  // shows what the view did and not what the click asked for.
  w->View().OnCommand(id);
  if (QAction* action = Command(id); action && action->isCheckable()) action->setChecked(w->View().IsChecked(id));
}

std::vector<CStrategyWindow*> CMainFrame::Strategies() const {
  std::vector<CStrategyWindow*> out;
  // The order is that of opening, not that of the movable tabs. A closed window can remain in the
  // area until it is deleted, so IsClosed drops it here and callers never see one.
  for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder))
    if (auto* s = dynamic_cast<CStrategyWindow*>(w); s && !s->IsClosed()) out.push_back(s);
  return out;
}

// Decides what "the current strategy" means for all commands: the remembered m_current first, the
// area's own current window second. Null when neither is an open strategy window, so callers must
// check.
CStrategyWindow* CMainFrame::ActiveStrategy() const {
  // The strategy in front also while the frame is not the active window
  // (the document area then activates none).
  if (m_current && !m_current->IsClosed()) return m_current.data();
  auto* current = dynamic_cast<CStrategyWindow*>(m_mdi->currentSubWindow());
  return current && !current->IsClosed() ? current : nullptr;
}

// Names are compared without regard to case, so "Demo" finds a tab titled "demo". Among several
// matches the one opened first wins; null means no open tab has the name.
CStrategyWindow* CMainFrame::FindStrategy(const std::string& name) const {
  const QString wanted = Q(name);
  for (CStrategyWindow* w : Strategies())
    if (Q(w->Title()).compare(wanted, Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}

// The common way into a tab: new, copied and downloaded strategies end here as well. An empty name
// brings up the open dialog, and a cancelled dialog returns false without a message. False
// therefore means that no window was added, for whatever reason.
bool CMainFrame::OnFileOpen(const std::string& given) {
  std::string name = given;
  if (name.empty()) {
    Log_Default("CScriptEditorDemoApp::OnFileOpen", "打开对话框\n");
    if (m_services.openDialog) name = m_services.openDialog(*this, 1);
    if (name.empty()) return false;
  }
  ScriptFuncInfo row;
  // The catalogue is asked before a window is made, so an unknown name costs a message and leaves
  // nothing to undo. The row is needed again below for the compiled flag.
  if (!m_store.Script_FindFuncInfo(name, row)) {
    Prompt_MessageBox(this, "策略\"" + name + "\"不存在", "", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  auto* window = new CStrategyWindow(m_store, *this, m_childSite, m_codeViews, m_services.codeView);
  if (!window->Open(name)) {
    // The window has no parent until addSubWindow, so a failed opening must delete it by hand.
    delete window;
    return false;
  }
  // Set before the window is activated, because OnActivated copies the document's flag to the
  // status bar.
  window->Document().SetCompiled(row.compiled != 0);
  // Every strategy open in the editor is in the opened-file list, however it was opened.
  AddOpenedFile(name);
  // The signal comes while the window is still being destroyed. Queuing the update lets the
  // destruction finish first, so the commands are judged by the windows that remain.
  connect(window, &QObject::destroyed, this, [this] { QMetaObject::invokeMethod(this, [this] { UpdateCommands(); }, Qt::QueuedConnection); });
  // A view opened later starts without wrapping, whatever 自动换行 shows.
  m_mdi->addSubWindow(window);
  window->showMaximized();
  Activate(window);
  // Called directly as well, because the area may send no activation while the frame is in the
  // background; the title, the status panes and the commands would then still show the previous
  // strategy.
  OnActivated(window);
  Log_Default("CScriptEditorDemoApp::OnFileOpen", "打开策略 %s\n", name.c_str());
  return true;
}

void CMainFrame::Activate(CStrategyWindow* window) {
  // Stored before the area is told, since setActiveSubWindow can run OnActivated at once, and
  // ActiveStrategy prefers this pointer to the area's own answer.
  m_current = window;
  m_mdi->setActiveSubWindow(window);
  window->raise();
  window->CodeView().setFocus(Qt::OtherFocusReason);
}

// Brings everything that depends on the front tab into line: the remembered window, object names,
// title, status panes, check marks and enabled commands. A null argument can mean a lost focus or
// the last tab gone, and the two are told apart below.
void CMainFrame::OnActivated(QMdiSubWindow* sub) {
  auto* window = dynamic_cast<CStrategyWindow*>(sub);
  // A frame that lost the focus activates no window: the one in front stays.
  if (!window && m_current && !m_current->IsClosed()) window = m_current.data();
  if (window) m_current = window;
  // "codeView" is the view in front (a drive's steps name it so); the others
  // go by their strategy's name.
  for (CStrategyWindow* w : Strategies())
    w->CodeView().setObjectName(w == window ? QString("codeView") : "codeView:" + Q(w->Title()));
  if (window) {
    setWindowTitle(Q(window->Title() + " - " + kFrameTitlePrefix + m_userId));
    Log_Default("CMainFrame::OnActivated", "%s\n", windowTitle().toStdString().c_str());
    ScriptFuncInfo row;
    SetStatusCompiled(window->Document().Compiled());
    // The catalogue's type has precedence; the document's own kind fills in when the store has no
    // row under this title.
    SetStatusKind(m_store.Script_FindFuncInfo(window->Title(), row) ? row.type : window->Document().Kind());
    for (const int id : {kLineNumbers, kFoldMargin, kWordWrap, kSyntaxHint})
      m_commands.at(id)->setChecked(window->View().IsChecked(id));
  } else if (Strategies().empty()) {
    setWindowTitle(Q(kFrameTitlePrefix + m_userId));
  }
  // This comes last because the enabled state follows from ActiveStrategy, which reads the
  // m_current set above.
  UpdateCommands();
}

void CMainFrame::OnFileSave() {
  if (CStrategyWindow* w = ActiveStrategy()) w->Save();
}

// Gives a document the means to run a job and then its completion without knowing the worker. The
// guard turns null if the window is deleted before the job is handed over, so no dangling pointer
// is passed on.
DocumentWorker CMainFrame::WorkerFor(CStrategyWindow* window) {
  EditorWorker* worker = m_services.worker;
  QPointer<CStrategyWindow> guard(window);
  return [worker, guard](std::function<void()> job, std::function<void()> done) {
    // Without a worker both parts run right here, before the caller gets control back. Code that
    // starts a build must therefore expect its report callback to have run already when the call
    // returns.
    if (!worker) {
      job();
      done();
      return;
    }
    worker->Run(guard.data(), std::move(job), std::move(done));
  };
}

void CMainFrame::OnCheckSyntax() {
  CStrategyWindow* w = ActiveStrategy();
  // Besides needing an open strategy and no running build, an empty text ends the command
  // silently: no report and no message.
  if (!w || Busy() || w->CodeView().length() == 0) return;
  m_building = w;
  UpdateCommands();
  statusBar()->showMessage("正在检查...");
  // The check can outlast its tab. The callback hands on the guard's pointer, which is null once
  // the window is gone, and ShowReport accepts null.
  QPointer<CStrategyWindow> guard(w);
  w->Document().OnCheckSyntax(WorkerFor(w), [this, guard](const BuildReport& report) {
    // Cleared before ShowReport, whose first step is to refresh the commands: with the mark still
    // set, the check and compile commands would stay disabled after the end.
    m_building = nullptr;
    statusBar()->clearMessage();
    ShowReport(guard.data(), report);
  });
  w->SyncModified();
}

void CMainFrame::OnCompilePolicy() {
  RunBuild("CMainFrame::OnCompilePolicy", "编译策略", &StrategyDocument::OnCompilePolicy);
}

// Runs one build, with the document's method given as a member pointer so that the log origin and
// wording can differ per command. The steps are: mark the build, disable its commands, start the
// timing, build, and in the callback undo these in turn and show the report.
void CMainFrame::RunBuild(const char* origin, const char* what,
                          void (StrategyDocument::*build)(const DocumentWorker&, BuildReportCallback)) {
  CStrategyWindow* w = ActiveStrategy();
  if (!w || Busy()) return;
  m_building = w;
  UpdateCommands();
  Log_Default(origin, "%s %s\n", what, w->Title().c_str());
  StartPulse();
  // Handed over before the build starts, so toggling the command during a build counts from the
  // next one.
  w->Document().SetDebugInfo(m_debugInfo);
  QPointer<CStrategyWindow> guard(w);
  (w->Document().*build)(WorkerFor(w), [this, guard, name = w->Title()](const BuildReport& report) {
    m_building = nullptr;
    // The name was copied when the build began, because the window may be gone by now and the log
    // line still needs it.
    EndPulse(name);
    // The report arrives as const, so a copy takes the added message. For example, a failed build
    // with two rows and no message gets the general text, and ShowReport then opens a box; a
    // failure with neither rows nor message stays without one.
    BuildReport shown = report;
    // A build the compiler stopped ends as the toolchain's failures do.
    if (!shown.ok && shown.message.empty() && !shown.rows.empty()) shown.message = "编译失败,请检查相应的语法错误!";
    ShowReport(guard.data(), shown);
  });
  // Without a worker the callback has already run here, including a message box during which the
  // tab can be closed. That is why the guard is tested and w is not used again.
  if (guard) guard->SyncModified();
}

void CMainFrame::StartPulse() {
  statusBar()->showMessage("正在编译...");
  // Both clocks start together, so a block before the first beat counts as a gap too.
  m_buildStart = m_lastBeat = std::chrono::steady_clock::now();
  m_longestGap = {};
  m_pulse.start();
}

void CMainFrame::EndPulse(const std::string& name) {
  m_pulse.stop();
  statusBar()->clearMessage();
  const auto now = std::chrono::steady_clock::now();
  // The time since the last beat has to be added by hand, as no further timeout will do it. With
  // beats at 20 and 40 ms and a block until 340 ms, the longest gap becomes 300 ms and not 20.
  m_longestGap = std::max(m_longestGap, now - m_lastBeat);
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  Log_Default("CMainFrame::OnCompilePolicy", "第%d次编译 %s 用时 %lld ms 窗口最长间隔 %lld ms\n", ++m_builds,
              name.c_str(), static_cast<long long>(duration_cast<milliseconds>(now - m_buildStart).count()),
              static_cast<long long>(duration_cast<milliseconds>(m_longestGap).count()));
}

// Spreads the result of a check or build over commands, status bar, output window and log. The
// window may be null when its tab was closed in the meantime; the rows are still listed and the
// message box then has no caption.
void CMainFrame::ShowReport(CStrategyWindow* window, const BuildReport& report) {
  UpdateCommands();
  if (window) {
    window->SyncModified();
    // The user may have switched tabs during the build. The pane describes the strategy in front,
    // so a result for another tab must not overwrite it.
    if (window == ActiveStrategy()) SetStatusCompiled(window->Document().Compiled());
  }
  m_output->ShowReport(report);
  for (const OutputRow& row : report.rows)
    Log_Default("CMainFrame::ShowReport", "%s %d %s\n", row.description.c_str(), row.line, row.name.c_str());
  if (!report.message.empty()) {
    Log_Default("CMainFrame::ShowReport", "%s\n", report.message.c_str());
    // The box is modal and runs its own event loop, so it comes last, when rows, status and
    // commands are already up to date. The icon follows report.ok; an empty message opens no box.
    Prompt_MessageBox(this, report.message, window ? window->Title() : std::string(),
                      report.ok ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONEXCLAMATION);
  }
}

void CMainFrame::OnClosePolicy() {
  if (CStrategyWindow* w = ActiveStrategy()) w->close();
}

void CMainFrame::OnDeletePolicy() {
  CStrategyWindow* w = ActiveStrategy();
  if (!w) return;
  // Copied now, because the steps after close() still need the name and must not touch the window
  // any more.
  const std::string name = w->Title();
  if (Prompt_MessageBox(this, "确定删除？", name, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // A strategy whose window stayed (its save question cancelled) is not deleted.
  if (!w->close()) return;
  // The store's current script must not keep pointing at a strategy that is about to be deleted,
  // so it is cleared first when the names are equal.
  if (m_store.CurrentScriptInfo().name == name) m_store.Script_ClearCurrentScriptInfo();
  // If the store refuses, the category lists stay untouched, so a strategy that still exists keeps
  // its categories.
  if (!m_store.Script_DeleteFormula(name)) return;
  Log_Default("CMainFrame::OnDeletePolicy", "删除策略 %s\n", name.c_str());
  PolicyTypeMap categories;
  // The lists are read once into a map and the loop walks that copy while members are removed from
  // the stored lists. A name filed under several categories is removed from each.
  File_ReadPolicyTypeList(categories, m_userId);
  for (const auto& [category, names] : categories)
    if (std::find(names.begin(), names.end(), name) != names.end())
      File_RemovePolicyTypeMember(category, name, m_userId);
}

void CMainFrame::OnCopyPolicy() {
  CStrategyWindow* w = ActiveStrategy();
  if (!w) return;
  w->CodeView().selectAll();
  // The text comes from the view, so unsaved edits go into the copy. The source tab is left with
  // everything selected.
  const std::string text = w->CodeView().text().toStdString();
  OnFileNew(&text);
}

bool CMainFrame::OnFileNew(const std::string* text) {
  // The document names the strategy and writes its container and catalogue
  // row; the new strategy then opens in its tab as every strategy does.
  std::string name;
  {
    // This window is a temporary maker that is not added to the area. The inner block destroys it
    // before OnFileOpen builds the real tab, so two windows do not hold the new strategy at once;
    // only the name is carried out.
    CStrategyWindow maker(m_store, *this, m_childSite, m_codeViews, m_services.codeView, this);
    if (!maker.New(text)) return false;
    name = maker.Title();
  }
  Log_Default("CMainFrame::OnFileNew", "新建策略 %s\n", name.c_str());
  return OnFileOpen(name);
}

bool CMainFrame::OnOpenCloudPolicy(const std::string& title, const std::string& code) {
  CElapsedTimeLog timing("CScriptEditorDemoApp::OnOpenCloudPolicy() entry");
  // The document catalogues and saves the downloaded strategy; it then opens
  // in its tab as every strategy does.
  std::string name;
  {
    CStrategyWindow maker(m_store, *this, m_childSite, m_codeViews, m_services.codeView, this);
    // On failure nothing is opened and the maker is destroyed with the block. The name is read
    // from the maker afterwards, not taken from the given title.
    if (!maker.Document().OnOpenDocument(title, code)) return false;
    name = maker.Title();
  }
  Log_Default("CScriptEditorDemoApp::OnOpenCloudPolicy", "云端策略 %s\n", name.c_str());
  return OnFileOpen(name);
}

void CMainFrame::OnAddImportIndicator() {
  // The second argument selects the dialog's use: 1 for opening a strategy, 2 here. The returned
  // name is not used in this case.
  if (m_services.openDialog) m_services.openDialog(*this, 2);
}

int CMainFrame::ImportRowCount() const {
  // -1 says that the information window has not been made yet, which callers can tell from 0, an
  // existing page with an empty list.
  return m_policyInfo ? static_cast<int>(m_policyInfo->ImportPage()->Model().Rows().size()) : -1;
}

void CMainFrame::AddPickedImport(const std::string& name) {
  if (!m_policyInfo || !m_services.imports) return;
  std::string params, usage;
  ImportInfo_DescribeIndicator(*m_services.imports, name, "", params, usage);
  CDlgImportInfo* page = m_policyInfo->ImportPage();
  // The described parameters are normalised before they are stored in the row, and the list is
  // rebuilt only if the page accepted the row.
  if (page->AddIndicatorRow(name, ImportInfo_NormaliseParams(*m_services.imports, name, params))) page->RebuildImportList();
}

void CMainFrame::OnUploadPolicy() {
  CStrategyWindow* w = ActiveStrategy();
  if (!w || !m_services.cloud || !m_services.cloudList) return;
  // What goes up is the text in the view, including edits not yet saved. Without the cloud service
  // or its list the command does nothing.
  CloudCommand_Upload(this, *m_services.cloud, *m_services.cloudList, w->Title(), w->CodeView().text().toStdString());
}

void CMainFrame::OnPolicyHistory() {
  CStrategyWindow* w = ActiveStrategy();
  if (!w || !m_services.cloud || !m_services.cloudList) return;
  CloudCommand_History(this, *m_services.cloud, *m_services.cloudList, w->Title());
}

void CMainFrame::OnShowMDITabContextMenu(const QPoint& global, bool tabDrop) {
  if (tabDrop || !ActiveStrategy()) return;
  QMenu menu(this);
  menu.setObjectName("tabMenu");
  // The menu borrows the frame's actions, so destroying this local menu leaves them alive, and an
  // action disabled elsewhere appears disabled here.
  for (const int id : {kClosePolicy, kExportPolicy, kDeletePolicy, kCopyPolicy, kPolicyHistory, kUploadPolicy})
    menu.addAction(m_commands.at(id));
  menu.exec(global);
}

std::intptr_t CMainFrame::OnInsertCodeText(const WindowMessage& message) {
  // The callback's false reports that there was no open strategy to take the text; the message
  // itself is interpreted by the shell function.
  return Shell_OnInsertCodeText(message, [this](const std::string& text) {
    CStrategyWindow* w = ActiveStrategy();
    if (!w) return false;
    w->View().InsertCodeBlock(text);
    return true;
  });
}

void CMainFrame::OnShowFunWnd() {
  if (!KeywordLists_Get()) {
    // Made before the start-up worker published the list, the pane would
    // show an empty list: it comes when the list does.
    m_sysFuncWanted = true;
    statusBar()->showMessage("正在读取系统函数...");
    return;
  }
  // Made once and kept, so later calls just bring the same finder to the front with its contents
  // as they were.
  if (!m_funWnd) {
    m_funWnd = new CFunWndDlg(m_userId, m_services.codeSegments.get(), this);
    // Only the stored size counts: the finder opens over the frame.
    m_funWnd->Place(this, true);
  }
  m_funWnd->show();
  m_funWnd->raise();
  m_funWnd->activateWindow();
}

void CMainFrame::OnShowCodeTemplate() {
  if (!m_codeTemplate) {
    // The contracts are loaded before the browser is initialised, and only for its first creation.
    if (m_services.loadContracts) m_services.loadContracts();
    auto browser = std::make_unique<CDlgCodeTemplate>();
    // The browser is still held by the local pointer here, so a failed initialisation discards it
    // and the next call tries again from the start.
    if (!browser->OnInitDialog()) return;
    // Closed, the browser hands the keys back to the editor, where its copy is pasted.
    connect(browser.get(), &QDialog::finished, this, [this] {
      activateWindow();
      if (CStrategyWindow* w = ActiveStrategy()) w->CodeView().setFocus();
    });
    m_codeTemplate = std::move(browser);
  }
  m_codeTemplate->showNormal();
  m_codeTemplate->raise();
  m_codeTemplate->activateWindow();
}

// Null until OnShowFunWnd has made the finder, as for UserCodePane below.
CSystemFuncPropertiesWnd* CMainFrame::SystemFunctionPane() const {
  return m_funWnd ? m_funWnd->SystemFuncPane() : nullptr;
}

CUserFuncPropertiesWnd* CMainFrame::UserCodePane() const { return m_funWnd ? m_funWnd->UserCodePane() : nullptr; }

std::string CMainFrame::ActivePolicyName() const {
  // With an import registry its answer is final, even when it is empty; the front tab's title is
  // used only when there is no registry.
  if (m_services.imports) return m_services.imports->ImportInfo_GetActivePolicyName();
  const CStrategyWindow* w = ActiveStrategy();
  return w ? w->Title() : std::string();
}

void CMainFrame::ShowPolicyInfo() {
  Log_Default("CMainFrame::ShowPolicyInfo", "entry\n");
  // The window and its wiring are made on the first call and reused afterwards. RefreshPolicyInfo,
  // AddPickedImport and ImportRowCount test the same pointer and do not create it.
  if (!m_policyInfo) {
    m_policyInfo = new CPolicyInfoDlg(m_userId, m_store, m_services.imports, this);
    // The page's password button goes through the frame's command, so it obeys the same enabled
    // state as the menu and does nothing when no strategy is open.
    m_policyInfo->InfoPage()->SetPasswordCommand([this] {
      if (QAction* command = Command(kSetPassword); command && command->isEnabled()) command->trigger();
    });
    CDlgImportInfo::Services pages;
    pages.save = [this] { OnFileSave(); };
    pages.addIndicator = [this] { OnAddImportIndicator(); };
    // The catalogue's description follows the list ("多周期指标").
    pages.refreshDescription = [this] {
      ScriptInfo info;
      info.name = ActivePolicyName();
      if (m_store.Script_LoadScriptInfo(info)) m_store.Script_SaveIndicatorInfo(info);
    };
    // When the frame has no contract picker the page receives an empty function, not a wrapper
    // that would fail when called.
    pages.pickContract = m_services.pickContract ? [this] { return m_services.pickContract(m_policyInfo); }
                                                 : std::function<std::optional<std::string>()>();
    m_policyInfo->ImportPage()->SetServices(std::move(pages));
    m_policyInfo->Place(this, m_policyInfo->Positions().UsedDefault());
  }
  const std::string name = ActivePolicyName();
  // With no active strategy the page keeps what it shows, and the window still opens.
  if (!name.empty()) m_policyInfo->InfoPage()->LoadScriptInfo(name);
  m_policyInfo->SelectTab("策略信息");
  m_policyInfo->show();
  m_policyInfo->raise();
}

void CMainFrame::OnMultiPeriod() {
  // ShowPolicyInfo builds the window but selects "策略信息", so the wanted tab has to be selected
  // after it. An existing window is not reloaded here.
  if (!m_policyInfo) ShowPolicyInfo();
  m_policyInfo->SelectTab("多周期指标");
  m_policyInfo->show();
  m_policyInfo->raise();
}

void CMainFrame::RefreshPolicyInfo() {
  if (!m_policyInfo) return;
  const std::string name = ActivePolicyName();
  if (!name.empty()) m_policyInfo->InfoPage()->LoadScriptInfo(name);
  m_policyInfo->ImportPage()->UpdateImportInfo();
}

namespace {

constexpr int kHelperWidth = 1280;
constexpr int kHelperHeight = 900;

// Made on first use over the frame, then shown again as it is.
void ShowHelper(CMainFrame& frame, std::shared_ptr<CDlgBrowserHelper>& helper, const std::string& url,
                const char* caption) {
  // The address and caption count only at creation. Later calls show the existing window, so a
  // changed URL would not take effect while the helper lives. Size and address are set before
  // Create.
  if (!helper) {
    helper = std::make_shared<CDlgBrowserHelper>(&frame);
    helper->setWindowTitle(caption);
    helper->m_rect = QRect(0, 0, kHelperWidth, kHelperHeight);
    helper->m_strUrl = url;
    helper->Create();
  }
  helper->show();
  helper->raise();
}

}  // namespace

void CMainFrame::ShowFuncHelper() { ShowHelper(*this, m_funcHelper, m_services.funcHelpUrl, "函数帮助"); }

void CMainFrame::OnShowTutorial() { ShowHelper(*this, m_tutorial, m_services.tutorialUrl, "入门教程"); }

void CMainFrame::OnCloudPage() {
  if (!m_services.cloudPage) return;
  // The page is asked for at each call, so the open function gets a fresh value while m_cloudPage
  // carries the window from one call to the next.
  CloudPage_Open(m_cloudPage, m_services.cloudPage());
}

void CMainFrame::OnAddCodeSegment(const std::string& code) {
  if (m_services.codeSegments) m_services.codeSegments->ShowCodeSegmentsDlg(CodeSegment("", code));
}

void CMainFrame::OnWordListsPublished() {
  Log_Default("CMainFrame::OnWordListsPublished", "关键字列表和系统函数已读取\n");
  // Views opened before the lists came colour and complete with them now.
  for (CStrategyWindow* w : Strategies()) w->View().ApplyWordLists(KeywordLists_Get());
  if (!m_sysFuncWanted) return;
  // Reset before the call: OnShowFunWnd sets the flag again if the lists are still missing, and
  // clearing it afterwards would lose that request.
  m_sysFuncWanted = false;
  statusBar()->clearMessage();
  OnShowFunWnd();
}

void CMainFrame::Raise() {
  // showNormal is limited to the minimised case because it would also shrink a maximised window.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  Log_Default("CMainFrame::Raise", "置顶\n");
}

bool CMainFrame::IsOpen(const std::string& name) { return FindStrategy(name) != nullptr; }

// 0 stands for a strategy that is not open, so ask IsOpen when that has to be told from an empty
// result.
int CMainFrame::LineCount(const std::string& name) {
  CStrategyWindow* w = FindStrategy(name);
  return w ? w->LineCount() : 0;
}

void CMainFrame::GoToLine(const std::string& name, int line) {
  if (CStrategyWindow* w = FindStrategy(name)) {
    w->GoToLine(line);
    Log_Default("CMainFrame::GoToLine", "%s 第%d行\n", name.c_str(), line);
  }
}

void CMainFrame::Activate(const std::string& name) {
  if (CStrategyWindow* w = FindStrategy(name)) Activate(w);
}

// An empty name leads to the open dialog, as OnFileOpen treats it as "not given".
void CMainFrame::Open(const std::string& name) { OnFileOpen(name); }

// False means that no tab has the name and nothing was changed, so the caller can go on to open
// it.
bool CMainFrame::ActivateOpenView(const std::string& name) {
  CStrategyWindow* w = FindStrategy(name);
  if (!w) return false;
  Activate(w);
  return true;
}

void CMainFrame::AddOpenedFile(const std::string& name) {
  if (m_services.addOpenedFile) m_services.addOpenedFile(name);
}

// The services are optional functions. An unset one counts as a failed start here, as 0 in
// OpenProgram, and as nothing to do in AddOpenedFile and OpenBuildLog.
bool CMainFrame::StartProgram(const std::string& program, const std::string& argument) {
  return m_services.startProgram && m_services.startProgram(program, argument);
}

int CMainFrame::OpenProgram(const std::string& program, const std::string& userId, const std::string& extra) {
  return m_services.openProgram ? m_services.openProgram(program, userId, extra) : 0;
}

void CMainFrame::OpenBuildLog(const std::string& path) {
  if (m_services.openBuildLog) m_services.openBuildLog(path);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Every changed strategy is asked, captioned with its name; Cancel keeps
  // the editor open, and so does a save that failed (its tab stays marked).
  const std::vector<CStrategyWindow*> windows = Strategies();
  for (CStrategyWindow* w : windows) {
    if (!w->Document().IsModified()) continue;
    // The tab is brought to the front first, so the user sees the text the question is about.
    Activate(w);
    const int answer = Prompt_MessageBox(this, "是否保存更改?", w->Title(), MB_YESNOCANCEL | MB_ICONQUESTION);
    // No tab is closed inside this loop. With three changed strategies answered Yes, No and
    // Cancel, the first has been saved, but all three tabs stay open and so does the frame.
    if (answer == IDCANCEL || (answer == IDYES && !w->Save())) {
      event->ignore();
      return;
    }
  }
  // Reached only when every question was answered, so a cancelled exit does not write the layout.
  SaveLayout();
  for (CStrategyWindow* w : windows) w->CloseAsked();
  // The template browser has no owner: it goes with the frame.
  if (m_codeTemplate) m_codeTemplate->hide();
  event->accept();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the application and on the tab bar itself, so a tab event can pass here
  // twice. The cases below set the same values again on the second pass and must stay repeatable.
  if (watched == m_tabs) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          m_tabPressed = true;
          m_tabDragged = false;
          m_tabPressAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        }
        break;
      case QEvent::MouseMove:
        // A shaky click must not count as a drag. With a drag distance of 10, a move of 6 across
        // and 4 down adds up to 10 and is a drag; 5 and 4 is not.
        if (m_tabPressed &&
            (static_cast<QMouseEvent*>(event)->position().toPoint() - m_tabPressAt).manhattanLength() >=
                QApplication::startDragDistance())
          m_tabDragged = true;
        break;
      case QEvent::MouseButtonRelease:
        // Both flags fall with the left button, so m_tabDragged is true only while a drag is under
        // way. A context menu asked for during one is refused by OnShowMDITabContextMenu.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_tabPressed = m_tabDragged = false;
        break;
      case QEvent::ContextMenu: {
        // The menu acts on the active strategy, as every tab command does.
        auto* menu = static_cast<QContextMenuEvent*>(event);
        OnShowMDITabContextMenu(menu->globalPos(), m_tabDragged);
        // Consumed even when no menu was shown. This also ends the event at the application's
        // filter, so the tab bar's own pass does not open a second menu.
        return true;
      }
      default: break;
    }
    return QMainWindow::eventFilter(watched, event);
  }
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Qt sends a key to the native window object before the widget, and the cast skips that first
    // delivery. Keys typed in other top-level windows, or while a dialog or menu is up, keep their
    // usual meaning.
    if (widget && widget->window() == this && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // The frame's own keys before the table: Escape never reaches an
      // accelerator; Ctrl+Shift+M starts the batch compile.
      const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
      if (key->key() == Qt::Key_Escape) return QMainWindow::eventFilter(watched, event);
      if (key->key() == Qt::Key_M && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        OnBatchCompile();
        return true;
      }
      // Ctrl+S becomes 57603 and triggers the save action; Ctrl+C becomes 57634 and is left to the
      // view; F3 becomes 1 and is swallowed; Alt+Down becomes 32863, has no action and goes on to
      // the widget.
      const int id = MainFrame_AcceleratorCommand(key->key(), static_cast<int>(key->modifiers()));
      if (id != 0 && !ViewHandlesKey(id)) {
        if (IsTabMenuChoice(id)) return true;
        if (QAction* action = Command(id); action && action->isEnabled()) action->trigger();
        // A key of the table never reaches the view, also while its command is off.
        return Command(id) != nullptr;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::SaveLayout() {
  QSettings layout(Q(File_GetInstallDir() + kLayoutFile), QSettings::IniFormat);
  // Geometry holds the window's size and place, state the toolbars and docks. The keys must match
  // those in RestoreLayout.
  layout.setValue("MainFrame/geometry", saveGeometry());
  layout.setValue("MainFrame/state", saveState());
}

void CMainFrame::RestoreLayout() {
  QSettings layout(Q(File_GetInstallDir() + kLayoutFile), QSettings::IniFormat);
  // On a first start the values are missing and turn into empty arrays, which Qt rejects without
  // changing anything, so the size and dock height from the constructor remain.
  restoreGeometry(layout.value("MainFrame/geometry").toByteArray());
  restoreState(layout.value("MainFrame/state").toByteArray());
}
