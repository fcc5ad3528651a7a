// The report pages against the report statistics on the same fills: trades,
// net profit, win rate and, where no fees are charged and the deepest fall is
// one run of losing closes, the maximum drawdown.
#include <gtest/gtest.h>
#include <json/value.h>

#include "figures_fixture.h"
#include "foundation/text.h"
#include "reports/evaluation_report.h"
#include "reports/report_stats.h"

using namespace figtest;

namespace {

struct Agreement {
  EvaluationStats stats;
  DrawdownFigure drawdown;
  Json::Value summary;
};

Agreement Evaluate(const std::string& code, const std::vector<std::pair<int, double>>& pairs) {
  // Each pair: the side opened (kOpenLong or kOpenShort), then the price moves
  // by the given points before the one lot is closed.
  std::vector<TradeType> fills;
  std::int64_t t = At(3, 9, 0);
  for (const auto& [open, move] : pairs) {
    const bool isLong = open == kOpenLong;
    fills.push_back(Trade(code, open, 3000, 1, t));
    fills.push_back(Trade(code, isLong ? kCloseLong : kCloseShort, 3000 + (isLong ? move : -move), 1, t + 600));
    t += 3600;
  }
  Agreement a;
  const ReportFigures figures = CalReportFigures(fills, Contracts());
  ApplyFees(fills, figures);
  a.stats = figures.stats;
  std::vector<double> net, times;
  for (const CloseFigure& c : figures.closes) {
    net.push_back(c.runningNet);
    times.push_back(c.time);
  }
  a.drawdown = CalMaxDrawdown(net, times, 0);
  EvaluationReport report;
  report.Run({"MaCross", "", "", ""}, {}, fills, ReportContractMap(code, Contracts()));
  Json::Value page;
  int count = 0;
  EvaluationReport::GetPage(report.Record(), page, "交易汇总", count, 0, 0);
  a.summary = page["交易汇总"];
  return a;
}

TEST(ReportPagesAgreement, TotalsEqualTheStatistics) {
  // "A": 10 per point, 2 to open, 3 to close. Moves +10, -20, -5, +30 points:
  // 100, -200, -50, 300 gross; 150 - 4 x 5 fees = 130 net; 2 wins in 4.
  const Agreement a = Evaluate("A", {{kOpenLong, 10}, {kOpenShort, -20}, {kOpenLong, -5}, {kOpenShort, 30}});
  EXPECT_EQ(a.stats.openLots, 4);
  EXPECT_EQ(a.summary["交易手数"]["全部交易"].asInt(), a.stats.openLots);
  EXPECT_EQ(a.summary["净利润"]["全部交易"].asString(), "130.00");
  EXPECT_EQ(a.summary["净利润"]["全部交易"].asString(), Str_DoubleToString(2, a.stats.grossProfit - a.stats.totalFee));
  EXPECT_EQ(a.summary["盈利比率"]["全部交易"].asString(), "0.50");
  EXPECT_EQ(a.summary["盈利比率"]["全部交易"].asString(),
            Str_DoubleToString(2, static_cast<double>(a.stats.winCount) / a.stats.closeCount));

  // "Z" charges nothing: running net 100, 0, -150, 150 falls by 250 in one
  // run of losing closes, which is the summary's drawdown too.
  const Agreement z = Evaluate("Z", {{kOpenLong, 10}, {kOpenShort, -10}, {kOpenLong, -15}, {kOpenShort, 30}});
  EXPECT_DOUBLE_EQ(z.drawdown.money, 250);
  EXPECT_DOUBLE_EQ(z.summary["最大资产回撤值"]["回撤值"].asDouble(), -z.drawdown.money);
  EXPECT_EQ(z.summary["净利润"]["全部交易"].asString(), "150.00");
}

}  // namespace
