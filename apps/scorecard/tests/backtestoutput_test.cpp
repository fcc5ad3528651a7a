#include "scorecard/backtestoutput.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "scorecard/progressbar.h"
#include "scorecard_fixture.h"

using namespace scorecardtest;

namespace {

BacktestOutput TwoStrategies(const ContractFacts& facts) {
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back({StrategyA(), {}, {}, {}});
  out.strategies.push_back({StrategyB(), {}, {}, {}});
  CalBacktestResults(out, facts);
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(BacktestOutput, EquityRowsDrawDownFromTheRunningPeak) {
  // The first point is the first peak, as the drawdown figure walks it.
  const auto rows = EquityRows({{-50, 1}, {-80, 2}, {-20, 3}, {-70, 4}}, 1000);
  ASSERT_EQ(rows.size(), 4u);
  const double drawdowns[] = {0, 30, 0, 50};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(rows[i].drawdown, drawdowns[i]) << i;
  EXPECT_DOUBLE_EQ(rows[3].equity, 930);
}

TEST(BacktestOutput, ALongTradeListIsMadeInPartsInOrder) {
  // 20,000 fills, open long at 3000 + k and close at 3001 + k in turn, a
  // minute apart: trades.csv (made in parts side by side) lists every one
  // in order with its own number, price and time.
  const auto facts = Facts();
  BacktestOutput out;
  out.settings = Settings();
  EvaluationStrategy strategy{"L", "rb2505", 1, 60, {}};
  constexpr int kFills = 20000;
  const double t0 = At("2025-03-03 09:00:00");
  for (int i = 0; i < kFills; ++i) {
    TradeType t = Fill(i % 2 == 0 ? LONG_BUY : LONG_SELL, 3000 + i / 2 + i % 2, 1, "2025-03-03 09:00:00");
    t.tradeTime = t0 + 60.0 * i;
    strategy.trades.push_back(t);
  }
  out.strategies.push_back({strategy, {}, {}, {}});
  CalBacktestResults(out, facts);
  const auto lines = Lines(TradesCsv(out));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kFills) + 1);
  for (int i = 0; i < kFills; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i) + 1];
    const std::string head = "L," + std::to_string(i + 1) + ",rb2505," + (i % 2 == 0 ? "买,开," : "卖,平,") +
                             std::to_string(3000 + i / 2 + i % 2) + ",1,";
    ASSERT_EQ(line.substr(0, head.size()), head) << "line " << i + 1;
    ASSERT_EQ(line.substr(line.size() - 19), Time_TimeToString(static_cast<std::int64_t>(t0) + 60 * i, 0))
        << "line " << i + 1;
  }
}

