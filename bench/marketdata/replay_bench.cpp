// The replay tick database: saving a day of ticks (one transaction, one
// prepared insert, the trade-time index) and seeking a trade time in a
// series of a million rows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/log.h"
#include "marketdata/replaydb.h"
#include "platform/installdir.h"

namespace {

namespace fs = std::filesystem;

// A folder with the template database and a tick file of `count` ticks.
struct ReplayFixture {
  explicit ReplayFixture(int count) {
    std::string tmpl = (fs::temp_directory_path() / "replaybench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    plat::SetProgramDirOverride(dir);
    fs::create_directories(dir + "/resource/Template");
    fs::create_directories(dir + "/hisdata/t");
    fs::copy_file(REBACK_TEMPLATE, dir + "/resource/Template/reback.db");
    std::ofstream out(dir + "/hisdata/t/" + file.substr(file.rfind('/') + 1), std::ios::binary);
    for (int i = 0; i < count; ++i) {
      TickValue t{};
      std::strcpy(t.instrumentCode, "rb2505");
      t.tradeTime = 1741050000 + i * 0.5;
      t.open = t.high = t.low = t.close = 3500 + (i % 97);
      t.volume = i;
      t.interest = 100000;
      t.buyPrice = t.close - 1;
      t.sellPrice = t.close + 1;
      out.write(reinterpret_cast<const char*>(&t), sizeof t);
    }
  }
  ~ReplayFixture() {
    Data_HisDbClose();
    fs::remove_all(dir);
  }
  std::string dir;
  std::string file = "hisdata/t/rb2505-t-20250304.dat";
};

void BM_SaveTicks(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ReplayFixture f(count);
  if (!Data_HisDbInit("")) state.SkipWithError("no database");
  for (auto _ : state) {
    state.PauseTiming();  // emptying the previous pass's rows is not the save
    Data_SaveTvToHisDbInit("rb2505", "20250304", "20250304");
    state.ResumeTiming();
    if (!Data_SaveOneFileToDb(f.file)) state.SkipWithError("save failed");
  }
  state.counters["ticks_per_s"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SaveTicks)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SeekTradeTime(benchmark::State& state) {
  const int count = 1000000;
  ReplayFixture f(count);
  if (!Data_HisDbInit("") || !Data_SaveTvToHisDbInit("rb2505", "20250304", "20250304") ||
      !Data_SaveOneFileToDb(f.file))
    state.SkipWithError("no series");
  unsigned step = 0;
  for (auto _ : state) {
    // Alternately an exact time and a time between two rows.
    const double t = 1741050000 + (step * 7919 % count) * 0.5 + (step % 2 ? 0.25 : 0);
    ++step;
    benchmark::DoNotOptimize(Data_ReadIndexFromTradeTimeFromDb(t));
  }
}
BENCHMARK(BM_SeekTradeTime)->Unit(benchmark::kMicrosecond);

}  // namespace
