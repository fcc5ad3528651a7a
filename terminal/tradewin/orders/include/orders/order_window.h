// The order windows of the terminal: COrderBaseDlg, the base every order
// window shares (its contract and how it follows a contract chosen
// elsewhere, the quote it shows, the subscription, the switch to a window of
// another kind, the road of a plain order), and CPlaceAnOrderDlg, the order
// entry panel "量化下单板" (kind 0). The rules sit in order_logic; the
// windows show and forward. Window thread only, except the data server's
// latest-tick question, which runs on a pool thread and comes back queued.
#pragma once

#include <QAbstractSpinBox>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <optional>
#include <string>

#include "controls/public_dlg.h"
#include "logic/order_base.h"
#include "logic/order_route.h"
#include "shell/order_dialog_host.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// What an order window reaches outside itself. Every function may be empty
// (then nothing happens); the ports must be set.
struct OrderWindowServices {
  std::shared_ptr<OrderTradePort> trade;
  std::shared_ptr<LatestTickPort> latestTick;
  std::shared_ptr<OrderClockPort> clock;
  // The contract picker in its trading mode (modal); nullopt when cancelled.
  std::function<std::optional<ContractPair>(QWidget* owner)> pickContract;
  // The playback's contract code (history playback only).
  std::function<std::string()> playbackCode;
  // The branding's software name ("strSoftName").
  std::function<std::string()> softName;
  // Message 15003 to the main window (a window of another kind, or kind -1
  // to close); the state is what the new window takes over (may be null).
  std::function<void(const OrderDlgRequest&, const OrderDlgState*)> requestWindow;
  // Message 15004: release and subscribe the latest ticks of two codes.
  std::function<void(const OrderQuoteRequest&)> subscribe;
  // Message 15001 with wParam 6: the order lists refresh.
  std::function<void()> refreshLists;
};

// The kind the mode button "手动" of the panel and the condition windows asks for.
inline constexpr int kSemiAutomaticKind = 9;
// The mode button "手动" in a window's title band, left of its minimise button.
QPushButton* ModeButton(QWidget* window, const char* name, int windowWidth);
// An object name of a window's control: its role and its id ("lock6957").
QString OrderControlName(const char* role, int id);
// A lock button "锁定" at (x, y); ShowLock writes its state ("已锁" when locked).
QPushButton* LockButton(QWidget* parent, const QString& name, int x, int y);
void ShowLock(QPushButton* lock, bool locked);

// A spin box over a text edit whose arrows call `step` with +1 or -1.
class PriceSpinBox : public QAbstractSpinBox {
 public:
  explicit PriceSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {}
  std::function<void(int delta)> step;
  void stepBy(int steps) override {
    if (step && steps != 0) step(steps > 0 ? 1 : -1);
  }
  QString text() const;
  void setText(const QString& text);
  QLineEdit* Edit() const { return lineEdit(); }

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

class COrderBaseDlg : public CPublicDlg {
 public:
  // `state` (may be null) is the input of the window this one replaces.
  COrderBaseDlg(const OrderDlgRequest& request, const OrderDlgState* state, int templateId,
                OrderWindowServices services);
  ~COrderBaseDlg() override;

  // A contract chosen in another window: ignored when locked or when it is
  // the window's code; outside playback an alias becomes the real code.
  void FollowContract(const ContractPair& picked);
  // The history playback's start: the window keeps its contract and shows
  // the playback's (SetContract with flag 1); its end shows the kept one
  // again. An end without a start changes nothing.
  void SaveAndSetContract(const ContractPair& contract);
  void RestoreContract();
  // Puts a contract into the controls (the caller stored it in m_contract);
  // `tradeEnvFlag` 1 at the start and end of a history playback.
  virtual void SetContract(const ContractPair& contract, int tradeEnvFlag) = 0;
  virtual void ApplyTradeEnv() {}
  // A quote of the window's contract from the data server.
  virtual void UpdateQuote(const QuoteRecord&) {}