TEST(BacktestOutput, ATradeRowWrittenStraightIsTheRowOfItsCells) {
  // trades.csv's row written without its row of texts: the cells of
  // EvaluationTradeRowOf, quoted where they must be.
  struct Case {
    std::size_t index;
    SIGNAL_KIND kind;
    const char* code;
    double price, fee;
    int lots, decimals;
    bool closes;
    double points, money;
    const char* row;
  };
  const Case cases[] = {
      {0, LONG_BUY, "rb2505", 3500, 2, 1, 0, false, 0, 0, "A,1,rb2505,买,开,3500,1,2.00,,,2025-03-03 09:30:00\n"},
      {41, SHORT_SELL, "rb2505", 3530.25, 6, 2, 2, true, -20.5, -205, "A,42,rb2505,买,平,3530.25,2,6.00,-20.50,-205.00,2025-03-03 09:30:00\n"},
      // 0.125 is exact: printf's rounding to even gives 0.12.
      {999999, LONG_SELL, "a,\"b", 1.5, 0.125, 3, 1, true, 0.04, 0.4, "A,1000000,\"a,\"\"b\",卖,平,1.5,3,0.12,0.0,0.4,2025-03-03 09:30:00\n"},
      {7, SHORT_BUY, "rb2505", 3520, 2, 2, 0, false, 0, 0, "A,8,rb2505,卖,开,3520,2,2.00,,,2025-03-03 09:30:00\n"},
      {3, static_cast<SIGNAL_KIND>(0), "rb2505", 0, 0, 0, 0, false, 0, 0, "A,4,rb2505,,,0,0,0.00,,,2025-03-03 09:30:00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TradeType t = Fill(c.kind, c.price, c.lots, "2025-03-03 09:30:00");
    t.strCode = c.code;
    t.fee = c.fee;
    const StrategyResult::TradeProfit profit{true, c.points, c.money};
    ReportTimeText times, rowTimes;
    std::string straight, ofCells;
    AppendTradesCsvRow(straight, "A", c.index, t, c.closes ? &profit : nullptr, c.decimals, times);
    AppendTradesCsvRow(ofCells, "A", EvaluationTradeRowOf(c.index, t, c.closes ? &profit : nullptr, c.decimals, rowTimes));
    EXPECT_EQ(straight, c.row);
    EXPECT_EQ(straight, ofCells);
  }
}

TEST(BacktestOutput, FilesCarryTradesClosedPairsAndCurves) {
  const auto facts = Facts();
  const BacktestOutput out = TwoStrategies(facts);
  ASSERT_TRUE(out.group.hasResult);

  const auto trades = Lines(TradesCsv(out));
  ASSERT_EQ(trades.size(), 9u);
  EXPECT_EQ(trades[0], "策略,序号,合约,买卖,开平,价格,手数,手续费,盈亏点数,盈亏金额,成交时间");
  EXPECT_EQ(trades[2], "A,2,rb2505,卖,平,3510,1,3.00,10,100,2025-03-03 10:00:00");
  EXPECT_EQ(trades[5], "B,1,rb2505,买,开,3000,1,2.00,,,2025-03-04 09:00:00");

  // One closed trade per (close, open lot): A's long, A's short, B's two.
  const auto paired = Lines(PairedCsv(out, facts));
  ASSERT_EQ(paired.size(), 5u);
  EXPECT_EQ(paired[2].substr(0, paired[2].find(",2025")), "A,rb2505,平空");
  EXPECT_NE(paired[2].find(",3520,"), std::string::npos);
  EXPECT_NE(paired[2].find(",-200.00,"), std::string::npos) << paired[2];

  const auto equity = Lines(EquityCsv(out));
  ASSERT_EQ(equity.size(), 1u + 2 + 2 + 3);
  EXPECT_EQ(equity[0], "策略,时间,累计净盈亏,权益,回撤");
  EXPECT_EQ(equity[2], "A,2025-03-04 10:00:00,-115.00,99885.00,210.00");
  EXPECT_EQ(equity[7], "组合结果,2025-03-05 10:00:00,285.00,200285.00,95.00");
}

// One strategy run on two cycles: the second one with results goes under
// "A #2" in every file, as report.json names it, so its rows stay apart; a
// strategy without results takes no name.
TEST(BacktestOutput, AStrategyRunTwiceGoesUnderOneNameInEveryFile) {
  const auto facts = Facts();
  BacktestOutput out;
  out.settings = Settings();
  EvaluationStrategy second = StrategyB();
  second.name = "A";
  out.strategies.push_back({{"A", "rb2505", 30, 1, {}}, {}, {}, {}});
  out.strategies.push_back({StrategyA(), {}, {}, {}});
  out.strategies.push_back({second, {}, {}, {}});
  CalBacktestResults(out, facts);
  ASSERT_FALSE(out.strategies[0].result.hasResult);
  std::map<std::string, std::string> files;
  for (OutputFile& f : BacktestFiles(out, facts)) files[f.name] = std::move(f.content);
  // Rows per first field: the fixture's fills, closed trades and closes.
  const struct {
    const char* file;
    std::map<std::string, int> rows;
  } cases[] = {{"trades.csv", {{"策略", 1}, {"A", 4}, {"A #2", 4}}},
               {"paired.csv", {{"策略", 1}, {"A", 2}, {"A #2", 2}}},
               {"equity.csv", {{"策略", 1}, {"A", 2}, {"A #2", 2}, {"组合结果", 3}}}};
  for (const auto& c : cases) {
    std::map<std::string, int> rows;
    for (const std::string& line : Lines(files[c.file])) ++rows[line.substr(0, line.find(','))];
    EXPECT_EQ(rows, c.rows) << c.file;
  }
  Json::Value report;
  ASSERT_TRUE(Json::Reader().parse(files["report.json"], report));
  EXPECT_EQ(report["策略"].getMemberNames(), (std::vector<std::string>{"A", "A #2"}));
  const std::string& html = files["report.html"];
  for (const char* shown : {"<h3>A #2</h3>", "<td>A #2</td>", "data-name=\"A #2\"", "<h2>报告 · A #2</h2>"})
    EXPECT_NE(html.find(shown), std::string::npos) << shown;
  const int members[] = {2, 3};
  EXPECT_EQ(CombinationMemberNames(out, members), "A + A #2");
}

TEST(BacktestOutput, ReportIsSelfContainedEscapedAndMarksTheDeepestDrawdown) {
  const auto facts = Facts();
  BacktestOutput out = TwoStrategies(facts);
  out.strategies[0].strategy.name = "<b>&";
  CalBacktestResults(out, facts);
  const std::string html = ReportHtml(out, facts);
  EXPECT_NE(html.find("&lt;b&gt;&amp;"), std::string::npos);
  EXPECT_EQ(html.find("<b>&"), std::string::npos);
  for (const char* outside : {"<script", "src=", "href=", "url(", "http:", "https:", "@import"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // The combined curve's largest drawdown, the grid's 最大回撤资金.
  EXPECT_EQ(out.group.texts[30], "95.00 RMB");
  EXPECT_NE(html.find("class=\"max-drawdown\" data-value=\"95.00\""), std::string::npos);
  EXPECT_NE(html.find("<th>最大回撤资金</th>"), std::string::npos);
  EXPECT_NE(html.find("<td>组合结果</td>"), std::string::npos);
  EXPECT_EQ(html.find("未完成"), std::string::npos);
}

TEST(BacktestOutput, TheSummaryPagesDrawdownIsToldApartFromTheResultsDrawdown) {
  // A: +100 on its long close, then -100 on each of its two short lots. The
  // summary page's 最大资产回撤值 is the deepest run of losing closes before
  // fees, -200; the results' 最大回撤资金 the net curve's fall from 95 to
  // -115, 210. Two measures: the page says so below its figures.
  const auto facts = Facts();
  const BacktestOutput out = TwoStrategies(facts);
  const std::string html = ReportHtml(out, facts);
  EXPECT_EQ(out.strategies[0].result.gridTexts[30], "210.00 RMB");
  const std::size_t report = html.find("<h2>报告 · A</h2>");
  ASSERT_NE(report, std::string::npos);
  const std::size_t figure = html.find("<td>最大资产回撤值 · 回撤值</td><td>-200.00</td>", report);
  ASSERT_NE(figure, std::string::npos);
  const std::size_t hint = html.find("<p class=\"hint\">最大资产回撤值：", figure);
  ASSERT_NE(hint, std::string::npos);
  EXPECT_LT(hint, html.find("<h3>交易分析</h3>", report));
  EXPECT_NE(html.find("“最大回撤资金”是另一量度", hint), std::string::npos);
  // One hint per strategy's summary page, none elsewhere.
  std::size_t hints = 0;
  for (std::size_t at = html.find("class=\"hint\""); at != std::string::npos; at = html.find("class=\"hint\"", at + 1))
    ++hints;
  EXPECT_EQ(hints, 2u);
}

TEST(BacktestOutput, AnUnfinishedRunIsMarkedEverywhere) {
  const auto facts = Facts();
  BacktestOutput out = TwoStrategies(facts);
  out.complete = false;
  out.endNote = "stopped";
  for (const OutputFile& f : BacktestFiles(out, facts)) {
    EXPECT_NE(f.content.find("未完成: stopped"), std::string::npos) << f.name;
  }
  EXPECT_EQ(FormatGridTable(out).rfind("未完成: stopped\n", 0), 0u);
}

TEST(BacktestOutput, TableHasAColumnPerStrategyAndTheCombination) {
  const auto facts = Facts();
  const BacktestOutput out = TwoStrategies(facts);
  const auto lines = Lines(FormatGridTable(out));
  ASSERT_EQ(lines.size(), 35u);
  // Label, A, B, combination; wide characters take two columns.
  // Columns of 12 (labels) and 19 (the drawdown times) display places.
  EXPECT_EQ(lines[0], "策略名称" + std::string(6, ' ') + "A" + std::string(20, ' ') + "B" + std::string(20, ' ') + "组合结果");
  EXPECT_EQ(lines[30].rfind("最大回撤资金  210.00 RMB", 0), 0u) << lines[30];
}

TEST(BacktestOutput, AStrategyThatNeverTradedSaysWhatRanAndThatItDidNotTrade) {
  const auto facts = Facts();
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back({{"Idle", "rb2505", 30, 1, {}}, {}, {}, {}});
  CalBacktestResults(out, facts);
  ASSERT_FALSE(out.strategies[0].result.hasResult);
  const auto lines = Lines(FormatGridTable(out));
  ASSERT_EQ(lines.size(), 35u);
  const std::pair<int, std::string> rows[] = {
      {0, "Idle"},         {1, "rb2505"},           {2, "30 秒"},      {3, "2025-03-03"},
      {4, "2025-03-07"},   {5, "100000.00 RMB"},    {6, "100000.00 RMB"}, {10, "0 次"},
      {7, ""},             {30, ""}};
  for (const auto& [row, text] : rows) {
    const std::string& line = lines[static_cast<std::size_t>(row)];
    const std::string label = ReportRowLabel(row);
    ASSERT_EQ(line.rfind(label, 0), 0u) << line;
    // The label, its padding, then the text (nothing for figures it has not).
    std::string rest = line.substr(label.size());
    rest.erase(0, rest.find_first_not_of(' '));
    EXPECT_EQ(rest, text) << label;
  }
}

TEST(BacktestOutput, TextEscapes) {
  const std::vector<std::pair<std::string, std::string>> csv = {
      {"plain", "plain"}, {"a,b", "\"a,b\""}, {"x\"y", "\"x\"\"y\""}, {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""}, {"", ""}};
  for (const auto& [in, want] : csv) EXPECT_EQ(CsvField(in), want);
  EXPECT_EQ(HtmlEscape("<a href='x'>\"&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;");
}

TEST(BacktestOutput, FilesAreWrittenWholeOrNamedWhenTheyCannotBe) {
  const auto dir = std::filesystem::temp_directory_path() / ("scorecard_out_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string error;
  ASSERT_TRUE(WriteOutputFiles(dir.string(), {{"a.csv", "x,y\n"}, {"report.html", "<p>"}}, error)) << error;
  EXPECT_EQ(ReadFile(dir / "a.csv"), "x,y\n");
  EXPECT_EQ(ReadFile(dir / "report.html"), "<p>");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.csv.tmp-write"));
  EXPECT_FALSE(WriteOutputFiles((dir / "missing").string(), {{"a.csv", "x"}}, error));
  EXPECT_NE(error.find("missing/a.csv"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

TEST(BacktestOutput, FilesWrittenAsTheyAreMadeHoldTheListsBytesAndAreWholeOrAbsent) {
  // A long run: 40,000 round trips, so report.json's lists come in several
  // parts, each written as soon as it and those before it are made.
  const auto facts = Facts();
  BacktestOutput out;
  out.settings = Settings();
  EvaluationStrategy many = StrategyA();
  many.trades.clear();
  const double start = At("2025-03-03 09:01:00");
  for (int k = 0; k < 40000; ++k) {
    TradeType open = Fill(LONG_BUY, 3500 + k % 7, 1, "2025-03-03 09:01:00");
    TradeType close = Fill(LONG_SELL, 3503 + k % 5, 1, "2025-03-03 09:01:00");
    open.tradeTime = start + 120.0 * k;
    close.tradeTime = open.tradeTime + 60;
    many.trades.push_back(open);
    many.trades.push_back(close);
  }
  out.strategies.push_back({many, {}, {}, {}});
  out.strategies.push_back({StrategyB(), {}, {}, {}});
  CalBacktestResults(out, facts);
  const std::vector<OutputFile> made = BacktestFiles(out, facts);
  ASSERT_EQ(made.size(), 5u);

  const auto dir = std::filesystem::temp_directory_path() / ("scorecard_stream_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string error;
  ASSERT_TRUE(WriteBacktestFiles(dir.string(), out, facts, error)) << error;
  for (const OutputFile& f : made) EXPECT_TRUE(ReadFile(dir / f.name) == f.content) << f.name;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 5);
  // The lists whole and in order: round trip k opens at 3500 + k % 7 and
  // closes at 3503 + k % 5, two minutes after the one before.
  Json::Value json;
  std::istringstream jsonText(ReadFile(dir / "report.json"));
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), jsonText, &json, nullptr));
  const Json::Value& closing = json["策略"]["A"]["平仓分析"]["平仓分析"];
  ASSERT_EQ(closing.size(), 40000u);
  for (const int k : {0, 1, 16383, 16384, 19999, 20000, 32767, 32768, 39999}) {
    const Json::Value& c = closing[k];
    EXPECT_EQ(c["建仓价格"].asDouble(), 3500 + k % 7) << k;
    EXPECT_EQ(c["平仓价格"].asDouble(), 3503 + k % 5) << k;
    EXPECT_EQ(c["建仓时间"].asString(), Time_TimeToString(static_cast<std::int64_t>(start) + 120 * k, 0)) << k;
  }
  EXPECT_EQ(json["策略"]["A"]["资产变化"]["资产变化明细"].size(), 80000u);

  // A file that cannot be written is named; the old one of that name stays,
  // the others are written whole, and no temporary file is left.
  const std::string before = ReadFile(dir / "report.json");
  std::filesystem::create_directories(dir / "report.json.tmp-write");  // no temporary file can be opened
  out.endNote = "stopped";
  out.complete = false;
  EXPECT_FALSE(WriteBacktestFiles(dir.string(), out, facts, error));
  EXPECT_NE(error.find("report.json"), std::string::npos) << error;
  EXPECT_TRUE(ReadFile(dir / "report.json") == before);
  for (const char* name : {"trades.csv", "paired.csv", "equity.csv", "report.html"})
    EXPECT_NE(ReadFile(dir / name).find("未完成: stopped"), std::string::npos) << name;
  std::filesystem::remove(dir / "report.json.tmp-write");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 5);
  std::filesystem::remove_all(dir);
}

TEST(BacktestOutput, TheOutputFolderIsMadeAndTriedBeforeTheRun) {
  const auto dir = std::filesystem::temp_directory_path() / ("scorecard_prep_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto nested = dir / "a" / "b";
  EXPECT_EQ(PrepareOutputFolder(nested.string()), "");
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_TRUE(std::filesystem::is_empty(nested)) << "the trial file is gone";
  std::ofstream(dir / "file") << "x";
  EXPECT_EQ(PrepareOutputFolder((dir / "file" / "sub").string()), "cannot make the folder: Not a directory");
  EXPECT_EQ(PrepareOutputFolder((dir / "file").string()).rfind("cannot make the folder: ", 0), 0u);
  std::filesystem::remove_all(dir);
}

TEST(ProgressBar, DrawsOnATerminalAtMostTenTimesASecond) {
  EXPECT_EQ(RenderProgressLine(5, 20, "正在评测", 20), "[#####...............]  25% 正在评测");
  EXPECT_EQ(RenderProgressLine(30, 20, "", 4), "[####] 100%");
  EXPECT_EQ(RenderProgressLine(0, 0, "", 4), "[....]   0%");

  std::string written;
  ProgressBar bar(true, [&](const std::string& s) { written += s; });
  const auto t0 = ProgressBar::Clock::time_point{} + std::chrono::hours(1);
  bar.Update(1, 4, "a", t0);
  bar.Update(2, 4, "b", t0 + std::chrono::milliseconds(99));
  EXPECT_EQ(bar.Redraws(), 1);
  bar.Update(3, 4, "c", t0 + std::chrono::milliseconds(100));
  EXPECT_EQ(bar.Redraws(), 2);
  bar.Finish();
  EXPECT_EQ(written, "\r" + RenderProgressLine(1, 4, "a") + "\x1b[K\r" + RenderProgressLine(3, 4, "c") +
                         "\x1b[K\r\x1b[K");

  std::string piped;
  ProgressBar none(false, [&](const std::string& s) { piped += s; });
  none.Update(1, 4, "a", t0);
  none.Finish();
  EXPECT_EQ(piped, "");
}

// Where the output is no terminal: plain lines, the first after five seconds,
// then one when the whole percentage moved and five seconds have passed.
TEST(ProgressBar, PlainLinesEveryFiveSecondsWhenThePercentageMoved) {
  std::string piped;
  ProgressBar bar(false, [&](const std::string& s) { piped += s; });
  const auto t0 = ProgressBar::Clock::time_point{} + std::chrono::hours(1);
  const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
  const std::string dots(30, '.');
  const struct {
    int ms;
    long long done;
    std::string written;  // what this call adds
  } steps[] = {
      {0, 0, ""},                                     // starts the clock
      {4999, 1, ""},                                  // too early
      {5000, 1, "[" + dots + "]   0% t\n"},           // the first line, even at 0 %
      {9000, 2, ""},                                  // 1 %, but within five seconds
      {10000, 2, "[" + dots + "]   1% t\n"},          // five seconds after the last line
      {20000, 3, ""},                                 // still 1 %
      {20001, 200, "[" + std::string(30, '#') + "] 100% t\n"},
  };
  std::string expected;
  for (const auto& s : steps) {
    bar.Update(s.done, 200, "t", at(s.ms));
    expected += s.written;
    EXPECT_EQ(piped, expected) << s.ms;
  }
  bar.Finish();
  EXPECT_EQ(piped, expected);
}

namespace {

TickValue BarAt(const char* time, double close) {
  TickValue bar;
  bar.tradeTime = At(time);
  bar.open = bar.high = bar.low = bar.close = close;
  return bar;
}

// A's and B's runs with a bar at every fill time closing at the fill's price,
// and one bar between: the marked curve meets the net curve at every close.
std::vector<TickValue> BarsOf(const EvaluationStrategy& s, const std::vector<std::pair<const char*, double>>& extra) {
  std::vector<TickValue> bars;
  for (const TradeType& t : s.trades) {
    TickValue bar;
    bar.tradeTime = t.tradeTime;
    bar.open = bar.high = bar.low = bar.close = t.price;
    bars.push_back(bar);
  }
  for (const auto& [time, close] : extra) bars.push_back(BarAt(time, close));
  std::sort(bars.begin(), bars.end(), [](const TickValue& a, const TickValue& b) { return a.tradeTime < b.tradeTime; });
  return bars;
}

BacktestOutput TwoStrategiesWithBars(const ContractFacts& facts) {
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back({StrategyA(), {}, BarsOf(StrategyA(), {{"2025-03-03 09:45:00", 3505}}), {}});
  out.strategies.push_back({StrategyB(), {}, BarsOf(StrategyB(), {{"2025-03-05 09:30:00", 3045}}), {}});
  CalBacktestResults(out, facts);
  return out;
}

// The value of `attribute` in the element that starts at `from`.
std::string Attribute(const std::string& html, std::size_t from, const std::string& attribute) {
  const std::size_t at = html.find(" " + attribute + "=\"", from);
  if (at == std::string::npos || at > html.find('>', from)) return {};
  const std::size_t start = at + attribute.size() + 3;
  return html.substr(start, html.find('"', start) - start);
}

std::vector<std::size_t> FindAll(const std::string& text, const std::string& what) {
  std::vector<std::size_t> at;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) at.push_back(p);
  return at;
}

}  // namespace

TEST(BacktestOutput, EquityIsMarkedToEveryBarFromTheCapital) {
  // A: long 1 at 3500 (09:30), 3505 at 09:45, closed at 3510 (10:00, net
  // 100 - 2 - 3 = 95); short 2 at 3520, closed at 3530 (-200 - 4 - 6 = -210).
  const auto facts = Facts();
  const BacktestOutput out = TwoStrategiesWithBars(facts);
  const std::vector<double> expected = {100000,          // the open's bar: at the fill price
                                        100000 + 50,     // 3505: +5 points x 10
                                        100000 + 95,     // closed: the net curve's 95
                                        100000 + 95,     // short 2 at 3520 at its own price
                                        100000 + 95 - 210};
  EXPECT_EQ(out.strategies[0].markedEquity, expected);
  std::vector<double> none;
  MarkEquityToBars(StrategyResult{}, out.strategies[0].bars, 5000, 10, none);
  EXPECT_EQ(none, std::vector<double>(5, 5000));
}

TEST(BacktestOutput, AMillionBarRunIsMarkedInPartsToTheSameEquityAsBarByBar) {
  // 300,000 one-minute bars, closes 3000 + (i mod 7): long 1 at 3000 on bar
  // 100's time, closed at 3010 half a minute after bar 150,000 (booked at bar
  // 150,001; net 100 - 2 - 3 = 95), short 2 at 3005 on bar 200,000's time,
  // held to the end. Every bar's equity worked out here, for bars in time
  // order (marked in parts) and with two early bars out of order (bar by bar).
  const auto facts = Facts();
  constexpr std::size_t kBars = 300000;
  const double t0 = At("2025-03-03 09:00:00");
  const auto timeOf = [&](std::size_t i) { return t0 + 60.0 * static_cast<double>(i); };
  std::vector<TickValue> bars(kBars);
  for (std::size_t i = 0; i < kBars; ++i) {
    bars[i].tradeTime = timeOf(i);
    bars[i].close = 3000 + static_cast<double>(i % 7);
  }
  EvaluationStrategy strategy{"S", "rb2505", 1, 60, {}};
  for (auto [kind, price, lots, time] : {std::tuple{LONG_BUY, 3000.0, 1, timeOf(100)},
                                         std::tuple{LONG_SELL, 3010.0, 1, timeOf(150000) + 30},
                                         std::tuple{SHORT_BUY, 3005.0, 2, timeOf(200000)}}) {
    TradeType t = Fill(kind, price, lots, "2025-03-03 09:00:00");
    t.tradeTime = time;
    strategy.trades.push_back(t);
  }
  const StrategyResult result = CalStrategyResult(strategy, Settings(), facts);
  ASSERT_TRUE(result.hasResult);
  const auto expected = [&](const std::vector<TickValue>& b, std::size_t i) {
    const double close = b[i].close;
    if (i < 100) return 100000.0;
    if (i <= 150000) return 100000 + (close - 3000) * 10;
    if (i < 200000) return 100000.0 + 95;
    return 100000 + 95 + (3005 - close) * 2 * 10;
  };
  std::vector<TickValue> unordered = bars;
  std::swap(unordered[10].tradeTime, unordered[11].tradeTime);
  for (const std::vector<TickValue>* b : {&bars, &unordered}) {
    SCOPED_TRACE(b == &bars ? "in time order" : "two bars out of order");
    // Over the bars, and over their columns (times and closes apart).
    const std::shared_ptr<const BarColumns> columns = MakeBarColumns(*b);
    EXPECT_EQ(columns->ascending, b == &bars);
    EXPECT_TRUE(columns->Of(*b));
    for (int road = 0; road < 2; ++road) {
      std::vector<double> equity;
      if (road == 0)
        MarkEquityToBars(result, *b, 100000, 10, equity);
      else
        MarkEquityToBars(result, *columns, 100000, 10, equity);
      ASSERT_EQ(equity.size(), kBars);
      std::size_t wrong = kBars;
      for (std::size_t i = 0; i < kBars && wrong == kBars; ++i)
        if (equity[i] != expected(*b, i)) wrong = i;
      EXPECT_EQ(wrong, kBars) << (road == 0 ? "bars" : "columns") << ": first wrong bar " << wrong << ": "
                              << (wrong < kBars ? equity[wrong] : 0) << " for "
                              << (wrong < kBars ? expected(*b, wrong) : 0);
    }
  }
}

TEST(BacktestOutput, TheChartMarksTheEquityTheResultsLeftUnmarked) {
  // A alone, its results computed without the marking: the chart marks its
  // bars itself, to the values worked out above.
  const auto facts = Facts();
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back({StrategyA(), {}, BarsOf(StrategyA(), {{"2025-03-03 09:45:00", 3505}}), {}});
  CalBacktestResults(out, facts, /*markToBars=*/false);
  EXPECT_TRUE(out.strategies[0].markedEquity.empty());
  const EquityChart chart = BuildEquityChart(out, &facts);
  ASSERT_EQ(chart.curves.size(), 1u);
  EXPECT_EQ(chart.curves[0].values, (std::vector<double>{100000, 100000 + 50, 100000 + 95, 100000 + 95, 100000 + 95 - 210}));
  EXPECT_DOUBLE_EQ(chart.markedDrawdown, 210);
  // report.html's chart is the marked one: its first point the capital, the
  // marked fall named beside the mark.
  EXPECT_NE(ReportHtml(out, facts).find("按逐K线盯市的权益 210.00"), std::string::npos);
}

namespace {

// A lone strategy over `bars`, its results computed without the marking and
// its bars' columns attached, as a back-test with files hands it over.
BacktestOutput LoneOverColumns(const EvaluationStrategy& strategy, std::vector<TickValue> bars,
                               const ContractFacts& facts) {
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back({strategy, {}, BarList(std::move(bars)), {}});
  CalBacktestResults(out, facts, /*markToBars=*/false);
  out.strategies[0].columns = MakeBarColumns(out.strategies[0].bars);
  return out;
}

std::string TextBetween(const std::string& text, const std::string& before, const std::string& after) {
  const std::size_t at = text.find(before);
  if (at == std::string::npos) return {};
  const std::size_t from = at + before.size();
  return text.substr(from, text.find(after, from) - from);
}

}  // namespace

TEST(BacktestOutput, ALoneStrategysChartDrawnFromItsBarColumnsIsTheChartOfItsMarkedCurve) {
  const auto facts = Facts();
  // 300,000 one-minute bars, closes 3000 + (i mod 7): long 1 at 3000 on bar
  // 100's time, closed at 3010 half a minute after bar 150,000 (net 95),
  // short 2 at 3005 on bar 200,000's time, held to the end. The marked
  // curve's deepest fall and its extremes worked out here from every bar's
  // equity.
  constexpr std::size_t kBars = 300000;
  const double t0 = At("2025-03-03 09:00:00");
  std::vector<TickValue> bars(kBars);
  for (std::size_t i = 0; i < kBars; ++i) {
    bars[i].tradeTime = t0 + 60.0 * static_cast<double>(i);
    bars[i].close = 3000 + static_cast<double>(i % 7);
  }
  EvaluationStrategy strategy{"S", "rb2505", 1, 60, {}};
  for (auto [kind, price, lots, bar, after] : {std::tuple{LONG_BUY, 3000.0, 1, 100, 0.0},
                                               std::tuple{LONG_SELL, 3010.0, 1, 150000, 30.0},
                                               std::tuple{SHORT_BUY, 3005.0, 2, 200000, 0.0}}) {
    TradeType t = Fill(kind, price, lots, "2025-03-03 09:00:00");
    t.tradeTime = bars[static_cast<std::size_t>(bar)].tradeTime + after;
    strategy.trades.push_back(t);
  }
  {
    const BacktestOutput out = LoneOverColumns(strategy, bars, facts);
    const std::optional<std::string> lone = LoneEquityChartSection(out, facts);
    ASSERT_TRUE(lone.has_value());
    EXPECT_EQ(*lone, EquityChartSection(out, facts));
    double peak = 100000, fall = 0, lo = 0, hi = 0;
    std::vector<double> equity(kBars);
    for (std::size_t i = 0; i < kBars; ++i) {
      const double close = bars[i].close;
      const double v = i < 100      ? 100000.0
                       : i <= 150000 ? 100000 + (close - 3000) * 10
                       : i < 200000  ? 100000.0 + 95
                                     : 100000 + 95 + (3005 - close) * 2 * 10;
      equity[i] = v;
      peak = std::max(peak, v);
      fall = std::max(fall, peak - v);
      lo = std::min(lo, v - 100000);
      hi = std::max(hi, v - 100000);
    }
    // A point for a pixel column (of the plot's 808) whose bars all have one
    // value, else two: its lowest and its highest.
    std::size_t points = 0;
    for (std::size_t c = 0; c < 808; ++c) {
      const auto from = equity.begin() + static_cast<std::ptrdiff_t>(c * kBars / 808);
      const auto to = equity.begin() + static_cast<std::ptrdiff_t>((c + 1) * kBars / 808);
      const auto [low, high] = std::minmax_element(from, to);
      points += *low == *high ? 1 : 2;
    }
    EXPECT_EQ(TextBetween(*lone, "按逐K线盯市的权益 ", "<"), ReportFixed(fall, 2));
    EXPECT_NE(lone->find(">" + ReportFixed(hi, 2) + "</text>"), std::string::npos);
    EXPECT_NE(lone->find(">" + ReportFixed(lo, 2) + "</text>"), std::string::npos);
    EXPECT_EQ(FindAll(TextBetween(*lone, "<polyline class=\"equity\"", "/>"), ",").size(), points);
  }

  // Sessions of 120 bars three hours apart, closes wandering, 700 round
  // trips of 1 to 3 lots long and short (some fills between bars, one before
  // the first bar), a lot held at the end; over 5,000 bars (one part) and
  // over 600,000 (eight parts side by side).
  for (const std::size_t count : {std::size_t{5000}, std::size_t{600000}}) {
    SCOPED_TRACE(count);
    std::vector<TickValue> wander(count);
    for (std::size_t i = 0; i < count; ++i) {
      wander[i].tradeTime = t0 + 60.0 * static_cast<double>(i) + 3 * 3600.0 * static_cast<double>(i / 120);
      wander[i].close = 3000 + static_cast<double>((i * 7919) % 101) * 0.5 - static_cast<double>(i % 2000) * 0.25;
    }
    EvaluationStrategy trips{"W", "rb2505", 1, 60, {}};
    TradeType early = Fill(LONG_BUY, 3001, 1, "2025-03-03 09:00:00");
    early.tradeTime = t0 - 3600;
    trips.trades.push_back(early);
    const std::size_t step = count / 700;
    for (std::size_t j = 0; j < 700; ++j) {
      const std::size_t at = step * j + step / 3;
      const bool isLong = j % 2 == 0;
      const int lots = 1 + static_cast<int>(j % 3);
      TradeType open = Fill(isLong ? LONG_BUY : SHORT_BUY, wander[at].close, lots, "2025-03-03 09:00:00");
      open.tradeTime = wander[at].tradeTime + (j % 5 == 0 ? 20 : 0);
      trips.trades.push_back(open);
      if (j == 699) break;  // held to the end
      TradeType close = Fill(isLong ? LONG_SELL : SHORT_SELL, wander[at + step / 2].close, lots, "2025-03-03 09:00:00");
      close.tradeTime = wander[at + step / 2].tradeTime;
      trips.trades.push_back(close);
    }
    const BacktestOutput out = LoneOverColumns(trips, wander, facts);
    const std::optional<std::string> lone = LoneEquityChartSection(out, facts);
    ASSERT_TRUE(lone.has_value());
    EXPECT_EQ(*lone, EquityChartSection(out, facts));
    // A session line every 120 bars, at most one a pixel column.
    const std::size_t lines = FindAll(*lone, "<line class=\"session\"").size();
    if (count == 5000)
      EXPECT_EQ(lines, 42u);
    else
      EXPECT_TRUE(lines > 600 && lines <= 808) << lines;
  }
}

TEST(BacktestOutput, OnlyALoneStrategyOverRisingBarColumnsIsDrawnInOnePass) {
  // Beside the case above: too few bars for the plot's columns, no columns,
  // two bars at one second, the equity already marked, two strategies with
  // results: none drawn in one pass; report.html's chart is the curve's.
  const auto facts = Facts();
  const double t0 = At("2025-03-03 09:00:00");
  const auto barsOf = [&](std::size_t count) {
    std::vector<TickValue> bars(count);
    for (std::size_t i = 0; i < count; ++i) {
      bars[i].tradeTime = t0 + 60.0 * static_cast<double>(i);
      bars[i].close = 3500 + static_cast<double>(i % 11);
    }
    return bars;
  };
  EvaluationStrategy strategy = StrategyA();
  ASSERT_TRUE(LoneEquityChartSection(LoneOverColumns(strategy, barsOf(3000), facts), facts).has_value());
  std::vector<BacktestOutput> outs;
  outs.push_back(LoneOverColumns(strategy, barsOf(1616), facts));
  outs.push_back(LoneOverColumns(strategy, barsOf(3000), facts));
  outs.back().strategies[0].columns.reset();
  std::vector<TickValue> sameSecond = barsOf(3000);
  sameSecond[2000].tradeTime = sameSecond[1999].tradeTime + 0.5;
  outs.push_back(LoneOverColumns(strategy, sameSecond, facts));
  outs.push_back(LoneOverColumns(strategy, barsOf(3000), facts));
  CalBacktestResults(outs.back(), facts, /*markToBars=*/true);
  outs.push_back(LoneOverColumns(strategy, barsOf(3000), facts));
  outs.back().strategies.push_back({StrategyB(), {}, BarList(barsOf(3000)), {}});
  CalBacktestResults(outs.back(), facts, /*markToBars=*/false);
  for (std::size_t k = 0; k < outs.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(LoneEquityChartSection(outs[k], facts).has_value());
    const std::string chart = EquityChartSection(outs[k], facts);
    ASSERT_FALSE(chart.empty());
    EXPECT_NE(ReportHtml(outs[k], facts).find(chart), std::string::npos);
  }
}

TEST(BacktestOutput, TheEquityChartHasACurvePerStrategyAndTheCombination) {
  const auto facts = Facts();
  const BacktestOutput out = TwoStrategiesWithBars(facts);
  ASSERT_TRUE(out.group.hasResult);
  const std::string html = ReportHtml(out, facts);
  const auto curves = FindAll(html, "<polyline class=\"equity\"");
  ASSERT_EQ(curves.size(), 3u);
  const char* names[] = {"A", "B", "组合结果"};
  // Every curve starts at its capital: each strategy's, the combination's two.
  const char* firsts[] = {"100000.00", "100000.00", "200000.00"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Attribute(html, curves[i], "data-name"), names[i]);
    EXPECT_EQ(Attribute(html, curves[i], "data-first"), firsts[i]);
  }
  const auto legend = FindAll(html, "<g class=\"legend\">");
  ASSERT_EQ(legend.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NE(html.substr(legend[i], 200).find(std::string(">") + names[i] + "</text>"), std::string::npos) << names[i];
  EXPECT_EQ(html.find("-0.00"), std::string::npos);
  for (const char* outside : {"<script", "src=", "href=", "http:"}) EXPECT_EQ(html.find(outside), std::string::npos);
}

TEST(BacktestOutput, TheDeepestDrawdownPointIsTheResultsDrawdownAndTheMarkedOneIsNamedBesideIt) {
  // Only A. Its net curve goes 95 then -115: 最大回撤资金 210. Marked to its
  // bars, a bar at 3540 while it is short 2 from 3520 puts its equity at
  // 100095 - 400: the marked fall is 400, named beside the mark.
  const auto facts = Facts();
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back(
      {StrategyA(), {}, BarsOf(StrategyA(), {{"2025-03-03 09:45:00", 3505}, {"2025-03-04 09:45:00", 3540}}), {}});
  CalBacktestResults(out, facts);
  EXPECT_EQ(out.strategies[0].result.gridTexts[30], "210.00 RMB");
  const EquityChart chart = BuildEquityChart(out);
  ASSERT_EQ(chart.curves.size(), 1u);
  EXPECT_DOUBLE_EQ(chart.drawdown[chart.deepest], 210);
  EXPECT_EQ(chart.times[chart.deepest], Time_StringToTime("2025-03-04 10:00:00", 0));
  EXPECT_DOUBLE_EQ(chart.markedDrawdown, 400);
  const std::string html = ReportHtml(out, facts);
  EXPECT_NE(html.find("class=\"max-drawdown\" data-value=\"210.00\""), std::string::npos);
  EXPECT_NE(html.find("最大回撤资金（按平仓净值）210.00 · 按逐K线盯市的权益 400.00"), std::string::npos);
}

TEST(BacktestOutput, AWeekendTakesNoRoomOnTheEquityAxis) {
  // A's first two fills on Thursday 03-06 and the last two on Friday 03-07,
  // or on Monday 03-10, a bar at each: the curve is drawn at the same places
  // and a day label stands at each session.
  const auto facts = Facts();
  auto shifted = [&](const char* secondDay) {
    EvaluationStrategy s = StrategyA();
    s.trades[0].tradeTime = At("2025-03-06 09:30:00");
    s.trades[1].tradeTime = At("2025-03-06 10:00:00");
    s.trades[2].tradeTime = At((std::string(secondDay) + " 09:30:00").c_str());
    s.trades[3].tradeTime = At((std::string(secondDay) + " 10:00:00").c_str());
    BacktestOutput out;
    out.settings = Settings();
    out.strategies.push_back({s, {}, BarsOf(s, {}), {}});
    CalBacktestResults(out, facts);
    return out;
  };
  const BacktestOutput friday = shifted("2025-03-07"), monday = shifted("2025-03-10");
  const std::string a = ReportHtml(friday, facts), b = ReportHtml(monday, facts);
  const auto pa = FindAll(a, "<polyline class=\"equity\""), pb = FindAll(b, "<polyline class=\"equity\"");
  ASSERT_EQ(pa.size(), 1u);
  ASSERT_EQ(pb.size(), 1u);
  const std::string pointsA = Attribute(a, pa[0], "points"), pointsB = Attribute(b, pb[0], "points");
  EXPECT_EQ(pointsA, pointsB);
  // Four bars evenly over the plot from x 80 to 888.
  std::vector<std::string> xs;
  for (std::size_t at = 0; at < pointsB.size();) {
    const std::size_t comma = pointsB.find(',', at);
    xs.push_back(pointsB.substr(at, comma - at));
    const std::size_t blank = pointsB.find(' ', comma);
    at = blank == std::string::npos ? pointsB.size() : blank + 1;
  }
  EXPECT_EQ(xs, (std::vector<std::string>{"80.0", "349.3", "618.7", "888.0"}));
  const EquityChart chart = BuildEquityChart(monday);
  EXPECT_EQ(chart.sessionStarts, (std::vector<std::size_t>{0, 2}));
  EXPECT_NE(b.find(">03-06</text>"), std::string::npos);
  EXPECT_NE(b.find(">03-10</text>"), std::string::npos);
}

TEST(BacktestOutput, YearsOfSessionsDrawOneSessionLineAPixelColumn) {
  // 3,000 sessions a bar each (three hours apart), 0.27 pixel apart on the
  // 808 pixels of the plot: a line at the first session, then at each one a
  // pixel or more past the last line (every fourth, 751 lines), none closer;
  // the day labels still stand where they have room.
  const auto facts = Facts();
  EvaluationStrategy s = StrategyA();
  std::vector<TickValue> bars = BarsOf(s, {});
  const double from = bars.back().tradeTime + 3 * 3600;
  for (int k = 0; k < 3000; ++k) {
    TickValue bar = bars.back();
    bar.tradeTime = from + 3 * 3600.0 * k;
    bars.push_back(bar);
  }
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back({s, {}, bars, {}});
  CalBacktestResults(out, facts);
  const EquityChart chart = BuildEquityChart(out);
  ASSERT_GE(chart.sessionStarts.size(), 3000u);
  const std::string html = ReportHtml(out, facts);
  const auto lines = FindAll(html, "<line class=\"session\"");
  EXPECT_EQ(lines.size(), 751u);
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const double step = std::stod(Attribute(html, lines[k], "x1")) - std::stod(Attribute(html, lines[k - 1], "x1"));
    EXPECT_GE(step, 0.95) << k;  // printed to a tenth
    EXPECT_LT(step, 1.3) << k;
  }
  EXPECT_EQ(Attribute(html, lines.front(), "x1"), "80.0");
  EXPECT_GE(FindAll(html, "<text class=\"day\"").size(), 15u);
}

TEST(BacktestOutput, ALotHeldAtTheEndIsShownHeldWithItsResultAndTheRunningFiguresGoOn) {
  // B's last close removed: its second lot (long 1 at 3050 on 03-05 09:00)
  // is still held at the last bar's close, 3045: -5 points, -50, net -52
  // (its fee to open 2). Booked on the run's capital, 100000.
  const auto facts = Facts();
  BacktestOutput out;
  out.settings = Settings();
  EvaluationStrategy b = StrategyB();
  b.trades.pop_back();
  out.strategies.push_back({b, {}, BarsOf(b, {{"2025-03-05 09:30:00", 3045}}), {}});
  CalBacktestResults(out, facts);
  const auto paired = Lines(PairedCsv(out, facts));
  ASSERT_EQ(paired.size(), 3u);
  auto field = [](const std::string& line, std::size_t i) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < i; ++k) at = line.find(',', at) + 1;
    return line.substr(at, line.find(',', at) - at);
  };
  // 策略,合约,方向,平仓时间,开仓时间,开仓时净值,... 平仓后净值 (11), ... 净盈亏 (16), 累计净盈亏 (17)
  EXPECT_EQ(field(paired[1], 2), "平多");
  EXPECT_EQ(field(paired[1], 5), "100000.00") << "the run's capital";
  EXPECT_EQ(field(paired[1], 16), "495.00");  // 500 - 2 - 3
  EXPECT_EQ(field(paired[2], 2), "持仓多");
  EXPECT_EQ(field(paired[2], 3), "2025-03-05 09:30:00");
  EXPECT_EQ(field(paired[2], 16), "-52.00");
  EXPECT_EQ(field(paired[2], 17), "443.00") << "495 - 52: the running net goes on";
  // 100000 + 495 after the first; the second's open fee 2 and -50.
  EXPECT_EQ(field(paired[2], 11), "100443.00");
  const std::string html = ReportHtml(out, facts);
  EXPECT_NE(html.find("<td>持仓多</td>"), std::string::npos);
}

TEST(BacktestOutput, TheTradeListShowsEachTradesBestAndWorstFloatingResult) {
  // A's long (1 lot from 3500, closed at 3510) passes bars at 3490 and 3525
  // before its close: at best +25 points, at worst -10, 10 a point; its
  // short (2 lots from 3520, closed at 3530) passes 3540 and 3515: +5 and
  // -20 points, 2 lots.
  const auto facts = Facts();
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back({StrategyA(), {},
                            BarsOf(StrategyA(), {{"2025-03-03 09:40:00", 3490},
                                                 {"2025-03-03 09:50:00", 3525},
                                                 {"2025-03-04 09:40:00", 3540},
                                                 {"2025-03-04 09:50:00", 3515}}),
                            {}});
  CalBacktestResults(out, facts);
  const std::string html = ReportHtml(out, facts);
  const std::size_t list = html.find("<h2>平仓明细</h2>");
  ASSERT_NE(list, std::string::npos);
  const std::string table = html.substr(list, html.find("</table>", list) - list);
  const std::vector<std::size_t> rows = FindAll(table, "<tr><td>A</td>");
  ASSERT_EQ(rows.size(), 2u);
  const std::string first = table.substr(rows[0], rows[1] - rows[0]);
  const std::string second = table.substr(rows[1]);
  EXPECT_NE(first.find("<td>250.00</td><td>-100.00</td></tr>"), std::string::npos) << first;
  EXPECT_NE(second.find("<td>100.00</td><td>-400.00</td></tr>"), std::string::npos) << second;
}

TEST(BacktestOutput, TheReportListsTheFirstAndLastTradesOfALongRun) {
  // 1,200 round trips of 1 lot, trade i opening at 3000 + i - 1 and closing
  // half a point higher: report.html shows trades 1-500 and 701-1200 and
  // says 200 are left out and where they all are.
  const auto facts = Facts();
  EvaluationStrategy s{"Many", "rb2505", 1, 60, {}};
  const std::int64_t t0 = Time_StringToTime("2025-03-03 09:00:00", 0);
  for (int i = 0; i < 1200; ++i) {
    TradeType open = Fill(LONG_BUY, 3000 + i, 1, "2025-03-03 09:00:00");
    TradeType close = Fill(LONG_SELL, 3000.5 + i, 1, "2025-03-03 09:00:00");
    open.tradeTime = static_cast<double>(t0 + 120 * i);
    close.tradeTime = static_cast<double>(t0 + 120 * i + 60);
    s.trades.push_back(open);
    s.trades.push_back(close);
  }
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back({s, {}, {}, {}});
  CalBacktestResults(out, facts);
  const std::string html = ReportHtml(out, facts);
  const std::size_t list = html.find("<h2>平仓明细</h2>");
  ASSERT_NE(list, std::string::npos);
  const std::string table = html.substr(list, html.find("</table>", list) - list);
  EXPECT_EQ(FindAll(table, "<td>Many</td>").size(), 1000u);
  EXPECT_NE(table.find("<td>3499</td>"), std::string::npos) << "trade 500 opens at 3499";
  EXPECT_EQ(table.find("<td>3500</td>"), std::string::npos) << "trade 501 is left out";
  EXPECT_EQ(table.find("<td>3699</td>"), std::string::npos) << "trade 700 is left out";
  EXPECT_NE(table.find("<td>3700</td>"), std::string::npos) << "trade 701 is listed";
  EXPECT_NE(html.find("共 1200 笔，只列出前 500 笔和后 500 笔，略去 200 笔；全部交易见 paired.csv。"), std::string::npos);
  EXPECT_EQ(Lines(PairedCsv(out, facts)).size(), 1u + 1200);
  // The pages' lists alike: 平仓分析 one row a trade, 资产变化明细 two.
  EXPECT_NE(html.find("只列出前 500 行和后 500 行，略去中间 200 行；完整列表见 report.json。"), std::string::npos);
  EXPECT_NE(html.find("只列出前 1000 行和后 1000 行，略去中间 400 行；完整列表见 report.json。"), std::string::npos);
}

TEST(BacktestOutput, TheSummaryPageListsItsRowsInItsOrderAndNamesBothNets) {
  const auto facts = Facts();
  const BacktestOutput out = TwoStrategies(facts);
  const std::string html = ReportHtml(out, facts);
  const std::size_t page = html.find("<caption>交易汇总</caption>", html.find("<h2>报告 · A</h2>"));
  ASSERT_NE(page, std::string::npos);
  const std::string table = html.substr(page, html.find("</table>", page) - page);
  std::vector<std::string> labels;
  for (std::size_t at = table.find("<tr><td>"); at != std::string::npos; at = table.find("<tr><td>", at + 1)) {
    const std::size_t start = at + 8;
    std::string label = table.substr(start, table.find("</td>", start) - start);
    label = label.substr(0, label.find(" · "));
    if (labels.empty() || labels.back() != label) labels.push_back(label);
  }
  const std::vector<std::string> expected = {
      "净利润",     "总盈利",     "总亏损",     "总盈利/总亏损", "交易手数",         "盈利比率",
      "盈利手数",   "亏损手数",   "持平手数",   "平均利润",      "平均盈利",         "平均亏损",
      "平均盈利/平均亏损", "最大盈利", "最大亏损", "最大盈利/总盈利", "最大亏损/总亏损", "净利润/最大亏损",
      "最大连续盈利手数", "最大连续亏损手数", "平均盈利周期", "平均亏损周期", "交易成本合计", "收益率",
      "夏普比率",   "总交易时间", "最大资产回撤值"};
  EXPECT_EQ(labels, expected);
  // A: +100 then -100 on each of two lots: 100 : 200, positive.
  EXPECT_NE(table.find("<td>总盈利/总亏损 · 全部交易</td><td>0.50 : 1</td>"), std::string::npos);
  // A's closes net 95 and -210 (all its lots closed, so the shared fees are
  // all its fees, 15), the results' net -100 - 15: both named in one line.
  EXPECT_NE(html.find("<p class=\"both\">净利润 · 全部交易 -115.00：", page), std::string::npos);
  EXPECT_NE(html.find("评测结果的净利润 -115.00", page), std::string::npos);
}

TEST(BacktestOutput, TheStreamedReportJsonHoldsEveryPageOfEveryStrategy) {
  // Written entry by entry, read back it is the pages the report builds, with
  // a name that needs escaping and a lot held at the end.
  const auto facts = Facts();
  BacktestOutput out = TwoStrategiesWithBars(facts);
  out.strategies[0].strategy.name = "A \"x\\y\"\n";
  out.strategies[1].strategy.trades.pop_back();
  CalBacktestResults(out, facts);
  out.complete = false;
  out.endNote = "stopped";
  Json::Value read;
  Json::CharReaderBuilder reader;
  std::string error;
  std::istringstream text(ReportJson(out, facts));
  ASSERT_TRUE(Json::parseFromStream(reader, text, &read, &error)) << error;
  EXPECT_EQ(read["完成"], Json::Value(false));
  EXPECT_EQ(read["说明"].asString(), "未完成: stopped");
  const Json::Value pages = ReportPages(out, facts);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(read["策略"].isMember("A \"x\\y\"\n"));
  EXPECT_EQ(read["策略"], pages) << read["策略"].toStyledString() << pages.toStyledString();
  EXPECT_EQ(read["策略"]["B"]["资产变化"]["资产变化明细"].size(), 4u) << "two trades, the held one with a closing row";
}

namespace {

// report.html and the pages of the two strategies, B's last lot held at the end.
std::pair<std::string, Json::Value> HtmlAndPagesWithAHeldLot() {
  const auto facts = Facts();
  BacktestOutput out = TwoStrategies(facts);
  out.strategies[1].strategy.trades.pop_back();
  CalBacktestResults(out, facts);
  return {ReportHtml(out, facts), ReportPages(out, facts)};
}

}  // namespace

TEST(BacktestOutput, TheListPagesShowEveryEntryAsThePageHoldsIt) {
  // report.html writes 平仓分析's and 资产变化明细's tables from the entries'
  // fields: they show what the pages' objects hold, columns in the pages'
  // order, money with two decimals, whole numbers as they are.
  const auto [html, pages] = HtmlAndPagesWithAHeldLot();
  const auto cell = [](const Json::Value& v) {
    if (v.isString()) return v.asString();
    if (v.type() == Json::realValue) {
      char text[64];
      std::snprintf(text, sizeof text, "%.2f", v.asDouble());
      return std::string(text);
    }
    return std::to_string(v.asInt64());
  };
  const struct {
    const char* page;
    const char* list;
    std::vector<std::string> columns;
  } lists[] = {{"平仓分析", "平仓分析", {"公式应用", "类型", "商品", "建仓时间", "建仓价格", "平仓时间", "平仓价格", "数量"}},
               {"资产变化", "资产变化明细",
                {"时间", "多头保证金", "空头保证金", "可用资金", "动态权益", "交易成本", "静态权益", "累计收益率"}}};
  int realCells = 0, wholeCells = 0;
  for (const char* strategy : {"A", "B"}) {
    const std::size_t at = html.find(std::string("<h2>报告 · ") + strategy + "</h2>");
    ASSERT_NE(at, std::string::npos);
    for (const auto& [page, list, columns] : lists) {
      const Json::Value& entries = pages[strategy][page][list];
      ASSERT_GT(entries.size(), 0u) << strategy << " " << list;
      std::string table = std::string("<table><caption>") + page + " · " + list + "</caption><tr>";
      for (const std::string& c : columns) table += "<th>" + c + "</th>";
      table += "</tr>";
      for (const Json::Value& e : entries) {
        ASSERT_EQ(e.size(), columns.size()) << e.toStyledString();
        table += "<tr>";
        for (const std::string& c : columns) {
          realCells += e[c].type() == Json::realValue ? 1 : 0;
          wholeCells += e[c].isIntegral() ? 1 : 0;
          table += "<td>" + cell(e[c]) + "</td>";
        }
        table += "</tr>";
      }
      table += "</table>\n";
      EXPECT_NE(html.find(table, at), std::string::npos) << table << "\n" << html.substr(at);
    }
  }
  EXPECT_GT(realCells, 0);
  EXPECT_GT(wholeCells, 0);
}

TEST(BacktestOutput, TheTradeAnalysisPageShowsEveryRunAsThePageHoldsIt) {
  // report.html writes the runs' tables from the record; they show what the
  // page's object holds: one row a run, its columns in the page's order, an
  // empty list as a row of the page's table.
  const auto [html, pages] = HtmlAndPagesWithAHeldLot();
  int tables = 0, emptyRows = 0;
  for (const char* strategy : {"A", "B"}) {
    const std::size_t at = html.find(std::string("<h2>报告 · ") + strategy + "</h2>");
    ASSERT_NE(at, std::string::npos);
    const std::size_t page = html.find("<h3>交易分析</h3>", at);
    ASSERT_NE(page, std::string::npos);
    const std::string section = html.substr(page, html.find("<h3>", page + 1) - page);
    const Json::Value& analysis = pages[strategy]["交易分析"];
    EXPECT_NE(section.find("<tr><td>交易分析 · 交易手数 · 全部交易</td><td>" +
                           std::to_string(analysis["交易分析"]["交易手数"]["全部交易"].asInt()) + "</td></tr>"),
              std::string::npos)
        << section;
    const struct {
      const char* list;
      std::vector<std::string> columns;
    } lists[] = {{"盈利", {"连续盈利手数", "出现次数", "平均盈利", "下一笔平均亏损"}},
                 {"亏损", {"连续亏损手数", "出现次数", "平均亏损", "下一笔平均盈利"}}};
    for (const auto& [list, columns] : lists) {
      const Json::Value& runs = analysis["连续盈亏分析"][list];
      if (runs.empty()) {
        ++emptyRows;
        EXPECT_NE(section.find(std::string("<tr><td>连续盈亏分析 · ") + list + "</td><td></td></tr>"), std::string::npos)
            << section;
        continue;
      }
      ++tables;
      std::string table = std::string("<table><caption>交易分析 · 连续盈亏分析 · ") + list + "</caption><tr>";
      for (const std::string& c : columns) table += "<th>" + c + "</th>";
      table += "</tr>";
      for (const Json::Value& run : runs) {
        table += "<tr>";
        for (const std::string& c : columns)
          table += "<td>" + (run[c].isString() ? run[c].asString() : std::to_string(run[c].asInt())) + "</td>";
        table += "</tr>";
      }
      table += "</table>\n";
      EXPECT_NE(section.find(table), std::string::npos) << table << "\n" << section;
    }
  }
  EXPECT_GT(tables, 0);
  EXPECT_GT(emptyRows, 0) << "the fixture should leave one list empty";
}
