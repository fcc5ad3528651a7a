// The semi-automatic (kind 9) and automatic (kind 10) order windows' rules
// without Qt, one class for both: the open/close selector, market or limit
// (the limit text kept while 市价 is ticked), the state handed to a window of
// another kind (return kind and "T+1" selection), and the order of a click:
// at the market a plain order at the counter price through the run-status
// guard; at a limit a condition order of kind 0 ("单向限价开平"), sent when the
// price reaches the limit from the side of the last price. Plain values; any
// thread (the windows call them on the window thread).
#pragma once

#include <string>

#include "logic/order_base.h"
#include "logic/order_route.h"

// The inputs of a mode window at a click of its buy (side 1) or sell (2) button.
struct ModeWindowInputs {
  ContractPair contract;
  std::string volumeText;
  std::string slippageText;
  bool open = true;
  bool close = false;
  bool market = true;  // 市价 ticked
  std::string limitText;
};

class ModeWindowOrder {
 public:
  // `kind` 9 (semi-automatic) or 10 (automatic): the kind a condition window returns to.
  explicit ModeWindowOrder(int kind) : m_kind(kind) {}

  int Kind() const { return m_kind; }
  bool Open() const { return m_bOpen; }
  bool Close() const { return !m_bOpen; }
  // A click on either selector flips between open and close.
  void ToggleSide() { m_bOpen = !m_bOpen; }
  bool Market() const { return m_bMarket; }
  // 市价 ticked or cleared; the limit edit is enabled only when cleared and keeps its text.
  void SetMarket(bool market) { m_bMarket = market; }
  bool LimitEnabled() const { return !m_bMarket; }

  // The state a kind switch hands over: contract, locks, volume, chase
  // ticks, this window's kind to return to and the "T+1" selection.
  void SaveState(OrderDlgState& state, const ContractPair& contract, bool contractLocked, bool volumeLocked,
                 const std::string& volumeText, const std::string& slippageText, int tPlusOneSelection) const;
  // Whether a new selection of the kind combo replaces the window: any entry
  // but none (-1), kind 0 (the order panel) too.
  static bool SwitchesKind(int selection) { return selection != -1; }

  using Order = PanelOrderBuilder::Order;
  // The order of a click: `counter` the side's counter price
  // (GetCounterPrice) and `withoutPrice` whether it did not come from the
  // live quote; `last` the last price. A limit of 0 (or no number) is
  // refused with "请输入限价！"; a limit equal to the last price warns
  // "你输入的限价和现价相等，会立即触发！" while a quote is there.
  static Order Build(const ModeWindowInputs& in, int side, double counter, bool withoutPrice, double last);
  // The whole click: Build, then OrderRoute_Send.
  static PanelClickResult Place(OrderRoute& route, const ModeWindowInputs& in, int side, double counter,
                                bool withoutPrice, double last);

 private:
  int m_kind;
  bool m_bOpen = true;
  bool m_bMarket = true;
};