  // The title band's text: the software name + "量化下单板".
  QString TitleText() const;

  const ContractPair& Contract() const { return m_contract; }
  const OrderDlgState& State() const { return m_state; }
  bool ContractLocked() const { return m_bContractLocked; }
  int Key() const { return m_nKey; }
  const std::string& SubscribedCode() const { return m_subscribed; }

 protected:
  bool Playback() const;
  // Tick size and decimals of a code (nothing for an empty or unknown code).
  void ShowContract(const std::string& code);
  // Asks the data server for the code's latest tick off the window thread;
  // the answer, when it comes for the window's code, becomes m_quote and
  // reaches UpdateQuote.
  void RefreshQuote(const std::string& code);
  // Refreshes the quote and moves the subscription to `code` ("" releases).
  void SubscribeContract(std::string code);
  // The counter price of a side from the quote cache, else the data
  // server's last answer for the window's contract (which is asked anew).
  double GetCounterPrice(int side, bool& withoutPrice);
  // The data server's last answer when it is the window's contract's; null
  // after a contract change until the new contract's answer came.
  const QuoteRecord* ContractQuote() const;
  // The price buttons from the quote cache. After a contract change they
  // start again from "0.0 买入"/"0.0 卖出": another contract's price stays on
  // no button.
  void UpdatePriceButtons(QPushButton* buy, QPushButton* sell);
  // Shows each text in a message box "温馨提示".
  void ShowMessages(const std::vector<std::string>& messages);
  // Hands the state over to a window of `kind` at this place; this window
  // is deleted later by the host.
  void SwitchKind(int kind);
  // Releases the subscription and asks the host to close the window.
  void CloseDialog();
  // Takes over the handed-over state (m_state valid): contract, locks,
  // subscription, volume, chase ticks (unless "NULL"), and asks for the quote.
  void TakeOverState(QLineEdit* contractEdit, QSpinBox* volume, QSpinBox* slippage, QPushButton* volumeLock);
  // The contract picker; a pick becomes m_contract and goes to SetContract.
  void PickAndSetContract();
  // SetContract of the windows with a limit price and two price buttons (the
  // order panel, the mode windows): the code in its edit, the tick size, the
  // limit price emptied, the subscription moved, the price buttons from the
  // quote cache and, with `tradeEnvFlag` 1, the trading environment's inputs.
  void SetContractWithLimit(const ContractPair& contract, int tradeEnvFlag, QLineEdit* contractEdit,
                            PriceSpinBox* limit, QPushButton* buy, QPushButton* sell);
  // The 30-pixel title band with TitleText, in a paintEvent.
  void PaintTitleBand();
  // The title band's minimise and close buttons ("min<id>", "close<id>") at
  // the right of the window; minimise minimises, close is the caller's.
  std::pair<QPushButton*, QPushButton*> TitleButtons(int minId, int closeId);
  // The contract row at `y`: label 合约, the code edit (shown, not typed
  // into), the chooser "...", the lock; label 条件 and the kind combo with
  // the eight kinds. Object names: role and id.
  struct ContractRow {
    QLineEdit* edit;
    QPushButton* pick;
    QPushButton* lock;
    QComboBox* kinds;
  };
  ContractRow BuildContractRow(int y, int editId, int pickId, int lockId, int kindId);
  // A filled order button with bold 16-pixel text.
  QPushButton* FilledButton(const QString& caption, const QString& name, const char* colour, const QRect& place);
  // The chooser and lock of the contract as the lock and the trading
  // environment have them: in history playback both disabled ("回放"),
  // else the chooser disabled only while locked.
  void ShowContractInput(QPushButton* pick, QPushButton* lock);
  // One click of a price edit's up-down: with `fillLast` an empty edit (or
  // "市价") first gets the last price; then one tick in the click's
  // direction (`ladder`: never below one tick).
  void StepPriceEdit(PriceSpinBox* edit, int delta, bool fillLast, bool ladder);

