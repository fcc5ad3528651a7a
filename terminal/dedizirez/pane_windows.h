// The windows the terminal's chart panes open from their menus
// (workspace/pane_commands.h): the contract picker, the price alert, alert
// management and radar dialogs, the drawing tool box and the market groups'
// contract lists, the draw-line order panel, the line parameter dialog, the
// contract information (交易品种计算) and the trading-variety page (交易品种信息查询).
// The indicator commands run on the pane (the default); 策略报告 opens the
// process's one strategy report. Window thread.
#pragma once

#include "ticker/code_info_dlg.h"
#include "workspace/pane_commands.h"

class TerminalPaneWindows : public PaneWindows {
 public:
  // The contract information window's services (the program gives
  // CCodeInfo::Services::Live).
  explicit TerminalPaneWindows(CCodeInfo::Services codeInfo = {}) : m_codeInfo(std::move(codeInfo)) {}
  const CCodeInfo::Services& CodeInfoServices() const { return m_codeInfo; }

  // The picker "合约选择" (caption mode 1, no conversion, ends on a pick), modal.
  bool PickContract(QWidget* pane, std::string& code) override;
  // "添加预警合约" on the pane's contract, modal.
  void ShowPriceAlert(QWidget* pane, const std::string& code) override;
  // "预警管理", modal.
  void ShowAlertManager(QWidget* pane) override;
  // "市场雷达设置", modal.
  void ShowMarketRadar(QWidget* pane) override;
  // The one tool box of the process (CQRXToolBoxDlg::Open).
  void ShowToolBox(QWidget* mainWindow) override;
  // The one draw-line order panel of the process (CDrawOrderDlg::Open).
  void ShowDrawOrderPanel(QWidget* mainWindow) override;
  // "参数设置" over the line, modal; the confirmed price, lots and chase ticks.
  bool EditLineOrder(QWidget* pane, DrawOrderLine& line, double minMove, int decimals) override;
  // The order panel (kind 0, key 0) on the pane's contract through the main
  // window's message 15003; an open panel is raised instead.
  void ShowOrderPanel(QWidget* mainWindow, const std::string& code) override;
  // 交易品种计算: the contract information window CCodeInfo for the code, modal.
  void ShowCodeInfo(QWidget* pane, const std::string& code) override;
  // 交易品种信息查询: the manager factory's kind 2 (CDlgQueryTradeInfo) for the code, modal.
  void ShowTradeInfoQuery(QWidget* pane, const std::string& code) override;
  // QuoteList_GetGroupContracts.
  std::vector<std::string> GroupContracts(const std::string& group) override;
  // 11501: the strategy library as a picker.
  std::string PickLibraryStrategy(QWidget* pane) override;
  // 策略报告: the process's one report window (CPolicyReportDlg), made the
  // first time as a child of the pane that asked, refilled with the
  // instance's run and shown without activation.
  void ShowStrategyReport(QWidget* pane, std::int64_t ownerKey, int indicatorId) override;

 private:
  CCodeInfo::Services m_codeInfo;
};
