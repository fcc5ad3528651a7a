// The terminal's windows behind the chart panes' menu commands.
#include "pane_windows.h"

#include "alerts/alert_setting_dlgs.h"
#include "chartdialogs/draw_order_dlg.h"
#include "chartdialogs/tool_box_dlg.h"
#include "panels/report_window.h"
#include "picker/select_contract_dlg.h"
#include "list/market_groups.h"
#include "shell/main_window.h"
#include "shell/order_dialog_host.h"
#include "store/policy_manager2_dlg.h"
#include "store/store_windows.h"
#include "ticker/code_info_dlg.h"
#include "ui/window_bus.h"

#include <QDialog>

#include <memory>

// A cancelled picker leaves code as it was. An accepted one overwrites it even with an empty code,
// and the result is then false, so callers should use code only on true.
bool TerminalPaneWindows::PickContract(QWidget* pane, std::string& code) {
  CSelectContractDlg picker(1, false, true, pane);
  if (picker.exec() != QDialog::Accepted) return false;
  code = picker.GetSelectedContract().code;
  return !code.empty();
}

void TerminalPaneWindows::ShowPriceAlert(QWidget* pane, const std::string& code) {
  CAddWarnCodeDlg dlg(false, "", pane);
  dlg.SetContract(code);
  dlg.exec();
}

void TerminalPaneWindows::ShowAlertManager(QWidget* pane) { OpenWarnManageDlg(pane); }

void TerminalPaneWindows::ShowMarketRadar(QWidget* pane) {
  CMarketRadarSetDlg dlg(pane);
  dlg.exec();
}

void TerminalPaneWindows::ShowToolBox(QWidget* mainWindow) { CQRXToolBoxDlg::Open(mainWindow); }

void TerminalPaneWindows::ShowDrawOrderPanel(QWidget* mainWindow) { CDrawOrderDlg::Open(mainWindow); }

// The dialog edits its own state and line is assigned only after acceptance, so a cancel leaves
// the caller's line unchanged.
bool TerminalPaneWindows::EditLineOrder(QWidget* pane, DrawOrderLine& line, double minMove, int decimals) {
  CModifyDrawOrderLineParDlg dlg(pane);
  dlg.SetLineOrder(line, minMove, decimals);
  if (dlg.exec() != QDialog::Accepted) return false;
  line = dlg.GetLineOrder();
  return true;
}

void TerminalPaneWindows::ShowCodeInfo(QWidget* pane, const std::string& code) {
  CCodeInfo dialog(code, pane, m_codeInfo);
  dialog.exec();
}

// The factory answers a plain QWidget, which the unique_ptr deletes once the modal loop returns. A
// null answer or a widget that is no QDialog shows nothing. The pane is not used, so it is not
// passed on as a parent.
void TerminalPaneWindows::ShowTradeInfoQuery(QWidget*, const std::string& code) {
  ConcreteManagerFactory factory;
  if (std::unique_ptr<QWidget> window = factory.CreateManager(2, code.c_str()))
    if (auto* dialog = qobject_cast<QDialog*>(window.get())) dialog->exec();
}

std::vector<std::string> TerminalPaneWindows::GroupContracts(const std::string& group) {
  return QuoteList_GetGroupContracts(group);
}

// Looks for an open panel first and asks for a new one only when none is found. The raised panel
// is not given code, so it is not moved to the pane's contract by this call.
void TerminalPaneWindows::ShowOrderPanel(QWidget* mainWindow, const std::string& code) {
  constexpr int kPanelKey = 0;
  // A null or different window fails this cast and skips the search; null is then stopped before
  // the post below.
  if (auto* main = dynamic_cast<CDedizirezDlg*>(mainWindow)) {
    if (OrderDialog* open = main->OrderDialogs().Find(kPanelKey)) {
      QWidget& window = open->Window();
      window.showNormal();
      window.raise();
      window.activateWindow();
      return;
    }
  }
  if (mainWindow == nullptr) return;
  // The request carries the same key the search above uses. Post only hands the message to the
  // bus: the panel is not made in this function.
  WindowBus::Instance().Post(mainWindow, WindowMessage(WND_ORDER_DIALOG, 0, {}, OrderDlgRequest{0, kPanelKey, {}, code, ""}));
}

// The outcome of exec is not looked at; the name is read from the library after it closes, however
// it was closed.
std::string TerminalPaneWindows::PickLibraryStrategy(QWidget*) {
  CPolicyManager2Dlg library;
  library.exec();
  return library.GetSelectedName();
}

// The owner key picks the chart instance and indicatorId the indicator on it; together they name
// the run the shared report is filled from.
void TerminalPaneWindows::ShowStrategyReport(QWidget* pane, std::int64_t ownerKey, int indicatorId) {
  const MarketContractFacts facts;
  CPolicyReportDlg::ShowShared(pane, ReportWindowModel::RunOfInstance(ownerKey, indicatorId), facts);
}
