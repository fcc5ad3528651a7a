// CDlgOptimizationResult: the results area of the optimiser window. On the
// left the tab "优化结果" (1023) with the ranked result grid (1025) and the
// four sort buttons, on the right the tab "成交记录" (1024) with the clicked
// result's trades (1026); the splitter "Split" between them. Both grids are
// table models over OptimiserResults: no item or widget is made per cell.
// Window thread only.
#pragma once

#include <QWidget>

#include <functional>

#include "paramtuner/logic/optimiser_results.h"

class QTabWidget;
class QTableView;
class QPushButton;
class QFrame;
class ResultRowsModel;
class TradeRowsModel;

class CDlgOptimizationResult : public QWidget {
 public:
  struct Handlers {
    std::function<void(int gridRow)> leftClick;                         // message 2024
    std::function<void(int gridRow, const QPoint& global)> rightClick;  // code 9
    std::function<void(int id)> sort;                                   // code 7
  };
  CDlgOptimizationResult(const Paramtuner::OptimiserResults& results, Handlers handlers, QWidget* parent = nullptr);
  ~CDlgOptimizationResult() override;

  // The rows changed (completion, sort, a run's start): the grid is filled again.
  void RowsChanged();
  // The shown trades changed; `decimals` the contract's price decimals.
  void TradesChanged(int decimals);
  QTableView* ResultGrid() const { return m_resultGrid; }
  QTableView* TradeGrid() const { return m_tradeGrid; }
  QPushButton* SortButton(int id) const { return id >= 1 && id <= 4 ? m_sortButtons[id - 1] : nullptr; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WidenColumns();

  const Paramtuner::OptimiserResults& m_results;
  Handlers m_handlers;
  QTabWidget* m_resultTab = nullptr;
  QTabWidget* m_tradeTab = nullptr;
  QTableView* m_resultGrid = nullptr;
  QTableView* m_tradeGrid = nullptr;
  QFrame* m_split = nullptr;
  QPushButton* m_sortButtons[4] = {};
  ResultRowsModel* m_resultModel = nullptr;
  TradeRowsModel* m_tradeModel = nullptr;
  int m_charWidth = 7;
};
