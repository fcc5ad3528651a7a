// Two small windows of the preview family:
// - CKlineGraph: a child window hosting one K-line chart ("StockGraph", id
//   11008) of rbZL's daily bars that shows one strategy or indicator (the
//   code-template window's preview). Each host has an owner key of its own
//   and releases only the instance it created itself.
// - CModifyIndexParamDlg: "修改指标参数", the parameters of an indicator as a
//   two-column grid "名称" / "数值"; OK hands the table back, Cancel leaves it.
// Window thread.
#pragma once

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formula/public.h"

class CNoteListEx;
class CQRXStockGraphCtrl;
class ChartResultsLock;

class CKlineGraph : public QWidget {
 public:
  static constexpr int kChartId = 11008;
  static constexpr int kRepaintMs = 80;
  static constexpr const char* kInstanceName = "测试";

  explicit CKlineGraph(QWidget* parent = nullptr, std::string code = "rbZL");
  ~CKlineGraph() override;

  // Replaces the shown strategy by the module of catalogue name `name`
  // (`plain`: not drawn as a strategy); the previous instance of this host
  // is released first. False when the module could not be made.
  bool ShowIndicator(const std::string& name, bool plain = false);
  // The module at `modulePath` (relative to the installation), on the main
  // chart or in a sub-chart; nothing new is shown when it does not load.
  bool ShowFormula(const std::string& modulePath, bool mainChart);
  // The cycle and contract into the indicator, its parameters to its
  // formula, the instance bound to the contract (data kind 3, bar limit
  // 100000000); true when the host bound it.
  bool BindIndicator(IndicatorInfo& info);
  // Only "K线" stays on the chart's indicator list.
  void KeepKlineOnly();

  CQRXStockGraphCtrl* Chart() const { return m_chart; }
  std::int64_t OwnerKey() const { return m_owner; }
  int ShownIndex() const { return m_shownIndex; }
  bool RepaintTimerActive() const { return m_repaint.isActive(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool Show(const std::string& path, bool mainChart, bool plain);

  std::string m_strCode;
  int m_nCycle = 1;
  int m_nCycleUnit = 86400;
  bool m_bReady = false;
  std::int64_t m_owner = 0;
  int m_shownIndex = -1;  // the instance this host created last
  std::unique_ptr<ChartResultsLock> m_lock;
  CQRXStockGraphCtrl* m_chart = nullptr;
  QTimer m_repaint;
};

class CModifyIndexParamDlg : public QDialog {
 public:
  static constexpr int kGridId = 11321;
  using Table = std::vector<std::vector<std::string>>;

  explicit CModifyIndexParamDlg(Table table, QWidget* parent = nullptr);
  const Table& GetTable() const { return m_table; }
  CNoteListEx* Grid() const { return m_grid; }
  void OnOK();

 private:
  Table m_table;
  CNoteListEx* m_grid = nullptr;
};

// Binds a preview chart to a contract (code, name, exchange, price decimals
// and tick size from the contract service; the code alone when it does not
// know it) and a cycle.
void Preview_BindChart(CQRXStockGraphCtrl& chart, const std::string& code, int cycleCount, int cycleUnit);

// The rows of the parameter dialog of an indicator: per parameter its name
// and its value with two decimals.
CModifyIndexParamDlg::Table Preview_ParamTable(const IndicatorInfo& info);
