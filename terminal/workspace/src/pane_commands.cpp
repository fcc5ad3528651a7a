// The chart pane's command words and the default windows (none installed yet).
#include "workspace/pane_commands.h"

#include "foundation/log.h"
#include "workspace/custom_graph.h"
#include "workspace/pane_menu.h"

// Translates a menu id into the word that OnPageCommand understands. For example kPaneMultiCycle
// gives "MutilCycle", which ends in NewCyclesPage. Each word here must also stand in kCommands of
// page_words.cpp. Ids without a page word give nullptr, so test the result before building a
// std::string from it.
const char* PaneCommand_Word(int id) {
  switch (id) {
    case kPaneNewPage: return "New";
    case kPaneTemplatePage: return "Template";
    case kPaneMultiContract: return "MutilContract";
    case kPaneMultiCycle: return "MutilCycle";
    case kPaneClosePage: return "CloseWorkSpace";
    case kPaneManagePages: return "MagagePage";
    case kPaneSavePage: return "SavePage";
    case kPaneInsertTop: return "Top";
    case kPaneInsertBottom: return "Bottom";
    case kPaneInsertLeft: return "Left";
    case kPaneInsertRight: return "Right";
    case kPaneAddList: return "AddList";
    case kPaneAddGraph: return "AddGraph";
    case kPaneCloseSplitter: return "CloseSplitter";
    case kPaneSave: return "Save";
    case kPaneBlack: return "Black";
    case kPaneWhite: return "White";
    default: return nullptr;
  }
}

namespace {

void Missing(const char* window) { Log_Default("PaneWindows", "%s: no window installed", window); }

// Built on first use with the default PaneWindows, so there is an object to call even before
// anything is installed.
std::unique_ptr<PaneWindows>& Installed() {
  static std::unique_ptr<PaneWindows> windows = std::make_unique<PaneWindows>();
  return windows;
}

}  // namespace

void PaneWindows::ShowCodeInfo(QWidget*, const std::string&) { Missing("CCodeInfo"); }
void PaneWindows::ShowTradeInfoQuery(QWidget*, const std::string&) { Missing("CDlgQueryTradeInfo"); }
// Answers false and leaves the string as it came, the same result a caller gets for no choice.
// EditLineOrder likewise leaves the line unchanged.
bool PaneWindows::PickContract(QWidget*, std::string&) {
  Missing("CSelectContractDlg");
  return false;
}
void PaneWindows::ShowPriceAlert(QWidget*, const std::string&) { Missing("CAddWarnCodeDlg"); }
void PaneWindows::ShowAlertManager(QWidget*) { Missing("CWarnManageDlg"); }
void PaneWindows::ShowMarketRadar(QWidget*) { Missing("CMarketRadarSetDlg"); }
void PaneWindows::ShowToolBox(QWidget*) { Missing("CQRXToolBoxDlg"); }
void PaneWindows::ShowDrawOrderPanel(QWidget*) { Missing("CDrawOrderDlg"); }
void PaneWindows::ShowOrderPanel(QWidget*, const std::string&) { Missing("CPlaceAnOrderDlg"); }
bool PaneWindows::EditLineOrder(QWidget*, DrawOrderLine&, double, int) {
  Missing("CModifyDrawOrderLineParDlg");
  return false;
}
std::vector<std::string> PaneWindows::GroupContracts(const std::string&) {
  Missing("QuoteList_GetGroupContracts");
  return {};
}
// The one default that does real work: it hands the id back to the pane instead of logging a
// missing window.
void PaneWindows::IndicatorCommand(CQRXCustomGraph& pane, int id) { pane.OnIndicatorMenuCommand(id); }
std::string PaneWindows::PickLibraryStrategy(QWidget*) {
  Missing("CPolicyManager2Dlg");
  return {};
}
void PaneWindows::ShowStrategyReport(QWidget*, std::int64_t, int) { Missing("CPolicyReportDlg"); }

// Passing null restores the logging defaults, which keeps the pointer behind PaneWindows_Get
// non-null. The previous object is destroyed here, so do not hold a reference from PaneWindows_Get
// across an install.
void PaneWindows_Install(std::unique_ptr<PaneWindows> windows) {
  Installed() = windows ? std::move(windows) : std::make_unique<PaneWindows>();
}

PaneWindows& PaneWindows_Get() { return *Installed(); }
