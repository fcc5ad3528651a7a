// From a quote to the repaint of its chart, in one process, offscreen: a
// page of four chart panes (rb2505, cu2505, AP505 one minute and rb2510 five
// minutes; rb2510's history is rb2505's under its code, mdgen writes no
// other) with K线, MA (MAGroup) and a volume pane (MAOBV) over mdgen's five
// sample days. Quotes enter the logic module's adapter queue (what the
// adapter's call-back does) round robin over the four contracts at a fixed
// rate; the data thread's step (latest quote, K-line store, the panes'
// indicator instances, the chart queue), the chart worker's one posted call
// per batch, the page window's hand-over on the window thread and the
// pane's queued repaint follow.
//
// Measured per quote: from its push to the end of the first paint of its
// contract's pane that came after the pane took it (`p50_ms`, `p99_ms`).
// Beside it, in the same run, the paint alone (`paint_p50_ms`) and the
// longest paint (`paint_max_ms`: the chart paints under the strategy host's
// results lock, taken at the paint's start and given back at its end, so
// this is the longest hold of that lock by a paint); `p99_over_paint` is the
// road's p99 over the paint's p50.
//
// BM_QuoteLoad: the terminal's load at a steady rate over many contracts
// (the four charted ones among them, the others only passing through the
// data thread, the chart worker and the page window): the process's CPU
// over the run beside the same windows idle for as long (`cpu_share`,
// `idle_cpu_share`, `quote_cpu_share` their difference; the feeder
// thread's own CPU, the adapter's stand-in, left out), and the panes'
// repaints (`paint_p99_ms`) beside a plain QPainter frame of a pane's size
// (`plain_frame_ms`, the median of those painted on the window thread after
// the run, as often as the panes painted, for half as long; `plain_p99_ms`;
// `p99_over_plain`; the same in the window thread's CPU time, which leaves
// out the waits of a busy machine: `paint_cpu_p99_ms`, `plain_cpu_ms`,
// `cpu_p99_over_plain`; `whole_frames` and `quote_frames` the frames painted
// whole and only where a quote changed them). The window thread waits in
// its event loop, as the terminal's does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/kline.h"
#include "shell/logic.h"
#include "strategyhost/host.h"
#include "testing/suite_test.h"
#include "trading/trade_env.h"
#include "workspace/custom_graph.h"
#include "workspace/page_window.h"
#include "../../terminal/workspace/tests/chart_setup.h"
#include "../common/plain_chart_frame.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A chart pane that notes when each of its paints ended and how long it took.
class TimedGraph : public CQRXCustomGraph {
 public:
  explicit TimedGraph(QWidget* parent) : CQRXCustomGraph(parent, charttest::Catalogue) {}

  // Feeder thread: quote number `n` of this pane was pushed at `t`.
  void Pushed(Clock::time_point t) {
    std::lock_guard lock(m_lock);
    m_pending.push_back({m_pushed++, t});
  }
  std::vector<double> latencies;  // ms, window thread
  std::vector<double> paints;     // ms, window thread
  std::vector<double> paintCpu;   // ms of the window thread's CPU

 protected:
  void paintEvent(QPaintEvent* event) override {
    const double cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = Clock::now();
    CQRXCustomGraph::paintEvent(event);
    const auto end = Clock::now();
    paints.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    paintCpu.push_back(1000 * (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart));
    const int taken = QuotesReceived();
    std::lock_guard lock(m_lock);
    while (!m_pending.empty() && m_pending.front().number < taken) {
      latencies.push_back(std::chrono::duration<double, std::milli>(end - m_pending.front().at).count());
      m_pending.pop_front();
    }
  }

 private:
  struct Push {
    int number;
    Clock::time_point at;
  };
  std::mutex m_lock;
  std::deque<Push> m_pending;
  int m_pushed = 0;
};

