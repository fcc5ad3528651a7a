/*
 * Builds, runs and tears down the frameless top-level window of the terminal. The constructor
 * prepares the helpers and joins the message bus; DoModal then shows the window, lets OnInitDialog
 * create the parts in order, and spins a nested event loop until the window closes. Much of the
 * work goes through optional callbacks in m_services: where one is empty, a placeholder or a
 * built-in default steps in, or the step is skipped. Closing runs OnClose, which saves, and then
 * OnDestroy, which stops the timers and releases; m_closed and m_destroyed keep that pair from
 * running again on a later close or in the destructor.
 */
#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

#include "canvas/qt_canvas.h"
#include "chart/chart_style.h"
#include "controls/adjust_edge_ctrl.h"
#include "controls/small_dialogs.h"
#include "controls/tab_ctrls.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "marketdata/history.h"
#include "shell/main_window_steps.h"
#include "shell/message_centre.h"
#include "shell/settings_files.h"
#include "shell/startup.h"
#include "shell/tab_rows.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "ui/browser.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

namespace {

const QColor kBackground(44, 44, 44);
const QColor kPartBackground(30, 30, 30);
const QColor kPartText(130, 130, 130);
const QColor kPartBorder(64, 64, 64);

}  // namespace

// The parameter is moved into m_services first, so the body must read the member and not the
// emptied argument. The child parts are not made here but in OnInitDialog, so handlers that can
// run earlier have to cope without them.
CDedizirezDlg::CDedizirezDlg(Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_services(std::move(services)) {
  setObjectName("CDedizirezDlg");
  std::string account, server;
  if (CFuturesInstrumentInfo::GetBindAccount(account, server)) m_strBindAccount = account;
  const CustomBrandInfo& brand = UI_CustomBrandInfo();
  setWindowTitle(QString::fromStdString(brand.strSoftName + "Darvex量化版"));
  m_words = m_services.words;
  m_orderDialogs = std::make_unique<OrderDialogHost>(m_services.orderDialogs);
  // WindowCommandServices gets a copy, so m_services.commands itself stays as the caller gave it.
  // It reads m_services and m_words, so both must be set before this line.
  m_commands = std::make_unique<MainCommands>(WindowCommandServices(m_services.commands));
  // With the words the window answers the bus: the frame's own messages, then the words.
  if (m_words) {
    WindowBus::Instance().Attach(this, [this](const WindowMessage& m) { return OnWindowMessage(m); });
    WindowBus::Instance().SetNamed("main", this);
  }
  // A first restore frame for ToggleMaximize, until KeepDefaultFrame replaces it with a real
  // geometry of the window.
  m_rcDefault = MainFrame_InitDefaultFrame(WorkArea());
  // Without tracking, Qt sends move events only while a button is held, and the cursor would not
  // change when hovering over the border.
  setMouseTracking(true);
  // Installed on the application rather than the window, so that eventFilter sees a key before the
  // child control that has the focus.
  qApp->installEventFilter(this);
}

// A window deleted without having been closed still gets its OnDestroy here, once; the saving
// steps belong to OnClose and are not run from here.
CDedizirezDlg::~CDedizirezDlg() {
  if (!m_destroyed) OnDestroy();
  Log_Default("CDedizirezDlg::~CDedizirezDlg", "正常退出!\n");
}

// Makes a bordered label that stands in for a window no service supplied. It is a child of this
// window, so Qt frees it, and LayoutFrame places it like the real part.
QWidget* CDedizirezDlg::MakePart(const char* name, const QString& caption) {
  auto* part = new QLabel(caption, this);
  part->setObjectName(name);
  part->setAlignment(Qt::AlignCenter);
  // A placeholder shows where its window goes and what it will be.
  part->setStyleSheet(QString("QLabel { background: %1; color: %2; border: 1px solid %3; }")
                          .arg(kPartBackground.name(), kPartText.name(), kPartBorder.name()));
  part->show();
  return part;
}

void CDedizirezDlg::DispatchTick(const QuoteRecord& quote) {
  if (m_services.dispatchTick) m_services.dispatchTick(quote);
}

void CDedizirezDlg::DispatchListQuote(const QuoteRecord& quote) {
  if (m_services.dispatchListQuote) m_services.dispatchListQuote(quote);
}

void CDedizirezDlg::PostToWindow(std::function<void()> call) {
  // Queued onto the window's thread; dropped when the window is gone by then.
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CDedizirezDlg::RequestClose() { close(); }

// Stopped timers stay in the map, so being present is not enough: an id that was killed, or a
// single shot that has fired, gives false.
bool CDedizirezDlg::TimerArmed(int id) const {
  const auto it = m_timers.find(id);
  return it != m_timers.end() && it->second->isActive();
}

// Creates the QTimer on the first use of an id and reuses it afterwards, so timeout is connected
// only once. Arming an id that is already running restarts its interval.
void CDedizirezDlg::ArmTimer(int id, int periodMs, bool once) {
  // operator[] inserts a null pointer for a new id, and because timer is a reference, the
  // assignment below stores the new object in the map.
  QTimer*& timer = m_timers[id];
  if (!timer) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
  }
  timer->setSingleShot(once);
  // With a scale of 0.01 a period of 3000 becomes 30 ms. With 0.0001 it would round from 0.3 to 0,
  // which Qt fires on every pass of the event loop, so 1 ms is the floor.
  timer->start(std::max(1, static_cast<int>(std::lround(periodMs * m_services.timerScale))));
}

// Stops the timer but keeps it for ArmTimer to reuse; an id that was never armed is ignored.
void CDedizirezDlg::KillTimer(int id) {
  if (auto it = m_timers.find(id); it != m_timers.end()) it->second->stop();
}

// A case that returns has dealt with the tick; one that breaks hands the id on to
// m_services.onTimer. The server check and the panel timer use the window's own handlers only when
// m_services.timers is set, otherwise they too reach that hook.
void CDedizirezDlg::OnTimer(int id) {
  switch (id) {
    case kTimerUserNotice:
      KillTimer(kTimerUserNotice);  // once only
      MsgCenter_SendUserName();
      return;
    case kTimerIdle:
      return;
    case kTimerStartStep:
      KillTimer(kTimerStartStep);  // once only
      // Builds the message centre while keeping it hidden, so a later request to show it finds it
      // ready.
      ShowMessageCentre(false);
      return;
    case kTimerModelStart:
      OnModelStartTimer();
      return;
    case kTimerRealLoginWait:
      OnRealLoginWaitTimer();
      return;
    case kTimerServerCheck:
      if (m_services.timers) return OnServerCheckTimer();
      break;
    case kTimerPanel:
      if (m_services.timers) return OnPanelTimer();
      break;
    default:
      break;
  }
  if (m_services.onTimer) m_services.onTimer(id);
}

// Runs from DoModal after the window is already visible. The order counts: the tab rows must exist
// before the page tabs replace their placeholder, the tool bar before its buttons are set, and
// every part before m_bInitDone opens the handlers that wait for it.
void CDedizirezDlg::OnInitDialog() {
  // The frame is drawn by the window itself (no caption, no border).
  Shell_ReadPlaybackInitCapital();
  Log_Default("CDedizirezDlg::OnInitDialog", "OnInitDialog");
  Shell_AppendMainLog("Main UI Init");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kBackground);
  setPalette(palette);

  Data_CountTimeStart("OnInitDialog");
  Data_CountTime(0);
  if (m_services.startLogic) {
    const std::string failure = m_services.startLogic(*this);
    // An empty string means success. A failure is only reported: once the box is dismissed the
    // set-up continues.
    if (!failure.empty()) Prompt_MessageBox(this, failure, windowTitle().toStdString(), MB_OK | MB_ICONERROR);
  }
  Data_CountTime(1);
  EnsureOrderSoundFile();

  CreateTabRows();
  Data_CountTime(2);
  if (m_services.createPages) m_wndPages = m_services.createPages(*this);
  if (m_wndPages) {
    m_wndPages->show();
  } else {
    m_wndPages = MakePart("m_wndPages", "页面窗口");
  }
  Data_CountTime(3);

  const std::string scheme = Shell_ColorSchemePath();
  Graph_LoadColorScheme(scheme);
  // With the colours loaded, the page area reads the user's pages and the
  // page tabs show them (null: the placeholder tabs stay).
  if (m_services.createPageTabs) {
    if (QWidget* tabs = m_services.createPageTabs(*this)) {
      // The placeholder from CreateTabRows goes before the pointer is overwritten; otherwise it
      // would stay on the window as a second, unmanaged child.
      delete m_tabPages;
      m_tabPages = tabs;
      m_tabPages->show();
    }
  }
  // The page row's choices go through the frame (the playback page is kept).
  auto* pageRow = dynamic_cast<CReTabCtrl*>(m_tabPages);
  // A placeholder is a QLabel, so the cast gives null and no choice is connected. The same
  // possibly null pointer goes to Attach below.
  if (pageRow) pageRow->SetOnChoose([this](int index) { OnSelChangePageTab(index); });
  if (m_services.tabRows) m_services.tabRows->Attach(pageRow, m_tabExchanges);
  // The market group shown at the last close: its tab is chosen again once the frame stands.
  if (m_services.framePages) {
    const std::string group = m_services.framePages->GroupShownAtLastClose();
    for (int i = 0; !group.empty() && i < m_tabExchanges->count(); ++i)
      if (m_tabExchanges->tabText(i).toStdString() == group) {
        // Deferred to the event loop because OnSelChangeExchangeTab lays out the frame and
        // switches the page, while parts such as the menu and the lower bands are still to be made
        // below. The index is captured by value, and only the first matching tab is chosen.
        QTimer::singleShot(0, this, [this, i] { OnSelChangeExchangeTab(i); });
        break;
      }
  }
  Data_CountTime(41);
  Data_CountTime(42);
  // The work area of the screen; off screen (no real screen to fill) a
  // picture of a common desktop size.
  {
    const gdi::RECT work = WorkArea();
    // The smallest frame: half a full screen's client area.
    const gdi::SIZE least = MainFrame_MinimumSize(work.Width(), work.Height());
    setMinimumSize(least.cx, least.cy);
    // The resize event this causes does no layout yet, since m_edge is made later in
    // CreateLowerPart; the explicit LayoutFrame near the end does the first one.
    setGeometry(work.left, work.top, work.Width(), work.Height());
  }
  Data_CountTime(43);

  CreateMenuBar();
  Data_CountTime(5);

  bool toolBar = true;
  if (m_services.createToolBar) {
    toolBar = m_services.createToolBar(*this);
    // The hook reports only success or failure, so its widget is looked up by object name among
    // the direct children. If none has that name the pointer is null, which Place accepts.
    m_toolBar = findChild<QWidget*>("m_toolBar", Qt::FindDirectChildrenOnly);
  } else {
    m_toolBar = new CMyMFCToolBar(this, [this](int id) { OnMenuCommand(id); });
    m_toolBar->show();
  }
  // No loop runs yet, so this only records code 2 and the request. DoModal checks the request
  // after this method returns, closes the window and returns 2.
  if (!toolBar) EndDialog(2);  // the rest of the set-up still runs
  // The setToolbarImage hook finds the bar through m_toolBar, so that member has to be assigned
  // before this call.
  m_commands->SetToolbarButtons();
  Data_CountTime(6);

  m_navBar = new CDlgNavigationBar(this, m_services.navBar);
  m_navBar->show();
  Data_CountTime(7);
  CreateLowerPart();
  Data_CountTime(8);
  Data_CountTimeStop();

  // Opens the gates: from here the event filter acts on keys, a resize may rebuild the panes, and
  // KeepDefaultFrame may record the geometry.
  m_bInitDone = 1;
  ArmTimer(kTimerServerCheck, 3000, true);
  ArmTimer(kTimerUserNotice, 10000, true);
  ArmTimer(kTimerIdle, 5000, false);
  // LayoutFrame reads both flags, so they are set before it.
  m_bShowNavBar = m_bShowNoteList = true;
  LayoutFrame();

  Shell_DeleteOldDebugLogs(CFuturesInstrumentInfo::GetUserId());
  if (m_services.loadAlertSettings) m_services.loadAlertSettings();
  ArmTimer(kTimerPanel, 1000, false);
  Shell_NormaliseAutoTradeFile();
  if (m_services.cleanToolData) m_services.cleanToolData();
  ArmTimer(kTimerStartStep, 3000, true);
  MessagePublicClass_Instance().AddText("Quarrix量化系统启动成功!");
}

