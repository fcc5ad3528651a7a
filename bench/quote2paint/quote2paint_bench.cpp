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
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/kline.h"
#include "shell/logic.h"
#include "strategyhost/host.h"
#include "testing/suite_test.h"
#include "trading/tradeenv.h"
#include "workspace/custom_graph.h"
#include "workspace/page_window.h"
#include "../../terminal/workspace/tests/chart_setup.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

QApplication& App() {
  static std::unique_ptr<QApplication> app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "quote2paint";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *app;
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

 protected:
  void paintEvent(QPaintEvent* event) override {
    const auto start = Clock::now();
    CQRXCustomGraph::paintEvent(event);
    const auto end = Clock::now();
    paints.push_back(std::chrono::duration<double, std::milli>(end - start).count());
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
    App();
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
      const std::vector<TickValue> bars = charttest::SampleBars(kContracts[i].source, kContracts[i].code);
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
    for (TimedGraph* g : m_graphs) {
      g->latencies.clear();
      g->paints.clear();
    }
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

  // Runs the window thread's events for `span`.
  static void Pump(Clock::duration span) {
    const auto end = Clock::now() + span;
    while (Clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  // `count` quotes at `rate` a second, round robin; the window thread runs
  // meanwhile, then until every quote was painted (or 5 s).
  void Run(int rate, int count) {
    std::atomic<bool> done{false};
    std::thread feeder([&] {
      const auto gap = std::chrono::nanoseconds(1'000'000'000LL / rate);
      auto next = Clock::now();
      for (int n = 0; n < count; ++n) {
        std::this_thread::sleep_until(next);
        next += gap;
        const std::size_t i = static_cast<std::size_t>(n) % m_graphs.size();
        QuoteRecord q{};
        std::strncpy(q.instrumentCode, kContracts[i].code, sizeof q.instrumentCode - 1);
        m_last[i] += 0.5;
        q.tradeTime = m_last[i];
        q.close = q.open = q.high = q.low = m_price[i] + (n % 5);
        q.volume = 100000 + n;
        q.preSettlement = m_price[i];
        m_graphs[i]->Pushed(Clock::now());
        m_logic.PushAdapterQuote(q);
      }
      done = true;
    });
    while (!done.load()) QApplication::processEvents(QEventLoop::AllEvents, 2);
    feeder.join();
    Pump(std::chrono::milliseconds(500));
  }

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
  int Panes() const { return static_cast<int>(m_graphs.size()); }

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

// One whole run: `rate` quotes a second for `seconds`.
void BM_QuoteToPaint(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int seconds = static_cast<int>(state.range(1));
  Road road;
  if (road.Panes() != 4) {
    state.SkipWithError("the page of four charts could not be made");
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
