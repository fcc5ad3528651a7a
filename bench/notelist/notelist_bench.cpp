// The note list's hot paths beside plain Qt views doing the same work:
//   BM_ScrollStep/0  "委托单" with 10,000 working orders: one scroll step (a
//                    page down) and the new page painted offscreen; ms a
//                    frame (mean and p99) beside a plain QTableWidget of the
//                    same texts scrolled and painted the same way
//   BM_ScrollStep/1  "成交记录" with 10,000 fills in the virtual right list,
//                    beside a plain table model of the same texts
//   BM_RefreshOneRow a periodic refresh (timer 1501 with the order flag set)
//                    after one order's status changed: the rows and cells
//                    it rewrote (counts), and its ms beside building the rows alone
//   BM_Revaluation   "持仓明细" with 10 positions shown and its timers running
//                    while a feeder thread moves their prices 500 times a
//                    second: the window thread's share of one core with the
//                    revaluation beside the same list without it (no prices),
//                    alternating, and their difference; BM_RevaluationStep
//                    one revaluation of the ten rows alone, without the window
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <set>
#include <thread>

#include <QEventLoop>
#include <QTimer>

#include "notelist/wnd_note_list.h"
#include "trading/trade_env.h"

namespace {

constexpr int kRows = 10000;
constexpr int kSteps = 200;

struct Book {
  std::vector<EntrustRowInfo> orders;
  NoteRowTable trades;
};

Book& TheBook() {
  static Book book = [] {
    Book b;
    for (int i = 0; i < kRows; ++i) {
      EntrustRowInfo e;
      e.strCode = i % 2 ? "rb2505" : "m2509";
      e.strCodeName = i % 2 ? "螺纹钢2505" : "豆粕2509";
      e.strDirect = i % 3 ? "买" : "卖";
      e.strOpenClose = i % 3 ? "开多" : "开空";
      e.strPrice = std::to_string(3000 + i % 500) + ".00";
      e.strVolume = std::to_string(1 + i % 9);
      e.strValidity = "即日";
      e.strStatus = "未成交";
      e.strOrderSysID = std::to_string(100000 + i);
      e.strDate = "2025-03-03 09:01:02";
      e.orderRef = i;
      b.orders.push_back(std::move(e));
    }
    b.trades.push_back({"序号", "合约", "名称", "方向", "价格", "手数", "手续费", "成交时间", "条件"});
    for (int i = 0; i < kRows; ++i)
      b.trades.push_back({std::to_string(i + 1), i % 2 ? "rb2505" : "m2509", i % 2 ? "螺纹钢2505" : "豆粕2509",
                          i % 3 ? "买" : "卖", std::to_string(3000 + i % 500) + ".00", "1", "3.40",
                          "2025-03-03 09:01:02", "手动开仓"});
    return b;
  }();
  return book;
}

NoteListSources Sources() {
  NoteListSources s;
  s.entrusts = [](std::vector<EntrustRowInfo>& out) {
    out = TheBook().orders;
    return static_cast<int>(out.size());
  };
  s.conditions = [](std::vector<ConditionRowInfo>& out) { out.clear(); return 0; };
  s.models = [](std::vector<AutoTradeParam>& out) { out.clear(); };
  s.positions = [](PositionTable& out) { out = {Trade_FuturesPositionTitles()}; return 1; };
  s.optionPositions = [](PositionTable& out) { out = {Trade_OptionPositionTitles()}; return 1; };
  s.trades = [](NoteRowTable& out) {
    out = TheBook().trades;
    return static_cast<int>(out.size());
  };
  return s;
}

// The plain baseline of the right list: the same texts, nothing else.
class PlainModel : public QAbstractTableModel {
 public:
  explicit PlainModel(const NoteRowTable& rows) : m_rows(rows) {}
  int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(m_rows.size()) - 1; }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(m_rows[0].size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return QString::fromStdString(m_rows[index.row() + 1][index.column()]);
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString::fromStdString(m_rows[0][section]);
  }

 private:
  const NoteRowTable& m_rows;
};

