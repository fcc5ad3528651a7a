/*
 * Connects history playback to the terminal's windows: the pages object carries playback commands
 * out on the page window and the note lists, and the composing function adds message, timer,
 * capital and tick services. The window pointers are shared and looked up again at each call, so a
 * window that has gone turns a call into a no-op or an empty answer. A playback page is added
 * first and then built, which yields the owner key that the later chart calls use to find their
 * chart. The playback panel is made on first opening, kept for later ones, and has its inputs
 * enabled again when playback ends.
 */
#include "playback_wiring.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "marketdata/history.h"
#include "notelist/wnd_note_list.h"
#include "picker/contract_picker_model.h"
#include "picker/select_contract_dlg.h"
#include "playback/market_playback_dlg.h"
#include "settings/setfiletojson.h"
#include "setup/mp_intell_set_dlg.h"
#include "shell/logic.h"
#include "shell/main_window_steps.h"
#include "strategyhost/playback.h"
#include "ticker/code_time_slot_dlg.h"
#include "trading/trade_env.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"
#include "workspace/custom_graph.h"
#include "workspace/page_window.h"

PlaybackPagesOverPageWindow::PlaybackPagesOverPageWindow(std::shared_ptr<QPointer<CQRXWnd>> page,
                                                         std::shared_ptr<QPointer<CWndNoteList>> notes)
    : m_page(std::move(page)), m_notes(std::move(notes)) {}

std::string PlaybackPagesOverPageWindow::CurrentPage() const {
  CQRXWnd* w = m_page->data();
  return w && w->WorkSpace().m_pCurWorkSpace ? w->WorkSpace().m_pCurWorkSpace->name : std::string();
}

// Collects from the current page the panes that have focus and hold a chart. The answer is empty
// without a page window or a current page.
std::vector<PlaybackPages::FocusedChart> PlaybackPagesOverPageWindow::FocusedCharts() {
  std::vector<FocusedChart> charts;
  CQRXWnd* w = m_page->data();
  if (!w || !w->WorkSpace().m_pCurWorkSpace) return charts;
  for (PaneRect& pane : w->WorkSpace().m_pCurWorkSpace->panes) {
    CQRXCustomGraph* graph = pane.pWnd ? pane.pWnd->Graph() : nullptr;
    if (graph == nullptr || !pane.bFocus) continue;
    FocusedChart chart;
    chart.graphType = graph->m_graphType;
    if (chart.graphType == 0) {
      // The stored object is brought up to date before it is read, so the copy shows the chart as
      // it is now. Charts of other types are reported by type alone, with an empty object.
      graph->UpdatePageJson();
      chart.object = graph->GetStoredPageJson();
    }
    charts.push_back(std::move(chart));
  }
  return charts;
}

void PlaybackPagesOverPageWindow::AddPlaybackPage() {
  CQRXWnd* w = m_page->data();
  if (!w) return;
  // The new page takes the page window's present size. The tab is a separate matter: the main
  // window adds it on the message below.
  w->WorkSpace().addNewWorkSpace(PlaybackCommands::kPlaybackPage, -1, 0, 0, w->width(), w->height());
  WindowBus::Instance().Send("main", WindowMessage(WND_PAGE_TO_MAIN, 0, "ADDTAB",
                                                   std::string(PlaybackCommands::kPlaybackPage)));
}

// Fills the current page, so the playback page must be current by now. It returns the chart's
// owner key, or 0 when there is no page, no pane or no chart. The test for empty panes also guards
// the front() call further down.
PolicyOwnerKey PlaybackPagesOverPageWindow::BuildPlaybackPage(const PlaybackRequest& r,
                                                              const std::vector<Json::Value>& layout) {
  CQRXWnd* w = m_page->data();
  if (!w || !w->WorkSpace().m_pCurWorkSpace || w->WorkSpace().m_pCurWorkSpace->panes.empty()) return 0;
  // One chart of the request, or the first collected chart on the request's contract.
  if (layout.empty()) {
    w->WorkSpace().CreateGraphPane(0, 1, r.nCycleValue, r.nCycleUnit, false, "中金所", r.strCode);
  } else {
    // Just the first collected chart is used, put on the request's contract; further entries of
    // layout are ignored.
    w->WorkSpace().CreateGraphPaneFromJson(0, 1, layout.front(), r.strCode);
  }
  // The pane's window and chart are read only after the rebuild, and the reference to the pane is
  // taken after it too, so neither dates from before the panes changed.
  w->RebuildPanes();
  PaneRect& first = w->WorkSpace().m_pCurWorkSpace->panes.front();
  CQRXCustomGraph* graph = first.pWnd ? first.pWnd->Graph() : nullptr;
  if (graph == nullptr) return 0;
  graph->StartRepaintTimer(80);
  return graph->OwnerKey();
}