// A timed chart as a pane of the page: the page window places it and hands it quotes.
class TimedPane : public PaneWindow {
 public:
  TimedPane(TimedGraph* graph, int id) : m_graph(graph), m_id(id) {}
  ~TimedPane() override { delete m_graph.data(); }
  int Kind() const override { return PANE_GRAPH; }
  int ControlId() const override { return m_id; }
  Json::Value PaneObject() override { return m_graph ? m_graph->GetStoredPageJson() : Json::Value(); }
  QWidget* Widget() override { return m_graph.data(); }
  CQRXCustomGraph* Graph() override { return m_graph.data(); }

 private:
  QPointer<TimedGraph> m_graph;
  int m_id;
};

// The main window as the logic module sees it: posted calls run on the
// window thread, chart quotes go to the page window.
class BenchWindow : public QObject, public LogicMainWindow {
 public:
  explicit BenchWindow(CQRXWnd& page) : m_page(page) {}
  void PostToWindow(std::function<void()> call) override {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
  }
  bool IsInitDone() const override { return true; }
  std::optional<std::vector<std::string>> WatchedContracts() const override { return std::nullopt; }
  void DispatchTick(const QuoteRecord& quote) override { m_page.DispatchTick(quote); }
  void DispatchListQuote(const QuoteRecord& quote) override { m_page.DispatchQuoteToLists(quote); }
  bool QuickOrderBoxShown() const override { return false; }
  void RefreshQuickOrderQuote(const QuoteRecord&) override {}
  void UpdateWatchedRow(const QuoteRecord&) override {}
  void RequestClose() override {}
  void NotifyLineOrders() override {}
  void EnablePlaybackControls() override {}

 private:
  CQRXWnd& m_page;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

struct Contract {
  const char* code;
  const char* source;  // whose mdgen bars
  int cycle;           // minutes
};
constexpr Contract kContracts[] = {
    {"rb2505", "rb2505", 1}, {"cu2505", "cu2505", 1}, {"AP505", "AP505", 1}, {"rb2510", "rb2505", 5}};

// The page, its panes and the logic module's threads, for one run.
class Road {
 public:
  Road() {
    charttest::OpenChartInstall(m_install, m_copies);

    // Template 3's page: four panes in two rows of two.
    m_page = std::make_unique<CQRXWnd>();
    m_page->resize(1600, 900);
    PageLayoutRecord record;
    WorkSpace_FillLayout(record, 3, 0, 0, 1600, 900);
    auto current = std::make_unique<PageLayoutRecord>(std::move(record));
    for (std::size_t i = 0; i < current->panes.size() && i < std::size(kContracts); ++i) {
      auto* graph = new TimedGraph(m_page.get());
      graph->LoadPageJson(charttest::ChartObject(kContracts[i].code, kContracts[i].cycle), 0);
      const std::vector<TickValue> bars = charttest::SampleBars(kContracts[i].source, kContracts[i].code, kContracts[i].cycle);
      Kline_AddHisKbar(graph->SeriesKey(), false, bars.data(), static_cast<int>(bars.size()));
      Pm_ReCalAllHisFormula(graph->OwnerKey(), CQRXCustomGraph::kRealData);
      m_last[i] = bars.empty() ? 1741000000 : bars.back().tradeTime;
      m_price[i] = bars.empty() ? 3500 : bars.back().close;
      current->panes[i].pWnd = std::make_unique<TimedPane>(graph, 22101 + static_cast<int>(i));
      current->panes[i].nKind = PANE_GRAPH;
      m_graphs.push_back(graph);
      DataClass_Instance().AddSubType(kContracts[i].code, SUB_POLICY);
    }
    m_page->WorkSpace().m_pCurWorkSpace = std::move(current);
    m_page->show();
    m_page->RebuildPanes();
    for (TimedGraph* g : m_graphs) g->show();
    Pump(std::chrono::milliseconds(300));
    ClearPaints();
    m_window = std::make_unique<BenchWindow>(*m_page);
    m_logic.SetMainWindow(m_window.get());
    tradeEnv = ENV_REAL;
    m_logic.StartDataThread();
    m_chartWorker = std::thread([this] {
      while (!m_stop.load()) m_logic.ChartPass(std::chrono::milliseconds(10));
    });
  }
  ~Road() {
    m_stop = true;
    m_chartWorker.join();
    m_logic.StopDataThread();
    m_logic.SetMainWindow(nullptr);
    Pump(std::chrono::milliseconds(50));
    for (const Contract& c : kContracts) DataClass_Instance().RemoveSubType(c.code, SUB_POLICY);
    tradeEnv = ENV_NONE;
    m_page.reset();
    m_window.reset();
    charttest::CloseChartInstall();
  }