void CDedizirezDlg::OnMenuCommand(int id) { m_commands->OnMenuCommand(id); }

// Does nothing once the window exists. It works on a copy of the services and fills in only the
// choice handler and the trading environment when the caller left them empty.
void CDedizirezDlg::CreateFloatContracts() {
  if (m_pFloatContracts) return;
  CDlgFloatSubContract::Services s = m_services.floatContracts;
  if (!s.onChosen) s.onChosen = [this](const ContractNameCode& pair) { OnContractChosen(ContractChoice{pair.name, pair.code}); };
  if (!s.model.tradeEnv && m_services.tradeEnv) s.model.tradeEnv = m_services.tradeEnv;
  m_pFloatContracts = new CDlgFloatSubContract(this, std::move(s));
  {
    // Guards the m_watched pointer, which WatchedContracts reads under the same lock.
    std::lock_guard guard(m_watchedLock);
    m_watched = m_pFloatContracts->Model();
  }
  const std::optional<gdi::RECT> saved = WatchedContracts_LoadPlace();
  // The place is kept relative to this window. Without a saved one it starts 300 pixels in from
  // the right edge: at a width of 1600 that is (1300, 44), then converted to screen coordinates.
  const QPoint client = saved ? QPoint(saved->left, saved->top) : QPoint(width() - 300, 44);
  m_pFloatContracts->move(mapToGlobal(client));
  m_pFloatContracts->show();
}

