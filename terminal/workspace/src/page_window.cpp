// The page window: layout through PageGeometry over the store's current page,
// pane windows placed inset by 3 pixels, quotes carried to the window thread
// before the pane list is read.
#include "workspace/page_window.h"
#include "workspace/page_dialogs.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cstdlib>

#include "controls/public_dlg.h"
#include "foundation/log.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"
#include "workspace/custom_graph.h"
#include "workspace/pane_commands.h"

namespace {

// The split lines are painted on the page itself, so without this margin the pane windows would
// cover them.
constexpr int kPaneInset = 3;

Qt::CursorShape CursorShape(int cursor) {
  switch (cursor) {
    case PageGeometry::kCursorSizeWE: return Qt::SizeHorCursor;
    case PageGeometry::kCursorSizeNS: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
  }
}

gdi::POINT ToPoint(const QPoint& p) { return gdi::POINT{p.x(), p.y()}; }

}  // namespace

CQRXWnd::CQRXWnd(QWidget* parent, std::shared_ptr<PaneFactory> factory)
    : QWidget(parent), m_factory(std::move(factory)), m_workSpaceMng(m_factory) {
  setObjectName("QRXWND");
  // Without tracking, Qt reports moves only while a button is held, and the cursor could not
  // change over a split line.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to fill the whole window itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_workSpaceMng.SetOwnerWnd(this);
  // The words of the page's windows (page_words.h) and of the page store.
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    switch (m.message) {
      case WND_TEMPLATE_PICKED:
        // The template picker's word, when this window is the picker's owner: a new page of that template.
        if (m.word != "ADDTEMPLATE" || m.code < 0 || m.code >= kTemplateCount) return 0;
        NewPage(static_cast<int>(m.code));
        return 1;
      case WND_PAGE_STORE_WORDS: return OnWorkSpaceMsg(m);
      case WND_QUOTE_LIST_WORDS: HandleWord(m); return 0;
      case WND_CHART_WORDS: return OnGraphMsg(m);
      case WND_CHART_NOTICE: return OnGraphNotifyMsg(m);
      default: return 0;
    }
  });
}

// The bus handler captures this window, so it is detached before the panes and the page go away.
CQRXWnd::~CQRXWnd() {
  WindowBus::Instance().Detach(this);
  m_workSpaceMng.ClosePanes();
  m_workSpaceMng.m_pCurWorkSpace.reset();
  ClearButtons();
}

// ---- layout ----------------------------------------------------------------------------

void CQRXWnd::ComputePaneRects() {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  // Set again on each call, so the rectangles follow the window's present size.
  m_geometry.SetClient(gdi::RECT{0, 0, width(), height()});
  m_geometry.ComputePaneRects(page->lines, page->panes);
}

// Finds the pane at m_ptClick, which the calling event must have set. An index past the pane
// records becomes -1, and callers take a negative result as no pane.
int CQRXWnd::PaneUnderClick() {
  ComputePaneRects();
  PageLayoutRecord* page = Page();
  if (page == nullptr) return -1;
  const int index = m_geometry.PaneAt(m_ptClick);
  return index < static_cast<int>(page->panes.size()) ? index : -1;
}

void CQRXWnd::ClearButtons() {
  // Later: a button may be the sender whose click is being handled.
  for (CPublicRectButton* b : m_vecEmptyButtons) {
    b->hide();
    b->deleteLater();
  }
  m_vecEmptyButtons.clear();
}

