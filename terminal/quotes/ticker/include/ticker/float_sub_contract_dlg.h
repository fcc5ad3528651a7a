// CDlgFloatSubContract "关注合约": the small, borderless, half-transparent
// window that floats over the terminal and shows the watched contracts
// (WatchedContractsModel) with their prices and changes. "合约订阅" opens the
// multi-contract picker over the ticker lists; a double click on a row hands
// its contract to the main window; the close button only hides it; the top 30
// pixels drag it. Window thread; the model takes quotes from any thread and
// the window repaints on Refresh.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "ticker/watched_contracts.h"

class CHyperLink;
class CPublicColorButton;
class CSelectHYDlg;
class ContractPickerData;
class QTableView;
class WatchedTableModel;

class CDlgFloatSubContract : public QWidget {
 public:
  static constexpr int kWidth = 235;

  struct Services {
    // The picker's data (live: rebuilt from the contract service; empty: none).
    std::function<void(ContractPickerData&)> rebuildPickerData;
    // Runs the filled picker and returns its end code (default: exec()).
    std::function<int(CSelectHYDlg&)> execPicker;
    // A double-clicked row's contract for the main window (3026).
    std::function<void(const ContractNameCode&)> onChosen;
    // The model's services; nameOf and codeOf default to the picker data's maps
    // (live: WatchedContractsModel::Services::Live with the trading core's
    // lastQuote and tradeEnv).
    WatchedContractsModel::Services model;

    // The picker data and the model over the contract service, the data
    // service and the trading core, as the program's composition gives them
    // (execPicker and onChosen stay empty). A window given none of them
    // reaches nothing outside itself.
    static Services Live();
  };

  CDlgFloatSubContract(QWidget* parent, Services services);
  ~CDlgFloatSubContract() override;

  // The rows shared with the main window's watch feed.
  const std::shared_ptr<WatchedContractsModel>& Model() const { return m_model; }
  // Redraws the rows (after quotes reached the model).
  void Refresh();
  // "合约订阅" (1244, 1232).
  void OnSubscribe();
  // The grid's double click on a data row (from 1).
  void OnRowDoubleClicked(int row);
  QTableView* Grid() const { return m_grid; }
  CHyperLink* SubscribeLink() const { return m_link; }
  // The grid's height in rows now (WatchedContractsModel::VisibleRows).
  int ShownRows() const { return m_shownRows; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void PlaceHeader();
  void FitHeight();

  Services m_services;
  std::unique_ptr<ContractPickerData> m_pickerData;
  std::shared_ptr<WatchedContractsModel> m_model;
  WatchedTableModel* m_table = nullptr;
  QTableView* m_grid = nullptr;
  CHyperLink* m_link = nullptr;
  CPublicColorButton* m_close = nullptr;
  int m_shownRows = 0;
};
