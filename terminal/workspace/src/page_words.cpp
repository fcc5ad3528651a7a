// The three forms of the page words and their tables.
#include "workspace/page_words.h"

#include <QWidget>

#include <algorithm>
#include <array>

#include "chart/chart_control.h"
#include "chart/chart_style.h"
#include "controls/small_dialogs.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "platform/ini.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"
#include "workspace/custom_graph.h"
#include "workspace/page_dialogs.h"
#include "workspace/page_window.h"

namespace {

// These spellings are matched exactly in three places: here, in OnPageCommand and in
// PaneCommand_Word. Changing "MutilCycle" in one of them alone would make PageWord_FormOf or the
// dispatch drop the word without a message.
constexpr std::array<std::string_view, 18> kCommands = {
    "Left", "Right", "Top", "Bottom", "AddList", "AddGraph", "Save", "New", "CloseSplitter",
    "DBCLK", "Template", "MutilContract", "MutilCycle", "CloseWorkSpace", "Black", "White", "MagagePage", "SavePage"};
constexpr std::array<std::string_view, 7> kKeywords = {"SWND_POINT", "MINUTE", "ENTERGRAPH", "MODIFYGRAPH",
                                                       "TRADER_MSG", "ADDUSERMSG_MSG", "Modify_Code"};
constexpr std::array<std::string_view, 7> kEvents = {"ADDTIME", "MOUSEUNION", "SIGNAL_DOWN", "TOOL_DOWN",
                                                     "TEXTREMARKS_DOWN", "DRAWORDER_DOWN", "BUTTON_DOWN"};
// The chart's own events (message 1134 only).
constexpr std::array<std::string_view, 2> kChartEvents = {"TOOL_DOWN_TEXT", "Kline_rect"};

// Exact, case-sensitive match by linear search; "left" does not match "Left".
template <std::size_t N>
bool In(const std::array<std::string_view, N>& table, std::string_view word) {
  return std::find(table.begin(), table.end(), word) != table.end();
}

}  // namespace

bool PageWord_IsCommand(std::string_view word) { return In(kCommands, word); }

bool PageWord_IsKeyword(std::string_view word) { return In(kKeywords, word); }

// The two chart-only words count as events only for WND_CHART_WORDS; under WND_QUOTE_LIST_WORDS
// they are unknown and PageWord_FormOf gives nullopt.
bool PageWord_IsEvent(std::string_view word, int message) {
  return In(kEvents, word) || (message == WND_CHART_WORDS && In(kChartEvents, word));
}

// Sorts a bus message into one of the three forms, or nullopt when the message number or the word
// is foreign. HandleWord relies on this answer to decide how it may read the payload.
std::optional<PageWordForm> PageWord_FormOf(const WindowMessage& m) {
  if (m.message != WND_QUOTE_LIST_WORDS && m.message != WND_CHART_WORDS) return std::nullopt;
  if (PageWord_IsCommand(m.word)) {
    // A command word alone is not enough: the payload must be a std::string equal to
    // kPageCommandMarker. "Left" with any other payload is rejected here and is not tried as a
    // keyword or event.
    const std::string* marker = m.Payload<std::string>();
    if (marker && *marker == kPageCommandMarker) return PageWordForm::Command;
    return std::nullopt;
  }
  if (PageWord_IsKeyword(m.word)) return PageWordForm::Keyword;
  if (PageWord_IsEvent(m.word, m.message)) return PageWordForm::Event;
  return std::nullopt;
}

// Adds the marker payload that PageWord_FormOf demands; a command built through PageWord_Keyword
// with other data would be ignored.
WindowMessage PageWord_Command(int message, std::string word) {
  return WindowMessage(message, 0, std::move(word), std::string(kPageCommandMarker));
}

WindowMessage PageWord_Keyword(int message, std::string keyword, std::any data) {
  return WindowMessage(message, 0, std::move(keyword), std::move(data));
}

WindowMessage PageWord_Event(int message, std::string event, std::any data) {
  return WindowMessage(message, 0, std::move(event), std::move(data));
}

