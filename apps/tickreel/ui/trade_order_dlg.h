// The replay's quick order panel CTradeOrderDlg and its three choosers: the
// price-type pop-up CPriceSelDlg ("排队价", "对手价", "最新价": 15001/19 with the
// word), the lot pop-up CSelHNDlg ("1", "2", "3", "5": 15001/20 with the count)
// and the modal contract chooser CSelCodeDlg "合约选择". The panel's rules are
// ../logic's QuickOrderPanel; the widgets only show them. Keys Q W E A S D
// act wherever the focus is inside the panel; Enter and Esc never close it.
// Window thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tickreel/logic/replay_quick_order.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

// Borderless pop-ups: each button posts 15001 to the parent and hides (the
// window stays for the next showing); leaving the pop-up hides it.
class CPriceSelDlg : public QDialog {
 public:
  explicit CPriceSelDlg(QWidget* parent);
  QPushButton* Button(int id) const;  // 1033, 1034, 1036

 protected:
  void leaveEvent(QEvent* event) override;
};

class CSelHNDlg : public QDialog {
 public:
  explicit CSelHNDlg(QWidget* parent);
  QPushButton* Button(int id) const;  // 1038..1041

 protected:
  void leaveEvent(QEvent* event) override;
};

// "合约选择": the contract choice list (name, four blanks, code); 确定 without
// a selection says "请选择合约！" and stays; a double click chooses.
class CSelCodeDlg : public QDialog {
 public:
  CSelCodeDlg(const std::vector<std::string>& choices, QWidget* parent);
  // (name, code) once chosen; both empty before or after 取消.
  const std::pair<std::string, std::string>& Chosen() const { return m_chosen; }
  QListWidget* List() const { return m_list; }
  void OnOK();

 private:
  void Choose(int row);
  QListWidget* m_list = nullptr;
  std::pair<std::string, std::string> m_chosen;
};

class CTradeOrderDlg : public QDialog {
 public:
  enum Id {
    kLock = 1013, kReset = 1014, kLotMode = 1040, kCapitalMode = 1041, kPriceType = 1015, kCode = 1016,
    kChooseCode = 1022, kLots = 1019, kLotsSpin = 1017, kCapital = 1023, kCapitalSpin = 1024, kPrice = 1020,
    kPriceSpin = 1021, kSlippage = 1037, kSlippageSpin = 1018, kLabel = 1042, kBuy = 1027, kSell = 1028,
    kCancel = 1029, kCloseLong = 1030, kCloseShort = 1031, kCloseAll = 1032,
  };
  struct Services {
    QuickOrderPort port;
    // The branding record's first text (the title's start).
    std::string brand;
    std::function<bool()> running;
    // The replay's contract choice list; its first entry is the default contract.
    std::function<std::vector<std::string>()> contractChoices;
    // A replay start published its main contract (taken once).
    std::function<std::optional<std::pair<std::string, std::string>>()> takePublishedContract;
    // To the replay window: 15001/18 (cancel all), 15001/22 (the contract pair).
    std::function<void()> postCancelAll;
    std::function<void(const std::string& name, const std::string& code)> sendContract;
  };
  CTradeOrderDlg(Services services, QWidget* parent);
  ~CTradeOrderDlg() override;

  QuickOrderPanel& Panel() { return m_panel; }
  QWidget* Control(int id) const;
  CPriceSelDlg* PricePopup() const { return m_pricePopup; }
  CSelHNDlg* LotPopup() const { return m_lotPopup; }
  // Timer 1500 (200 ms): idle while no replay runs.
  void OnRefreshTimer();
  // Every text from the rules again.
  void RefreshTexts();
  // 15001/19 and 20 from the pop-ups.
  void OnPopupChoice(int code, const std::string& word, int lots);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void Build();
  void SetBox(QLineEdit* box, const std::string& text);
  void OnLotsEdited();
  void OnPriceEdited();
  void OnSlippageEdited();
  void OnCapitalEdited();
  void OnModeChange();
  void OnLock();
  void OnSelectContract();
  void ShowPopup(QDialog* popup, QWidget* under);

  Services m_services;
  QuickOrderPanel m_panel;
  QLineEdit* m_code = nullptr;
  QLineEdit* m_lots = nullptr;
  QLineEdit* m_capital = nullptr;
  QLineEdit* m_price = nullptr;
  QLineEdit* m_slippage = nullptr;
  QLabel* m_label = nullptr;
  QRadioButton* m_lotMode = nullptr;
  QRadioButton* m_capitalMode = nullptr;
  QToolButton* m_lock = nullptr;
  QToolButton* m_reset = nullptr;
  QPushButton* m_chooseCode = nullptr;
  std::vector<QPushButton*> m_orderButtons;
  CPriceSelDlg* m_pricePopup = nullptr;
  CSelHNDlg* m_lotPopup = nullptr;
  QTimer* m_timer = nullptr;
  bool m_bInitialised = false;
};
