// The terminal's order ports: the trading core (order entry, condition
// orders, the quote cache, the run status), the data server's latest tick
// and the clock of the log line.
#pragma once

#include <memory>

#include "logic/order_route.h"

class LiveOrderTradePort : public OrderTradePort {
 public:
  int TradeEnv() override;
  int RunStatus() override;
  int TradeOrder(TradeVar& tv) override;
  int TradeConditionOrder(TradeVar& tv) override;
  TickValue LastQuote(const std::string& code) override;
  bool CodeInfo(const std::string& code, InstrumentDetailInfo& info) override;
  int MaxOrderVolume(const std::string& code) override;
  std::string ToOriginalCode(const std::string& code) override;
  void WriteLog(const std::string& line) override;
};

// Data_GetLastestTickData for one code; blocks (call it off the window thread).
class LiveLatestTickPort : public LatestTickPort {
 public:
  std::optional<QuoteRecord> LatestTick(const std::string& code) override;
};

class LiveOrderClockPort : public OrderClockPort {
 public:
  std::string NowText() override;
  int ThreadId() override;
};