// Queues the click point ahead of the word, so that HandleWord has stored m_ptClick by the time
// the word arrives. If the point cannot be posted, the word is not posted either.
bool PageWord_PostAt(QObject* page, int message, gdi::POINT point, WindowMessage word) {
  WindowBus& bus = WindowBus::Instance();
  if (!bus.Post(page, PageWord_Keyword(message, "SWND_POINT", point))) return false;
  return bus.Post(page, std::move(word));
}

// The direct counterpart of PageWord_PostAt: same order, point first. The result is the answer to
// the word; the answer to the point is dropped.
std::intptr_t PageWord_SendAt(QObject* page, int message, gdi::POINT point, const WindowMessage& word) {
  WindowBus& bus = WindowBus::Instance();
  bus.Send(page, PageWord_Keyword(message, "SWND_POINT", point));
  return bus.Send(page, word);
}

// std::any_cast matches the exact stored type and does not convert a derived pointer to its base,
// so each pointer type a sender may put in needs its own line. Another type, or an empty payload,
// gives nullptr.
QObject* PageWord_Sender(const std::any& data) {
  if (auto* const* object = std::any_cast<QObject*>(&data)) return *object;
  if (auto* const* widget = std::any_cast<QWidget*>(&data)) return *widget;
  if (auto* const* chart = std::any_cast<CQRXStockGraphCtrl*>(&data)) return *chart;
  if (auto* const* pane = std::any_cast<CQRXCustomGraph*>(&data)) return *pane;
  return nullptr;
}

// ---- the page window's words -------------------------------------------------------------------

namespace {

// The twelve cycles of "MutilCycle", in pane order: (value, unit seconds).
constexpr std::pair<int, int> kTwelveCycles[] = {{1, 60},   {3, 60},   {5, 60},    {10, 60},    {15, 60},     {30, 60},
                                                 {1, 3600}, {2, 3600}, {3, 3600}, {1, 86400}, {1, 432000}, {1, 2592000}};

// The layout template of a page of n contracts.
int VarietyPageType(std::size_t n) { return n <= 4 ? 3 : n <= 6 ? 5 : n <= 8 ? 7 : 11; }

}  // namespace

// One label shared by all page windows. Being a function static it keeps its address, which lets
// OnGraphMsg hand out a pointer to it; the next text prompt overwrites the contents.
ChartTextLabel& CQRXWnd::TextMarkSetting() {
  static ChartTextLabel label;
  return label;
}

// Uses the inputText service when one is set, else the dialog. The dialog's fields are returned
// even after a cancel, so callers must look at confirmed before using the label.
ChartTextLabel CQRXWnd::AskChartText(bool& confirmed) {
  confirmed = false;
  if (m_services.inputText) return m_services.inputText(confirmed);
  CInputTextDlg dlg;
  confirmed = dlg.DoModal() == QDialog::Accepted;
  return ChartTextLabel{dlg.m_strText, dlg.m_logFont, dlg.m_clrText, dlg.m_bBorder};
}

std::intptr_t CQRXWnd::OnGraphMsg(const WindowMessage& m) {
  // Answered before HandleWord because the sender needs a result: the address of the shared label,
  // carried as an integer. The label must therefore be filled before returning.
  if (m.word == "TOOL_DOWN_TEXT") {
    EnablePanes();
    bool confirmed = false;
    ChartTextLabel label = AskChartText(confirmed);
    // Whichever button closed the dialog: a cancelled one leaves no text.
    if (!confirmed) label.text.clear();
    TextMarkSetting() = label;
    return reinterpret_cast<std::intptr_t>(&TextMarkSetting());
  }
  // Does not return here: the word goes on to HandleWord, where no branch takes it, and the answer
  // is 0.
  if (m.word == "Kline_rect") {
    if (const auto* stat = m.Payload<SelRectStat>(); stat && m_services.rangeStats) m_services.rangeStats(*stat);
  }
  HandleWord(m);
  return 0;
}