// Searches the current page only. A chart on another page is not found, and the callers then
// answer 0 or do nothing.
CQRXCustomGraph* PlaybackPagesOverPageWindow::Chart(PolicyOwnerKey key) const {
  CQRXWnd* w = m_page->data();
  if (!w || !w->WorkSpace().m_pCurWorkSpace) return nullptr;
  for (PaneRect& pane : w->WorkSpace().m_pCurWorkSpace->panes) {
    CQRXCustomGraph* graph = pane.pWnd ? pane.pWnd->Graph() : nullptr;
    if (graph && graph->OwnerKey() == key) return graph;
  }
  return nullptr;
}

int PlaybackPagesOverPageWindow::ChartPeriod(PolicyOwnerKey key) {
  CQRXCustomGraph* graph = Chart(key);
  // The period is the product of count and unit: a value of 5 with a unit of 60 gives 300. An
  // unknown key gives 0.
  return graph ? graph->m_graph.m_nCycleValue * graph->m_graph.m_nCycleUnit : 0;
}

void PlaybackPagesOverPageWindow::ResetPlayCursor(PolicyOwnerKey key) {
  if (CQRXCustomGraph* graph = Chart(key)) graph->ResetPlayCursor();
}

void PlaybackPagesOverPageWindow::SetPaintAllowed(PolicyOwnerKey key, bool allowed) {
  if (CQRXCustomGraph* graph = Chart(key)) {
    graph->m_bCanPaint = allowed;
    // Allowing paint asks for a repaint at once, so what changed while it was off appears;
    // forbidding it leaves the picture alone.
    if (allowed) graph->update();
  }
}

void PlaybackPagesOverPageWindow::DeletePlaybackPage() {
  if (CQRXWnd* w = m_page->data()) w->WorkSpace().DeleteWorkSpace(PlaybackCommands::kPlaybackPage);
}

// The number is ignored by RefreshNoteLists, so clearing is the same refill of both lists.
void PlaybackPagesOverPageWindow::ClearPlaybackLists() { RefreshNoteLists(101); }

void PlaybackPagesOverPageWindow::RefreshNoteLists(int) {
  if (CWndNoteList* notes = m_notes->data()) {
    // Refilling under the active labels keeps the user on the lists they were viewing.
    notes->FillLeftList(notes->ActiveLeftLabel(), true);
    notes->FillRightList(notes->ActiveRightLabel());
  }
}

std::shared_ptr<PlaybackCommands> Dedizirez_ComposePlayback(std::shared_ptr<PlaybackPages> pages, QWidget* main) {
  PlaybackServices s;
  s.pages = std::move(pages);
  // The message service may run after the main window has gone; the guarded pointer then passes
  // null instead of a dangling parent.
  QPointer<QWidget> window(main);
  s.message = [window](const std::string& text) { Prompt_MessageBox(window.data(), text, "", MB_ICONEXCLAMATION); };
  // With the application object as context, a pending call is dropped if that object is destroyed
  // first.
  s.later = [](int ms, std::function<void()> call) { QTimer::singleShot(ms, qApp, std::move(call)); };
  s.capital = [] { return Shell_GetPlaybackInitCapital(); };
  // The playback thread's ticks and end: posted to the window by the logic module.
  s.callback = [](int kind, const TickValue* tick, PolicyOwnerKey) {
    // Only the end flag and the tick are passed on; the owner key is dropped. Since this runs on
    // the playback thread, no widget may be touched here.
    LogicClass_Instance().Logic_PlaybackTickCallBack(kind == kPlaybackEnd, tick);
  };
  return std::make_shared<PlaybackCommands>(std::move(s));
}

