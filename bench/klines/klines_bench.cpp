// Bar building: ticks per second through one builder, through builders of
// every standard period at once, and the cost of one live quote as the number
// of live K-line stores grows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/install.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "platform/installdir.h"
#include "marketdata/quote_record.h"
#include "marketdata/tickregistry.h"

namespace {

const char* kRules = R"json({"d": {"SHFE": {"rb_20120101_20300101": {"rule": [1, 0, 4, 4,
    -1, 2100, -1, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500]}}}})json";

std::time_t g_now = 0;

// One trading day (Tuesday 2025-03-11 with Monday's night session) of ticks,
// one a second; the clock follows the ticks, so later days are ahead of it.
struct Fixture {
  Fixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "klbench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    plat::SetProgramDirOverride(dir);
    File_Init(&File_TerminalDataFiles());
    // rb2505's trading period, so that past days count as trading days.
    std::filesystem::create_directories(dir + "/update/code");
    std::ofstream(dir + "/update/code/rb2505.json")
        << R"({"alldata":[{"prefix":"rb2505","data":[{"hy":"rb2505","starttime":)" << Time_MakeLocal(2024, 1, 2)
        << R"(,"endtime":)" << Time_MakeLocal(2026, 12, 31) << "}]}]}";
    TradingTimeRule_SetRules(*TradingTimeRule_Parse(kRules));
    Md_SetClock([] { return g_now; });
    double volume = 0, price = 3500;
    const std::pair<std::int64_t, std::int64_t> sessions[] = {
        {Time_MakeLocal(2025, 3, 10, 21, 0), Time_MakeLocal(2025, 3, 10, 23, 0)},
        {Time_MakeLocal(2025, 3, 11, 9, 0), Time_MakeLocal(2025, 3, 11, 10, 15)},
        {Time_MakeLocal(2025, 3, 11, 10, 30), Time_MakeLocal(2025, 3, 11, 11, 30)},
        {Time_MakeLocal(2025, 3, 11, 13, 30), Time_MakeLocal(2025, 3, 11, 15, 0)}};
    unsigned seed = 7;
    for (auto [from, to] : sessions)
      for (std::int64_t t = from; t <= to; ++t) {
        seed = seed * 1103515245u + 12345u;
        price += static_cast<int>((seed >> 16) % 5) - 2;
        volume += 1 + (seed >> 20) % 9;
        QuoteRecord q = quotefeed::EmptyQuote();
        std::strcpy(q.instrumentCode, "rb2505");
        q.tradeTime = static_cast<double>(t);
        q.close = price;
        q.volume = volume;
        q.bidPrice[0] = price - 1;
        q.askPrice[0] = price + 1;
        quotes.push_back(q);
        Data_QuoteToTick(q, ticks.emplace_back());
      }
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  std::vector<QuoteRecord> quotes;
  std::vector<TickValue> ticks;
};

Fixture& Setup() {
  static Fixture fixture;
  return fixture;
}

void BM_TicksOnePeriod(benchmark::State& state) {
  auto& f = Setup();
  const int period = static_cast<int>(state.range(0));
  size_t bars = 0;
  for (auto _ : state) {
    KLine k("rb2505", period, NOW_PRICE, 0);
    for (const TickValue& t : f.ticks) {
      TickValue copy = t;
      g_now = static_cast<std::time_t>(t.tradeTime);
      k.add_tick(copy);
    }
    bars = k.m_vecKBar.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.ticks.size()));
  state.counters["bars"] = static_cast<double>(bars);
}
BENCHMARK(BM_TicksOnePeriod)->Arg(1)->Arg(5)->Arg(60)->Arg(300)->Arg(3600)->Arg(86400)->Unit(benchmark::kMillisecond);

void BM_TicksAllStandardPeriods(benchmark::State& state) {
  auto& f = Setup();
  const int periods[] = {5, 60, 300, 900, 1800, 3600, 86400, 432000, 2592000, 7776000, 25920000};
  for (auto _ : state) {
    std::vector<KLine> builders;
    for (int p : periods) builders.emplace_back("rb2505", p, NOW_PRICE, 0);
    for (const TickValue& t : f.ticks) {
      g_now = static_cast<std::time_t>(t.tradeTime);
      for (KLine& k : builders) {
        TickValue copy = t;
        k.add_tick(copy);
      }
    }
    benchmark::DoNotOptimize(builders.front().m_vecKBar.data());
    // Every period has its bars (a month, quarter or year builder that
    // found no bar would also rebuild its table on every tick).
    size_t empty = 0;
    for (const KLine& k : builders) empty += k.m_vecKBar.empty() ? 1 : 0;
    state.counters["periods_without_bars"] = static_cast<double>(empty);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.ticks.size()));
}
BENCHMARK(BM_TicksAllStandardPeriods)->Unit(benchmark::kMillisecond);

// One quote offered to N live stores: a tenth of them on the quote's contract,
// the others on other contracts (they ignore it).
void BM_QuoteThroughLiveStores(benchmark::State& state) {
  auto& f = Setup();
  const int n = static_cast<int>(state.range(0));
  Kline_Init();
  for (int i = 0; i < n; ++i)
    Kline_AddKLine(i % 10 == 0 ? "rb2505" : "cu" + std::to_string(2501 + i), 60, NOW_PRICE, REAL_DATA, 0, i);
  size_t at = 0;
  for (auto _ : state) {
    const QuoteRecord& q = f.quotes[at];
    g_now = static_cast<std::time_t>(q.tradeTime);
    Kline_AddData(q);
    if (++at == f.quotes.size()) {
      state.PauseTiming();
      at = 0;
      Kline_Release();
      Kline_Init();
      TradingTimeRule_SetRules(*TradingTimeRule_Parse(kRules));
      for (int i = 0; i < n; ++i)
        Kline_AddKLine(i % 10 == 0 ? "rb2505" : "cu" + std::to_string(2501 + i), 60, NOW_PRICE, REAL_DATA, 0, i);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  Kline_Release();
  TradingTimeRule_SetRules(*TradingTimeRule_Parse(kRules));
}
BENCHMARK(BM_QuoteThroughLiveStores)->Arg(1)->Arg(10)->Arg(100);

// Period conversion of a bar file: 40,000 one-minute bars (about 116 trading
// days) into five-minute bars through the bar builder.
void BM_ConvertBarFile(benchmark::State& state) {
  auto& f = Setup();
  KLine minute("rb2505", 60, NOW_PRICE, 0);
  std::vector<TickValue> bars;
  // The fixture's day repeated with its times moved by whole weeks keeps the sessions valid.
  {
    std::vector<TickValue> day;
    for (const TickValue& t : f.ticks) {
      TickValue copy = t;
      g_now = static_cast<std::time_t>(t.tradeTime);
      minute.add_tick(copy);
    }
    day = minute.m_vecKBar;
    for (int week = 0; bars.size() < 40000; ++week)
      for (TickValue b : day) {
        b.tradeTime += 7.0 * 86400 * week;
        bars.push_back(b);
      }
    bars.resize(40000);
  }
  g_now = static_cast<std::time_t>(bars.back().tradeTime);
  const std::string source = f.dir + "/minute.dat", target = f.dir + "/five.dat";
  Kline_WriteBarFile(source, bars);
  for (auto _ : state) benchmark::DoNotOptimize(Kline_CreatKbarData("rb2505", 300, source, target));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * bars.size()));
}
BENCHMARK(BM_ConvertBarFile)->Unit(benchmark::kMillisecond);

}  // namespace
