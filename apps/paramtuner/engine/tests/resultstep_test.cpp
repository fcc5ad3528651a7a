// The optimiser's result step: rows of finished evaluations and their ranking.
#include "paramtuner/resultstep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <thread>

namespace {

using Paramtuner::OptimizeResult;
using Paramtuner::ResultRow;
using Paramtuner::ResultStep;

// Contract "A": 10 money per price point, no fees.
ContractFactsTable Facts() {
  ContractFactsTable facts;
  facts.Add("A", ContractTerms{10, 0, 1, 0.1}, {});
  return facts;
}

TradeType Trade(SIGNAL_KIND kind, double price, double time) {
  TradeType t;
  t.strCode = "A";
  t.direction = kind;
  t.price = price;
  t.vol = 1;
  t.tradeTime = time;
  return t;
}

// One long round trip per close price, opening at 100, a minute apart.
std::vector<TradeType> RoundTrips(std::initializer_list<double> closes) {
  std::vector<TradeType> trades;
  double time = 1736298000;  // 2025-01-08 09:00 exchange time
  for (double close : closes) {
    trades.push_back(Trade(LONG_BUY, 100, time));
    trades.push_back(Trade(LONG_SELL, close, time + 60));
    time += 120;
  }
  return trades;
}

OptimizeResult Result(const std::string& text, std::vector<TradeType> trades, bool partial = false,
                      std::uint64_t run = 1) {
  OptimizeResult r;
  r.paramText = text;
  r.trades = std::move(trades);
  r.partial = partial;
  r.run = run;
  return r;
}

// Runs body(t) for t = 0 .. threads - 1, each on a thread of its own, and waits for them all.
void OnThreads(int threads, const std::function<void(int)>& body) {
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) running.emplace_back(body, t);
  for (std::thread& t : running) t.join();
}

std::vector<std::string> Column(const std::vector<ResultRow>& rows, int column) {
  std::vector<std::string> texts;
  for (const ResultRow& r : rows) texts.push_back(r.texts[static_cast<std::size_t>(column)]);
  return texts;
}