// Dispatches a word by its form. Commands go to OnPageCommand; keywords read typed data from the
// payload, and a payload of the wrong type leaves the action undone; events mostly identify the
// sending pane. The current page may be null, so branches that use it test it first.
void CQRXWnd::HandleWord(const WindowMessage& m) {
  const std::optional<PageWordForm> form = PageWord_FormOf(m);
  if (!form) return;
  if (*form == PageWordForm::Command) {
    OnPageCommand(m.word);
    return;
  }
  PageLayoutRecord* page = Page();
  // The explicit owner wins over the Qt parent. Both may be null, hence the test before each Send.
  QObject* owner = m_owner ? m_owner : parent();
  const std::string& w = m.word;
  const std::string* text = m.Payload<std::string>();
  if (*form == PageWordForm::Keyword) {
    if (w == "SWND_POINT") {
      if (const auto* point = m.Payload<gdi::POINT>()) m_ptClick = *point;
    } else if (w == "MINUTE") {
      if (const auto* request = m.Payload<ChartMinuteRequest>(); request && m_services.showMinute) {
        m_services.showMinute(*request);
      }
    } else if (w == "ENTERGRAPH") {
      // Turns the pane into a chart of the contract in the payload on a one-minute cycle (1 × 60
      // seconds), passing the page's name along.
      if (text && page) ReplacePaneWithGraph(2, 1, 60, true, page->name, *text);
    } else if (w == "MODIFYGRAPH") {
      const auto* drop = m.Payload<DraggedContractRecord>();
      auto* list = drop ? qobject_cast<QWidget*>(drop->source) : nullptr;
      if (!list || !page) return;
      // The drop position is in the source list's own coordinates, while the pane rectangles are
      // in this window's, so it is converted first. mapTo requires the list to be a descendant of
      // this window.
      const QPoint at = list->mapTo(this, QPoint(drop->x, drop->y));
      // Refreshes the rectangles before the hit test, so the drop is compared with the present
      // layout.
      ComputePaneRects();
      const std::vector<gdi::RECT>& rects = m_geometry.PaneRects();
      for (std::size_t i = 0; i < page->panes.size() && i < rects.size(); ++i) {
        const gdi::RECT& r = rects[i];
        // Left and top edges belong to the pane, right and bottom do not. With panes spanning 0 to
        // 400 and 400 to 800, a drop at x = 400 hits only the second.
        const bool inside = at.x() >= r.left && at.x() < r.right && at.y() >= r.top && at.y() < r.bottom;
        CQRXCustomGraph* graph = page->panes[i].pWnd ? page->panes[i].pWnd->Graph() : nullptr;
        if (inside && graph) graph->ChangeContract(drop->code);
      }
      update();
    } else if (w == "TRADER_MSG") {
      if (owner) WindowBus::Instance().Send(owner, WindowMessage(WND_PAGE_TO_MAIN, 0, w, m.payload));
    } else if (w == "ADDUSERMSG_MSG") {
      if (text && m_services.addToWatchList) m_services.addToWatchList(*text);
    } else if (w == "Modify_Code") {
      if (!page) return;
      const std::string code = CPublicDefine::GetInstance().GetSelectedContract();
      // Linked charts follow the selected contract. If no chart is linked, the first one on the
      // page takes it instead: of three charts with only the second linked, the second changes;
      // with none linked, the first does.
      bool anyLinked = false;
      CQRXCustomGraph* first = nullptr;
      for (PaneRect& pane : page->panes) {
        CQRXCustomGraph* graph = pane.pWnd && pane.nKind == PANE_GRAPH ? pane.pWnd->Graph() : nullptr;
        if (!graph) continue;
        if (!first) first = graph;
        if (!graph->m_graph.m_bLinkWnd) continue;
        anyLinked = true;
        graph->ChangeContract(code);
      }
      if (!anyLinked && first) first->ChangeContract(code);
    }
    return;
  }
  // Events.
  QObject* sender = PageWord_Sender(m.payload);
  if (w == "ADDTIME") {
    // Passes on the resolved QObject pointer rather than the original payload, so the owner has
    // one type to read whatever the pane sent.
    if (owner) WindowBus::Instance().Send(owner, WindowMessage(WND_PAGE_TO_MAIN, 0, w, sender));
  } else if (w == "MOUSEUNION") {
    if (!page) return;
    for (PaneRect& pane : page->panes) {
      QWidget* widget = pane.pWnd && pane.nKind == PANE_GRAPH ? pane.pWnd->Widget() : nullptr;
      // The sending chart is left out; only the other charts are asked to repaint.
      if (widget && widget != sender) widget->update();
    }
  } else if (w == "SIGNAL_DOWN" || w == "DRAWORDER_DOWN") {
    LeaveToolMode();
  } else if (w == "TOOL_DOWN") {
    EnablePanes();
  } else if (w == "TEXTREMARKS_DOWN") {
    // Tests both the payload type and the pointer in it. After a cancel the remark keeps its old
    // text, font and border flag, but tool mode is left either way.
    if (auto* const* remark = m.Payload<ToolTextRemark*>(); remark && *remark) {
      bool confirmed = false;
      const ChartTextLabel label = AskChartText(confirmed);
      if (confirmed) {
        (*remark)->flag = label.border ? 1 : 0;
        (*remark)->font = label.font;
        (*remark)->SetText(label.text);
      }
    }
    LeaveToolMode();
  } else if (w == "BUTTON_DOWN") {
    if (!page || !sender) return;
    for (std::size_t i = 0; i < page->panes.size(); ++i) {
      const PaneRect& pane = page->panes[i];
      // Finds the pane by widget identity, because FocusPane wants the pane's index and the event
      // only carries its sender. A sender that is no pane's widget changes no focus.
      if (pane.pWnd && pane.pWnd->Widget() == sender) {
        FocusPane(static_cast<int>(i));
        break;
      }
    }
  }
}

