// The main window's frame: its bands and tab rows, the frameless window's
// moves and sizes, the keyboard, message 15000, the order dialogs (15002 to
// 15004) and the watched-contract notice 3026. The rules are main_frame.h's
// plain functions; these members apply them to the widgets. Window thread.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindowStateChangeEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QWindow>

#include <cstdlib>

#include "canvas/qt_canvas.h"
#include "controls/adjust_edge_ctrl.h"
#include "controls/small_dialogs.h"
#include "controls/tab_ctrls.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "shell/main_window.h"
#include "shell/tab_rows.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

namespace {

// Compared exactly with page names and tab texts, so changing it here alone would switch off the
// rule that holds the user on the playback page.
constexpr const char* kPlaybackPage = "历史回放";
constexpr const char* kSavedText = "保存成功！";
constexpr int kNoteListId = 2009;

// Goes through width and height because a QRect's right() is left + width - 1, while a gdi::RECT
// keeps the edge itself: left 10 and width 100 mean 109 in one and 110 in the other.
QRect ToQRect(const gdi::RECT& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

gdi::RECT ToRect(const QRect& r) { return gdi::RectXYWH(r.x(), r.y(), r.width(), r.height()); }

// Accepts a part that was never made. An empty rectangle hides the widget even when shown is true,
// so the layout can drop a band just by giving it no area.
void Place(QWidget* widget, const gdi::RECT& r, bool shown = true) {
  if (!widget) return;
  widget->setGeometry(ToQRect(r));
  widget->setVisible(shown && !r.IsEmpty());
}

// Turns the number from MainFrame_SizingEdge into the edges Qt expects. Corners join two of them,
// as 4 gives top and left; an unlisted number gives no edge.
Qt::Edges EdgesOf(int sizingEdge) {
  switch (sizingEdge) {
    case 1: return Qt::LeftEdge;
    case 2: return Qt::RightEdge;
    case 3: return Qt::TopEdge;
    case 4: return Qt::TopEdge | Qt::LeftEdge;
    case 5: return Qt::TopEdge | Qt::RightEdge;
    case 6: return Qt::BottomEdge;
    case 7: return Qt::BottomEdge | Qt::LeftEdge;
    case 8: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
  }
}

// The default also restores the normal arrow when the pointer leaves the border.
Qt::CursorShape CursorOf(FrameCursor cursor) {
  switch (cursor) {
    case FrameCursor::WestEast: return Qt::SizeHorCursor;
    case FrameCursor::NorthSouth: return Qt::SizeVerCursor;
    case FrameCursor::NorthWestSouthEast: return Qt::SizeFDiagCursor;
    case FrameCursor::NorthEastSouthWest: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
  }
}

// The key as the frame's table knows it.
FrameKey KeyOf(const QKeyEvent& e) {
  const Qt::KeyboardModifiers mods = e.modifiers();
  const bool ctrl = mods & Qt::ControlModifier;
  // Shift is left out on purpose of the test: a shifted letter still counts as a plain one.
  const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  const int key = e.key();
  // The two Ctrl combinations are picked out first. Another one, such as Ctrl+A, is not plain,
  // matches no case below and ends as Other.
  if (ctrl && key == Qt::Key_R) return FrameKey::CtrlR;
  if (ctrl && key == Qt::Key_S) return FrameKey::CtrlS;
  if (plain && key >= Qt::Key_A && key <= Qt::Key_Z) return FrameKey::Letter;
  // Modifiers are not looked at here, so Ctrl+F5 is reported as F5 just like the bare key.
  switch (key) {
    case Qt::Key_Return: case Qt::Key_Enter: return FrameKey::Enter;
    case Qt::Key_Space: return FrameKey::Space;
    case Qt::Key_Escape: return FrameKey::Escape;
    case Qt::Key_PageUp: return FrameKey::PageUp;
    case Qt::Key_PageDown: return FrameKey::PageDown;
    case Qt::Key_F1: return FrameKey::F1;
    case Qt::Key_F2: return FrameKey::F2;
    case Qt::Key_F3: return FrameKey::F3;
    case Qt::Key_F4: return FrameKey::F4;
    case Qt::Key_F5: return FrameKey::F5;
    case Qt::Key_F10: return FrameKey::F10;
    case Qt::Key_F12: return FrameKey::F12;
    default: return FrameKey::Other;
  }
}

}  // namespace

// --- bands and rows ---

void CDedizirezDlg::CreateTabRows() {
  // The page row until the page area gives its own, then the account strip.
  m_tabPages = MakePart("m_tabPages", "页面");
  // The hook may be missing or return null; in both cases the placeholder takes the strip's place.
  if (m_services.createAccountStrip) m_dlgAccInfo = m_services.createAccountStrip(*this);
  if (m_dlgAccInfo) m_dlgAccInfo->show();
  else m_dlgAccInfo = MakePart("m_dlgAccInfo", "账户信息");
  // The tab handlers use both rows without a null check, so they are made here, before any choice
  // can arrive.
  m_tabExchanges = CreateExchangeRow(*this);
  m_tabExchanges->SetOnChoose([this](int index) { OnSelChangeExchangeTab(index); });
  m_tabProducts = CreateProductRow(*this);
  m_tabProducts->SetOnChoose([this](int index) { OnSelChangeProductTab(index); });
}

// Makes the note list, or its placeholder, and the separator above it. Only a supplied list gets
// the control id.
void CDedizirezDlg::CreateLowerPart() {
  if (m_services.createNoteList) m_wndNoteList = m_services.createNoteList(*this);
  if (m_wndNoteList) {
    SetControlId(*m_wndNoteList, kNoteListId);
    m_wndNoteList->show();
  } else {
    m_wndNoteList = MakePart("m_wndNoteList", "信息列表");
  }
  auto* edge = new CAdjustEdgeCtrl("ClientEdge", this);
  edge->setObjectName("m_edge");
  edge->SetColor(kFrameSeparator);
  edge->show();
  // Assigned last, because resizeEvent takes a non-null m_edge as the sign that the parts exist
  // and can be laid out.
  m_edge = edge;
}

// Gives the parts their places: it gathers the size, scale and visibility flags, lets
// MainFrame_Layout compute the rectangles and applies them. Code that changes one of those flags
// has to call it afterwards, or the screen keeps the old arrangement.
void CDedizirezDlg::LayoutFrame() {
  const bool minimised = isMinimized();
  const double s = CPublicDefine::GetInstance().GetScale();
  // The adjusted height is written back, so the next layout starts from the corrected value and
  // not from the one first asked for.
  m_nNoteListHeight = MainFrame_AdjustNoteListHeight(m_nNoteListHeight, height(), s, minimised);
  // Filled by position, so the values must stay in the order of FrameState's fields.
  FrameState st{width(), height(), s, m_bShowNavBar, m_bShowNoteList, m_bProductTabsShown, m_nNoteListHeight};
  const FrameGeometry g = MainFrame_Layout(st);
  Place(m_dlgMenu, g.menu);
  Place(m_toolBar, g.toolBar);
  if (m_navBar) {
    // Not done through Place: here the flag alone decides visibility, even for an empty rectangle.
    m_navBar->setGeometry(ToQRect(g.navBar));
    m_navBar->setVisible(m_bShowNavBar);
  }
  // The page area and the lower part: with a top or bottom drag that made the
  // window taller the lower part moves first, so nothing overlaps on the way.
  const gdi::RECT client{0, 0, width(), height()};
  // Growing from 800 to 900 by such a drag moves the lower part down before the pages expand into
  // its old space. Shrinking from 900 to 800 takes the other order, so the pages give way first.
  const bool lowerFirst = (m_nHitTest == 12 || m_nHitTest == 15) && client.Height() > m_rcLastClient.Height();
  auto pageArea = [&] { Place(m_wndPages, g.pages); };
  auto lowerPart = [&] {
    // Hiding the note list takes its separator with it, while the account strip and the tab rows
    // below keep their own rules.
    Place(m_edge, g.edge, m_bShowNoteList);
    Place(m_wndNoteList, g.noteList, m_bShowNoteList);
    Place(m_dlgAccInfo, g.accInfo);
    Place(m_tabPages, g.tabPages);
    Place(m_tabExchanges, g.tabExchanges);
    Place(m_tabProducts, g.tabProducts, m_bProductTabsShown);
  };
  if (lowerFirst) {
    lowerPart();
    pageArea();
  } else {
    pageArea();
    lowerPart();
  }
  // Stored only after the comparison above, ready for the next layout to tell growing from
  // shrinking.
  m_rcLastClient = client;
  // paintEvent draws from the current size and m_bProductTabsShown, so a change in either needs a
  // repaint even where no child moved.
  update();
}

void CDedizirezDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  gdi::QtCanvas canvas(painter);
  MainFrame_Paint(canvas, width(), height(), CPublicDefine::GetInstance().GetScale(), m_bProductTabsShown);
}

void CDedizirezDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The set-up lays the frame out once its parts exist (the window shows first).
  if (m_edge == nullptr) return;
  LayoutFrame();
  // Comes after LayoutFrame so the panes are rebuilt in a page area that already has its new size,
  // and is held back until the set-up is done.
  if (m_services.framePages && m_bInitDone.load() == 1) m_services.framePages->RebuildPanes();
  KeepDefaultFrame();
}

void CDedizirezDlg::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  KeepDefaultFrame();
}

void CDedizirezDlg::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  // Fires only when the window leaves the minimised state. Other state changes, such as from
  // normal to maximised, fail the first test because the old state was not minimised.
  if ((change->oldState() & Qt::WindowMinimized) && !isMinimized() && m_services.onRestored) m_services.onRestored();
}

void CDedizirezDlg::KeepDefaultFrame() {
  // The frame of the window before its set-up placed it is no restore frame.
  if (m_bInitDone.load() != 1) return;
  // Called after each move and resize, so m_rcDefault follows the window for as long as
  // MainFrame_KeepsDefault accepts the geometry. ToggleMaximize is then given the last accepted
  // frame.
  if (isVisible() && MainFrame_KeepsDefault(ToRect(geometry()), WorkArea(), isMinimized()))
    m_rcDefault = ToRect(geometry());
}

