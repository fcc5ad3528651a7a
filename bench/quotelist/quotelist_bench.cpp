// The quote list's hot paths beside plain loops doing the same work:
//   BM_RepaintUnderQuotes  500 contracts, a worker sending 50 quotes a second
//                          each through UpdateQuote while the view refreshes
//                          its rows on screen and paints offscreen; p99 of a
//                          repaint beside the p99 of the same repaint without quotes
//   BM_ShowGroup/N         filling a list with an exchange group of N contracts;
//                          ns a contract beside a plain vector + hash set fill
//   BM_QuotePass/N         one list-data pass of N quotes into N rows; ns a quote
//                          beside copying the quotes into a plain vector by index
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_set>

#include "quotelist/market_groups.h"
#include "quotelist/quotation_list_ctrl.h"
#include "quotelist/quote_list_model.h"
#include "quotelist/quote_scheme.h"

namespace {

class BenchSource : public QuoteContractSource {
 public:
  void GetCodeInfo(const std::string& code, InstrumentDetailInfo& info) const override {
    info.strInstrumentNameCh = "合约" + code;
    info.nReserveNum = 1;
  }
  bool IsMainContract(const std::string&) const override { return false; }
  std::vector<HqExchangeGroup> GetHqListData() const override { return {}; }
};

const BenchSource& Source() {
  static const BenchSource source;
  return source;
}

std::vector<std::string> CodesOf(int n) {
  std::vector<std::string> codes;
  for (int i = 0; i < n; ++i) codes.push_back("c" + std::to_string(1000 + i));
  return codes;
}

// An exchange of n contracts in products of 10, each product with a main entry.
std::vector<HqExchangeGroup> Exchange(int n) {
  HqExchangeGroup market{"上海商品", "SHFE", {}};
  const std::vector<std::string> codes = CodesOf(n);
  for (int i = 0; i < n; i += 10) {
    HqProductGroup p;
    p.productCode = "p" + std::to_string(i);
    p.mainRows.push_back({0, {"", "", "", codes[i], "", ""}, "", p.productCode + "ZL"});
    for (int j = i; j < std::min(n, i + 10); ++j) p.rows.push_back({"", "", "", codes[j], "", ""});
    market.products.push_back(std::move(p));
  }
  return {market};
}

QuoteRecord QuoteOf(const std::string& code, double price) {
  QuoteRecord q{};
  code.copy(q.instrumentCode, sizeof q.instrumentCode - 1);
  q.close = price;
  q.preSettlement = 3500;
  q.volume = price * 10;
  return q;
}

QApplication& App() {
  static int argc = 1;
  static char name[] = "quotelist";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

double P99(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// Refreshes and paints the list `repaints` times; the time of each in ms.
std::vector<double> Repaints(CQRXQuotationListCtrl& list, QImage& image, int repaints) {
  std::vector<double> ms;
  for (int i = 0; i < repaints; ++i) {
    const auto start = std::chrono::steady_clock::now();
    list.RefreshVisibleRows();
    QPainter painter(&image);
    list.render(&painter);
    painter.end();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return ms;
}

void BM_RepaintUnderQuotes(benchmark::State& state) {
  App();
  QuoteSchemeColors::Set({0, 0x2020A0, 0x3C3CFF, 0x40C040, 0xE0E0E0, 0x00D7FF, 0x503020, 0xC0C0C0});
  CQRXQuotationListCtrl list(nullptr, Source());
  list.resize(1600, 900);
  const std::vector<std::string> codes = CodesOf(500);
  for (const std::string& c : codes) list.AddContract(c);
  list.RefreshAllRows();
  QImage image(list.size(), QImage::Format_ARGB32_Premultiplied);
  constexpr int kRepaints = 200;
  std::vector<double> loaded, plain;
  long sent = 0;
  for (auto _ : state) {
    plain = Repaints(list, image, kRepaints);
    std::atomic<bool> stop{false};
    std::atomic<long> count{0};
    std::thread worker([&] {
      // 500 codes x 50 quotes a second: one round of all codes every 20 ms.
      auto next = std::chrono::steady_clock::now();
      for (int round = 0; !stop.load(); ++round) {
        for (const std::string& c : codes) list.UpdateQuote(QuoteOf(c, 3500 + round % 100));
        count += static_cast<long>(codes.size());
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(next);
      }
    });
    loaded = Repaints(list, image, kRepaints);
    stop = true;
    worker.join();
    sent += count.load();
  }
  state.counters["p99_ms"] = P99(loaded);
  state.counters["plain_p99_ms"] = P99(plain);
  state.counters["p99_vs_plain"] = P99(loaded) / std::max(P99(plain), 1e-9);
  state.counters["quotes"] = static_cast<double>(sent);
}
BENCHMARK(BM_RepaintUnderQuotes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShowGroup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const MarketGroups groups(Exchange(n));
  const std::vector<std::string> codes = groups.Codes("上期所");
  double listNs = 0, plainNs = 0;
  long runs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    QuoteListModel list(Source());
    list.ShowGroup("上期所", groups, nullptr);
    benchmark::DoNotOptimize(list.RowCount());
    auto t1 = std::chrono::steady_clock::now();
    std::vector<QuoteListRow> rows;
    std::unordered_set<std::string> seen;
    for (const std::string& c : groups.Codes("上期所")) {
      if (!seen.insert(c).second) continue;
      InstrumentDetailInfo info;
      Source().GetCodeInfo(c, info);
      rows.push_back({c, info.strInstrumentNameCh, c, "", 1, false, "", "", "", "", {}});
    }
    benchmark::DoNotOptimize(rows.size());
    auto t2 = std::chrono::steady_clock::now();
    listNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    ++runs;
  }
  state.counters["ns_per_contract"] = listNs / runs / codes.size();
  state.counters["plain_ns_per_contract"] = plainNs / runs / codes.size();
  state.counters["x_of_plain"] = listNs / std::max(plainNs, 1.0);
}
BENCHMARK(BM_ShowGroup)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_QuotePass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> codes = CodesOf(n);
  QuoteListModel list(Source());
  for (const std::string& c : codes) list.AddContract(c);
  std::vector<QuoteRecord> quotes;
  for (const std::string& c : codes) quotes.push_back(QuoteOf(c, 3501));
  std::vector<QuoteRecord> plainRows(n);
  double listNs = 0, plainNs = 0;
  long runs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (const QuoteRecord& q : quotes) list.UpdateQuote(q);
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) plainRows[i] = quotes[i];
    benchmark::DoNotOptimize(plainRows.data());
    auto t2 = std::chrono::steady_clock::now();
    listNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    ++runs;
  }
  state.counters["ns_per_quote"] = listNs / runs / n;
  state.counters["plain_ns_per_quote"] = plainNs / runs / n;
}
BENCHMARK(BM_QuotePass)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
