// The road of an order from an order window into the trading core, without
// Qt. The windows reach the trading core, the data server's latest tick and
// the clock through three ports (the terminal's are live_order_ports.h,
// tests use the recording fakes of order_fakes.h).
//
// OrderRoute::_TradeOrder is the plain order: the run-status guard of the
// broker account, the log line, TradeOrder and the refresh rule.
// PanelOrderBuilder turns the order panel's inputs, the counter price and
// the contract's facts into a refusal, a plain order or a kind-0 condition
// order (with its warning).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formula/public.h"
#include "marketdata/quote_record.h"
#include "logic/order_base.h"
#include "tradeapi/records.h"

// The trading core as the order windows see it. Window thread; every call
// returns at once.
class OrderTradePort {
 public:
  virtual ~OrderTradePort() = default;
  virtual int TradeEnv() = 0;             // ENV_HIS_SIM 0, ENV_REAL_SIM 1, ENV_REAL 2
  virtual int RunStatus() = 0;            // the account's run status (2 no opening, 3 no trading)
  virtual int TradeOrder(TradeVar& tv) = 0;           // 14 accepted, else refused (reason in strMemo)
  virtual int TradeConditionOrder(TradeVar& tv) = 0;  // registers a condition order
  virtual TickValue LastQuote(const std::string& code) = 0;  // zero when there is none
  virtual bool CodeInfo(const std::string& code, InstrumentDetailInfo& info) = 0;
  // The contract information's largest volume of one limit order (the
  // broker's instrument list); 0 when unknown.
  virtual int MaxOrderVolume(const std::string& code) = 0;
  virtual std::string ToOriginalCode(const std::string& code) = 0;
  virtual void WriteLog(const std::string& line) = 0;  // appended to the default log file
};

// The data server's latest tick of a code. Blocks until the reply (up to
// the HTTP time-outs): the windows call it off the window thread.
class LatestTickPort {
 public:
  virtual ~LatestTickPort() = default;
  virtual std::optional<QuoteRecord> LatestTick(const std::string& code) = 0;
};

// The clock of the log line: the time text and the thread number.
class OrderClockPort {
 public:
  virtual ~OrderClockPort() = default;
  virtual std::string NowText() = 0;  // Time_NowToString(6)
  virtual int ThreadId() = 0;
};

// The direction's name in the log: 1 "开空", 2 "平空", 3 "开多", 4 "平多",
// 5 "警告线", any other "无信号".
std::string OrderRoute_DirectionName(int direction);

class OrderRoute {
 public:
  struct Result {
    bool accepted = false;
    std::string message;        // the text to show ("" when none)
    bool refreshLists = false;  // message 15001 with wParam 6 to the main window
  };
  OrderRoute(OrderTradePort& trade, OrderClockPort& clock) : m_trade(trade), m_clock(clock) {}

  // The refusal of the run status in the broker account, "" when orders
  // may go: 2 "已禁止开仓，请和管理员联系", 3 "已禁止交易，请和管理员联系";
  // closing orders too. Other environments pass.
  std::string RunStatusRefusal();
  // The plain order: the guard, one log line, TradeOrder; a refusal shows
  // the trading core's reason; an accepted order of a condition kind
  // (conditionType not 14) asks for the lists' refresh. Window thread.
  Result _TradeOrder(TradeVar& tv);
  // A condition order (a window's kind 0 to 8): the same guard, then
  // TradeConditionOrder, whose result is not looked at. The guard's
  // refusal, or "" when the order went to the trading core. Window thread.
  std::string _TradeConditionOrder(TradeVar& tv);

 private:
  OrderTradePort& m_trade;
  OrderClockPort& m_clock;
};

// The order panel's inputs at a click of the buy (side 1) or sell (2) button.
struct PanelInputs {
  ContractPair contract;
  std::string volumeText;
  std::string slippageText;
  bool open = true;
  bool close = false;
  int volumeMode = 1;
  std::string amountText;
  bool hedge = false;
  bool limitEnabled = false;
  std::string limitText;
  int comboSelection = 0;  // the kind combo's selection (OrderKinds::kNoSelection: none)
  // The day's limit prices of the contract's quote; 0 when unknown.
  double upperLimit = 0;
  double lowerLimit = 0;
};

// The counter price of a side: the ask (side 1) or the bid of the cache's
// latest quote; `withoutPrice` when that is zero, and then the data
// server's last answer (`serverQuote`, level 1) when there is one.
double OrderPanel_CounterPrice(const TickValue& cache, const std::optional<QuoteRecord>& serverQuote, int side,
                               bool& withoutPrice);

class PanelOrderBuilder {
 public:
  enum class Kind { Refused, Plain, Condition };
  struct Order {
    Kind kind = Kind::Refused;
    std::string refusal;  // Refused: the text to show
    std::string warning;  // Condition: shown, and the order still goes
    TradeVar tv;
  };
  // `price` the counter price of the side (OrderPanel_CounterPrice),
  // `withoutPrice` whether it did not come from the live quote, `info` the
  // contract's facts (margin rate, money per point) or null when unknown.
  static Order Build(const PanelInputs& in, int side, double price, bool withoutPrice,
                     const InstrumentDetailInfo* info);
};

// The whole click: Build, the order's limits (OrderLimits_Refusal over the
// contract's largest order volume, the inputs' limit prices and the volume
// and slippage as typed; the price checked is the limit of the limit road,
// else the counter price), then the plain road (OrderRoute::_TradeOrder) or
// the condition road (the same run-status guard, TradeConditionOrder). The
// texts to show in order; `refreshLists` as OrderRoute.
struct PanelClickResult {
  PanelOrderBuilder::Kind kind = PanelOrderBuilder::Kind::Refused;
  std::vector<std::string> messages;
  bool sent = false;
  bool refreshLists = false;
  TradeVar tv;
};
// A built order of a window on its road: a refusal shown; a plain order
// through OrderRoute::_TradeOrder; a condition order through the same guard,
// its warning shown, then OrderRoute::_TradeConditionOrder.
PanelClickResult OrderRoute_Send(OrderRoute& route, PanelOrderBuilder::Order order);
PanelClickResult OrderPanel_PlaceOrder(OrderRoute& route, OrderTradePort& trade, const PanelInputs& in, int side,
                                       double price, bool withoutPrice);
