// The quick order box ("量化版快捷下单框") and its two choosers. CThreeKeyDlg
// shows QuickOrderModel and forwards the user's input to it: the contract
// with its lock and picker, the volume (a click opens CSelVolDlg), the price
// chooser CSelPriceDlg, the price and slippage edits with their up-downs,
// the three order keys and the limit prices. Timer 1500 (200 ms) prices the
// keys, timer 6002 (500 ms) hides a chooser the cursor has left (one it never
// reached stays until a pick). Closing only hides the box. Window thread.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/public_dlg.h"
#include "quickorder/order_button.h"
#include "quickorder/quick_order_model.h"

class PriceSpinBox;

// What the box is built over.
struct QuickOrderServices {
  std::shared_ptr<OrderTradePort> trade;
  std::shared_ptr<OrderClockPort> clock;
  std::shared_ptr<QuickOrderPort> port;
  // The contract picker (modal; nullopt on Cancel).
  std::function<std::optional<ContractPair>(QWidget* owner)> pickContract;
  // Message 15001/12 with a picked contract to the main window.
  std::function<void(const ContractPair&)> postPicked;
  // The space bar, handed to the main window as a key press.
  std::function<void()> spaceBar;
  std::string cfgPath;  // the user's "ThreeKeyCfg.json"
};

// The price-type chooser: "排队价", "对手价", "涨跌停价", "最新价"; a click
// hands the index to `pick` and hides the chooser.
class CSelPriceDlg : public QWidget {
 public:
  CSelPriceDlg(QWidget* parent, std::function<void(int index)> pick);
};

// The volume chooser: 1, 2, 3, 5, 10, 15, 20, 50; a click hands the volume.
class CSelVolDlg : public QWidget {
 public:
  CSelVolDlg(QWidget* parent, std::function<void(int volume)> pick);
};

class CThreeKeyDlg : public CPublicDlg {
 public:
  static constexpr int kTemplate = 9300;
  CThreeKeyDlg(QWidget* parent, QuickOrderServices services);
  // Writes "ThreeKeyCfg.json".
  ~CThreeKeyDlg() override;

  bool OnInitDialog() override;
  QuickOrderModel& Model() { return *m_model; }

  // The terminal's current contract (the lock does not stop it).
  void SynCode();
  // A list's pick: its contract and hands.
  void SynCodeHn(const ContractPick& pick);
  // The contract edit and the picker button on or off.
  void EnableContractInput(bool enable);
  // A chooser's pick: 34 a price type by index, 35 a volume.
  void OnChooserPick(int code, int value);
  void ShowPriceChooser();
  void ShowVolumeChooser();
  CSelPriceDlg* PriceChooser() const { return m_priceChooser; }
  CSelVolDlg* VolumeChooser() const { return m_volChooser; }
  // One tick of timer 1500 or 6002.
  void OnTimer(int id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class Prompt;
  void BuildControls();
  void ShowModel();
  void OnOrderKey(int id);
  void SwitchContract();
  void ToggleLock();

  QuickOrderServices m_services;
  std::unique_ptr<Prompt> m_prompt;
  std::unique_ptr<QuickOrderModel> m_model;
  QLabel* m_title = nullptr;
  QPushButton* m_close = nullptr;
  QPushButton* m_lock = nullptr;
  QLineEdit* m_contractEdit = nullptr;
  QPushButton* m_pick = nullptr;
  QPushButton* m_reset = nullptr;
  PriceSpinBox* m_volume = nullptr;
  QPushButton* m_priceButton = nullptr;
  PriceSpinBox* m_price = nullptr;
  PriceSpinBox* m_slip = nullptr;
  QLabel* m_limitUp = nullptr;
  QLabel* m_limitDown = nullptr;
  COrderButton* m_buyKey = nullptr;
  COrderButton* m_sellKey = nullptr;
  COrderButton* m_closeKey = nullptr;
  CSelPriceDlg* m_priceChooser = nullptr;
  CSelVolDlg* m_volChooser = nullptr;
  QTimer m_timer1500;
  QTimer m_timer6002;
  bool m_bInitialised = false;
  bool m_bContractInputOn = true;  // false while a history playback runs
  bool m_bShowing = false;  // the controls are being written from the model
  // The cursor was over a shown chooser (or its button or edit) at a tick.
  bool m_bPriceChooserReached = false;
  bool m_bVolChooserReached = false;
};