// Brings the screen in line with the page record: pane windows are moved into their rectangles and
// each visible empty pane gets a chart button and a list button. It has to run after a change of
// the lines, the panes, their contents or the window size. The old buttons are discarded first, so
// ids start again from kFirstButtonId each time.
void CQRXWnd::RebuildPanes() {
  ClearButtons();
  int nextButton = kFirstButtonId;
  ComputePaneRects();
  PageLayoutRecord* page = Page();
  if (page == nullptr || page->panes.empty()) {
    update();
    return;
  }
  const std::vector<gdi::RECT>& rects = m_geometry.PaneRects();
  for (std::size_t i = 0; i < page->panes.size() && i < rects.size(); ++i) {
    PaneRect& pane = page->panes[i];
    const gdi::RECT& r = rects[i];
    if (pane.pWnd) {
      if (QWidget* w = pane.pWnd->Widget()) {
        // The inset comes off both sides: a pane 100 wide gives a window 94 wide. A pane narrower
        // than 6 pixels gives 0 instead of a negative size.
        w->setGeometry(r.left + kPaneInset, r.top + kPaneInset, std::max(0, r.Width() - 2 * kPaneInset),
                       std::max(0, r.Height() - 2 * kPaneInset));
        // An empty rectangle only hides the window; its content stays and reappears when the pane
        // has room again.
        w->setVisible(!r.IsEmpty());
      }
      continue;
    }
    if (r.IsEmpty()) continue;  // hidden while another pane is shown alone
    const PageGeometry::ChoiceButtons place = PageGeometry::EmptyPaneButtons(r);
    const struct {
      const gdi::RECT& rect;
      int kind;
      const char* text;
    } faces[] = {{place.chart, 7, "K线图"}, {place.list, 10, "行情列表"}};
    // The order of the faces matters: ids are handed out chart first, list second, and
    // OnChoiceButton tells them apart by parity. That needs an even kFirstButtonId.
    for (const auto& face : faces) {
      auto* button = new CPublicRectButton(this, nextButton);
      const int id = nextButton++;
      // The setter with the font size: it knows the blue face of kind 10 (the
      // plain one leaves that kind black, unseen on the black page).
      button->SetStyleEx(face.kind, 0, 0, face.text, 0, face.rect.Width(), face.rect.Height(), 100, face.rect.left,
                         face.rect.top);
      connect(button, &QAbstractButton::clicked, this, [this, id] { OnChoiceButton(id); });
      button->show();
      m_vecEmptyButtons.push_back(button);
    }
  }
  update();
}

// Splits the pane at m_ptClick. The geometry edits the page's lines and panes in place, so
// references to pane records taken earlier must not be used afterwards.
void CQRXWnd::SplitPane(PageGeometry::Side side) {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  m_geometry.SetClient(gdi::RECT{0, 0, width(), height()});
  const PageGeometry::SplitResult result = m_geometry.SplitPane(page->lines, page->panes, m_ptClick, side);
  if (result == PageGeometry::SplitResult::Limit) {
    Prompt_MessageBox(this, PageGeometry::kSplitLimitText, "", 0);
    return;
  }
  if (result == PageGeometry::SplitResult::Split) RebuildPanes();
}

void CQRXWnd::ClosePane() {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  m_geometry.SetClient(gdi::RECT{0, 0, width(), height()});
  const auto merge = m_geometry.FindCloseMerge(page->lines, page->panes, m_ptClick);
  if (!merge) return;
  // merge->closed is an index into the list as it stands now, so the window is destroyed before
  // ApplyClose changes the records.
  page->panes[merge->closed].DestroyPaneWindow();
  PageGeometry::ApplyClose(page->lines, page->panes, *merge);
  RebuildPanes();
}

void CQRXWnd::ToggleMaximize() {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  m_geometry.SetClient(gdi::RECT{0, 0, width(), height()});
  // The geometry keeps which pane is shown alone; the rebuild then hides the other windows through
  // their empty rectangles.
  m_geometry.ToggleMaximize(page->lines, page->panes, m_ptClick);
  RebuildPanes();
}

// Leaves at most one pane focused. An index that matches no pane, such as -1, clears the focus
// everywhere.
void CQRXWnd::FocusPane(int index) {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  for (std::size_t i = 0; i < page->panes.size(); ++i) page->panes[i].bFocus = static_cast<int>(i) == index;
}

// ---- painting and the mouse ----------------------------------------------------------------

void CQRXWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  painter.setPen(QPen(Qt::white, 1));
  for (const LinePoint& l : page->lines) painter.drawLine(l.x1, l.y1, l.x2, l.y2);
}

void CQRXWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RebuildPanes();
}

void CQRXWnd::contextMenuEvent(QContextMenuEvent* event) {
  if (m_bToolMode || Page() == nullptr) return;
  QMenu menu(this);
  QMenu* insert = menu.addMenu("插入窗口");
  const struct {
    QMenu* menu;
    const char* text;
    int id;
  } items[] = {{insert, "在上方", kSplitTop}, {insert, "在下方", kSplitBottom}, {insert, "在左侧", kSplitLeft},
               {insert, "在右侧", kSplitRight}, {nullptr, "报价列表", kInsertList}, {nullptr, "K线图表", kInsertGraph},
               {nullptr, "关闭窗口", kClosePane}};
  // The content submenu is created at its first entry, which places it after the insert submenu.
  // Closing has no submenu and goes straight into the main menu.
  QMenu* content = nullptr;
  for (const auto& item : items) {
    QMenu* target = item.menu;
    if (target == nullptr && item.id != kClosePane) {
      if (content == nullptr) content = menu.addMenu("插入内容");
      target = content;
    }
    if (target == nullptr) target = &menu;
    target->addAction(item.text)->setData(item.id);
  }
  QAction* chosen = menu.exec(event->globalPos());
  // Set after exec, which runs an event loop of its own, and before OnCommand, whose splits,
  // inserts and close all look for the pane at this point.
  m_ptClick = ToPoint(event->pos());
  if (chosen) OnCommand(chosen->data().toInt());
}

void CQRXWnd::OnCommand(int id) {
  switch (id) {
    case kSplitTop: SplitPane(PageGeometry::Side::Top); break;
    case kSplitBottom: SplitPane(PageGeometry::Side::Bottom); break;
    case kSplitLeft: SplitPane(PageGeometry::Side::Left); break;
    case kSplitRight: SplitPane(PageGeometry::Side::Right); break;
    case kInsertList: InsertListPane(); break;
    case kInsertGraph: InsertGraphPane(); break;
    case kClosePane: ClosePane(); break;
    default: break;
  }
}

void CQRXWnd::OnChoiceButton(int id) {
  // The button's centre stands for the cursor's place: the click was on it.
  for (CPublicRectButton* b : m_vecEmptyButtons) {
    if (b->GetDlgCtrlID() != id) continue;
    m_ptClick = ToPoint(b->geometry().center());
    break;
  }
  // Odd ids are list buttons and even ids chart buttons, as RebuildPanes numbers them.
  if (id % 2 == 1) {
    InsertListPane();
    RebuildPanes();
  } else {
    InsertGraphPane();
  }
}

void CQRXWnd::SetPanesEnabled(bool enabled) {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  for (PaneRect& pane : page->panes)
    if (pane.pWnd && pane.pWnd->Widget()) pane.pWnd->Widget()->setEnabled(enabled);
}

void CQRXWnd::mouseMoveEvent(QMouseEvent* event) {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  // Hovering and dragging both come through here; the geometry gets the lines themselves and
  // answers with the cursor to show.
  setCursor(CursorShape(m_geometry.MouseMove(page->lines, page->panes, ToPoint(event->position().toPoint()))));
}

void CQRXWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || Page() == nullptr) return;
  // ButtonDown is given no position, so it relies on what the geometry kept from the last mouse
  // move. When it accepts the press, the panes stay disabled until the release that ends the drag.
  if (m_geometry.ButtonDown()) {
    SetPanesEnabled(false);
    update();
  }
}

void CQRXWnd::mouseReleaseEvent(QMouseEvent* event) {
  PageLayoutRecord* page = Page();
  if (event->button() != Qt::LeftButton || page == nullptr) return;
  const PageGeometry::Release release = m_geometry.ButtonUp(page->lines);
  if (release.moved) RebuildPanes();
  // Tested apart from moved, so a drag that ends without shifting a line still enables the panes
  // again.
  if (release.endedDrag) {
    SetPanesEnabled(true);
    update();
  }
}

void CQRXWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  // ToggleMaximize works on the pane at m_ptClick, so the point has to be stored first.
  m_ptClick = ToPoint(event->position().toPoint());
  ToggleMaximize();
}

// ---- quotes ----------------------------------------------------------------------------------

void CQRXWnd::DispatchTick(const QuoteRecord& quote) { DispatchOnWindowThread(quote, PANE_GRAPH); }

void CQRXWnd::DispatchQuoteToLists(const QuoteRecord& quote) { DispatchOnWindowThread(quote, PANE_LIST); }

// The pane list belongs to the window's thread. A quote from another thread is put in m_handOff
// and delivered later by TakeHandedQuotes; one that arrives on the window's own thread goes
// straight to the panes.
void CQRXWnd::DispatchOnWindowThread(const QuoteRecord& quote, int kind) {
  if (QThread::currentThread() != thread()) {
    // A wake is posted only when Hand answers QueuedWake, since one run of TakeHandedQuotes
    // empties the whole queue. The queued call is bound to this window, so Qt discards it if the
    // window is destroyed first.
    if (m_handOff.Hand(quote, kind) == QuoteHandOff::Put::QueuedWake)
      QMetaObject::invokeMethod(this, [this] { TakeHandedQuotes(); }, Qt::QueuedConnection);
    return;
  }
  DeliverQuote(quote, kind);
}

void CQRXWnd::TakeHandedQuotes() {
  for (const QuoteHandOff::Item& item : m_handOff.TakeAll()) DeliverQuote(item.quote, item.kind);
  // Asks for the newly dropped quotes only, so a loss is logged once and not again at each later
  // wake.
  if (const long long dropped = m_handOff.TakeNewlyDropped())
    Log_Default("CQRXWnd", "the page fell behind its quotes: %lld dropped", dropped);
}

// Gives the quote to the panes of the wanted kind on the current page. Without a page the quote is
// let go.
void CQRXWnd::DeliverQuote(const QuoteRecord& quote, int kind) {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  for (PaneRect& pane : page->panes) {
    if (pane.nKind != kind || !pane.pWnd) continue;
    if (kind == PANE_GRAPH) {
      if (CQRXCustomGraph* graph = pane.pWnd->Graph()) graph->revTick(quote);
    }
    if (kind == PANE_LIST) pane.pWnd->UpdateQuote(quote);
    // Counts matching panes, not quotes: one quote shown in two lists adds 2. A chart pane whose
    // Graph() is null is counted as well.
    ++m_nQuotesToPanes;
  }
}

// ---- contents --------------------------------------------------------------------------------

PaneWindowPlace CQRXWnd::NextPlace() { return PaneWindowPlace{this, m_nNextCtrlId++}; }

std::unique_ptr<PaneWindow> CQRXWnd::MakeList(const Json::Value& object) {
  const PaneWindowPlace place = NextPlace();
  if (m_factory) return m_factory->MakeList(object, place);
  // With no factory the pane still gets a window object, a placeholder that is given the kind, the
  // control id and the JSON content.
  return std::make_unique<PanePlaceholder>(PANE_LIST, place.id, object);
}

void CQRXWnd::ShowPaneWindow(PaneRect& pane) {
  if (pane.pWnd && pane.pWnd->Widget()) pane.pWnd->Widget()->show();
}

// Appends the pane's present content to its history. It must run before DestroyPaneWindow, because
// the content is read from the live window. A pane without a window is recorded as PANE_EMPTY,
// which PutSnapshot declines to put back.
PaneSnapshot CQRXWnd::SnapshotPane(PaneRect& pane) {
  PaneSnapshot snapshot;
  snapshot.nKind = pane.pWnd ? pane.nKind : PANE_EMPTY;
  if (pane.pWnd && (pane.nKind == PANE_GRAPH || pane.nKind == PANE_LIST)) snapshot.jsonPane = pane.pWnd->PaneObject();
  pane.vecHistory.push_back(snapshot);
  return snapshot;
}