  // Runs the window thread's event loop for `span` (waiting in it between events).
  static void Pump(Clock::duration span) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(span), &loop, &QEventLoop::quit);
    loop.exec();
  }

  // `count` quotes at `rate` a second, round robin over the first
  // `contracts` codes (the charted ones first); the window thread runs its
  // event loop meanwhile, then for `tail` (until every quote was painted).
  // The feeder thread's CPU seconds.
  double Run(int rate, int count, int contracts = static_cast<int>(std::size(kContracts)),
             std::chrono::milliseconds tail = std::chrono::milliseconds(500)) {
    const std::vector<std::string> codes = Codes(contracts);
    std::vector<double> last(codes.size(), 1741000000), price(codes.size(), 3000);
    for (std::size_t i = 0; i < m_graphs.size() && i < codes.size(); ++i) {
      last[i] = m_last[i];
      price[i] = m_price[i];
    }
    QEventLoop loop;
    double feederCpu = 0;
    std::thread feeder([&] {
      const double cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      const auto gap = std::chrono::nanoseconds(1'000'000'000LL / rate);
      auto next = Clock::now();
      for (int n = 0; n < count; ++n) {
        std::this_thread::sleep_until(next);
        next += gap;
        const std::size_t i = static_cast<std::size_t>(n) % codes.size();
        QuoteRecord q{};
        std::strncpy(q.instrumentCode, codes[i].c_str(), sizeof q.instrumentCode - 1);
        last[i] += 0.5;
        q.tradeTime = last[i];
        q.close = q.open = q.high = q.low = price[i] + (n % 5);
        q.volume = 100000 + n;
        q.preSettlement = price[i];
        if (i < m_graphs.size()) m_graphs[i]->Pushed(Clock::now());
        m_logic.PushAdapterQuote(q);
      }
      feederCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    feeder.join();
    for (std::size_t i = 0; i < m_graphs.size() && i < codes.size(); ++i) m_last[i] = last[i];
    Pump(tail);
    return feederCpu;
  }

  // The charted codes, then other codes of the contract table, `n` in all.
  std::vector<std::string> Codes(int n) const {
    std::vector<std::string> codes;
    for (const Contract& c : kContracts) codes.push_back(c.code);
    std::map<std::string, ContractRecord> table;
    std::vector<ExchangeProducts> products;
    std::map<std::string, StrListMap> properties;
    CFuturesInstrumentInfo::CopyGoodsMaps(table, products, properties);
    for (const auto& [code, record] : table) {
      if (static_cast<int>(codes.size()) >= n) break;
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    // The sample table holds 35 contracts: the next year's months of its
    // products make up the rest (rb2505 -> rb2605).
    for (const auto& [code, record] : table) {
      if (static_cast<int>(codes.size()) >= n) break;
      const std::size_t digits = code.find_first_of("0123456789");
      if (digits == std::string::npos || code.size() - digits < 3) continue;
      std::string later = code;
      const std::size_t year = code.size() - 3;  // the year's last digit before the month
      later[year] = static_cast<char>('0' + (code[year] - '0' + 1) % 10);
      if (std::find(codes.begin(), codes.end(), later) == codes.end()) codes.push_back(later);
    }
    codes.resize(std::min(codes.size(), static_cast<std::size_t>(std::max(n, 0))));
    return codes;
  }

  void ClearPaints() {
    for (TimedGraph* g : m_graphs) {
      g->latencies.clear();
      g->paints.clear();
      g->paintCpu.clear();
    }
  }
  QSize PaneSize() const { return m_graphs.empty() ? QSize() : m_graphs.front()->size(); }

  std::vector<double> Latencies() const {
    std::vector<double> all;
    for (TimedGraph* g : m_graphs) all.insert(all.end(), g->latencies.begin(), g->latencies.end());
    return all;
  }
  std::vector<double> Paints() const {
    std::vector<double> all;
    for (TimedGraph* g : m_graphs) all.insert(all.end(), g->paints.begin(), g->paints.end());
    return all;
  }
  std::vector<double> PaintCpu() const {
    std::vector<double> all;
    for (TimedGraph* g : m_graphs) all.insert(all.end(), g->paintCpu.begin(), g->paintCpu.end());
    return all;
  }
  // The panes that chart bars (each bound to its K-line store, which holds its history).
  int Panes() const {
    return static_cast<int>(std::count_if(m_graphs.begin(), m_graphs.end(), [](TimedGraph* g) {
      int history = 0;
      return !g->SeriesKey().empty() && Kline_JoinKLine(g->SeriesKey(), history) > 0;
    }));
  }
  // Frames painted whole, and painted only where a quote changed them, so far.
  int WholeFrames() const {
    int n = 0;
    for (TimedGraph* g : m_graphs) n += g->FramesPainted();
    return n;
  }
  int QuoteFrames() const {
    int n = 0;
    for (TimedGraph* g : m_graphs) n += g->QuoteFramesPainted();
    return n;
  }

 private:
  suitetest::TempInstallDir m_install;
  suitetest::TempDir m_copies;
  std::unique_ptr<CQRXWnd> m_page;
  std::vector<TimedGraph*> m_graphs;  // owned by the page's panes
  double m_last[std::size(kContracts)] = {};
  double m_price[std::size(kContracts)] = {};
  std::unique_ptr<BenchWindow> m_window;
  LogicClass m_logic;
  std::atomic<bool> m_stop{false};
  std::thread m_chartWorker;
};

// The plain frame of a pane's size painted on the window thread every
// `gap` for `span`, its event loop running between, as the panes' repaints
// come: the time of each, and the window thread's CPU time of each, in ms.
struct PlainTimes {
  std::vector<double> ms, cpu;
};
PlainTimes PlainFrames(QSize size, std::chrono::milliseconds gap, std::chrono::milliseconds span) {
  const std::vector<TickValue> bars = charttest::SampleBars("rb2505", "rb2505");
  QImage image(size, QImage::Format_RGB32);
  // As many bars as a pane shows at its bar width of 6 pixels.
  const int shown = std::max(1, size.width() / 6);
  PlainTimes times;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const double cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = Clock::now();
    benchplain::PaintPlainChartFrame(image, bars, shown);
    times.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    times.cpu.push_back(1000 * (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart));
  });
  timer.start(gap);
  Road::Pump(span);
  return times;
}

// The load of `rate` quotes a second over `contracts` codes for `seconds`,
// beside the same page idle for as long.
void BM_QuoteLoad(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int contracts = static_cast<int>(state.range(1));
  const int seconds = static_cast<int>(state.range(2));
  Road road;
  if (road.Panes() != 4 || static_cast<int>(road.Codes(contracts).size()) < contracts) {
    state.SkipWithError("the page of four charts with bars or the contracts could not be made");
    return;
  }
  double idleCpu = 0, idleWall = 0, cpu = 0, wall = 0;
  std::vector<double> paints, paintCpu;
  int idlePaints = 0, whole = 0, quoteFrames = 0;
  for (auto _ : state) {
    road.ClearPaints();
    double c0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    auto t0 = Clock::now();
    Road::Pump(std::chrono::seconds(seconds));
    idleCpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
    idleWall += std::chrono::duration<double>(Clock::now() - t0).count();
    idlePaints += static_cast<int>(road.Paints().size());
    road.ClearPaints();
    whole -= road.WholeFrames();
    quoteFrames -= road.QuoteFrames();
    c0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    t0 = Clock::now();
    const double feeder = road.Run(rate, rate * seconds, contracts, std::chrono::milliseconds(0));
    cpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0 - feeder;
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
    const std::vector<double> run = road.Paints();
    paints.insert(paints.end(), run.begin(), run.end());
    const std::vector<double> runCpu = road.PaintCpu();
    paintCpu.insert(paintCpu.end(), runCpu.begin(), runCpu.end());
    whole += road.WholeFrames();
    quoteFrames += road.QuoteFrames();
    Road::Pump(std::chrono::milliseconds(500));
  }
  // The plain frames as often as the panes painted, for half as long.
  const auto gap = std::chrono::milliseconds(
      std::clamp<long long>(static_cast<long long>(1000.0 * wall / std::max<std::size_t>(paints.size(), 1)), 5, 500));
  const PlainTimes plainFrames = PlainFrames(road.PaneSize(), gap, std::chrono::milliseconds(500 * seconds));
  const double plain = Percentile(plainFrames.ms, 0.5);
  const double plainCpu = Percentile(plainFrames.cpu, 0.5);
  state.counters["cpu_share"] = cpu / wall;
  state.counters["idle_cpu_share"] = idleCpu / idleWall;
  state.counters["quote_cpu_share"] = cpu / wall - idleCpu / idleWall;
  state.counters["paints"] = static_cast<double>(paints.size());
  state.counters["idle_paints"] = idlePaints;
  state.counters["whole_frames"] = whole;
  state.counters["quote_frames"] = quoteFrames;
  state.counters["paint_p50_ms"] = Percentile(paints, 0.50);
  state.counters["paint_p90_ms"] = Percentile(paints, 0.90);
  state.counters["paint_p99_ms"] = Percentile(paints, 0.99);
  state.counters["plain_frame_ms"] = plain;
  state.counters["plain_p99_ms"] = Percentile(plainFrames.ms, 0.99);
  state.counters["p99_over_plain"] = plain > 0 ? Percentile(paints, 0.99) / plain : 0;
  // The same in the window thread's CPU time, which a busy machine's waits leave out.
  state.counters["paint_cpu_p99_ms"] = Percentile(paintCpu, 0.99);
  state.counters["plain_cpu_ms"] = plainCpu;
  state.counters["cpu_p99_over_plain"] = plainCpu > 0 ? Percentile(paintCpu, 0.99) / plainCpu : 0;
}
BENCHMARK(BM_QuoteLoad)
    ->ArgNames({"rate", "contracts", "seconds"})
    ->Args({300, 50, 10})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One whole run: `rate` quotes a second for `seconds`.
void BM_QuoteToPaint(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int seconds = static_cast<int>(state.range(1));
  Road road;
  if (road.Panes() != 4) {
    state.SkipWithError("the page of four charts with bars could not be made");
    return;
  }
  for (auto _ : state) road.Run(rate, rate * seconds);
  const std::vector<double> latencies = road.Latencies();
  const std::vector<double> paints = road.Paints();
  state.counters["quotes"] = static_cast<double>(rate * seconds);
  state.counters["painted"] = static_cast<double>(latencies.size());
  state.counters["p50_ms"] = Percentile(latencies, 0.50);
  state.counters["p99_ms"] = Percentile(latencies, 0.99);
  state.counters["paint_p50_ms"] = Percentile(paints, 0.50);
  state.counters["paint_max_ms"] = paints.empty() ? 0 : *std::max_element(paints.begin(), paints.end());
  const double paint = Percentile(paints, 0.50);
  state.counters["p99_over_paint"] = paint > 0 ? Percentile(latencies, 0.99) / paint : 0;
}
BENCHMARK(BM_QuoteToPaint)
    ->ArgNames({"rate", "seconds"})
    ->Args({50, 20})
    ->Args({500, 10})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);


}  // namespace
