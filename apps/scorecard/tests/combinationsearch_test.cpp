// The combination search: generation order, the split of the work, the
// ranked list and its sort keys, cancelling, and the combined figures of the
// evaluation's own results (members that never traded included).
#include "scorecard/combinationsearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <thread>
#include <cstdio>
#include <functional>

#include "foundation/text.h"
#include "scorecard_fixture.h"

using namespace scorecardtest;

namespace {

std::vector<std::vector<int>> Split(const std::vector<int>& flat, int k) {
  std::vector<std::vector<int>> out;
  for (std::size_t i = 0; i < flat.size(); i += static_cast<std::size_t>(k))
    out.emplace_back(flat.begin() + static_cast<long>(i), flat.begin() + static_cast<long>(i) + k);
  return out;
}

// Texts "t1".."t35" with the score (row 25) from a function of the number.
class FakeEvaluator : public CombinationEvaluator {
 public:
  explicit FakeEvaluator(std::function<double(int)> score) : m_score(std::move(score)) {}
  std::vector<std::string> Evaluate(std::span<const int>, int number) const override {
    std::vector<std::string> texts;
    for (int i = 1; i <= 35; ++i) texts.push_back("t" + std::to_string(i));
    texts[24] = Str_Format("%.2f", m_score(number));
    return texts;
  }

 private:
  std::function<double(int)> m_score;
};

// Strategy r of n: one long lot opened at 3500 and closed r points higher, so
// its net is 10 r - 5 (fees 2 + 3).
std::vector<StrategyResult> OneTradeStrategies(int n, const EvaluationSettings& settings) {
  std::vector<StrategyResult> out;
  for (int r = 1; r <= n; ++r) {
    EvaluationStrategy s{"S" + std::to_string(r), "rb2505", 1, 60,
                         {Fill(LONG_BUY, 3500, 1, "2025-03-03 09:30:00"),
                          Fill(LONG_SELL, 3500 + r, 1, "2025-03-03 10:00:00")}};
    out.push_back(CalStrategyResult(s, settings, Facts()));
  }
  return out;
}

}  // namespace

TEST(CombinationSearch, CombinationsComeLargestGreatestMemberFirst) {
  EXPECT_EQ(Split(Group_EnumCombinations(4, 2), 2),
            (std::vector<std::vector<int>>{{3, 4}, {2, 4}, {1, 4}, {2, 3}, {1, 3}, {1, 2}}));
  EXPECT_EQ(Split(Group_EnumCombinations(5, 5), 5), (std::vector<std::vector<int>>{{1, 2, 3, 4, 5}}));
  EXPECT_EQ(Split(Group_EnumCombinations(5, 3), 3).front(), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(Split(Group_EnumCombinations(5, 3), 3).back(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Group_EnumCombinations(20, 10).size(), 184756u * 10u);
}

TEST(CombinationSearch, LargeRunsSplitTheWorkAndKeepTheSecondWorker) {
  FakeEvaluator fake([](int number) { return number; });
  CombinationSearch search(fake);
  EXPECT_FALSE(search.Start(4, 1));
  EXPECT_FALSE(search.Start(4, 5));
  const struct {
    int n, k;
    std::vector<int> sizes;
  } runs[] = {
      {45, 2, {990}},        // below 1000: one worker
      {4, 2, {6}},           //
      {14, 4, {500, 501}},   // 1001: split, the rest to the second
      {4, 2, {3, 3}},        // the second worker stays
      {7, 3, {17, 18}},      // half rounded down to the first
  };
  for (const auto& run : runs) {
    ASSERT_TRUE(search.Start(run.n, run.k)) << run.n;
    EXPECT_FALSE(search.Start(run.n, run.k));  // one run at a time
    EXPECT_EQ(search.WorkSizes(), run.sizes) << run.n << " " << run.k;
    ASSERT_TRUE(search.Wait());
    EXPECT_EQ(search.Done(), 0);
    EXPECT_EQ(search.Rows().size(), static_cast<std::size_t>(std::min(1000, search.Total())));
  }
}

TEST(CombinationSearch, TheBestThousandByScoreAreRankedTiesInGenerationOrder) {
  const auto score = [](int number) { return (number * 37) % 101 / 4.0; };  // many ties
  FakeEvaluator fake(score);
  CombinationSearch search(fake);
  ASSERT_TRUE(search.Start(14, 4));  // 1001 combinations
  ASSERT_TRUE(search.Wait());
  std::vector<int> expected;
  for (int i = 1; i <= 1001; ++i) expected.push_back(i);
  std::sort(expected.begin(), expected.end(), [&](int a, int b) {
    const double x = std::round(score(a) * 100), y = std::round(score(b) * 100);
    return x != y ? x > y : a < b;
  });
  expected.resize(1000);
  const auto& rows = search.Rows();
  ASSERT_EQ(rows.size(), 1000u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i][0], std::to_string(i + 1));
    ASSERT_EQ(rows[i][1], "组合" + std::to_string(expected[i])) << i;
  }
  // The texts of a row, in the list's column order.
  const CombinationRow want = {"1",  rows[0][1], "t6",  "t7", "t20", "t23", "t24",
                               "t16", "t19",     "t28", rows[0][10], "t9", "t29 至 t30"};
  EXPECT_EQ(rows[0], want);
}