// Looks at pane 0 only; when that pane holds a chart, nothing scrolls.
void CQRXWnd::ScrollFirstListToVariety(const std::string& variety) {
  PageLayoutRecord* page = Page();
  if (page == nullptr || page->panes.empty()) return;
  PaneRect& first = page->panes.front();
  if (first.nKind == PANE_LIST && first.pWnd) first.pWnd->ScrollToVariety(variety);
}

// Replaces the pane's window with one built from the saved content. The old window is destroyed
// while nKind still describes it, since DestroyPaneWindow decides by that field, and the new kind
// is set afterwards. On false the pane is unchanged.
bool CQRXWnd::PutSnapshot(PaneRect& pane, const PaneSnapshot& content) {
  if (content.nKind == PANE_GRAPH) {
    pane.DestroyPaneWindow();
    const PaneWindowPlace place = NextPlace();
    if (m_factory) {
      pane.pWnd = m_factory->MakeGraphFromPage(content.jsonPane, place);
    } else {
      pane.pWnd = std::make_unique<PanePlaceholder>(PANE_GRAPH, place.id, content.jsonPane);
    }
    pane.nKind = PANE_GRAPH;
  } else if (content.nKind == PANE_LIST) {
    pane.DestroyPaneWindow();
    pane.pWnd = MakeList(content.jsonPane);
    pane.nKind = PANE_LIST;
  } else {
    return false;  // an empty content is not put back
  }
  ShowPaneWindow(pane);
  RebuildPanes();
  return true;
}

// With no pane focused, the first one is given the focus and returned. The pointers lead into the
// page's pane vector, so they hold only until a pane is added or removed.
std::vector<PaneRect*> CQRXWnd::FocusedPanes() {
  std::vector<PaneRect*> focused;
  PageLayoutRecord* page = Page();
  if (page == nullptr) return focused;
  for (PaneRect& pane : page->panes)
    if (pane.bFocus) focused.push_back(&pane);
  if (!focused.empty()) return focused;
  if (page->panes.empty()) {
    Prompt_MessageBox(this, kNoFocusText, "", 0);
    return focused;
  }
  page->panes.front().bFocus = true;
  focused.push_back(&page->panes.front());
  return focused;
}

void CQRXWnd::RestoreFocusedPane() {
  for (PaneRect* pane : FocusedPanes()) {
    if (pane->vecHistory.empty()) return;
    const PaneSnapshot last = pane->vecHistory.back();
    // The entry leaves the history only once its content is back. The content it replaces is not
    // recorded, so a restore cannot itself be undone.
    if (PutSnapshot(*pane, last)) pane->vecHistory.pop_back();
  }
}

