#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "marketdata/quote_record.h"
#include "road_log.h"

// The demo's trading road: simfront, the simulated broker front, takes its
// quotes from the demo's MQTT broker; the trading core logs the broker account
// in over CTP (the real account) and runs a model of a listed strategy on
// one-minute bars of the quotes the quote adapter receives, through the data
// step as the terminal's data thread hands them on.
//
// simfront runs on a free loopback port with a data folder of the road's own:
// the account demo/demo without earlier positions, rb2505 without price
// limits (the sample week's prices leave the shipped band). The trading core
// starts with Trade_Init, the demo user's trade database made afresh, and
// logs in over the CTP gateway, whose way in and out the road watches
// (orders, fills, cancels, refusals). The model's order prices get 5 ticks
// added, so that an order still meets the market when it reaches the front.
// The formula run-time's order traces go to standard error (while
// SUITE_DEBUG_TRACE is set).
//
// The replay is fast: a close signal that comes before the opening fill was
// booked is skipped (the model holds nothing yet), so the lots held at the
// end vary from run to run; they always agree between the fills, the
// position lines, simfront and the model's row, which the demo's test checks.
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
  // are cancelled), then until the message thread has put every fill (by
  // trade number) into the strategy's records, after the model's position
  // and row (the model's lots alone can match the fills while an open and a
  // close are still queued); asks simfront straight through the gateway for
  // its position and account (the core's paced queries may still be queued);
  // then prints the orders and fills, the position lines, simfront's
  // position and account and the model's ModalOption row read back from
  // tradeData.db. The outcome's figures: orders, fills and simfront's
  // balance; not ok, with the first reason, when no fill came back, the model
  // does not follow its fills, or a step did not finish.
  RoadOutcome Finish(std::size_t quotes);

 private:
  struct State;
  std::unique_ptr<State> m;
};
