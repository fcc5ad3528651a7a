// The equity-curve control's paint with long series: one series of 100,000
// points (and 10,000 for comparison) painted at 1200 x 600 into an image
// through the Qt canvas, and the same paint into a canvas that draws
// nothing (the control's own cost: ranges, mapping, the polyline's points).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "controls/curve_model.h"
#include "canvas/qt_canvas.h"
#include "canvas/recording_canvas.h"

namespace {

constexpr gdi::RECT kClient{0, 0, 1200, 600};

// Fonts need the application object; one for the whole run, off screen.
void EnsureApplication() {
  static std::unique_ptr<QGuiApplication> app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "equitycurve";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
}

CurveModel Series(int points, bool dots) {
  CurveModel m;
  m.SetColors(gdi::RGB(0, 0, 0), gdi::RGB(150, 150, 150), gdi::RGB(255, 255, 255), gdi::RGB(255, 255, 255));
  m.AddCurve("Curve", gdi::RGB(255, 255, 0), 0, 1, "动态权益");
  m.SetCurveMark("Curve");
  double equity = 1000000;
  for (int i = 0; i < points; ++i) {
    equity += 800 * std::sin(i * 0.013) + 500 * std::sin(i * 0.7) + 20;
    m.AddCurveData("Curve", equity, 1700000000.0 + 60.0 * i);
  }
  if (dots) m.OnMenuCommand(CURVE_MENU_DOTS);
  return m;
}

// Second argument 1: a dot on every point (the user's choice in the menu).
void BM_PaintIntoImage(benchmark::State& state) {
  EnsureApplication();
  CurveModel m = Series(static_cast<int>(state.range(0)), state.range(1) != 0);
  QImage image(kClient.right, kClient.bottom, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    gdi::QtCanvas dc(painter);
    m.Paint(dc, kClient);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PaintIntoImage)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->ArgNames({"points", "dots"})
    ->Unit(benchmark::kMillisecond);

void BM_PaintEngineOnly(benchmark::State& state) {
  CurveModel m = Series(static_cast<int>(state.range(0)), false);
  for (auto _ : state) {
    gdi::NullCanvas dc;
    m.Paint(dc, kClient);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PaintEngineOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