// Runs one command word. Words reach it through HandleWord, which has checked the marker, or
// directly from PageWindowMainSide::ManagePages. An unknown word falls through the chain and does
// nothing.
void CQRXWnd::OnPageCommand(const std::string& word) {
  QObject* owner = m_owner ? m_owner : parent();
  const auto tellSaved = [this](int result) {
    // Only a save the store reports done is told as one.
    const std::string text = WorkSpace_SaveResultText(result);
    if (!text.empty()) Prompt_MessageBox(this, text, "", 0);
  };
  // Of the two save words, "Save" calls SaveWorkSpace with false and "SavePage" with true. "New"
  // passes -1 to NewPage, a value outside the template range that NewPageFromTemplate accepts.
  if (word == "Left") SplitPane(PageGeometry::Side::Left);
  else if (word == "Right") SplitPane(PageGeometry::Side::Right);
  else if (word == "Top") SplitPane(PageGeometry::Side::Top);
  else if (word == "Bottom") SplitPane(PageGeometry::Side::Bottom);
  else if (word == "AddList") InsertListPane();
  else if (word == "AddGraph") InsertGraphPane();
  else if (word == "Save") tellSaved(m_workSpaceMng.SaveWorkSpace(false));
  else if (word == "SavePage") tellSaved(m_workSpaceMng.SaveWorkSpace(true));
  else if (word == "New") NewPage(-1);
  else if (word == "CloseSplitter") ClosePane();
  else if (word == "DBCLK") ToggleMaximize();
  else if (word == "Template") {
    // An installed service replaces the built-in dialog; the dialog is only the fallback.
    // "MagagePage" below works the same way.
    if (m_services.pickTemplate) {
      m_services.pickTemplate();
    } else {
      CTemplateDlg dlg(this, owner);
      dlg.exec();
    }
  } else if (word == "MutilContract") NewVarietyPage();
  else if (word == "MutilCycle") NewCyclesPage();
  else if (word == "CloseWorkSpace") {
    if (PageLayoutRecord* page = Page()) {
      const std::string name = page->name;  // the page record may go while the store hides it
      m_workSpaceMng.HideWorkSpace(name);
    }
  } else if (word == "Black") SetColorScheme(0);
  else if (word == "White") SetColorScheme(1);
  else if (word == "MagagePage") {
    if (m_services.managePages) {
      m_services.managePages();
    } else {
      CSaveAlterPageDlg dlg(m_workSpaceMng, this);
      dlg.exec();
    }
  }
}