// kSteps page-down steps of a view, each painted offscreen; ms per frame.
std::vector<double> Scroll(QAbstractItemView& view) {
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  QScrollBar* bar = view.verticalScrollBar();
  bar->setValue(0);
  std::vector<double> ms;
  for (int i = 0; i < kSteps; ++i) {
    const auto start = std::chrono::steady_clock::now();
    bar->setValue(bar->value() + bar->pageStep());
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return ms;
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / v.size();
}

double P99(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

std::unique_ptr<CWndNoteList> OpenWindow() {
  auto window = std::make_unique<CWndNoteList>(nullptr, Sources(), NoteColumnSettings("", ""), NoteCommandServices::Live());
  window->resize(1600, 300);
  window->ResizeChildren();
  return window;
}

void BM_ScrollStep(benchmark::State& state) {
  const bool trades = state.range(0) == 1;
  auto window = OpenWindow();
  QTableView* list = nullptr;
  if (trades) {
    window->RightTabs().setCurrentIndex(2);
    window->OnTimer(1501);  // the first look at "成交记录" fills on the next tick
    list = &window->RightList();
  } else {
    window->LeftTabs().setCurrentIndex(1);
    list = &window->LeftList();
  }
  // The plain view of the same texts and size.
  PlainModel plainModel(TheBook().trades);
  QTableWidget plainWidget;
  QTableView plainView;
  QAbstractItemView* plain = nullptr;
  if (trades) {
    plainView.setModel(&plainModel);
    plain = &plainView;
  } else {
    const NoteRowTable& rows = window->Rows().Left();
    plainWidget.setColumnCount(static_cast<int>(rows[0].size()));
    plainWidget.setRowCount(static_cast<int>(rows.size()) - 1);
    for (std::size_t r = 1; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c)
        plainWidget.setItem(static_cast<int>(r - 1), static_cast<int>(c),
                            new QTableWidgetItem(QString::fromStdString(rows[r][c])));
    plain = &plainWidget;
  }
  plain->resize(list->size());
  for (int c = 0; c < list->model()->columnCount(); ++c)
    static_cast<QTableView*>(plain)->setColumnWidth(c, list->columnWidth(c));
  std::vector<double> note, base;
  for (auto _ : state) {
    note = Scroll(*list);
    base = Scroll(*plain);
  }
  state.counters["rows"] = list->model()->rowCount();
  state.counters["ms_per_frame"] = Mean(note);
  state.counters["p99_ms"] = P99(note);
  state.counters["plain_ms_per_frame"] = Mean(base);
  state.counters["vs_plain"] = Mean(note) / std::max(Mean(base), 1e-9);
}
BENCHMARK(BM_ScrollStep)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshOneRow(benchmark::State& state) {
  auto window = OpenWindow();
  window->LeftTabs().setCurrentIndex(1);
  long rewrittenCells = 0;
  std::set<int> rewrittenRows;
  QObject::connect(window->LeftList().model(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex& to) {
                     for (int r = from.row(); r <= to.row(); ++r) rewrittenRows.insert(r);
                     rewrittenCells += (to.row() - from.row() + 1) * (to.column() - from.column() + 1);
                   });
  double refreshMs = 0, buildMs = 0;
  long refreshes = 0;
  int flip = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TheBook().orders[kRows / 2].strStatus = ++flip % 2 ? "部分成交" : "未成交";
    rewrittenRows.clear();
    rewrittenCells = 0;
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    bRefreshTradeList = true;
    window->OnTimer(1501);
    auto t1 = std::chrono::steady_clock::now();
    NoteRows alone(Sources());
    alone.BuildLeftRows("委托单");
    benchmark::DoNotOptimize(alone.Left().size());
    auto t2 = std::chrono::steady_clock::now();
    refreshMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    buildMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++refreshes;
  }
  state.counters["rewritten_rows"] = static_cast<double>(rewrittenRows.size());
  state.counters["rewritten_cells"] = static_cast<double>(rewrittenCells);
  state.counters["refresh_ms"] = refreshMs / refreshes;
  state.counters["build_rows_ms"] = buildMs / refreshes;
  state.counters["vs_build"] = refreshMs / std::max(buildMs, 1e-9);
}
BENCHMARK(BM_RefreshOneRow)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the revaluation ---------------------------------------------------------

constexpr int kPositions = 10;
constexpr int kQuotesPerSecond = 500;
constexpr int kRunMs = 2000;

std::string PositionCode(int i) { return "rb25" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1); }

