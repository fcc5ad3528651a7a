// The main window's side of line orders: the draw-line order panel's words
// (WND_DRAW_ORDER 2026) and the charts' line words (WND_MAIN_WORDS 1136).
//
//   2026 "DRAWORDER" (payload DrawOrderLine: kind and lots): every chart of
//        the page into draw-line order mode; "LINE_ORDER_DELETEALL": the
//        focused charts remove their lines (each sends its own 1136 word);
//        "LINE_ORDER_DELETE": arms the charts' delete-line-order switch.
//   1136 "LINE_ORDER" (a line completed): a condition order registered and
//        its line queued for the order marks; "LINE_ORDER_PASE": paused;
//        "LINE_ORDER_PLAY" / "LINE_ORDER_MODIFY_PLAY": replaced by the line
//        as it stands; "LINE_ORDER_DELETE", "LINE_ORDER_DELETEALL": removed.
//
// A close (10) or reverse (13) line takes its side from the page window
// first; stop lines (4..7) ask before they are registered; buy, sell and
// reversal lines need a contract the user may trade. Window thread (the
// words come over the window bus); every service may be replaced by a test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "chart/order_marks.h"
#include "foundation/window_message.h"
#include "shell/line_order_var.h"
#include "tradeapi/records.h"

// Whether the logged-in user may trade `code`, as the business server's
// contract limits say (asked on every call; a server that does not answer
// allows it). Window thread (it blocks while it asks).
bool MayTradeContract(const std::string& code);

struct LineOrderServices {
  // The trading core: register (answers 14 once registered, the reference
  // in orderRef), pause, replace by reference (false: unknown), delete one
  // by reference, delete a contract's orders, queue a line for the chart
  // worker, raise the condition-list and trade-data refresh flags.
  std::function<int(TradeVar& tv)> registerCondition;
  std::function<bool(int orderRef)> pause;
  std::function<bool(const TradeVar& tv)> modify;
  std::function<void(int orderRef)> deleteOne;
  std::function<void(const std::string& code)> deleteAll;
  std::function<void(const TradeVar& tv)> queueLine;
  std::function<void()> raiseRefreshFlags;
  // The contract's name, minimum move and last price; whether the user may trade it.
  std::function<LineOrderContract(const std::string& code)> contract;
  std::function<bool(const std::string& code)> mayTrade;
  // Seconds since 1970.
  std::function<double()> now;
  // The page window: draw-line order mode on every chart with the line's
  // kind and lots; the focused charts delete their lines; a generic close or
  // reverse line's side (the kind rewritten, or left when nothing is held).
  std::function<void(const DrawOrderLine& templ)> enterDrawOrderMode;
  std::function<void()> deleteFocusedLineOrders;
  std::function<void(DrawOrderLine& line)> resolveKind;
  // The switch all charts share: the next press deletes the line under the mouse.
  std::function<void()> armDeleteLineOrder;
  // A message box (text, caption, MB_ flags) and its answer (IDOK ...).
  std::function<int(const std::string& text, const std::string& caption, unsigned type)> ask;

  // The trading core's functions, the contract service, the charts' shared
  // switch and the prompt interface; the page window's three are left empty.
  static LineOrderServices TradingCore();
};

class MainLineOrderWords {
 public:
  static constexpr const char* kCaption = "温馨提示";
  static constexpr const char* kAskLongStops = "确定建立多单止盈止损条件单吗?";
  static constexpr const char* kAskShortStops = "确定建立空单止盈止损条件单吗?";
  static constexpr const char* kNoPositionClose = "没有持仓单,无法画平仓线,请确认!";
  static constexpr const char* kNoPositionReverse = "没有持仓单,无法画反手线,请确认!";
  static constexpr const char* kLimited = "此合约不允许交易，请联系管理员！";

  explicit MainLineOrderWords(LineOrderServices services) : m_services(std::move(services)) {}

  // Answers 2026 and 1136 (always 0); 0 for any other message.
  std::intptr_t Handle(const WindowMessage& m);
  // One word of each message; `line` null when the message carried none.
  void OnDrawOrderMsg(const std::string& word, const DrawOrderLine* line);
  void OnGraphMsgOrderLine(const std::string& word, const DrawOrderLine* line);

  LineOrderServices& Services() { return m_services; }

 private:
  // The side of a generic line resolved; false (the user told) when nothing is held.
  bool ResolveSide(DrawOrderLine& line, int first, int second, const char* noPosition);
  TradeVar Fill(const DrawOrderLine& line) const;

  LineOrderServices m_services;
};