// Opens a page with one one-minute chart for each contract that the varietyContracts service
// returns for the clicked chart's code. With no service or an empty answer, no page is created.
void CQRXWnd::NewVarietyPage() {
  // The code is read before NewPage, because afterwards the current page is the new one.
  const std::string code = GetClickedGraphCode();
  const std::vector<std::string> codes = m_services.varietyContracts ? m_services.varietyContracts(code)
                                                                     : std::vector<std::string>{};
  if (codes.empty()) return;
  NewPage(VarietyPageType(codes.size()));
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  // Bounded by both lists: contracts beyond the template's panes are left out, and panes beyond
  // the contracts are left as NewPage made them.
  for (std::size_t k = 0; k < codes.size() && k < page->panes.size(); ++k) {
    m_workSpaceMng.CreateGraphPane(static_cast<int>(k), 2, 1, 60, false, "中金所", codes[k]);
    // Each pane's window is shown only after CreateGraphPane has filled that pane; the single
    // RebuildPanes follows once all are done.
    ShowPaneWindow(page->panes[k]);
  }
  RebuildPanes();
}

// Shows the clicked chart's contract in up to twelve cycles on template 11. Pane k takes row k of
// kTwelveCycles: pane 0 is 1 × 60 seconds, pane 6 is 1 × 3600, and pane 9 is 1 × 86400.
void CQRXWnd::NewCyclesPage() {
  const std::string code = GetClickedGraphCode();
  NewPage(11);
  PageLayoutRecord* page = Page();
  if (page == nullptr) return;
  for (std::size_t k = 0; k < std::size(kTwelveCycles) && k < page->panes.size(); ++k) {
    m_workSpaceMng.CreateGraphPane(static_cast<int>(k), 2, kTwelveCycles[k].first, kTwelveCycles[k].second, false,
                                   "中金所", code);
    ShowPaneWindow(page->panes[k]);
  }
  RebuildPanes();
}

// Scheme 0 stores "0" and loads colorScheme1.ini; any other value stores "1" and loads
// colorScheme2.ini, so the file number is one above the stored type.
void CQRXWnd::SetColorScheme(int scheme) {
  const std::string config = File_GetInstallDir() + "config/";
  // A failed write is only logged: the colours still change now, but the stored choice does not.
  if (!plat::WriteIniValue(config + "schemeType.ini", "SchemeType", "type", scheme == 0 ? "0" : "1")) {
    Log_Default("CQRXWnd::SetColorScheme", "schemeType.ini写入失败!");
  }
  const std::string file = config + (scheme == 0 ? "colorScheme1.ini" : "colorScheme2.ini");
  // Chart and list colours are loaded before the panes are rebuilt and invalidated, so the repaint
  // already uses the new scheme.
  Graph_LoadColorScheme(file);
  if (m_services.loadListScheme) m_services.loadListScheme(file);
  RebuildPanes();
  InvalidateGraphPanes();
}

// Handles the page store's notices. Changes to the shown pages are passed to the owner with their
// payload untouched; the two other words act on this window.
std::intptr_t CQRXWnd::OnWorkSpaceMsg(const WindowMessage& m) {
  QObject* owner = m_owner ? m_owner : parent();
  const std::string* name = m.Payload<std::string>();
  if (m.word == "DEL_SHOW" || m.word == "ADD_SHOW" || m.word == "MOVE_SHOW" || m.word == "MODIFYNAME_SHOW") {
    if (owner == nullptr) return 0;
    const std::intptr_t result = WindowBus::Instance().Send(owner, WindowMessage(WND_PAGE_TO_MAIN, 0, m.word, m.payload));
    // A rename answer is reduced to 0 or 1, so an owner result of 5 becomes 1; the other words
    // return the owner's result as it is.
    return m.word == "MODIFYNAME_SHOW" ? (result != 0 ? 1 : 0) : result;
  }
  if (m.word == "DEL_NOSHOW") {
    const std::vector<std::string>& all = m_workSpaceMng.AllPages();
    PageLayoutRecord* page = Page();
    // Closes only when the named page is the current one and is still in the store's list;
    // otherwise the notice changes nothing.
    if (name && page && page->name == *name && std::find(all.begin(), all.end(), *name) != all.end()) {
      m_workSpaceMng.CloseCurrentWorkSpace();
      RebuildPanes();
    }
    return 0;
  }
  if (m.word == "ADD_QUOTATION") {
    // A market-group page: its one pane shows the group's quote list.
    if (name) ReplacePaneWithList(*name, 0);
    RebuildPanes();
    return 0;
  }
  return 0;
}

