// The semi-automatic window CPaoPolicyDlg (kind 9) and the automatic window
// CPaoModelDlg (kind 10): shaped windows whose mask is cut from the pure-red
// pixels of their background picture (378 × 268 and 378 × 329, drawn by
// ModeWindow_Picture), live buy and sell prices on the two order buttons,
// open/close, market or limit, a kind combo to the windows of kinds 0 to 7
// that return here, and 设置 (COrderSemiSetDlg, COrderAutoSetDlg). One class,
// CModeOrderDlg, serves both; the rules are ModeWindowOrder's. The
// semi-automatic window's "半自动" asks for the automatic window. Window
// thread only.
#pragma once

#include <QImage>

#include "logic/mode_window_order.h"
#include "orders/order_window.h"

class OrderWindowFactory;

// A mode window's controls by template id (object names: role and id).
struct ModeWindowTemplate {
  int kind;
  int templateId;
  const char* className;
  int width, height;
  int contract, pick, lock, volume, volumeLock, market, open, close, kindCombo, slippage, limit, tPlusOne, buy,
      sell, settings, min, closeButton;
  int modeButton;  // "半自动" (kind 9); 0: none
};
const ModeWindowTemplate* ModeWindow_Template(int kind);

// The background picture of a mode window: grey ground, frame, title bar
// with `title`, two framed panels, pure red (255, 0, 0) in the rounded-off
// corners. 378 × 268 for kind 9, 378 × 329 for kind 10.
QImage ModeWindow_Picture(int kind, const QString& title);
// The window region of a picture: every pixel but the pure red ones.
QRegion ModeWindow_Region(const QImage& picture);

class CModeOrderDlg : public COrderBaseDlg {
 public:
  CModeOrderDlg(int kind, const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services);

  bool OnInitDialog() override;
  void SetContract(const ContractPair& contract, int tradeEnvFlag) override;
  void ApplyTradeEnv() override;
  void UpdateQuote(const QuoteRecord& quote) override;

  // The buy (side 1) or sell (2) button.
  void PlaceOrder(int side);
  // The price buttons from the latest quote (the 200 ms timer).
  void OnQuoteTimer();

  const ModeWindowOrder& Rules() const { return m_rules; }
  QLineEdit* ContractEdit() const { return m_contractEdit; }
  QPushButton* PickButton() const { return m_pick; }
  QCheckBox* MarketBox() const { return m_marketBox; }
  PriceSpinBox* LimitEdit() const { return m_limit; }
  QPushButton* OpenButton() const { return m_openButton; }
  QPushButton* CloseSideButton() const { return m_closeSide; }
  QComboBox* KindCombo() const { return m_kinds; }
  QComboBox* TPlusOneCombo() const { return m_tPlusOne; }
  QPushButton* BuyButton() const { return m_buy; }
  QPushButton* SellButton() const { return m_sell; }
  QPushButton* ModeButton() const { return m_mode; }
  QPushButton* CloseButton() const { return m_close; }
  QSpinBox* VolumeBox() const { return m_volume; }
  const QImage& Picture() const { return m_picture; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void BuildControls();
  void OnPickContract();
  void OnKindSelected(int selection);
  void ShowSides();
  void SaveInputs();
  void OpenSettings();

  const ModeWindowTemplate& m_tpl;
  ModeWindowOrder m_rules;
  QImage m_picture;
  bool m_switching = false;
  int m_timerId = 0;
  QLineEdit* m_contractEdit = nullptr;
  QPushButton* m_pick = nullptr;
  QPushButton* m_lock = nullptr;
  QPushButton* m_volumeLock = nullptr;
  QPushButton* m_min = nullptr;
  QPushButton* m_close = nullptr;
  QPushButton* m_mode = nullptr;
  QSpinBox* m_volume = nullptr;
  QSpinBox* m_slippage = nullptr;
  QCheckBox* m_marketBox = nullptr;
  PriceSpinBox* m_limit = nullptr;
  QPushButton* m_openButton = nullptr;
  QPushButton* m_closeSide = nullptr;
  QComboBox* m_kinds = nullptr;
  QComboBox* m_tPlusOne = nullptr;
  QPushButton* m_buy = nullptr;
  QPushButton* m_sell = nullptr;
  QPushButton* m_settings = nullptr;
};

class CPaoPolicyDlg : public CModeOrderDlg {
 public:
  CPaoPolicyDlg(const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services)
      : CModeOrderDlg(9, request, state, std::move(services)) {}
};
class CPaoModelDlg : public CModeOrderDlg {
 public:
  CPaoModelDlg(const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services)
      : CModeOrderDlg(10, request, state, std::move(services)) {}
};

// Registers the windows of kinds 9 and 10 with the factory.
void ModeWindows_Register(OrderWindowFactory& factory);
