// The chart pane's indicator commands: adding from the category and recent
// menus and from the strategy library, replacing the clicked title's
// indicator, removing an indicator or a sub-window, and the windows of one
// indicator (parameters, formula editor, strategy report, log, run
// information). They keep the recent list and the minute chart's close-line
// choice ("strClose" of config/SysCfg.json).
#include <algorithm>
#include <cstring>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "shell/main_window_words.h"
#include "shell/recent_indicators.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "workspace/custom_graph.h"
#include "workspace/indicator_params_dlg.h"
#include "workspace/pane_commands.h"

namespace {

// The highest sub-window an instance of `list` draws in (0: none).
unsigned HighestWindow(const std::vector<IndicatorInfo*>& list) {
  // Windows 0, 2 and 1 give 2; an empty list gives 0, so the first new sub-window becomes 1.
  unsigned highest = 0;
  for (const IndicatorInfo* i : list) highest = std::max(highest, i->numShowRect);
  return highest;
}

// Whether an instance is one of the minute chart's close lines: its name
// holds "变色分时" or "传统分时", or it is one of the two close-line modules
// the minute chart makes from its path (those carry the module's name).
bool IsCloseLine(const IndicatorInfo& i) {
  for (const char* text : {"变色分时", "传统分时"}) {
    if (std::strstr(i.name, text) != nullptr || std::strstr(i.chName, text) != nullptr) return true;
  }
  return std::strcmp(i.name, "Close_C") == 0 || std::strcmp(i.name, "Close_W") == 0;
}

}  // namespace

// The category and recent menus use whole id ranges, so these are tested before the single
// commands in the switch.
void CQRXCustomGraph::OnIndicatorMenuCommand(int id) {
  if (id >= kPaneCategoryFirst && id <= kPaneCategoryLast) return OnIndicatorCommand(id);
  if (id >= kPaneRecentFirst && id <= kPaneRecentLast) return OnRecentIndicatorCommand(id);
  switch (id) {
    case kPaneStrategyLibrary: return OnStrategyLibrary();
    case kPaneAddStrategyFree: return OnAddStrategy();
    case kPaneDeleteSubWindow: return OnDeleteSubWindow();
    case kPaneDeleteIndicator: return OnDeleteIndicator();
    case kPaneIndicatorParams:
    case kPaneModifyParams: return OnIndicatorParams();
    case kPaneModifyFormula: return OnEditFormula();
    case kPaneStrategyReport: return OnStrategyReport();
    case kPaneStrategyLog: return OnStrategyLog();
    case kPaneStrategyRunInfo: return OnStrategyRunInfo();
    default: Log_Default("CQRXCustomGraph::OnIndicatorMenuCommand", "unknown command %d", id);
  }
}

// The test is on the highest window number in use, not on how many indicators there are: at
// kMaxChartSubWindows there is no next number to give out, and the user is told so.
bool CQRXCustomGraph::IndicatorLimitAllows(const std::vector<IndicatorInfo*>& list) {
  if (HighestWindow(list) <= kMaxChartSubWindows - 1) return true;
  Prompt_MessageBox(this, "添加指标达到极限！", "", MB_OK);
  return false;
}

// Takes the instance out of the list, then clears each of the three selection pointers that names
// it, and releases its policy last, so none of them still refers to it after the release. An
// instance not in the list is left alone. Layout, saving and repainting are up to the caller.
void CQRXCustomGraph::RemoveIndicator(std::vector<IndicatorInfo*>& list, IndicatorInfo* indicator) {
  const auto at = std::find(list.begin(), list.end(), indicator);
  if (at == list.end()) return;
  list.erase(at);
  if (m_graph.m_pSelectedIndicator == indicator) m_graph.m_pSelectedIndicator = nullptr;
  if (m_graph.m_pHitIndicator == indicator) m_graph.m_pHitIndicator = nullptr;
  if (m_pSelIndicator == indicator) m_pSelIndicator = nullptr;
  Pm_ReleasePolicy(indicator->ownerKey, indicator->indicatorID);
  m_graph.m_bIndicatorsChanged = true;
}

