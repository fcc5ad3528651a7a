// Recomputing a moving-average strategy over all bars of its series
// (Pm_CalPolicyAllBars): 1k, 4k and 16k one-minute bars. Each run clears the
// formula and runs it once per bar, so the cost should grow linearly: the
// 16k run should cost at most 20 times the 1k run. A run-time that rescans
// every bar on each run shows as quadratic growth (BigO below).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "foundation/log.h"
#include "marketdata/kline.h"
#include "platform/installdir.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/suite_test.h"

namespace {

class Recalc {
  // Made first and removed last: the throw-away installation the run works in.
  suitetest::TempInstallDir m_install;

 public:
  explicit Recalc(int bars) {
    std::filesystem::create_directories(m_install / "system/formula");
    std::filesystem::copy_file(MA_MODULE, m_install / "system/formula/hostma.so");
    Pm_GetPolicyIdTable().strPath = m_install / "config/policyid.dat";
    Pm_Init("main", nullptr);
    m_key = Pm_NewOwnerKey();
    m_index = Pm_CreateIndicator(m_key, "system/formula/hostma.so", HIS_DATA, "", -1);
    const std::string store = Pm_ModifyDataToPolicy(m_key, m_index, 0, "rb2410", 60, NOW_PRICE, 5000);
    for (int i = 0; i < bars; ++i) {
      TickValue bar;
      std::strncpy(bar.instrumentCode, "rb2410", sizeof bar.instrumentCode - 1);
      bar.tradeTime = 1.7e9 + 60.0 * i;
      bar.open = bar.high = bar.low = bar.close = 3500 + (i % 50);
      Kline_AppendKbar(store, bar);
    }
  }
  ~Recalc() {
    Pm_Release();
  }
  bool Ok() const { return m_index >= 0; }
  double Run() { return Pm_CalPolicyAllBars(m_key, m_index, HIS_DATA); }

 private:
  PolicyOwnerKey m_key = 0;
  int m_index = -1;
};

void BM_CalPolicyAllBars(benchmark::State& state) {
  Recalc recalc(static_cast<int>(state.range(0)));
  if (!recalc.Ok()) {
    state.SkipWithError("the moving-average module did not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(recalc.Run());
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CalPolicyAllBars)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