// Answers 1 for every code, including those it does not act on.
std::intptr_t CQRXWnd::OnGraphNotifyMsg(const WindowMessage& m) {
  if (m.code == kNoticeStatistics) {
    Prompt_MessageBox(this, "点击统计", "", 0);
  } else if (m.code == kNoticeToolItems) {
    for (PaneRect* pane : FocusedChartPanes(false, false)) {
      if (CQRXCustomGraph* graph = pane->pWnd->Graph()) graph->SaveToolData();
    }
  }
  return 1;
}

// ---- PageWindowMainSide ----------------------------------------------------------------------

PageWindowMainSide::PageWindowMainSide(CQRXWnd& pages) : m_pages(&pages) {}

std::vector<std::string> PageWindowMainSide::AllPages() const {
  return m_pages ? m_pages->WorkSpace().AllPages() : std::vector<std::string>{};
}

std::vector<std::string> PageWindowMainSide::ShownPages() const {
  return m_pages ? m_pages->WorkSpace().GetPageList() : std::vector<std::string>{};
}

// Replaces the store's shown list outright; nothing is redrawn or switched here.
void PageWindowMainSide::SetShownPages(std::vector<std::string> names) {
  if (m_pages) m_pages->WorkSpace().m_arryWorkSpaceShow = std::move(names);
}

void PageWindowMainSide::SwitchToPage(const std::string& name) {
  if (m_pages) m_pages->SwitchToPage(name, true, true);
}

void PageWindowMainSide::NewPageFromTemplate(int type) {
  // Negative types are refused, so the -1 that the "New" command uses cannot come in this way.
  if (m_pages && type >= 0 && type < kTemplateCount) m_pages->NewPage(type);
}

void PageWindowMainSide::SetDrawTool(int code) {
  if (m_pages) m_pages->SetDrawTool(code);
}

// Sets a flag in the control state shared by the charts, so it needs no page window and is not
// tied to one page.
void PageWindowMainSide::SetDeleteDrawnItem() { Graph_ControlShared().deleteToolItem = true; }

void PageWindowMainSide::DeleteFocusedDrawings() {
  if (m_pages) m_pages->DeleteFocusedDrawings();
}

void PageWindowMainSide::EnterSignalMode(int signal) {
  if (m_pages) m_pages->EnterSignalMode(signal);
}

void PageWindowMainSide::ChangeFocusedGraphCycle(int value, int unit) {
  if (m_pages) m_pages->ChangeFocusedGraphCycle(value, unit);
}

void PageWindowMainSide::ChangeFocusedGraphContract(const std::string& code) {
  if (m_pages) m_pages->ChangeFocusedGraphContract(code);
}

void PageWindowMainSide::InvalidateGraphPanes() {
  if (m_pages) m_pages->InvalidateGraphPanes();
}

void PageWindowMainSide::ManagePages() {
  if (m_pages) m_pages->OnPageCommand("MagagePage");
}

// Reruns the playback chart's calculation from its first bar and then schedules a repaint. An
// object that is not a CQRXCustomGraph is ignored.
void PageWindowMainSide::RecomputePlaybackChart(QObject* chart) {
  auto* graph = dynamic_cast<CQRXCustomGraph*>(chart);
  if (graph == nullptr) return;
  const auto start = static_cast<std::int64_t>(graph->m_graph.m_dFirstBarTime);
  Log_Default("CDedizirezDlg::OnQRXWndMsg", "startTime=%lld\n", static_cast<long long>(start));
  Pm_UseHisCalPolicyFromKbarNum(graph->OwnerKey(), start, 300, 2);
  // Set before update(), so the flag is already true when the scheduled paint runs.
  graph->m_bCanPaint = true;
  graph->update();
}
