// The K-line chart's paint at full-screen size: 10,000 one-minute bars
// loaded and 200 shown, MAGroup over the candles, volume, MAOBV and TRIX
// panes (their results computed before timing), the cross-hair on.
//
// - FullRepaint: frame and cross-hair layer into a 1920x1080 QImage through
//   QtCanvas (what a window repaints after new data or a scroll);
// - CrossHairMove: the kept frame image's pixels copied and the cross-hair
//   layer drawn over them at a new point (what a mouse move repaints; the
//   window system's own copy to the screen is the same either way and not
//   counted);
// - EngineOnly: the same full paint on a canvas that draws nothing (the
//   engine's own share);
// - PushTick: a quote into the chart's tick list with the big-order search
//   (the quote thread's share);
// - FullRepaintWithPanel: the full repaint with the quote side panel;
// - QuoteRepaint: what a quote repaints of the kept frame, the cross-hair
//   off, the newest close moved by a tick: the frame painted again clipped
//   to where the quote changed it (CStockGraph::QuoteDamage, found in the
//   loop), then the cross-hair layer in the same region, text measures kept
//   across paints as the control keeps them (`damage_share` the region's
//   share of the picture); beside it FullRepaintKept, the whole frame and
//   layer with the same kept measures;
// - PlainFrame: the baseline, a plain QPainter frame of the same size drawing
//   what the chart shows (200 candles, a volume pane of columns, two curve
//   panes, dotted grid lines, labels, the cross-hair) without the engine.
//   FullRepaint and CrossHairMove measure it beside themselves in the same
//   run and report `plain_frame_ms` and their own time as `x_of_plain`: the
//   targets (full repaint 8 ms, cross-hair move 2 ms) hold on a loaded
//   machine as ratios of that frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "canvas/qt_canvas.h"
#include "canvas/recording_canvas.h"
#include "../common/plain_chart_frame.h"
#include "marketdata/kline.h"
#include "render_job.h"
#include "strategyhost/indicatorinfo.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBars = 10000;
constexpr int kShown = 200;
const gdi::RECT kClient{0, 0, kWidth, kHeight};

QGuiApplication& App() {
  static std::unique_ptr<QGuiApplication> app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "chartpaint";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
  return *app;
}

// A random walk of one-minute bars around 3,800 (the same on every run).
std::vector<TickValue> MakeBars() {
  std::mt19937 random(20240312);
  std::normal_distribution<double> move(0, 2);
  std::uniform_real_distribution<double> wick(0, 3);
  std::uniform_int_distribution<int> volume(50, 900);
  std::vector<TickValue> bars;
  double close = 3800;
  for (int i = 0; i < kBars; ++i) {
    TickValue b;
    std::snprintf(b.instrumentCode, sizeof b.instrumentCode, "rb2505");
    b.tradeTime = 1'704'067'200 + 60.0 * i;  // 2024-01-01 08:00 exchange time, on whole minutes
    b.open = close;
    close = std::round(close + move(random));
    b.close = close;
    b.high = std::max(b.open, b.close) + std::round(wick(random));
    b.low = std::min(b.open, b.close) - std::round(wick(random));
    b.volume = volume(random);
    b.interest = 20000 + i % 500;
    bars.push_back(b);
  }
  return bars;
}

// Opaque pictures: the chart fills its whole background.
constexpr QImage::Format kFormat = QImage::Format_RGB32;

// The chart job, loaded once: bars written to a file and read back as
// chart_render reads them, the modules run over them.
chartrender::Job& Chart() {
  static std::unique_ptr<chartrender::Job> job = [] {
    App();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "chartpaint_bench";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "bars.dat").string();
    Kline_WriteBarFile(file, MakeBars());
    chartrender::Options options;
    options.bars = {file};
    options.period = 60;
    const std::string modules = STANDARD_MODULES;
    chartrender::IndicatorSpec spec;
    for (const auto& [module, window] : {std::pair{"MAGroup.so", 0u}, {"MAOBV.so", 2u}, {"TRIX.so", 3u}}) {
      spec.module = modules + "/" + module;
      spec.window = window;
      options.indicators.push_back(spec);
    }
    options.volumeWindow = 1;
    options.width = kWidth;
    options.height = kHeight;
    auto loaded = std::make_unique<chartrender::Job>();
    std::string error;
    if (loaded->Load(options, error) != 0) {
      std::fprintf(stderr, "chartpaint: %s\n", error.c_str());
      std::exit(1);
    }
    std::filesystem::remove_all(dir);
    CStockGraph& g = loaded->graph();
    // Lay out once, then size the slots so that 200 bars fill the main window.
    gdi::NullCanvas measure;
    g.MeasureMargins(measure, 0);
    g.DrawKLineChart(measure, kClient);
    g.m_dBarSpace = (g.m_rcMain.Width() - g.m_nRightBlank) / static_cast<double>(kShown);
    g.m_bShowCross = true;
    g.m_ptCursor = {g.m_rcMain.left + g.m_rcMain.Width() / 2, g.m_rcMain.top + g.m_rcMain.Height() / 2};
    return loaded;
  }();
  return *job;
}