// Graph type 1 is the minute chart, which keeps its own list; the other types share arryIndicator.
std::vector<IndicatorInfo*>& CQRXCustomGraph::ShownList() {
  return m_graphType == 1 ? m_graph.m_instr.arryIndicatorMinute : m_graph.m_instr.arryIndicator;
}

void CQRXCustomGraph::RelayoutWindows() {
  if (m_graphType == 1) {
    m_graph.ReLayoutMinuteSubGraphs();
  } else {
    m_graph.ReLayoutSubGraphs();
  }
}

// Takes the pane's key rather than one indicator, so callers run it once the new instance is fully
// set up.
void CQRXCustomGraph::RecalcIndicatorsOnHistory() {
  Pm_UseHisCalPolicyFromKbarNum(m_ownerKey, Md_Now(), 1000, kRealData);
}

void CQRXCustomGraph::OnIndicatorCommand(int id) {
  // The id packs category and entry as 1000 * c + j: an offset of 2003 is category 2, entry 3. A
  // category can therefore address at most 1000 entries. The bounds check below drops ids that no
  // longer fit the user's list.
  const int c = (id - kPaneCategoryFirst) / 1000;
  const int j = (id - kPaneCategoryFirst) % 1000;
  const IndicatorCategoryList& user = m_dlgUserIndicator.UserList();
  if (c >= static_cast<int>(user.size()) || j >= static_cast<int>(user[c].list.size())) return;
  const std::string name = user[c].list[j].displayName;  // the name menus show and instances carry
  const std::string code = m_graph.m_instr.contractCode;

  if (m_graphType == 1) {
    auto& list = m_graph.m_instr.arryIndicatorMinute;
    if (!IndicatorLimitAllows(list)) return;
    // Measured before the instance is created, so the new one's own window cannot raise the
    // number.
    const unsigned highest = HighestWindow(list);
    IndicatorInfo* added = CreateChiefIndicator(kRealData, name, code);
    if (added != nullptr) {
      // Window 0 means the indicator draws in no sub-window, so it stays 0; any other value is
      // replaced by the next free number.
      if (added->numShowRect != 0) added->numShowRect = highest + 1;
      // Minute indicators get the fixed cycle 1 and 60 instead of the pane's, and the same 60 goes
      // with the data request below.
      added->valCycle = 1;
      added->unitCycle = 60;
      Pm_SetVar(added->ownerKey, added->indicatorID);
      Pm_ModifyDataToPolicy(added->ownerKey, added->indicatorID, 0, code, 60, NOW_PRICE, 100000000);
      RecalcIndicatorsOnHistory();
      // The close line: the new one replaces the other and is remembered.
      const std::string path = File_GetInstallDir() + "/config/SysCfg.json";
      Json::Value cfg;
      const bool parsed = Json_ReadFile(path, cfg) && cfg.isObject();
      if (!parsed) cfg = Json::Value(Json::objectValue);
      // A parsed file without a usable "strClose" gets an empty one, and it is written back even
      // when the added indicator is no close line.
      if (parsed && !cfg["strClose"].isString()) cfg["strClose"] = "";
      if (IsCloseLine(*added)) {
        cfg["strClose"] = added->chName;
        // The others are gathered first because RemoveIndicator erases from the list, which would
        // invalidate the loop running over it.
        std::vector<IndicatorInfo*> others;
        for (IndicatorInfo* i : list) {
          if (i != added && IsCloseLine(*i)) others.push_back(i);
        }
        for (IndicatorInfo* i : others) {
          RemoveIndicator(list, i);
          m_graph.ReLayoutMinuteSubGraphs();
          if (m_bGroupGraph) SaveDefaultIndicator();
        }
      }
      // A file that does not parse is kept as it is unless a close line was chosen.
      if ((parsed || IsCloseLine(*added)) && !Json_WriteFile(path, cfg)) {
        Log_Default("CQRXCustomGraph::OnIndicatorCommand", "cannot write config/SysCfg.json");
      }
    }
    Invalidate();
    return;
  }

  auto& list = m_graph.m_instr.arryIndicator;
  if (!IndicatorLimitAllows(list)) return;
  // Replacing an indicator with itself is dropped here, before it reaches the recent list or
  // creates an instance.
  if (m_pSelIndicator != nullptr && name == m_pSelIndicator->chName) return;
  RecentIndicatorList_Instance().Add(name);
  const unsigned highest = HighestWindow(list);
  IndicatorInfo* added = CreateChiefIndicator(kRealData, name, code);
  if (added != nullptr) {
    if (added->numShowRect != 0) added->numShowRect = highest + 1;
    BindIndicator(*added, true);
    RecalcIndicatorsOnHistory();
    if (m_bGroupGraph) SaveDefaultIndicator();
  }
  // With a title selected, the command replaces instead of adding: if the highest window is 2 and
  // the old indicator sits in 1, the new one first gets 3 and then takes over 1. The local pointer
  // is needed because RemoveIndicator clears m_pSelIndicator.
  if (IndicatorInfo* replaced = m_pSelIndicator) {
    if (added != nullptr) added->numShowRect = replaced->numShowRect;
    RemoveIndicator(list, replaced);
    m_graph.ReLayoutSubGraphs();
  }
  Invalidate();
}

