// The order dialogs and the arbitrage picker as windows: CConditionOrderDlg
// "设置条件单", CProfitLossOrderDlg "设置止损单" and CAddArbitrageCodeDlg
// "添加套利合约". They show and forward: the checks are order_dialogs.h's, the
// rows and saved spreads arbitrage_rows.h's. Window thread; the host's
// callbacks are called on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include "dialogkit/arbitrage_rows.h"
#include "dialogkit/order_dialogs.h"

class CSelectPriceDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// A price or volume field: a text the dialog put there, and the text a
// click into it finds, is replaced by the first character the user types;
// only digits (and one point, not first, when `decimals`) can be typed.
class OrderNumberEdit : public QLineEdit {
 public:
  OrderNumberEdit(const char* name, bool decimals, QWidget* parent);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_decimals;
  bool m_fresh = true;    // the next typed character replaces the text
  bool m_typing = false;  // a change made by a typed key
};

class CConditionOrderDlg : public QDialog {
 public:
  CConditionOrderDlg(const ConditionOrderParam& param, const InstrumentDetailInfo& info, QWidget* parent = nullptr);
  // 确定: checks, submits, and closes after a submission the host took.
  void OnConfirm();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ConditionOrderInput Input() const;
  void OnOffsetChanged();
  void OnStopType(int type);
  void Spin(QLineEdit* edit, int step);

  ConditionOrderParam m_param;
  InstrumentDetailInfo m_info;
  QComboBox *m_op, *m_bandOp, *m_direction, *m_offset, *m_validity, *m_kind, *m_stop;
  OrderNumberEdit *m_price, *m_bandPrice, *m_orderPrice, *m_volume, *m_stop1, *m_stop2;
  QCheckBox* m_band;
  QLabel *m_stopLabel1, *m_stopLabel2;
  CSelectPriceDlg* m_picker = nullptr;
  QTimer m_timer;
};

class CProfitLossOrderDlg : public QDialog {
 public:
  CProfitLossOrderDlg(const ProfitLossOrderParam& param, const InstrumentDetailInfo& info, QWidget* parent = nullptr);
  // 添加…单: checks and submits; the dialog stays open.
  void OnAdd();
  int Tab() const { return m_tab; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnTab(int tab);
  void OnPriceChanged();
  void OnVolumeChanged();
  void ShowFigures();

  ProfitLossOrderParam m_param;
  InstrumentDetailInfo m_info;
  bool m_long;
  int m_tab = 0;
  int m_lastVolume = 0;
  bool m_trailing = false;
  struct TabState {
    std::string price, percentage, amount;
    int sign = 0;
    double amountValue = 0;
  } m_state[3];
  QTabBar* m_tabs;
  QLabel *m_last, *m_priceLabel, *m_amount, *m_percent;
  OrderNumberEdit *m_price, *m_volume, *m_drawdown;
  QComboBox *m_priceType, *m_kind;
  QCheckBox* m_trail;
  QPushButton* m_add;
  std::vector<QLabel*> m_notes;
  QTimer m_timer;
};

class CAddArbitrageCodeDlg : public QDialog {
 public:
  CAddArbitrageCodeDlg(ArbitrageRows catalogue, const std::string& spreadFile, int initialTab,
                       QWidget* parent = nullptr);
  // The result after 确定: the legs' codes, then the kind.
  const std::vector<std::string>& Result() const { return m_result; }
  void OnConfirm();

 private:
  void OnTab(int tab);
  void FillTrees();
  void OnLeftProduct(QTreeWidgetItem* item);
  void OnRightProduct(QTreeWidgetItem* item);
  void ShowRows();
  void FillSaved();
  int SelectedRow(QTableWidget* list) const;

  ArbitrageRows m_catalogue;
  SavedSpreads m_saved;
  int m_tab = 0;
  std::string m_product1, m_product2, m_main, m_main1, m_main2;
  std::vector<std::string> m_names1, m_names2;
  std::vector<ArbitrageRow> m_twoLeg, m_butterfly, m_cross, m_shown;
  std::string m_lastPeriod, m_lastCross;
  std::vector<std::string> m_result;
  QTabBar* m_tabs;
  QTreeWidget *m_left, *m_right;
  QTableWidget *m_rows, *m_savedList;
  QCheckBox *m_periodMain, *m_crossMain, *m_butterflyBox;
  QPushButton *m_deleteOne, *m_deleteAll;
};
