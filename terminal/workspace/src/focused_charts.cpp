// The page window's operations on its focused chart panes and its tool modes.
#include "workspace/focused_charts.h"

#include <QThread>

#include "chart/chart_control.h"
#include "foundation/log.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "workspace/custom_graph.h"
#include "workspace/page_window.h"
#include "workspace/page_words.h"

// Turns a generic close or reverse into one for a side: close gives 11 for long and 12 for short,
// reverse gives 14 and 15. Other kinds pass through unchanged. For example, a reverse with long 3
// and short 0 gives 14; with long 3 and short 2 it calls pickSide(2), and answer 2 gives 15.
int LineOrder_ResolveKind(int kind, int longVolume, int shortVolume, const std::function<int(int mode)>& pickSide) {
  if (kind != kLineOrderClose && kind != kLineOrderReverse) return kind;
  const bool close = kind == kLineOrderClose;
  const bool longHeld = longVolume > 0;
  const bool shortHeld = shortVolume > 0;
  if (longHeld && !shortHeld) return close ? 11 : 14;
  if (shortHeld && !longHeld) return close ? 12 : 15;
  if (!longHeld && !shortHeld) return kind;
  // Both sides are held, so the volumes cannot decide. A missing callback counts as answer 0,
  // which leaves the kind generic, as does any answer other than 1 or 2.
  const int answer = pickSide ? pickSide(close ? 1 : 2) : 0;
  if (answer == 1) return close ? 11 : 14;
  if (answer == 2) return close ? 12 : 15;
  return kind;
}

namespace {

// Serves as both filter and accessor: null means the pane has no window or is not a graph pane.
// Code looping over FocusedChartPanes can dereference the result unchecked, because only panes
// that passed this test are listed.
CQRXCustomGraph* ChartOf(PaneRect& pane) {
  return pane.pWnd && pane.nKind == PANE_GRAPH ? pane.pWnd->Graph() : nullptr;
}

// The message the page window sends its parent when a cycle changed on the playback page.
constexpr int kPlaybackWordsMessage = 2025;

}  // namespace

// Returns pointers into page->panes, not copies, so they must not be kept across a change to that
// list. With focusFirst, a page without a focused chart gets its first chart focused and returned;
// tell controls whether finding none shows a prompt.
std::vector<PaneRect*> CQRXWnd::FocusedChartPanes(bool focusFirst, bool tell) {
  std::vector<PaneRect*> focused;
  PageLayoutRecord* page = Page();
  if (page == nullptr) {
    if (tell) Prompt_MessageBox(this, kNeedChartText, "", 0);
    return focused;
  }
  for (PaneRect& pane : page->panes)
    if (pane.bFocus && ChartOf(pane)) focused.push_back(&pane);
  if (!focused.empty() || !focusFirst) return focused;
  // A focused pane that holds no chart does not count, so the focus can move from it to the first
  // chart here.
  for (std::size_t i = 0; i < page->panes.size(); ++i) {
    if (!ChartOf(page->panes[i])) continue;
    FocusPane(static_cast<int>(i));
    focused.push_back(&page->panes[i]);
    return focused;
  }
  if (tell) Prompt_MessageBox(this, kNeedChartText, "", 0);
  return focused;
}

int CQRXWnd::ChangeFocusedGraphCycle(int value, int unit) {
  SetFocusedGraphType(0);  // cycles apply to the K-line chart
  // Asks without a prompt, because SetFocusedGraphType above has already shown one if the page has
  // no chart.
  const std::vector<PaneRect*> panes = FocusedChartPanes(true, false);
  for (PaneRect* pane : panes) {
    // The snapshot has to come before the change, or it would be taken of the chart with its new
    // cycle.
    SnapshotPane(*pane);
    ChartOf(*pane)->ChangeCycle(value, unit);
  }
  PageLayoutRecord* page = Page();
  if (!panes.empty() && page && page->name == kPagePlayback && parent()) {
    WindowBus::Instance().Send(parent(), WindowMessage(kPlaybackWordsMessage, 0, "ADDTIME"));
  }
  return 1;
}

int CQRXWnd::ChangeFocusedGraphContract(const std::string& code) {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return 1;
  const std::vector<PaneRect*> panes = FocusedChartPanes(true, false);
  if (panes.empty()) {
    // No chart on the page: the pane under the click becomes a group chart of the contract.
    ReplacePaneWithGraph(2, 1, 60, true, page->name, code);
    return 1;
  }
  for (PaneRect* pane : panes) {
    SnapshotPane(*pane);
    ChartOf(*pane)->ChangeContract(code);
  }
  return 1;
}

