// The strategy report window opened on one strategy's trades, offscreen:
//   BM_OpenReport/N  a new report window (1180 x 640) refilled with N trades
//                    (CPolicyReportDlg::ShowPolicyReport: the report figures,
//                    the curve and the trade list) and painted once, beside
//                    the plain baseline of the same iteration: the ten texts
//                    of each trade formatted in one plain loop and a plain
//                    QTableView over them, as large, painted once.
// Counters: open_ms and plain_ms (medians of the iterations, the two
// alternating), x_of_plain (their ratio), rows (the trade list's, the titles
// included). The target: 100,000 trades open in at most 300 ms.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTableView>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "panels/report_window.h"
#include "platform/timezone.h"

namespace {

const ContractFactsTable& Facts() {
  static const ContractFactsTable facts = [] {
    ContractFactsTable t;
    t.Add("rb2505", {10, 0, 1, 0.1}, {1.5, 0, 1.5, 0});
    return t;
  }();
  return facts;
}

// A long-only strategy of n trades, one a minute, opening and closing in turn.
ReportWindowModel::Run Trades(int n) {
  ReportWindowModel::Run run;
  run.strategyName = "均线交叉";
  run.cycleValue = 1;
  run.cycleUnit = 60;
  const double start = 1740963600;  // 2025-03-03 09:00
  for (int i = 0; i < n; ++i) {
    TradeType t;
    t.strCode = "rb2505";
    t.direction = i % 2 == 0 ? LONG_BUY : LONG_SELL;
    t.price = 3500 + (i * 37 % 211) - 100;
    t.vol = 1 + i % 3;
    t.fee = 1.5 * t.vol;
    t.tradeTime = start + 60.0 * i;
    run.trades.push_back(t);
  }
  run.dataText = std::to_string(n) + "|2025-03-03 09:00:00|2025-06-01 15:00:00";
  return run;
}

using Row = std::array<std::string, 10>;

// The plain list: the same ten columns of texts, nothing else.
class PlainModel : public QAbstractTableModel {
 public:
  explicit PlainModel(const std::vector<Row>& rows) : m_rows(rows) {}
  int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(m_rows.size()); }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return 10; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return QString::fromStdString(m_rows[index.row()][index.column()]);
  }

 private:
  const std::vector<Row>& m_rows;
};

// The trade list's texts in one plain loop: number, code, side, effect,
// price, lots, fee, points, money (the trade's own difference to the one
// before) and time.
std::vector<Row> PlainRows(const std::vector<TradeType>& trades) {
  std::vector<Row> rows(trades.size());
  plat::LocalTimeText times;
  char buf[32];
  for (std::size_t k = 0; k < trades.size(); ++k) {
    const TradeType& t = trades[trades.size() - 1 - k];
    Row& row = rows[k];
    row[0] = std::to_string(trades.size() - k);
    row[1] = t.strCode;
    row[2] = t.direction == LONG_BUY ? "买" : "卖";
    row[3] = t.direction == LONG_BUY ? "开" : "平";
    std::snprintf(buf, sizeof buf, "%.0f", t.price);
    row[4] = buf;
    row[5] = std::to_string(t.vol);
    std::snprintf(buf, sizeof buf, "%.2f", t.fee);
    row[6] = buf;
    const double points = k + 1 < trades.size() ? t.price - trades[trades.size() - 2 - k].price : 0;
    std::snprintf(buf, sizeof buf, "%.0f", points);
    row[7] = buf;
    std::snprintf(buf, sizeof buf, "%.0f", points * 10 * t.vol);
    row[8] = buf;
    row[9] = std::string(times.Format(t.tradeTime));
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

void BM_OpenReport(benchmark::State& state) {
  const ReportWindowModel::Run run = Trades(static_cast<int>(state.range(0)));
  std::vector<double> open, plain;
  int rows = 0;
  for (auto _ : state) {
    {
      const auto start = std::chrono::steady_clock::now();
      CPolicyReportDlg report;
      report.ShowPolicyReport(run, Facts());
      QImage image(report.size(), QImage::Format_ARGB32_Premultiplied);
      QPainter painter(&image);
      report.render(&painter);
      painter.end();
      open.push_back(MsSince(start));
      rows = report.TradeList()->model()->rowCount();
    }
    {
      const auto start = std::chrono::steady_clock::now();
      const std::vector<Row> texts = PlainRows(run.trades);
      PlainModel model(texts);
      QTableView view;
      view.setModel(&model);
      view.resize(1180, 640);
      QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
      QPainter painter(&image);
      view.render(&painter);
      painter.end();
      plain.push_back(MsSince(start));
    }
  }
  state.counters["rows"] = rows;
  state.counters["open_ms"] = Median(open);
  state.counters["plain_ms"] = Median(plain);
  state.counters["x_of_plain"] = Median(open) / std::max(Median(plain), 1e-9);
}
BENCHMARK(BM_OpenReport)->Arg(10000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