// The reverse of the placing in CreateFloatContracts: the screen position is mapped back to client
// coordinates. Without a window it returns false and leaves the stored place untouched.
bool CDedizirezDlg::SaveFloatContractsPlace() const {
  if (!m_pFloatContracts) return false;
  const QPoint topLeft = mapFromGlobal(m_pFloatContracts->pos());
  return WatchedContracts_SavePlace(gdi::RECT{topLeft.x(), topLeft.y(), topLeft.x() + m_pFloatContracts->width(),
                                              topLeft.y() + m_pFloatContracts->height()});
}

// nullopt says the floating window was never made, which callers can tell apart from a made window
// with an empty list.
std::optional<std::vector<std::string>> CDedizirezDlg::WatchedContracts() const {
  std::lock_guard guard(m_watchedLock);
  if (!m_watched) return std::nullopt;
  return m_watched->Codes();
}

// Refreshes only when the model's OnQuote returns true, so other quotes cost no redraw.
void CDedizirezDlg::UpdateWatchedRow(const QuoteRecord& quote) {
  if (!m_pFloatContracts) return;
  if (m_pFloatContracts->Model()->OnQuote(quote)) m_pFloatContracts->Refresh();
}

// Completes a copy of the bar's services with this window's defaults, then creates the bar. Slots
// the caller has set are left alone, since fill writes only to empty ones.
void CDedizirezDlg::CreateMenuBar() {
  CDlgMenu::Services bar = m_services.menuBar;
  const auto fill = [](auto& slot, auto value) {
    if (!slot) slot = std::move(value);
  };
  fill(bar.menuCommand, [this](int id) { OnMenuCommand(id); });
  fill(bar.closeQuickOrder, [this] {
    // Deletion waits for the event loop, so a handler of the box still on the stack can finish;
    // clearing the pointer at once keeps OnDestroy from using it again.
    if (m_pQuickOrderBox) m_pQuickOrderBox->deleteLater();
    m_pQuickOrderBox = nullptr;
  });
  // The bar's messages reach this window's own handler, sent or queued.
  fill(bar.sendToMain, [this](const WindowMessage& m) { OnWindowMessage(m); });
  fill(bar.postToMain, [this](const WindowMessage& m) {
    // The message is copied into the lambda because the queued call runs after the caller's
    // reference may have ended.
    QMetaObject::invokeMethod(this, [this, m] { OnWindowMessage(m); }, Qt::QueuedConnection);
  });
  fill(bar.runRealLogin, m_services.commands.runRealLogin);
  // The two scales combine: 0.5 for the bar and 0.1 for the window give 0.05.
  bar.timerScale *= m_services.timerScale;
  m_dlgMenu = new CDlgMenu(this, std::move(bar));
  // Only a starting geometry; LayoutFrame places the bar again from the computed frame.
  m_dlgMenu->setGeometry(1, 1, 1917, 29);
  m_dlgMenu->show();
  // F3 and the login caption (4026, timer 1's real login) go to the bar.
  QPointer<CDlgMenu> menu(m_dlgMenu);
  // This is written into m_services itself, where OnShortcutKey looks for it. The lambda can
  // outlive the bar, so it holds a QPointer, which becomes null when the bar is destroyed.
  fill(m_services.openTickerSelection, [menu] {
    if (menu) menu->OpenTickerPicker();
  });
  const auto caption = [menu](const std::string& text) {
    if (menu) menu->SetTradeLinkText(text);
  };
  if (m_services.timers) fill(m_services.timers->setLoginCaption, caption);
  if (m_words) fill(m_words->Peers().setLoginCaption, caption);
}

