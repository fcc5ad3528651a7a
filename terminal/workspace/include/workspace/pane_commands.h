// What the chart pane's menu commands reach beyond the pane: the command
// words it posts to its page window (PaneCommand_Word), and the windows of
// other areas its commands open (PaneWindows). Those windows live in folders
// the pane may not include (the contract picker, the alert windows, the tool
// box, the draw-line order panel, the contract information windows, the
// indicator commands); the program installs one PaneWindows that opens them
// (compose.cpp), tests install a recording one.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/order_marks.h"

class CQRXCustomGraph;
class QWidget;

// The word a command posts to the page window ("New" for 10101 ...
// "White" for 12301), or null when the command posts no plain word.
const char* PaneCommand_Word(int id);

// The windows a chart pane's commands open. Every function runs on the
// window thread and may run a modal dialog; the defaults open nothing (a
// line in the default log names the window that is missing).
class PaneWindows {
 public:
  virtual ~PaneWindows() = default;
  // 10107 交易品种计算: the contract information window for `code`, modal.
  virtual void ShowCodeInfo(QWidget* pane, const std::string& code);
  // 10110 交易品种信息查询: the trade information query for `code`, modal.
  virtual void ShowTradeInfoQuery(QWidget* pane, const std::string& code);
  // 10501 选择合约: the contract picker (caption mode 1, no conversion, ends
  // on a pick), modal; true with the picked code in `code` on OK.
  virtual bool PickContract(QWidget* pane, std::string& code);
  // 10503 价格预警: the price alert dialog in add mode preset to `code`, modal.
  virtual void ShowPriceAlert(QWidget* pane, const std::string& code);
  // 10504 管理价格预警 and 10505 市场雷达, modal.
  virtual void ShowAlertManager(QWidget* pane);
  virtual void ShowMarketRadar(QWidget* pane);
  // 11001 画线工具: the one drawing tool box, made at the first call with
  // the main window as parent, shown without activation each time.
  virtual void ShowToolBox(QWidget* mainWindow);
  // 11101 画线下单: the one draw-line order panel, made at the first call
  // (x at half the desktop's width, y 75), shown without activation each time.
  virtual void ShowDrawOrderPanel(QWidget* mainWindow);
  // 11102 下单板: the order panel (order window kind 0, key 0) on `code`;
  // a second use raises the open panel.
  virtual void ShowOrderPanel(QWidget* mainWindow, const std::string& code);
  // 60402 画线属性: the line-order parameter dialog over `line` with the
  // chart's minimum price change and price decimals, modal; true on OK with
  // the price, volume and chase ticks taken into `line`.
  virtual bool EditLineOrder(QWidget* pane, DrawOrderLine& line, double minMove, int decimals);
  // The contracts of a market group, in the group's order (group panes' paging).
  virtual std::vector<std::string> GroupContracts(const std::string& group);
  // The indicator commands: 10801, 11401, 11501, 40101 ... 40601, 60404, a
  // category's indicator (20000 ... 29999, also the replace menu's) and a
  // recent indicator (30000 ... 30100). The default carries them out on the
  // pane (CQRXCustomGraph::OnIndicatorMenuCommand).
  virtual void IndicatorCommand(CQRXCustomGraph& pane, int id);
  // 11501 策略管理库 and 60404: the strategy library window (CPolicyManager2Dlg
  // "策略管理库", no parent), modal; the picked strategy's name ("" none).
  virtual std::string PickLibraryStrategy(QWidget* pane);
  // 40401: the strategy report of an indicator's instance (owner key, index).
  virtual void ShowStrategyReport(QWidget* pane, std::int64_t ownerKey, int indicatorId);
};

// Installs the windows the panes open (null: the defaults). The program
// installs them once at its start; tests install and reset theirs.
void PaneWindows_Install(std::unique_ptr<PaneWindows> windows);
PaneWindows& PaneWindows_Get();
