// Market-data hot paths: the bar time table built once per trading day and
// bar store (1-second bars cut the most slots), the contract record lookup
// asked on every order and chart, and the alias fan-out run on every quote.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "marketdata/quotelist.h"
#include "marketdata/tradingtime.h"
#include "marketdata/quote_record.h"
#include "platform/installdir.h"

namespace {

const char* kRules = R"json({"d": {"SHFE": {"rb_20120101_20300101": {"rule": [1, 0, 4, 4,
    -1, 2100, -1, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500]}}}})json";

// One throw-away installation folder with a small contract file, loaded once.
struct Fixture {
  Fixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mdbench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    plat::SetProgramDirOverride(dir);
    std::filesystem::create_directories(dir + "/update");
    std::ofstream(dir + "/update/Instrument.json") << R"json({"SHFE": {"name": "上海商品", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "CL": "rbCL(rb2510)",
               "valid_instrument": ["rb2505", "rb2510", "rb2601"], "minchange": "1", "unitworth": "10"},
        "cu": {"othername": "沪铜", "ZL": "cu2505", "valid_instrument": ["cu2505", "cu2506"]},
        "al": {"othername": "沪铝", "ZL": "al2505", "valid_instrument": ["al2505", "al2506"]}}}})json";
    File_Init(&File_TerminalDataFiles());
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    CFuturesInstrumentInfo::SetGoodsReady(true);
    TradingTimeRule_SetRules(*TradingTimeRule_Parse(kRules));
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

Fixture& Setup() {
  static Fixture fixture;
  return fixture;
}

void BM_BarTable(benchmark::State& state) {
  Setup();
  const auto [unit, count] = TradingTime_UnitForPeriod(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BarTimeTable table;
    TradingTime_BuildBarTable("SHFE", "rb2505", "20250311", unit, count, table);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_BarTable)->Arg(1)->Arg(60)->Arg(300)->Arg(600)->Arg(3600)->Arg(86400);

void BM_GetCodeInfoCached(benchmark::State& state) {
  Setup();
  InstrumentDetailInfo info;
  CFuturesInstrumentInfo::GetCodeInfo("rb2505", info);
  for (auto _ : state) {
    CFuturesInstrumentInfo::GetCodeInfo("rb2505", info);
    benchmark::DoNotOptimize(info);
  }
}
BENCHMARK(BM_GetCodeInfoCached)->ThreadRange(1, 8);

QuoteRecord Quote(const char* code) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::strncpy(q.instrumentCode, code, sizeof q.instrumentCode - 1);
  std::strncpy(q.exchangeCode, "SHFE", sizeof q.exchangeCode - 1);
  return q;
}

// A contract with aliases (answered from the stored list) and one without
// (its exchange's lists are searched again on every quote).
void BM_AliasFanOut(benchmark::State& state) {
  Setup();
  const QuoteRecord quote = Quote(state.range(0) ? "rb2505" : "cu2506");
  std::vector<QuoteRecord> out;
  for (auto _ : state) {
    CFuturesInstrumentInfo::MakeAliasQuotes(quote, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_AliasFanOut)->Arg(1)->Arg(0);

}  // namespace
