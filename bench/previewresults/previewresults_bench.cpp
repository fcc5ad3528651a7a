// The preview's list grid offscreen (760 x 200), beside the plain baseline of
// the same iteration:
//   BM_TradeRows/N   N trades of one run into the rows of "成交记录"
//                    (ResultTabs::BuildTradeRows, the tab's rows shown, the
//                    grid laid out) and painted once; the plain side formats
//                    the same eleven texts a trade in one loop into a plain
//                    QTableView, painted once.
//   BM_Excursion/N   the best/worst close table of a report of N closed
//                    trades (EvaluationReport::FillExcursionTable through the
//                    tab "平仓分析", the grid laid out) painted once; the plain
//                    side a plain QTableView over twelve texts a trade.
//   BM_KlineRun      "K线回测" of the sample MaCross (built by scriptc) in the
//                    preview window over 250 days of one-minute bars read
//                    from history files (bench/evalrun's road): the button,
//                    the runner's run, the end of the run (the summary, the
//                    charts and the shown tab filled and painted, the report
//                    and the probability analysis booked; the once-a-second
//                    poll left out), beside the runner's own run over the
//                    same files, alternating (each first in turn).
// Counters: shown_ms and plain_ms (medians, the two alternating), x_of_plain,
// rows; preview_ms, runner_ms, x_of_runner, trades. Targets: 100,000 trades in
// 成交记录 at most 300 ms, 平仓分析 over 100,000 closed trades at most 100 ms,
// the K-line test at most 1.5 x the runner's own time.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDateEdit>
#include <QImage>
#include <QMenu>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../common/history_road.h"
#include "preview/dlg_preview_kline.h"
#include "preview/result_list.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "preview/result_tabs.h"
#include "reports/evaluation_report.h"
#include "reports/probability.h"

namespace {

constexpr double kStart = 1740963600;  // 2025-03-03 09:00

// A long-only run of n fills, one a minute, opening and closing in turn.
std::vector<TradeType> Fills(int n) {
  std::vector<TradeType> fills;
  fills.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    TradeType t;
    t.strCode = "rb2505";
    t.direction = i % 2 == 0 ? LONG_BUY : LONG_SELL;
    t.price = 3500 + (i * 37 % 211) - 100;
    t.vol = 1;
    t.fee = 1.5;
    t.tradeTime = kStart + 60.0 * i;
    fills.push_back(t);
  }
  return fills;
}

// A bar a minute over the fills' minutes.
std::vector<TickValue> Bars(const std::vector<TradeType>& fills) {
  std::vector<TickValue> bars(fills.size());
  for (std::size_t i = 0; i < fills.size(); ++i) {
    TickValue& b = bars[i];
    std::snprintf(b.instrumentCode, sizeof b.instrumentCode, "rb2505");
    b.tradeTime = fills[i].tradeTime;
    b.open = b.close = fills[i].price;
    b.high = b.close + 3;
    b.low = b.close - 3;
    b.volume = 10;
  }
  return bars;
}

using Rows = std::vector<std::vector<std::string>>;

class PlainModel : public QAbstractTableModel {
 public:
  PlainModel(const Rows& rows, int columns) : m_rows(rows), m_columns(columns) {}
  int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(m_rows.size()); }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return m_columns; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return QString::fromStdString(m_rows[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())]);
  }

 private:
  const Rows& m_rows;
  int m_columns;
};