// The baseline frame: what the chart shows, drawn straight with QPainter.
void PaintPlainFrame(QImage& image, const std::vector<TickValue>& bars) {
  benchplain::PaintPlainChartFrame(image, bars, kShown);
}

// The plain frame's best time of a few, in milliseconds.
double PlainFrameMs() {
  static const double best = [] {
    App();
    const std::vector<TickValue> bars = MakeBars();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    double fastest = 1e300;
    for (int run = 0; run < 30; ++run) {
      const auto start = std::chrono::steady_clock::now();
      PaintPlainFrame(image, bars);
      fastest = std::min(fastest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return fastest;
  }();
  return best;
}

// Times the loop's iterations and reports them beside the plain frame.
struct BesidePlain {
  explicit BesidePlain(benchmark::State& s) : state(s), plain(PlainFrameMs()) {}
  void Start() { start = std::chrono::steady_clock::now(); }
  void Report() {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["plain_frame_ms"] = plain;
    state.counters["x_of_plain"] = ms / plain;
  }
  benchmark::State& state;
  double plain;
  std::chrono::steady_clock::time_point start;
};

bool CheckShown(benchmark::State& state, const CStockGraph& g) {
  const int shown = g.m_nLastIndex - g.m_nFirstIndex + 1;
  if (shown < kShown - 1 || shown > kShown + 1) {
    state.SkipWithError(("shown bars: " + std::to_string(shown)).c_str());
    return false;
  }
  state.counters["shown_bars"] = shown;
  return true;
}

void BM_FullRepaint(benchmark::State& state) {
  CStockGraph& g = Chart().graph();
  QImage image(kWidth, kHeight, kFormat);
  BesidePlain beside(state);
  std::lock_guard host(Pm_HostLock());
  beside.Start();
  for (auto _ : state) {
    QPainter painter(&image);
    gdi::QtCanvas dc(painter);
    g.DrawKLineFrame(dc, kClient);
    g.DrawKLineCrossLayer(dc);
  }
  beside.Report();
  CheckShown(state, g);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// The whole frame and layer, or only where the quote changed them (the
// newest bar's close moved by one tick each time, the damage found as the
// control finds it), with the text measures kept across paints; the
// cross-hair off.
void QuoteRepaintLoop(benchmark::State& state, bool onlyDamage) {
  CStockGraph& g = Chart().graph();
  std::lock_guard host(Pm_HostLock());
  const bool cross = g.m_bShowCross;
  g.m_bShowCross = false;
  auto* bars = const_cast<std::vector<TickValue>*>(g.ChiefKlineSeries());
  if (bars == nullptr || bars->empty()) {
    state.SkipWithError("the chart has no bars");
    return;
  }
  const TickValue last = bars->back();
  QImage image(kWidth, kHeight, kFormat);
  QImage probe(1, 1, kFormat);
  gdi::TextExtentCache extents;
  {
    QPainter painter(&image);
    gdi::QtCanvas dc(painter, &extents);
    g.DrawKLineFrame(dc, kClient);
    g.DrawKLineCrossLayer(dc);
  }
  const ChartFrameKey key = g.FrameKey();
  long long area = 0, painted = 0;
  int step = 0;
  BesidePlain beside(state);
  beside.Start();
  for (auto _ : state) {
    bars->back().close = last.close + (++step % 2);
    QRegion region(0, 0, kWidth, kHeight);
    if (onlyDamage && g.LayOutKLineFrame(kClient) == key) {
      QPainter measurePainter(&probe);
      gdi::QtCanvas measure(measurePainter, &extents);
      region = QRegion();
      for (const gdi::RECT& r : g.QuoteDamage(0, measure)) region += QRect(r.left, r.top, r.Width(), r.Height());
    }
    QPainter painter(&image);
    painter.setClipRegion(region);
    gdi::QtCanvas dc(painter, &extents);
    g.DrawKLineFrame(dc, kClient);
    g.DrawKLineCrossLayer(dc);
    for (const QRect& r : region) area += static_cast<long long>(r.width()) * r.height();
    ++painted;
  }
  beside.Report();
  bars->back() = last;
  state.counters["damage_share"] = static_cast<double>(area) / std::max(1LL, painted) / (static_cast<double>(kWidth) * kHeight);
  g.m_bShowCross = cross;
  CheckShown(state, g);
}

void BM_QuoteRepaint(benchmark::State& state) { QuoteRepaintLoop(state, true); }
BENCHMARK(BM_QuoteRepaint)->Unit(benchmark::kMillisecond);

void BM_FullRepaintKept(benchmark::State& state) { QuoteRepaintLoop(state, false); }
BENCHMARK(BM_FullRepaintKept)->Unit(benchmark::kMillisecond);

void BM_PlainFrame(benchmark::State& state) {
  App();
  const std::vector<TickValue> bars = MakeBars();
  QImage image(kWidth, kHeight, kFormat);
  for (auto _ : state) PaintPlainFrame(image, bars);
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond);

void BM_CrossHairMove(benchmark::State& state) {
  CStockGraph& g = Chart().graph();
  std::lock_guard host(Pm_HostLock());
  QImage frame(kWidth, kHeight, kFormat);
  {
    QPainter painter(&frame);
    gdi::QtCanvas dc(painter);
    g.DrawKLineFrame(dc, kClient);
  }
  QImage window(kWidth, kHeight, kFormat);
  const gdi::POINT start = g.m_ptCursor;
  int step = 0;
  BesidePlain beside(state);
  beside.Start();
  for (auto _ : state) {
    g.m_ptCursor.x = g.m_rcMain.left + (start.x - g.m_rcMain.left + 7 * ++step) % g.m_rcMain.Width();
    // The kept frame's pixels, then the layer over them.
    std::memcpy(window.bits(), frame.constBits(), static_cast<std::size_t>(frame.sizeInBytes()));
    QPainter painter(&window);
    gdi::QtCanvas dc(painter);
    g.DrawKLineCrossLayer(dc);
  }
  beside.Report();
  g.m_ptCursor = start;
  CheckShown(state, g);
}
BENCHMARK(BM_CrossHairMove)->Unit(benchmark::kMillisecond);

void BM_EngineOnly(benchmark::State& state) {
  CStockGraph& g = Chart().graph();
  std::lock_guard host(Pm_HostLock());
  gdi::NullCanvas dc;
  for (auto _ : state) {
    g.DrawKLineFrame(dc, kClient);
    g.DrawKLineCrossLayer(dc);
  }
  CheckShown(state, g);
}
BENCHMARK(BM_EngineOnly)->Unit(benchmark::kMicrosecond);

// A quote of a new trade, every 32nd a big order.
QuoteRecord QuoteAt(int i) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::snprintf(q.instrumentCode, sizeof q.instrumentCode, "rb2505");
  q.tradeTime = 1'704'067'200 + 0.5 * i;
  q.close = 3800 + i % 7;
  q.volume = 10.0 * i + (i % 32 == 0 ? 60 : 0);
  q.interest = 20000 + i % 11;
  q.bidPrice[0] = q.close - 1;
  q.askPrice[0] = q.close + 1;
  q.preSettlement = 3790;
  return q;
}

// The quote thread's share of a tick: the list of 40 and the big-order search.
void BM_PushTick(benchmark::State& state) {
  CStockGraph g;
  g.m_instr.contractCode = "rb2505";
  std::vector<QuoteRecord> quotes;
  for (int i = 0; i < 4096; ++i) quotes.push_back(QuoteAt(i));
  std::size_t i = 0;
  for (auto _ : state) g.PushTick(quotes[i++ % quotes.size()]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushTick);

// The K-line chart's full repaint with the side panel of 40 ticks shown.
void BM_FullRepaintWithPanel(benchmark::State& state) {
  CStockGraph& g = Chart().graph();
  std::lock_guard host(Pm_HostLock());
  for (int i = 0; i < 40; ++i) g.PushTick(QuoteAt(i));
  g.m_bShowQuotation = true;
  QImage image(kWidth, kHeight, kFormat);
  for (auto _ : state) {
    QPainter painter(&image);
    gdi::QtCanvas dc(painter);
    g.DrawKLineFrame(dc, kClient);
    g.DrawKLineCrossLayer(dc);
  }
  g.m_bShowQuotation = false;
}
BENCHMARK(BM_FullRepaintWithPanel)->Unit(benchmark::kMillisecond);

}  // namespace