gdi::RECT CDedizirezDlg::WorkArea() const {
  // Off screen there is no desktop to fill: a common desktop size, or the
  // size DEDIZIREZ_SCREEN names (a laptop's, a large screen's).
  if (QGuiApplication::platformName() == "offscreen") return MainFrame_OffscreenWorkArea(std::getenv("DEDIZIREZ_SCREEN"));
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The available geometry leaves out areas such as a task bar. Without any screen a fixed 1600 by
  // 900 is used.
  return screen ? ToRect(screen->availableGeometry()) : gdi::RECT{0, 0, 1600, 900};
}

// Depends on the scale alone, whereas the maximum below also depends on the window height and so
// changes with a resize.
int CDedizirezDlg::GetEdgeMinY() const { return MainFrame_EdgeMinY(0, CPublicDefine::GetInstance().GetScale()); }

int CDedizirezDlg::GetEdgeMaxY() const {
  return MainFrame_EdgeMaxY(height(), CPublicDefine::GetInstance().GetScale());
}

// The line window is made on first use and then only shown or hidden.
void CDedizirezDlg::ShowEdgeLine(bool show) {
  if (!m_pEdgeLine) m_pEdgeLine = new CEdgeDlg(this);
  m_pEdgeLine->ShowBar(show);
}

// --- the frameless window ---

void CDedizirezDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Kept up to date without a button held, since tracking is on. Zero means the pointer is not on
  // the border.
  m_nBorderZone = MainFrame_BorderZone(width(), height(), gdi::POINT{at.x(), at.y()});
  setCursor(CursorOf(MainFrame_Cursor(m_nBorderZone)));
  QWidget::mouseMoveEvent(event);
}

// Sorts a left press into border, caption or client area, in that order, so the border wins where
// it overlaps the caption. Other buttons leave m_nHitTest as it was.
void CDedizirezDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  m_nBorderZone = MainFrame_BorderZone(width(), height(), gdi::POINT{at.x(), at.y()});
  setCursor(CursorOf(MainFrame_Cursor(m_nBorderZone)));
  QWindow* handle = windowHandle();
  if (m_nBorderZone != 0) {
    // Remembered beyond the press: LayoutFrame reads it during the resize to recognise a drag of
    // the top or bottom edge.
    m_nHitTest = m_nBorderZone;
    // A frameless window has no native border, so the drag is handed to the window system, and the
    // new sizes come back through resizeEvent. The handle is null as long as no native window
    // exists.
    if (handle) handle->startSystemResize(EdgesOf(MainFrame_SizingEdge(m_nBorderZone)));
  } else if (MainFrame_IsCaption(width(), CPublicDefine::GetInstance().GetScale(), gdi::POINT{at.x(), at.y()})) {
    m_nHitTest = 2;  // the caption
    if (handle) handle->startSystemMove();
  } else {
    m_nHitTest = 1;  // the client area
  }
  QWidget::mousePressEvent(event);
}

void CDedizirezDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton &&
      MainFrame_IsCaption(width(), CPublicDefine::GetInstance().GetScale(), gdi::POINT{at.x(), at.y()})) {
    OnCaptionDoubleClick();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

// Works from m_rcRestore, while ToggleMaximize uses m_rcDefault, so the two ways of changing the
// size keep separate frames to go back to.
void CDedizirezDlg::OnCaptionDoubleClick() {
  const gdi::RECT work = WorkArea();
  const gdi::RECT target = MainFrame_DoubleClick(ToRect(geometry()), work, m_rcRestore);
  setGeometry(ToQRect(target));
}

void CDedizirezDlg::ToggleMaximize() {
  setGeometry(ToQRect(MainFrame_ToggleMaximize(ToRect(geometry()), WorkArea(), m_rcDefault)));
}

// --- message 15000 and the rows' choices ---

int CDedizirezDlg::OnPanelCmdMsg(int cmd) {
  static constexpr int kCycles[] = {5, 10, 15, 30};
  if (cmd >= 4005 && cmd <= 4008) {
    MainPageWindow* pages = m_words ? m_words->Peers().pages.get() : nullptr;
    // The range test keeps the index between 0 and 3: command 4007 gives index 2 and so a cycle of
    // 15.
    if (pages) pages->ChangeFocusedGraphCycle(kCycles[cmd - 4005], 1);
    return 0;
  }
  if (cmd < 4001 || cmd > 4004) return 0;
  // The two lines together decode the command: 4001 hides both bands, 4002 shows both, 4003 shows
  // only the navigation bar and 4004 only the note list.
  m_bShowNavBar = cmd == 4002 || cmd == 4003;
  m_bShowNoteList = cmd == 4002 || cmd == 4004;
  if (m_services.runNoteListTimers) m_services.runNoteListTimers(m_bShowNoteList);
  // The relayout comes queued, as a posted size message would.
  QMetaObject::invokeMethod(this, [this] { LayoutFrame(); }, Qt::QueuedConnection);
  return 0;
}

// Decided by the name of the current page; IsPlayback below asks the trading environment instead,
// so the two answers can differ.
bool CDedizirezDlg::IsPlaybackPage() const {
  return m_services.framePages && m_services.framePages->CurrentPageName() == kPlaybackPage;
}

void CDedizirezDlg::SelectPageTabQuietly(int index) {
  if (auto* row = dynamic_cast<CReTabCtrl*>(m_tabPages)) {
    // Blocks the row's signals until the end of this scope, so a selection set by code is not
    // announced as if the user had made it.
    const QSignalBlocker quiet(row);
    row->SetCurSel(index);
  }
}

void CDedizirezDlg::KeepPlaybackSelected() {
  // The playback page cannot be left from the rows.
  m_tabExchanges->SetCurSel(-1);
  // A click may already have moved the highlight, so it is put back on the playback tab by
  // searching for its text.
  if (auto* row = dynamic_cast<CReTabCtrl*>(m_tabPages)) {
    for (int i = 0; i < row->count(); ++i)
      if (row->tabText(i).toStdString() == kPlaybackPage) SelectPageTabQuietly(i);
  }
}

void CDedizirezDlg::OnSelChangePageTab(int index) {
  auto* row = dynamic_cast<CReTabCtrl*>(m_tabPages);
  if (!row || index < 0 || index >= row->count()) return;
  if (IsPlaybackPage()) {
    KeepPlaybackSelected();
    return;
  }
  // The product row belongs to an exchange group and disappears when an ordinary page is chosen;
  // LayoutFrame at the end makes that visible.
  m_bProductTabsShown = false;
  const std::string name = row->tabText(index).toStdString();
  // Must be read before the next line clears the selection, or it would always be false. With
  // exchange tab 2 selected it is true, and the page being left is switched away from without
  // saving.
  const bool listShown = m_tabExchanges->GetCurSel() >= 0;
  m_tabExchanges->SetCurSel(-1);
  SelectPageTabQuietly(index);
  // A quote-list page is not saved when it is left.
  if (m_services.framePages) m_services.framePages->SwitchToPage(name, !listShown, true);
  CPublicDefine::GetInstance().SetSelectedPage(name);
  LayoutFrame();
}

// The counterpart of OnSelChangePageTab: it selects a market group, clears the page row, so that
// only one of the two rows shows a selection, and switches to the page named like the tab.
void CDedizirezDlg::OnSelChangeExchangeTab(int index) {
  if (index < 0 || index >= m_tabExchanges->count()) return;
  if (IsPlaybackPage()) {
    KeepPlaybackSelected();
    return;
  }
  const std::string item = m_tabExchanges->tabText(index).toStdString();
  m_tabExchanges->SetCurSel(index);
  // The groups come from the hook when there is one, otherwise from the shared quote list; index
  // picks the group in either.
  const std::vector<std::string> products = TabRows_ProductNames(
      m_services.quoteGroups ? m_services.quoteGroups() : CFuturesInstrumentInfo::GetHqListData(), index);
  // A group without a product group hides the row. Its tabs are refilled only when it is going to
  // be shown.
  m_bProductTabsShown = !TabRows_ProductGroup(index).empty();
  if (m_bProductTabsShown) TabRows_Fill(*m_tabProducts, products);
  LayoutFrame();
  // The page left is saved only when it was a page of the page row.
  bool pageSelected = false;
  // The selection is tested before it is cleared, since pageSelected decides below whether the old
  // page is saved. A placeholder row fails the cast and counts as nothing selected.
  if (auto* row = dynamic_cast<CReTabCtrl*>(m_tabPages); row && row->GetCurSel() >= 0) {
    pageSelected = true;
    SelectPageTabQuietly(-1);
  }
  if (m_services.framePages) {
    m_services.framePages->SwitchToPage(item, pageSelected, false);
  }
}

// Only asks the list for the product: the page row, the exchange row and the layout are not
// touched here.
void CDedizirezDlg::OnSelChangeProductTab(int index) {
  if (index < 0 || index >= m_tabProducts->count()) return;
  m_tabProducts->SetCurSel(index);
  if (m_services.framePages)
    m_services.framePages->ShowProductInList(m_tabProducts->tabText(index).toStdString());
}

// --- the keyboard ---

bool CDedizirezDlg::IsPlayback() const {
  // The hook takes precedence over the global trading environment.
  const int env = m_services.tradeEnv ? m_services.tradeEnv() : Trade_GetTradeEnv();
  return env == ENV_HIS_SIM;
}

// Sees events for the whole application, so it narrows them to key presses on widgets whose
// top-level window is this one, after set-up. Keys typed in a separate dialog window therefore
// pass untouched. The widget test must come before the cast.
bool CDedizirezDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this && m_bInitDone.load() == 1) {
    if (PreTranslateMessage(*static_cast<QKeyEvent*>(event))) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void CDedizirezDlg::keyPressEvent(QKeyEvent* event) {
  // Keys reach PreTranslateMessage through the filter; what is left is the default's.
  QWidget::keyPressEvent(event);
}

// Returns true to swallow the key, which eventFilter passes on to Qt so the control never gets it.
// Ignore leaves the key to the control; actions without a case of their own run in OnShortcutKey.
bool CDedizirezDlg::PreTranslateMessage(QKeyEvent& e) {
  // The one accelerator: Ctrl+Shift+keypad 0, taken and doing nothing.
  const Qt::KeyboardModifiers mods = e.modifiers();
  if (e.key() == Qt::Key_0 && (mods & Qt::KeypadModifier) && (mods & Qt::ControlModifier) &&
      (mods & Qt::ShiftModifier))
    return true;
  const FrameKey key = KeyOf(e);
  const FrameKeyAction action = MainFrame_KeyAction(key, IsPlayback());
  switch (action) {
    case FrameKeyAction::Ignore:
      return false;
    case FrameKeyAction::None:
      return true;  // Enter outside playback, letters in playback: swallowed
    case FrameKeyAction::PlaybackPause:
      WindowBus::Instance().Send(this, WindowMessage(WND_PLAYBACK, 0, "PLAYBACK_PAUSE"));
      return true;
    case FrameKeyAction::ContractSearch:
      // Key_C minus Key_A is 2, which gives "C": the letter is upper case whatever the state of
      // Shift or Caps Lock. This relies on the action coming only from a key between A and Z.
      PickContract(std::string(1, static_cast<char>('A' + (e.key() - Qt::Key_A))));
      return true;
    default:
      break;
  }
  OnShortcutKey(action);
  // The space bar opens the box and still reaches the control.
  return key != FrameKey::Space;
}

// Opens the picker with the typed letter, or with an empty string when no letter started it. An
// empty result changes nothing. The choice goes only to the focused graph, unlike
// OnContractChosen, which also informs the order dialogs and sets the selected contract.
void CDedizirezDlg::PickContract(const std::string& first) {
  if (!m_services.pickContract) return;
  const std::string code = m_services.pickContract(first);
  if (code.empty()) return;
  Log_Default("CDedizirezDlg", "选择合约 %s", code.c_str());
  if (MainPageWindow* pages = m_words ? m_words->Peers().pages.get() : nullptr)
    pages->ChangeFocusedGraphContract(code);
}

// Carries out the action PreTranslateMessage found. The targets are optional, so without page
// area, words or hook the key has no effect, although it has been handled.
void CDedizirezDlg::OnShortcutKey(FrameKeyAction action) {
  MainFramePages* pages = m_services.framePages.get();
  switch (action) {
    case FrameKeyAction::InvertAxis:
      if (pages) pages->ToggleFocusedInvertAxis();
      break;
    case FrameKeyAction::SavePage:
      // The notice only after a save the page store reports done.
      if (pages && pages->SaveCurrentPage()) Prompt_MessageBox(this, kSavedText, "温馨提示", MB_OK);
      break;
    case FrameKeyAction::Back:
      if (pages) pages->SwitchFocusPaneType();
      break;
    case FrameKeyAction::PrevContract:
      if (pages) pages->FocusedGraphPrevContract();
      break;
    case FrameKeyAction::NextContract:
      if (pages) pages->FocusedGraphNextContract();
      break;
    case FrameKeyAction::Help: {
      const std::string site = File_GetConfigValue("HelpSite");
      if (site.empty()) {
        Log_Default("CDedizirezDlg::OnShortcutKey", "no help site set (HelpSite)");
        break;
      }
      const std::string address = MainFrame_HelpAddress(site);
      if (m_services.openAddress) m_services.openAddress(address);
      else File_ShellOpen(address, "");
      break;
    }
    case FrameKeyAction::RealLogin:
      if (m_words && m_words->Peers().quickOrder) m_words->Peers().quickOrder->RunRealLogin();
      break;
    case FrameKeyAction::TickerSelection:
      if (m_services.openTickerSelection) m_services.openTickerSelection();
      break;
    case FrameKeyAction::ContractPicker:
      PickContract("");
      break;
    case FrameKeyAction::ToggleMinute:
      // Type 1 becomes 0 and every other type becomes 1, so from type 3 the first press gives 1
      // and the second 0.
      if (pages) pages->SetFocusedGraphType(pages->GetFocusedGraphType() == 1 ? 0 : 1);
      break;
    case FrameKeyAction::DebugTrace:
      Log_Default("CDedizirezDlg", "f10");
      break;
    case FrameKeyAction::QuickOrder:
      if (m_words) m_words->OpenQuickOrder();
      break;
    default:
      break;
  }
}

// --- messages ---

void CDedizirezDlg::OnContractChosen(const ContractChoice& choice) {
  if (MainPageWindow* pages = m_words ? m_words->Peers().pages.get() : nullptr)
    pages->ChangeFocusedGraphContract(choice.code);
  m_orderDialogs->OnContractChosen(choice);
  // The current contract; the quick-order box follows it (SynCode).
  CPublicDefine::GetInstance().SetSelectedContract(choice.code);
}

// Handles the frame's own messages and passes the rest to m_words, or answers 0 without it. It is
// reached from the bus and from the menu bar's sent or queued calls.
std::intptr_t CDedizirezDlg::OnWindowMessage(const WindowMessage& m) {
  switch (m.message) {
    case WND_MAIN_COMMAND:
      return OnPanelCmdMsg(static_cast<int>(m.code));
    case WND_REPLACE_MAP:
      return 0;  // takes a map and does nothing with it
    case WND_ORDER_DIALOG:
      // A message without a payload of the expected type yields null and is dropped, still
      // answering 0.
      if (const auto* request = m.Payload<OrderDlgRequest>()) m_orderDialogs->OnOpenConditionDlgMsg(*request, request->arg);
      return 0;
    case WND_ORDER_QUOTES:
      if (const auto* request = m.Payload<OrderQuoteRequest>()) m_orderDialogs->OnPaoMarketDataMsg(*request);
      return 0;
    case WND_LOGIN_OUT:
      return OnHandleLoginOut(static_cast<int>(m.code));
    case WND_CONTRACT_NOTICE:
      // Both conditions are needed: the same message with another code is ignored even when it
      // carries a contract.
      if (const auto* choice = m.Payload<ContractChoice>(); choice && m.code == kContractChosenNotice)
        OnContractChosen(*choice);
      return 0;
    default:
      break;
  }
  return m_words ? m_words->Handle(m) : 0;
}