namespace {
// The one panel of the process. The pointer turns null when the panel is deleted, so the next
// opening builds a new one.
QPointer<CMarketPlaybackDlg>& Panel() {
  static QPointer<CMarketPlaybackDlg> panel;
  return panel;
}
}  // namespace

// The services are set up only when a panel is made. Later calls reuse it, so main then matters
// only to OpenOver, while the settings dialog keeps the window of the first call.
void Dedizirez_OpenMarketPlayback(QWidget* main) {
  QPointer<CMarketPlaybackDlg>& panel = Panel();
  if (!panel) {
    CMarketPlaybackDlg::Services s;
    s.panel.hasTradeDay = [](const std::string& code, const std::string& start, const std::string& end) {
      return CFuturesInstrumentInfo::HasValidTradeDays(code, start, end);
    };
    s.panel.contractDays = [](const std::string& code) {
      InstrumentDetailInfo info;
      // An unknown contract gives two empty days, and a typed code without a match or a cancelled
      // picker likewise gives two empty strings.
      if (!CFuturesInstrumentInfo::GetCodeInfo(code, info)) return std::pair<std::string, std::string>();
      return std::make_pair(info.strDayStartTime, info.strDayEndTime);
    };
    // The trading days of the history service's index (market/get_trade_date_info).
    s.panel.historyDays = [](const std::string& code) {
      std::vector<std::string> days, contracts;
      GetInstrumentToPathFile(code, days, contracts);
      return days;
    };
    // A typed code by the picker's rules (list mode 0, as 选 opens it).
    s.panel.findContract = [](const std::string& typed) {
      ContractPickerModel model(0, false, true);
      const std::optional<ContractNameCode> found = model.FindTyped(typed);
      return found ? std::make_pair(found->name, found->code) : std::pair<std::string, std::string>();
    };
    s.panel.settingsFile = [] { return UI_GetUserSettingFile(1); };
    s.panel.settingsModified = [] { File_SetConfigModify(CFuturesInstrumentInfo::GetUserId(), "MarketPlayback"); };
    s.panel.setTradeMode = [](int mode) { playbackAutoTrade = mode; };
    s.panel.setCurrentContract = [](const std::string& code) { CPublicDefine::GetInstance().SetSelectedContract(code); };
    s.panel.playbackRunning = [] { return Pm_IsPlaybackRunning(); };
    s.pickContract = [](QWidget*) {
      CSelectContractDlg picker(0, false, true);
      if (picker.exec() != QDialog::Accepted) return std::pair<std::string, std::string>();
      const ContractNameCode chosen = picker.GetSelectedContract();
      return std::make_pair(chosen.name, chosen.code);
    };
    // 设置 (4323): the playback's strategy run set-up; its record goes out with "PLAYBACK_VOICE".
    s.panel.editSettings = [main](AutoTradeParam& param) {
      // param is written only on acceptance, and the trading-period dialog treats start and end
      // the same way: a false result leaves the caller's values alone.
      CMpIntellSetDlg dialog(main);
      if (dialog.exec() != QDialog::Accepted) return false;
      param = dialog.GetResult();
      return true;
    };
    // The trading-period dialog: the chosen contract period's start and end.
    s.pickTime = [](QWidget* parent, const std::string& code, std::int64_t& start, std::int64_t& end) {
      CCodeTimeSlotDlg dialog(parent, false, TradingPeriods::Services::Live());
      dialog.SetCode(code);
      if (dialog.exec() != QDialog::Accepted) return false;
      const ContractPeriod period = dialog.GetSelectedSlot();
      start = period.starttime;
      end = period.endtime;
      return true;
    };
    panel = new CMarketPlaybackDlg(main, std::move(s), main);
  }
  panel->OpenOver(main);
}

// Reads the pointer without making a panel, so an end that arrives before the first opening or
// after the panel was deleted does nothing.
void Dedizirez_PlaybackEnded() {
  if (CMarketPlaybackDlg* panel = Panel().data()) panel->EnableInputs();
}