// Takes the services by value and returns them with the empty slots filled. It is called from the
// constructor, before the parts exist, so the lambdas read members through this when a command
// runs instead of capturing their values now. The page callbacks hold the shared pointer and are
// filled only when framePages is set.
MainCommandServices CDedizirezDlg::WindowCommandServices(MainCommandServices s) {
  const auto fill = [](auto& slot, auto value) {
    if (!slot) slot = std::move(value);
  };
  const std::shared_ptr<MainFramePages> frame = m_services.framePages;
  if (frame) {
    fill(s.currentPage, [frame] { return frame->CurrentPageName(); });
    fill(s.back, [frame] { frame->SwitchFocusPaneType(); });  // as Esc
    fill(s.saveCurrentPage, [frame] { return frame->SaveCurrentPage(); });
    fill(s.setGraphType, [frame](int type) { frame->SetFocusedGraphType(type); });
    fill(s.focusedGraphType, [frame] { return frame->GetFocusedGraphType(); });
  }
  // The words' windows are looked up at each command (compose may attach them after the window).
  fill(s.changeCycle, [this](int count, int unit) {
    if (m_words && m_words->Peers().pages) m_words->Peers().pages->ChangeFocusedGraphCycle(count, unit);
  });
  fill(s.openQuickOrder, [this] {
    if (m_words && m_words->Peers().quickOrder) m_words->Peers().quickOrder->Show();
  });
  fill(s.openMarketPlayback, [this] {
    if (m_words && m_words->Peers().replay) m_words->Peers().replay->OpenMarketPlayback();
  });
  fill(s.panelCmd, [this](int cmd) { OnPanelCmdMsg(cmd); });
  fill(s.setToolbarImage, [this](int id, int image) {
    // A tool bar of another type, as createToolBar may supply, fails the cast and the image change
    // is skipped.
    if (auto* bar = dynamic_cast<CMyMFCToolBar*>(m_toolBar)) bar->SetUserImage(id, image);
  });
  fill(s.setSoundOn, [](bool on) { Trade_GetSoundPlayer().SetEnabled(on); });
  fill(s.message, [this](const std::string& text, const std::string& caption) {
    Prompt_MessageBox(this, text, caption, MB_OK | MB_ICONEXCLAMATION);
  });
  fill(s.boundAccount, [this] { return m_strBindAccount; });
  // 3005: the floating watched-contract window, made once, then shown or hidden.
  fill(s.floatContractsExist, [this] { return m_pFloatContracts != nullptr; });
  fill(s.createFloatContracts, [this] { CreateFloatContracts(); });
  fill(s.floatContractsShown, [this] { return m_pFloatContracts && m_pFloatContracts->isVisible(); });
  fill(s.showFloatContracts, [this](bool shown) {
    if (m_pFloatContracts) m_pFloatContracts->setVisible(shown);
  });
  fill(s.isRealLogin, [] { return Trade_IsRealLogin(); });
  fill(s.sendLoginCaption, [this] { OnTradeLoginMsg(); });
  fill(s.userId, [] { return CFuturesInstrumentInfo::GetUserId(); });
  fill(s.foreignEdition, [] { return Sys_IsSpProgram(); });
  fill(s.showEvaluationRecords, [this](const std::string& user) { DialogKit_ShowEvaluationDlg(this, user); });
  fill(s.showMessageCentre, [this] { ShowMessageCentre(true); });
  fill(s.markIndicatorReload, [] { File_SetUpdatePolicyFlag(CFuturesInstrumentInfo::GetUserId()); });
  // 3012: the cycle panel of 5, 10, 15 and 30 seconds (its buttons send 15000 to this window).
  fill(s.showCyclePanel, [this] {
    CInterfaceDlg& panel = CInterfaceDlg::Instance({4005, 4006, 4007, 4008}, this);
    panel.Create();
    panel.MoveToCursor();
    panel.ShowNoActivate();
  });
  return s;
}