void CQRXWnd::SwitchFocusPaneType() {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  for (PaneRect* pane : FocusedPanes()) {
    if (!pane->pWnd || (pane->nKind != PANE_GRAPH && pane->nKind != PANE_LIST)) continue;
    const int wanted = pane->nKind == PANE_GRAPH ? PANE_LIST : PANE_GRAPH;
    // The pane's last content of the other kind comes back (the list a chart
    // was opened from, the chart a list replaced) ...
    auto earlier = std::find_if(pane->vecHistory.rbegin(), pane->vecHistory.rend(),
                                [wanted](const PaneSnapshot& s) { return s.nKind == wanted; });
    if (earlier != pane->vecHistory.rend()) {
      // A copy, because the entry is erased on the next line and the snapshot after it may
      // reallocate the history.
      const PaneSnapshot content = *earlier;
      // Turns the reverse iterator into a forward one to the same entry. In a history of list,
      // chart, list with a chart wanted, earlier is the middle entry and next(earlier).base() is
      // index 1. Removing one entry and recording the present content keeps the history's length
      // unchanged over repeated switches.
      pane->vecHistory.erase(std::next(earlier).base());
      SnapshotPane(*pane);
      PutSnapshot(*pane, content);
      continue;
    }
    // ... else a new one: a chart's own market group as a list (the watch
    // list for a chart of no group), a group chart of the list's contract.
    if (wanted == PANE_LIST) {
      // Stays the watch list unless the chart is a group chart whose group has contracts. The
      // group's name is copied now because the graph goes away with the pane's window below.
      std::string group = "自选";
      if (CQRXCustomGraph* graph = pane->pWnd->Graph();
          graph && graph->m_bGroupGraph && !PaneWindows_Get().GroupContracts(graph->m_strGroupName).empty())
        group = graph->m_strGroupName;
      SnapshotPane(*pane);
      pane->DestroyPaneWindow();
      pane->pWnd = MakeList(Json::Value());
      pane->nKind = PANE_LIST;
      pane->pWnd->ShowGroup(group);
      ShowPaneWindow(*pane);
      RebuildPanes();
      continue;
    }
    // Read while the list window still exists; it is destroyed before the chart is created.
    const std::string code = pane->pWnd->CurrentCode();
    if (code.empty()) continue;  // an empty list has no contract to chart
    // The store addresses panes by index, and the distance from the start of the vector gives it:
    // the third record yields 2.
    const int index = static_cast<int>(pane - page->panes.data());
    SnapshotPane(*pane);
    pane->DestroyPaneWindow();
    // The values stand in the order used by ReplacePaneWithGraph: data mode 2, cycle 1 in unit 60,
    // group flag on, and the page's name as the group name.
    m_workSpaceMng.CreateGraphPane(index, 2, 1, 60, true, page->name, code);
    ShowPaneWindow(*pane);
    RebuildPanes();
  }
}

// Only the first list pane in record order is told.
void CQRXWnd::ShowProductInList(const std::string& product) {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  for (PaneRect& pane : page->panes)
    if (pane.nKind == PANE_LIST && pane.pWnd) {
      pane.pWnd->ShowProduct(product);
      return;
    }
}

void CQRXWnd::InsertListPane() {
  const int t = PaneUnderClick();
  PageLayoutRecord* page = Page();
  if (page == nullptr || page->panes.empty() || t < 0) return;
  // A list may be inserted only where it does not make a second one. With a list in pane 0, a
  // click on pane 2 brings the message and changes nothing, while a click on pane 0 replaces that
  // list with a fresh one.
  for (std::size_t i = 0; i < page->panes.size(); ++i) {
    const PaneRect& pane = page->panes[i];
    if (!pane.pWnd || pane.nKind != PANE_LIST) continue;
    if (static_cast<int>(i) != t) {
      Prompt_MessageBox(this, kOneListText, "", 0);
      return;
    }
    break;
  }
  PaneRect& target = page->panes[t];
  // The order matters: the snapshot reads the old window, the destroy goes by the old kind, and
  // only then do the new window and kind take their place.
  SnapshotPane(target);
  target.DestroyPaneWindow();
  target.pWnd = MakeList(Json::Value());
  target.nKind = PANE_LIST;
  target.pWnd->ShowGroup("自选");  // a new list starts with the watch list
  ShowPaneWindow(target);
  RebuildPanes();
}

void CQRXWnd::InsertGraphPane() { ReplacePaneWithGraph(2, 1, 60, false, "中金所", "rbZL"); }

// Puts a chart in the pane at m_ptClick. The old content goes into the pane's history first, so
// RestoreFocusedPane can bring it back.
void CQRXWnd::ReplacePaneWithGraph(int dataMode, int cycleValue, int cycleUnit, bool groupFlag,
                                   const std::string& groupName, const std::string& code) {
  const int t = PaneUnderClick();
  PageLayoutRecord* page = Page();
  if (page == nullptr || t < 0) return;
  SnapshotPane(page->panes[t]);
  page->panes[t].DestroyPaneWindow();
  m_workSpaceMng.CreateGraphPane(t, dataMode, cycleValue, cycleUnit, groupFlag, groupName, code);
  ShowPaneWindow(page->panes[t]);
  RebuildPanes();
}

