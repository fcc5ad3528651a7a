// The back-test figures of one evaluation: the report statistics (preview
// summary, report record texts, optimiser statistics), the booked report
// record and the probability analysis, over 250,000 bars. The trade list
// starts with 1,000 long openings that are never closed, followed by short
// round trips: a close that walked past every stale opening would make the
// cost per trade grow with the list.
#include <benchmark/benchmark.h>

#include <vector>

#include "reports/evaluation_report.h"
#include "reports/policy_report.h"
#include "reports/preview_summary.h"
#include "reports/probability.h"
#include "reports/run_statistics.h"

namespace {

constexpr int kBars = 250000;
constexpr int kStaleOpens = 1000;
constexpr std::int64_t kStart = 1735693200;  // a Monday morning, 2025

ContractFactsTable Facts() {
  ContractFactsTable facts;
  facts.Add("rb2505", {10, 0, 1, 0.1}, {2, 0, 0, 0.0001});
  return facts;
}

std::vector<TickValue> Bars() {
  std::vector<TickValue> bars(kBars);
  for (int i = 0; i < kBars; ++i) {
    bars[i].tradeTime = static_cast<double>(kStart + 60LL * i);
    bars[i].close = 3500 + (i * 7919 % 200) - 100;
  }
  return bars;
}

std::vector<TradeType> Trades(int n, const std::vector<TickValue>& bars) {
  std::vector<TradeType> trades(n);
  for (int i = 0; i < n; ++i) {
    TradeType& t = trades[i];
    const TickValue& bar = bars[static_cast<std::size_t>(i) * kBars / n];
    t.strCode = "rb2505";
    t.tradeTime = bar.tradeTime;
    t.price = bar.close;
    t.vol = 1 + i % 3;
    if (i < kStaleOpens) {
      t.direction = LONG_BUY;
    } else {
      // Short round trips: open, then close the same lots.
      const bool open = (i - kStaleOpens) % 2 == 0;
      t.direction = open ? SHORT_BUY : SHORT_SELL;
      if (!open) t.vol = trades[i - 1].vol;
    }
  }
  return trades;
}

void BM_ReportStatistics(benchmark::State& state) {
  const ContractFactsTable facts = Facts();
  const std::vector<TickValue> bars = Bars();
  const std::vector<TradeType> trades = Trades(static_cast<int>(state.range(0)), bars);
  const EvaluationRunInfo run{1000000, kStart, kStart + 60LL * kBars, "bench", "rb2505", 1, 60};
  for (auto _ : state) {
    std::vector<TradeType> kept = trades;
    benchmark::DoNotOptimize(CalEvaluationResult(kept, run, facts));
    PolicyReportInput in;
    in.capital = 1000000;
    in.start = run.testStart;
    in.end = run.testEnd;
    PolicyReportResult report;
    benchmark::DoNotOptimize(CalPolicyReport(kept, in, facts, report));
    const RunContext context{1000000, run.testStart, run.testEnd, "bench", "rb2505", "1 分钟"};
    benchmark::DoNotOptimize(CalRunStatistics(trades, "1", context, facts, 1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReportRecord(benchmark::State& state) {
  const ContractFactsTable facts = Facts();
  const std::vector<TickValue> bars = Bars();
  std::vector<TradeType> trades = Trades(static_cast<int>(state.range(0)), bars);
  const EvaluationRunInfo run{1000000, kStart, kStart + 60LL * kBars, "bench", "rb2505", 1, 60};
  CalEvaluationResult(trades, run, facts);  // the commissions the record books
  const auto contracts = ReportContractMap("rb2505", facts);
  for (auto _ : state) {
    EvaluationReport report;
    report.Run({"bench", "", "", ""}, bars, trades, contracts);
    benchmark::DoNotOptimize(report.Record().closedTrades.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ProbabilityAnalysis(benchmark::State& state) {
  const std::vector<TickValue> bars = Bars();
  const std::vector<TradeType> trades = Trades(static_cast<int>(state.range(0)), bars);
  InstrumentDetailInfo instrument;
  instrument.dMinChange = 1;
  for (auto _ : state) {
    ProbabilityAnalysis analysis;
    analysis.Run(bars, trades, instrument);
    benchmark::DoNotOptimize(analysis.Bins(LONG_BUY).size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ReportStatistics)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportRecord)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbabilityAnalysis)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