// The last prices the feeder moves and the list reads.
std::array<std::atomic<double>, kPositions>& Prices() {
  static std::array<std::atomic<double>, kPositions> prices{};
  return prices;
}

NoteListSources PositionSources(bool revalue) {
  NoteListSources s = Sources();
  s.positions = [](PositionTable& out) {
    out = {Trade_FuturesPositionTitles()};
    for (int i = 0; i < kPositions; ++i)
      out.push_back({std::to_string(i + 1), PositionCode(i), "螺纹钢" + PositionCode(i).substr(2), i % 2 ? "开空" : "开多",
                     "2", "0", "2", "2", "3481.00", "0.00", "0.00", "3481.00", "0.00", "6788.00"});
    out.push_back({std::to_string(kPositions + 1), "统计", "", "", "20", "0", "20", "20", "", "0.00", "", "", "0.00", ""});
    return static_cast<int>(out.size());
  };
  s.multiplier = [](const std::string&) { return 10.0; };
  if (revalue)
    s.lastPrice = [](const std::string& code, double& last) {
      const int i = std::stoi(code.substr(4)) - 1;
      if (i < 0 || i >= kPositions) return false;
      last = Prices()[i].load(std::memory_order_relaxed);
      return true;
    };
  return s;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// The list shown with its timers running for kRunMs while the prices move:
// the window thread's CPU seconds and the revaluations its timer made.
std::pair<double, std::int64_t> RunList(bool revalue) {
  CWndNoteList window(nullptr, PositionSources(revalue), NoteColumnSettings("", ""), NoteCommandServices::Live());
  window.resize(1600, 300);
  window.show();
  window.ResizeChildren();
  QApplication::processEvents();
  const std::int64_t atOpen = window.Rows().Revaluation().Revaluations();  // the table's first build
  window.StartTimers();
  QEventLoop loop;
  QTimer::singleShot(kRunMs, &loop, &QEventLoop::quit);
  const double start = ThreadCpuSeconds();
  loop.exec();
  const double used = ThreadCpuSeconds() - start;
  window.StopTimers();
  return {used, window.Rows().Revaluation().Revaluations() - atOpen};
}

void BM_Revaluation(benchmark::State& state) {
  std::atomic<bool> feeding{true};
  std::atomic<long> quotes{0};
  for (auto& p : Prices()) p = 3481;
  // 500 quotes a second, round the ten contracts, each a step of the price.
  std::thread feeder([&] {
    auto next = std::chrono::steady_clock::now();
    for (long n = 0; feeding; ++n) {
      next += std::chrono::microseconds(1000000 / kQuotesPerSecond);
      std::this_thread::sleep_until(next);
      Prices()[n % kPositions].store(3481 + (n / kPositions) % 40 - 20.0 + (n % 3), std::memory_order_relaxed);
      ++quotes;
    }
  });
  double plainCpu = 0, cpu = 0, wall = 0;
  std::int64_t revaluations = 0;
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    plainCpu += RunList(false).first;
    const auto [used, done] = RunList(true);
    cpu += used;
    revaluations += done;
    wall += kRunMs / 1000.0;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  feeding = false;
  feeder.join();
  state.counters["quotes_per_s"] = quotes / seconds;
  state.counters["cpu_share"] = cpu / wall;
  state.counters["plain_cpu_share"] = plainCpu / wall;
  state.counters["revaluation_share"] = (cpu - plainCpu) / wall;
  state.counters["x_of_plain"] = cpu / std::max(plainCpu, 1e-9);
  state.counters["revaluations_per_s"] = revaluations / wall;
}
BENCHMARK(BM_Revaluation)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One revaluation of the ten rows alone (prices read, texts written), no window.
void BM_RevaluationStep(benchmark::State& state) {
  NoteRows rows(PositionSources(true));
  rows.BuildRightRows(kNoteTabPosition);
  std::int64_t now = 0;
  long n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPositions; ++i) Prices()[i] = 3481 + (++n % 40) - 20.0;
    now += PositionRevaluation::kIntervalMs;
    benchmark::DoNotOptimize(rows.RevaluePositions(now));
  }
}
BENCHMARK(BM_RevaluationStep)->Unit(benchmark::kMicrosecond);

}  // namespace