int CQRXWnd::SetFocusedGraphType(int type) {
  for (PaneRect* pane : FocusedChartPanes(true, true)) {
    CQRXCustomGraph* graph = ChartOf(*pane);
    // A chart already of this type is skipped without a snapshot or reload, so callers can request
    // type 0 beforehand at little cost.
    if (graph->m_graphType == type) continue;
    SnapshotPane(*pane);
    // The reload below starts from the stored JSON, so the chart's present state must be written
    // there first or the reload would bring back an older one.
    graph->UpdatePageJson();
    if (graph->m_nPlaybackMode == 1) {
      // A playback pane stays the playback's: its instances in the history mode, its drawings its own.
      Json::Value object = graph->GetStoredPageJson();
      // LoadPlaybackPageJson takes no type argument, so the new type travels inside the object.
      object["graphType"] = type;
      graph->LoadPlaybackPageJson(object, graph->m_graph.m_instr.contractCode);
    } else {
      graph->LoadPageJson(graph->GetStoredPageJson(), type);
    }
    graph->update();
  }
  return 1;
}

int CQRXWnd::GetFocusedGraphType() {
  const std::vector<PaneRect*> panes = FocusedChartPanes(false, false);
  // 0 is also the K-line type, so callers cannot tell "no focused chart" from a focused K-line
  // chart.
  return panes.empty() ? 0 : ChartOf(*panes.front())->m_graphType;
}

void CQRXWnd::ToggleFocusedGraphSignals() {
  SetFocusedGraphType(0);
  const std::vector<PaneRect*> panes = FocusedChartPanes(true, false);
  if (panes.empty()) {
    Prompt_MessageBox(this, kNeedChartSignalText, "", 0);
    return;
  }
  for (PaneRect* pane : panes) {
    CQRXCustomGraph* graph = ChartOf(*pane);
    // Each chart flips its own flag, so charts that differed before still differ afterwards.
    graph->m_graph.m_bShowSignals = !graph->m_graph.m_bShowSignals;
    graph->update();
  }
}

void CQRXWnd::ToggleFocusedGraphInverted() {
  // Acts only on charts already focused; with none, nothing happens and no focus is moved.
  for (PaneRect* pane : FocusedChartPanes(false, false)) {
    CQRXCustomGraph* graph = ChartOf(*pane);
    graph->m_graph.m_bInvertY = !graph->m_graph.m_bInvertY;
    graph->update();
  }
}

void CQRXWnd::FocusedGraphPrevContract() {
  const std::vector<PaneRect*> panes = FocusedChartPanes(false, false);
  // Only the first focused chart in pane order moves, even when several are focused.
  if (!panes.empty()) ChartOf(*panes.front())->ShowPrevContract();
}

void CQRXWnd::FocusedGraphNextContract() {
  const std::vector<PaneRect*> panes = FocusedChartPanes(false, false);
  if (!panes.empty()) ChartOf(*panes.front())->ShowNextContract();
}

int CQRXWnd::RefreshFocusedGraph() {
  for (PaneRect* pane : FocusedChartPanes(true, true)) {
    CQRXCustomGraph* graph = ChartOf(*pane);
    // Reloading the contract reads its description, today's quotes and the indicators again.
    const std::string code = graph->m_graph.m_instr.contractCode;
    graph->update();
    SnapshotPane(*pane);
    graph->ChangeContract(code);
  }
  return 1;
}

void CQRXWnd::InvalidateGraphPanes() {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  for (PaneRect& pane : page->panes)
    if (CQRXCustomGraph* graph = ChartOf(pane)) graph->update();
}

// ---- tool modes ------------------------------------------------------------------------------

void CQRXWnd::EnterToolMode(int tool) {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  bool anyChart = false;
  for (PaneRect& pane : page->panes) {
    if (CQRXCustomGraph* graph = ChartOf(pane)) {
      graph->m_nToolType = tool;
      anyChart = true;
      continue;
    }
    if (QWidget* widget = pane.pWnd ? pane.pWnd->Widget() : nullptr) {
      widget->setEnabled(false);
      widget->update();
    }
  }
  m_bToolMode = anyChart;
}

// Drawing codes are shifted up by one, so code 0 is held in m_nToolType as 1.
void CQRXWnd::SetDrawTool(int code) { EnterToolMode(code + 1); }

