// The quote list's hot paths beside plain loops doing the same work:
//   BM_RepaintUnderQuotes  500 contracts, a worker sending 50 quotes a second
//                          each through UpdateQuote while the view refreshes
//                          its rows on screen and paints offscreen; p99 of a
//                          repaint beside the p99 of the same repaint without quotes
//   BM_ShowGroup/N         filling a list with an exchange group of N contracts;
//                          ns a contract beside a plain vector + hash set fill
//   BM_QuotePass/N         one list-data pass of N quotes into N rows; ns a quote
//                          beside copying the quotes into a plain vector by index
//   BM_QuoteLoad           the list of 50 contracts shown in a window (1600 x 900,
//                          its timer running, the window thread waiting in its
//                          event loop) while a worker sends 300 quotes a second
//                          round robin through UpdateQuote, beside the same window
//                          idle for as long: the process's CPU share without the
//                          worker's own (`cpu_share`, `idle_cpu_share`,
//                          `quote_cpu_share`), and each repaint of the window (its
//                          whole update, both views) beside a plain QPainter frame
//                          of the same size writing the same cells (`paint_p99_ms`,
//                          `plain_frame_ms` the median of 100, `p99_over_plain`;
//                          the same in the window thread's CPU time, which leaves
//                          out a busy machine's waits: `paint_cpu_p99_ms`,
//                          `plain_cpu_ms`, `cpu_p99_over_plain`)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_set>

#include <time.h>

#include "list/market_groups.h"
#include "list/quotation_list_ctrl.h"
#include "list/quote_list_model.h"
#include "list/quote_scheme.h"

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

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The window holding the list: it times each of its updates (every
// widget's paint of one pass and the flush), in ms.
class TimedWindow : public QWidget {
 public:
  std::vector<double> updates;
  std::vector<double> updateCpu;  // the window thread's CPU time of each

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::UpdateRequest) return QWidget::event(e);
    const double cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    const bool done = QWidget::event(e);
    updates.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    updateCpu.push_back(1000 * (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart));
    return done;
  }
};

void RunLoop(std::chrono::milliseconds span) {
  QEventLoop loop;
  QTimer::singleShot(span, &loop, &QEventLoop::quit);
  loop.exec();
}

// The plain frame: the list's cells (header and rows of the formatted
// texts, right-aligned in their columns) drawn straight into an image: the
// median time of `n`, and of the window thread's CPU time, in ms.
std::pair<double, double> PlainListFrameMs(CQRXQuotationListCtrl& list, QSize size, int n) {
  QImage image(size, QImage::Format_RGB32);
  std::vector<QuoteRowCells> rows;
  const QuotationColors& colours = QuoteSchemeColors::Current();
  const int shown = std::min<int>(static_cast<int>(list.Model().RowCount()), size.height() / 24);
  for (int r = 0; r < shown; ++r) {
    QuoteRowCells cells;
    list.Model().FormatRow(r, colours, cells);
    rows.push_back(cells);
  }
  std::vector<QString> texts;
  for (const QuoteRowCells& row : rows)
    for (const QuoteCell& cell : row) texts.push_back(QString::fromStdString(cell.text));
  const auto colour = [](std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
  std::vector<double> ms, cpu;
  for (int i = 0; i < n; ++i) {
    const double cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    QPainter p(&image);
    p.setFont(list.font());
    p.fillRect(image.rect(), colour(colours.m_bk));
    int x = 0;
    for (int c = 0; c < kQuoteListColumns; ++c) {
      const int w = QuoteList_Columns()[c].width;
      p.setPen(colour(colours.m_header));
      p.drawText(QRect(x + 3, 0, w - 6, 24), Qt::AlignRight | Qt::AlignVCenter,
                 QString::fromUtf8(QuoteList_Columns()[c].header));
      for (int r = 0; r < shown; ++r) {
        p.setPen(colour(rows[r][c].colour));
        p.drawText(QRect(x + 3, 24 * (r + 1), w - 6, 24), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   texts[static_cast<std::size_t>(r) * kQuoteListColumns + c]);
      }
      x += w;
    }
    p.end();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    cpu.push_back(1000 * (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart));
  }
  return {Median(ms), Median(cpu)};
}

void BM_QuoteLoad(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int contracts = static_cast<int>(state.range(1));
  const int seconds = static_cast<int>(state.range(2));
  QuoteSchemeColors::Set({0, 0x2020A0, 0x3C3CFF, 0x40C040, 0xE0E0E0, 0x00D7FF, 0x503020, 0xC0C0C0});
  TimedWindow window;
  window.resize(1600, 900);
  CQRXQuotationListCtrl list(&window, Source());
  list.setGeometry(0, 0, 1600, 900);
  const std::vector<std::string> codes = CodesOf(contracts);
  for (const std::string& c : codes) list.AddContract(c);
  list.RefreshAllRows();
  window.show();
  RunLoop(std::chrono::milliseconds(600));
  double idleCpu = 0, idleWall = 0, cpu = 0, wall = 0;
  std::vector<double> updates, updateCpu;
  long sent = 0;
  std::size_t idleUpdates = 0;
  for (auto _ : state) {
    window.updates.clear();
    window.updateCpu.clear();
    double c0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    auto t0 = std::chrono::steady_clock::now();
    RunLoop(std::chrono::seconds(seconds));
    idleCpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
    idleWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    idleUpdates += window.updates.size();
    window.updates.clear();
    window.updateCpu.clear();
    QEventLoop loop;
    double workerCpu = 0;
    c0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    t0 = std::chrono::steady_clock::now();
    const int count = rate * seconds;
    std::thread worker([&] {
      const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      const auto gap = std::chrono::nanoseconds(1'000'000'000LL / rate);
      auto next = std::chrono::steady_clock::now();
      for (int n = 0; n < count; ++n) {
        std::this_thread::sleep_until(next);
        next += gap;
        const std::size_t i = static_cast<std::size_t>(n) % codes.size();
        QuoteRecord q = QuoteOf(codes[i], 3500 + (n / static_cast<int>(codes.size())) % 7);
        q.tradeTime = 1741000000 + n;
        list.UpdateQuote(q);
      }
      workerCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    cpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0 - workerCpu;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    sent += count;
    updates.insert(updates.end(), window.updates.begin(), window.updates.end());
    updateCpu.insert(updateCpu.end(), window.updateCpu.begin(), window.updateCpu.end());
  }
  const auto [plain, plainCpu] = PlainListFrameMs(list, window.size(), 100);
  state.counters["cpu_share"] = cpu / wall;
  state.counters["idle_cpu_share"] = idleCpu / idleWall;
  state.counters["quote_cpu_share"] = cpu / wall - idleCpu / idleWall;
  state.counters["quotes"] = static_cast<double>(sent);
  state.counters["paints"] = static_cast<double>(updates.size());
  state.counters["idle_paints"] = static_cast<double>(idleUpdates);
  state.counters["paint_p99_ms"] = P99(updates);
  state.counters["plain_frame_ms"] = plain;
  state.counters["p99_over_plain"] = P99(updates) / std::max(plain, 1e-9);
  // The same in the window thread's CPU time, which a busy machine's waits leave out.
  state.counters["paint_cpu_p99_ms"] = P99(updateCpu);
  state.counters["plain_cpu_ms"] = plainCpu;
  state.counters["cpu_p99_over_plain"] = P99(updateCpu) / std::max(plainCpu, 1e-9);
}
BENCHMARK(BM_QuoteLoad)
    ->ArgNames({"rate", "contracts", "seconds"})
    ->Args({300, 50, 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