bool CQRXWnd::ReplacePaneWithGraphJson(int dataMode, const std::string& code, const Json::Value& object) {
  ComputePaneRects();
  PageLayoutRecord* page = Page();
  if (page == nullptr) return false;
  // A page with a single pane needs no click position, so m_ptClick is ignored there. On a page
  // with more panes, a point outside them returns false before anything has changed.
  const int t = page->panes.size() == 1 ? 0 : PaneUnderClick();
  if (t < 0) return false;
  SnapshotPane(page->panes[t]);
  page->panes[t].DestroyPaneWindow();
  m_workSpaceMng.CreateGraphPaneFromJson(t, dataMode, object, code);
  ShowPaneWindow(page->panes[t]);
  RebuildPanes();
  return true;
}

// A pane number of 0 or more is used as given and checked against the list; a negative one means
// the pane at m_ptClick. Unlike InsertListPane, this neither records the old content in the
// history nor looks for another list on the page.
void CQRXWnd::ReplacePaneWithList(const std::string& groupName, int pane) {
  const int t = pane >= 0 ? pane : PaneUnderClick();
  PageLayoutRecord* page = Page();
  if (page == nullptr || t < 0 || t >= static_cast<int>(page->panes.size())) return;
  PaneRect& target = page->panes[t];
  target.DestroyPaneWindow();
  target.pWnd = MakeList(Json::Value());
  target.nKind = PANE_LIST;
  target.pWnd->ShowGroup(groupName);
  ShowPaneWindow(target);
  RebuildPanes();
}

// A focused chart wins, otherwise the first chart on the page is taken. With the focus on a list
// in pane 1 and charts in panes 0 and 2, the chart of pane 0 is returned. The pane owns the graph,
// so the pointer is good only until that pane's window is replaced.
CQRXCustomGraph* CQRXWnd::FocusedGraph() {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return nullptr;
  CQRXCustomGraph* first = nullptr;
  for (PaneRect& pane : page->panes) {
    CQRXCustomGraph* graph = pane.pWnd ? pane.pWnd->Graph() : nullptr;
    if (graph == nullptr) continue;
    if (pane.bFocus) return graph;
    if (first == nullptr) first = graph;
  }
  return first;
}

std::string CQRXWnd::GetClickedGraphCode() {
  const int t = PaneUnderClick();
  PageLayoutRecord* page = Page();
  if (page == nullptr || t < 0) return {};
  PaneRect& pane = page->panes[t];
  if (pane.nKind != PANE_GRAPH || !pane.pWnd) return {};
  if (CQRXCustomGraph* graph = pane.pWnd->Graph()) return graph->m_graph.m_instr.contractCode;
  return {};
}

// ---- pages -----------------------------------------------------------------------------------

std::string CQRXWnd::NextNewPageName(const std::vector<std::string>& pages) {
  const std::string prefix = kNewPageName;
  bool any = false;
  long long largest = 0;
  for (const std::string& name : pages) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    any = true;
    const std::string rest = name.substr(prefix.size());
    long long n = 0;
    // At most 9 digits are read, which keeps the number well inside its type. A longer or
    // non-numeric ending counts as 0.
    const bool digits = !rest.empty() && rest.size() <= 9 &&
                        std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) n = std::atoll(rest.c_str());
    largest = std::max(largest, n);
  }
  // The bare prefix is used while no page starts with it. With the prefix alone taken the next
  // name ends in 1, and with endings 3 and 7 taken it ends in 8; gaps are not filled.
  return any ? prefix + std::to_string(largest + 1) : prefix;
}

// Creates a page from a template at the window's present size. If the store declines, no tab is
// announced and the screen stays as it was.
void CQRXWnd::NewPage(int type) {
  const std::string name = NextNewPageName(m_workSpaceMng.m_arryWorkSpace);
  if (!m_workSpaceMng.addNewWorkSpace(name, type, 0, 0, width(), height())) return;
  // The tab bar registers itself as owner and receives ADDTAB in its OnPageWord; without an owner
  // the word goes to the parent, if there is one.
  QObject* owner = m_owner ? m_owner : parent();
  if (owner) WindowBus::Instance().Send(owner, WindowMessage(WND_PAGE_TO_MAIN, 0, "ADDTAB", name));
  RebuildPanes();
}

