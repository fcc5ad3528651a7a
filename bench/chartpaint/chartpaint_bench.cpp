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
  QPainter p(&image);
  p.fillRect(0, 0, kWidth, kHeight, QColor(0, 0, 0));
  const int left = 3, right = kWidth - 70, top = 25, bottom = kHeight - 20;
  const int h = (bottom - top) / 5;  // main window 2 h, three panes of h
  const double w = (right - left - 30) / static_cast<double>(kShown);
  const std::size_t first = bars.size() - kShown;
  double lo = 1e300, hi = -1e300, vmax = 0;
  for (std::size_t i = first; i < bars.size(); ++i) {
    lo = std::min(lo, bars[i].low);
    hi = std::max(hi, bars[i].high);
    vmax = std::max(vmax, bars[i].volume);
  }
  const auto y = [&](double v) { return top + static_cast<int>((hi - v) / (hi - lo) * 2 * h); };
  QFont font("Noto Serif CJK SC");
  font.setPixelSize(13);
  p.setFont(font);
  p.setPen(QPen(QColor(132, 0, 0), 1, Qt::DotLine));
  for (int k = 1; k < 10; ++k) p.drawLine(left, top + k * h / 2, right, top + k * h / 2);
  p.setPen(QColor(210, 0, 0));
  for (int k = 0; k < 10; ++k) p.drawText(right + 2, top + k * h / 2 + 6, QString::number(3800 + k * 10));
  QPolygon curves[2];
  for (std::size_t i = first; i < bars.size(); ++i) {
    const TickValue& b = bars[i];
    const int x = left + static_cast<int>((i - first) * w);
    const QColor colour = b.close >= b.open ? QColor(210, 0, 0) : QColor(0, 210, 210);
    p.setPen(colour);
    p.drawLine(x + static_cast<int>(w / 2), y(b.high), x + static_cast<int>(w / 2), y(b.low));
    p.fillRect(x + 1, std::min(y(b.open), y(b.close)), std::max(1, static_cast<int>(w) - 2),
               std::abs(y(b.open) - y(b.close)) + 1, colour);
    const int vh = static_cast<int>(b.volume / vmax * h);
    p.fillRect(x + 1, top + 3 * h - vh, std::max(1, static_cast<int>(w) - 2), vh, colour);
    curves[0] << QPoint(x, top + 3 * h + static_cast<int>(h / 2 + (b.close - b.open) * 5) % h);
    curves[1] << QPoint(x, top + 4 * h + static_cast<int>(b.interest) % h);
  }
  p.setPen(QColor(231, 231, 231));
  for (const QPolygon& curve : curves) p.drawPolyline(curve);
  p.setPen(QColor(255, 255, 255));
  p.drawLine(kWidth / 2, top, kWidth / 2, bottom);
  p.drawLine(left, top + h, right, top + h);
  p.drawText(left + 4, top + 14, QStringLiteral("MA 移动平均线组合(5,10,20,30,60) MA1 3801.00 MA2 3802.50"));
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