void CQRXCustomGraph::OnRecentIndicatorCommand(int id) {
  // The offset counts positions in the reversed list, so the menu has to number its entries in
  // that same order.
  const std::size_t i = static_cast<std::size_t>(id - kPaneRecentFirst);
  const std::vector<std::string> recent = RecentIndicatorList_Instance().GetReversed();
  if (i >= recent.size()) return;
  const IndicatorCategoryList& user = m_dlgUserIndicator.UserList();
  for (std::size_t c = 0; c < user.size(); ++c) {
    for (std::size_t j = 0; j < user[c].list.size(); ++j) {
      if (user[c].list[j].displayName != recent[i]) continue;
      // Rebuilds the category id, so a recent choice passes through the same limit, replacement
      // and saving steps as a category choice. A name found in several categories uses the first,
      // and one found in none does nothing.
      OnIndicatorCommand(kPaneCategoryFirst + static_cast<int>(1000 * c + j));
      return;
    }
  }
}

// With checked set, an empty name or a full chart stops the call, the strategy moves to the next
// sub-window and the pane is repainted. Without it, the name goes straight to creation and the
// instance keeps the window it was created with.
void CQRXCustomGraph::AddStrategy(const std::string& name, bool checked) {
  auto& list = m_graph.m_instr.arryIndicator;
  if (checked && (name.empty() || !IndicatorLimitAllows(list))) return;
  const unsigned highest = HighestWindow(list);
  IndicatorInfo* added = CreateChiefIndicator(kRealData, name, m_graph.m_instr.contractCode);
  if (added != nullptr) {
    if (checked && added->numShowRect != 0) added->numShowRect = highest + 1;
    BindIndicator(*added, true);
    RecalcIndicatorsOnHistory();
    if (m_bGroupGraph) SaveDefaultIndicator();
  }
  if (checked) Invalidate();
}

void CQRXCustomGraph::OnStrategyLibrary() { AddStrategy(PaneWindows_Get().PickLibraryStrategy(this), true); }

void CQRXCustomGraph::OnAddStrategy() { AddStrategy(PaneWindows_Get().PickLibraryStrategy(this), false); }

void CQRXCustomGraph::OnDeleteSubWindow() {
  const int w = m_graph.HitSubWindow(m_ptContextMenu.x, m_ptContextMenu.y);
  const int n = static_cast<int>(m_graph.m_arrSubRect.size());
  // A click outside the sub-windows gives 0 and then means the last one: with three sub-windows
  // the target is 3.
  const unsigned target = static_cast<unsigned>(w != 0 ? w : n);
  // No sub-windows at all. Going on with 0 would remove the indicators whose numShowRect is 0,
  // which are not in any sub-window.
  if (target == 0) return;
  auto& list = ShownList();
  // Collected before removal, since each RemoveIndicator call shrinks the list being walked.
  std::vector<IndicatorInfo*> drawnThere;
  for (IndicatorInfo* i : list) {
    if (i->numShowRect == target) drawnThere.push_back(i);
  }
  for (IndicatorInfo* i : drawnThere) RemoveIndicator(list, i);
  RelayoutWindows();
  if (m_graphType != 1 && m_bGroupGraph) SaveDefaultIndicator();
  Invalidate();
}