bool CQRXWnd::SwitchToPage(const std::string& name, bool saveFirst, bool savedPage) {
  m_workSpaceMng.SwitchWorkSpace(name, saveFirst, savedPage);
  if (PageLayoutRecord* page = Page()) {
    for (PaneRect& pane : page->panes) ShowPaneWindow(pane);
  }
  // Comes after the windows are shown, because it sets their places and hides those whose
  // rectangle is empty.
  RebuildPanes();
  return false;
}

// ---- page tabs -------------------------------------------------------------------------------

CPageTabBar::CPageTabBar(CQRXWnd& pages, QWidget* parent) : CReTabCtrl(parent), m_pages(&pages) {
  // The dark strip of the main window's rows; the current page's tab drawn pressed.
  setObjectName("m_tabPages");
  MainWindowPeers peers;
  // Non-owning: the bar owns the words.
  peers.tabs = std::shared_ptr<MainTabRows>(std::shared_ptr<MainTabRows>(), this);
  peers.pages = std::make_shared<PageWindowMainSide>(pages);
  peers.pageBeforePlayback = [] { return CPublicDefine::GetInstance().GetSelectedPage(); };
  m_words = std::make_unique<MainWindowWords>(std::move(peers));
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) { return OnPageWord(m); });
  m_pages->SetOwnerWindow(this);
  connect(this, &QTabBar::currentChanged, this, [this](int index) {
    // Qt emits currentChanged for changes made by code as well. The flag keeps those from
    // switching and saving pages, and the index is -1 when the last tab is gone.
    if (m_bFilling || index < 0 || !m_pages) return;
    m_pages->SwitchToPage(tabText(index).toStdString(), true, true);
  });
  Reload();
}

CPageTabBar::~CPageTabBar() {
  // The page window may already be gone. If it is alive, its owner is cleared so that NewPage does
  // not send to a destroyed bar.
  if (m_pages) m_pages->SetOwnerWindow(nullptr);
  WindowBus::Instance().Detach(this);
}

// Fills the row again from the store's page list and selects the tab named like the current page.
// The flag stays up throughout, because QTabBar selects the first tab added by itself, and it has
// to come down on both ways out.
void CPageTabBar::Reload() {
  m_bFilling = true;
  while (count() > 0) removeTab(0);
  if (!m_pages) {
    m_bFilling = false;
    return;
  }
  const PageLayoutRecord* current = m_pages->WorkSpace().CurrentPage();
  for (const std::string& name : m_pages->WorkSpace().GetPageList()) {
    const int index = addTab(QString::fromStdString(name));
    if (current && current->name == name) setCurrentIndex(index);
  }
  m_bFilling = false;
}

void CPageTabBar::InsertPageTab(int index, const std::string& name) {
  m_bFilling = true;
  insertTab(index, QString::fromStdString(name));
  m_bFilling = false;
}

void CPageTabBar::DeletePageTab(int index) {
  // Removing the selected tab makes Qt select a neighbour; the flag keeps that from opening the
  // neighbour's page.
  m_bFilling = true;
  removeTab(index);
  m_bFilling = false;
}

void CPageTabBar::SelectPageTab(int index) {
  m_bFilling = true;
  SetCurSel(index);  // -1 clears the row
  m_bFilling = false;
}

// Takes the words addressed to the main window. ADDTIME and TRADER_MSG are passed on to the
// receiver named main, and the remaining words are handled by m_words, which acts on this bar and
// the page window.
std::intptr_t CPageTabBar::OnPageWord(const WindowMessage& m) {
  if (m.message != WND_PAGE_TO_MAIN || !m_pages) return 0;
  if (m.word == "ADDTIME" || m.word == "TRADER_MSG") return WindowBus::Instance().Send("main", m);
  return m_words->OnPageWord(m.word, m);
}
