// The condition thread's tick step: one quote tested against every waiting
// condition order of its contract, none of which fires (the usual case: the
// market is between the levels). Orders are one-way limits, two-way profit
// and loss orders and ladders in turn; the ladders' stops do not move.
//
// BM_TickAgainstWaiting/N: N orders wait on the quote's contract.
// BM_TickOtherContract/N: N orders wait on another contract (the quote only
// looks them over).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/log.h"
#include "marketdata/instrumentconfig.h"
#include "platform/installdir.h"
#include "marketdata/quote_record.h"
#include "testing/suite_test.h"
#include "trading/condition.h"
#include "trading/trade_env.h"

namespace {

class Conditions {
  // Made first and removed last: the throw-away installation the run works in.
  suitetest::TempInstallDir m_install;

 public:
  explicit Conditions(int count) {
    m_install.write("config/InstrumentConfigSim.json",
                    "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n");
    g_pInstrumentClass->ReadInstrumentConfigSim();
    // The simulated account: nothing is written to the condition file.
    tradeEnv = ENV_REAL_SIM;
    for (int i = 0; i < count; ++i) {
      TradeVar tv;
      tv.strCode = "rb2505";
      tv.vol = 1;
      tv.price = 3500;
      tv.drawOrderType = 0;
      switch (i % 3) {
        case 0:
          tv.conditionType = Oneway_Limit_Kaiping;
          tv.tradeDirection = 3;
          tv.dVar1 = 3520;
          break;
        case 1:
          tv.conditionType = Twoway_Limit_Profit;
          tv.tradeDirection = 4;
          tv.dVar1 = 3600;
          tv.dVar2 = 3400;
          break;
        default:
          tv.conditionType = Rundle_Auto_Profit;
          tv.tradeDirection = 4;
          tv.dVar1 = 3600;
          tv.dVar2 = tv.dVar3 = 3480;
          tv.dVar4 = 50;
          break;
      }
      Trade_GetConditions().AddCondition(tv);
    }
  }
  ~Conditions() {
    Trade_GetConditions().DelAllCondition(false);
    tradeEnv = ENV_NONE;
    g_pInstrumentClass->Clear();
  }
};

QuoteRecord Quote(const char* code, double last) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::snprintf(q.instrumentCode, sizeof q.instrumentCode, "%s", code);
  q.tradeTime = 1717380000;
  q.close = last;
  q.bidPrice[0] = last - 1;
  q.askPrice[0] = last + 1;
  return q;
}

void BM_TickAgainstWaiting(benchmark::State& state) {
  Conditions conditions(static_cast<int>(state.range(0)));
  const QuoteRecord q = Quote("rb2505", 3510);
  for (auto _ : state) benchmark::DoNotOptimize(Trade_GetConditions().HandleTick(q));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickAgainstWaiting)->Arg(1)->Arg(100)->Arg(1000);

void BM_TickOtherContract(benchmark::State& state) {
  Conditions conditions(static_cast<int>(state.range(0)));
  const QuoteRecord q = Quote("m2509", 3010);
  for (auto _ : state) benchmark::DoNotOptimize(Trade_GetConditions().HandleTick(q));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickOtherContract)->Arg(1)->Arg(100)->Arg(1000);

}  // namespace
