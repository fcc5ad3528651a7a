// The report view (评测详情) paged offscreen on a report of 100,000 closed
// trades:
//   BM_AssetPageLink  the asset page's link to the next page followed (pages
//                     2,500 on, 20 rows, each page new to the view) until the
//                     dialog (1200 x 760) is painted, beside the plain
//                     baseline of the same iteration: the same 20 rows' texts
//                     formatted in one plain loop into an HTML table shown in a
//                     plain text browser as large, painted once.
// Counters: link_ms and plain_ms (medians of the iterations, the two
// alternating), x_of_plain (their ratio), emit_ms (the link's page update
// before the paint), open_ms (the first showing, the pages drawn once). The target: the link to the painted page in at most 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/timezone.h"
#include "preview/dlg_browser.h"
#include "reports/evaluation_report.h"

namespace {

constexpr int kTrades = 100000;
constexpr int kFirstPage = 2500;

// One trade a minute, each closed 30 seconds after it opened.
ReportRecord Record() {
  ReportRecord r;
  r.header.name = "均线交叉";
  const std::int64_t start = 1740963600;  // 2025-03-03 09:00
  r.closedTrades.reserve(kTrades);
  for (int i = 0; i < kTrades; ++i) {
    ClosedTrade t;
    t.name = "均线交叉";
    t.contract = "rb2505";
    t.side = i % 2 == 0 ? "平多" : "平空";
    t.lots = 1 + i % 3;
    t.result = (i * 37 % 211) - 100;
    t.netResult = t.result - 3;
    t.openFee = 1.5;
    t.closeFee = 1.5;
    t.margin = 3500.0 * t.lots;
    t.openTime = start + 60 * i;
    t.closeTime = start + 60 * i + 30;
    t.openPrice = 3500;
    t.closePrice = 3501;
    t.netValueAtOpen = 10000000;
    t.netValueAfterClose = 10000000 + t.netResult;
    r.closedTrades.push_back(t);
  }
  r.closedLots = kTrades;
  return r;
}

std::string TimeText(std::int64_t t) { return std::string(plat::LocalTimeText().Format(t)); }

// The plain page: page `page`'s 20 rows (two a trade) as a table of six texts.
std::string PlainPage(const ReportRecord& r, int page) {
  std::string html = "<html><body><h3>资产变化</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">";
  char buf[64];
  for (int row = (page - 1) * 20; row < page * 20; ++row) {
    const ClosedTrade& t = r.closedTrades[static_cast<std::size_t>(row / 2)];
    const bool open = row % 2 == 0;
    html += "<tr><td>" + TimeText(open ? t.openTime : t.closeTime) + "</td>";
    for (double v : {t.margin, t.netValueAtOpen, t.netValueAfterClose, t.openFee, t.result}) {
      std::snprintf(buf, sizeof buf, "<td>%.2f</td>", v);
      html += buf;
    }
    html += "</tr>";
  }
  return html + "</table></body></html>";
}

void Paint(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  widget.render(&painter);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_AssetPageLink(benchmark::State& state) {
  const ReportRecord record = Record();
  const auto opening = std::chrono::steady_clock::now();
  CDlgBrowserGraph dialog;
  dialog.SetReportData(&record);
  dialog.show();
  QApplication::processEvents();
  Paint(dialog);
  const double open = MsSince(opening);
  std::vector<double> link, plain, emitted;
  int page = kFirstPage;
  QTextBrowser plainView;
  plainView.resize(CDlgBrowserGraph::kWidth, CDlgBrowserGraph::kHeight);
  for (auto _ : state) {
    {
      const auto start = std::chrono::steady_clock::now();
      emit dialog.Page()->anchorClicked(QUrl(QString("report:asset?page=%1").arg(page)));
      emitted.push_back(MsSince(start));
      Paint(dialog);
      link.push_back(MsSince(start));
    }
    {
      const auto start = std::chrono::steady_clock::now();
      plainView.setHtml(QString::fromStdString(PlainPage(record, page)));
      Paint(plainView);
      plain.push_back(MsSince(start));
    }
    if (dialog.AssetPage() != page) state.SkipWithError("the link did not move the page");
    ++page;
  }
  state.counters["open_ms"] = open;
  state.counters["emit_ms"] = Median(emitted);
  state.counters["link_ms"] = Median(link);
  state.counters["plain_ms"] = Median(plain);
  state.counters["x_of_plain"] = Median(link) / std::max(Median(plain), 1e-9);
}
BENCHMARK(BM_AssetPageLink)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