TEST(OptimiserResultStep, RanksCompleteRowsByScoreThenParametersAndPartialOnesLast) {
  const ContractFactsTable facts = Facts();
  ResultStep step(facts);
  step.Reset(RunContext{1000, 1736265600, 1736870400, "MaCross", "A", "1 分钟"}, 1);
  // Capital 1000. +50: net value 1.05, no drawdown (ratio floored at 0.01):
  // score 105.00. -50: 0.95 / 0.01 = 95.00 (kept as it stands: one losing
  // trade outranks the good run below). +200 then -100: net value 1.10,
  // drawdown 100 / (1000 + 200): score 1.1 / (100 / 1200) = 13.20.
  step.Add(Result("10,20", RoundTrips({120, 90})));
  step.Add(Result("9,1", RoundTrips({120, 90})));  // equal scores: by the numbers, not the text
  step.Add(Result("7,3", RoundTrips({95})));
  step.Add(Result("5,20", RoundTrips({120, 90})));
  step.Add(Result("8,8", RoundTrips({105}), true));  // cut short: after every complete row
  step.Add(Result("6,6", RoundTrips({105})));
  step.Add(Result("4,4", {}));                       // no trades: counted, no row
  step.Add(Result("3,3", RoundTrips({105}), false, 2));  // another run: ignored

  EXPECT_EQ(step.RowCount(), 6u);
  EXPECT_EQ(step.NoTradeCount(), 1u);
  EXPECT_EQ(step.Handled(), 7u);
  const std::vector<ResultRow> rows = step.Ranked();
  EXPECT_EQ(Column(rows, 1), (std::vector<std::string>{"6,6", "7,3", "5,20", "9,1", "10,20", "8,8"}));
  EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(Column(rows, 2), (std::vector<std::string>{"105.00", "95.00", "13.20", "13.20", "13.20", "105.00"}));
  EXPECT_TRUE(rows.back().partial);
  // The top rows alone, and all six through the rows whose trades are kept
  // (ranked as they came): the same order, the cut-short row last.
  EXPECT_EQ(Column(step.Ranked(2), 1), (std::vector<std::string>{"6,6", "7,3"}));
  EXPECT_EQ(Column(step.Ranked(6), 1), (std::vector<std::string>{"6,6", "7,3", "5,20", "9,1", "10,20", "8,8"}));
  EXPECT_EQ(Column(step.Ranked(6), 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

TEST(OptimiserResultStep, KeepsTheTradesOfTheBestRowsOnly) {
  const ContractFactsTable facts = Facts();
  ResultStep step(facts, 2);
  step.Reset(RunContext{1000, 1736265600, 1736870400, "MaCross", "A", "1 分钟"}, 7);
  step.Add(Result("1", RoundTrips({120, 90}), false, 7));  // 13.20
  step.Add(Result("2", RoundTrips({105}), false, 7));      // 105.00
  step.Add(Result("3", RoundTrips({95}), false, 7));       // 95.00: "1" drops out
  RunStatisticsResult report;
  EXPECT_FALSE(step.Report("1", report));
  ASSERT_TRUE(step.Report("2", report));
  ASSERT_EQ(report.report.size(), 35u);
  EXPECT_EQ(report.report[0], "MaCross");
  EXPECT_EQ(report.report[6], "1050.00 RMB");  // final equity
  EXPECT_EQ(report.report[24], "105.00");
  EXPECT_TRUE(step.Report("3", report));
  // Reset empties rows, counts and kept trades.
  step.Reset(RunContext{1000, 0, 0, "", "A", ""}, 8);
  EXPECT_EQ(step.Handled(), 0u);
  EXPECT_FALSE(step.Report("2", report));
}

TEST(OptimiserResultStep, RowsFromManyThreadsAtOnce) {
  const ContractFactsTable facts = Facts();
  ResultStep step(facts, 10);
  step.Reset(RunContext{1000, 1736265600, 1736870400, "MaCross", "A", "1 分钟"}, 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) step.Add(Result(std::to_string(t * 50 + i), RoundTrips({100.0 + i % 7})));
    });
  for (std::thread& t : threads) t.join();
  const std::vector<ResultRow> rows = step.Ranked();
  ASSERT_EQ(rows.size(), 200u);
  // Best: +6 points (net value 1.06, score 106.00); among equals the smallest number first.
  EXPECT_EQ(rows.front().texts[1], "6");
  EXPECT_EQ(rows.front().texts[2], "106.00");
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_FALSE(ResultStep::RanksBefore(rows[i], rows[i - 1]));
  // The best ten (those whose trades are kept): +6 points, smallest numbers first.
  const std::vector<ResultRow> best = step.Ranked(10);
  ASSERT_EQ(best.size(), 10u);
  for (std::size_t i = 0; i < best.size(); ++i) {
    EXPECT_EQ(best[i].texts[2], "106.00") << i;
    if (i > 0) EXPECT_LT(std::stoi(best[i - 1].texts[1]), std::stoi(best[i].texts[1]));
  }
}

TEST(OptimiserResultStep, TheTradesKeptFromManyThreadsAreTheBestRowsOwn) {
  const ContractFactsTable facts = Facts();
  ResultStep step(facts, 5);
  step.Reset(RunContext{1000, 1736265600, 1736870400, "MaCross", "A", "1 分钟"}, 1);
  // Result k closes one trade k points up (10 money a point): the best five are 35..39.
  OnThreads(4, [&](int t) {
    for (int k = t; k < 40; k += 4) step.Add(Result(std::to_string(k), RoundTrips({100.0 + k})));
  });
  for (int k = 0; k < 40; ++k) {
    SCOPED_TRACE(k);
    RunStatisticsResult report;
    ASSERT_EQ(step.Report(std::to_string(k), report), k >= 35);
    if (k < 35) continue;
    char equity[32];
    std::snprintf(equity, sizeof equity, "%.2f RMB", 1000.0 + 10.0 * k);
    EXPECT_EQ(report.report[6], equity);  // its own trades, not another row's
  }
}

}  // namespace
