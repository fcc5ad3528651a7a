// The optimiser's run control over the engine with a fake runner pool: the
// range texts, the limit, the worker counts, the completion and the stop.
#include "paramtuner/logic/optimiser_run_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace Paramtuner;

// Runs end at once; values[0] v gives one long round trip 100 -> 100 + v
// (none when `noTrades`).
class InstantPool final : public RunnerPool {
 public:
  // When set, Outcome still reports a complete run but with an empty trade list, which is the case
  // the step counts as having no trades.
  bool noTrades = false;
  // Create adds one slot and Release drops them all, so Count is the number of runners made since
  // the last Release, and an index is valid only below it.
  void Release() override { m_values.clear(); }
  bool Create(const AutoTradeParam&, std::string&) override {
    m_values.emplace_back();
    return true;
  }
  int Count() const override { return static_cast<int>(m_values.size()); }
  // Stores the values for Outcome and returns them joined by commas, 5 and 20 as "5,20". Outcome
  // builds its paramText with the same rule, so both texts name the same parameter set.
  std::string SetVar(int index, const std::vector<std::int32_t>& values) override {
    m_values[static_cast<std::size_t>(index)] = values;
    std::string text;
    for (std::size_t k = 0; k < values.size(); ++k) text += (k ? "," : "") + std::to_string(values[k]);
    return text;
  }
  bool Run(int, const std::string&, const std::string&, int, bool) override { return true; }
  RunnerOutcome Outcome(int index) override {
    const auto& v = m_values[static_cast<std::size_t>(index)];
    RunnerOutcome o;
    for (std::size_t k = 0; k < v.size(); ++k) o.paramText += (k ? "," : "") + std::to_string(v[k]);
    o.complete = true;
    if (!noTrades) {
      TradeType open, close;
      open.strCode = close.strCode = "A";
      open.direction = LONG_BUY;
      close.direction = LONG_SELL;
      open.price = 100;
      // Needs at least one stored value, so SetVar must have run for this index. With 1500 the
      // trade closes at 1600, a gain of 1500 points, which makes the ranking follow the first
      // parameter.
      close.price = 100 + v[0];
      open.vol = close.vol = 1;
      open.tradeTime = 1741000000;
      close.tradeTime = 1741000060;
      o.trades = {open, close};
    }
    return o;
  }
  void RequestStopAll() override {}

 private:
  std::vector<std::vector<std::int32_t>> m_values;
};

// The members are built in the order they are declared: the engine takes the pool, the step takes
// the facts, and the control takes both and a callback that writes to the log. Keep that order,
// which also destroys the control before anything it uses.
struct Fixture {
  ContractFactsTable facts;
  InstantPool pool;
  ParamtunerClass engine{pool};
  ResultStep step{facts};
  std::vector<std::string> log;
  OptimiserRunControl control{engine, step, [this](const std::string& l) { log.push_back(l); }};
  Fixture() {
    facts.Add("A", ContractTerms{10, 0, 1, 1}, {});
    // A fixed count keeps the worker checks independent of the machine that runs the tests.
    engine.SetProcessorCount(8);
  }
  StartRequest Request(std::vector<ParamGridRow> rows, bool kLine = true) {
    StartRequest r;
    r.rows = std::move(rows);
    r.kLine = kLine;
    r.settings.strCode = "A";
    r.startDate = "20250303";
    r.endDate = "20250307";
    r.context.capital = 100000;
    r.context.contractCode = "A";
    return r;
  }
  // Starts a run and polls up to 2000 times with 5 ms pauses, at least ten seconds before giving
  // up. Completion hands its rows over once, so the value is returned from the same call that
  // found it. A timeout records a failure, so a test that expects an empty list can't pass by
  // running out of time.
  std::vector<ResultRow> RunToCompletion(const StartRequest& request) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_EQ(control.Start(request), "");
    control.StartResultThread();
    for (int i = 0; i < 2000; ++i) {
      if (auto rows = control.Completion()) return *rows;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "no completion";
    return {};
  }
};

