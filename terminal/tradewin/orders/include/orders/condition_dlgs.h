// The condition-order windows of kinds 1 to 7: reversal CPaoCusConBhDlg (1),
// breakout CPaoBreakoutOpenDlg (2), reverse breakout CPaoBreakReversePosition
// (3), two-sided exit CPaoTwoLimitProfitDlg (4), open with exits
// CPaoOpenByoProfitDlg (5), ladder exit CPaoRundleAutoProfitDlg (6) and timed
// CPaoDestineTimeSendDlg (7). One window class, CConditionOrderDlg, lays out
// a kind's controls from its template table and forwards: the builders of
// logic/condition_builders.h decide, OrderRoute::_TradeConditionOrder
// files through the run-status guard. Kind 8 has no window (no control asks
// for it). Window thread only.
#pragma once

#include <QDateEdit>
#include <QTimeEdit>

#include <array>
#include <vector>

#include "logic/condition_builders.h"
#include "orders/order_window.h"

class OrderWindowFactory;

// A condition window's controls by template id (object names are the role
// followed by the id: "contract6307", "price6317", "buy6216", ...).
struct ConditionWindowTemplate {
  int kind;
  int templateId;
  const char* className;
  int contract, pick, lock, volume, volumeLock, kindCombo, slippage, min, close, mode;
  struct Field {
    const char* label;
    int id;  // 0: none
    enum Step { Price, Ticks, Ladder } step;
  };
  std::array<Field, 3> fields;  // the edits of ConditionInputs::texts, in order
  int marketBox;                // kind 5's "市价" beside its 开仓 edit (0: none)
  struct Button {
    const char* caption;
    const char* name;
    int id;  // 0: none
    int side;
    const char* colour;
  };
  std::array<Button, 2> buttons;
};
// The template of a kind 1 to 7, or null.
const ConditionWindowTemplate* ConditionWindow_Template(int kind);

class CConditionOrderDlg : public COrderBaseDlg {
 public:
  CConditionOrderDlg(int kind, const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services);

  bool OnInitDialog() override;
  void SetContract(const ContractPair& contract, int tradeEnvFlag) override;
  void ApplyTradeEnv() override;

  // Files the order of `side` (1 buy / 反多 / 确认下单, 2 sell / 反空):
  // the kind's builder, its message or question, then the guard and
  // TradeConditionOrder.
  void FileOrder(int side);

  int Kind() const { return m_kind; }
  QLineEdit* ContractEdit() const { return m_contractEdit; }
  QPushButton* PickButton() const { return m_pick; }
  QSpinBox* VolumeBox() const { return m_volume; }
  QSpinBox* SlippageBox() const { return m_slippage; }
  QComboBox* KindCombo() const { return m_kinds; }
  PriceSpinBox* Field(int i) const { return m_fields[static_cast<std::size_t>(i)]; }
  QCheckBox* MarketBox() const { return m_marketBox; }
  QPushButton* OrderButton(int i) const { return m_buttons[static_cast<std::size_t>(i)]; }
  QPushButton* CloseButton() const { return m_close; }
  QDateEdit* DateEdit() const { return m_date; }
  QTimeEdit* TimeEdit() const { return m_time; }
  QRadioButton* OpenRadio() const { return m_openRadio; }
  QRadioButton* CloseRadio() const { return m_closeRadio; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildControls();
  void BuildTimedRow(int y);
  void OnPickContract();
  void OnKindSelected(int selection);
  void OnClose();
  void SaveInputs();
  void ShowTexts(const ConditionWindowTexts& texts);
  ConditionWindowTexts Texts() const;

  const ConditionWindowTemplate& m_tpl;
  int m_kind;
  bool m_switching = false;
  QLineEdit* m_contractEdit = nullptr;
  QPushButton* m_pick = nullptr;
  QPushButton* m_lock = nullptr;
  QPushButton* m_volumeLock = nullptr;
  QPushButton* m_min = nullptr;
  QPushButton* m_close = nullptr;
  QSpinBox* m_volume = nullptr;
  QSpinBox* m_slippage = nullptr;
  QComboBox* m_kinds = nullptr;
  std::array<PriceSpinBox*, 3> m_fields{};
  QCheckBox* m_marketBox = nullptr;
  std::array<QPushButton*, 2> m_buttons{};
  // The timed window's pickers, their locks, open/close and the fixed "市价".
  QDateEdit* m_date = nullptr;
  QTimeEdit* m_time = nullptr;
  QPushButton* m_dateLock = nullptr;
  QPushButton* m_timeLock = nullptr;
  bool m_bDateLocked = false;
  bool m_bTimeLocked = false;
  QRadioButton* m_openRadio = nullptr;
  QRadioButton* m_closeRadio = nullptr;
};

class CPaoCusConBhDlg : public CConditionOrderDlg {
 public:
  CPaoCusConBhDlg(const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services)
      : CConditionOrderDlg(1, request, state, std::move(services)) {}
};
class CPaoBreakoutOpenDlg : public CConditionOrderDlg {
 public:
  CPaoBreakoutOpenDlg(const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services)
      : CConditionOrderDlg(2, request, state, std::move(services)) {}
};
class CPaoBreakReversePosition : public CConditionOrderDlg {
 public:
  CPaoBreakReversePosition(const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services)
      : CConditionOrderDlg(3, request, state, std::move(services)) {}
};
class CPaoTwoLimitProfitDlg : public CConditionOrderDlg {
 public:
  CPaoTwoLimitProfitDlg(const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services)
      : CConditionOrderDlg(4, request, state, std::move(services)) {}
};
class CPaoOpenByoProfitDlg : public CConditionOrderDlg {
 public:
  CPaoOpenByoProfitDlg(const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services)
      : CConditionOrderDlg(5, request, state, std::move(services)) {}
};
class CPaoRundleAutoProfitDlg : public CConditionOrderDlg {
 public:
  CPaoRundleAutoProfitDlg(const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services)
      : CConditionOrderDlg(6, request, state, std::move(services)) {}
};
class CPaoDestineTimeSendDlg : public CConditionOrderDlg {
 public:
  CPaoDestineTimeSendDlg(const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services)
      : CConditionOrderDlg(7, request, state, std::move(services)) {}
};

// Registers the windows of kinds 1 to 7 with the factory. Kind 8 stays
// unregistered: the host logs its request and opens nothing.
void ConditionWindows_Register(OrderWindowFactory& factory);