void CDedizirezDlg::ShowMessageCentre(bool show) {
  if (!m_spMessageCentre) {
    const int refreshMs = std::max(1, static_cast<int>(std::lround(3000 * m_services.timerScale)));
    m_spMessageCentre = std::make_shared<CDlgMessageCentre>(this, MessagePublicClass_Instance(), refreshMs);
    // Centred on the screen once; the window keeps its place from then on.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = m_spMessageCentre->geometry();
      frame.moveCenter(screen->availableGeometry().center());
      m_spMessageCentre->move(frame.topLeft());
    }
  }
  m_spMessageCentre->setVisible(show);
}

// Shows the window, sets it up and blocks until it closes, returning m_endCode. Because show()
// comes first, paint and resize events may arrive before the parts are made.
int CDedizirezDlg::DoModal() {
  show();
  OnInitDialog();
  if (m_endRequested) {
    // The set-up asked to end: the window goes at once with that code.
    close();
    return m_endCode;
  }
  if (m_services.onShown) m_services.onShown(*this);
  // onShown may already have closed the window; entering the loop then would block, as closeEvent
  // had no loop to quit.
  if (!m_closed) {
    m_loop = std::make_unique<QEventLoop>();
    m_loop->exec();
    m_loop.reset();
  }
  return m_endCode;
}