void CQRXWnd::EnterSignalMode(int signal) {
  // The signal kind goes into the shared control state; the charts themselves are told only that
  // the tool is kToolSignal.
  Graph_ControlShared().signalKind = signal;
  EnterToolMode(kToolSignal);
}

void CQRXWnd::enterToolDrawOrderMode(DrawOrderLine order) {
  // Only kind and volume are copied; the template's other fields keep their earlier values.
  DrawOrderLine& pending = Graph_ControlShared().lineTemplate;
  pending.kind = order.kind;
  pending.volume = order.volume;
  EnterToolMode(kToolDrawOrder);
  if (PageLayoutRecord* page = Page()) {
    for (PaneRect& pane : page->panes) {
      if (!ChartOf(pane)) continue;
      Log_Default("CQRXWnd::enterToolDrawOrderMode", "qrxwnd_enterToolTrawOrderMode: type: %d, handvol: %d \n",
                  order.kind, order.volume);
    }
  }
}

// Resets the flag even without a page, and enables every pane widget whether or not EnterToolMode
// had disabled it.
void CQRXWnd::LeaveToolMode() {
  PageLayoutRecord* page = Page();
  if (page != nullptr) {
    for (PaneRect& pane : page->panes) {
      if (!pane.pWnd || !pane.pWnd->Widget()) continue;
      if (CQRXCustomGraph* graph = ChartOf(pane)) graph->m_nToolType = kToolNone;
      pane.pWnd->Widget()->setEnabled(true);
    }
  }
  m_bToolMode = false;
}

void CQRXWnd::EnablePanes() { LeaveToolMode(); }

void CQRXWnd::DeleteFocusedDrawings() {
  PageLayoutRecord* page = Page();
  if (page == nullptr) {
    Prompt_MessageBox(this, kNoFocusText, "", 0);  // no page, no pane
    return;
  }
  // The second round serves a page with no focused pane: the first round finds none and focuses
  // the first pane, then the second clears that pane's drawings if it is a chart. When something
  // is focused, the first round does the work and returns.
  for (int round = 0; round < 2; ++round) {
    bool anyFocused = false;
    for (PaneRect& pane : page->panes) {
      if (!pane.bFocus) continue;
      anyFocused = true;
      CQRXCustomGraph* graph = ChartOf(pane);
      if (graph == nullptr) continue;  // focused, but no chart: left alone
      if (ToolDataSet* set = graph->m_graph.m_pToolData) {
        set->arrySignal.clear();
        set->arryTra.clear();
        set->arryLine.clear();
        set->arryPoint.clear();
        set->arryTextRemark.clear();
      }
      // Saved after the lists are emptied, so that the deletion reaches the stored drawings as
      // well.
      graph->SaveToolData();
      graph->update();
    }
    if (anyFocused) return;
    if (page->panes.empty()) {
      Prompt_MessageBox(this, kNoFocusText, "", 0);
      return;
    }
    page->panes.front().bFocus = true;
  }
}

void CQRXWnd::DeleteFocusedLineOrders() {
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  bool anyFocused = false;
  for (PaneRect& pane : page->panes) {
    if (!pane.bFocus) continue;
    anyFocused = true;
    if (CQRXCustomGraph* graph = ChartOf(pane)) {
      graph->SendDeleteAllLineOrders();
      graph->update();
    }
  }
  // With nothing focused, this call only marks the first pane and sends no deletion, unlike
  // DeleteFocusedDrawings, which goes on to act on it.
  if (!anyFocused && !page->panes.empty()) page->panes.front().bFocus = true;
}

void CQRXWnd::ResolveLineOrderKind(DrawOrderLine* order) {
  if (order == nullptr) return;
  // Read once, before the loop writes order->kind. If one pane resolves a close to 11 and the next
  // to 12, the result is 12; reading order->kind again would pass 11 into the second pane, where
  // it would go through unchanged.
  const int generic = order->kind;
  for (PaneRect* pane : FocusedChartPanes(false, false)) {
    const OrderMarkEntry* summary = ChartOf(*pane)->m_graph.m_pOrderData;
    if (summary == nullptr) continue;  // no position summary: skipped
    // Each pane reads the generic kind; the last one that changes it decides.
    const int resolved =
        LineOrder_ResolveKind(generic, summary->longLine.volume, summary->shortLine.volume, m_services.pickSide);
    if (resolved != generic) order->kind = resolved;
  }
}