TEST(OptimiserRunControl, RangeTextsAsTheStartReadsThem) {
  // Plain digits are read as a number, leading zeros allowed; a sign, a point, a letter or a
  // leading blank makes the whole text 0 without raising the flag.
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {{"", 0}, {"-5", 0}, {"1.5", 0}, {"07", 7}, {"abc", 0}, {" 5", 0}, {"999999999", 999999999}};
  for (const Case& c : cases) {
    // Starts as true so that the check below passes only if the call clears it.
    bool tooLarge = true;
    EXPECT_EQ(Optimiser_RangeValue(c.text, tooLarge), c.value) << c.text;
    EXPECT_FALSE(tooLarge) << c.text;
  }
  bool tooLarge = false;
  EXPECT_EQ(Optimiser_RangeValue("99999999999999999999999", tooLarge), 0);
  EXPECT_TRUE(tooLarge);
  // This value would fit a signed 32-bit integer, but it is one above the 999999999 accepted
  // earlier, so the bound is tighter than the type.
  EXPECT_EQ(Optimiser_RangeValue("1000000000", tooLarge), 0);
  EXPECT_TRUE(tooLarge);

  // An empty step is 1; a row with a 0 among the three keeps its value.
  RangeReading r = Optimiser_ReadRanges(
      {{"Fast", "5", "3", "7", ""}, {"Slow", "-20", "-5", "30", "10"}, {"Lots", "1", "2", "4", "abc"}});
  EXPECT_EQ(r.error, "");
  // The current value is read with its sign, so -20 is kept, while the range text "-5" reads as 0.
  // All three rows appear here, whether optimised or not.
  EXPECT_EQ(r.current, (std::vector<std::int32_t>{5, -20, 1}));
  // Only Fast is left: Slow has a start that reads as 0 and Lots a step that does. Fast runs from
  // 3 to 7 by 1, five values.
  ASSERT_EQ(r.ranges.size(), 1u);
  EXPECT_EQ(r.ranges.at(0).start, 3);
  EXPECT_EQ(r.ranges.at(0).end, 7);
  EXPECT_EQ(r.ranges.at(0).step, 1);
  EXPECT_EQ(r.notes[0], "");
  EXPECT_NE(r.notes[1], "");  // why "-5" is not optimised
  EXPECT_NE(r.notes[2], "");  // a step of letters
  // 10:5 refused; no row at all refused; too long a text refused with a message.
  EXPECT_EQ(Optimiser_ReadRanges({{"Fast", "5", "10", "5", "1"}}).error, "起始值不能大于结束值");
  EXPECT_EQ(Optimiser_ReadRanges({{"Fast", "5", "", "", ""}}).error, "没有设置优化的参数,请设置");
  EXPECT_NE(Optimiser_ReadRanges({{"Fast", "5", "1", "12345678901", "1"}}).error.find("太大"), std::string::npos);
}