// During set-up this only records the code for DoModal to act on. Once the loop runs it closes the
// window, and closeEvent ends the loop.
void CDedizirezDlg::EndDialog(int code) {
  m_endCode = code;
  m_endRequested = true;
  if (m_loop) close();
}

// The first close saves and tears down; a repeated one is simply accepted. The loop is told to
// quit only after that work, so DoModal returns with it done.
void CDedizirezDlg::closeEvent(QCloseEvent* event) {
  if (!m_closed) {
    OnClose();
    OnDestroy();
  }
  event->accept();
  if (m_loop) m_loop->quit();
}

// m_closed is set before anything else, so a close arriving during the saves does not start them
// again. The logic is released last, after the saving hooks have run.
void CDedizirezDlg::OnClose() {
  m_closed = true;
  Log_Default("CDedizirezDlg::OnClose", "OnClose");
  Shell_ReportLogout(CFuturesInstrumentInfo::GetUserId());
  SavePlaybackCapital();
  // A supplied hook replaces the window's own saving of the floating window's place.
  if (m_services.saveFloatPosition) m_services.saveFloatPosition();
  else SaveFloatContractsPlace();
  if (m_services.savePages) m_services.savePages();
  if (m_services.saveAlertSettings) m_services.saveAlertSettings();
  if (m_services.releaseLogic) m_services.releaseLogic();
}

void CDedizirezDlg::OnDestroy() {
  m_destroyed = true;
  Log_Default("CDedizirezDlg::OnDestroy", "OnDestroy");
  // The timers are stopped but not deleted: they are children of the window and go with it.
  for (auto& [id, timer] : m_timers) timer->stop();
  if (m_services.uploadConfig) m_services.uploadConfig();
  StartupOptions::ReleaseInstance();
  Shell_DeleteLoginMarkers(CFuturesInstrumentInfo::GetUserId());
  if (m_orderDialogs) m_orderDialogs->CloseAll();
  if (m_pQuickOrderBox) m_pQuickOrderBox->deleteLater();  // a child: Qt frees it
  m_pQuickOrderBox = nullptr;
}
