// The main window's host of the order and condition-order dialogs: other
// windows ask for a dialog with message 15003 and an OrderDlgRequest (posted
// or sent; the bus carries a copy of the record, so a sender may drop its own
// at once). The host keeps at most one dialog per caller-chosen key, places
// it, forwards contract choices to every open dialog (notification 3026)
// and subscribes the latest ticks the dialogs ask for (message 15004).
//
// The dialogs themselves are the trade windows': the host sees them through
// OrderDialog and makes them through OrderDialogFactory, both filled in by
// the program's compose.cpp. Window thread only; nothing here reports
// errors: a kind the host does not know, or a key without a dialog, is
// ignored.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "canvas/canvas.h"

// Message numbers of the host.
inline constexpr int WND_REPLACE_MAP = 15002;
inline constexpr int WND_ORDER_DIALOG = 15003;
inline constexpr int WND_ORDER_QUOTES = 15004;
// The watched-contract window's notification (WM_NOTIFY, control id 0):
// code 3026, a contract was chosen; the payload a ContractChoice.
inline constexpr int WND_CONTRACT_NOTICE = 78;  // WM_NOTIFY
inline constexpr int kContractChosenNotice = 3026;

// The request of message 15003 (the dialog's constructor gets it too).
struct OrderDlgRequest {
  int kind = 0;  // 0 order entry, 1 to 10 the condition orders, -1 close the key's dialog
  int key = 0;   // the caller's key: one dialog per key
  gdi::RECT place;  // top-left at (left, top) when left or bottom is not 0, else centred
  std::string code;  // the contract the dialog opens with (may be empty)
  std::string arg;   // what the dialog kind reads further (its own format)
};

// The subscription record of message 15004: the code to release and the code
// to subscribe (either may be empty).
struct OrderQuoteRequest {
  int flag = 0;
  std::string release;
  std::string subscribe;
};

// A contract chosen in the watched-contract window: the entry and its code.
struct ContractChoice {
  std::string name;
  std::string code;
};

// What the host needs of an open dialog. The widget is the dialog's top-level
// window; the host owns it.
class OrderDialog {
 public:
  virtual ~OrderDialog() = default;
  virtual QWidget& Window() = 0;
  // A contract chosen in the watched-contract window (the dialog may switch to it).
  virtual void OnQuote(const ContractChoice& choice) = 0;
  // The history playback's start: the dialog keeps its contract and takes
  // the playback's; its end gives the kept one back.
  virtual void SaveAndSetContract(const ContractChoice& choice) = 0;
  virtual void RestoreContract() = 0;
};

// Makes the trade windows' order dialogs. Kind 0 order entry (template 6000),
// 1 to 10 the condition-order dialogs (templates 6950, 6300, 6400, 6200,
// 6500, 6600, 6100, 6700, 6800, 6900). Returns null for a kind it cannot
// make. The dialog is a window without parent; the caller owns it.
class OrderDialogFactory {
 public:
  virtual ~OrderDialogFactory() = default;
  virtual std::unique_ptr<OrderDialog> Create(int kind, const OrderDlgRequest& request, const std::string& arg) = 0;
};

// The dialog classes by kind ("CPlaceAnOrderDlg", ...); "" outside 0 to 10.
std::string OrderDialog_ClassName(int kind);
// The dialog template of a kind (6000, 6950, ...); 0 outside 0 to 10.
int OrderDialog_Template(int kind);
// Where a dialog of `size` goes: top-left at (left, top) when the request's
// left or bottom is not 0, else centred on `screen`.
gdi::RECT OrderDialog_Placement(const gdi::RECT& requested, gdi::SIZE size, const gdi::RECT& screen);

class OrderDialogHost {
 public:
  struct Services {
    std::shared_ptr<OrderDialogFactory> factory;  // null: no dialogs are made
    // The dialogs' subscriptions, as DataClass takes them: count, kind (16,
    // the latest tick only), code and the caller's name.
    using Subscription = std::function<void(int count, int kind, const std::string& code, const std::string& caller)>;
    Subscription subscribe;
    Subscription release;
    // The screen the dialogs are centred on (default: the primary screen's work area).
    std::function<gdi::RECT()> screen;
  };
  explicit OrderDialogHost(Services services);
  // Destroys every dialog still open.
  ~OrderDialogHost();

  // Message 15003: kind -1 closes the key's dialog; kinds 0 to 10 make the
  // kind's dialog, place and show it, replacing the key's earlier one.
  void OnOpenConditionDlgMsg(const OrderDlgRequest& request, const std::string& arg);
  // Message 15004: releases, then subscribes, the record's codes (count 1,
  // kind 16, caller "CDedizirezDlg::OnPaoMarketDataMsg"); an empty code is skipped.
  void OnPaoMarketDataMsg(const OrderQuoteRequest& request);
  // Notification 3026: hands the choice to every open dialog.
  void OnContractChosen(const ContractChoice& choice);
  // 15001/13 and 14: every open dialog keeps its contract and takes the
  // playback's, then gets the kept one back.
  void SaveAndSetContract(const ContractChoice& choice);
  void RestoreContract();
  // Destroys every dialog (the main window's destroy, a real-account log-out).
  void CloseAll();

  // The open dialog under a key, or null; and how many are open.
  OrderDialog* Find(int key) const;
  std::size_t Count() const { return m_mapConditionDlgs.size(); }

 private:
  Services m_services;
  std::map<int, std::unique_ptr<OrderDialog>> m_mapConditionDlgs;
};