TEST(CombinationSearch, SortKeysCompareDisplayedValuesAndKeepTies) {
  const auto row = [](const char* name, const char* nv, const char* annual, const char* dd, const char* score) {
    CombinationRow r;
    r[1] = name, r[4] = nv, r[5] = annual, r[9] = dd, r[10] = score;
    return r;
  };
  const std::vector<CombinationRow> rows = {
      row("A", "1.05", "-12.34 %", "2.50 %", "42.00"),
      row("B", "0.98", "9.00 %", "1.00 %", "98.00"),
      row("C", "1.05", "120.00 %", "10.00 %", "10.50"),
      row("D", "1.10", "-1.00 %", "1.00 %", "110.00"),
  };
  const struct {
    CombinationSort key;
    std::string order;
  } cases[] = {
      {CombinationSort::NetValue, "DACB"},
      {CombinationSort::AnnualReturn, "CBDA"},
      {CombinationSort::Drawdown, "BDAC"},
      {CombinationSort::Score, "DBAC"},
  };
  for (const auto& c : cases) {
    auto sorted = rows;
    Group_SortRows(sorted, c.key);
    std::string order;
    for (const auto& r : sorted) order += r[1];
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(sorted.back()[0], "4");
  }
}

TEST(CombinationSearch, AllTwentyChooseTenOfOneTradeStrategies) {
  EvaluationSettings settings = Settings();
  settings.capital = 1000;
  GroupEvaluator evaluator(OneTradeStrategies(20, settings), settings);
  CombinationSearch search(evaluator);
  ASSERT_TRUE(search.Start(20, 10));
  EXPECT_EQ(search.Total(), 184756);
  EXPECT_EQ(search.WorkerCount(), 2);
  ASSERT_TRUE(search.Wait());
  const auto& rows = search.Rows();
  ASSERT_EQ(rows.size(), 1000u);

  // Every member made money once, so no drawdown (shown 0.00 %) and the score
  // is net value / 0.01 = 100 x net value = 100 + (10 x sum of members - 50) / 100; the best
  // combination is 11..20, the first generated.
  const auto scoreOf = [](int sum) { return Str_Format("%.2f", 100.0 * (10000.0 + 10.0 * sum - 50.0) / 10000.0); };
  EXPECT_EQ(rows[0][1], "组合1");
  EXPECT_EQ(rows[0][10], scoreOf(155));
  EXPECT_EQ(rows[0][9], "0.00 %");
  EXPECT_EQ(rows[0][2], "10000.00 RMB");
  // The thousandth best sum of members, counted over all subsets of ten.
  std::vector<int> sums;
  for (unsigned mask = 0; mask < (1u << 20); ++mask) {
    if (std::popcount(mask) != 10) continue;
    int sum = 0;
    for (int r = 1; r <= 20; ++r) sum += (mask >> (r - 1)) & 1u ? r : 0;
    sums.push_back(sum);
  }
  ASSERT_EQ(sums.size(), 184756u);
  std::nth_element(sums.begin(), sums.begin() + 999, sums.end(), std::greater<>());
  EXPECT_EQ(rows[999][10], scoreOf(sums[999]));
  EXPECT_EQ(rows[999][0], "1000");
  for (std::size_t i = 1; i < rows.size(); ++i)
    ASSERT_GE(std::strtod(rows[i - 1][10].c_str(), nullptr), std::strtod(rows[i][10].c_str(), nullptr));
}