std::string Text(const char* format, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

std::string TimeText(double t) {
  const std::time_t v = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&v, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The plain side: `columns` texts a row (numbers and times formatted in one loop).
Rows PlainRows(const std::vector<TradeType>& fills, int columns) {
  Rows rows(fills.size());
  for (std::size_t i = 0; i < fills.size(); ++i) {
    const TradeType& t = fills[i];
    auto& row = rows[i];
    row.reserve(static_cast<std::size_t>(columns));
    row.push_back(std::to_string(i + 1));
    row.push_back(t.strCode);
    while (static_cast<int>(row.size()) + 2 < columns) row.push_back(Text("%.2f", t.price));
    row.push_back(TimeText(t.tradeTime));
    row.push_back(TimeText(t.tradeTime + 60));
  }
  return rows;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <class View>
void Paint(View& view) {
  view.resize(760, 200);
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  view.render(&painter);
}

double PlainShown(const std::vector<TradeType>& fills, int columns) {
  const auto start = std::chrono::steady_clock::now();
  const Rows rows = PlainRows(fills, columns);
  PlainModel model(rows, columns);
  QTableView view;
  view.setModel(&model);
  Paint(view);
  return MsSince(start);
}

// Each iteration: the list tab `label` of a new ResultTabs (`fill` builds
// what it shows first) laid out in the grid and painted, then the plain side
// over `plainFills` with `columns` texts a row.
template <class Fill>
void ShowAlternating(benchmark::State& state, const char* label, Fill fill, EvaluationReport& report,
                     const std::vector<TradeType>& plainFills, int columns) {
  ProbabilityAnalysis probability;
  std::vector<double> shown, plain;
  int rows = 0;
  for (auto _ : state) {
    {
      const auto start = std::chrono::steady_clock::now();
      ResultTabs tabs;
      fill(tabs);
      tabs.ShowListForTab(label, report, probability);
      ResultListView view(tabs, nullptr);
      view.LayOut();
      Paint(view);
      shown.push_back(MsSince(start));
      rows = view.model()->rowCount();
    }
    plain.push_back(PlainShown(plainFills, columns));
  }
  state.counters["rows"] = rows;
  state.counters["shown_ms"] = Median(shown);
  state.counters["plain_ms"] = Median(plain);
  state.counters["x_of_plain"] = Median(shown) / std::max(Median(plain), 1e-9);
}

void BM_TradeRows(benchmark::State& state) {
  const std::vector<TradeType> fills = Fills(static_cast<int>(state.range(0)));
  std::vector<double> points, money;
  for (std::size_t i = 0; i < fills.size(); ++i) {
    points.push_back(static_cast<double>(i % 97) - 40);
    money.push_back(10.0 * points.back());
  }
  EvaluationReport report;
  ShowAlternating(
      state, "成交记录", [&](ResultTabs& tabs) { tabs.BuildTradeRows(fills, points, money, 0); }, report, fills, 11);
}

void BM_Excursion(benchmark::State& state) {
  const std::vector<TradeType> fills = Fills(2 * static_cast<int>(state.range(0)));
  const std::vector<TickValue> bars = Bars(fills);
  InstrumentConfigInfo rb;
  rb.strCode = "rb2505";
  rb.nVolumeMultiple = 10;
  rb.dLongMarginRatio = rb.dShortMarginRatio = 0.1;
  const std::map<std::string, InstrumentConfigInfo> contracts = {{"rb2505", rb}};
  EvaluationReport report;
  report.Run({"均线交叉", "2025-03-03至2025-06-01", "u1", ""}, bars, fills, contracts);
  const std::vector<TradeType> closes(fills.begin(), fills.begin() + state.range(0));
  ShowAlternating(state, "平仓分析", [](ResultTabs&) {}, report, closes, 12);
}

// 250 days of one-minute bars from 2015-01-01 on in files of 40,000 bars,
// the module built once; the strategy host on the installation.
struct KlineRoad {
  static constexpr std::size_t kBars = 250 * 1440;
  suitetest::TempInstallDir install;
  std::vector<std::string> files;
  std::string module;
  std::string error;

  KlineRoad() {
    module = benchroad::BuildSampleMaCross(install, error);
    if (module.empty()) return;
    files = benchroad::WriteHistoryFiles(install, benchroad::WanderingBars(kBars), 40000);
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_Init("main", nullptr);
    Pm_RegisterRunModule("MaCross", module);
    Pm_SetHistorySource([this](const PolicyHistoryRequest&, std::vector<std::string>& out) { out = files; });
  }
  ~KlineRoad() {
    Evaluation_Release();
    Pm_SetHistorySource(nullptr);
    Pm_RegisterRunModule("MaCross", "");
    Pm_Release();
  }
};

void BM_KlineRun(benchmark::State& state) {
  static KlineRoad road;
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  PreviewServices s;
  s.pickContract = [](QWidget*, std::string& code, std::string& name) {
    code = "rb2505";
    name = "螺纹钢2505";
    return true;
  };
  s.hasTradeDays = [](const std::string&, const std::string&, const std::string&) { return true; };
  s.now = [] { return static_cast<std::int64_t>(1500000000); };  // 2017-07-14
  s.userFile = "user/u1/PreviewKlineCfg.json";
  s.strategyFile = "system/user/u1/MaCross.json";
  CDlgPreViewKline dlg(s);
  dlg.SetStrategy("MaCross");
  dlg.resize(1200, 800);
  dlg.show();
  QApplication::processEvents();
  dlg.OnSelectContract();
  static_cast<QLineEdit*>(dlg.Control(CDlgPreViewKline::IDC_CAPITAL))->setText("1000000");
  const QSignalBlocker quiet(dlg.Control(CDlgPreViewKline::IDC_END));
  static_cast<QDateEdit*>(dlg.Control(CDlgPreViewKline::IDC_START))->setDate(QDate(2015, 1, 1));
  static_cast<QDateEdit*>(dlg.Control(CDlgPreViewKline::IDC_END))->setDate(QDate(2015, 9, 7));
  auto previewRun = [&dlg] {
    const auto start = std::chrono::steady_clock::now();
    dlg.RunEvaluation(1);
    Evaluation_WaitAll();
    dlg.OnTimer(PreviewRun::kTimerId);
    QImage image(dlg.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    dlg.render(&painter);
    dlg.WaitForReport();
    return MsSince(start);
  };
  auto runnerRun = [] {
    const auto start = std::chrono::steady_clock::now();
    Evaluation_StartAll("20150101", "20150907", 1000000, true);
    Evaluation_WaitAll();
    return MsSince(start);
  };
  previewRun();  // the history read once, as for a user's second run
  std::vector<double> preview, runner;
  // In turn which goes first: each run leaves the caches and the heap to the one after it.
  bool previewFirst = true;
  for (auto _ : state) {
    if (previewFirst) preview.push_back(previewRun());
    runner.push_back(runnerRun());
    if (!previewFirst) preview.push_back(previewRun());
    previewFirst = !previewFirst;
  }
  std::string why;
  if (dlg.Run().Running() || Evaluation_GetRunState(0, why) != EvaluationRunState::Complete) {
    state.SkipWithError(("the run did not complete: " + why).c_str());
    return;
  }
  state.counters["trades"] = static_cast<double>(dlg.KeptTrades().size());
  state.counters["preview_ms"] = Median(preview);
  state.counters["runner_ms"] = Median(runner);
  state.counters["x_of_runner"] = Median(preview) / std::max(Median(runner), 1e-9);
  dlg.close();
}

BENCHMARK(BM_KlineRun)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TradeRows)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Excursion)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