// The selected pointer is accepted only if it is found in the list now shown, and the search
// compares addresses without reading through it. A selection belonging to the other chart type's
// list thus gives null. The const_cast is there because ShownList is not const; nothing is
// changed.
IndicatorInfo* CQRXCustomGraph::RightClickedIndicator() const {
  if (m_graph.m_nHitType != 2 || m_graph.m_pSelectedIndicator == nullptr) return nullptr;
  for (IndicatorInfo* i : const_cast<CQRXCustomGraph*>(this)->ShownList()) {
    if (i == m_graph.m_pSelectedIndicator) return i;
  }
  return nullptr;
}

void CQRXCustomGraph::OnDeleteIndicator() {
  IndicatorInfo* selected = RightClickedIndicator();
  if (selected == nullptr) return;
  RemoveIndicator(ShownList(), selected);
  RelayoutWindows();
  if (m_bGroupGraph) SaveDefaultIndicator();
  Invalidate();
}

// Opens even when no title was clicked, in which case no indicator is preselected. The dialog
// works on this pane's own graph, and exec returns only after it is closed.
void CQRXCustomGraph::OnIndicatorParams() {
  CIndicatorParamaterModifyDlg dlg(this);
  dlg.m_pGraph = &m_graph;
  dlg.m_pPane = this;
  if (const IndicatorInfo* selected = RightClickedIndicator()) dlg.SetSelectIndicator(selected->chName);
  dlg.exec();
}

void CQRXCustomGraph::OnEditFormula() {
  const IndicatorInfo* selected = RightClickedIndicator();
  if (selected == nullptr) return;
  // The formula's name goes as one field of the one argument, never through a shell.
  const int started =
      File_OpenProgram(Sys_GetScriptstudioExeName(), CFuturesInstrumentInfo::GetUserId(), selected->chName);
  // A result below 32 counts as a failed start.
  if (started < 32) Prompt_MessageBox(this, "打开策略编辑器失败！", "温馨提示", MB_OK | MB_ICONEXCLAMATION);
}

void CQRXCustomGraph::OnStrategyReport() {
  IndicatorInfo* selected = RightClickedIndicator();
  if (selected == nullptr) return;
  // The report names the strategy's cycle: the pane's.
  selected->valCycle = static_cast<unsigned>(m_graph.m_nCycleValue);
  // The cycle is written into the instance itself and stays there after the report is shown.
  selected->unitCycle = static_cast<unsigned>(m_graph.m_nCycleUnit);
  PaneWindows_Get().ShowStrategyReport(this, selected->ownerKey, selected->indicatorID);
}

void CQRXCustomGraph::OnStrategyLog() {
  IndicatorInfo* selected = RightClickedIndicator();
  if (selected == nullptr) return;
  // The log is opened with the pane's cycle set on the instance first, just as for the report.
  selected->valCycle = static_cast<unsigned>(m_graph.m_nCycleValue);
  selected->unitCycle = static_cast<unsigned>(m_graph.m_nCycleUnit);
  Pm_OpenPolicyLog(selected->ownerKey, selected->indicatorID);
}

void CQRXCustomGraph::OnStrategyRunInfo() {
  const IndicatorInfo* selected = RightClickedIndicator();
  if (selected == nullptr) return;
  // A negative indicatorID is not looked up; the run is then passed on as -1.
  const int run = selected->indicatorID < 0 ? -1 : Pm_GetPolicyId(selected->ownerKey, selected->indicatorID);
  // The main window's words take the run and the strategy's display name.
  const std::string shown(selected->chName, strnlen(selected->chName, sizeof(selected->chName)));
  // strnlen keeps the read inside the array even if the text fills it with no terminator. The
  // internal name stands in when the display name is empty.
  const std::string name = shown.empty() ? std::string(selected->name, strnlen(selected->name, sizeof(selected->name)))
                                         : shown;
  // The message carries the run number and the name rather than the indicator's pointer, so its
  // receiver does not depend on the instance still existing. Without a main window nothing is
  // posted.
  if (QObject* main = MainWindow())
    WindowBus::Instance().Post(main, WindowMessage(WND_NOTIFY, 30, {}, RunInfoSource{run, name}));
}
