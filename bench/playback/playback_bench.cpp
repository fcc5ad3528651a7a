// History playback of a chart view at speed 0 (no delay): ticks per second
// from the tick file to the view's call-back, the replay-database inserts of
// the file included (one transaction a file), for a view holding only its
// K-line and for one that also runs a moving-average strategy on one-minute
// bars. The inserts are measured alone as well, so their share shows.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "foundation/log.h"
#include "marketdata/replaydb.h"
#include "strategyhost/host.h"
#include "strategyhost/playback.h"
#include "strategyhost/policyids.h"
#include "testing/suite_test.h"

namespace {

class Playback {
  // Made first and removed last: the throw-away installation the run works in.
  suitetest::TempInstallDir m_install;

 public:
  Playback(int ticks, bool withStrategy) {
    namespace fs = std::filesystem;
    fs::create_directories(m_install / "resource/Template");
    fs::copy_file(suitetest::BuiltSuiteDir() + "/resource/Template/reback.db",
                  m_install / "resource/Template/reback.db");
    fs::create_directories(m_install / "system/formula");
    fs::copy_file(MA_MODULE, m_install / "system/formula/hostma.so");
    fs::create_directories(m_install / "hisdata/t");
    m_file = "hisdata/t/rb2410-t-20240903.dat";
    std::ofstream out(m_install / m_file, std::ios::binary);
    for (int i = 0; i < ticks; ++i) {
      TickValue t;
      std::strncpy(t.instrumentCode, "rb2410", sizeof t.instrumentCode - 1);
      t.tradeTime = 1725325200.0 + 0.5 * i;  // 2024-09-03 09:00, two ticks a second
      t.open = t.high = t.low = t.close = 3500 + (i % 40);
      t.volume = i;
      t.buyPrice = t.close - 1;
      t.sellPrice = t.close + 1;
      t.buyVolume = t.sellVolume = 5;
      out.write(reinterpret_cast<const char*>(&t), sizeof t);
    }
    out.close();
    Pm_GetPolicyIdTable().strPath = m_install / "config/policyid.dat";
    Pm_Init("main", nullptr);
    m_view = Pm_NewOwnerKey();
    m_ok = Pm_CreateIndicator(m_view, kKlinePseudoIndicator, HIS_DATA, "K线", -1) >= 0;
    if (withStrategy) {
      const int index = Pm_CreateIndicator(m_view, "system/formula/hostma.so", HIS_DATA, "", -1);
      m_ok = m_ok && index >= 0 && !Pm_ModifyDataToPolicy(m_view, index, 0, "rb2410", 60, NOW_PRICE, 5000).empty();
    }
    const std::string file = m_file;
    Pm_SetHistorySource([file](const PolicyHistoryRequest&, std::vector<std::string>& files) { files = {file}; });
  }
  ~Playback() {
    Pm_SetHistorySource(nullptr);
    Pm_Release();
    Data_HisDbClose();
  }
  bool Ok() const { return m_ok; }
  const std::string& File() const { return m_file; }

  // One whole playback; the ticks delivered.
  int Run() {
    int delivered = 0;
    bool ended = false;
    std::mutex lock;
    std::condition_variable done;
    Pm_StartHistoryPlayback(m_view, "rb2410", "20240903", "20240903", 0,
                            [&](int kind, const TickValue*, PolicyOwnerKey) {
                              std::lock_guard guard(lock);
                              if (kind == kPlaybackTick) ++delivered;
                              if (kind == kPlaybackEnd) {
                                ended = true;
                                done.notify_all();
                              }
                            },
                            0);
    {
      std::unique_lock guard(lock);
      done.wait(guard, [&] { return ended; });
    }
    Pm_StopPlayback(m_view);
    return delivered;
  }

 private:
  std::string m_file;
  PolicyOwnerKey m_view = 0;
  bool m_ok = false;
};

void RunPlayback(benchmark::State& state, bool withStrategy) {
  const int ticks = static_cast<int>(state.range(0));
  Playback playback(ticks, withStrategy);
  if (!playback.Ok()) {
    state.SkipWithError("the view could not be set up");
    return;
  }
  for (auto _ : state) {
    if (playback.Run() != ticks) {
      state.SkipWithError("the playback did not deliver every tick");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * ticks);
}

void BM_PlaybackKlineView(benchmark::State& state) { RunPlayback(state, false); }
void BM_PlaybackStrategyView(benchmark::State& state) { RunPlayback(state, true); }
BENCHMARK(BM_PlaybackKlineView)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaybackStrategyView)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The replay inserts of one file alone.
void BM_ReplayInsertsOfOneFile(benchmark::State& state) {
  const int ticks = static_cast<int>(state.range(0));
  Playback playback(ticks, false);
  if (!Data_HisDbInit("")) {
    state.SkipWithError("no replay database");
    return;
  }
  for (auto _ : state) {
    if (!Data_SaveTvToHisDbInit("rb2410", "20240903", "20240903") || !Data_SaveOneFileToDb(playback.File())) {
      state.SkipWithError("the file was not stored");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * ticks);
}
BENCHMARK(BM_ReplayInsertsOfOneFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
