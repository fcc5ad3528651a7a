// The replay window's trade report and list builders:
//   BM_ReportRefresh/n  the trade report's refresh (timer 1504 on 交易报告)
//                       after each new fill with n fills taken already: the
//                       new fill paired and the 26 texts made; us a refresh
//                       beside pairing all n fills from scratch
//                       (`from_scratch_us`), their ratio `scratch_x`
//   BM_ListBuilders     the upper list's 委托单 table of 2,000 orders and the
//                       lower list's 成交记录 table of 2,000 fills, with their
//                       column widths: ms for both
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "tickreel/logic/replay_lists.h"
#include "tickreel/logic/replay_trade_report.h"

namespace {

ReplayReportContracts Contracts() {
  ReplayReportContracts c;
  c.margin = [](const std::string&, double price, int lots) { return price * lots; };
  c.valueByUnit = [](const std::string&, double value) { return value * 10; };
  return c;
}

// `n` fills newest first: opens and closes of two contracts, a second apart.
std::vector<TradeFillRecord> Fills(int n) {
  std::vector<TradeFillRecord> oldest;
  oldest.reserve(n);
  for (int i = 0; i < n; ++i) {
    TradeFillRecord f;
    f.strCode = i % 4 < 2 ? "rb2505" : "cu2505";
    f.nDirection = (i % 2 == 0) ? (i % 8 < 4 ? 3 : 1) : (i % 8 < 4 ? 4 : 2);
    f.nTradedVol = 1 + i % 3;
    f.price = std::to_string(3500 + (i * 7919) % 200);
    const int s = i;
    f.strTime = Str_Format("2025-03-%02d %02d:%02d:%02d", 3 + s / 86400 % 5, s / 3600 % 24, s / 60 % 60, s % 60);
    f.dCommision = "1.5";
    f.strTradeNo = std::to_string(i);
    oldest.push_back(std::move(f));
  }
  return {oldest.rbegin(), oldest.rend()};
}

double MicrosOf(const std::function<void()>& work, int rounds) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) work();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

void BM_ReportRefresh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int extra = 20000;
  const std::vector<TradeFillRecord> all = Fills(n + extra);  // the newest `extra` come during the run
  const std::span<const TradeFillRecord> list(all);
  ReplayTradeReport report(Contracts());
  report.Reset(1000000);
  std::size_t have = n;
  report.Update(list.subspan(all.size() - have));
  std::size_t texts = 0;
  double spent = 0;  // us in the refreshes
  for (auto _ : state) {
    if (have == all.size()) {
      state.PauseTiming();
      report.Reset(1000000);
      have = n;
      report.Update(list.subspan(all.size() - have));
      state.ResumeTiming();
    }
    ++have;
    const auto t0 = std::chrono::steady_clock::now();
    report.Update(list.subspan(all.size() - have));
    texts += report.Texts("2025-03-03", "2025-03-07").size();
    spent += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(texts);
  const double scratch = MicrosOf(
      [&] {
        ReplayTradeReport fresh(Contracts());
        fresh.Reset(1000000);
        fresh.Update(list.subspan(all.size() - n));
        benchmark::DoNotOptimize(fresh.Texts("2025-03-03", "2025-03-07"));
      },
      n >= 100000 ? 3 : 20);
  const double perRefresh = state.iterations() > 0 ? spent / static_cast<double>(state.iterations()) : 0;
  state.counters["refresh_us"] = perRefresh;
  state.counters["from_scratch_us"] = scratch;
  state.counters["scratch_x"] = perRefresh > 0 ? scratch / perRefresh : 0;
}
BENCHMARK(BM_ReportRefresh)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ListBuilders(benchmark::State& state) {
  std::vector<EntrustRowInfo> orders;
  for (int i = 0; i < 2000; ++i) {
    EntrustRowInfo e;
    e.strCode = i % 2 ? "rb2505" : "cu2505";
    e.strCodeName = i % 2 ? "螺纹钢2505" : "沪铜2505";
    e.strDirect = i % 3 ? "买" : "卖";
    e.strOpenClose = "开仓";
    e.strPrice = std::to_string(3500 + i % 100);
    e.strVolume = "1";
    e.strValidity = "当日有效";
    e.strStatus = "未成交";
    e.strOrderSysID = std::to_string(100000 + i);
    e.strDate = "09:30:00";
    e.orderRef = i;
    orders.push_back(e);
  }
  NoteRowTable trades = {{"序号", "合约", "名称", "方向", "价格", "手数", "手续费", "成交时间", "条件"}};
  for (int i = 0; i < 2000; ++i)
    trades.push_back({std::to_string(i + 1), "rb2505", "螺纹钢2505", i % 2 ? "买" : "卖", "3500.00", "1", "1.50",
                      "2025-03-03 09:30:00", ""});
  NoteListSources sources;
  sources.entrusts = [&](std::vector<EntrustRowInfo>& out) {
    out = orders;
    return static_cast<int>(out.size());
  };
  sources.trades = [&](NoteRowTable& out) {
    out = trades;
    return static_cast<int>(out.size());
  };
  // 12 pixels a character beyond ASCII, 6 an ASCII one (a font's metrics stand-in).
  auto width = [](const std::string& text) {
    int w = 0;
    for (char16_t c : Str_MultiByteToWide(text, 65001)) w += c < 0x80 ? 6 : 12;
    return w;
  };
  const bool widths = state.range(0) != 0;
  std::size_t cells = 0;
  ReplayTable lower;
  for (auto _ : state) {
    const ReplayUpperTable upper = Replay_UpperTable(kReplayTabEntrust, sources);
    Replay_LowerTable(kReplayTabTrade, sources, lower);
    cells += upper.rows.size() + lower.size();
    if (!widths) continue;
    cells += Replay_ColumnWidths(upper.rows, width).size();
    cells += Replay_ColumnWidths(lower, width).size();
  }
  benchmark::DoNotOptimize(cells);
}
// 0: the tables alone; 1: with their column widths.
BENCHMARK(BM_ListBuilders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