TEST(CombinationSearch, ACancelEndsTheRunAndAFreshRunStillWorks) {
  EvaluationSettings settings = Settings();
  GroupEvaluator evaluator(OneTradeStrategies(20, settings), settings);
  CombinationSearch search(evaluator);
  ASSERT_TRUE(search.Start(20, 10));
  while (search.Done() == 0) std::this_thread::yield();
  search.Cancel();
  EXPECT_FALSE(search.Running());
  EXPECT_FALSE(search.Wait());
  EXPECT_TRUE(search.Rows().empty());
  ASSERT_TRUE(search.Start(4, 2));
  ASSERT_TRUE(search.Wait());
  EXPECT_EQ(search.Rows().size(), 6u);
  EXPECT_EQ(search.WorkerCount(), 2);
}

TEST(CombinationSearch, TheCombinedResultIsTheEvaluationsCombination) {
  const EvaluationSettings settings = Settings();
  std::vector<StrategyResult> results = {CalStrategyResult(StrategyA(), settings, Facts()),
                                         CalStrategyResult(StrategyB(), settings, Facts())};
  const GroupResult whole = Group_Evaluate(results, settings);
  GroupEvaluator evaluator(results, settings);
  const std::vector<int> members = {1, 2, 3};  // 3 is beyond the data: skipped
  const GroupResult combined = evaluator.Combine(members, 7);
  ASSERT_TRUE(whole.hasResult);
  ASSERT_EQ(combined.texts.size(), whole.texts.size());
  EXPECT_EQ(combined.texts[0], "组合7");
  for (std::size_t i = 1; i < whole.texts.size(); ++i) EXPECT_EQ(combined.texts[i], whole.texts[i]) << i;
}

TEST(CombinationSearch, MembersThatNeverTradedCountWithTheirCapital) {
  const EvaluationSettings settings = Settings();  // capital 100000
  std::vector<StrategyResult> results(2);          // two strategies without trades
  results.push_back(CalStrategyResult(StrategyA(), settings, Facts()));
  GroupEvaluator evaluator(results, settings);
  const std::vector<int> idle = {1, 2};
  const auto none = evaluator.Evaluate(idle, 1);
  ASSERT_EQ(none.size(), 35u);
  EXPECT_EQ(none[5], "200000.00 RMB");  // capital of two
  EXPECT_EQ(none[6], "200000.00 RMB");  // final equity
  EXPECT_EQ(none[19], "1.00");          // net value
  EXPECT_EQ(none[27], "0.00 %");        // no drawdown (the score divides by 0.01)
  EXPECT_EQ(none[24], "100.00");        // score
  EXPECT_EQ(none[15], "1.00 %");        // no decided trade: the list's 1.00 %
  // A's nets are 95 and -210: two capitals, final 200000 - 115.
  const std::vector<int> mixed = {2, 3};
  const auto one = evaluator.Evaluate(mixed, 2);
  EXPECT_EQ(one[5], "200000.00 RMB");
  EXPECT_EQ(one[6], "199885.00 RMB");
  EXPECT_EQ(one[10], "2 次");
}

TEST(CombinationSearch, TheListRaisesTheWinRateWhereTheCombinedResultShowsNone) {
  // Fees of 0 so that a close at its open price is neither won nor lost.
  const EvaluationSettings settings = Settings();
  ContractFactsTable free;
  free.Add("rb2505", {10, 0, 1, 0.1}, {});
  const auto closedAt = [](double close) {
    return EvaluationStrategy{"S", "rb2505", 1, 60,
                              {Fill(LONG_BUY, 3500, 1, "2025-03-03 09:30:00"),
                               Fill(LONG_SELL, close, 1, "2025-03-03 10:00:00")}};
  };
  const struct {
    double firstClose, secondClose;
    const char* list;      // the combination list's 胜率
    const char* combined;  // the run's 组合结果
  } cases[] = {
      {3500, 3500, "1.00 %", "0.00 %"},  // nothing won or lost
      {3490, 3480, "0.00 %", "0.00 %"},    // all lost
      {3510, 3480, "50.00 %", "50.00 %"},
      {3510, 3520, "100.00 %", "100.00 %"},
  };
  for (const auto& c : cases) {
    const std::vector<StrategyResult> results = {CalStrategyResult(closedAt(c.firstClose), settings, free),
                                                 CalStrategyResult(closedAt(c.secondClose), settings, free)};
    GroupEvaluator evaluator(results, settings);
    const std::vector<int> both = {1, 2};
    EXPECT_EQ(evaluator.Evaluate(both, 1)[15], c.list) << c.firstClose << " " << c.secondClose;
    EXPECT_EQ(Group_Evaluate(results, settings).texts[15], c.combined) << c.firstClose << " " << c.secondClose;
  }
}