  OrderWindowServices m_services;
  OrderRoute m_route;
  int m_nKey = 0;
  bool m_bContractLocked = false;
  bool m_bVolumeLocked = false;
  bool m_bOpen = true;
  bool m_bClose = false;
  bool m_bQuoteWithoutPrice = false;
  double m_dPriceTick = 0;
  int m_nPriceDigits = 0;
  ContractPair m_contract;
  std::optional<ContractPair> m_contractBeforePlayback;
  OrderDlgState m_state;
  std::optional<QuoteRecord> m_quote;
  std::string m_quoteCode;    // the contract m_quote is of
  std::string m_buttonsCode;  // the contract whose prices the price buttons show
  std::string m_subscribed;
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // the pool's answers check it is still there
};

class CPlaceAnOrderDlg : public COrderBaseDlg {
 public:
  CPlaceAnOrderDlg(const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services);

  bool OnInitDialog() override;
  void SetContract(const ContractPair& contract, int tradeEnvFlag) override;
  void ApplyTradeEnv() override;
  void UpdateQuote(const QuoteRecord& quote) override;

  // The buy (side 1) or sell (2) button.
  void PlaceOrder(int side);
  // The price buttons from the latest quote (the 200 ms timer).
  void OnQuoteTimer();

  QLineEdit* ContractEdit() const { return m_contractEdit; }
  QPushButton* PickButton() const { return m_pick; }
  QPushButton* LockButton() const { return m_lock; }
  QSpinBox* VolumeBox() const { return m_volume; }
  QSpinBox* SlippageBox() const { return m_slippage; }
  PriceSpinBox* AmountEdit() const { return m_amount; }
  QCheckBox* LimitBox() const { return m_limitBox; }
  PriceSpinBox* LimitEdit() const { return m_limit; }
  QComboBox* KindCombo() const { return m_kinds; }
  QPushButton* BuyButton() const { return m_buy; }
  QPushButton* SellButton() const { return m_sell; }
  QRadioButton* OpenRadio() const { return m_openRadio; }
  QRadioButton* CloseRadio() const { return m_closeRadio; }
  QRadioButton* HandsRadio() const { return m_handsRadio; }
  QRadioButton* MoneyRadio() const { return m_moneyRadio; }
  QCheckBox* HedgeBox() const { return m_hedge; }
  QPushButton* ModeButton() const { return m_mode; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildControls();
  void OnPickContract();
  void ToggleContractLock();
  void OnKindSelected(int selection);
  void OnLimitBox(bool checked);
  // One click of the amount's up-down (> 0 the up arrow).
  void StepAmount(int delta);
  void SetVolumeMode(int mode);
  void FillWithLastPrice(QLineEdit* edit);
  void SaveInputs();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:

  QLineEdit* m_contractEdit = nullptr;
  QPushButton* m_pick = nullptr;
  QPushButton* m_lock = nullptr;
  QPushButton* m_min = nullptr;
  QPushButton* m_close = nullptr;
  QPushButton* m_mode = nullptr;
  QSpinBox* m_volume = nullptr;
  QSpinBox* m_slippage = nullptr;
  PriceSpinBox* m_amount = nullptr;  // 6023 with its up-down 6032
  QCheckBox* m_limitBox = nullptr;
  PriceSpinBox* m_limit = nullptr;
  QComboBox* m_kinds = nullptr;
  QPushButton* m_buy = nullptr;
  QPushButton* m_sell = nullptr;
  QRadioButton* m_openRadio = nullptr;
  QRadioButton* m_closeRadio = nullptr;
  QRadioButton* m_handsRadio = nullptr;
  QRadioButton* m_moneyRadio = nullptr;
  QCheckBox* m_hedge = nullptr;
  bool m_bHedge = false;
  int m_nVolumeMode = 1;
  bool m_switching = false;
  int m_timerId = 0;
};
