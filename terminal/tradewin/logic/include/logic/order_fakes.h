// Recording fakes of the order ports for tests: the trading core keeps every
// order it is handed and answers with the set result; quotes, contract facts
// and aliases come from maps the test fills.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "logic/order_route.h"

class FakeOrderTradePort : public OrderTradePort {
 public:
  int TradeEnv() override { return env; }
  int RunStatus() override { return runStatus; }
  int TradeOrder(TradeVar& tv) override {
    orders.push_back(tv);
    if (orderResult != 14) tv.strMemo = refusalMemo;
    return orderResult;
  }
  int TradeConditionOrder(TradeVar& tv) override {
    conditions.push_back(tv);
    return 14;
  }
  TickValue LastQuote(const std::string& code) override {
    const auto it = quotes.find(code);
    return it == quotes.end() ? TickValue{} : it->second;
  }
  bool CodeInfo(const std::string& code, InstrumentDetailInfo& info) override {
    const auto it = infos.find(code);
    if (it == infos.end()) return false;
    info = it->second;
    return true;
  }
  int MaxOrderVolume(const std::string& code) override {
    const auto it = maxVolumes.find(code);
    return it == maxVolumes.end() ? 0 : it->second;
  }
  std::string ToOriginalCode(const std::string& code) override {
    const auto it = aliases.find(code);
    return it == aliases.end() ? code : it->second;
  }
  void WriteLog(const std::string& line) override { logLines.push_back(line); }

  // Sets the ask, bid and last price of a code.
  void SetQuote(const std::string& code, double ask, double bid, double last) {
    TickValue t;
    t.sellPrice = ask;
    t.buyPrice = bid;
    t.close = last;
    quotes[code] = t;
  }

  int env = 1;
  int runStatus = 1;
  int orderResult = 14;
  std::string refusalMemo;
  std::map<std::string, TickValue> quotes;
  std::map<std::string, InstrumentDetailInfo> infos;
  std::map<std::string, std::string> aliases;
  std::map<std::string, int> maxVolumes;  // the contract information's largest order volume
  std::vector<TradeVar> orders;
  std::vector<TradeVar> conditions;
  std::vector<std::string> logLines;
};

// Answers from a map; counts the questions (any thread).
class FakeLatestTickPort : public LatestTickPort {
 public:
  std::optional<QuoteRecord> LatestTick(const std::string& code) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    asked.push_back(code);
    const auto it = ticks.find(code);
    if (it == ticks.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, QuoteRecord> ticks;  // fill before the window asks
  std::vector<std::string> asked;

 private:
  std::mutex m_mutex;
};

class FakeOrderClockPort : public OrderClockPort {
 public:
  std::string NowText() override { return now; }
  int ThreadId() override { return threadId; }
  std::string now = "2026-12-27 09:30:00";
  int threadId = 77;
};