TEST(OptimiserRunControl, UnitRulesAndTexts) {
  // The index picks seconds, minutes, hours or days, and each rule gives the first count, the
  // bounds and the step. Days have 1 for all of them, so no other count can be chosen.
  const UnitRule seconds = Optimiser_UnitRule(0), minutes = Optimiser_UnitRule(1), hours = Optimiser_UnitRule(2),
                 days = Optimiser_UnitRule(3);
  EXPECT_EQ((std::vector<int>{seconds.count, seconds.minimum, seconds.maximum, seconds.step}),
            (std::vector<int>{5, 5, 60, 5}));
  EXPECT_EQ((std::vector<int>{minutes.count, minutes.minimum, minutes.maximum, minutes.step}),
            (std::vector<int>{1, 1, 120, 1}));
  EXPECT_EQ((std::vector<int>{hours.count, hours.minimum, hours.maximum, hours.step}), (std::vector<int>{1, 1, 3, 1}));
  EXPECT_EQ((std::vector<int>{days.count, days.minimum, days.maximum, days.step}), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(Optimiser_UnitSeconds("秒"), 1);
  EXPECT_EQ(Optimiser_UnitSeconds("分钟"), 60);
  EXPECT_EQ(Optimiser_UnitSeconds("小时"), 3600);
  EXPECT_EQ(Optimiser_UnitSeconds("日"), 86400);
  EXPECT_EQ(Optimiser_PeriodText(5, 60), "5 分钟");
  EXPECT_EQ(Optimiser_PeriodText(15, 1), "15 秒");
  EXPECT_EQ(Optimiser_LimitText(1000000),
            "优化的组合为1000000组数据,超过200000组数据了,请重新设置合理的参数优化,太多数据会导致软件异常!");
}

TEST(OptimiserRunControl, WorkerCounts) {
  // The arguments are the processor count, K-line mode and multi-period mode. K-line runs use
  // every processor, others half of them, and multi-period runs one worker in either mode.
  EXPECT_EQ(Optimiser_Workers(8, true, false), 8);
  EXPECT_EQ(Optimiser_Workers(8, false, false), 4);
  EXPECT_EQ(Optimiser_Workers(8, true, true), 1);
  EXPECT_EQ(Optimiser_Workers(8, false, true), 1);
  // Half of one processor would round down to 0, so the result is held at 1 or more.
  EXPECT_EQ(Optimiser_Workers(1, false, false), 1);
  // And the engine runs with them.
  for (const auto& [kLine, multi, workers] : {std::tuple{true, false, 8}, {false, false, 4}, {true, true, 1}}) {
    Fixture f;
    // Twenty runs are more than the eight workers, so the number of combinations doesn't hold the
    // worker count down.
    StartRequest r = f.Request({{"Fast", "5", "1", "20", "1"}}, kLine);
    r.multiPeriod = multi;
    f.RunToCompletion(r);
    EXPECT_EQ(f.engine.WorkerCount(), workers);
  }
}

TEST(OptimiserRunControl, TheLimitAndRefusals) {
  Fixture f;
  // 400 x 500 = 200000 exactly is accepted by the count (the run itself is stopped at once).
  std::string refused = f.control.Start(f.Request({{"Fast", "5", "1", "400", "1"}, {"Slow", "9", "1", "500", "1"}}));
  EXPECT_EQ(refused, "");
  f.control.Stop();
  Fixture g;
  // 400 x 500 x 2 gives 400000 combinations; the refusal text carries the full product, not the
  // limit.
  refused = g.control.Start(g.Request({{"Fast", "5", "1", "400", "1"}, {"Slow", "9", "1", "500", "1"}, {"L", "1", "1", "2", "1"}}));
  EXPECT_EQ(refused, Optimiser_LimitText(400000));
  refused = g.control.Start(g.Request({{"Fast", "5", "1", "200001", "1"}}));
  EXPECT_EQ(refused, "优化的组合为200001组数据,超过200000组数据了,请重新设置合理的参数优化,太多数据会导致软件异常!");
  EXPECT_FALSE(g.control.CompletionPending());
  EXPECT_FALSE(g.engine.IsRunning());
  EXPECT_EQ(g.control.Start(g.Request({{"Fast", "5", "10", "5", "1"}})), "起始值不能大于结束值");
  // The log collects all three refused starts. The two over the limit get as far as "4", while the
  // reversed range ends after "2", and none reaches the "5" of a completed run.
  EXPECT_EQ(g.log, (std::vector<std::string>{"1", "2", "3", "4", "1", "2", "3", "4", "1", "2"}));
}

TEST(OptimiserRunControl, CompletionKeepsTheBestThousandNumbered) {
  Fixture f;
  const std::vector<ResultRow> rows = f.RunToCompletion(f.Request({{"Gain", "1", "1", "1500", "1"}}));
  ASSERT_EQ(rows.size(), 1000u);
  // Winning round trips only: the score grows with the gain, so the best are 1500 down to 501.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].texts[0], std::to_string(i + 1));
    EXPECT_EQ(rows[i].texts[1], std::to_string(1500 - i));
  }
  EXPECT_FALSE(f.control.Completion());  // once a run
  // The summary counts all 1500 parameter sets, although the grid keeps only 1000 of them.
  EXPECT_EQ(f.log, (std::vector<std::string>{"1", "2", "3", "4", "5",
                                              "优化完成: 1500组参数, 1500组有成交, 最好的一组: 1500 综合评分 " +
                                                  rows[0].texts[2] + " 最终净值 " + rows[0].texts[3]}));
  const Progress p = f.control.ReadProgress();
  EXPECT_EQ(p.total, 1500);
  EXPECT_EQ(p.done, 1500);
  EXPECT_TRUE(p.finished);
  EXPECT_NE(p.text, "没有优化的数据");
}

TEST(OptimiserRunControl, NoTradesGiveAnEmptyGrid) {
  Fixture f;
  f.pool.noTrades = true;
  EXPECT_EQ(f.control.ReadProgress().text, "没有优化的数据");
  // A finished run without trades still delivers a completion, one that holds an empty list. That
  // differs from having no completion, which would make the helper time out.
  const std::vector<ResultRow> rows = f.RunToCompletion(f.Request({{"Gain", "1", "1", "30", "1"}}));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(f.step.NoTradeCount(), 30u);
  EXPECT_EQ(f.log.back(), "优化完成: 30组参数, 0组有成交, 最好的一组: 无");
}

}  // namespace
