// Local simulated matching: orders entered with SimEntrust and filled by the
// following quotes through the matching pass, with the simulated account,
// the open lots and the position book updated, on one contract. The fill
// recording that follows a pass (working orders, reversal step, fill
// records, model positions) is not measured: its fills are dropped.
//
// BM_EnterAndFill: 1,000 orders wait, one quote fills them all; opening and
// closing batches alternate so the books stay the same size. Reports orders
// per second and the p50/p99 of the pass (quote in, 1,000 fills booked).
// BM_OneFillAmongWaiting: 1,000 orders wait below the market; one more order
// enters and the next quote fills it. Reports p50/p99 of that quote's pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "marketdata/instrumentconfig.h"
#include "platform/installdir.h"
#include "marketdata/quote_record.h"
#include "testing/suite_test.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_sim.h"

namespace {

using Clock = std::chrono::steady_clock;

class Market {
  // Made first and removed last: the throw-away installation the run works in.
  suitetest::TempInstallDir m_install;

 public:
  Market() {
    if (std::getenv("LOCALMATCH_NOLOG") == nullptr) File_SetLogFilePath("system/error/formula.txt");
    m_install.write("config/InstrumentConfigSim.json",
                    "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n");
    g_pInstrumentClass->ReadInstrumentConfigSim();
    tradeEnv = ENV_REAL_SIM;
    Trade_GetPolicyTrade().ClearTradeData();
    Trade_GetTradeSim().Reset(1e12);
  }
  ~Market() {
    Trade_GetTradeSim().Reset(0);
    Trade_GetPolicyTrade().ClearTradeData();
    tradeEnv = ENV_NONE;
    g_pInstrumentClass->Clear();
    File_SetLogFilePath("");
  }
  static QuoteRecord Quote(double last, double bid, double ask, double time) {
    QuoteRecord q = quotefeed::EmptyQuote();
    std::snprintf(q.instrumentCode, sizeof q.instrumentCode, "rb2505");
    q.tradeTime = time;
    q.close = last;
    q.bidPrice[0] = bid;
    q.askPrice[0] = ask;
    return q;
  }
  static TradeVar Order(int direction, double price) {
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = direction;
    tv.vol = 1;
    tv.price = price;
    tv.dQuoteTime = 1717380000;
    return tv;
  }
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void BM_EnterAndFill(benchmark::State& state) {
  constexpr int kWaiting = 1000;
  Market market;
  TradeSimClass& sim = Trade_GetTradeSim();
  const TradeVar open = Market::Order(3, 3500);
  const TradeVar close = Market::Order(4, 3400);
  std::vector<double> passMicros;
  double time = 1717380000;
  bool opening = true;
  std::int64_t orders = 0;
  for (auto _ : state) {
    for (int i = 0; i < kWaiting; ++i) {
      TradeVar tv = opening ? open : close;
      sim.SimEntrust(tv);
    }
    time += 1;
    const QuoteRecord q = Market::Quote(3500, 3499, 3500, time);
    const auto t0 = Clock::now();
    sim.QueueTick(q);
    const int filled = sim.MatchQueuedQuotes();
    passMicros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (filled != kWaiting) {
      state.SkipWithError("not every order filled");
      break;
    }
    orders += kWaiting;
    sim.DropFills();
    opening = !opening;
    if (opening) {
      // The per-order memory of the run (acknowledgements, references) is
      // not what is measured.
      state.PauseTiming();
      Trade_GetPolicyTrade().ClearTradeData();
      sim.Reset(1e12);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(orders);
  state.counters["orders_per_s"] = benchmark::Counter(static_cast<double>(orders), benchmark::Counter::kIsRate);
  state.counters["pass_p50_us"] = Percentile(passMicros, 0.50);
  state.counters["pass_p99_us"] = Percentile(passMicros, 0.99);
}
BENCHMARK(BM_EnterAndFill)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OneFillAmongWaiting(benchmark::State& state) {
  Market market;
  TradeSimClass& sim = Trade_GetTradeSim();
  for (int i = 0; i < 1000; ++i) {
    TradeVar tv = Market::Order(3, 3000);
    sim.SimEntrust(tv);
  }
  const TradeVar order = Market::Order(3, 3500);
  std::vector<double> fillMicros;
  double time = 1717380000;
  for (auto _ : state) {
    TradeVar tv = order;
    sim.SimEntrust(tv);
    time += 1;
    const QuoteRecord q = Market::Quote(3500, 3499, 3500, time);
    const auto t0 = Clock::now();
    sim.QueueTick(q);
    const int filled = sim.MatchQueuedQuotes();
    fillMicros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (filled != 1) {
      state.SkipWithError("the order did not fill");
      break;
    }
    sim.DropFills();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["fill_p50_us"] = Percentile(fillMicros, 0.50);
  state.counters["fill_p99_us"] = Percentile(fillMicros, 0.99);
}
BENCHMARK(BM_OneFillAmongWaiting)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
