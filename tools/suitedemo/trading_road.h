#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "marketdata/quote_record.h"

// The demo's trading road: simfront, the simulated broker front, takes its
// quotes from the demo's MQTT broker; the trading core logs the broker account
// in over CTP (the real account) and runs a model of a listed strategy on
// one-minute bars of the quotes the quote adapter receives, through the data
// step as the terminal's data thread hands them on.
class TradingRoad {
 public:
  TradingRoad();
  ~TradingRoad();
  TradingRoad(const TradingRoad&) = delete;
  TradingRoad& operator=(const TradingRoad&) = delete;

  // The contract the model trades.
  static const char* Code();

  // Starts simfront on the broker, logs in and starts a model of the listed
  // strategy `strategy` with the parameter values `params` ("5/20/1", "" for
  // the module's own). False, said why, when a step failed.
  bool Start(const std::string& mqttHost, int mqttPort, const std::string& strategy, const std::string& params);
  // A quote from the quote adapter; the data step runs on the road's own
  // thread, so the adapter's thread never waits for it.
  void OnQuote(const QuoteRecord& quote);
  // After the replay: waits until the model has run on all `quotes` quotes
  // of its contract and every order has come to an end (orders still working
  // are cancelled), then prints the orders and fills, the position lines,
  // simfront's position and account and the model's row read back from the
  // trade database. False when no fill came back or a step did not finish.
  bool Finish(std::size_t quotes);

 private:
  struct State;
  std::unique_ptr<State> m;
};
